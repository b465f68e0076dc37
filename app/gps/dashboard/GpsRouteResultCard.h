#pragma once

// The quick route planner's result: tiles with the distance, duration, tolls, the estimated fuel
// and the traffic delay, the tolls and fuel together, where the fuel price came from, and the
// route's warnings. Made anew for every result; the planner's state stays the controller's.

#ifndef Q_MOC_RUN
#include "gps/planner/GpsRouteFuel.h"
#endif

#include "core/runtime/TextPair.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// A route's duration from its seconds, minutes rounded up: "45 min", "1 h 0 min" / "1 ч 0 мин".
QString gpsRouteDurationText(qint64 seconds, Language language);

// The planner's number formats in the interface language: "#,##0.0" and "#,##0.00".
QString gpsRouteNumber(double value, int decimals, Language language);

// "EUR 300.00" of the fuel the estimate prices (litres × price).
double gpsRouteFuelCost(const RouteFuelEstimate& estimate);

class GpsRouteResultCard : public QFrame {
public:
    // `retry` runs the whole calculation again (the planner's Calculate).
    GpsRouteResultCard(const GpsRoutePlannerResult& result, std::function<void()> retry, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    QList<QWidget*> m_tiles;
    QWidget* m_tileArea = nullptr;
};

// The route's warnings, one a line (the code's own text for a warning without a message), until
// "Close".
QCoro::Task<void> showRouteWarningsDialog(QWidget* context, QList<RouteViolation> warnings);

} // namespace quorvane
