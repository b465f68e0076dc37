/*
 * Shows the live fleet map with two alternative layouts of floating controls, and stands between
 * the dashboard and the map. The dashboard's setters edit one stored configuration and hand the
 * whole of it to the map; one-off commands such as the fit go straight to the map's bridge, and
 * the bridge's signals come back out as this view's own. For the controls, arrangeControls()
 * decides which card holds which button, syncControls() matches them to the selection and the
 * map's modes, and placeControls() computes the geometry. The cards float outside the view's
 * layout, so whatever changes their content or the view's size has to end in placeControls().
 */
#include "gps/dashboard/LiveFleetMapView.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MapOverlaysSheet.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"
#include "gps/ui/vehicle/GpsMapControls.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Each pair carries both languages and AppStrings picks one when the text is applied, so a
// language change only needs these texts to be applied again.
constexpr TextPair kRefreshVehicles{"Refresh vehicles", "Обнови превозните средства"};
constexpr TextPair kFitVehicles{"Fit to vehicles", "Покажи всички превозни средства"};
constexpr TextPair kZoomSelected{"Zoom to selected vehicle", "Увеличи избраното превозно средство"};
constexpr TextPair kNotAvailable{"The GPS map is not available on this platform yet.", "GPS картата все още не е достъпна на тази платформа."};
constexpr TextPair kUseList{"Use the vehicle list to view GPS data.", "Използвайте списъка с превозни средства, за да видите GPS данните."};

// Gap in logical pixels from a card to the left, top and bottom edges of the view; the right edge
// uses the larger inset below.
constexpr int kMargin = 12;
// The compact card keeps clear of the map's own zoom buttons at the right edge.
constexpr int kCompactRightInset = 64;

// The map's own buttons that these controls replace.
constexpr const char* kOwnButtons[] = {"live-map-fit", "live-map-satellite", "live-map-street-view"};

// The button comes without icon, tooltip or style: retranslate() sets those, because they depend
// on the language and theme. The parent given here is provisional too, as arrangeControls() moves
// the button into a card.
QToolButton* controlButton(const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(36, 36);
    button->setIconSize(QSize(20, 20));
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame* floatingCard(const char* name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    // The name doubles as the style sheet selector in retranslate(). A plain QFrame rule would
    // also put the card's border on the legend's dots and labels inside it, since QLabel derives
    // from QFrame.
    card->setObjectName(QString::fromLatin1(name));
    card->setAttribute(Qt::WA_StyledBackground);
    return card;
}

// Validity alone is not enough: a relative URL such as "tiles/a" is valid and still has an empty
// host.
bool hasTileServer(const MapTileSource* tiles)
{
    return tiles && tiles->settings().host.isValid() && !tiles->settings().host.host().isEmpty();
}

} // namespace

