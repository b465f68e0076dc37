#pragma once

// The "hybrid" routing setting: PTV and TomTom are asked at the same time for the same truck,
// stops and departure, and only routes of a group in which both providers start and end at the
// same places are offered. A provider that is only unavailable (rate limit, time-out, HTTP
// 401/403/429/5xx) leaves the other's routes, marked with the missing provider, unless a stop
// demands both; a restriction at the first or last stop ends the comparison at once.

#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"

#include <QList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class HybridRoutingClient {
public:
    // Each provider's routes for the stops (PTV and TomTom in production).
    using ProviderRoutes
        = std::function<QCoro::Task<QList<RouteResult>>(TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>, bool)>;

    HybridRoutingClient(ProviderRoutes ptv, ProviderRoutes tomTom);

    // Best first (departing now without `departure`): at most 4 routes with alternatives, else 1. FormatError "Two route stops are
    // required."; StateError "hybrid_routing_unavailable"; EndpointAccessException.
    QCoro::Task<QList<RouteResult>> calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
        std::optional<Instant> departure = std::nullopt, bool needAlternatives = true);
    QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to, std::optional<Instant> departure,
        bool bothProviders);

private:
    ProviderRoutes m_ptv;
    ProviderRoutes m_tomTom;
};

// An error that only says the provider cannot answer now.
bool isRoutingUnavailableError(std::exception_ptr error);

} // namespace quorvane
