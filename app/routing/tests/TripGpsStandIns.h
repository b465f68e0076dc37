#pragma once

// In-process GPS stores for tests: the points kept per work order, and one provider account
// whose track answers (or failures) the test sets, each call counted.

#include "partners/api/GpsLoadingVisitService.h"

#include <QHash>
#include <QList>
#include <QString>

#include <stdexcept>

namespace quorvane::testing {

class MemoryTripGpsHistory final : public TripGpsHistoryStore {
public:
    QHash<QString, QList<GpsHistoryPoint>> points;
    bool failReads = false;
    int reads = 0;
    int stores = 0;

    QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> readPoints(QList<QString> tripIds) override
    {
        ++reads;
        if (failReads)
            throw std::runtime_error("stored points unreadable");
        QHash<QString, QList<GpsHistoryPoint>> out;
        for (const QString& id : tripIds)
            if (points.contains(id))
                out.insert(id, points.value(id));
        co_return out;
    }
    QCoro::Task<void> storePoints(QString tripId, QString, QList<GpsHistoryPoint> stored) override
    {
        ++stores;
        points[tripId] += stored;
        co_return;
    }
};

class OneGpsAccount final : public GpsFleetLinkRepository, public GpsAccountRegistry {
public:
    QString truckId;
    QList<GpsHistoryPoint> track;
    bool failHistory = false;
    int historyCalls = 0;

    QCoro::Task<QList<GpsTruckProviderLink>> fetchTruckProviderLinks() override
    {
        GpsTruckProviderLink link;
        link.truckId = truckId;
        link.accountId = QStringLiteral("acc-1");
        link.vehicleId = QStringLiteral("veh-1");
        co_return QList<GpsTruckProviderLink>{link};
    }
    bool hasClientForAccount(const QString& accountId) const override { return accountId == QStringLiteral("acc-1"); }
    QCoro::Task<void> signInRememberedAccounts() override { co_return; }
    QCoro::Task<QList<GpsHistoryPoint>> history(QString, QString, Instant, Instant) override
    {
        ++historyCalls;
        if (failHistory)
            throw std::runtime_error("provider down");
        co_return track;
    }
};

} // namespace quorvane::testing
