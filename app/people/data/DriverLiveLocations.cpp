#include "people/data/DriverLiveLocations.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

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
    const JsonReader columns(row);
    const JsonReader coordinates(row, [](const JsonReader::WrongKind& wrong) {
        throw FormatError(QStringLiteral("Driver location with a non-numeric ") +
                          QString::fromUtf8(wrong.key.data(), qsizetype(wrong.key.size())));
    });
    const auto required = [&](const char* key) {
        std::optional<QString> text = columns.text(key);
        if (!text)
            throw FormatError(QStringLiteral("Driver location without ") + QString::fromLatin1(key));
        return *std::move(text);
    };
    DriverLiveLocation location;
    location.workerId = required("worker_id");
    location.workerName = required("worker_name");
    location.enabled = columns.flagOr("enabled", false);
    location.latitude = coordinates.number("latitude");
    location.longitude = coordinates.number("longitude");
    location.accuracyMeters = coordinates.number("accuracy_meters");
    location.capturedAt = columns.instant("captured_at");
    location.receivedAt = columns.instant("received_at");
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
