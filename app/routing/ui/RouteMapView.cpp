#include "routing/ui/RouteMapView.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MapBaseTileChoice.h"
#include "core/ui/MapLayerTiles.h"
#include "core/ui/MapPopup.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "routing/ui/RouteMapViewParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

using webMercator::GeoPoint;

namespace {

using routeMapViewParts::geo;
using routeMapViewParts::geoLine;
using routeMapViewParts::line;
using routeMapViewParts::scaledFont;

const RouteLegOptions* legOf(const RouteEditingState& editing, int legIndex)
{
    const auto it = std::find_if(editing.legs.cbegin(), editing.legs.cend(), [&](const RouteLegOptions& l) { return l.legIndex == legIndex; });
    return it == editing.legs.cend() ? nullptr : &*it;
}

// Whether an option is drawn as a selectable line (the selected line of a settled leg is already
// the route itself; a leg cut into sections offers its sections, not whole alternatives).
bool drawsOption(const RouteEditingState& editing, const RouteMapOption& option, bool hasRoutes)
{
    if (option.points.size() < 2)
        return false;
    const RouteLegOptions* leg = legOf(editing, option.legIndex);
    if (option.isSectionVariant)
        return true;
    if (leg) {
        if (hasRoutes && leg->complete && leg->selectedIndex == option.alternativeIndex)
            return false;
        if (leg->sections && !leg->sections->sections.isEmpty())
            return false;
    }
    return true;
}

bool sameLegs(const QList<RouteLegOptions>& a, const QList<RouteLegOptions>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const RouteLegOptions& x = a[i];
        const RouteLegOptions& y = b[i];
        if (x.legIndex != y.legIndex || x.selectedIndex != y.selectedIndex || x.complete != y.complete || x.busy != y.busy
            || x.sectionChoices != y.sectionChoices || x.shapePoints != y.shapePoints
            || x.sections.has_value() != y.sections.has_value())
            return false;
        if (x.sections && (x.sections->sections.size() != y.sections->sections.size() || x.sections->basePoints != y.sections->basePoints))
            return false;
    }
    return true;
}

bool sameOptions(const QList<RouteMapOption>& a, const QList<RouteMapOption>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].legIndex != b[i].legIndex || a[i].alternativeIndex != b[i].alternativeIndex || a[i].points != b[i].points
            || a[i].route.verified != b[i].route.verified)
            return false;
    }
    return true;
}

QToolButton* controlButton(const QString& name, char16_t glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(40, 40);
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

// A 24 × 10 sample of a line colour with its outline.
class RouteLegendItem : public QWidget {
public:
    RouteLegendItem(bool selected, QWidget* parent) : QWidget(parent), m_selected(selected) { setFixedSize(24, 10); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double width = m_selected ? 6.5 : 5.5;
        const QColor outline = m_selected ? routeMapColors::selectedOutline : routeMapColors::alternativeOutline;
        const QColor fill = m_selected ? routeMapColors::selected : routeMapColors::alternative;
        const QRectF bar(1, (height() - width) / 2, this->width() - 2, width);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(bar, width / 2, width / 2);
    }

private:
    bool m_selected;
};

// A wrapping plain text of the options panel, in `color` when one is given.
QLabel* panelText(const QString& text, const QString& name, QWidget* parent, QColor color = QColor())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

} // namespace

QList<MapPolyline> routeMapPolylines(const RouteMapInputs& inputs)
{
    QList<MapPolyline> lines;
    const bool hasRoutes = std::any_of(inputs.routes.cbegin(), inputs.routes.cend(), [](const QList<LatLng>& r) { return r.size() >= 2; });
    for (qsizetype i = 0; i < inputs.routes.size(); ++i) {
        if (inputs.comparisonMode)
            lines.append(line(u"route:"_s + QString::number(i), inputs.routes[i], routeMapColors::plannedComparison, Qt::white, 4.5));
        else {
            MapPolyline route = line(u"route:"_s + QString::number(i), inputs.routes[i], routeMapColors::selected,
                routeMapColors::selectedOutline, 5);
            // While editing, the route is pulled to make it pass near a point.
            route.draggable = inputs.editing && inputs.editing->enabled && !inputs.editing->busy;
            lines.append(std::move(route));
        }
    }
    if (inputs.editing && inputs.editing->enabled) {
        const RouteEditingState& editing = *inputs.editing;
        for (qsizetype i = 0; i < editing.options.size(); ++i) {
            const RouteMapOption& option = editing.options[i];
            if (!drawsOption(editing, option, hasRoutes))
                continue;
            MapPolyline alternative = line(u"option:"_s + QString::number(i), option.points, routeMapColors::alternative,
                routeMapColors::alternativeOutline, 4.5);
            alternative.clickable = true;
            // Alternatives lie under the chosen route, so the chosen one stays readable where they meet.
            lines.prepend(std::move(alternative));
        }
        for (qsizetype i = 0; i < editing.pendingRoutes.size(); ++i) {
            MapPolyline preview = line(u"preview:"_s + QString::number(i), editing.pendingRoutes[i], routeMapColors::selected, QColor(), 4);
            preview.dashed = true;
            lines.append(std::move(preview));
        }
    }
    if (inputs.comparisonMode && inputs.actualPath) {
        MapPolyline actual = line(u"actual"_s, *inputs.actualPath, routeMapColors::actualPath, QColor(), 3.5);
        actual.dashed = true;
        lines.append(std::move(actual));
    }
    return lines;
}

