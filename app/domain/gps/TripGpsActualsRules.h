#pragma once

// The rules of a work order's GPS actuals that every area applies the same way: which stops bound
// the measured window, when a stored distance is believable, the fingerprint of the inputs a
// stored snapshot was computed from, and the snapshot row as it is read back. Pure functions of
// the work order, its links and the time the caller passes.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/gps/GpsTruckProviderLink.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace quorvane {

// 32-bit FNV-1a over the UTF-16 code units, as eight lower-case hex digits.
QString fnv1aHex32(QStringView text);

// --- the window of a work order (stop times without a zone are Sofia wall-clock times) ---

// A value as an instant: a zone-less value read as Sofia wall-clock time.
Instant actualsInstant(const Instant& value);
// Sofia wall-clock midnight starting the Sofia day of `value`, and the one after it.
Instant sofiaStartOfDay(const Instant& value);
Instant sofiaStartOfNextDay(const Instant& value);

bool isCompletedWorkOrder(const Trip& trip);
// Loading, midpoint and unloading stops by planned time.
QList<TripActivity> timedActivities(const Trip& trip);
std::optional<Instant> plannedWindowStart(const Trip& trip);
std::optional<Instant> plannedWindowEnd(const Trip& trip);
// A GPS-confirmed arrival; the completion time when it lies within 30 minutes of it.
std::optional<Instant> effectiveArrivalTime(const TripActivity& stop);
std::optional<Instant> firstGpsConfirmedLoadingArrival(const Trip& trip);
std::optional<Instant> lastEffectiveArrival(const Trip& trip);
// The effective arrival of the last loading, midpoint or unloading stop of the list.
std::optional<Instant> lastRouteStopArrival(const Trip& trip);
// From the first GPS-confirmed loading arrival to the effective arrival of the last loading,
// midpoint or unloading stop of the list, as UTC instants; none when either is missing or the
// end is not after the start.
std::optional<std::pair<Instant, Instant>> confirmedArrivalWindow(const Trip& trip);
Instant actualsWindowStart(const Trip& trip);
Instant actualsWindowEnd(const Trip& trip, const Instant& fallback);
// The first loading arrival is GPS-confirmed, and after the cut-over the last timed stop has an
// effective arrival (before it: any stop).
bool hasGpsConfirmedEndpoints(const Trip& trip);
bool hasConfirmedArrivalsForWindow(const Trip& trip);
// Some stop with a position, of kind loading, midpoint or unloading and planned by `reference`,
// still waits for its GPS arrival: none confirmed, or not from GPS, or a completed stop whose
// completion is missing or is not its effective arrival. A GPS-confirmed open stop waits for
// nothing.
bool needsArrivalSync(const Trip& trip, const Instant& reference);
// The work order starts (Sofia wall time) on or after 1 November 2026, 00:00: it is measured by
// the stop probe.
bool isOnOrAfterActualsCutover(const Trip& trip);

// --- arrivals in a track (samples by time) ---

struct ArrivalNearPointResult {
    bool found = false;
    std::optional<Instant> stayStartedAt;
    std::optional<Instant> stayConfirmedAt;
    std::optional<double> distanceMeters;
};
struct ArrivalAlongTrackResult {
    bool found = false;
    std::optional<Instant> arrivedAt;
    std::optional<double> distanceMeters;
};
// A stay of five minutes within `radiusMeters` of the stop.
ArrivalNearPointResult detectArrivalNearPoint(LatLng stop, const QList<GpsHistoryPoint>& samples, double radiusMeters);
// The first sample within the radius, else the first pass of a segment (at most 15 minutes and
// 30 km long) within it, at the time interpolated along the segment.
ArrivalAlongTrackResult detectArrivalAlongTrack(LatLng stop, const QList<GpsHistoryPoint>& samples, double radiusMeters);

// --- distances ---

// The source of a distance the stop probe measured over the truck's odometer.
inline const QString kGpsStopProbeDistanceSource = QStringLiteral("gps_odometer_stop_probe_v2_windowed");

// Planned kilometres: the total distance, else the stops' legs; 0 when not positive.
double plannedDistanceKm(const Trip& trip);
// A completed work order planned at 150 km or more must have driven 15 % of it and at most the
// plan plus max(45 %, 120 km); every other case is plausible.
bool checkActualDistancePlausibility(std::optional<double> actualMeters, const Trip& trip,
    std::optional<double> plannedKmOverride = std::nullopt);

// The stored distance is valid, plausible and measured by a method still trusted for the work
// order: the stop probe; an older windowed one only without timed stops; the oldest only while the
// last completion lies within 12 h of the window's end; none once both arrivals are confirmed.
bool hasCurrentActualDistance(const Trip& trip);
// Current, and not an odometer distance of a work order measured by the stop probe.
bool canReuseStoredActualDistance(const Trip& trip);

// --- the stored snapshot ---

// The fingerprint of the inputs of a work order's actuals with the links of its truck: its
// identity, stops, arrival settings and links; a completed work order's carries the planned km.
QString tripGpsInputFingerprint(const Trip& trip, const QList<GpsTruckProviderLink>& truckLinks);

inline constexpr int kTripGpsSnapshotVersion = 1;

// A driven route as the stores keep it: a JSON array of [latitude, longitude] pairs.
Json routePairsJson(const QList<QList<double>>& pairs);

// A row of trip_gps_snapshots as read back (the batch read carries only the polyline's second
// point, enough to tell whether there is one).
// Read by records::fromJson, every column leniently: a text or an object of another kind empty, a
// version of another kind 0 (a real cut to its whole part), a polyline that is no list none and
// its entries' numbers only, a second point there only as a list, a time that does not read none
// (a wall time Sofia's); a row that is no object all of these.
struct TripGpsSnapshot {
    QUORVANE_RECORD(TripGpsSnapshot,
        (QString) tripId,
        (QString) inputFingerprint,
        (int) snapshotVersion,
        (Json) distancePayload,
        (std::optional<QList<QList<double>>>) routePolyline,
        (bool) hasRoutePolyline,
        (std::optional<Instant>) routeWindowStartAt,
        (std::optional<Instant>) routeWindowEndAt,
        (std::optional<Instant>) expiresAt)

    struct VersionForm;
    struct PayloadForm;
    struct PolylineForm;
    struct SecondPointForm;
    struct TimeForm;
    template <typename Self = TripGpsSnapshot>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(tripId), QUORVANE_JSON_LENIENT(inputFingerprint),
            QUORVANE_JSON_FORM(snapshotVersion, VersionForm), QUORVANE_JSON_FORM(distancePayload, PayloadForm),
            QUORVANE_JSON_FORM(routePolyline, PolylineForm), QUORVANE_JSON_KEY(hasRoutePolyline, "second_point"),
            QUORVANE_JSON_FORM(hasRoutePolyline, SecondPointForm), QUORVANE_JSON_FORM(routeWindowStartAt, TimeForm),
            QUORVANE_JSON_FORM(routeWindowEndAt, TimeForm), QUORVANE_JSON_FORM(expiresAt, TimeForm)};
    }
    static TripGpsSnapshot jsonNotAnObject(const Json& row);
    static TripGpsSnapshot jsonDefaults();

    // Version 1 and the same inputs: equal, or a completed form whose identity part (or, against
    // an older plain fingerprint, whose base hash) agrees. The planned km never take part.
    bool matchesFingerprint(const QString& fingerprint) const;
    // The planned km a completed fingerprint carries; none for other forms.
    std::optional<double> plannedKmFromFingerprint() const;
};

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::TripGpsSnapshot)
