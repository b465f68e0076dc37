#pragma once

// The map matching and pricing of GPS history through the company's routing setting: PTV matches
// every track and prices its paths by route id; under the TomTom setting the track is snapped by
// TomTom too and PTV's paths count only when they follow TomTom's road. Route ids are priced only
// under the setting they were matched with, so a switch in between sends the range to its
// fallback (which the TomTom setting refuses).

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/PtvMapMatching.h"
#include "gps/planner/HistoryTolls.h"

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyRoutingClient;

class HistoryTrackMatcher {
public:
    static constexpr int kRouteIdCapacity = 256;

    // `client` must outlive the matcher.
    explicit HistoryTrackMatcher(CompanyRoutingClient& client);
    ~HistoryTrackMatcher();
    HistoryTrackMatcher(const HistoryTrackMatcher&) = delete;
    HistoryTrackMatcher& operator=(const HistoryTrackMatcher&) = delete;

    QCoro::Task<MatchedTrack> match(QList<TrackPosition> positions, PtvRequestBudget* budget = nullptr);
    // StateError "History toll calculation expired. Match the history again." for a route id not
    // matched under the current setting.
    QCoro::Task<RouteResult> priceRouteId(QString routeId, Instant departure, TruckVehicleProfile profile, PtvRequestBudget* budget = nullptr);
    QCoro::Task<RouteResult> priceWaypoints(Instant departure, TruckVehicleProfile profile, QList<LatLng> waypoints,
        PtvRequestBudget* budget = nullptr);

    int recordedRouteIds() const { return int(m_routeIds.size()); }

    // The service's functions over a shared matcher.
    static HistoryTollMatching matching(std::shared_ptr<HistoryTrackMatcher> matcher);

private:
    std::optional<CompanyRoutingSettings> recorded(const QString& routeId) const;

    CompanyRoutingClient& m_client;
    // Oldest first.
    QList<std::pair<QString, CompanyRoutingSettings>> m_routeIds;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The signed-in company's history toll service, its range cache kept for the account's life.
extern const Provider<HistoryTollService> historyTollServiceProvider;

} // namespace quorvane