QList<MapArea> routeMapAreas(const RouteMapInputs& inputs)
{
    QList<MapArea> areas;
    if (!inputs.editing || !inputs.editing->enabled)
        return areas;
    // Around where the user put each point, which the route is asked to pass through.
    for (const RouteShapePointMarker& point : routeShapePointMarkers(inputs.editing->legs)) {
        QColor fill = routeMapColors::shapingPoint;
        fill.setAlphaF(0.16);
        areas.append(MapArea{u"shapeArea:"_s + QString::number(point.legIndex) + u':' + QString::number(point.pointIndex),
            geoLine(routeShapingArea(point.requested, double(point.radiusMeters))), fill, routeMapColors::shapingPoint});
    }
    return areas;
}

QList<MapMarker> routeMapMarkers(const RouteMapInputs& inputs, Language language)
{
    QList<MapMarker> markers;
    const auto pin = [&](const QString& id, LatLng at, char16_t glyph, QColor color, const QString& label) {
        MapMarker marker;
        marker.id = id;
        marker.position = geo(at);
        marker.glyph = glyph;
        marker.color = color;
        marker.label = label;
        marker.tooltip = label;
        marker.size = 24;
        marker.glyphSize = 14;
        markers.append(marker);
    };
    if (!inputs.comparisonMode) {
        for (qsizetype i = 0; i < inputs.markers.size(); ++i) {
            const RouteMapMarker& stop = inputs.markers[i];
            const RouteStopRole role = routeStopRole(stop, i, inputs.markers.size());
            MapMarker marker;
            marker.id = u"stop:"_s + QString::number(i);
            marker.position = geo(stop.position);
            const TextPair& roleText = role == RouteStopRole::start ? commonTexts::start
                : role == RouteStopRole::end                        ? commonTexts::end
                                                                    : commonTexts::stop;
            marker.label = QString::number(routeStopNumber(stop, i)) + u" · "_s + roleText.pick(language);
            marker.color = stop.highlighted                  ? routeMapColors::streetViewOn
                : role == RouteStopRole::start               ? QColor(0x4C, 0xAF, 0x50)
                : role == RouteStopRole::end                 ? QColor(0xF4, 0x43, 0x36)
                                                             : QColor(0x21, 0x96, 0xF3);
            marker.size = 32;
            marker.glyphSize = 18;
            markers.append(marker);
        }
    } else {
        // The plan's and the track's ends, then the first five off-route sections.
        QList<LatLng> planned;
        for (const QList<LatLng>& segment : inputs.routes)
            planned.append(segment);
        const QColor plannedColor(0x19, 0x76, 0xd2);
        const QColor actualColor(0xb4, 0x41, 0x09);
        if (!planned.isEmpty()) {
            pin(u"plan:start"_s, planned.front(), materialIcon::playArrow, plannedColor, routeMapPinTexts::planStart.pick(language));
            pin(u"plan:end"_s, planned.back(), materialIcon::flag, plannedColor, routeMapPinTexts::planEnd.pick(language));
        }
        if (inputs.actualPath && !inputs.actualPath->isEmpty()) {
            pin(u"actual:start"_s, inputs.actualPath->front(), materialIcon::playArrow, actualColor,
                routeMapPinTexts::actualStart.pick(language));
            pin(u"actual:end"_s, inputs.actualPath->back(), materialIcon::flag, actualColor, routeMapPinTexts::actualEnd.pick(language));
        }
        for (qsizetype i = 0; i < std::min<qsizetype>(inputs.offRouteMarkers.size(), 5); ++i) {
            const OffRouteSection& section = inputs.offRouteMarkers[i];
            pin(u"offRoute:"_s + QString::number(i), LatLng{section.worstPoint.latitude, section.worstPoint.longitude},
                materialIcon::warning, section.worstGapKm > 5 ? QColor(0xb9, 0x2e, 0x25) : QColor(0xa5, 0x53, 0x00),
                offRoutePinLabel(int(i) + 1, section.worstGapKm, language));
        }
    }
    if (inputs.editing && inputs.editing->enabled) {
        // Each point the user placed, on the route when it matches it.
        for (const RouteShapePointMarker& point : routeShapePointMarkers(inputs.editing->legs)) {
            MapMarker marker;
            marker.id = u"shape:"_s + QString::number(point.legIndex) + u':' + QString::number(point.pointIndex);
            marker.position = geo(point.position);
            marker.glyph = 0;
            marker.color = routeMapColors::shapingPoint;
            marker.size = 22;
            marker.draggable = !inputs.editing->busy;
            markers.append(marker);
        }
    }
    return markers;
}

