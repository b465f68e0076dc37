/*
 * Shows the route plan held by the planner controller as an editable card and sets its calculation
 * going. Buttons and fields write to the controller and leave the widgets alone; the controller's
 * listener then calls onState(), which rebuilds the body when the set of rows changed and
 * otherwise refreshes the existing widgets. A changed route signature also starts a short wait
 * before calculating, so a burst of edits ends in one run. rebuild() makes the rows and buttons
 * first and then lets refreshTexts() fill in what depends on the state. The last function puts the
 * same card in a bottom sheet.
 */
#include "gps/dashboard/GpsRoutePlannerPanel.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/dashboard/GpsRouteResultCard.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "partners/api/AddressText.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kReverse{"Reverse route", "Обърни маршрута"};
constexpr TextPair kClearRoute{"Clear Route", "Изчисти маршрут"};
constexpr TextPair kTruckCurrent{"Truck current location", "Текуща локация на камиона"};
constexpr TextPair kCustomOrigin{"Custom origin", "Друг старт"};
constexpr TextPair kAddStop{"Add Stop", "Добави спирка"};
constexpr TextPair kDefaultProfile{"Default truck profile", "Профил камион по подразбиране"};
constexpr TextPair kMoveUp{"Move up", "Преместване нагоре"};
constexpr TextPair kMoveDown{"Move down", "Преместване надолу"};
// The placeholder of a plain stop field; once setPlaceSearch() has given address inputs,
// stopField() uses kAddressHint instead.
constexpr TextPair kCoordinatesHint{"Coordinates, e.g. 42.6977, 23.3219", "Координати, напр. 42.6977, 23.3219"};
constexpr TextPair kAddressHint{"Address or coordinates", "Адрес или координати"};

// From this width the two origins are side by side; narrower, a list.
constexpr int kSegmentedOriginWidth = 450;

// The button shows an icon alone, so the tip also serves as its accessible name.
QToolButton* iconButton(const QString& name, char16_t glyph, const QString& tip, const QColor& color, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(materialIconOf(glyph, color, 18));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

// What the result card shows of a result.
QString gpsRouteResultKey(const GpsRoutePlannerResult& result)
{
    // A missing value is written as "-", so no traffic delay and a delay of 0 give different keys.
    // Seventeen significant digits tell any two different doubles apart, so even a tiny change of
    // toll or fuel price is noticed.
    QStringList parts{QString::number(result.distance), QString::number(result.travelTime),
        result.trafficDelay ? QString::number(*result.trafficDelay) : u"-"_s,
        result.tollTotal ? QString::number(*result.tollTotal, 'g', 17) : u"-"_s, result.tollError.value_or(u"-"_s), result.fuelEstimating ? u"loading"_s : QString()};
    // The closing letter records the defaultPrice flag, so the key changes even when the flag
    // flips and the numbers stay the same.
    if (result.fuelEstimate)
        parts << QString::number(result.fuelEstimate->litres, 'g', 17) << QString::number(result.fuelEstimate->price, 'g', 17)
              << QString::number(result.fuelEstimate->consumption, 'g', 17) << (result.fuelEstimate->defaultPrice ? u"d"_s : u"s"_s);
    for (const RouteViolation& warning : result.violations)
        parts << warning.type << warning.message;
    // The separator is a control character that ordinary text does not hold, so neighbouring parts
    // cannot run together: "1","23" and "12","3" stay different.
    return parts.join(u'\x1f');
}

} // namespace

GpsRoutePlannerPanel::GpsRoutePlannerPanel(GpsRoutePlannerController& planner, Clock& clock, QWidget* parent)
    : QFrame(parent), m_planner(planner), m_clock(clock)
{
    setObjectName(u"gpsRoutePlannerPanel"_s);
    setAttribute(Qt::WA_StyledBackground);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 10, 12, 12);
    m_column->setSpacing(8);
    // A card given more height than its rows take (in a sheet) keeps them together at the top.
    m_column->addStretch(1);
    // The listener holds a plain pointer to this panel, so the number kept here is needed to
    // remove it in the destructor.
    m_listener = m_planner.addListener([this] { onState(); });
    rebuild();
}

