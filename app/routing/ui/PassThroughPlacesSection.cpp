/*
 * Shows the pass-through places of every leg as chips and lets the user add or remove them. The
 * display is rebuilt whole from the draft and the legs whenever the watch reports a change, so the
 * actions never touch the widgets: they change the legs controller and leave the redraw to the
 * watch. Adding and removing are coroutines that wait for the picker, the loading of legs or both.
 * The section, the stops and the controller can all change during such a wait, so each step checks
 * them again before going on.
 */
#include "routing/ui/PassThroughPlacesSection.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/planning/EditorRouteMap.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/TruckAccess.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/ui/EditorRoutePanelsParts.h"
#include "routing/ui/RouteStatusPanelView.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {


// The rows' stop ids and, at the leg's two ends, their positions: what must not have changed for
// a pass-through place picked on them.
bool sameLegStops(const QList<ActivityFormRow>& before, const QList<ActivityFormRow>& now, int leg, bool positions)
{
    // Leg n joins rows n and n + 1, so it needs both. With 3 rows, leg 1 compares rows 1 and 2,
    // while leg 2 is refused because 2 + 1 is not below 3. An added or removed row anywhere also
    // counts as a change.
    if (before.size() != now.size() || leg < 0 || leg + 1 >= now.size())
        return false;
    for (int i : {leg, leg + 1}) {
        if (before[i].stopId != now[i].stopId)
            return false;
        if (positions && before[i].location != now[i].location)
            return false;
    }
    return true;
}

QString pointLabel(const RouteManipulationPoint& point)
{
    // A label of spaces only counts as missing, and the coordinates stand in for it: 42.69771 and
    // 23.3219 give "42.6977, 23.3219".
    if (point.label && !point.label->trimmed().isEmpty())
        return *point.label;
    return QString::number(point.lat, 'f', 4) + u", "_s + QString::number(point.lng, 'f', 4);
}

} // namespace

PassThroughPlacesSection::PassThroughPlacesSection(ProviderContainer& account, ChoosePlace choosePlace, QWidget* parent)
    : QWidget(parent)
    , m_account(account)
    , m_choosePlace(std::move(choosePlace))
{
    setObjectName(u"route-pass-through-places"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 8, 0, 8);
    m_column->setSpacing(6);
    m_watch = new EditorRouteWatch(account, [this] { rebuild(); }, this);
    rebuild();
}

void PassThroughPlacesSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The button's text is set when it is created, so a new language needs a rebuild.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

void PassThroughPlacesSection::rebuild()
{
    clearLayoutLater(m_column);
    const RouteDraftState& draft = m_watch->draft().state();
    const RouteLegsController* legs = m_watch->legs();
    // Fewer than two rows make no leg to steer. Returning here leaves the column empty until a
    // later change brings a second row.
    if (draft.rows.size() < 2) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // While a calculation or a legs load runs, the add button is disabled and the chips come
    // without their remove buttons.
    const bool locked = draft.isCalculating || (legs && legs->state().loading);
    // One row without a valid position, or with an address still to be resolved, is enough to
    // disable adding for the whole route.
    const bool placed = std::all_of(draft.rows.cbegin(), draft.rows.cend(), [](const ActivityFormRow& row) {
        return row.location && row.location->isValid() && !activityNeedsAddressResolution(row);
    });
    auto* add = new QPushButton(materialIconOf(materialIcon::altRoute, theme.scheme.primary, 18), s(commonTexts::passThroughAPlace), this);
    add->setObjectName(u"routePassThroughAdd"_s);
    add->setProperty("variant", u"outlined"_s);
    add->setEnabled(!locked && placed);
    connect(add, &QPushButton::clicked, this, &PassThroughPlacesSection::addPlace);
    m_column->addWidget(add, 0, Qt::AlignLeft);

    auto* chips = new QWidget(this);
    chips->setObjectName(u"routePassThroughChips"_s);
    auto* flow = new FlowLayout(chips, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int leg = 0; leg + 1 < draft.rows.size(); ++leg) {
        // A leg that is already loaded shows its live points. Otherwise the points stored in the
        // draft row where the leg starts are used, or an empty list if it has none, so places
        // appear before any legs exist.
        const QList<RouteManipulationPoint> points = legs && leg < legs->state().legs.size()
            ? legs->state().legs[leg].shapePoints
            : draft.rows[leg].routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>{});
        for (const RouteManipulationPoint& point : points) {
            // Points that belong to a section are not places the user can manage here, so they get
            // no chip.
            if (point.sectionId)
                continue;
            auto* chip = new QFrame(chips);
            chip->setObjectName(u"routePassThroughChip"_s);
            chip->setToolTip(plainToolTip(draft.rows[leg].address + u" → "_s + draft.rows[leg + 1].address));
            chip->setStyleSheet(u"QFrame#routePassThroughChip { border: 1px solid %1; border-radius: 8px; }"_s.arg(theme.scheme.outlineVariant.name()));
            auto* row = new QHBoxLayout(chip);
            row->setContentsMargins(8, 2, 2, 2);
            row->setSpacing(4);
            auto* icon = plainTextLabel(chip);
            icon->setPixmap(materialIconOf(materialIcon::place, theme.scheme.primary, 16).pixmap(16, 16));
            row->addWidget(icon);
            QLabel* label = plainTextLabel(pointLabel(point), chip);
            label->setObjectName(u"routePassThroughLabel"_s);
            row->addWidget(label);
            if (!locked) {
                auto* remove = new QToolButton(chip);
                remove->setObjectName(u"routePassThroughRemove"_s);
                remove->setAutoRaise(true);
                remove->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurface, 14));
                // The point is captured by value, because the list it comes from ends with this
                // pass of the loop. Its index is not kept, since it may have shifted by the time
                // of the click.
                connect(remove, &QToolButton::clicked, this, [this, leg, point] { removePlace(leg, point); });
                row->addWidget(remove);
            }
            flow->addWidget(chip);
        }
    }
    m_column->addWidget(chips);
}

