#pragma once

// The last position each driver's phone reported, as the backend shows it to the company's
// dispatchers, with the tests of a usable and a recent position.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// One row of get_driver_live_locations (records::fromJson, compiled once in
// DriverLiveLocations.cpp): FormatError for a missing or non-text id or name ("Driver location
// without worker_id"), or a coordinate or accuracy that is not a number ("Driver location with a
// non-numeric latitude"); the flag only as a truth value, the times only as readable texts, else
// off and none.
struct DriverLiveLocation {
    QUORVANE_RECORD(DriverLiveLocation,
        (QString) workerId,
        (QString) workerName,
        (bool) enabled,
        (std::optional<double>) latitude,
        (std::optional<double>) longitude,
        (std::optional<double>) accuracyMeters,
        (std::optional<Instant>) capturedAt,
        (std::optional<Instant>) receivedAt)

    // Sharing on, finite coordinates within ±90 / ±180, and a capture time.
    bool hasPosition() const;
    // A position captured at most 300 s before and at most 120 s after `now`.
    bool isFresh(Instant now) const;

    template <typename Self = DriverLiveLocation>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(enabled), QUORVANE_JSON_LENIENT(capturedAt),
            QUORVANE_JSON_LENIENT(receivedAt)};
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    [[noreturn]] static void jsonNotAnObject(const Json& row);
};

QList<DriverLiveLocation> driverLiveLocationsFrom(const Json& reply);

QCoro::Task<QList<DriverLiveLocation>> loadDriverLiveLocations(BackendClient& client);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::DriverLiveLocation)
