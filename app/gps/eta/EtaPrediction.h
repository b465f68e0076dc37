#pragma once

// A truck's predicted arrival at the target stop of its work order, as the server computes and
// stores it (one row per work order, truck and target stop), and the lenient readers of its
// columns that the GPS provider readers and the card share.

#include "core/models/LatLng.h"
#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsEnums.h"

#include <QString>

#include <array>
#include <optional>

namespace quorvane {

// None stays none; anything else read as text as an ISO 8601 date-time; none when it does not parse.
std::optional<Instant> parseOptionalDateTime(const Json& value);
// None stays none; a whole number as it is, any other number truncated towards zero; anything
// else read as text as a whole number ("12.5" gives none).
std::optional<qint64> parseOptionalInt(const Json& value);

// A row of gps_eta_predictions (records::fromJson), every column read leniently: numbers from their
// text or cut to their whole part, times from their text, a status that is no stored value
// unknown, details that are no object none, and the details' distance where the column has none.
struct EtaPrediction {
    QUORVANE_RECORD(EtaPrediction,
        (int) targetActivityIndex,
        (std::optional<Instant>) targetDeadlineAt,
        (std::optional<Instant>) predictedArrivalAt,
        (std::optional<qint64>) routeDistanceMeters,
        (std::optional<qint64>) trafficDelaySeconds,
        (qint64) projectedBreakSeconds,
        (std::optional<qint64>) marginSeconds,
        (GpsEtaPredictionStatus) status,
        (std::optional<Json>) details,
        // As stored; a row without one is stale from the time it was read (staleAt).
        (std::optional<Instant>) expiresAt,
        // What the truck still has to drive to the target, as the server last followed it; empty
        // when it stored none. Pairs that are not a valid latitude and longitude are left out.
        (QList<LatLng>) remainingRoute,
        // When the row was read; set by its reader, never stored.
        (Instant) readAt)

    struct WholeForm;
    struct OptionalWholeForm;
    struct TimeForm;
    struct StatusForm;
    struct DetailsForm;
    struct RouteForm;
    template <typename Self = EtaPrediction>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(targetActivityIndex, WholeForm), QUORVANE_JSON_FORM(targetDeadlineAt, TimeForm),
            QUORVANE_JSON_FORM(predictedArrivalAt, TimeForm), QUORVANE_JSON_FORM(routeDistanceMeters, OptionalWholeForm),
            QUORVANE_JSON_FORM(trafficDelaySeconds, OptionalWholeForm), QUORVANE_JSON_FORM(projectedBreakSeconds, WholeForm),
            QUORVANE_JSON_FORM(marginSeconds, OptionalWholeForm), QUORVANE_JSON_FORM(status, StatusForm),
            QUORVANE_JSON_FORM(details, DetailsForm), QUORVANE_JSON_FORM(expiresAt, TimeForm),
            QUORVANE_JSON_FORM(remainingRoute, RouteForm), QUORVANE_JSON_SKIP(readAt)};
    }
    static EtaPrediction jsonDefaults();
    static EtaPrediction jsonNotAnObject(const Json& row);
    static void jsonAfterRead(EtaPrediction& prediction);

    // The stored expiry, else the time the row was read.
    Instant staleAt() const { return expiresAt.value_or(readAt); }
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

QUORVANE_RECORD_JSON_EXTERN(quorvane::EtaPrediction)
