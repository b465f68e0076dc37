#pragma once

// A truck's predicted arrival at the target stop of its work order, as the server computes and
// stores it (one row per work order, truck and target stop), and the lenient readers of its
// columns that the GPS provider readers and the card share.

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsEnums.h"

#include <QString>

#include <optional>

namespace quorvane {

// None stays none; anything else read as text as an ISO 8601 date-time; none when it does not parse.
std::optional<Instant> parseOptionalDateTime(const Json& value);
// None stays none; a whole number as it is, any other number truncated towards zero; anything
// else read as text as a whole number ("12.5" gives none).
std::optional<qint64> parseOptionalInt(const Json& value);

struct EtaPrediction {
    int targetActivityIndex = 0;
    std::optional<Instant> targetDeadlineAt;
    std::optional<Instant> predictedArrivalAt;
    std::optional<qint64> routeDistanceMeters;
    std::optional<qint64> trafficDelaySeconds;
    qint64 projectedBreakSeconds = 0;
    std::optional<qint64> marginSeconds;
    GpsEtaPredictionStatus status = GpsEtaPredictionStatus::unknown;
    std::optional<Json> details;
    Instant expiresAt;
    // What the truck still has to drive to the target, as the server last followed it; empty when
    // it stored none. Pairs that are not a valid latitude and longitude are left out.
    QList<LatLng> remainingRoute;

    // A row of gps_eta_predictions; `parsedAt` is the expiry of a row without one.
    static EtaPrediction fromJson(const Json& row, Instant parsedAt);
    // The stored deadline within 1000 ms of the expected one (false without a stored deadline).
    bool matchesDeadline(Instant expected) const;

    // A details key read as a number, as a flag (exactly true), or as text.
    std::optional<qint64> detailInt(const char* key) const;
    bool detailFlag(const char* key) const;
    std::optional<QString> detailText(const char* key) const;
};

// Which prediction a screen follows: the work order, its truck, the target stop and that stop's
// time as the caller resolves it.
struct EtaPredictionKey {
    std::optional<Instant> expectedDeadline;
    int targetActivityIndex = 0;
    QString tripId;
    QString truckId;
    friend bool operator==(const EtaPredictionKey&, const EtaPredictionKey&) = default;
};
size_t qHash(const EtaPredictionKey& key, size_t seed = 0);

// trip|truck|index|deadline in UTC with milliseconds (microseconds when not zero), or "no-deadline".
QString etaRefreshKey(const EtaPredictionKey& key);

// The live route's state the server stored with the prediction ("liveRouteStatus"); the saved plan
// when it stored none or a state this application does not know.
GpsRoutePreviewStatus liveRouteStatusOf(const EtaPrediction& prediction);

} // namespace quorvane
