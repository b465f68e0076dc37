// The route map's own widget: the tile map with its lines and markers, the camera over them, the
// layers, satellite and Street View controls, and where each part sits over the map.

#include "routing/ui/RouteMapView.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapPopup.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "routing/ui/RouteMapViewParts.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

using webMercator::GeoPoint;

namespace {

using routeMapViewParts::geo;
using routeMapViewParts::geoLine;

constexpr QSize kControlSize(40, 40);
constexpr QSize kFitComparisonSize(30, 30);

// Makes a square map button with a shadow but no icon or colours. Those depend on the theme and on
// whether the button is on, so syncControls sets them; a button added here needs its lines there
// too.
QToolButton* controlButton(const QString& name, char16_t glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(kControlSize);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("glyph", int(glyph));
    auto* shadow = new QGraphicsDropShadowEffect(button);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 70));
    button->setGraphicsEffect(shadow);
    return button;
}

} // namespace

// Builds the child widgets, connects them and then brings their look up to date. The tile source
// must not be null, as it is dereferenced at once; overlays, layers and opener may be null and are
// tested before use. The body reads m_deps, because the parameter has been moved from.
RouteMapView::RouteMapView(Dependencies deps, QWidget* parent)
    : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(u"routeMapView"_s);
    m_map = new TileMapWidget(*m_deps.tiles, this);
    m_map->setObjectName(u"routeMapTiles"_s);
    // A route held still asks to be shaped there a little sooner than a map's long press.
    m_map->setLongPressInterval(kShapeHoldMs);
    m_base = new MapBaseTileChoice(m_deps.account, *m_deps.tiles, this);
    connect(m_base, &MapBaseTileChoice::changed, this, &RouteMapView::syncLayers);
    // Imagery refused (a key or quota problem) goes back to the map, without a word.
    if (m_deps.layers && m_deps.layers->satellite() && m_deps.overlays) {
        connect(m_deps.layers->satellite(), &MapTileSource::tileRefused, this, [this] {
            MapOverlayState next = m_deps.overlays->state();
            // A refusal that arrives once satellite view is off ends here, so the overlay state is
            // not updated a second time.
            if (!next.satelliteView)
                return;
            next.satelliteView = false;
            m_deps.overlays->update(next);
        });
    }
    connect(m_map, &TileMapWidget::polylineClicked, this, [this](const QString& id, GeoPoint) { onLineClicked(id); });
    connect(m_map, &TileMapWidget::markerClicked, this, &RouteMapView::onMarkerClicked);
    connect(m_map, &TileMapWidget::markerDragged, this, &RouteMapView::onMarkerDragged);
    connect(m_map, &TileMapWidget::mapLongPressed, this, &RouteMapView::onLongPress);
    connect(m_map, &TileMapWidget::polylineDragged, this, &RouteMapView::onRouteDragged);
    connect(m_map, &TileMapWidget::mapClicked, this, &RouteMapView::onMapClicked);
    // A drag, the wheel or a zoom of the user's: the same route is not fitted over it again.
    connect(m_map, &TileMapWidget::userInteractionStarted, this, [this] { m_camera.userInteracted = true; });
    // Has no layout to hold it: place() sets its position, and placeCamera shows it in comparison
    // mode only.
    m_fitComparison = new QToolButton(this);
    m_fitComparison->setObjectName(u"routeMapFitComparison"_s);
    m_fitComparison->setText(u"⌖"_s);
    m_fitComparison->setFixedSize(kFitComparisonSize);
    m_fitComparison->setCursor(Qt::PointingHandCursor);
    m_fitComparison->hide();
    connect(m_fitComparison, &QToolButton::clicked, this, &RouteMapView::fitComparison);

    m_panel = new QFrame(this);
    m_panel->setObjectName(u"routeOptionsPanel"_s);
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(12, 10, 12, 10);
    m_panelLayout->setSpacing(6);
    auto* shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 3);
    shadow->setColor(QColor(0, 0, 0, 60));
    m_panel->setGraphicsEffect(shadow);
    m_panel->hide();

    m_controls = new QWidget(this);
    m_controls->setObjectName(u"routeMapControls"_s);
    auto* row = new QHBoxLayout(m_controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_layers = new QPushButton(m_controls);
    m_layers->setObjectName(u"mapLayersButton"_s);
    m_layers->setFixedHeight(40);
    m_layers->setCursor(Qt::PointingHandCursor);
    connect(m_layers, &QPushButton::clicked, this, &RouteMapView::openLayersSheet);
    m_satellite = controlButton(u"satelliteToggleButton"_s, materialIcon::satellite, m_controls);
    connect(m_satellite, &QToolButton::clicked, this, [this] {
        if (!m_deps.overlays)
            return;
        // Only the overlay state is changed here. The button's look and the tiles follow from the
        // notifier's changed signal, connected below, so a change made in the layers sheet takes
        // the same path.
        MapOverlayState next = m_deps.overlays->state();
        next.satelliteView = !next.satelliteView;
        m_deps.overlays->update(next);
    });
    m_streetViewButton = controlButton(u"streetViewButton"_s, materialIcon::streetview, m_controls);
    connect(m_streetViewButton, &QToolButton::clicked, this, &RouteMapView::toggleStreetView);
    m_streetViewPopup = new MapPopup(m_map, this);
    m_streetViewPopup->setObjectName(u"routeMapStreetViewPopup"_s);
    m_streetViewPopup->textLabel()->setObjectName(u"routeMapStreetViewPopupText"_s);
    m_streetViewPopup->actionButton()->setObjectName(u"routeMapOpenStreetView"_s);
    m_streetViewPopup->closeButton()->setObjectName(u"routeMapStreetViewPopupClose"_s);
    m_streetViewPopup->setClosable(true);
    // The offset is larger than the pin's size of 36 set in drawMarkers; a larger pin needs a
    // larger offset.
    m_streetViewPopup->setOffsetAbove(40);
    connect(m_streetViewPopup, &MapPopup::actionClicked, this, &RouteMapView::openStreetViewAtPin);
    // Closing the popup takes its pin away.
    connect(m_streetViewPopup, &MapPopup::closedByUser, this, [this] {
        // Street View mode itself stays on, so the next click on the map sets a new pin.
        m_streetViewPin.reset();
        drawMarkers();
    });
    row->addWidget(m_layers);
    row->addWidget(m_satellite);
    row->addWidget(m_streetViewButton);
    if (m_deps.overlays) {
        connect(m_deps.overlays, &MapOverlayNotifier::changed, this, &RouteMapView::syncControls);
        connect(m_deps.overlays, &MapOverlayNotifier::changed, this, &RouteMapView::syncLayers);
    }
    // Both calls come last because they touch the map, the base tiles and all the buttons, which
    // must exist by then.
    syncControls();
    syncLayers();
}

