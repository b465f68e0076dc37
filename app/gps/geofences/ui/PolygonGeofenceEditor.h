#pragma once

// The editors of the page "/gps/geofences/polygon/:id" (PolygonGeofencePage): the vertices of one
// polygon geofence on the map, added by a tap, moved by a drag and removed by a long press (a
// polygon keeps three), and saved in their order with everything else of the geofence as it was
// read.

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
class PolygonVertexMap;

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

} // namespace quorvane
