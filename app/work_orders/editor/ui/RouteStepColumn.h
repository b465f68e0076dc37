#pragma once

// The editor's route step: the stops above the route's own panel (the compact map on narrow
// windows), 12 px apart. The stops follow the customer chosen in the editor without a rebuild.

#include "work_orders/ui/TripStopsSection.h"

#include <QWidget>

#include <memory>

namespace quorvane {

class ProviderSubscription;

class RouteStepColumn : public QWidget {
public:
    // `routePanel` may be null (no route module).
    RouteStepColumn(ProviderContainer& account, TripStopsSectionInputs inputs, QWidget* routePanel, QWidget* parent = nullptr);
    ~RouteStepColumn() override;
    TripStopsSection* stops() const { return m_stops; }

private:
    TripStopsSection* m_stops = nullptr;
    std::unique_ptr<ProviderSubscription> m_customer;
};

} // namespace quorvane