bool sameDrawnRouteMap(const RouteMapInputs& a, const RouteMapInputs& b)
{
    if (a.markers != b.markers || a.routes != b.routes || a.actualPath != b.actualPath || a.offRouteMarkers != b.offRouteMarkers
        || a.trafficLevel != b.trafficLevel || a.comparisonMode != b.comparisonMode || a.calculating != b.calculating
        || a.editing.has_value() != b.editing.has_value())
        return false;
    if (!a.editing)
        return true;
    const RouteEditingState& x = *a.editing;
    const RouteEditingState& y = *b.editing;
    return x.enabled == y.enabled && sameOptions(x.options, y.options) && sameLegs(x.legs, y.legs) && x.pendingRoutes == y.pendingRoutes;
}

RouteLegend::RouteLegend(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"routeLegend"_s);
    new FlowLayout(this, 14);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void RouteLegend::setEntries(const QList<RouteLegendEntry>& entries)
{
    while (QLayoutItem* item = layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const RouteLegendEntry& entry : entries) {
        auto* row = new QWidget(this);
        row->setObjectName(u"routeLegendEntry"_s);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 3, 0, 3);
        rowLayout->setSpacing(6);
        const bool selected = entry.kind != RouteLegendEntry::Kind::alternatives;
        rowLayout->addWidget(new RouteLegendItem(selected, row));
        auto* label = new QLabel(entry.label, row);
        label->setTextFormat(Qt::PlainText);
        label->setFont(scaledFont(label->font(), 0.85));
        rowLayout->addWidget(label);
        layout()->addWidget(row);
    }
}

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
    m_fitComparison = new QToolButton(this);
    m_fitComparison->setObjectName(u"routeMapFitComparison"_s);
    m_fitComparison->setText(u"⌖"_s);
    m_fitComparison->setFixedSize(30, 30);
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
    m_streetViewPopup->setOffsetAbove(40);
    connect(m_streetViewPopup, &MapPopup::actionClicked, this, &RouteMapView::openStreetViewAtPin);
    // Closing the popup takes its pin away.
    connect(m_streetViewPopup, &MapPopup::closedByUser, this, [this] {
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
    syncControls();
    syncLayers();
}

RouteMapView::~RouteMapView() = default;

void RouteMapView::setInputs(RouteMapInputs inputs)
{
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
        QList<MapPolyline> lines = m_map->polylines();
        for (MapPolyline& line : lines) {
            if (line.id.startsWith(u"route:"_s))
                line.draggable = !busy && m_inputs.editing->enabled && !m_inputs.comparisonMode;
        }
        m_map->setPolylines(std::move(lines));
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
        if (decideComparisonFit(m_camera, comparisonFitSignature(planned, actual, deviations)))
            fitComparison();
        return;
    }
    m_camera.fittedComparison.reset();
    if (m_inputs.markers.isEmpty() && planned.isEmpty())
        return;
    if (!decideRouteFit(m_camera, routeFitSignature(m_inputs.markers, m_inputs.routes), editingWasOn).fit)
        return;
    QList<GeoPoint> points = geoLine(planned);
    for (const RouteMapMarker& stop : m_inputs.markers)
        points.append(geo(stop.position));
    m_map->fitToPoints(points, kFitPadding, kFitMaxZoom);
}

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

QString RouteMapView::panelKey(bool withChipStates) const
{
    if (!m_inputs.editing)
        return u"none"_s;
    const AppStrings& s = AppStrings::of(this);
    const RouteOptionsPanelModel model = routeOptionsPanelModel(*m_inputs.editing, s.language());
    QStringList parts{QString::number(int(s.language())), themeOf(this).scheme.surface.name(), QString::number(m_inputs.editing->enabled),
        model.errorText, model.errorDetail, model.restrictionLines.join(u'\n'), model.missingProvidersText};
    for (const RouteOptionChip& chip : model.chips)
        parts << u"%1:%2:%3:%4:%5"_s.arg(chip.legIndex).arg(chip.alternativeIndex).arg(chip.label, chip.tooltip).arg(chip.hasViolations)
                + (withChipStates ? u":%1:%2"_s.arg(chip.selected).arg(chip.enabled) : QString());
    for (const RouteLegendEntry& entry : model.legend)
        parts << QString::number(int(entry.kind)) + entry.label;
    parts << QString::number(model.pendingSections) + QString::number(model.showErrorAboveChips) + QString::number(model.showErrorLine)
            + QString::number(model.showSpinner) + model.spinnerText + QString::number(model.showNoAlternatives)
            + QString::number(model.showReset) + QString::number(model.showDiscard) + QString::number(model.showRetry)
            + QString::number(model.actionsEnabled);
    return parts.join(u'\x1f');
}