RouteMapView::~RouteMapView() = default;

// Takes one of three paths: a visible difference replaces lines, markers and areas and may move
// the camera; a change of the busy flag alone adjusts what can be dragged; anything else leaves
// the map as it is. The panel is rebuilt and placed in every case, as it can differ when the
// drawing does not.
void RouteMapView::setInputs(RouteMapInputs inputs)
{
    // This and the two values below compare with the previous inputs, so they must be read before
    // m_inputs is replaced. The first call has nothing to compare with and always draws.
    const bool redraw = !m_hasInputs || !sameDrawnRouteMap(m_inputs, inputs);
    // The camera rule sees whether editing was on in the update before this one.
    const bool editingWasOn = m_hasInputs && m_inputs.editing && m_inputs.editing->enabled;
    const bool wasBusy = m_hasInputs && m_inputs.editing && m_inputs.editing->busy;
    m_inputs = std::move(inputs);
    m_hasInputs = true;
    if (redraw) {
        ++m_mapUpdates;
        m_map->setPolylines(routeMapPolylines(m_inputs));
        drawMarkers();
        m_map->setAreas(routeMapAreas(m_inputs));
        placeCamera(editingWasOn);
    } else if (wasBusy != (m_inputs.editing && m_inputs.editing->busy)) {
        // Only the busy flag changed: nothing is drawn anew, but while the route is recalculated
        // neither the line nor a shaping point can be dragged (a drag in progress ends).
        const bool busy = m_inputs.editing && m_inputs.editing->busy;
        // Takes the lines the map already has, changes one flag and hands them back, so the shapes
        // are not computed again. The id prefix picks out the route; options and previews keep
        // their flags.
        QList<MapPolyline> lines = m_map->polylines();
        for (MapPolyline& line : lines) {
            if (line.id.startsWith(u"route:"_s))
                line.draggable = !busy && m_inputs.editing->enabled && !m_inputs.comparisonMode;
        }
        m_map->setPolylines(std::move(lines));
        // Starting from the map's own list keeps the Street View pin, which is not part of the
        // route's inputs.
        QList<MapMarker> markers = m_map->markers();
        for (MapMarker& marker : markers) {
            if (marker.id.startsWith(u"shape:"_s))
                marker.draggable = !busy;
        }
        m_map->setMarkers(std::move(markers));
    }
    rebuildPanel();
    place();
}

