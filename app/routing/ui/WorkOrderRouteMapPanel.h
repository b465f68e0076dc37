#pragma once

// The planned route of the work order being edited on the route map: the draft's stops and leg
// lines, the legs' alternatives and shaping, with a button that opens the same map over the whole
// window. Every choice on the map goes to the legs controller; the map follows the draft and the
// legs as they change.

#ifndef Q_MOC_RUN
#include "routing/ui/RouteMapView.h"
#endif

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace quorvane {

class RouteDraftController;
class RouteLegsController;

// 0 without delays or travel times; else by delay ÷ travel: under 5 % 1, under 15 % 2, else 3.
int routeTrafficLevel(const QList<ActivityFormRow>& rows);
// What the map shows of the draft and the legs.
RouteMapInputs workOrderRouteMapInputs(const RouteDraftController& draft, const RouteLegsController& legs);

class WorkOrderRouteMapPanel : public QWidget {
    Q_OBJECT
public:
    // Both controllers outlive the panel. `fullWindowButton`: the inline panel offers the map over
    // the whole window.
    WorkOrderRouteMapPanel(RouteDraftController& draft, RouteLegsController& legs, RouteMapView::Dependencies deps,
        bool fullWindowButton = true, QWidget* parent = nullptr);
    ~WorkOrderRouteMapPanel() override;

    RouteMapView* view() const { return m_view; }
    // Opens the map over the whole window ("Route Map" with a close button).
    QDialog* showFullWindow();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    RouteMapCallbacks callbacks();

    RouteDraftController& m_draft;
    RouteLegsController& m_legs;
    RouteMapView::Dependencies m_deps;
    RouteMapView* m_view = nullptr;
    QToolButton* m_fullWindow = nullptr;
    int m_draftListener = -1;
    int m_legsListener = -1;
};

} // namespace quorvane
