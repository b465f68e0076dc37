#pragma once

// The driven route of a completed work order, recorded after its completion: the track of its
// actuals window (stored points, else the truck's provider, whose points are kept for next time)
// becomes the route of its snapshot and of the work order itself. And the snapshot's refresh at a
// save.

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "routing/api/TripRouteArrivals.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Without a window end or start the work order's actuals window is taken. A track of fewer than
// two points records nothing; a failure propagates (the caller drops it).
QCoro::Task<void> captureTripGpsRoute(ProviderContainer& account, Trip trip, std::optional<Instant> queryEnd,
    std::optional<Instant> queryStart);

// At the save of a completed work order whose distance changed: its snapshot's older plain
// fingerprint becomes the completed form of the same inputs (the loaded work order's), with the
// links of its truck.
QCoro::Task<void> refreshTripGpsSnapshotFingerprint(ProviderContainer& account, Trip loaded);

// The arrivals a route fetch waits for: the work order's stops confirmed from its truck's GPS
// history by the account's arrival sync.
class AccountTripRouteArrivals final : public TripRouteArrivals {
public:
    explicit AccountTripRouteArrivals(ProviderContainer& account) : m_account(account) {}
    QCoro::Task<Trip> syncTripArrivalsFromGps(Trip trip) override;

private:
    ProviderContainer& m_account;
};

} // namespace quorvane