void RouteMapView::styleChip(QPushButton* button, const RouteOptionChip& chip) const
{
    button->setEnabled(chip.enabled);
    if (button->property("selected").isValid() && button->property("selected").toBool() == chip.selected)
        return;
    button->setProperty("selected", chip.selected);
    button->setStyleSheet(chip.selected
            ? u"QPushButton { background: %1; color: white; border-radius: 14px; padding: 5px 12px; border: none; }"_s.arg(
                  routeMapColors::selected.name())
            : u"QPushButton { border-radius: 14px; padding: 5px 12px; border: 1px solid %1; }"_s.arg(themeOf(this).scheme.outline.name()));
}

void RouteMapView::rebuildPanel()
{
    // The panel's widgets are made again only when what they show changed: new lines alone (a
    // drag, a recalculated leg with the same choices) leave the panel as it is.
    const QString key = panelKey(true);
    if (key == m_panelKey)
        return;
    const QString structure = panelKey(false);
    if (!m_panelKey.isEmpty() && structure == m_panelStructure) {
        // Another choice, or chips locked or freed: the same chips take their new state.
        m_panelKey = key;
        const RouteOptionsPanelModel model = routeOptionsPanelModel(*m_inputs.editing, AppStrings::of(this).language());
        for (const RouteOptionChip& chip : model.chips) {
            if (auto* button = m_panel->findChild<QPushButton*>(u"routeOptionChip-%1-%2"_s.arg(chip.legIndex).arg(chip.alternativeIndex)))
                styleChip(button, chip);
        }
        return;
    }
    m_panelKey = key;
    m_panelStructure = structure;
    clearPanel();
    m_panel->setVisible(m_inputs.editing.has_value());
    if (!m_inputs.editing)
        return;
    const AppTheme& theme = themeOf(this);
    const RouteEditingState& editing = *m_inputs.editing;
    const RouteOptionsPanelModel model = routeOptionsPanelModel(editing, AppStrings::of(this).language());
    QColor surface = theme.scheme.surface;
    surface.setAlphaF(0.94);
    m_panel->setStyleSheet(u"QFrame#routeOptionsPanel { background: %1; border-radius: 14px; }"_s.arg(surface.name(QColor::HexArgb)));
    if (!editing.enabled)
        return;
    if (model.showErrorAboveChips)
        m_panelLayout->addWidget(panelText(model.errorText, u"routeOptionsErrorText"_s, m_panel, theme.scheme.error));
    m_panelLayout->addLayout(panelStatusRow(model));
    if (model.showDiscard || model.showRetry)
        m_panelLayout->addLayout(panelActions(model));
    if (!editing.legs.isEmpty()) {
        m_panelLayout->addSpacing(6);
        auto* legend = new RouteLegend(m_panel);
        legend->setEntries(model.legend);
        m_panelLayout->addWidget(legend);
    }
    // Shown now rather than on the next turn of the event loop, so that the panel is measured with them.
    for (QWidget* w : m_panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->show();
}

void RouteMapView::clearPanel()
{
    // A nested layout is its own item: deleting the item once removes it and its items.
    while (QLayoutItem* item = m_panelLayout->takeAt(0))
        delete item;
    // A chip's own click can bring new inputs: the old widgets leave the panel now and are deleted
    // once that click has returned.
    for (QWidget* w : m_panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    }
}

// The error line, the spinner, the chips or the word that there are none; the reset at the end.
QLayout* RouteMapView::panelStatusRow(const RouteOptionsPanelModel& model)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    if (model.showErrorLine) {
        auto* errorLine = new QPushButton(materialIconOf(materialIcon::errorOutline, theme.scheme.error, 18), QString(), m_panel);
        errorLine->setObjectName(u"routeOptionsErrorLine"_s);
        errorLine->setFlat(true);
        errorLine->setCursor(Qt::PointingHandCursor);
        const QFontMetrics metrics(errorLine->font());
        errorLine->setText(metrics.elidedText(model.errorText, Qt::ElideRight, std::max(120, width() - 120)));
        errorLine->setToolTip(model.errorText);
        errorLine->setStyleSheet(u"text-align: left; color: %1;"_s.arg(theme.scheme.error.name()));
        connect(errorLine, &QPushButton::clicked, this, [this, title = model.errorText, detail = model.errorDetail] {
            showTextDialog(u"routeErrorDialog"_s, title, detail);
        });
        statusRow->addWidget(errorLine, 1);
    } else if (model.showSpinner) {
        auto* spinner = new QProgressBar(m_panel);
        spinner->setObjectName(u"routeOptionsSpinner"_s);
        spinner->setRange(0, 0);
        spinner->setFixedSize(18, 18);
        spinner->setTextVisible(false);
        statusRow->addWidget(spinner);
        statusRow->addWidget(panelText(model.spinnerText, u"routeOptionsLoading"_s, m_panel), 1);
    } else if (!model.chips.isEmpty() || !model.restrictionLines.isEmpty() || !model.missingProvidersText.isEmpty()) {
        statusRow->addLayout(panelChipColumn(model), 1);
    } else if (model.showNoAlternatives) {
        statusRow->addWidget(panelText(s(routeMapTexts::noAlternatives), u"routeOptionsNone"_s, m_panel), 1);
    }
    if (model.showReset) {
        auto* reset = new QToolButton(m_panel);
        reset->setObjectName(u"routeResetShaping"_s);
        reset->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 20));
        reset->setToolTip(s(routeMapTexts::reset));
        reset->setEnabled(model.actionsEnabled);
        connect(reset, &QToolButton::clicked, this, &RouteMapView::resetShapingRequested);
        statusRow->addWidget(reset, 0, Qt::AlignTop);
    }
    return statusRow;
}

