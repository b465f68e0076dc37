/*
 * Builds the widgets of the vehicle inspector's sections from one GpsVehicleInspectorInput and the
 * width or wide flag the caller passes. Each builder takes its texts and colours from the parent
 * it is given, makes a widget tree under that parent and returns it. Nothing is kept between
 * calls, so texts, figures and colours are fixed when a section is built, and new values show when
 * it is built again. Clicks go out as the inspector's own signals for the host to act on; copying
 * the coordinates is the one request handled here. Helpers in the unnamed namespaces make the
 * parts, and the builders in gpsInspectorSections join them.
 */
#include "gps/ui/vehicle/GpsVehicleInspectorSections.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/ui/vehicle/GpsVehicleInspector.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "gps/eta/ui/EtaPredictionBlock.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"
#include "gps/ui/vehicle/GpsTachoDriverList.h"
#include "gps/ui/vehicle/GpsTachoViews.h"

#include <QApplication>
#include <QEvent>
#include <QEasingCurve>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace gpsTiles;

namespace {

// English comes first and Bulgarian second, as in the other pairs. This one serves twice: as the
// heading of the overview without a truck, and as the title of a linked truck that has neither
// make nor model.
constexpr TextPair kInspectorLinkedTruck{"Linked Fleet truck", "Свързан камион от автопарка"};

constexpr TextPair kInspectorFuelLevel{"Fuel Level", "Ниво на гориво"};

constexpr TextPair kInspectorActiveWorkOrder{"Active Work Order", "Активна заявка"};

// The wide order card uses this as a caption above the stop; the narrow card has no caption and
// falls back to it when the stop has no label.
constexpr TextPair kInspectorNextStop{"Next stop", "Следваща спирка"};

// The trailing space matters: the location text is appended directly, as in "Pinned location:
// Depot".
constexpr TextPair kInspectorPinned{"Pinned location: ", "Маркирано място: "};

// The leading space matters: the count is put straight in front, so two further orders read "+2
// other active order(s)".
constexpr TextPair kInspectorOtherOrders{" other active order(s)", " други активни заявки"};

// Picks one fuel figure for the overview, best source first: litres from telemetry, then the
// telemetry percentage, then the vehicle's own fuel value. The tests ask whether a reading exists,
// not whether it is above zero, so a reported 0 is shown as a figure and not as a dash.
QString fuelText(Language language, const GpsVehicle& v)
{
    const QString litres = TextPair(sharedTexts::litres).pick(language);
    if (v.telemetry && v.telemetry->fuelLevelLitres)
        return formatSpaceGroupedNumber(*v.telemetry->fuelLevelLitres, 1) + litres;
    // Rounded to a whole percentage, so 63.6 reads "64%".
    if (v.telemetry && v.telemetry->fuelLevelPercent)
        return QString::number(*v.telemetry->fuelLevelPercent, 'f', 0) + u'%';
    // Reached when telemetry is absent or carries neither litres nor a percentage; the value is
    // written with the litres unit like the first case.
    if (v.fuel)
        return formatSpaceGroupedNumber(*v.fuel, 1) + litres;
    return u"-"_s;
}

// Turns a missing, empty or blank address into nullopt, so that the overview needs one test to
// decide whether to draw the address at all.
std::optional<QString> trimmedAddress(const GpsVehicle& v)
{
    const QString address = v.address.value_or(QString()).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    return address;
}

// Shared by the header and the minimized bar. The line limit keeps a long name from pushing the
// rest down; callers pass 4 lines when embedded and 2 otherwise.
QLabel* boldName(const QString& name, int lines, QWidget* parent)
{
    QLabel* label = text(name, parent, u"gpsInspectorVehicleName"_s);
    styleText(label, 15, QFont::Bold);
    limitLines(label, lines);
    return label;
}

// A round dot in the status colour.
QWidget* statusDot(const QColor& color, int side, const QString& tooltip, QWidget* parent)
{
    auto* dot = new QFrame(parent);
    dot->setObjectName(u"gpsInspectorStatusDot"_s);
    dot->setFixedSize(side, side);
    // The radius is half the side in whole pixels: 5 for the header's 10 px dot, 4 for the bar's 9
    // px one. Naming the object in the selector keeps the colour from spreading to the dot's
    // tooltip, which would otherwise inherit an unscoped rule.
    dot->setStyleSheet(u"QFrame#gpsInspectorStatusDot { background: %1; border-radius: %2px; }"_s.arg(cssColor(color)).arg(side / 2));
    dot->setToolTip(tooltip);
    return dot;
}

// The menu behind both More buttons, the header's and the minimized bar's. Its actions are
// connected signal to signal, so choosing one makes the inspector emit the matching request and
// nothing else happens here.
QMenu* moreMenu(GpsVehicleInspector* inspector, const AppStrings& s, QWidget* parent)
{
    // Callers pass the More button as parent. setMenu on a button does not take ownership, so this
    // parent is what deletes the menu together with the button.
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"gpsInspectorMoreMenu"_s);
    const AppTheme& theme = themeOf(parent);
    QAction* details = menu->addAction(materialIconOf(materialIcon::info, theme.scheme.onSurface, 18), s(commonTexts::details));
    details->setObjectName(u"gps-inspector-more-details"_s);
    QObject::connect(details, &QAction::triggered, inspector, &GpsVehicleInspector::detailsRequested);
    QAction* geofence = menu->addAction(materialIconOf(materialIcon::borderOuter, theme.scheme.onSurface, 18), s(gpsSharedTexts::createGeofence));
    geofence->setObjectName(u"gps-inspector-more-create-geofence"_s);
    QObject::connect(geofence, &QAction::triggered, inspector, &GpsVehicleInspector::createGeofenceRequested);
    return menu;
}

// A labelled button for the header's action row. Filled marks the main action and takes the icon
// colour that reads on the primary background; the outlined ones draw their icon in primary
// itself.
QPushButton* inspectorActionButton(char16_t g, const QString& label, bool filled, QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    QPushButton* button = variantButton(key, label, filled ? "filled" : "outlined", parent);
    button->setIcon(materialIconOf(g, filled ? theme.scheme.onPrimary : theme.scheme.primary, 14));
    button->setToolTip(label);
    // An explicit minimum takes precedence over the button's size hint in a layout, so a tight row
    // may squeeze the button below its label. The tooltip then still gives the whole label.
    button->setMinimumSize(30, 32);
    return button;
}

// An icon-only button for the minimized bar; the label goes to iconToolButton, as there is no room
// to write it. Highlighted marks an action whose view is open now.
QToolButton* inspectorIconAction(char16_t g, const QString& label, bool highlighted, QWidget* parent, const QString& key)
{
    const AppTheme& theme = themeOf(parent);
    QToolButton* button = iconToolButton(key, g, highlighted ? theme.scheme.primary : muted(theme), label, parent);
    button->setIconSize(QSize(18, 18));
    // The minimized inspector's narrow column: the app's tool buttons are wider than it.
    const QSize size(34, 38);
    fixToolButtonSize(button, size);
    button->setProperty("highlighted", highlighted);
    // setStyleSheet replaces the whole sheet of the button, so the size rules are written again
    // beside the tinted background. Leaving them out here could let a highlighted button take a
    // different size from its neighbours.
    if (highlighted)
        button->setStyleSheet(u"QToolButton { background: %1; border-radius: 6px; %2 }"_s.arg(
            cssColor(withAlpha(theme.scheme.primary, 0.08)), toolButtonSizeRules(size)));
    return button;
}

