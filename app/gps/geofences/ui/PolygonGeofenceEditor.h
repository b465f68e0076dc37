#pragma once

// The page "/gps/geofences/polygon/:id": the vertices of one polygon geofence on the map, added by
// a tap, moved by a drag and removed by a long press (a polygon keeps three), and saved in their
// order with everything else of the geofence as it was read.

#ifndef Q_MOC_RUN
#include "core/ui/WebMercator.h"
#include "domain/catalogue/GpsRecords.h"
#endif

#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace quorvane {

class MapTileSource;
class ProviderContainer;
class TileMapWidget;

// The map of the vertices: the polygon from three vertices, the open path from two, one numbered
// marker each (the first green, the last red, the others blue) and a legend. It owns no vertices:
// each gesture is a request that the editor grants by passing the new list.
class PolygonVertexMap : public QWidget {
    Q_OBJECT
public:
    PolygonVertexMap(MapTileSource& tiles, QWidget* parent = nullptr);

    void setVertices(const QList<webMercator::GeoPoint>& vertices);
    void fitToVertices();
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

class PolygonGeofenceEditor : public QWidget {
    Q_OBJECT
public:
    PolygonGeofenceEditor(ProviderContainer& account, QString geofenceId, std::function<void()> goBack, QWidget* parent = nullptr);

    const QList<webMercator::GeoPoint>& vertices() const { return m_vertices; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> loadPolygonGeofence();
    QCoro::Task<void> savePolygonGeofence();
    QCoro::Task<void> clearAll();
    void removeVertex(int index);
    void showState();
    void retranslate();
    void message(const QString& text, bool error);

    ProviderContainer& m_account;
    QString m_id;
    std::function<void()> m_goBack;
    std::optional<Geofence> m_loaded;
    QList<webMercator::GeoPoint> m_vertices;
    bool m_loading = true;
    bool m_saving = false;
    std::optional<QString> m_error;

    QPushButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_save = nullptr;
    QStackedWidget* m_body = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_errorText = nullptr;
    QPushButton* m_errorBack = nullptr;
    QLabel* m_hint = nullptr;
    PolygonVertexMap* m_vertexMap = nullptr;
};

} // namespace quorvane