// The waiting timer and the listener both call back into this panel, so both must end before it
// goes. The planner is held by reference and has to outlive the panel.
GpsRoutePlannerPanel::~GpsRoutePlannerPanel()
{
    m_pending.cancel();
    m_planner.removeListener(m_listener);
}

// Only the default-profile note depends on whether there is a truck, so a rebuild is needed when
// one appears or goes. Swapping one truck for another leaves the card as it is; the next
// calculateNow() takes the new one.
void GpsRoutePlannerPanel::setTruck(std::optional<Truck> truck)
{
    const bool had = m_truck.has_value();
    m_truck = std::move(truck);
    if (had != m_truck.has_value())
        rebuild();
}

void GpsRoutePlannerPanel::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (m_firstFrameDone)
        return;
    // After the first frame of a newly shown panel: the plan as it stands may be calculated.
    m_firstFrameDone = true;
    QPointer<GpsRoutePlannerPanel> self(this);
    // The zero delay lets the show event finish first. A plan that was already complete when the
    // panel opened may bring no state change, so without this step it would wait for an edit or a
    // press on Calculate. It happens once per panel, not on later shows.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->scheduleCalculation();
    });
}

// Takes every state change of the planner. The first one counts as changed because no signature is
// stored yet; a later one with the same signature updates the card but leaves a waiting
// calculation alone.
void GpsRoutePlannerPanel::onState()
{
    const QString signature = routePlannerSignature(m_planner.state());
    const bool changed = !m_signature || *m_signature != signature;
    m_signature = signature;
    // A rebuild replaces the fields, so it is kept for changes of the rows themselves; typing into
    // a stop goes through refreshTexts() and keeps its field.
    if (structureKey() != m_structure)
        rebuild();
    else
        refreshTexts();
    if (changed)
        scheduleCalculation();
}

// Cancelling comes before the checks for two reasons: each new edit starts the wait again, and a
// plan that can no longer be calculated drops the run it had waiting.
void GpsRoutePlannerPanel::scheduleCalculation()
{
    m_pending.cancel();
    const GpsRoutePlannerState& state = m_planner.state();
    // A plan that already has a result or an error is not calculated again by itself; the
    // Calculate button and the result card go straight to calculateNow(), which skips this check.
    if (!state.canCalculate() || state.error || state.result)
        return;
    m_pending = m_clock.startTimer(kCalculationDelay, [this] {
        // A panel closed meanwhile calculates nothing.
        if (isVisible())
            calculateNow();
    });
}

void GpsRoutePlannerPanel::calculateNow()
{
    // A press during the wait takes the place of the timed run, so the same plan is not calculated
    // twice.
    m_pending.cancel();
    // The task gets its own copy of the truck as it is now, so a later setTruck() does not reach a
    // run already started.
    startOwnedTask(this, u"gpsRoutePlannerCalculate"_s, [planner = &m_planner, truck = m_truck] { return planner->calculate(truck); });
}

// Measures the card itself and not the window: at 450 px the origins are segments, at 449 a list.
bool GpsRoutePlannerPanel::originAsSegments() const
{
    return width() >= kSegmentedOriginWidth;
}

void GpsRoutePlannerPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The key holds the wide or narrow form, so a resize from 460 to 470 px keeps the body and one
    // from 460 to 440 makes it anew.
    if (structureKey() != m_structure)
        rebuild();
}

// Names everything that decides which rows and controls exist. With a truck position, stops a and
// b, a truck and a wide card, it is the origin mode followed by "|t|a,b|truck|wide". Moving a stop
// gives "b,a" and so a rebuild. Labels and positions are left out on purpose: with them in the
// key, each typed letter would replace the field under the cursor. Whatever new state adds or
// removes a row belongs in here too.
QString GpsRoutePlannerPanel::structureKey() const
{
    const GpsRoutePlannerState& state = m_planner.state();
    QStringList ids;
    for (const GpsRoutePlannerStop& stop : state.waypointsWithDestination())
        ids.append(stop.id);
    return enumName(state.originMode) + u'|' + (state.truckPosition ? u"t"_s : QString()) + u'|' + ids.join(u',') + u'|'
           + (m_truck ? u"truck"_s : QString()) + (originAsSegments() ? u"|wide"_s : QString());
}