// Plan Route, Share Location and More.
void addActions(GpsVehicleInspector* inspector, const AppStrings& s, QLayout* row, QWidget* parent)
{
    QPushButton* plan = inspectorActionButton(materialIcon::directions, s(gpsSharedTexts::planRoute), true, parent, u"gps-inspector-plan-route"_s);
    QObject::connect(plan, &QPushButton::clicked, inspector, &GpsVehicleInspector::planRouteRequested);
    row->addWidget(plan);
    QPushButton* share = inspectorActionButton(materialIcon::share, s(gpsSharedTexts::shareLocation), false, parent, u"gps-inspector-share-location"_s);
    QObject::connect(share, &QPushButton::clicked, inspector, &GpsVehicleInspector::shareLocationRequested);
    row->addWidget(share);
    QPushButton* more = inspectorActionButton(materialIcon::moreHoriz, s(commonTexts::more), false, parent, u"gps-inspector-more"_s);
    // The button is made first because it becomes the menu's parent as well as its opener.
    more->setMenu(moreMenu(inspector, s, more));
    row->addWidget(more);
}

// A pill with the provider's name in the provider's own colour, over the same colour thinned by
// alpha. The two header forms pass slightly different strengths, 0.14 floating and 0.16 embedded.
QWidget* providerBadge(GpsProvider provider, double alpha, QWidget* parent)
{
    const QColor color = gpsProviderBadgeColor(provider);
    auto* pill = new QFrame(parent);
    pill->setObjectName(u"gpsInspectorProviderBadge"_s);
    pill->setStyleSheet(u"QFrame#gpsInspectorProviderBadge { background: %1; border-radius: 4px; }"_s.arg(cssColor(withAlpha(color, alpha))));
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(6, 2, 6, 2);
    QLabel* label = text(gpsProviderDisplayName(provider), pill, u"gpsInspectorProviderBadgeText"_s);
    // One line only, so that the pill keeps its shape and a wrapping row moves it as a whole
    // instead of breaking the name.
    label->setWordWrap(false);
    styleText(label, 12, QFont::Bold, color);
    layout->addWidget(label);
    return pill;
}

} // namespace

