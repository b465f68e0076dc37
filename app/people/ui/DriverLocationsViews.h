#pragma once

// The drivers' shared phone locations for dispatchers: the app-bar button, the dialog, and the view
// of a small map with one marker per located driver beside one card per driver.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "people/data/DriverLiveLocations.h"
#endif

#include <QToolButton>
#include <QWidget>

class QVBoxLayout;

namespace quorvane {

class TileMapWidget;

inline constexpr double kDriverLocationsInitialZoom = 12;
inline constexpr double kDriverLocationSelectedZoom = 13;

class DriverLocationsButton : public QToolButton {
    Q_OBJECT
public:
    DriverLocationsButton(PageContext context, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    PageContext m_context;
};

// The map and the cards of one list; the selection and the camera are kept while it lives.
class DriverLocationsView : public QWidget {
    Q_OBJECT
public:
    DriverLocationsView(PageContext context, QWidget* parent = nullptr);

    // Rebuilds the cards and markers for `rows`; "now" is read once per call.
    void setRows(QList<DriverLiveLocation> rows);
    void selectDriverLocation(const DriverLiveLocation& row);
    QString selectedWorkerId() const { return m_selected; }
    TileMapWidget* map() const { return m_map; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    PageContext m_context;
    QList<DriverLiveLocation> m_rows;
    QString m_selected;
    bool m_cameraPlaced = false;
    TileMapWidget* m_map;
    QVBoxLayout* m_cards;
    QWidget* m_mapFrame;
    bool m_rebuildPending = false;
};

} // namespace quorvane
