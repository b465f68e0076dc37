/*
 * Tests set public fields, pass these objects to the code under test as its store, link repository
 * and account registry, then read the same fields back. What storePoints and storeRoute write is
 * what readPoints and readSnapshotRoute answer later, so one load can feed the next. Failures are
 * thrown inside coroutines and reach the caller when it awaits the task.
 */
#pragma once

// In-process GPS stores for tests: the points kept per work order, and one provider account
// whose track answers (or failures) the test sets, each call counted.

#include "partners/api/GpsLoadingVisitService.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace quorvane::testing {

class MemoryTripGpsHistory final : public TripGpsHistoryStore {
public:
    QHash<QString, QList<GpsHistoryPoint>> points;
    bool failReads = false;
    // Counts readPoints only; a snapshot lookup leaves it alone, so 0 after a load shows the
    // points were not read.
    int reads = 0;
    int stores = 0;

    QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> readPoints(QList<QString> tripIds) override
    {
        ++reads;
        if (failReads)
            throw std::runtime_error("stored points unreadable");
        QHash<QString, QList<GpsHistoryPoint>> out;
        // Ids without an entry are left out of the answer, not mapped to an empty list.
        for (const QString& id : tripIds)
            if (points.contains(id))
                out.insert(id, points.value(id));
        co_return out;
    }
    QCoro::Task<void> storePoints(QString tripId, QString, QList<GpsHistoryPoint> stored) override
    {
        ++stores;
        if (failStores)
            throw std::runtime_error("points not writable");
        // Appends without removing duplicates: storing the same 41 points twice leaves 82.
        points[tripId] += stored;
        co_return;
    }
    QCoro::Task<std::optional<TripGpsStoredRoute>> readSnapshotRoute(QString tripId, QString fingerprint) override
    {
        if (failReads)
            throw std::runtime_error("snapshot unreadable");
        const auto route = routes.constFind(tripId);
        // Another fingerprint answers like a missing route. The window is not compared here but
        // returned with the route.
        if (route == routes.cend() || route->fingerprint != fingerprint)
            co_return std::nullopt;
        co_return TripGpsStoredRoute{route->polyline, route->windowStart, route->windowEnd};
    }
    // The end comes before the start here, the reverse of StoredRoute; both are Instants, so a
    // swap would still compile.
    QCoro::Task<void> storeRoute(Instant, QString fingerprint, QList<QList<double>> polyline, Instant windowEnd,
        Instant windowStart, QString tripId) override
    {
        if (failStores)
            throw std::runtime_error("snapshot not writable");
        // Replaces the previous route, so each work order has one at most.
        routes.insert(tripId, StoredRoute{fingerprint, polyline, windowStart, windowEnd});
        co_return;
    }

    struct StoredRoute {
        QString fingerprint;
        QList<QList<double>> polyline;
        Instant windowStart;
        Instant windowEnd;
    };
    QHash<QString, StoredRoute> routes;
    bool failStores = false;
};

class OneGpsAccount final : public GpsFleetLinkRepository, public GpsAccountRegistry {
public:
    QString truckId;
    QList<GpsHistoryPoint> track;
    bool failHistory = false;
    int historyCalls = 0;
    // The link's provider, the enabled accounts, the accounts signed in, and each history read's
    // account and window.
    std::optional<GpsProvider> provider;
    QList<GpsAccount> accounts;
    // Matches the link's account below; without that id the link counts as signed out.
    QStringList signedIn{QStringLiteral("acc-1")};
    struct Asked {
        QString accountId;
        Instant from;
        Instant to;
    };
    QList<Asked> asked;
    // When set, each history read answers five seconds later on this clock.
    Clock* slowOn = nullptr;

    QCoro::Task<QList<GpsTruckProviderLink>> fetchTruckProviderLinks() override
    {
        GpsTruckProviderLink link;
        link.truckId = truckId;
        link.accountId = QStringLiteral("acc-1");
        link.vehicleId = QStringLiteral("veh-1");
        link.provider = provider;
        co_return QList<GpsTruckProviderLink>{link};
    }
    bool hasClientForAccount(const QString& accountId) const override { return signedIn.contains(accountId); }
    QList<GpsAccount> enabledAccounts() const override { return accounts; }
    QCoro::Task<void> signInRememberedAccounts() override { co_return; }
    // The window is recorded but does not filter: the whole track is answered, even points outside
    // it.
    QCoro::Task<QList<GpsHistoryPoint>> history(QString accountId, QString, Instant from, Instant to) override
    {
        ++historyCalls;
        asked.append(Asked{accountId, from, to});
        // Waits after counting but before reading failHistory and track, so changes made meanwhile
        // decide the answer.
        if (slowOn)
            co_await slowOn->sleep(std::chrono::seconds(5));
        if (failHistory)
            throw std::runtime_error("provider down");
        co_return track;
    }
};

} // namespace quorvane::testing
