#pragma once

// The transport dashboard's backend statistics: one call of a statistics procedure for a company,
// period, trucks and customers, kept a minute per set of arguments and asked again once after a
// passing failure; and the rows read leniently into the figures the dashboard holds.

#include "core/backend/BackendClient.h"
#include "core/runtime/Clock.h"
#include "core/runtime/Instant.h"
#include "core/util/TtlKeyedCache.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct TransportTripOverview {
    qint64 totalTrips = 0;
    qint64 activeTrips = 0;
    qint64 completedTrips = 0;
    qint64 inProgressTrips = 0;
    qint64 plannedTrips = 0;
    friend bool operator==(const TransportTripOverview&, const TransportTripOverview&) = default;
};

struct TransportFleetOverview {
    qint64 truckCount = 0;
    qint64 activeTruckCount = 0;
    double totalDistanceKm = 0;
};

struct TransportTopRoute {
    QString routeLabel;
    qint64 tripCount = 0;
};

struct TransportFleetUtilization {
    QString truckPlate;
    qint64 tripCount = 0;
    double totalRevenue = 0;
};

// The first row, or an empty overview.
TransportTripOverview tripOverviewFromRows(const Json& rows);
TransportFleetOverview fleetOverviewFromRows(const Json& rows);
QList<TransportTopRoute> topRoutesFromRows(const Json& rows);
QList<TransportFleetUtilization> fleetUtilizationFromRows(const Json& rows);

struct TransportStatisticsRequest {
    QString procedure;
    QString companyId;
    Instant start;
    Instant endExclusive;
    QSet<QString> truckIds;
    QSet<QString> customerIds;
    std::optional<int> limit;
};

class TransportStatisticsReader {
public:
    TransportStatisticsReader(BackendClient& client, const Clock& clock);

    // The procedure's rows (an array, a single row as one, nothing as none).
    QCoro::Task<Json> call(TransportStatisticsRequest request);
    // The arguments as sent: ids sorted, the period as UTC texts with "Z".
    static Json arguments(const TransportStatisticsRequest& request);
    void invalidate();

private:
    BackendClient& m_client;
    TtlKeyedCache<QString, Json> m_cache;
};

} // namespace quorvane