// The order matters: the notice is decided before arrangeControls(), which keeps the cards hidden
// when it exists, and all the controls exist before the three calls at the end, which use them
// without null checks.
LiveFleetMapView::LiveFleetMapView(LiveFleetMap::Dependencies dependencies, QWidget* parent) : QWidget(parent), m_deps(dependencies)
{
    setObjectName(u"gpsLiveFleetMap"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_live = new LiveFleetMap(dependencies, this);
    m_live->map().setObjectName(u"gpsLiveMap"_s);
    // Found by object name; a name the map does not have is skipped.
    for (const char* name : kOwnButtons)
        if (auto* own = m_live->findChild<QToolButton*>(QString::fromLatin1(name)))
            own->hide();
    // The map is created and kept in the layout even when the notice hides it, so the setters and
    // the bridge calls need no separate path for a missing tile server.
    column->addWidget(m_live);
    if (!hasTileServer(m_deps.tiles)) {
        // No tile server configured: the notice in place of the map.
        m_live->hide();
        const AppStrings& s = AppStrings::of(this);
        m_notAvailable = new GpsMapPlaceholder(s(kNotAvailable), s(kUseList), this);
        m_notAvailable->setObjectName(u"gpsMapNotAvailable"_s);
        // Remembers the language the notice was written in; retranslate() compares it to tell a
        // language change from a mere palette change.
        m_notAvailable->setProperty("language", int(s.language()));
        column->addWidget(m_notAvailable);
    }
    // Only the key is passed on, and the selection here stays as it was: it changes when the
    // dashboard answers with setVehicles() or zoomToVehicle().
    connect(&m_live->bridge(), &LiveMapBridge::vehicleSelected, this,
        [this](const GpsVehicle& vehicle) { emit vehicleTapped(gpsVehicleKey(vehicle)); });
    connect(&m_live->bridge(), &LiveMapBridge::noticeRequested, this, &LiveFleetMapView::noticeRequested);
    connect(&m_live->bridge(), &LiveMapBridge::mapTapped, this, &LiveFleetMapView::mapTapped);
    connect(&m_live->bridge(), &LiveMapBridge::createGeofenceRequested, this, &LiveFleetMapView::createGeofenceRequested);
    // A tapped geofence is always the screen's; a tap on the map only while it drafts one; a right
    // click offers a new geofence at its point.
    m_configuration.handlesGeofenceSelection = true;
    m_configuration.createsGeofences = true;
    m_live->setConfiguration(m_configuration);
    connect(&m_live->bridge(), &LiveMapBridge::geofenceSelected, this, &LiveFleetMapView::geofenceTapped);

    m_header = floatingCard("gpsMapHeader", this);
    m_headerRow = new QHBoxLayout(m_header);
    m_headerRow->setContentsMargins(10, 4, 6, 4);
    m_headerRow->setSpacing(4);
    m_layerRow = floatingCard("gpsMapLayerButtons", this);
    m_layerRowLayout = new QHBoxLayout(m_layerRow);
    m_layerRowLayout->setContentsMargins(0, 0, 0, 0);
    m_layerRowLayout->setSpacing(8);
    m_compact = floatingCard("gps-mobile-map-controls", this);
    // The 6 is repeated in placeControls(), which adds it between controls when it works out the
    // width of one row; change both together.
    m_compactFlow = new FlowLayout(m_compact, 6);
    m_compactFlow->setContentsMargins(8, 6, 8, 6);

    // The provider legend: a dot, the provider's icon and its name in its colour.
    m_legend = new QWidget(this);
    m_legend->setObjectName(u"gpsMapLegend"_s);
    auto* legendRow = new QHBoxLayout(m_legend);
    legendRow->setContentsMargins(0, 0, 8, 0);
    legendRow->setSpacing(10);
    for (const auto& [provider, glyph] : {std::pair{GpsProvider::rangeGps, materialIcon::radar}, std::pair{GpsProvider::advanceGps, materialIcon::satellite}}) {
        const QColor color = gpsProviderBadgeColor(provider);
        auto* entry = new QWidget(m_legend);
        entry->setObjectName(u"gpsMapLegendEntry"_s);
        auto* entryRow = new QHBoxLayout(entry);
        entryRow->setContentsMargins(0, 0, 0, 0);
        entryRow->setSpacing(4);
        auto* dot = new QFrame(entry);
        dot->setFixedSize(10, 10);
        // A radius of half the 10 pixel side turns the square into a circle.
        dot->setStyleSheet(u"background: %1; border-radius: 5px;"_s.arg(color.name()));
        entryRow->addWidget(dot);
        auto* icon = new QLabel(entry);
        icon->setTextFormat(Qt::PlainText);
        icon->setPixmap(materialIconOf(glyph, color, 14).pixmap(14, 14));
        entryRow->addWidget(icon);
        QLabel* name = plainTextLabel(provider == GpsProvider::rangeGps ? u"RangeGPS"_s : u"AdvanceGPS"_s, u"gpsMapLegendName"_s, entry);
        name->setStyleSheet(u"font-weight: 500;"_s);
        entryRow->addWidget(name);
        // Kept so that retranslate() can give the names the text colour of a new theme.
        m_legendNames.append(name);
        legendRow->addWidget(entry);
    }

    m_refresh = controlButton("gpsMapRefresh", this);
    m_fit = controlButton("gpsMapFit", this);
    m_zoomSelected = controlButton("gpsMapZoomSelected", this);
    m_layers = controlButton("gpsMapLayers", this);
    m_layers->setFixedSize(40, 40);
    m_satellite = new GpsSatelliteToggle(this);
    m_streetView = new GpsStreetViewToggle(this);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_live->bridge().syncVehicles(false, false); });
    connect(m_fit, &QToolButton::clicked, this, [this] { m_live->bridge().fitToVehicles(); });
    connect(m_zoomSelected, &QToolButton::clicked, this, [this] { m_live->bridge().forceZoomToSelected(); });
    connect(m_layers, &QToolButton::clicked, this, &LiveFleetMapView::openLayers);
    connect(m_satellite, &QToolButton::clicked, this, &LiveFleetMapView::toggleSatellite);
    connect(m_streetView, &QToolButton::clicked, this, [this] { m_live->bridge().toggleStreetViewMode(); });
    // The toggle follows the bridge's signal and not its own click, so it also shows a mode change
    // that did not start at this button.
    connect(&m_live->bridge(), &LiveMapBridge::streetViewModeChanged, m_streetView, &GpsStreetViewToggle::setArmed);
    if (m_deps.overlays)
        // The map applies the new state first (it connected before), then the toggle follows it.
        connect(m_deps.overlays, &MapOverlayNotifier::changed, this, &LiveFleetMapView::syncControls);

    arrangeControls();
    retranslate();
    syncControls();
}

