#pragma once

// The last position each driver's phone reported, as the backend shows it to the company's
// dispatchers, with the tests of a usable and a recent position.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct DriverLiveLocation {
    QString workerId;
    QString workerName;
    bool enabled = false;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> accuracyMeters;
    std::optional<Instant> capturedAt;
    std::optional<Instant> receivedAt;

    // Sharing on, finite coordinates within ±90 / ±180, and a capture time.
    bool hasPosition() const;
    // A position captured at most 300 s before and at most 120 s after `now`.
    bool isFresh(Instant now) const;

    // FormatError for a missing or non-text id or name, or a coordinate or accuracy that is not a
    // number.
    static DriverLiveLocation fromJson(const Json& row);
};

QList<DriverLiveLocation> driverLiveLocationsFrom(const Json& reply);

QCoro::Task<QList<DriverLiveLocation>> loadDriverLiveLocations(BackendClient& client);

} // namespace quorvane