namespace gpsInspectorSections {

// Starts with the part both forms share: status dot, name and close button. The floating form then
// adds one wrapping row of badges and actions and returns early; the embedded form goes on to a
// large status tile and a row of actions that scrolls sideways.
QWidget* buildHeader(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const Language language = s.language();
    const GpsVehicle& v = in.vehicle;
    const QColor statusColor = gpsVehicleStatusColor(v);
    const QString statusLabel = gpsVehicleStatusLabel(language, v);
    auto* header = new QWidget(parent);
    // The two forms carry different object names, so code that looks the header up by name has to
    // know which form was built.
    header->setObjectName(in.embedded ? u"gps-inspector-header-embedded"_s : u"gps-inspector-header"_s);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(in.embedded ? 8 : 4);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(statusDot(statusColor, 10, in.embedded ? QString() : statusLabel, header));
    // The stretch of 1 gives the name all spare width, which holds the collapse and close buttons
    // at the right edge.
    top->addWidget(boldName(gpsVehicleShownName(v, language), in.embedded ? 4 : 2, header), 1);
    const AppTheme& theme = themeOf(parent);
    // Both conditions are needed: offersToggleMinimized is true by default, and an embedded panel
    // is never minimized, so the flag alone would put a collapse button into the embedded header.
    if (!in.embedded && in.offersToggleMinimized) {
        QToolButton* collapse = iconToolButton(u"gps-minimize-vehicle-inspector"_s, materialIcon::minimize, muted(theme), s(commonTexts::collapse), header);
        fixToolButtonSize(collapse, QSize(32, 32));
        QObject::connect(collapse, &QToolButton::clicked, inspector, &GpsVehicleInspector::toggleMinimizedRequested);
        top->addWidget(collapse);
    }
    QToolButton* close = iconToolButton(u"gps-close-vehicle-inspector"_s, materialIcon::close, muted(theme), s(commonTexts::close), header);
    fixToolButtonSize(close, QSize(32, 32));
    QObject::connect(close, &QToolButton::clicked, inspector, &GpsVehicleInspector::closeRequested);
    top->addWidget(close);
    column->addLayout(top);

    // Floating form: provider, status with speed, and the action buttons share one flow, so that
    // they move to further lines when the card is narrow. The column is complete after this block,
    // hence the return.
    if (!in.embedded) {
        auto* wrap = new QWidget(header);
        QLayout* flow = wrapRow(wrap, 4);
        flow->addWidget(providerBadge(v.provider, 0.14, wrap));
        auto* status = new QFrame(wrap);
        status->setObjectName(u"gpsInspectorStatusBadge"_s);
        status->setStyleSheet(u"QFrame#gpsInspectorStatusBadge { background: %1; border-radius: 4px; }"_s.arg(cssColor(withAlpha(statusColor, 0.10))));
        auto* statusRow = new QHBoxLayout(status);
        statusRow->setContentsMargins(6, 2, 6, 2);
        statusRow->setSpacing(2);
        QLabel* statusText = text(statusLabel + u" · "_s + gpsVehicleSpeedText(v), status, u"gpsInspectorStatusText"_s);
        statusText->setWordWrap(false);
        styleText(statusText, 12, QFont::Bold, statusColor);
        statusRow->addWidget(statusText);
        // The unit is a label of its own, smaller and lighter than the speed. It is trimmed
        // because the row's spacing separates the two here, while the minimized bar joins the same
        // text directly to the figure.
        QLabel* unit = text(AppStrings::of(status)(sharedTexts::kmPerHour).trimmed(), status);
        unit->setWordWrap(false);
        styleText(unit, 11, QFont::Medium, statusColor);
        statusRow->addWidget(unit);
        flow->addWidget(status);
        addActions(inspector, s, flow, wrap);
        column->addWidget(wrap);
        return header;
    }

    // Embedded form from here on: the provider badge sits at the top beside a tile that takes the
    // rest of the width and shows the status above a large speed.
    auto* middle = new QHBoxLayout();
    middle->setSpacing(8);
    middle->addWidget(providerBadge(v.provider, 0.16, header), 0, Qt::AlignTop);
    auto* tile = new QFrame(header);
    tile->setObjectName(u"gpsVehicleStatusTile"_s);
    tile->setStyleSheet(u"QFrame#gpsVehicleStatusTile { background: %1; border: 1px solid %2; border-radius: 6px; }"_s.arg(
        cssColor(withAlpha(theme.scheme.surfaceVariant, 0.4)), cssColor(withAlpha(statusColor, 0.35))));
    auto* tileColumn = new QVBoxLayout(tile);
    tileColumn->setContentsMargins(8, 6, 8, 6);
    QLabel* tileLabel = text(statusLabel, tile, u"gpsVehicleStatusTileLabel"_s);
    tileLabel->setAlignment(Qt::AlignHCenter);
    styleText(tileLabel, 14, QFont::Bold, statusColor);
    tileColumn->addWidget(tileLabel);
    auto* speedRow = new QHBoxLayout();
    // With the equal stretch after the unit this keeps figure and unit centred as one pair,
    // whatever number of digits the speed has. Both are aligned to the bottom so that the small
    // unit stands at the foot of the large figure.
    speedRow->addStretch(1);
    QLabel* speed = text(gpsVehicleSpeedText(v), tile, u"gpsVehicleStatusTileSpeed"_s);
    styleText(speed, 26, QFont::Black);
    speedRow->addWidget(speed, 0, Qt::AlignBottom);
    QLabel* unit = text(AppStrings::of(tile)(sharedTexts::kmPerHour).trimmed(), tile);
    styleText(unit, 12, QFont::Medium, muted(theme));
    speedRow->addWidget(unit, 0, Qt::AlignBottom);
    speedRow->addStretch(1);
    tileColumn->addLayout(speedRow);
    middle->addWidget(tile, 1);
    column->addLayout(middle);
    // The embedded actions stay on one line and scroll sideways when they do not fit. The vertical
    // bar is off, as the height is fitted to the row below.
    auto* scroller = new QScrollArea(header);
    scroller->setObjectName(u"gpsInspectorActionsScroller"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    auto* actions = new QWidget(scroller);
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(4);
    addActions(inspector, s, actionRow, actions);
    actionRow->addStretch(1);
    scroller->setWidget(actions);
    // Read after addActions has filled the row; taken earlier, the hint would not include the
    // buttons and the scroller would be fixed too low. The 4 px are added on top of the row's own
    // height.
    scroller->setFixedHeight(actions->sizeHint().height() + 4);
    column->addWidget(scroller);
    return header;
}

// The one-line form: dot, name over status and speed, then icon actions. It offers the same
// requests as the full header but uses object names of its own, and its spacing is set to 0 so
// that the gaps are just those added by hand.
QWidget* buildMinimizedBar(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const GpsVehicle& v = in.vehicle;
    auto* bar = new QWidget(parent);
    bar->setObjectName(u"gps-minimized-vehicle-inspector"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 6, 6);
    row->setSpacing(0);
    row->addWidget(statusDot(gpsVehicleStatusColor(v), 9, QString(), bar));
    row->addSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(0);
    texts->addWidget(boldName(gpsVehicleShownName(v, s.language()), 2, bar));
    // The speed's unit is appended with no separator added here, so any gap between figure and
    // unit has to come from the shared text itself.
    QLabel* status = text(gpsVehicleStatusLabel(s.language(), v) + u" · "_s + gpsVehicleSpeedText(v) + s(sharedTexts::kmPerHour), bar,
        u"gpsMinimizedStatusText"_s);
    styleText(status, 12, QFont::Medium, muted(themeOf(parent)));
    limitLines(status, 2);
    texts->addWidget(status);
    row->addLayout(texts, 1);
    row->addSpacing(4);
    // Highlighted while the planner is open, since the bar has no room to show the planner itself.
    // The click sends the same request in both states; what it does then is up to the host.
    QToolButton* plan = inspectorIconAction(materialIcon::directions, s(gpsSharedTexts::planRoute), in.routePlannerOpen, bar, u"gps-minimized-plan-route"_s);
    QObject::connect(plan, &QToolButton::clicked, inspector, &GpsVehicleInspector::planRouteRequested);
    row->addWidget(plan);
    QToolButton* share = inspectorIconAction(materialIcon::share, s(gpsSharedTexts::shareLocation), false, bar, u"gps-minimized-share-location"_s);
    QObject::connect(share, &QToolButton::clicked, inspector, &GpsVehicleInspector::shareLocationRequested);
    row->addWidget(share);
    QToolButton* more = inspectorIconAction(materialIcon::moreHoriz, s(commonTexts::more), false, bar, u"gps-minimized-more"_s);
    // A tool button's default mode opens its menu after the button is held down; InstantPopup
    // opens it on a plain press, as the header's push button does.
    more->setPopupMode(QToolButton::InstantPopup);
    more->setMenu(moreMenu(inspector, s, more));
    row->addWidget(more);
    QToolButton* expand = inspectorIconAction(materialIcon::fullscreen, s(commonTexts::expand), false, bar, u"gps-expand-vehicle-inspector"_s);
    // The same signal as the header's collapse button, so it means "switch" and not "expand".
    // Nothing here changes minimized; the host does that and hands over a new input.
    QObject::connect(expand, &QToolButton::clicked, inspector, &GpsVehicleInspector::toggleMinimizedRequested);
    row->addWidget(expand);
    QToolButton* close = inspectorIconAction(materialIcon::close, s(commonTexts::close), false, bar, u"gps-minimized-close"_s);
    QObject::connect(close, &QToolButton::clicked, inspector, &GpsVehicleInspector::closeRequested);
    row->addWidget(close);
    return bar;
}

} // namespace gpsInspectorSections

namespace {

// The text and colour of the pill that tells how the vehicle came by its truck. Both forms of the
// overview draw it, so wording and colour are decided once.
struct SourceBadge {
    QString text;
    QColor color;
};

// Maps the link's source to its pill: a stored link in primary, a suggestion in orange, anything
// else as unassigned in the outline colour.
SourceBadge fleetLinkSourceBadge(const AppStrings& s, const AppTheme& theme, std::optional<FleetGpsLinkSource> source)
{
    // An empty optional compares unequal to every source value, so no link falls through both
    // tests to the last return without a check of its own.
    if (source == FleetGpsLinkSource::persisted)
        return {s({"Persisted link", "Запазена връзка"}), theme.scheme.primary};
    if (source == FleetGpsLinkSource::autoMatched)
        return {s({"Suggested", "Предложение"}), QColor(0xFF, 0x98, 0x00)};
    return {s({"Unassigned", "Без връзка"}), theme.scheme.outline};
}

// Copies the text that gpsCoordinateText makes, which is also the text the overview displays, so
// the clipboard matches what the user sees. The context is the clicked widget.
void copyCoordinates(QWidget* context, const LatLng& position)
{
    copyTextToClipboard(context, gpsCoordinateText(position));
}

// What both forms of the overview show of the vehicle.
struct OverviewFacts {
    // Filled by position in buildOverview and unpacked by position in both forms, so a field added
    // or moved here must be added or moved there too. Fuel, ignition and coordinates share a type:
    // swapping them would compile and show each under the wrong icon.
    SourceBadge linkBadge;
    QString fuel;
    QString ignition;
    // Already trimmed, and nullopt when blank, so the forms may draw it without a further check
    // for empty text.
    std::optional<QString> address;
    QString coordinates;
};

// A linked truck: one row with the truck (a link to it where offered), the fuel and ignition, the
// address, and buttons to copy the coordinates and to link another truck.
QWidget* linkedTruckRow(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, const Truck& truck,
    const OverviewFacts& facts, int width, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const GpsVehicle& v = in.vehicle;
    // References into facts, taken in the order the fields are declared; nothing is copied.
    const auto& [linkBadge, fuel, ignition, address, coordinates] = facts;
    // Make and model, each left out when missing or blank. With just a model the title is the
    // model alone, with no stray separator in front.
    QStringList details;
    for (const std::optional<QString>& part : {truck.make, truck.model})
        if (part && !part->trimmed().isEmpty())
            details.append(part->trimmed());
    const QString title = details.isEmpty() ? s(kInspectorLinkedTruck) : details.join(u" · "_s);
    // Two separate limits: the source pill needs 460 px, a single line needs 640. So 400 px gives
    // two lines without the pill, 500 px two lines with it, and 700 px one line with it.
    const bool wide = width >= 460;
    // Under 640 px the truck with its actions takes one line and the figures the next: on a single
    // line each part was squeezed below its text (the model cut top and bottom, the fuel in three
    // lines) and in Bulgarian the row was wider than the inspector.
    const bool oneLine = width >= 640;
    auto* row = new QWidget(parent);
    row->setObjectName(u"gps-linked-fleet-overview-row"_s);
    // Created without a parent because its place depends on the width: it becomes the row's own
    // layout on one line, or the first of two nested lines. A widget can have just one layout, so
    // passing row here would block the second case.
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Where the fuel, ignition and address go. It points at the same layout as the truck on one
    // line and at a second line otherwise, so the code below adds the figures without asking which
    // case applies.
    QHBoxLayout* figures = layout;
    if (oneLine) {
        row->setLayout(layout);
    } else {
        auto* lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addLayout(layout);
        figures = new QHBoxLayout;
        figures->setSpacing(4);
        lines->addLayout(figures);
    }
    // The kind of widget and the cast in the connect below depend on the same flag; the
    // static_cast is valid just because both test offersOpenTruck. Without the offer the part is a
    // plain frame that does not react to clicks.
    QFrame* truckPart = in.offersOpenTruck ? new GpsTapArea(row) : new QFrame(row);
    if (in.offersOpenTruck) {
        truckPart->setObjectName(u"gps-linked-fleet-truck-link"_s);
        truckPart->setToolTip(s({"Open Fleet truck", "Отвори камиона"}));
        truckPart->setAccessibleName(truckPart->toolTip());
        QObject::connect(static_cast<GpsTapArea*>(truckPart), &GpsTapArea::clicked, inspector, &GpsVehicleInspector::openTruckRequested);
    }
    auto* truckRow = new QHBoxLayout(truckPart);
    truckRow->setContentsMargins(0, 4, 0, 4);
    truckRow->setSpacing(4);
    truckRow->addWidget(icon(materialIcon::localShipping, 16, theme.scheme.primary, truckPart));
    QLabel* titleLabel = text(title, truckPart, u"gpsLinkedFleetTruckTitle"_s);
    // The primary colour marks the title as a link, so it is used when a click opens the truck;
    // otherwise the title is muted.
    styleText(titleLabel, 13, QFont::Bold, in.offersOpenTruck ? theme.scheme.primary : muted(theme));
    // As many lines as it takes: in Bulgarian the section's name, the title of a truck without
    // make or model, takes three in this row, and two would cut it at its top and foot.
    titleLabel->setToolTip(title);
    truckRow->addWidget(titleLabel, 1);
    if (wide) {
        QWidget* pill = badge(linkBadge.text, linkBadge.color, std::nullopt, truckPart, u"gpsLinkSourcePill"_s);
        pill->setMaximumWidth(92);
        pill->setToolTip(linkBadge.text);
        // Within its 92 px the pill's text takes two lines, a size smaller and closer to the
        // rounded ends, so that "Persisted link" or "Предложение" show whole instead of cut.
        if (QLayout* inner = pill->layout())
            inner->setContentsMargins(5, 2, 5, 2);
        // Found by the object name that badge() gives its text label. If that name changes, this
        // block is skipped without an error and the pill goes back to one uncut size of text that
        // 92 px may not hold.
        if (auto* pillText = pill->findChild<QLabel*>(u"gpsPanelBadgeText"_s)) {
            pillText->setWordWrap(true);
            styleText(pillText, 11, QFont::Bold, linkBadge.color);
        }
        truckRow->addWidget(pill);
    }
    // On one line this stretch equals the address's stretch of 3, so truck and address share the
    // spare width evenly while the figures between them have none.
    layout->addWidget(truckPart, 3);
    if (oneLine) {
        auto* separator = new QFrame(row);
        separator->setFixedSize(1, 24);
        separator->setStyleSheet(u"background: %1;"_s.arg(cssColor(withAlpha(theme.scheme.outlineVariant, 0.7))));
        layout->addSpacing(4);
        layout->addWidget(separator);
        layout->addSpacing(4);
    }
    // Adds one icon with its value to the figures line, the label going into the tooltip. It
    // captures by reference, which holds because it is called within this function and not stored.
    const auto metric = [&](char16_t g, const QString& label, const QString& value, const QString& key) {
        auto* m = new QWidget(row);
        m->setObjectName(key);
        m->setToolTip(label + u": "_s + value);
        auto* mRow = new QHBoxLayout(m);
        mRow->setContentsMargins(0, 0, 0, 0);
        mRow->setSpacing(4);
        mRow->addWidget(icon(g, 14, muted(theme), m));
        QLabel* valueLabel = text(value, m, key + u"-value"_s);
        styleText(valueLabel, 13, QFont::Bold);
        mRow->addWidget(valueLabel);
        figures->addWidget(m);
        figures->addSpacing(8);
    };
    metric(materialIcon::localGasStation, s(kInspectorFuelLevel), fuel, u"gpsCompactMetricFuel"_s);
    metric(materialIcon::powerSettingsNew, s(gpsSharedTexts::ignition), ignition, u"gpsCompactMetricIgnition"_s);
    // Added even when there is no address: its stretch takes up the spare width, so the fuel and
    // ignition stay together at the left instead of spreading out.
    auto* addressPart = new QWidget(row);
    addressPart->setObjectName(u"gpsCompactAddress"_s);
    if (address) {
        auto* aRow = new QHBoxLayout(addressPart);
        aRow->setContentsMargins(0, 0, 0, 0);
        aRow->setSpacing(4);
        aRow->addWidget(icon(materialIcon::locationOn, 15, theme.scheme.primary, addressPart));
        QLabel* addressLabel = text(*address, addressPart, u"gpsCompactAddressText"_s);
        styleText(addressLabel, 12, QFont::DemiBold, muted(theme));
        limitLines(addressLabel, 2);
        aRow->addWidget(addressLabel, 1);
    }
    figures->addWidget(addressPart, 3);
    QToolButton* copy = compactIconButton(materialIcon::contentCopy, s(gpsSharedTexts::copyCoordinatesToClipboard) + u'\n' + coordinates, s(gpsSharedTexts::copyCoordinatesToClipboard), row,
        u"gps-copy-current-coordinates"_s);
    // The position is captured by value because the click comes after this function has returned,
    // when the input it was read from may have been replaced. The button is the context object, so
    // the connection ends when the button is destroyed.
    QObject::connect(copy, &QToolButton::clicked, copy, [copy, position = v.position] { copyCoordinates(copy, position); });
    // Goes to layout and not to figures, so in the two-line form the copy and link buttons stand
    // beside the truck on the first line although they are added last.
    layout->addWidget(copy);
    QToolButton* change = compactIconButton(materialIcon::link,
        s({"Choose a different Fleet truck for this GPS vehicle. GPS history and Fleet data are not changed.",
            "Избери друг камион от автопарка за това GPS превозно средство. GPS историята и данните за автопарка не се променят."}),
        s({"Link different truck", "Свържи друг камион"}), row, u"gps-change-fleet-assignment"_s);
    // The same signal as the Assign button of the unlinked form, so the host serves both a first
    // link and a change of link with one handler.
    QObject::connect(change, &QToolButton::clicked, inspector, &GpsVehicleInspector::assignTruckRequested);
    layout->addWidget(change);
    return row;
}

// No linked truck: the note, assigning or creating one, the fuel and ignition chips, and the
// address with the coordinates to copy.
void fillUnlinkedOverview(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, const OverviewFacts& facts,
    QFrame* card, QVBoxLayout* column)
{
    const AppStrings& s = AppStrings::of(card);
    const AppTheme& theme = themeOf(card);
    const GpsVehicle& v = in.vehicle;
    const auto& [linkBadge, fuel, ignition, address, coordinates] = facts;
    // Unlike the linked row, this form draws the badge in its heading at any width, as the heading
    // has no truck name to compete with it.
    column->addWidget(badgeHeader(materialIcon::localShipping, s(kInspectorLinkedTruck),
        badge(linkBadge.text, linkBadge.color, std::nullopt, card, u"gpsFleetLinkBadge"_s), false, card));
    QLabel* note = text(s({"No Fleet truck is linked to this GPS vehicle yet.",
                            "Към това GPS превозно средство все още няма свързан камион от автопарка."}),
        card, u"gpsNoFleetTruckNote"_s);
    // A sentence, not a title: it wraps in a narrow inspector rather than losing its end at the edge.
    note->setWordWrap(true);
    styleText(note, 13, QFont::Bold);
    column->addWidget(note);
    auto* buttons = new QWidget(card);
    QLayout* buttonRow = wrapRow(buttons, 4);
    QPushButton* assign = actionButton(materialIcon::link, s({"Assign Fleet truck", "Свържи камион"}), {}, buttons, u"gps-assign-fleet-truck"_s);
    QObject::connect(assign, &QPushButton::clicked, inspector, &GpsVehicleInspector::assignTruckRequested);
    buttonRow->addWidget(assign);
    // Creating a truck is optional for the host, so the button is left out when it is not offered;
    // assigning one is offered in this form without a condition.
    if (in.offersCreateTruck40T) {
        QPushButton* create = actionButton(materialIcon::addLocation, s({"Create in Fleet as 40T", "Създай в автопарка като 40T"}), {}, buttons,
            u"gps-create-fleet-truck-40t"_s);
        QObject::connect(create, &QPushButton::clicked, inspector, &GpsVehicleInspector::createTruck40TRequested);
        buttonRow->addWidget(create);
    }
    column->addWidget(buttons);
    column->addWidget(hairline(card, withAlpha(theme.scheme.outlineVariant, 0.7)));
    auto* chips = new QWidget(card);
    QLayout* chipRow = wrapRow(chips, 4);
    chipRow->addWidget(infoChip(materialIcon::localGasStation, s(kInspectorFuelLevel), fuel, chips));
    chipRow->addWidget(infoChip(materialIcon::powerSettingsNew, s(gpsSharedTexts::ignition), ignition, chips));
    column->addWidget(chips);
    auto* locationRow = new QHBoxLayout();
    locationRow->setSpacing(4);
    locationRow->addWidget(icon(materialIcon::locationOn, 16, theme.scheme.primary, card), 0, Qt::AlignTop);
    auto* lines = new QWidget(card);
    // Address and coordinates flow, so they stand side by side when they fit and one below the
    // other when they do not, with the pin icon staying at the top of the first line.
    QLayout* lineFlow = wrapRow(lines, 12);
    if (address) {
        QLabel* addressLabel = text(s({"Address: ", "Адрес: "}) + *address, lines, u"gpsOverviewAddress"_s);
        styleText(addressLabel, 12, QFont::Normal);
        limitLines(addressLabel, 4);
        addressLabel->setToolTip(*address);
        lineFlow->addWidget(addressLabel);
    }
    // The whole coordinate line is the target for the click, not just its icon. It shares its
    // object name with the linked row's copy button; one form is built at a time, so a lookup by
    // that name finds whichever exists.
    auto* link = new GpsTapArea(lines);
    link->setObjectName(u"gps-copy-current-coordinates"_s);
    link->setToolTip(s(gpsSharedTexts::copyCoordinatesToClipboard));
    link->setAccessibleName(s(gpsSharedTexts::copyCoordinatesToClipboard));
    auto* linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(0, 2, 0, 2);
    linkRow->setSpacing(4);
    linkRow->addWidget(icon(materialIcon::myLocation, 14, theme.scheme.primary, link));
    QLabel* coordinateLabel = text(s({"Coordinates: ", "Координати: "}) + coordinates, link, u"gpsOverviewCoordinates"_s);
    styleText(coordinateLabel, 12, QFont::DemiBold, theme.scheme.primary);
    linkRow->addWidget(coordinateLabel);
    linkRow->addWidget(icon(materialIcon::contentCopy, 13, theme.scheme.primary, link));
    // As in the linked row, the position is copied into the handler and the handler lives no
    // longer than the line it belongs to.
    QObject::connect(link, &GpsTapArea::clicked, link, [link, position = v.position] { copyCoordinates(link, position); });
    lineFlow->addWidget(link);
    locationRow->addWidget(lines, 1);
    column->addLayout(locationRow);
}

} // namespace

namespace gpsInspectorSections {

// Gathers the facts once and then chooses the form: one compact row for a linked truck, a taller
// card with the ways to link one otherwise. The width matters to the linked row alone, since the
// other form wraps by itself.
QWidget* buildOverview(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, int width, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const Language language = s.language();
    const GpsVehicle& v = in.vehicle;
    QFrame* card = sectionCard(parent, u"gps-vehicle-overview"_s);
    QVBoxLayout* column = cardColumn(card);
    // The form depends on the truck, not on the link: a match that carries no truck takes the
    // unlinked form, while the badge still tells the source of that match.
    const std::optional<Truck> truck = in.fleetLink ? in.fleetLink->truck : std::nullopt;
    // The source is wrapped in std::optional because a plain value and std::nullopt have no common
    // type for the conditional. The order of the values must follow the fields of OverviewFacts.
    const OverviewFacts facts{fleetLinkSourceBadge(s, theme, in.fleetLink ? std::optional(in.fleetLink->source) : std::nullopt),
        fuelText(language, v), gpsIgnitionText(language, v.ignition), trimmedAddress(v), gpsCoordinateText(v.position)};
    if (truck)
        column->addWidget(linkedTruckRow(inspector, in, *truck, facts, width, card));
    else
        fillUnlinkedOverview(inspector, in, facts, card, column);
    return card;
}

} // namespace gpsInspectorSections

namespace {

// Joins "Heading to " with the stage's label, so that label has to read on from those words in
// both languages. Without a next stop the label is chosen from the stage alone.
QString stageText(Language language, const ActiveWorkOrderSummary& summary)
{
    const std::optional<TripActivityType> type = summary.nextStop ? std::optional(summary.nextStop->type) : std::nullopt;
    return TextPair{"Heading to ", "Пътува към "}.pick(language) + activeOrderStageLabel(language, type, summary.stage);
}

// Tells how far the progress can be relied on: orange when it was worked out from arrival alerts
// and the schedule, primary when it comes from stops marked as completed.
QWidget* basisBadge(const AppStrings& s, const AppTheme& theme, bool inferred, QWidget* parent)
{
    return inferred ? badge(s({"Inferred from arrival alerts and schedule", "Изведено от геозони и график"}), QColor(0xFF, 0x98, 0x00),
                          std::nullopt, parent, u"gpsActiveOrderBasis"_s)
                    : badge(s({"Based on completed order stops", "Базирано на завършените спирки"}), theme.scheme.primary, std::nullopt,
                          parent, u"gpsActiveOrderBasis"_s);
}

// The narrow card's next stop. When editable, the whole tile is a tap area that asks for the work
// order to be edited and shows a pencil; otherwise it is a plain frame.
QWidget* nextStopTile(GpsVehicleInspector* inspector, const NextStopDisplay& display, bool editable, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    QFrame* tile = editable ? new GpsTapArea(parent) : new QFrame(parent);
    tile->setObjectName(u"gps-active-order-next-stop"_s);
    tile->setStyleSheet(u"QFrame#gps-active-order-next-stop { background: %1; border-radius: 4px; }"_s.arg(cssColor(withAlpha(theme.scheme.primary, 0.05))));
    if (editable) {
        tile->setToolTip(s(commonTexts::editWorkOrder));
        tile->setAccessibleName(s(commonTexts::editWorkOrder));
        // The cast is valid because the same flag made the tile a GpsTapArea above; the two
        // conditions must stay alike.
        QObject::connect(static_cast<GpsTapArea*>(tile), &GpsTapArea::clicked, inspector, &GpsVehicleInspector::editWorkOrderRequested);
    }
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    row->addWidget(icon(materialIcon::locationOn, 16, theme.scheme.primary, tile), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    QLabel* title = text(display.label.value_or(s(kInspectorNextStop)), tile, u"gpsNextStopTitle"_s);
    styleText(title, 13, QFont::Bold);
    texts->addWidget(title);
    // The second line is left out when there is no location text, so a "Pinned location: " prefix
    // never stands alone.
    if (!display.locationText.isEmpty()) {
        QLabel* location = text((display.pinned ? s(kInspectorPinned) : QString()) + display.locationText, tile, u"gpsNextStopLocation"_s);
        styleText(location, 12, QFont::Medium, muted(theme));
        texts->addWidget(location);
    }
    row->addLayout(texts, 1);
    if (editable)
        row->addWidget(icon(materialIcon::edit, 16, theme.scheme.primary, tile), 0, Qt::AlignTop);
    return tile;
}

// The wide card's first group: where the truck is and its live route.
QWidget* commandOrderLocation(const ActiveWorkOrderSummary& summary, const std::optional<QString>& vehicleAddress,
    const AppStrings& s, const AppTheme& theme, QWidget* parent)
{
    const Language language = s.language();
    auto* location = new QWidget(parent);
    location->setObjectName(u"gps-command-order-location-group"_s);
    auto* locationColumn = new QVBoxLayout(location);
    locationColumn->setContentsMargins(0, 0, 0, 0);
    locationColumn->setSpacing(2);
    // Paired with the stretch at the end, this centres the group vertically, in line with the
    // progress and next stop groups beside it.
    locationColumn->addStretch(1);
    QLabel* locationCaption = text(s({"Location", "Местоположение"}), location);
    styleText(locationCaption, 14, QFont::DemiBold, muted(theme));
    locationColumn->addWidget(locationCaption);
    // The address comes straight from the caller and not from OverviewFacts, so it is trimmed here
    // and a blank one turns into a dash. The caption stays, which keeps the three groups alike.
    const QString addressText = vehicleAddress ? vehicleAddress->trimmed() : QString();
    QLabel* addressValue = text(addressText.isEmpty() ? u"-"_s : addressText, location, u"gpsCommandOrderAddress"_s);
    styleText(addressValue, 14, QFont::Bold);
    locationColumn->addWidget(addressValue);
    QLabel* live = text(liveRouteStatusLabel(language, summary.liveRouteStatus), location, u"gpsCommandOrderLiveRoute"_s);
    styleText(live, 12, QFont::Medium, muted(theme));
    locationColumn->addSpacing(2);
    locationColumn->addWidget(live);
    locationColumn->addStretch(1);
    return location;
}

// The wide card's middle group: the stops done, as a figure and a bar, and the stage.
QWidget* commandOrderProgress(const ActiveWorkOrderSummary& summary, const AppStrings& s, const AppTheme& theme, QWidget* parent)
{
    const Language language = s.language();
    auto* progressGroup = new QWidget(parent);
    progressGroup->setObjectName(u"gps-command-order-progress-group"_s);
    auto* progressCentre = new QHBoxLayout(progressGroup);
    progressCentre->setContentsMargins(0, 0, 12, 0);
    auto* cluster = new QWidget(progressGroup);
    cluster->setObjectName(u"gps-command-order-progress-cluster"_s);
    // A fixed width keeps the bar from stretching over its third of the card; the stretches around
    // the cluster centre it there.
    cluster->setFixedWidth(103);
    auto* clusterColumn = new QVBoxLayout(cluster);
    clusterColumn->setContentsMargins(0, 0, 0, 0);
    clusterColumn->setSpacing(4);
    QLabel* progressValue = text(activeOrderProgressText(summary), cluster, u"gps-command-order-progress-value"_s);
    progressValue->setAlignment(Qt::AlignHCenter);
    styleText(progressValue, 14, QFont::Bold);
    clusterColumn->addWidget(progressValue);
    auto* bar = new QProgressBar(cluster);
    bar->setObjectName(u"gps-command-order-progress-bar"_s);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    // The bar counts in whole numbers, so the range is 1000 steps; with a range of 100 it would
    // move more coarsely.
    bar->setRange(0, 1000);
    // An order without stops gives 0 and avoids dividing by zero. The cast to double comes before
    // the division, since whole numbers would give 0 until the last stop. The clamp holds odd
    // counts within the bar: 5 done of 4 gives 1.0, not 1.25.
    const double fraction = summary.totalStops < 1 ? 0.0 : std::clamp(double(summary.completedStops) / summary.totalStops, 0.0, 1.0);
    // Cut down, not rounded: 2 of 3 stops is 0.6667 and sets 666, and the bar is full just when
    // every stop is done.
    bar->setValue(static_cast<int>(fraction * 1000));
    bar->setStyleSheet(u"QProgressBar { background: %1; border: none; border-radius: 2px; } QProgressBar::chunk { background: %2; border-radius: 2px; }"_s.arg(
        cssColor(withAlpha(theme.scheme.outlineVariant, 0.55)), cssColor(theme.scheme.primary)));
    clusterColumn->addWidget(bar);
    QLabel* stage = text(stageText(language, summary), cluster, u"gps-command-order-progress-stage"_s);
    stage->setAlignment(Qt::AlignHCenter);
    styleText(stage, 12, QFont::Medium, muted(theme));
    clusterColumn->addWidget(stage);
    progressCentre->addStretch(1);
    progressCentre->addWidget(cluster, 0, Qt::AlignVCenter);
    progressCentre->addStretch(1);
    return progressGroup;
}

// The wide card's last group: the next stop, which opens the work order.
QWidget* commandOrderNextStop(GpsVehicleInspector* inspector, const ActiveWorkOrderSummary& summary,
    const std::optional<NextStopDisplay>& display, const AppStrings& s, const AppTheme& theme, QWidget* parent)
{
    auto* destination = new QWidget(parent);
    destination->setObjectName(u"gps-command-order-destination-group"_s);
    auto* destinationLayout = new QVBoxLayout(destination);
    destinationLayout->setContentsMargins(0, 0, 0, 0);
    // The area stays clickable when no next stop is known, because what it opens is the work order
    // and not the stop.
    GpsTapArea* next = new GpsTapArea(destination);
    next->setObjectName(u"gps-active-order-next-stop"_s);
    QObject::connect(next, &GpsTapArea::clicked, inspector, &GpsVehicleInspector::editWorkOrderRequested);
    auto* nextRow = new QHBoxLayout(next);
    nextRow->setContentsMargins(0, 0, 0, 0);
    nextRow->setSpacing(4);
    nextRow->addWidget(icon(materialIcon::locationOn, 16, theme.scheme.primary, next), 0, Qt::AlignVCenter);
    auto* nextColumn = new QVBoxLayout();
    nextColumn->setSpacing(2);
    QLabel* nextCaption = text(s(kInspectorNextStop), next);
    styleText(nextCaption, 14, QFont::DemiBold, muted(theme));
    nextColumn->addWidget(nextCaption);
    // A missing stop and a stop without a label both read as a dash; the caption above already
    // says "Next stop", so that text is not repeated as a fallback here.
    QLabel* nextLabel = text(display && display->label ? *display->label : u"-"_s, next, u"gpsNextStopTitle"_s);
    styleText(nextLabel, 14, QFont::Bold);
    nextColumn->addWidget(nextLabel);
    if (display && !display->locationText.isEmpty()) {
        QLabel* where = text((display->pinned ? s(kInspectorPinned) : QString()) + display->locationText, next, u"gpsNextStopLocation"_s);
        styleText(where, 12, QFont::Medium, muted(theme));
        nextColumn->addWidget(where);
    }
    // Says that the vehicle has more orders than the one shown; with none the line is left out
    // rather than reading "+0".
    if (summary.otherActiveOrders > 0) {
        QLabel* others = text(u"+"_s + QString::number(summary.otherActiveOrders) + s(kInspectorOtherOrders), next, u"gpsActiveOrderOthers"_s);
        styleText(others, 12, QFont::Medium, muted(theme));
        nextColumn->addWidget(others);
    }
    nextRow->addLayout(nextColumn, 1);
    QWidget* editIcon = icon(materialIcon::edit, 16, theme.scheme.primary, next);
    editIcon->setToolTip(s(commonTexts::editWorkOrder));
    nextRow->addWidget(editIcon, 0, Qt::AlignVCenter);
    destinationLayout->addWidget(next, 0, Qt::AlignVCenter);
    return destination;
}

} // namespace

namespace gpsInspectorSections {

// Gives one of three cards: a short note when there is no order, a stacked list when narrow, or a
// header above three groups side by side when wide. The address is used by the wide card alone.
QWidget* buildActiveOrder(GpsVehicleInspector* inspector, const GpsVehicleInspectorInput& in, bool wide,
    const std::optional<QString>& vehicleAddress, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const Language language = s.language();
    // Handled first, because everything after it dereferences the order.
    if (!in.activeOrder) {
        QFrame* card = sectionCard(parent, u"gps-active-order-empty"_s);
        cardColumn(card)->addWidget(sectionHeader(materialIcon::assignment, s(kInspectorActiveWorkOrder), nullptr, false, card));
        QLabel* none = text(s({"No active work order linked to this truck.", "Няма активна заявка за този камион."}), card,
            u"gpsNoActiveWorkOrder"_s);
        styleText(none, 12, QFont::Normal, muted(theme));
        cardColumn(card)->addWidget(none);
        return card;
    }
    const ActiveWorkOrderSummary& summary = *in.activeOrder;
    // An empty result means there is no name fit to show; both forms then leave the customer line
    // out.
    const std::optional<QString> customer = displayableCustomerName(summary.trip.customerName);
    const bool editable = true;
    // Worked out once for both forms. Empty means the order has no next stop: the narrow card then
    // drops its tile, while the wide card keeps the group with a dash so that its three columns
    // remain.
    const std::optional<NextStopDisplay> display = summary.nextStop ? std::optional(nextStopDisplayFor(*summary.nextStop)) : std::nullopt;
    QFrame* card = sectionCard(parent, u"gps-active-order-summary"_s);
    QVBoxLayout* column = cardColumn(card);
    // Narrow form: one fact per line with its label. It returns at the end of the block, so what
    // follows deals with the wide card only.
    if (!wide) {
        column->addWidget(badgeHeader(materialIcon::assignment, s(kInspectorActiveWorkOrder), basisBadge(s, theme, summary.inferred, card), false, card));
        QLabel* number = text(summary.trip.tripNumber, card, u"gpsActiveOrderTripNumber"_s);
        styleText(number, 14, QFont::Bold);
        limitLines(number, 2);
        column->addWidget(number);
        if (customer) {
            QLabel* customerLabel = text(s({"Customer: ", "Клиент: "}) + *customer, card, u"gpsActiveOrderCustomer"_s);
            styleText(customerLabel, 12, QFont::Normal);
            column->addWidget(customerLabel);
            column->addSpacing(4);
        }
        column->addWidget(infoLine(materialIcon::directions, s({"Current stage", "Текущ етап"}), stageText(language, summary), false, card,
            u"gpsActiveOrderStage"_s));
        column->addWidget(infoLine(materialIcon::playlistAddCheck, s({"Stops progress", "Напредък по спирките"}), activeOrderProgressText(summary), false,
            card, u"gpsActiveOrderProgress"_s));
        column->addWidget(infoLine(materialIcon::callSplit, s({"Live route", "Жив маршрут"}), liveRouteStatusLabel(language, summary.liveRouteStatus),
            false, card, u"gpsActiveOrderLiveRoute"_s));
        if (display)
            column->addWidget(nextStopTile(inspector, *display, editable, card));
        if (summary.otherActiveOrders > 0) {
            QLabel* others = text(u"+"_s + QString::number(summary.otherActiveOrders) + s(kInspectorOtherOrders), card, u"gpsActiveOrderOthers"_s);
            styleText(others, 12, QFont::Bold, muted(theme));
            column->addWidget(others);
        }
        return card;
    }

    // Wide form. Icon, title and basis badge flow together, so the badge moves to a second line
    // when the order number is long.
    auto* header = new QWidget(card);
    header->setObjectName(u"gps-command-order-header"_s);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(4);
    auto* headerWrap = new QWidget(header);
    QLayout* headerFlow = wrapRow(headerWrap, 8);
    headerFlow->addWidget(icon(materialIcon::assignment, 16, theme.scheme.primary, headerWrap));
    QLabel* title = text(s({"Work Order", "Заявка"}) + u' ' + summary.trip.tripNumber, headerWrap, u"gpsCommandOrderTitle"_s);
    title->setWordWrap(false);
    styleText(title, 16, QFont::DemiBold);
    headerFlow->addWidget(title);
    headerFlow->addWidget(basisBadge(s, theme, summary.inferred, headerWrap));
    headerColumn->addWidget(headerWrap);
    if (customer) {
        QLabel* customerLabel = text(*customer, header, u"gpsActiveOrderCustomer"_s);
        styleText(customerLabel, 12, QFont::Medium, muted(theme));
        // 24 px is the 16 px icon plus the 8 px gap given to the row above, so the customer starts
        // under the title and not under the icon. Change the three together.
        customerLabel->setContentsMargins(24, 0, 0, 0);
        headerColumn->addWidget(customerLabel);
    }
    column->addWidget(header);
    column->addWidget(hairline(card, withAlpha(theme.scheme.outlineVariant, 0.55)));
    auto* routeRow = new QWidget(card);
    routeRow->setObjectName(u"gps-command-order-route-row"_s);
    auto* groups = new QHBoxLayout(routeRow);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(8);

    // The three groups have the same stretch, so they share the width equally and the progress
    // stays in the middle of the card.
    groups->addWidget(commandOrderLocation(summary, vehicleAddress, s, theme, routeRow), 1);

    groups->addWidget(commandOrderProgress(summary, s, theme, routeRow), 1);

    groups->addWidget(commandOrderNextStop(inspector, summary, display, s, theme, routeRow), 1);
    column->addWidget(routeRow);
    return card;
}

// Shows the tachograph cards of the drivers that have data, or else a sentence telling which kind
// of data the provider did not report. The first known driver name goes into the section's
// heading.
QWidget* buildDriverSection(const GpsVehicleInspectorInput& in, bool wide, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    const GpsVehicle& v = in.vehicle;
    // Without telemetry this is an empty list, so the code below treats "no telemetry" and "no
    // drivers" alike. Copying a QList shares its data, so it costs little.
    const QList<GpsDriverTachoState> drivers = v.telemetry ? v.telemetry->drivers : QList<GpsDriverTachoState>{};
    // Drivers without tachograph data are kept out of the cards but not forgotten: the full list
    // still supplies the name and decides which note is shown.
    QList<GpsDriverTachoState> withData;
    for (const GpsDriverTachoState& driver : drivers)
        if (hasTachographData(driver))
            withData.append(driver);
    QFrame* card = sectionCard(parent, u"gps-driver-summary"_s);
    QVBoxLayout* column = cardColumn(card);
    QWidget* nameLabel = nullptr;
    // Searched among all reported drivers, so a driver without tachograph data is still named in
    // the heading. With no name the heading gets a null widget in that place.
    if (const std::optional<QString> name = firstDriverName(drivers)) {
        QLabel* label = text(*name, card, u"gpsDriverNameLabel"_s);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setToolTip(*name);
        styleText(label, 12, QFont::Bold, muted(theme));
        nameLabel = label;
    }
    // Only the wide form has a stretch above the heading; with the one at the end it centres the
    // content in a card that is taller than it needs, and the narrow form stays at the top.
    if (wide)
        column->addStretch(1);
    column->addWidget(sectionHeader(materialIcon::permIdentity, s({"Driver", "Шофьор"}), nameLabel, wide, card, u"gps-driver-section-header"_s));
    const QString provider = gpsProviderDisplayName(v.provider);
    if (!withData.isEmpty()) {
        TachoCardOptions options;
        options.flat = true;
        // The cards repeat the driver's name in the narrow form alone, and the wide form uses the
        // compact cards instead.
        options.showDriverName = !wide;
        options.compact = wide;
        // These two figures come from the host's input and not from the vehicle's telemetry;
        // either may be empty.
        options.drivingMinutes = in.drivingMinutes;
        options.workPeriodStart = in.workPeriodStart;
        // One provider is excepted, so its vehicles never show today's work here, whatever the
        // telemetry holds.
        options.showWorkToday = v.provider != GpsProvider::eurowag;
        column->addWidget(new GpsTachoDriverList(withData, options, card));
    } else {
        // Two cases that look alike but differ: an empty list means that no driver was reported at
        // all, while a filled one means that drivers are known but none has tachograph activity.
        const QString line = drivers.isEmpty()
            ? s({"No driver reported by ", "Няма отчетен шофьор от "}) + provider + u'.'
            : s({"No tachograph activity reported by ", "Няма отчетена тахографска активност от "}) + provider + u'.';
        QLabel* label = text(line, card, u"gpsDriverSectionNote"_s);
        styleText(label, 12, QFont::Normal, muted(theme));
        column->addWidget(label);
    }
    if (wide)
        column->addStretch(1);
    else
        column->addStretch(1);
    return card;
}

} // namespace gpsInspectorSections

namespace {

// The "Alerts (n)" badge with its rich tooltip of the active warnings.
QWidget* gpsAlertsBadge(const GpsVehicleWarnings& warnings, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    // The count in the title and the lines of the tooltip come from this one list, so they agree:
    // two active warnings give "Alerts (2)" and two lines.
    const QList<GpsCanWarning> active = activeCanWarnings(s.language(), warnings);
    const QString title = s({"Alerts", "Сигнали"}) + u" ("_s + QString::number(active.size()) + u')';
    QWidget* pill = badge(title, theme.scheme.error, materialIcon::warning, parent, u"gps-active-alerts-tooltip"_s);
    QStringList lines;
    // Each line sets the warning's icon as a character of the icon font, its code written in
    // hexadecimal for the HTML entity. The warning text is escaped, as a "<" in it would be read
    // as markup; passing all four values in one arg call keeps a "%1" within them from being
    // replaced.
    for (const GpsCanWarning& warning : active)
        lines.append(u"<span style=\"font-family:'%1'; color:%2; vertical-align:middle\">&#x%3;</span>&nbsp;&nbsp;%4"_s.arg(
            materialIconFamily(), theme.scheme.error.name(), QString::number(warning.glyph, 16), warning.text.toHtmlEscaped()));
    // The outer qt tag makes the tooltip rich text regardless of its content. The lines are joined
    // unescaped because they are already markup, while the title is plain text and is escaped.
    pill->setToolTip(u"<qt><div style=\"max-width:280px\"><b>%1</b><br/>%2</div></qt>"_s.arg(title.toHtmlEscaped(), lines.join(u"<br/>"_s)));
    pill->setToolTipDuration(8000);
    return pill;
}

} // namespace

namespace gpsInspectorSections {

// Lists readings as label and value rows with the alerts badge below. Rows from telemetry appear
// when the reading exists; the two distances come from the host and are shown in every case.
QWidget* buildTelemetrySection(const GpsVehicleInspectorInput& in, bool wide, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const GpsVehicle& v = in.vehicle;
    QFrame* card = sectionCard(parent, u"gps-telemetry-summary"_s);
    QVBoxLayout* column = cardColumn(card);
    if (wide)
        column->addStretch(1);
    column->addWidget(sectionHeader(materialIcon::tune, s({"Telemetry", "Телеметрия"}), nullptr, wide, card));
    auto* list = new QWidget(card);
    if (wide)
        list->setObjectName(u"gps-telemetry-desktop-list"_s);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // Adds one row to the list in the order of the calls below, so that order is the order on
    // screen. The key becomes the row's object name.
    const auto add = [&](const TextPair& label, const QString& value, const char* key) {
        rows->addWidget(telemetryRow(s(label), value, wide, list, QString::fromLatin1(key)));
    };
    // A reference to an optional that may be empty, which is why each use below tests tel before
    // reading through it.
    const std::optional<GpsVehicleTelemetry>& tel = v.telemetry;
    // Litres and percentage each get a row when both are reported, unlike the overview, which
    // picks one. The vehicle's own fuel value is not used here, so a vehicle without telemetry has
    // no fuel row.
    if (tel && tel->fuelLevelLitres)
        add(kInspectorFuelLevel, formatSpaceGroupedNumber(*tel->fuelLevelLitres, 1) + s(sharedTexts::litres), "gps-telemetry-fuel");
    if (tel && tel->fuelLevelPercent)
        add({"Fuel Level (%)", "Ниво на гориво (%)"}, QString::number(*tel->fuelLevelPercent, 'f', 0) + u'%', "gps-telemetry-fuel-percent");
    if (tel && tel->odometerKm)
        add({"Odometer", "Километраж"}, formatSpaceGroupedNumber(*tel->odometerKm, 0) + s(sharedTexts::km), "gps-telemetry-odometer");
    // Whole kilometres, or a dash when the distance is not known. A known distance of 0 is written
    // as a figure, so standing still and missing data can be told apart.
    const auto km = [&s](std::optional<double> d) { return d ? formatSpaceGroupedNumber(*d, 0) + s(sharedTexts::km) : u"-"_s; };
    add({"Distance today", "Разстояние днес"}, km(in.distanceTodayKm), "gps-telemetry-today");
    add({"Distance current week", "Разстояние текуща седмица"}, km(in.distanceCurrentWeekKm), "gps-telemetry-week");
    if (tel && tel->country && !tel->country->code.isEmpty())
        add({"Country", "Държава"}, tel->country->code, "gps-telemetry-country");
    column->addWidget(list);
    // Asked before the badge is made, so a vehicle without warnings gets no badge and no empty
    // line.
    if (tel && anyCanWarning(tel->warnings)) {
        // The stretch after the badge keeps it at its own width on the left; added directly to the
        // column it would be spread over the card.
        auto* holder = new QHBoxLayout();
        holder->addWidget(gpsAlertsBadge(tel->warnings, card));
        holder->addStretch(1);
        column->addLayout(holder);
    }
    if (wide)
        column->addStretch(1);
    return card;
}

} // namespace gpsInspectorSections

} // namespace quorvane