// Returning does not promise enough legs, since a load may bring fewer; callers still check the
// leg they want.
QCoro::Task<void> PassThroughPlacesSection::readyLegs()
{
    // Loaded, and loaded again when they are missing: the leg options must exist before a point
    // can join one.
    RouteLegsController& legs = m_watch->ensureLegs();
    // Four rows need 3 legs; one row or none needs 0, where max stops the count from going below
    // zero.
    const int expected = std::max(0, int(m_watch->draft().state().rows.size()) - 1);
    // A load in progress counts as not ready, even if enough legs are present.
    if (!legs.state().loading && legs.state().legs.size() >= expected)
        co_return;
    legs.enableAlternatives();
    auto load = legs.loadPtvAlternatives(std::nullopt, false);
    co_await load;
}

void PassThroughPlacesSection::removePlace(int leg, const RouteManipulationPoint& point)
{
    startOwnedTask(this, u"removePassThroughPlace"_s, [guard = QPointer<PassThroughPlacesSection>(this), leg, point]() -> QCoro::Task<void> {
        auto ready = guard->readyLegs();
        co_await ready;
        // The section may have been deleted or hidden during the wait, so the guard is tested
        // before anything is reached through it.
        if (!guard || !guard->isVisible())
            co_return;
        // Asked for again after the wait, as the account may have replaced the controller in the
        // meantime.
        RouteLegsController& legs = guard->m_watch->ensureLegs();
        if (leg >= legs.state().legs.size())
            co_return;
        // The point is found by value in the current list. If it has already gone, for example
        // after a second click on the same chip, nothing is removed.
        const qsizetype at = legs.state().legs[leg].shapePoints.indexOf(point);
        if (at < 0)
            co_return;
        auto removing = legs.removeShapingPoint(leg, int(at));
        co_await removing;
    });
}

void PassThroughPlacesSection::addPlace()
{
    if (!m_choosePlace)
        return;
    // A copy of the rows, not a reference, so that later states can be compared with what the
    // picker was shown.
    const QList<ActivityFormRow> snapshot = m_watch->draft().state().rows;
    startOwnedTask(this, u"addPassThroughPlace"_s, [guard = QPointer<PassThroughPlacesSection>(this), snapshot]() -> QCoro::Task<void> {
        auto choose = guard->m_choosePlace(guard.data(), snapshot);
        const std::optional<std::pair<int, AddressSelection>> picked = co_await choose;
        // An empty result means that no place was chosen, and it ends the task without a message.
        if (!guard || !guard->isVisible() || !picked)
            co_return;
        const int leg = picked->first;
        const auto stale = [&guard] {
            showErrorSnackMessage(guard.data(), AppStrings::of(guard.data())(editorRoutePanelTexts::stopsChanged));
        };
        // The first check compares the stop ids only, and spares loading legs for a pick that no
        // longer fits.
        if (!sameLegStops(snapshot, guard->m_watch->draft().state().rows, leg, false)) {
            stale();
            co_return;
        }
        auto ready = guard->readyLegs();
        co_await ready;
        if (!guard || !guard->isVisible())
            co_return;
        // The second check adds the positions of the leg's two ends. It still compares with the
        // rows from before the picker opened, so a stop moved during either wait is noticed.
        if (!sameLegStops(snapshot, guard->m_watch->draft().state().rows, leg, true)) {
            stale();
            co_return;
        }
        const AddressSelection& place = picked->second;
        // A place lacking either coordinate cannot become a shaping point and is dropped silently.
        if (!place.lat || !place.lng)
            co_return;
        // A place known only to city level is passed with 5000, a hundred times the 50 of an exact
        // one. The description goes along as the last argument.
        auto adding = guard->m_watch->ensureLegs().addShapingPoint(leg, LatLng{*place.lat, *place.lng}, place.isCityLevelOnly ? 5000.0 : 50.0,
            std::nullopt, place.description);
        co_await adding;
    });
}

} // namespace quorvane