// Searches the current vehicle list from the start and returns a copy of the first match. No key
// and a key that is not in the list both give an empty result, which callers treat as no
// selection.
std::optional<GpsVehicle> LiveFleetMapView::vehicleOf(const std::optional<QString>& key) const
{
    if (!key)
        return std::nullopt;
    for (const GpsVehicle& vehicle : m_configuration.vehicles) {
        if (gpsVehicleKey(vehicle) == *key)
            return vehicle;
    }
    return std::nullopt;
}

void LiveFleetMapView::setVehicles(const QList<GpsVehicle>& vehicles, const std::optional<QString>& selectedKey)
{
    // The list has to be replaced before the lookup, because vehicleOf() reads it. The selection
    // thus gets the vehicle's newest data, and a selected vehicle that left the list is
    // deselected.
    m_configuration.vehicles = vehicles;
    m_configuration.selectedVehicle = vehicleOf(selectedKey);
    m_live->setConfiguration(m_configuration);
    syncControls();
}

void LiveFleetMapView::zoomToVehicle(const QString& key, QPoint offset)
{
    const std::optional<GpsVehicle> vehicle = vehicleOf(key);
    // An unknown key changes nothing: the earlier selection, offset and zoom request all stay.
    if (!vehicle)
        return;
    m_configuration.selectedVehicle = vehicle;
    m_configuration.focusOffset = QPointF(offset);
    // Counting up makes the configuration differ even when the same vehicle is asked for with the
    // same offset, so a repeated request can be told from an unchanged one.
    ++m_configuration.zoomRequest;
    m_live->setConfiguration(m_configuration);
    syncControls();
}

