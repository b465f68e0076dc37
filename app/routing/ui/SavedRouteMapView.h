#pragma once

// The planned route of a saved work order, read-only: the stored line and the numbered stops on
// the route map, beside (or, in narrow windows, on a second tab behind) a summary of distance,
// driving time and tolls with the stops and the legs between them.

#ifndef Q_MOC_RUN
#include "routing/planning/SavedRouteSummary.h"
#include "routing/ui/RouteMapView.h"
#endif

#include <QWidget>

class QLabel;
class QTabBar;
class QVBoxLayout;

namespace quorvane {

class SavedRouteSidePanel : public QWidget {
    Q_OBJECT
public:
    explicit SavedRouteSidePanel(Trip trip, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    Trip m_trip;
    SavedRouteSummary m_summary;
    QVBoxLayout* m_column;
};

class SavedRouteMapView : public QWidget {
    Q_OBJECT
public:
    // Side by side from this width on; the side panel is wide from kWidePanelFrom.
    static constexpr int kSideBySideFrom = 760;
    static constexpr int kWidePanelFrom = 960;

    SavedRouteMapView(Trip trip, RouteMapView::Dependencies deps, QWidget* parent = nullptr);

    const SavedRouteSummary& summary() const { return m_summary; }
    // None when no map is shown (neither a line nor a placed stop).
    RouteMapView* mapView() const { return m_map; }
    SavedRouteSidePanel* sidePanel() const { return m_side; }
    bool sideBySide() const { return m_sideBySide; }
    QTabBar* tabs() const { return m_tabs; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange();
    void retranslate();

    SavedRouteSummary m_summary;
    QWidget* m_mapArea;
    QLabel* m_noLine;
    RouteMapView* m_map = nullptr;
    SavedRouteSidePanel* m_side;
    QWidget* m_divider;
    QTabBar* m_tabs;
    bool m_sideBySide = false;
};

} // namespace quorvane
