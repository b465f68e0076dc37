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

class QFrame;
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

// The editor from 600 px on: the app bar with the status chip, Clear All and Save Polygon, the
// hint above the map.
class PolygonGeofenceEditor : public QWidget {
    Q_OBJECT
public:
    PolygonGeofenceEditor(ProviderContainer& account, QString geofenceId, std::function<void()> goBack, QWidget* parent = nullptr);

    const QList<webMercator::GeoPoint>& vertices() const { return m_vertices; }

protected:
    // `narrow`: the layout below 600 px (MobilePolygonGeofenceEditor).
    PolygonGeofenceEditor(ProviderContainer& account, QString geofenceId, std::function<void()> goBack, bool narrow,
        QWidget* parent);
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void undoLast();
    void placeOverlays();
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

    // The narrow layout's own: the hint card over the map and the column of round buttons.
    bool m_narrow = false;
    bool m_showHint = true;
    QFrame* m_hintCard = nullptr;
    QLabel* m_hintCardIcon = nullptr;
    QLabel* m_hintCardText = nullptr;
    QPushButton* m_hintClose = nullptr;
    QWidget* m_tools = nullptr;
    QPushButton* m_toolFit = nullptr;
    QPushButton* m_toolUndo = nullptr;
    QPushButton* m_toolClear = nullptr;
};

// The editor below 600 px: a close button, the vertex count and "Save" in the app bar; over the
// map a hint card until the first tap, and round buttons to fit, undo the last vertex and clear.
class MobilePolygonGeofenceEditor final : public PolygonGeofenceEditor {
    Q_OBJECT
public:
    MobilePolygonGeofenceEditor(ProviderContainer& account, QString geofenceId, std::function<void()> goBack,
        QWidget* parent = nullptr);
};

// The page "/gps/geofences/polygon/:id": the wide or the narrow editor by its width, made anew from
// the stored geofence when the width crosses 600 px.
class PolygonGeofencePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 600;

    PolygonGeofencePage(ProviderContainer& account, QString geofenceId, std::function<void()> goBack, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ProviderContainer& m_account;
    QString m_id;
    std::function<void()> m_goBack;
    PolygonGeofenceEditor* m_editor = nullptr;
    bool m_narrow = false;
};

} // namespace quorvane