void GpsRoutePlannerPanel::stopEdited(const QString& stopId, GpsRouteStopRole role, const QString& text)
{
    // Typed coordinates place the stop; any other text leaves it without a position.
    const std::optional<TypedPoint> point = parseCoordinatesText(text);
    // The typed text is passed on as the label with or without a position. As long as the planner
    // keeps it unchanged, refreshTexts() finds the field already matching and leaves the cursor
    // where it is.
    const std::optional<LatLng> position = point ? std::optional(LatLng{point->lat, point->lng}) : std::nullopt;
    setStop(stopId, role, GpsPlaceChoice{text, position, std::nullopt});
}

void GpsRoutePlannerPanel::setStop(const QString& stopId, GpsRouteStopRole role, const GpsPlaceChoice& place)
{
    // A position out of range places nothing.
    const std::optional<LatLng> position = place.position && place.position->isValid() ? place.position : std::nullopt;
    // A country belongs to a position, so it is dropped together with one that was missing or out
    // of range.
    const std::optional<QString> country = position ? place.countryCode : std::nullopt;
    // There is one origin and one destination, so the stop's id matters for waypoints alone.
    switch (role) {
    case GpsRouteStopRole::origin:
        m_planner.setCustomOrigin(position, place.label, country);
        break;
    case GpsRouteStopRole::destination:
        m_planner.setDestination(position, place.label, country);
        break;
    case GpsRouteStopRole::waypoint:
        m_planner.updateWaypoint(position, stopId, place.label, country);
        break;
    }
}

// The kind of input is fixed when a field is made and is not part of structureKey(), so the body
// has to be rebuilt here directly. The account is kept as a plain pointer and must outlive the
// panel.
void GpsRoutePlannerPanel::setPlaceSearch(ProviderContainer& account, std::shared_ptr<GpsPlaceSearchFields> fields)
{
    m_account = &account;
    m_places = std::move(fields);
    rebuild();
}

// Gives back the widget to place in the row, which for an address input is the wrapper around the
// line edit. The line edit itself goes into m_fields under the stop's id, where refreshTexts() and
// the focus handling of rebuild() look for it.
QWidget* GpsRoutePlannerPanel::stopField(const GpsRoutePlannerStop& stop, const QString& key, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(this);
    QWidget* shown = nullptr;
    QLineEdit* field = nullptr;
    if (m_places && m_account) {
        // With the address input a stop is also found by its address; a chosen place brings its
        // position and country.
        const GpsPlaceInput made = m_places->make(*m_account,
            [self = QPointer(this), id = stop.id, role = stop.role](const GpsPlaceChoice& place) {
                if (self)
                    self->setStop(id, role, place);
            },
            parent);
        shown = made.field;
        field = made.input;
        shown->setObjectName(key + u"-field"_s);
        field->setText(stop.label);
        field->setPlaceholderText(s(kAddressHint));
    } else {
        field = new QLineEdit(stop.label, parent);
        field->setPlaceholderText(s(kCoordinatesHint));
        shown = field;
    }
    field->setObjectName(key);
    field->setClearButtonEnabled(true);
    // textEdited comes from the user's typing and not from setText(), so filling a field from the
    // state does not send the text back to the planner. The id and role are captured by value
    // because the stop may be a local copy of the caller.
    connect(field, &QLineEdit::textEdited, this,
        [this, id = stop.id, role = stop.role](const QString& text) { stopEdited(id, role, text); });
    m_fields.insert(stop.id, field);
    return shown;
}