// Chooses between the comparison's fit and the route's fit and moves the camera only when the
// matching rule agrees. Both rules work on m_camera, which also records that the user has moved
// the map.
void RouteMapView::placeCamera(bool editingWasOn)
{
    QList<LatLng> planned;
    for (const QList<LatLng>& segment : m_inputs.routes)
        planned.append(segment);
    m_fitComparison->setVisible(m_inputs.comparisonMode);
    if (m_inputs.comparisonMode) {
        const QList<LatLng> actual = m_inputs.actualPath.value_or(QList<LatLng>());
        QList<LatLng> deviations;
        for (const OffRouteSection& section : m_inputs.offRouteMarkers)
            deviations.append(LatLng{section.worstPoint.latitude, section.worstPoint.longitude});
        // Plan, track and deviations together form the signature. The return below applies whether
        // or not it was fitted, so the route's rule is not consulted in comparison mode.
        if (decideComparisonFit(m_camera, comparisonFitSignature(planned, actual, deviations)))
            fitComparison();
        return;
    }
    // Outside comparison mode the last fitted comparison is forgotten, so coming back to the same
    // one can fit it again.
    m_camera.fittedComparison.reset();
    // With neither stops nor route points there is nothing to fit, and the route rule is not
    // asked.
    if (m_inputs.markers.isEmpty() && planned.isEmpty())
        return;
    if (!decideRouteFit(m_camera, routeFitSignature(m_inputs.markers, m_inputs.routes), editingWasOn).fit)
        return;
    // The stops are added to the route's points so that a stop away from the line stays in view,
    // and so that stops can be fitted before any route exists.
    QList<GeoPoint> points = geoLine(planned);
    for (const RouteMapMarker& stop : m_inputs.markers)
        points.append(geo(stop.position));
    m_map->fitToPoints(points, kFitPadding, kFitMaxZoom);
}

// Also runs directly from the button, without asking the camera rules, so the user can return to
// the whole comparison after moving the map. Every off-route section widens the view, although
// only the first five get pins.
void RouteMapView::fitComparison()
{
    QList<GeoPoint> points;
    for (const QList<LatLng>& segment : m_inputs.routes)
        points.append(geoLine(segment));
    if (m_inputs.actualPath)
        points.append(geoLine(*m_inputs.actualPath));
    for (const OffRouteSection& section : m_inputs.offRouteMarkers)
        points.append(GeoPoint{section.worstPoint.latitude, section.worstPoint.longitude});
    m_map->fitToPoints(points, kFitPadding, kFitMaxZoom);
}

void RouteMapView::syncLayers()
{
    // Without an overlay notifier the default overlay state is applied.
    applyMapLayers(*m_map, m_deps.overlays ? m_deps.overlays->state() : MapOverlayState{}, m_deps.layers, *m_base);
}

void RouteMapView::setMapVehicle(const QList<std::pair<QString, QString>>& vehicle)
{
    m_base->setVehicle(vehicle);
}

