#pragma once

// The GPS link, account and track stores of the loading-visit statistics, in memory: links per
// truck, accounts that are signed in or sign in on request, provider tracks per vehicle (or a
// failure), and stored points per work order. Every call is counted.

#include "partners/api/GpsLoadingVisitService.h"

#include <QHash>
#include <QSet>

#include <stdexcept>

namespace quorvane::testing {

class InMemoryGpsStores final : public GpsFleetLinkRepository, public GpsAccountRegistry, public TripGpsHistoryStore {
public:
    QList<GpsTruckProviderLink> links;
    QSet<QString> signedIn;
    // Accounts that a remembered sign-in signs in.
    QSet<QString> remembered;
    QHash<QString, QList<GpsHistoryPoint>> providerTracks; // by vehicle id
    QSet<QString> failingVehicles;
    QHash<QString, QList<GpsHistoryPoint>> stored; // by work-order id
    bool failStoredReads = false;

    int linkFetches = 0;
    int signIns = 0;
    QStringList historyAsks; // "<account>/<vehicle>"
    QList<int> readChunkSizes;
    QList<int> storeBatchSizes;

    QCoro::Task<QList<GpsTruckProviderLink>> fetchTruckProviderLinks() override
    {
        ++linkFetches;
        co_return QList<GpsTruckProviderLink>(links); // a copy: g++ 12 would move the member
    }
    bool hasClientForAccount(const QString& accountId) const override { return signedIn.contains(accountId); }
    QCoro::Task<void> signInRememberedAccounts() override
    {
        ++signIns;
        signedIn.unite(remembered);
        co_return;
    }
    QCoro::Task<QList<GpsHistoryPoint>> history(QString accountId, QString vehicleId, Instant, Instant) override
    {
        historyAsks.append(accountId + u'/' + vehicleId);
        if (failingVehicles.contains(vehicleId))
            throw std::runtime_error("provider failed");
        co_return signedIn.contains(accountId) ? providerTracks.value(vehicleId) : QList<GpsHistoryPoint>();
    }
    QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> readPoints(QList<QString> tripIds) override
    {
        readChunkSizes.append(int(tripIds.size()));
        if (failStoredReads)
            throw std::runtime_error("read failed");
        QHash<QString, QList<GpsHistoryPoint>> out;
        for (const QString& id : tripIds) {
            if (stored.contains(id))
                out.insert(id, stored.value(id));
        }
        co_return out;
    }
    QCoro::Task<void> storePoints(QString tripId, QString, QList<GpsHistoryPoint> points) override
    {
        storeBatchSizes.append(int(points.size()));
        stored[tripId].append(points);
        co_return;
    }
};

// The stores and a list of work orders as the account's providers.
inline std::vector<ProviderOverride> overrideLoadingVisitSources(std::shared_ptr<InMemoryGpsStores> stores,
    std::shared_ptr<QList<Trip>> trips)
{
    return {gpsFleetLinkRepositoryProvider.overrideWithValue(std::shared_ptr<GpsFleetLinkRepository>(stores)),
        gpsAccountRegistryProvider.overrideWithValue(std::shared_ptr<GpsAccountRegistry>(stores)),
        tripGpsHistoryStoreProvider.overrideWithValue(std::shared_ptr<TripGpsHistoryStore>(stores)),
        loadingVisitTripsProvider.overrideWithValue(LoadingVisitTripSource([trips](QString, Instant) -> QCoro::Task<QList<Trip>> {
            co_return *trips;
        }))};
}

} // namespace quorvane::testing
