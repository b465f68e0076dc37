#pragma once

// The map that shows a route's alternatives side by side for comparison.

#ifndef Q_MOC_RUN
#include "core/ui/TileMapWidget.h"
#include "core/ui/MapOverlays.h"
#include "core/ui/MapOverlaysSheet.h"
#include "routing/planning/RouteComparison.h"
#include "routing/planning/RouteMapModel.h"
#endif

#include "routing/ui/RouteMapView.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quorvane {

// A planned route beside the GPS path driven for it: the route map in comparison mode (planned
// line, dashed actual path, the worst points of the first five off-route sections), its legend,
// an optional trailing control, bottom element and message.
class RouteComparisonMap : public QWidget {
    Q_OBJECT
public:
    RouteComparisonMap(RouteMapView::Dependencies deps, QWidget* parent = nullptr);
    // Another work order (trip id) gets a fresh map; the same one updates the map it has.
    void setComparison(const RouteComparison& comparison, const QString& message = {}, QWidget* trailing = nullptr,
        QWidget* bottom = nullptr);
    RouteMapView* mapView() const { return m_view; }

    static RouteMapInputs inputsOf(const RouteComparison& comparison);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    RouteMapView::Dependencies m_deps;
    QString m_tripId;
    QString m_message;
    bool m_hasPlanned = false;
    bool m_hasActual = false;
    RouteMapView* m_view = nullptr;
    QVBoxLayout* m_column;
    QLabel* m_empty;
    QWidget* m_legendRow;
    QLabel* m_messageBox;
    QPointer<QWidget> m_trailing;
    QPointer<QWidget> m_bottom;
};

} // namespace quorvane