// The restrictions of the selected route, the providers that gave none, and a scrolling line of
// one chip per alternative.
QLayout* RouteMapView::panelChipColumn(const RouteOptionsPanelModel& model)
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    if (!model.restrictionLines.isEmpty()) {
        auto* restrictions = new QPushButton(materialIconOf(materialIcon::warning, theme.scheme.error, 18), QString(), m_panel);
        restrictions->setObjectName(u"selected-route-restrictions"_s);
        restrictions->setFlat(true);
        restrictions->setCursor(Qt::PointingHandCursor);
        restrictions->setText(s(routeMapTexts::restrictions));
        restrictions->setStyleSheet(u"text-align: left;"_s);
        connect(restrictions, &QPushButton::clicked, this, [this, lines = model.restrictionLines] {
            showTextDialog(u"routeRestrictionsDialog"_s, AppStrings::of(this)(routeMapTexts::restrictions), lines.join(u'\n'));
        });
        column->addWidget(restrictions);
    }
    if (!model.missingProvidersText.isEmpty())
        column->addWidget(panelText(model.missingProvidersText, u"routeOptionsMissingProviders"_s, m_panel));
    auto* chips = new QWidget(m_panel);
    chips->setObjectName(u"routeOptionChips"_s);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    for (const RouteOptionChip& chip : model.chips) {
        auto* button = new QPushButton(chip.label, chips);
        button->setObjectName(u"routeOptionChip-%1-%2"_s.arg(chip.legIndex).arg(chip.alternativeIndex));
        button->setToolTip(chip.tooltip);
        button->setCursor(Qt::PointingHandCursor);
        if (chip.hasViolations)
            button->setIcon(materialIconOf(materialIcon::warning, theme.scheme.error, 16));
        styleChip(button, chip);
        connect(button, &QPushButton::clicked, this,
            [this, leg = chip.legIndex, alternative = chip.alternativeIndex] { emit alternativeSelected(leg, alternative); });
        chipRow->addWidget(button);
    }
    chipRow->addStretch(1);
    auto* scroller = new QScrollArea(m_panel);
    scroller->setObjectName(u"routeOptionChipsScroller"_s);
    scroller->setWidget(chips);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setFixedHeight(chips->sizeHint().height() + 14);
    scroller->setStyleSheet(u"background: transparent;"_s);
    column->addWidget(scroller);
    return column;
}

// Discard (when asked) and Retry, at the end of their line.
QLayout* RouteMapView::panelActions(const RouteOptionsPanelModel& model)
{
    const AppStrings& s = AppStrings::of(this);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    if (model.showDiscard) {
        auto* discard = new QPushButton(s(routeMapTexts::discard), m_panel);
        discard->setObjectName(u"routeDiscardPendingEdits"_s);
        discard->setFlat(true);
        discard->setEnabled(model.actionsEnabled);
        connect(discard, &QPushButton::clicked, this, &RouteMapView::discardPendingEditsRequested);
        actions->addWidget(discard);
    }
    auto* retry = new QPushButton(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18), s(commonTexts::retry), m_panel);
    retry->setObjectName(u"routeOptionsRetry"_s);
    retry->setFlat(true);
    retry->setEnabled(model.actionsEnabled);
    connect(retry, &QPushButton::clicked, this, &RouteMapView::retryRequested);
    actions->addWidget(retry);
    return actions;
}

