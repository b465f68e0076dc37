#pragma once

// One estimate of a planned route (distance, driving time, tolls, ...) as a tile.

#ifndef Q_MOC_RUN
#include "work_orders/api/PlannedRouteBreakdown.h"
#include "work_orders/api/RouteLegTexts.h"
#include "work_orders/api/RouteDraftState.h"
#endif

#include <QFrame>
#include <QPointer>
#include <optional>

namespace quorvane {

// A compact estimate of the whole route (no from-stop) or of one leg: title, distance and driving
// time, and the toll when it is known.
class RouteEstimateTile : public QFrame {
    Q_OBJECT
public:
    struct Estimate {
        std::optional<double> distanceMeters;
        std::optional<qint64> drivingSeconds;
        std::optional<double> tollEuro;
        friend bool operator==(const Estimate&, const Estimate&) = default;
    };
    RouteEstimateTile(Estimate estimate, std::optional<int> fromStop, QWidget* parent = nullptr);
    // Shows another estimate of the same leg (or of the whole route); an equal one changes nothing.
    void setEstimate(Estimate estimate);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    Estimate m_estimate;
    std::optional<int> m_fromStop;
    QPointer<QWidget> m_body;
};

} // namespace quorvane