void GpsRoutePlannerPanel::rebuild()
{
    // Styling the card sends a palette change of its own: no second rebuild from it.
    if (m_building)
        return;
    m_building = true;
    // Both keys are stored before anything is built, so later events are compared with what this
    // body was made from.
    m_structure = structureKey();
    m_look = lookKey();
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this, u"QFrame#gpsRoutePlannerPanel { background: %1; border: 1px solid %2; border-radius: 12px; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    // Focus stays in the field being typed in across a rebuild.
    QString focused;
    // The stop's id is remembered and not the widget, because the widget is about to be replaced.
    // If the stop itself is gone, the lookup at the end finds nothing and the focus is not set.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        if (it.value()->hasFocus())
            focused = it.key();
    // Emptied before the old body goes, so the map holds no pointers to fields waiting to be
    // deleted.
    m_fields.clear();
    if (m_body) {
        // Its buttons may be the ones being pressed: taken out now, deleted after the event.
        m_body->hide();
        m_column->removeWidget(m_body);
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    // Index 0 puts the body above the stretch added in the constructor, which stays last.
    m_column->insertWidget(0, m_body);

    buildHeaderRow(body);
    buildOriginChoice(body);
    buildStopRows(body);
    buildActions(body);
    m_resultSlot = new QVBoxLayout;
    m_resultSlot->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_resultSlot);
    // The old card was a child of the old body and is deleted with it. Clearing the pointer and
    // the key makes refreshTexts() build a new card if there is a result; without that it would
    // see the same key and show none.
    m_result = nullptr;
    m_resultKey.clear();
    // Needs the buttons and the error label as well as the result slot, so it comes after all the
    // build steps.
    refreshTexts();
    // Made while the card may already show: shown with it.
    m_body->show();
    if (QLineEdit* field = m_fields.value(focused))
        field->setFocus();
    m_building = false;
}

// The reverse and clear buttons are kept as members because refreshTexts() switches them with the
// state; the close button stays the same and needs no member.
void GpsRoutePlannerPanel::buildHeaderRow(QVBoxLayout* body)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* header = new QHBoxLayout;
    header->setSpacing(4);
    auto* icon = new QLabel(m_body);
    icon->setTextFormat(Qt::PlainText);
    icon->setPixmap(materialIconOf(materialIcon::route, theme.scheme.primary, 20).pixmap(20, 20));
    header->addWidget(icon);
    QLabel* title = plainTextLabel(s(gpsSharedTexts::planRoute), u"gpsRoutePlannerTitle"_s, m_body);
    title->setStyleSheet(u"font-weight: 700; font-size: 15px;"_s);
    header->addWidget(title, 1);
    m_reverse = iconButton(u"gps-route-reverse"_s, materialIcon::swapVert, s(kReverse), theme.scheme.onSurface, m_body);
    connect(m_reverse, &QToolButton::clicked, this, [this] { m_planner.reverseRoute(); });
    header->addWidget(m_reverse);
    m_clear = iconButton(u"gps-route-clear"_s, materialIcon::clearAll, s(kClearRoute), theme.scheme.onSurface, m_body);
    connect(m_clear, &QToolButton::clicked, this, [this] { m_planner.clearRoute(); });
    header->addWidget(m_clear);
    QToolButton* close = iconButton(u"gps-route-planner-close"_s, materialIcon::close, s(commonTexts::close), theme.scheme.onSurface, m_body);
    connect(close, &QToolButton::clicked, this, [this] {
        // A calculation still waiting is dropped at once, whatever the host then does with the
        // panel: hiding or removing it is left to whoever receives the signal.
        m_pending.cancel();
        emit closeRequested();
    });
    header->addWidget(close);
    body->addLayout(header);
}

