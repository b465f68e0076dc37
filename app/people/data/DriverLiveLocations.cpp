#include "people/data/DriverLiveLocations.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "people/data/RowFields.h"

#include <cmath>

namespace quorvane {

namespace {

constexpr std::int64_t kFreshPastSeconds = 300;
constexpr std::int64_t kFreshFutureSeconds = 120;

} // namespace

bool DriverLiveLocation::hasPosition() const
{
    return enabled && latitude && longitude && std::isfinite(*latitude) && std::isfinite(*longitude)
        && std::abs(*latitude) <= 90 && std::abs(*longitude) <= 180 && capturedAt.has_value();
}

bool DriverLiveLocation::isFresh(Instant now) const
{
    if (!hasPosition())
        return false;
    const std::int64_t age = now.toUtc().microsSinceEpoch() - capturedAt->toUtc().microsSinceEpoch();
    return age <= kFreshPastSeconds * 1000000 && -age <= kFreshFutureSeconds * 1000000;
}

DriverLiveLocation DriverLiveLocation::fromJson(const Json& row)
{
    if (!row.is_object())
        throw FormatError(QStringLiteral("Unexpected driver location row"));
    DriverLiveLocation location;
    location.workerId = requiredRowText(row, "worker_id", "Driver location");
    location.workerName = requiredRowText(row, "worker_name", "Driver location");
    location.enabled = rowFlag(row, "enabled");
    location.latitude = optionalRowNumber(row, "latitude", "Driver location");
    location.longitude = optionalRowNumber(row, "longitude", "Driver location");
    location.accuracyMeters = optionalRowNumber(row, "accuracy_meters", "Driver location");
    location.capturedAt = optionalRowInstant(row, "captured_at");
    location.receivedAt = optionalRowInstant(row, "received_at");
    return location;
}

QList<DriverLiveLocation> driverLiveLocationsFrom(const Json& reply)
{
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Unexpected driver locations response"));
    QList<DriverLiveLocation> rows;
    for (const Json& row : reply)
        rows.append(DriverLiveLocation::fromJson(row));
    return rows;
}

QCoro::Task<QList<DriverLiveLocation>> loadDriverLiveLocations(BackendClient& client)
{
    auto query = client.rpc(QStringLiteral("get_driver_live_locations"));
    const Json reply = co_await query.execute();
    co_return driverLiveLocationsFrom(reply);
}

} // namespace quorvane
