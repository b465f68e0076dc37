#pragma once

// A truck tied to a GPS vehicle of a signed-in account whose history answers each day with two
// points (412,000 km at 08:00, 412,345 km at 18:00 in Bulgaria), for the odometer lookups of the fleet tests.

#include "core/util/SofiaTime.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "fleet/api/FleetGpsLinks.h"

#include <QDateTime>
#include <QStringList>

namespace quorvane {
namespace fleettest {

using namespace Qt::StringLiterals;

inline GpsHistoryPoint pointAt(QDate day, QTime time, std::optional<double> odometer)
{
    GpsHistoryPoint point;
    point.happens = Instant::fromDateTime(QDateTime(day, time, Qt::LocalTime));
    point.cbKmmeter = odometer;
    return point;
}

// The truck's GPS vehicle on a signed-in account; each day's history read answers its points.
class DayHistory final : public GpsAccountRegistry {
public:
    bool hasClientForAccount(const QString& accountId) const override { return accountId == u"acc-1"_s; }
    QCoro::Task<void> signInRememberedAccounts() override { co_return; }
    QCoro::Task<QList<GpsHistoryPoint>> history(QString accountId, QString vehicleId, Instant from, Instant to) override
    {
        reads.append(accountId + u' ' + vehicleId + u' ' + from.toIsoUtc() + u' ' + to.toIsoUtc());
        // Answered in UTC, as the providers answer: 08:00 and 18:00 of the Bulgarian day.
        const QDate day = sofiaCalendarDay(from);
        const auto utcPoint = [day](QTime time, double odometer) {
            GpsHistoryPoint point = pointAt(day, time, odometer);
            point.happens = sofiaWallTimeToUtc(point.happens);
            return point;
        };
        co_return QList<GpsHistoryPoint>{utcPoint(QTime(8, 0), 412000), utcPoint(QTime(18, 0), 412345)};
    }
    QStringList reads;
};

class LinkedTruck final : public FleetGpsLinks {
public:
    explicit LinkedTruck(QString truckId) : m_truckId(std::move(truckId)) {}
    QHash<QString, FleetTruckGpsLink> linksOfTrucks(Ref&, const QList<Truck>& trucks) const override
    {
        QHash<QString, FleetTruckGpsLink> links;
        for (const Truck& truck : trucks) {
            if (truck.id != m_truckId)
                continue;
            GpsVehicle vehicle;
            vehicle.id = u"veh-7"_s;
            vehicle.plate = truck.plateNumber;
            vehicle.accountId = u"acc-1"_s;
            links.insert(truck.id, FleetTruckGpsLink{vehicle, FleetGpsLinkSource::persisted, u"RangeGPS"_s, u"Main"_s});
        }
        return links;
    }

private:
    QString m_truckId;
};

} // namespace fleettest
} // namespace quorvane