// Offers the choice between the truck's place and a custom origin. Without a truck position there
// is nothing to choose, and no row is added.
void GpsRoutePlannerPanel::buildOriginChoice(QVBoxLayout* body)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const GpsRoutePlannerState& state = m_planner.state();
    if (state.truckPosition && !originAsSegments()) {
        // Narrow: a "From" list of the two origins.
        auto* row = new QHBoxLayout;
        QLabel* caption = plainTextLabel(s(commonTexts::from), m_body);
        caption->setMinimumWidth(64);
        row->addWidget(caption);
        auto* modes = new QComboBox(m_body);
        modes->setObjectName(u"gps-route-origin-mode"_s);
        modes->addItem(materialIconOf(materialIcon::myLocation, theme.scheme.onSurface, 18), s(kTruckCurrent), int(GpsRouteOriginMode::truckCurrent));
        modes->addItem(materialIconOf(materialIcon::editLocation, theme.scheme.onSurface, 18), s(kCustomOrigin), int(GpsRouteOriginMode::custom));
        // The index relies on the order of the two addItem calls above.
        modes->setCurrentIndex(state.originMode == GpsRouteOriginMode::truckCurrent ? 0 : 1);
        // activated also comes when the entry already shown is picked again, hence the comparison
        // first. It does not come from setCurrentIndex(), so building the list changes no state.
        connect(modes, &QComboBox::activated, this, [this, modes](int index) {
            const auto mode = static_cast<GpsRouteOriginMode>(modes->itemData(index).toInt());
            if (mode == m_planner.state().originMode)
                return;
            GpsRoutePlannerState next = m_planner.state();
            next.originMode = mode;
            // The origin mode is part of structureKey(), so the planner's notification can rebuild
            // the body while this signal is still running. The list survives until the event is
            // over because rebuild() deletes the old body later.
            m_planner.replaceState(std::move(next));
        });
        row->addWidget(modes, 1);
        body->addLayout(row);
    } else if (state.truckPosition) {
        auto* modes = new QHBoxLayout;
        for (const auto& [mode, text, name] : {std::tuple{GpsRouteOriginMode::truckCurrent, kTruckCurrent, "gps-route-origin-truck"},
                 std::tuple{GpsRouteOriginMode::custom, kCustomOrigin, "gps-route-origin-custom"}}) {
            auto* choice = new QPushButton(s(text), m_body);
            choice->setObjectName(QString::fromLatin1(name));
            // Styled as a segment: the chosen origin reads filled, the other outlined.
            choice->setProperty("segment", true);
            choice->setCheckable(true);
            choice->setChecked(state.originMode == mode);
            connect(choice, &QPushButton::clicked, this, [this, mode] {
                // The state is copied, changed in one field and put back whole, so the stops and
                // the truck position stay as they were.
                GpsRoutePlannerState next = m_planner.state();
                next.originMode = mode;
                m_planner.replaceState(std::move(next));
            });
            modes->addWidget(choice);
        }
        body->addLayout(modes);
    }
}

void GpsRoutePlannerPanel::addLabelledRow(QVBoxLayout* body, const QString& label, QWidget* field, QWidget* controls)
{
    auto* row = new QHBoxLayout;
    QLabel* caption = plainTextLabel(label, m_body);
    // The shared minimum width makes the fields start at the same place under each other; a
    // caption wider than 64 px moves its own field to the right.
    caption->setMinimumWidth(64);
    row->addWidget(caption);
    row->addWidget(field, 1);
    if (controls)
        row->addWidget(controls);
    body->addLayout(row);
}