void RouteMapView::syncLayers()
{
    applyMapLayers(*m_map, m_deps.overlays ? m_deps.overlays->state() : MapOverlayState{}, m_deps.layers, *m_base);
}

void RouteMapView::setMapVehicle(const QList<std::pair<QString, QString>>& vehicle)
{
    m_base->setVehicle(vehicle);
}

void RouteMapView::syncControls()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const bool satellite = m_deps.overlays && m_deps.overlays->state().satelliteView;
    const QString card = u"background: %1; border-radius: 10px; border: none; padding: 0 12px;"_s;
    m_layers->setText(s(commonTexts::layers));
    m_layers->setIcon(materialIconOf(materialIcon::layers, theme.scheme.primary, 20));
    m_layers->setStyleSheet(card.arg(theme.scheme.surface.name()));
    m_satellite->setToolTip(s(satellite ? commonTexts::map : routeMapTexts::satellite));
    m_satellite->setIcon(materialIconOf(materialIcon::satellite, satellite ? Qt::white : theme.scheme.primary, 22));
    m_satellite->setStyleSheet(u"background: %1; border-radius: 10px; border: none;"_s.arg(
        satellite ? theme.scheme.primary.name() : theme.scheme.surface.name()));
    m_satellite->setProperty("on", satellite);
    m_streetViewButton->setToolTip(s(m_streetView ? routeMapTexts::cancelStreetView : routeMapTexts::streetView));
    m_streetViewButton->setIcon(materialIconOf(materialIcon::streetview, m_streetView ? Qt::black : theme.scheme.primary, 22));
    m_streetViewButton->setStyleSheet(u"background: %1; border-radius: 10px; border: none;"_s.arg(
        m_streetView ? routeMapColors::streetViewOn.name() : theme.scheme.surface.name()));
    m_map->setCursor(m_streetView ? Qt::CrossCursor : Qt::OpenHandCursor);
    m_fitComparison->setToolTip(s(routeMapPinTexts::fitRoutes));
    m_fitComparison->setAccessibleName(s(routeMapPinTexts::fitRoutes));
    m_fitComparison->setStyleSheet(u"background: %1; color: %2; border-radius: 6px; border: none; font-size: 18px;"_s.arg(
        theme.scheme.surface.name(), theme.scheme.primary.name()));
}

void RouteMapView::place()
{
    m_map->setGeometry(rect());
    if (m_panel->isVisible()) {
        const int panelWidth = std::max(0, width() - 20);
        m_panelLayout->invalidate();
        m_panelLayout->activate();
        const int panelHeight = m_panelLayout->hasHeightForWidth() ? m_panelLayout->totalHeightForWidth(panelWidth)
                                                                   : m_panelLayout->totalSizeHint().height();
        m_panel->setGeometry(10, 10, panelWidth, std::min(panelHeight, std::max(0, height() - 70)));
        m_panel->raise();
    }
    m_fitComparison->move(width() - 10 - m_fitComparison->width(), 110);
    m_fitComparison->raise();
    m_controls->adjustSize();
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
        syncControls();
        if (m_hasInputs) {
            m_panelKey.clear();
            m_panelStructure.clear();
            rebuildPanel();
            place();
            // The stops' and pins' labels are in the language.
            if (event->type() == QEvent::LanguageChange)
                drawMarkers();
        }
        if (m_streetViewPin && m_streetViewPopup->isOpen()) {
            const Language language = AppStrings::of(this).language();
            m_streetViewPopup->setAction(commonTexts::openStreetView.pick(language));
            m_streetViewPopup->setText(streetViewPinText(*m_streetViewPin, language));
        }
    }
}

void RouteMapView::onLineClicked(const QString& id)
{
    if (!id.startsWith(u"option:") || !m_inputs.editing)
        return;
    bool ok = false;
    const int index = id.mid(7).toInt(&ok);
    if (!ok || index < 0 || index >= m_inputs.editing->options.size())
        return;
    const RouteMapOption& option = m_inputs.editing->options[index];
    handleAlternativeSelected(QJsonObject{{u"legIndex"_s, option.legIndex}, {u"selectionKey"_s, routeMapOptionSelectionKey(option)}});
}

void RouteMapView::onMarkerClicked(const QString& id)
{
    const QStringList parts = id.split(u':');
    if (parts.size() != 3 || parts[0] != u"shape")
        return;
    handleShapePointSelected(QJsonObject{{u"legIndex"_s, parts[1].toInt()}, {u"pointIndex"_s, parts[2].toInt()}});
}