// Sets every text, icon and style from the current language, theme and modes rather than from what
// changed. It can therefore be called after any of them changes, and a new mode only needs its
// lines here.
void RouteMapView::syncControls()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool satellite = m_deps.overlays && m_deps.overlays->state().satelliteView;
    const QString card = u"background: %1; border-radius: 10px; border: none; padding: 0 12px;"_s;
    m_layers->setText(s(commonTexts::layers));
    m_layers->setIcon(materialIconOf(materialIcon::layers, theme.scheme.primary, 20));
    m_layers->setStyleSheet(card.arg(theme.scheme.surface.name()));
    // The tooltip names what a click leads to: the map while satellite is on, satellite while it
    // is off.
    m_satellite->setToolTip(s(satellite ? commonTexts::map : routeMapTexts::satellite));
    m_satellite->setIcon(materialIconOf(materialIcon::satellite, satellite ? Qt::white : theme.scheme.primary, 22));
    // The map's buttons keep their own squares beside the 40 px layers button: the app's tool
    // buttons are larger.
    const QString square = toolButtonSizeRules(kControlSize);
    m_satellite->setStyleSheet(u"background: %1; border-radius: 10px; border: none; %2"_s.arg(
        satellite ? theme.scheme.primary.name() : theme.scheme.surface.name(), square));
    m_satellite->setProperty("on", satellite);
    m_streetViewButton->setToolTip(s(m_streetView ? routeMapTexts::cancelStreetView : routeMapTexts::streetView));
    m_streetViewButton->setIcon(materialIconOf(materialIcon::streetview, m_streetView ? Qt::black : theme.scheme.primary, 22));
    m_streetViewButton->setStyleSheet(u"background: %1; border-radius: 10px; border: none; %2"_s.arg(
        m_streetView ? routeMapColors::streetViewOn.name() : theme.scheme.surface.name(), square));
    m_map->setCursor(m_streetView ? Qt::CrossCursor : Qt::OpenHandCursor);
    m_fitComparison->setToolTip(s(routeMapPinTexts::fitRoutes));
    m_fitComparison->setAccessibleName(s(routeMapPinTexts::fitRoutes));
    m_fitComparison->setStyleSheet(u"background: %1; color: %2; border-radius: 6px; border: none; font-size: 18px; %3"_s.arg(
        theme.scheme.surface.name(), theme.scheme.primary.name(), toolButtonSizeRules(kFitComparisonSize)));
}

// Positions the parts by hand, since they overlap the map and no layout holds them. Each raise()
// puts its widget on top, so the order of the calls stacks the controls over the fit button and
// that over the panel.
void RouteMapView::place()
{
    m_map->setGeometry(rect());
    // Also while the view itself is hidden (its page behind another): new content placed only once
    // the view shows again would keep the height of the old, and cut the chips and their bar.
    if (!m_panel->isHidden()) {
        // Clear of the zoom buttons, which stay in reach while it shows.
        const int panelWidth = std::max(0, width() - 10 - m_map->zoomButtonsRoom());
        m_panelLayout->invalidate();
        m_panelLayout->activate();
        // The panel's width is fixed by the view, so when its content wraps the height must be
        // asked for that width. The plain size hint serves only a layout whose height does not
        // depend on it.
        const int panelHeight = m_panelLayout->hasHeightForWidth() ? m_panelLayout->totalHeightForWidth(panelWidth)
                                                                   : m_panelLayout->totalSizeHint().height();
        // The limit keeps the bottom controls free. In a view 600 px high the panel gets at most
        // 530 px and ends at 540, while the 40 px controls start at 550. In a very low view the
        // limit is 0, not negative.
        m_panel->setGeometry(10, 10, panelWidth, std::min(panelHeight, std::max(0, height() - 70)));
        m_panel->raise();
    }
    m_fitComparison->move(width() - 10 - m_fitComparison->width(), 110);
    m_fitComparison->raise();
    m_controls->adjustSize();
    // A view 520 px or wider starts the controls 100 px from the left; at 519 px they start at 10,
    // which leaves a narrow view more room for the buttons.
    const int left = width() >= 520 ? 100 : 10;
    m_controls->move(left, height() - 10 - m_controls->height());
    m_controls->raise();
}

void RouteMapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void RouteMapView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        // Done even before any inputs arrive, because the buttons are visible without a route.
        syncControls();
        if (m_hasInputs) {
            // Both remembered keys are emptied so that rebuildPanel cannot take the panel as up to
            // date: the route is the same, but its texts or colours are not.
            m_panelKey.clear();
            m_panelStructure.clear();
            rebuildPanel();
            place();
            // The stops' and pins' labels are in the language.
            if (event->type() == QEvent::LanguageChange)
                drawMarkers();
        }
        // An open popup gets its texts replaced in place and keeps its pin.
        if (m_streetViewPin && m_streetViewPopup->isOpen()) {
            const Language language = AppStrings::of(this).language();
            m_streetViewPopup->setAction(commonTexts::openStreetView.pick(language));
            m_streetViewPopup->setText(streetViewPinText(*m_streetViewPin, language));
        }
    }
}

void RouteMapView::onMapClicked(GeoPoint at)
{
    // Outside Street View mode a click on the map does nothing here.
    if (!m_streetView)
        return;
    // One pin: a second click moves it.
    m_streetViewPin = at;
    // drawMarkers reads m_streetViewPin, so the new position has to be stored first.
    drawMarkers();
    const Language language = AppStrings::of(this).language();
    m_streetViewPopup->setAction(commonTexts::openStreetView.pick(language));
    m_streetViewPopup->open(u"streetview"_s, streetViewPinText(at, language), at);
}

void RouteMapView::openStreetViewAtPin()
{
    if (!m_streetViewPin)
        return;
    // Copied before the mode is switched off, because setStreetViewMode clears the pin. The mode
    // ends even when there is no opener to show the place.
    const GeoPoint at = *m_streetViewPin;
    setStreetViewMode(false);
    if (!m_deps.opener)
        return;
    // The task can outlive this view, so it holds a guarded pointer and checks it before use. The
    // address is worked out now and captured by value, which leaves nothing to read from the view
    // later.
    QPointer<RouteMapView> self(this);
    SystemOpener* opener = m_deps.opener;
    const QString address = streetViewAddress(LatLng{at.lat, at.lng});
    startOwnedTask(this, u"streetViewOpen"_s, [self, opener, address]() -> QCoro::Task<void> {
        if (self)
            co_await openExternalLink(self, address, *opener);
    });
}

// Replaces the whole marker list, so the Street View pin has to be added again on every call. Code
// that changes the pin, the language or the inputs calls this to make the change visible.
void RouteMapView::drawMarkers()
{
    QList<MapMarker> markers = routeMapMarkers(m_inputs, AppStrings::of(this).language());
    if (m_streetViewPin) {
        MapMarker pin;
        pin.id = u"streetview-pin"_s;
        pin.position = *m_streetViewPin;
        pin.glyph = materialIcon::streetview;
        pin.color = routeMapColors::streetViewOn;
        pin.size = 36;
        pin.glyphSize = 22;
        markers.append(pin);
    }
    m_map->setMarkers(std::move(markers));
}

void RouteMapView::toggleStreetView()
{
    setStreetViewMode(!m_streetView);
}

void RouteMapView::setStreetViewMode(bool on)
{
    m_streetView = on;
    // Turning the mode on or off takes an earlier pin away.
    const bool hadPin = m_streetViewPin.has_value();
    m_streetViewPin.reset();
    m_streetViewPopup->close();
    if (hadPin)
        drawMarkers();
    // Comes after m_streetView has changed, as the cursor, the tooltip and the button's colour are
    // taken from it.
    syncControls();
}

void RouteMapView::openLayersSheet()
{
    if (!m_deps.overlays)
        return;
    // The liveTraffic callback is optional. Calling an empty std::function throws, so it is tested
    // first, and without one the sheet is told false.
    auto* sheet = new MapOverlaysSheet(*m_deps.overlays, m_deps.liveTraffic && m_deps.liveTraffic(), this);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    // The options are captured by value because the local variable is gone once this method
    // returns, while the sheet may still be open.
    startOwnedTask(this, u"mapOverlaysSheet"_s, [self = QPointer<RouteMapView>(this), sheet, options]() -> QCoro::Task<void> {
        if (self)
            co_await showAppBottomSheet(self, sheet, options);
    });
}

} // namespace quorvane