void GpsRoutePlannerPanel::buildStopRows(QVBoxLayout* body)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const GpsRoutePlannerState& state = m_planner.state();
    // The origin has a field only in custom mode; with the truck's current location there is
    // nothing to type.
    if (state.originMode == GpsRouteOriginMode::custom)
        addLabelledRow(body, s(commonTexts::from), stopField(state.customOrigin, u"gps-route-origin"_s, m_body));
    const QList<GpsRoutePlannerStop> stops = state.waypointsWithDestination();
    // Counts the waypoints for their captions and passes over the destination: two waypoints and a
    // destination read "Stop 1", "Stop 2" and "To".
    int number = 0;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const GpsRoutePlannerStop& stop = stops[i];
        if (stop.role == GpsRouteStopRole::destination) {
            addLabelledRow(body, s(commonTexts::to), stopField(stop, u"gps-route-destination"_s, m_body));
            continue;
        }
        ++number;
        auto* controls = new QWidget(m_body);
        // The stop's id in the object names keeps them distinct and tied to the same stop after a
        // move, which a row number would not.
        controls->setObjectName(u"gps-route-stop-controls-"_s + stop.id);
        auto* controlRow = new QHBoxLayout(controls);
        controlRow->setContentsMargins(0, 0, 0, 0);
        controlRow->setSpacing(0);
        QToolButton* up = iconButton(u"gps-route-move-up-"_s + stop.id, materialIcon::arrowUpward, s(kMoveUp), theme.scheme.onSurface, controls);
        up->setEnabled(i > 0);
        // The buttons hold a copy of the id because the list of stops is local to this function.
        connect(up, &QToolButton::clicked, this, [this, id = stop.id] { m_planner.moveStop(id, -1); });
        QToolButton* down = iconButton(u"gps-route-move-down-"_s + stop.id, materialIcon::arrowDownward, s(kMoveDown), theme.scheme.onSurface, controls);
        // The size includes the destination. With two waypoints before it there are three stops,
        // so the second waypoint (i = 1) can still move down, as 2 < 3.
        down->setEnabled(i + 1 < stops.size());
        connect(down, &QToolButton::clicked, this, [this, id = stop.id] { m_planner.moveStop(id, 1); });
        QToolButton* remove = iconButton(u"gps-route-remove-"_s + stop.id, materialIcon::close, s(commonTexts::remove), theme.scheme.onSurface, controls);
        connect(remove, &QToolButton::clicked, this, [this, id = stop.id] { m_planner.removeStop(id); });
        controlRow->addWidget(up);
        controlRow->addWidget(down);
        controlRow->addWidget(remove);
        addLabelledRow(body, s(commonTexts::stop) + u' ' + QString::number(number), stopField(stop, u"gps-route-waypoint-"_s + stop.id, m_body), controls);
    }
}

void GpsRoutePlannerPanel::buildActions(QVBoxLayout* body)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* actions = new QHBoxLayout;
    auto* add = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.primary, 18), s(kAddStop), m_body);
    add->setObjectName(u"gps-route-add-stop"_s);
    connect(add, &QPushButton::clicked, this, [this] { m_planner.addStop(); });
    actions->addWidget(add);
    // Enabled state, icon and running text are set by refreshTexts(), which also runs during a
    // calculation.
    m_calculate = new QPushButton(s(commonTexts::calculate), m_body);
    m_calculate->setObjectName(u"gps-route-calculate"_s);
    connect(m_calculate, &QPushButton::clicked, this, &GpsRoutePlannerPanel::calculateNow);
    actions->addWidget(m_calculate);
    actions->addStretch(1);
    body->addLayout(actions);
    // This is the one part of the card that depends on the truck, and the reason setTruck()
    // rebuilds when a truck appears or goes.
    if (!m_truck) {
        auto* note = new QHBoxLayout;
        auto* truck = new QLabel(m_body);
        truck->setTextFormat(Qt::PlainText);
        truck->setPixmap(materialIconOf(materialIcon::localShipping, theme.scheme.onSurfaceVariant, 16).pixmap(16, 16));
        note->addWidget(truck);
        note->addWidget(plainTextLabel(s(kDefaultProfile), u"gps-route-default-profile"_s, m_body), 1);
        body->addLayout(note);
    }
    // Made empty and kept for the life of the body; refreshTexts() shows it while the state has an
    // error, so an error coming or going needs no rebuild.
    m_error = plainTextLabel(QString(), u"gps-route-error"_s, m_body);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(u"color: %1; font-weight: 600;"_s.arg(cssColor(theme.scheme.error)));
    body->addWidget(m_error);
}