void LiveFleetMapView::setFocusOffset(QPoint offset)
{
    // zoomToVehicle() stores its offset in the same field, so repeating that offset here does
    // nothing.
    if (m_configuration.focusOffset == QPointF(offset))
        return;
    m_configuration.focusOffset = QPointF(offset);
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::fitToVehicles()
{
    // A single command and not a state: it leaves the configuration alone, exactly as the fit
    // button does.
    m_live->bridge().fitToVehicles();
}

void LiveFleetMapView::setGeofences(const QList<Geofence>& geofences)
{
    if (m_configuration.geofences == geofences)
        return;
    m_configuration.geofences = geofences;
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::setFocusedGeofence(const std::optional<QString>& geofenceId, int request)
{
    // Both values must match to be skipped: after ("a", 1) the call ("a", 2) goes through, and a
    // second ("a", 2) does not.
    if (m_configuration.focusedGeofenceId == geofenceId && m_configuration.geofenceFocusRequest == request)
        return;
    m_configuration.focusedGeofenceId = geofenceId;
    m_configuration.geofenceFocusRequest = request;
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::setTakesTaps(bool on)
{
    if (m_configuration.handlesMapTap == on)
        return;
    m_configuration.handlesMapTap = on;
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::setQuickPlanRoute(std::optional<QList<LatLng>> points, std::optional<QList<MapRouteWaypoint>> waypoints)
{
    // Handed to the map on each call, without the comparison that the other route setter makes.
    m_configuration.quickPlanRoutePoints = std::move(points);
    m_configuration.quickPlanWaypoints = std::move(waypoints);
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::setRemainingRoute(std::optional<QList<LatLng>> points, std::optional<QList<MapRouteWaypoint>> waypoints)
{
    // Compared before the moves below, which leave the parameters without usable content.
    if (m_configuration.plannedRoutePoints == points && m_configuration.plannedRouteWaypoints == waypoints)
        return;
    m_configuration.plannedRoutePoints = std::move(points);
    m_configuration.plannedRouteWaypoints = std::move(waypoints);
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::setTrail(std::optional<QList<GpsHistoryPoint>> points)
{
    // Read before the points are moved away. An empty list still counts as a shown trail; only a
    // missing one turns the trail off.
    const bool show = points.has_value();
    if (m_configuration.showTrail == show && m_configuration.trailPoints == points)
        return;
    m_configuration.showTrail = show;
    m_configuration.trailPoints = std::move(points);
    m_live->setConfiguration(m_configuration);
}

void LiveFleetMapView::applyDefaultMapMode(const QString& mode)
{
    m_live->applyDefaultMapMode(mode);
    // The mode can switch satellite on or off, and the toggle has to show the result.
    syncControls();
}

void LiveFleetMapView::toggleSatellite()
{
    // As the map's own button: the app-wide layer state carries satellite to every map.
    if (m_deps.overlays) {
        MapOverlayState state = m_deps.overlays->state();
        // The new value is the opposite of what this map shows now, taken from the bridge and not
        // from the shared state.
        state.satelliteView = !m_live->bridge().satelliteView();
        m_deps.overlays->update(state);
    } else {
        m_live->bridge().toggleSatelliteView();
    }
    // Without the shared layer state no change signal arrives, so the toggle is brought up to date
    // here.
    syncControls();
}

void LiveFleetMapView::openLayers()
{
    if (!m_deps.overlays)
        return;
    auto* sheet = new MapOverlaysSheet(*m_deps.overlays, false, this);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    // The view may be destroyed before the task runs. The sheet was made with the view as its
    // parent and would be gone as well, so the guarded pointer is checked before either is used.
    startOwnedTask(this, u"gpsMapLayers"_s, [self = QPointer<LiveFleetMapView>(this), sheet, options]() -> QCoro::Task<void> {
        if (self)
            co_await showAppBottomSheet(self, sheet, options);
    });
}

void LiveFleetMapView::setHeaderMode(GpsMapHeaderMode mode, bool wideControls)
{
    // A repeated mode returns early, which spares taking all the cards apart and filling them
    // again.
    if (mode == m_mode && wideControls == m_wideControls)
        return;
    m_mode = mode;
    m_wideControls = wideControls;
    arrangeControls();
}

void LiveFleetMapView::arrangeControls()
{
    QWidget* const actions[] = {m_refresh, m_fit, m_zoomSelected};
    QWidget* const layerButtons[] = {m_layers, m_satellite, m_streetView};
    // Deleting a layout item leaves its widget alive, so the same buttons can be added to another
    // card below; addWidget() then gives them their new parent.
    for (QLayout* layout : {static_cast<QLayout*>(m_headerRow), static_cast<QLayout*>(m_layerRowLayout), static_cast<QLayout*>(m_compactFlow)})
        while (QLayoutItem* item = layout->takeAt(0))
            delete item;
    const bool full = m_mode == GpsMapHeaderMode::full;
    if (full) {
        m_headerRow->addWidget(m_legend);
        for (QWidget* w : actions)
            m_headerRow->addWidget(w);
        for (QWidget* w : layerButtons)
            m_layerRowLayout->addWidget(w);
    } else {
        // Without wide controls the legend joins no layout: it stays a child of its last parent
        // and is hidden below.
        if (m_wideControls)
            m_compactFlow->addWidget(m_legend);
        for (QWidget* w : layerButtons)
            m_compactFlow->addWidget(w);
        for (QWidget* w : actions)
            m_compactFlow->addWidget(w);
    }
    // The layouts took the controls into their cards.
    m_legend->setVisible(full || m_wideControls);
    // Moving a widget to another parent can hide it, hence the explicit show. This also shows the
    // zoom button when nothing is selected; syncControls() hides it again and so must run after
    // this loop.
    for (QWidget* w : actions)
        w->show();
    for (QWidget* w : layerButtons)
        w->show();
    // With the notice in place of the map, all three cards stay hidden in both modes.
    const bool mapShown = m_notAvailable == nullptr;
    m_header->setVisible(full && mapShown);
    m_layerRow->setVisible(full && mapShown);
    m_compact->setVisible(!full && mapShown);
    syncControls();
    placeControls();
}

void LiveFleetMapView::syncControls()
{
    const bool selected = m_configuration.selectedVehicle.has_value();
    // Refresh is available only without a selection and the zoom button only with one. Showing or
    // hiding that button changes the card's width, so the cards are placed again at the end.
    m_refresh->setEnabled(!selected);
    m_zoomSelected->setVisible(selected);
    m_satellite->setSatelliteOn(m_live->bridge().satelliteView());
    m_streetView->setArmed(m_live->bridge().streetViewMode());
    placeControls();
}

void LiveFleetMapView::placeControls()
{
    // Until the constructor has built the cards there is nothing to place.
    if (!m_header)
        return;
    if (m_mode == GpsMapHeaderMode::full) {
        m_header->adjustSize();
        // The width is capped so that the card ends at the right inset: in a view 400 wide the cap
        // is 400 - 64 - 12 = 324, and from x = 12 the card reaches at most 336. The outer max()
        // keeps a very narrow view from giving a negative width.
        const QSize header = m_header->sizeHint();
        // Left of the map's own zoom buttons at the top right.
        m_header->setGeometry(kMargin, kMargin, std::min(header.width(), std::max(0, width() - kCompactRightInset - kMargin)), header.height());
        m_layerRow->adjustSize();
        const QSize row = m_layerRow->sizeHint();
        m_layerRow->setGeometry(kMargin, height() - kMargin - row.height(), row.width(), row.height());
        // The cards are siblings of the map in the same parent, so they are raised to stay above
        // it.
        m_header->raise();
        m_layerRow->raise();
    } else {
        // Upper limits for the card; a narrower view lowers them further.
        const int widest = m_wideControls ? 620 : 360;
        const int available = std::max(0, width() - kCompactRightInset - kMargin);
        const int cardWidth = std::min(widest, available);
        // As wide as one row of the controls needs, wrapped when the card is narrower.
        const QMargins margins = m_compactFlow->contentsMargins();
        // Starts at the side margins and adds each control that is not hidden, with a gap before
        // all but the first: margins of 8 + 8 and controls of 40, 36 and 36 give 16 + 40 + 6 + 36
        // + 6 + 36 = 140. isHidden() is used because isVisible() would be false for every control
        // until the view itself is on screen. The size hint is cut to the maximum size, as a
        // fixed-size button may hint at more.
        int row = margins.left() + margins.right();
        for (int i = 0; i < m_compactFlow->count(); ++i)
            if (QWidget* w = m_compactFlow->itemAt(i)->widget(); w && !w->isHidden())
                row += w->sizeHint().boundedTo(w->maximumSize()).width() + (row > margins.left() + margins.right() ? 6 : 0);
        const int natural = std::min(cardWidth, row);
        // Asked for the final width, so a card narrower than one row gets the height of its
        // wrapped rows.
        const int cardHeight = m_compactFlow->heightForWidth(natural);
        // The right edge stays fixed and the card grows to the left: a 140 wide card in a view 800
        // wide starts at 800 - 64 - 140 = 596.
        m_compact->setGeometry(width() - kCompactRightInset - natural, kMargin, natural, cardHeight);
        m_compact->raise();
    }
    // The trail's note keeps clear of the card over the map's top.
    m_live->setTopControlsArea(topControlsGeometry().translated(-m_live->pos()));
}

QRect LiveFleetMapView::topControlsGeometry() const
{
    // The result is in this view's coordinates, and placeControls() shifts it into the map's. It
    // is empty while the notice is shown, because the card is hidden then.
    const QWidget* top = m_mode == GpsMapHeaderMode::full ? static_cast<QWidget*>(m_header) : static_cast<QWidget*>(m_compact);
    return top && !top->isHidden() ? top->geometry() : QRect();
}

void LiveFleetMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void LiveFleetMapView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
}

// Applies everything that depends on language or theme, and can be run any number of times.
void LiveFleetMapView::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const std::pair<QToolButton*, std::pair<TextPair, char16_t>> buttons[] = {
        {m_refresh, {kRefreshVehicles, materialIcon::refresh}},
        {m_fit, {kFitVehicles, materialIcon::zoomOutMap}},
        {m_zoomSelected, {kZoomSelected, materialIcon::centerFocusStrong}},
        {m_layers, {commonTexts::layers, materialIcon::layers}},
    };
    for (const auto& [button, look] : buttons) {
        button->setToolTip(s(look.first));
        button->setAccessibleName(s(look.first));
        // The icon is drawn in a fixed colour, so a new theme needs a new icon and not just a new
        // style sheet.
        button->setIcon(materialIconOf(look.second, button == m_layers ? theme.scheme.primary : theme.scheme.onSurface, 20));
    }
    // Solid over the tiles, which stay light in both themes.
    const QString card = u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_s;
    m_header->setStyleSheet(card.arg(m_header->objectName(), cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    m_compact->setStyleSheet(card.arg(m_compact->objectName(), cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    m_layerRow->setStyleSheet(u"QFrame#gpsMapLayerButtons { background: transparent; }"_s);
    // The theme's buttons are larger: the sizes are part of the look.
    m_layers->setStyleSheet(u"QToolButton { background: %1; border: 1px solid %2; border-radius: 6px; padding: 0;"
                            " min-width: 38px; max-width: 38px; min-height: 38px; max-height: 38px; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    for (QToolButton* button : {m_refresh, m_fit, m_zoomSelected})
        button->setStyleSheet(u"QToolButton { border: none; border-radius: 18px; background: transparent; padding: 0;"
                              " min-width: 36px; max-width: 36px; min-height: 36px; max-height: 36px; }"
                              "QToolButton:hover { background: %1; } QToolButton:disabled { background: transparent; }"_s.arg(
                                  cssColor(theme.scheme.surfaceVariant)));
    for (QLabel* name : std::as_const(m_legendNames)) {
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, theme.scheme.onSurface);
        name->setPalette(palette);
    }
    if (m_notAvailable && m_notAvailable->property("language") != int(s.language())) {
        // The placeholder keeps the texts it was made with: a new one follows the language.
        auto* fresh = new GpsMapPlaceholder(s(kNotAvailable), s(kUseList), this);
        fresh->setObjectName(m_notAvailable->objectName());
        fresh->setProperty("language", int(s.language()));
        // replaceWidget() returns the old layout item, which the caller must delete; the old
        // notice itself is not deleted with it and follows on the next line.
        delete layout()->replaceWidget(m_notAvailable, fresh);
        delete m_notAvailable;
        m_notAvailable = fresh;
    }
    // New styles and icons can change the size hints that the cards are measured by.
    placeControls();
}

} // namespace quorvane
