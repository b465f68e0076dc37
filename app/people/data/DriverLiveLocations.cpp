/*
 * Loads the last reported position of each driver and decides whether it can be used and whether
 * it is recent. The reply must be an array; its rows are converted by the shared record code, and
 * a single unreadable row fails the whole load through the hooks here. The freshness test builds
 * on the position test, so a driver with sharing off is never fresh.
 */
#include "people/data/DriverLiveLocations.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"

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
    // Also guarantees that capturedAt holds a value before it is dereferenced below.
    if (!hasPosition())
        return false;
    const std::int64_t age = now.toUtc().microsSinceEpoch() - capturedAt->toUtc().microsSinceEpoch();
    // Compared in microseconds without rounding: an age of 300.5 s is too old. A capture 121 s
    // ahead of `now` has the age -121 s and fails the second test.
    return age <= kFreshPastSeconds * 1000000 && -age <= kFreshFutureSeconds * 1000000;
}

void DriverLiveLocation::jsonFailure(const records::RecordJsonException& failure)
{
    const QString column = QString::fromStdString(failure.path());
    // These three columns may be absent, so a failure there means a value of the wrong kind; a
    // failure in another column is worded as a missing one.
    if (column == u"latitude"_qs || column == u"longitude"_qs || column == u"accuracy_meters"_qs)
        throw FormatError(QStringLiteral("Driver location with a non-numeric ") + column);
    throw FormatError(QStringLiteral("Driver location without ") + column);
}

void DriverLiveLocation::jsonNotAnObject(const Json&)
{
    throw FormatError(QStringLiteral("Unexpected driver location row"));
}

QList<DriverLiveLocation> driverLiveLocationsFrom(const Json& reply)
{
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Unexpected driver locations response"));
    return records::listFromJson<DriverLiveLocation>(reply);
}

QCoro::Task<QList<DriverLiveLocation>> loadDriverLiveLocations(BackendClient& client)
{
    auto query = client.rpc(QStringLiteral("get_driver_live_locations"));
    const Json reply = co_await query.execute();
    co_return driverLiveLocationsFrom(reply);
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::DriverLiveLocation)