// Brings the existing widgets in line with the state without replacing fields or buttons. Called
// by onState() when the rows are unchanged and at the end of each rebuild().
void GpsRoutePlannerPanel::refreshTexts()
{
    const AppStrings& s = AppStrings::of(this);
    const GpsRoutePlannerState& state = m_planner.state();
    QList<GpsRoutePlannerStop> stops = state.waypointsWithDestination();
    // The custom origin is added in either mode; when the truck's location is used it has no field
    // in m_fields and the loop passes over it.
    stops.prepend(state.customOrigin);
    // Text is written only where it differs, because setText() moves the cursor to the end and
    // would disturb someone typing in the middle.
    for (const GpsRoutePlannerStop& stop : stops)
        if (QLineEdit* field = m_fields.value(stop.id); field && field->text() != stop.label)
            field->setText(stop.label);
    m_reverse->setEnabled(state.canCalculate());
    m_clear->setVisible(state.result.has_value());
    m_calculate->setEnabled(state.canCalculate());
    m_calculate->setIcon(state.calculating ? QIcon() : materialIconOf(materialIcon::route, themeOf(this).scheme.primary, 18));
    m_calculate->setText(state.calculating ? s(commonTexts::calculate) + u" …"_s : s(commonTexts::calculate));
    m_error->setVisible(state.error.has_value());
    if (state.error)
        setLabelText(m_error, enumLabel(*state.error, s.language()));
    // The result card is made anew only for another result.
    const QString resultKey = state.result ? gpsRouteResultKey(*state.result) : QString();
    // An empty key stands for no result. The same key keeps the card, another key replaces it, and
    // an empty one after a result removes it.
    if (resultKey != m_resultKey) {
        m_resultKey = resultKey;
        if (m_result) {
            m_result->hide();
            m_resultSlot->removeWidget(m_result);
            m_result->setParent(nullptr);
            // The card's own button may have led here through calculateNow(), so the card is
            // deleted after the event and not inside its own signal.
            m_result->deleteLater();
            m_result = nullptr;
        }
        if (state.result) {
            // The card's callback calculates at once; going through scheduleCalculation() would do
            // nothing while the plan still has a result.
            m_result = new GpsRouteResultCard(*state.result, [self = QPointer(this)] {
                if (self)
                    self->calculateNow();
            }, m_body);
            m_resultSlot->addWidget(m_result);
            m_result->show();
        }
    }
}

// The language and three theme colours stand for the whole look, so a theme counts as new when at
// least one of these colours differs.
QString GpsRoutePlannerPanel::lookKey() const
{
    const AppTheme& theme = themeOf(this);
    return QString::number(int(AppStrings::of(this).language())) + u'|' + theme.scheme.surface.name() + u'|' + theme.scheme.primary.name()
           + u'|' + theme.scheme.onSurface.name();
}

void GpsRoutePlannerPanel::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // There is no body before the first rebuild(), and events can arrive while the panel is still
    // being constructed.
    if (!m_body || (event->type() != QEvent::LanguageChange && event->type() != QEvent::PaletteChange))
        return;
    // The host moves the card between its panels, which sends a palette change of the same theme:
    // only a new language or theme makes the card anew (its fields, the one being typed in too).
    if (lookKey() != m_look)
        rebuild();
}

AppBottomSheet* openRoutePlannerSheet(QWidget* context, ProviderContainer& account, std::optional<Truck> truck)
{
    // Made in the window it will show in: its texts take the window's language and theme.
    auto* panel = new GpsRoutePlannerPanel(account.read(gpsRoutePlannerProvider), account.clock(), context->window());
    // Without a search for places the panel keeps the plain coordinate fields it was built with.
    if (std::shared_ptr<GpsPlaceSearchFields> places = account.read(gpsPlaceSearchFieldsPoint))
        panel->setPlaceSearch(account, std::move(places));
    // The panel was built without a truck, so passing one in here rebuilds it and takes the
    // default-profile note away before the sheet is made.
    panel->setTruck(std::move(truck));
    AppBottomSheet::Options options;
    // The card's header has a close button of its own, connected below to dismiss the sheet; a
    // second one would only repeat it.
    options.showCloseButton = false;
    options.initialHeightFactor = 0.72;
    options.minHeightFactor = 0.42;
    options.maxHeightFactor = 0.92;
    auto* sheet = new AppBottomSheet(context->window(), panel, options);
    sheet->setObjectName(u"gpsRoutePlannerSheet"_s);
    QObject::connect(panel, &GpsRoutePlannerPanel::closeRequested, sheet, &AppBottomSheet::dismiss);
    return sheet;
}

} // namespace quorvane
