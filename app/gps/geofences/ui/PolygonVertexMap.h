#pragma once

// The map of a polygon geofence's vertices, as its editor shows them.

#ifndef Q_MOC_RUN
#include "core/ui/WebMercator.h"
#endif

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvane {

class MapTileSource;
class TileMapWidget;

// The map of the vertices: the polygon from three vertices, the open path from two, one numbered
// marker each (the first green, the last red, the others blue) and a legend. It owns no vertices:
// each gesture is a request that the editor grants by passing the new list.
class PolygonVertexMap : public QWidget {
    Q_OBJECT
public:
    PolygonVertexMap(MapTileSource& tiles, QWidget* parent = nullptr);

    void setVertices(const QList<webMercator::GeoPoint>& vertices);
    void fitPolygonGeofenceCamera();
    // Without the legend and the fit button: the narrow editor has its own buttons.
    void setCompact(bool compact);
    TileMapWidget* map() const { return m_map; }

signals:
    void mapTapped(webMercator::GeoPoint at);
    void vertexMoved(int index, webMercator::GeoPoint to);
    void vertexRemoved(int index);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();

    TileMapWidget* m_map = nullptr;
    QPushButton* m_fit = nullptr;
    QWidget* m_legend = nullptr;
    QList<QLabel*> m_legendLabels;
    QList<webMercator::GeoPoint> m_vertices;
};

} // namespace quorvane
