/*
 * Draws a list of vertices on a TileMapWidget and turns gestures on the markers back into list
 * positions. setVertices() rebuilds the area, the path and the markers as a whole, and each
 * marker's id carries its position in the list. The drag and long-press handlers parse that id and
 * emit a signal, without changing m_vertices, which is kept for fitting the camera later. The
 * legend and the fit button float over the map outside any layout, so resizeEvent() places them by
 * hand.
 */
#include "gps/geofences/ui/PolygonVertexMap.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "gps/geofences/ui/PolygonGeofenceTexts.h"

#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kBlue(0x21, 0x96, 0xF3);

QString vertexMarkerId(int index)
{
    return u"vertex-"_s + QString::number(index);
}

// The inverse of vertexMarkerId(): "vertex-12" gives 12. An id without the prefix, or with no
// number after it, gives -1, which the handlers drop. The 7 is the length of "vertex-".
int vertexIndexOf(const QString& markerId)
{
    if (!markerId.startsWith(u"vertex-"_s))
        return -1;
    bool ok = false;
    const int index = markerId.mid(7).toInt(&ok);
    return ok ? index : -1;
}

} // namespace

PolygonVertexMap::PolygonVertexMap(MapTileSource& tiles, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"polygon-vertex-map"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_map = new TileMapWidget(tiles, this);
    m_map->setObjectName(u"polygon-map"_s);
    m_map->setCamera({42.7339, 25.4858}, 7);
    column->addWidget(m_map);
    connect(m_map, &TileMapWidget::mapClicked, this, &PolygonVertexMap::mapTapped);
    connect(m_map, &TileMapWidget::markerDragged, this, [this](const QString& id, webMercator::GeoPoint to) {
        const int index = vertexIndexOf(id);
        if (index >= 0)
            emit vertexMoved(index, to);
    });
    connect(m_map, &TileMapWidget::markerLongPressed, this, [this](const QString& id) {
        const int index = vertexIndexOf(id);
        if (index >= 0)
            emit vertexRemoved(index);
    });
    m_fit = variantButton(u"fit_vertices"_s, QString(), "filled", m_map);
    m_fit->setFixedSize(40, 40);
    connect(m_fit, &QPushButton::clicked, this, [this] { fitPolygonGeofenceCamera(); });
    m_legend = new QFrame(m_map);
    m_legend->setObjectName(u"polygon-legend"_s);
    auto* rows = new QVBoxLayout(m_legend);
    rows->setContentsMargins(8, 6, 8, 6);
    // The colours must stand in the same order as the names in retranslate(), which fills the
    // labels by position: first, middle, last.
    for (const QColor& colour : {kGreen, kBlue, kRed}) {
        auto* row = new QHBoxLayout;
        auto* dot = new QFrame(m_legend);
        dot->setFixedSize(16, 16);
        dot->setStyleSheet(u"background: %1; border: 2px solid white; border-radius: 8px;"_s.arg(colour.name()));
        row->addWidget(dot);
        row->addSpacing(8);
        QLabel* label = plainTextLabel(QString(), m_legend);
        label->setMaximumWidth(96);
        m_legendLabels.append(label);
        row->addWidget(label);
        rows->addLayout(row);
    }
    // Needs the button, the legend and its labels to exist already. The empty list set after it
    // leaves the fit button disabled until there is a vertex.
    retranslate();
    setVertices({});
}

void PolygonVertexMap::setVertices(const QList<webMercator::GeoPoint>& vertices)
{
    m_vertices = vertices;
    const qsizetype count = vertices.size();
    QList<MapMarker> markers;
    for (qsizetype i = 0; i < count; ++i) {
        MapMarker marker;
        // Ids count from 0 and labels from 1: the third vertex is "vertex-2" and shows 3.
        marker.id = vertexMarkerId(int(i));
        marker.position = vertices[i];
        marker.label = QString::number(i + 1);
        marker.glyph = materialIcon::place;
        // The first vertex is tested before the last, so a lone vertex, which is both, comes out
        // green.
        marker.color = i == 0 ? kGreen : i == count - 1 ? kRed : kBlue;
        marker.draggable = true;
        markers.append(marker);
    }
    QList<MapArea> areas;
    if (count >= 3) {
        QColor fill = kGreen;
        fill.setAlphaF(0.3);
        areas.append(MapArea{u"polygon"_s, vertices, fill, kGreen});
    }
    QList<MapPolyline> lines;
    // The path stays open even with three or more vertices; the edge from the last back to the
    // first belongs to the area alone.
    if (count >= 2) {
        MapPolyline path;
        path.id = u"polygon-path"_s;
        path.points = vertices;
        path.color = kGreen;
        path.width = 3;
        lines.append(path);
    }
    m_map->setAreas(areas);
    m_map->setPolylines(lines);
    m_map->setMarkers(markers);
    m_fit->setEnabled(count > 0);
}

void PolygonVertexMap::setCompact(bool compact)
{
    m_legend->setVisible(!compact);
    m_fit->setVisible(!compact);
}

void PolygonVertexMap::fitPolygonGeofenceCamera()
{
    // One point has no extent to fit, so the camera is set on it directly. An empty list leaves
    // the camera where it is.
    if (m_vertices.size() == 1)
        m_map->setCamera(m_vertices[0], 15);
    else if (!m_vertices.isEmpty())
        m_map->fitToPoints(m_vertices, 50, 18);
}

void PolygonVertexMap::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change event can arrive before the constructor has made the button, hence the test of
    // m_fit.
    if (m_fit && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        retranslate();
}

void PolygonVertexMap::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    m_fit->setToolTip(s(polygonTexts::fit));
    m_fit->setIcon(filledButtonIconOf(materialIcon::zoomOutMap, theme.scheme, 20));
    const TextPair labels[] = {polygonTexts::first, polygonTexts::middle, polygonTexts::last};
    for (qsizetype i = 0; i < m_legendLabels.size(); ++i) {
        QLabel* label = m_legendLabels[i];
        // Shortened from the full text each time, not from what the label shows, so a name cut in
        // one language does not stay cut in the next.
        label->setText(label->fontMetrics().elidedText(s(labels[i]), Qt::ElideRight, 96));
    }
    QColor ground = theme.scheme.surface;
    ground.setAlphaF(0.9);
    setStyleSheetIfChanged(m_legend, u"QFrame#polygon-legend { background: %1; border-radius: 8px; }"_s.arg(cssColor(ground)));
}

void PolygonVertexMap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The legend's height depends on its texts and is needed for its top edge, so it is sized
    // before the move.
    m_legend->adjustSize();
    m_legend->move(16, m_map->height() - m_legend->height() - 16);
    // Above the map's own zoom buttons' corner: bottom right.
    m_fit->move(m_map->width() - m_fit->width() - 16, m_map->height() - m_fit->height() - 40);
}

} // namespace quorvane