void RouteMapView::onMarkerDragged(const QString& id, GeoPoint to)
{
    const QStringList parts = id.split(u':');
    if (parts.size() != 3 || parts[0] != u"shape" || !m_inputs.editing)
        return;
    const int leg = parts[1].toInt();
    const int point = parts[2].toInt();
    if (m_inputs.editing->busy || m_streetView)
        return;
    const LatLng snapped = snapToSuggestion(leg, LatLng{to.lat, to.lng});
    handleShapePointMoved(QJsonObject{{u"legIndex"_s, leg}, {u"pointIndex"_s, point}, {u"lat"_s, snapped.latitude},
        {u"lng"_s, snapped.longitude}, {u"radiusMeters"_s, double(dropRadius(snapped))}});
}

LatLng RouteMapView::snapToSuggestion(int leg, LatLng drop) const
{
    QList<QList<LatLng>> corridors;
    if (m_inputs.editing) {
        const bool hasRoute = std::any_of(m_inputs.routes.cbegin(), m_inputs.routes.cend(), [](const QList<LatLng>& r) { return r.size() >= 2; });
        for (const RouteMapLine& line : routeMapAlternativeLines(*m_inputs.editing, hasRoute)) {
            if (line.legIndex == leg)
                corridors.append(line.points);
        }
    }
    return snapRouteDropToSuggestion(drop, corridors, [this](LatLng p) -> std::optional<QPointF> { return m_map->toScreen(geo(p)); });
}

qint64 RouteMapView::dropRadius(LatLng at) const
{
    // The map counts 256 px tiles: one zoom level more than the 512 px world of the radius rule.
    return routeDropRadiusMeters(at, m_map->zoom() - 1);
}

void RouteMapView::onRouteDragged(const QString& id, GeoPoint from, GeoPoint to)
{
    if (!id.startsWith(u"route:"_s) || !m_inputs.editing || !m_inputs.editing->enabled || m_inputs.editing->busy || m_streetView
        || m_inputs.comparisonMode)
        return;
    bool ok = false;
    const int leg = id.mid(6).toInt(&ok);
    if (!ok || leg < 0 || leg >= m_inputs.routes.size())
        return;
    const LatLng target = snapToSuggestion(leg, LatLng{to.lat, to.lng});
    handleShapeRequested(QJsonObject{{u"legIndex"_s, leg}, {u"lat"_s, target.latitude}, {u"lng"_s, target.longitude},
        {u"routeFraction"_s, polylineFractionAt(LatLng{from.lat, from.lng}, m_inputs.routes[leg])}, {u"inputMode"_s, u"mouse"_s},
        {u"radiusMeters"_s, double(dropRadius(target))}});
}

void RouteMapView::onLongPress(GeoPoint at)
{
    if (!m_inputs.editing || !m_inputs.editing->enabled)
        return;
    // The leg whose line passes nearest to the press, within reach of a finger.
    const QPointF press = m_map->toScreen(at);
    int bestLeg = -1;
    double bestGap = 40;
    for (qsizetype leg = 0; leg < m_inputs.routes.size(); ++leg) {
        const QList<LatLng>& route = m_inputs.routes[leg];
        for (qsizetype i = 1; i < route.size(); ++i) {
            const QPointF a = m_map->toScreen(geo(route[i - 1]));
            const QPointF b = m_map->toScreen(geo(route[i]));
            const QPointF ab = b - a;
            const double length = QPointF::dotProduct(ab, ab);
            const double t = length > 0 ? std::clamp(QPointF::dotProduct(press - a, ab) / length, 0.0, 1.0) : 0.0;
            const QPointF gap = press - (a + t * ab);
            const double distance = std::hypot(gap.x(), gap.y());
            if (distance < bestGap) {
                bestGap = distance;
                bestLeg = int(leg);
            }
        }
    }
    if (bestLeg < 0)
        return;
    if (m_inputs.editing->busy || m_streetView || m_inputs.comparisonMode)
        return;
    const LatLng point{at.lat, at.lng};
    const LatLng target = snapToSuggestion(bestLeg, point);
    handleShapeRequested(QJsonObject{{u"legIndex"_s, bestLeg}, {u"lat"_s, target.latitude}, {u"lng"_s, target.longitude},
        {u"routeFraction"_s, polylineFractionAt(point, m_inputs.routes[bestLeg])}, {u"inputMode"_s, u"touch"_s},
        {u"radiusMeters"_s, double(dropRadius(target))}});
}

void RouteMapView::onMapClicked(GeoPoint at)
{
    if (!m_streetView)
        return;
    // One pin: a second click moves it.
    m_streetViewPin = at;
    drawMarkers();
    const Language language = AppStrings::of(this).language();
    m_streetViewPopup->setAction(commonTexts::openStreetView.pick(language));
    m_streetViewPopup->open(u"streetview"_s, streetViewPinText(at, language), at);
}

void RouteMapView::openStreetViewAtPin()
{
    if (!m_streetViewPin)
        return;
    const GeoPoint at = *m_streetViewPin;
    setStreetViewMode(false);
    if (!m_deps.opener)
        return;
    QPointer<RouteMapView> self(this);
    SystemOpener* opener = m_deps.opener;
    const QString address = streetViewAddress(LatLng{at.lat, at.lng});
    startOwnedTask(this, u"streetViewOpen"_s, [self, opener, address]() -> QCoro::Task<void> {
        if (self)
            co_await openExternalLink(self, address, *opener);
    });
}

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

void RouteMapView::handleAlternativeSelected(const QJsonObject& event)
{
    const std::optional<RouteAlternativeChoice> choice =
        acceptAlternativeSelection(m_inputs.editing ? &*m_inputs.editing : nullptr, event);
    if (choice)
        emit alternativeSelected(choice->legIndex, choice->alternativeIndex);
}

void RouteMapView::handleShapeRequested(const QJsonObject& event)
{
    const std::optional<RouteShapeEvent> shape = acceptShapeRequest(event);
    if (!shape || !isSignalConnected(QMetaMethod::fromSignal(&RouteMapView::shapeRequested)))
        return;
    if (!shape->needsConfirmation) {
        emit shapeRequested(shape->request);
        return;
    }
    QPointer<RouteMapView> self(this);
    const RouteShapeRequest request = shape->request;
    startOwnedTask(this, u"routeShapeConfirm"_s, [self, request]() -> QCoro::Task<void> {
        const AppStrings& s = AppStrings::of(self);
        const std::optional<bool> confirmed =
            co_await showConfirmDialog(self, s(routeMapTexts::viaTitle), s(routeMapTexts::viaText), s(routeMapTexts::via));
        if (self && confirmed == true)
            emit self->shapeRequested(request);
    });
}

void RouteMapView::handleShapePointMoved(const QJsonObject& event)
{
    const std::optional<RouteShapePointMove> move = acceptShapePointMove(event);
    if (move)
        emit shapePointMoved(move->legIndex, move->pointIndex, move->position, move->radiusMeters);
}

void RouteMapView::handleShapePointSelected(const QJsonObject& event)
{
    const std::optional<std::pair<int, int>> point = acceptShapePointRemoval(event);
    if (!point || !isSignalConnected(QMetaMethod::fromSignal(&RouteMapView::shapePointRemoved)))
        return;
    QPointer<RouteMapView> self(this);
    const auto [leg, index] = *point;
    startOwnedTask(this, u"routeShapeRemoveConfirm"_s, [self, leg, index]() -> QCoro::Task<void> {
        const AppStrings& s = AppStrings::of(self);
        const std::optional<bool> confirmed = co_await showConfirmDialog(
            self, s(routeMapTexts::removePointTitle), s(routeMapTexts::removePointText), s(commonTexts::remove));
        if (self && confirmed == true)
            emit self->shapePointRemoved(leg, index);
    });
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
    syncControls();
}

void RouteMapView::openLayersSheet()
{
    if (!m_deps.overlays)
        return;
    auto* sheet = new MapOverlaysSheet(*m_deps.overlays, m_deps.liveTraffic && m_deps.liveTraffic(), this);
    AppBottomSheet::Options options;
    options.showCloseButton = false;
    startOwnedTask(this, u"mapOverlaysSheet"_s, [self = QPointer<RouteMapView>(this), sheet, options]() -> QCoro::Task<void> {
        if (self)
            co_await showAppBottomSheet(self, sheet, options);
    });
}

void RouteMapView::showTextDialog(const QString& name, const QString& title, const QString& content)
{
    const AppStrings& s = AppStrings::of(this);
    auto* dialog = new QDialog(window());
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    auto* column = new QVBoxLayout(dialog);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(u"routeDialogTitle"_s);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setWeight(QFont::DemiBold);
    heading->setFont(bold);
    column->addWidget(heading);
    auto* text = new QPlainTextEdit(content, dialog);
    text->setObjectName(u"routeDialogText"_s);
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setMaximumHeight(200);
    column->addWidget(text);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* close = buttons->addButton(s(commonTexts::close), QDialogButtonBox::AcceptRole);
    close->setObjectName(u"routeDialogClose"_s);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    column->addWidget(buttons);
    dialog->open();
}

} // namespace quorvane
