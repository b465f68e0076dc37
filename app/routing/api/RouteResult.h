#pragma once

// The one model of a calculated truck route that every routing provider client returns and that
// the editor, the per-leg alternatives, the saved route snapshot, the maps and the toll estimates
// read. Distances are metres, times seconds, tolls EUR.

#include "core/models/LatLng.h"
#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/RoutingEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/RouteViolationTexts.h"

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

namespace quorvane {

// One stretch of a route: a GeoJSON LineString ([longitude, latitude] pairs) as JSON text, as the
// provider sent it.
struct RouteSegment {
    QUORVANE_RECORD(RouteSegment,
        (QString) geometry)
};

// A restriction the route runs into. Only type, message and waypointIndex are stored with the
// editor rows; the rest lives while the result does.
struct RouteViolation {
    QUORVANE_RECORD(RouteViolation,
        (QString) type,
        (QString) message,
        (std::optional<qint64>) waypointIndex,
        (std::optional<LatLng>) position,
        // The canonical JSON of the restriction, to recognise it on another route.
        (std::optional<QString>) signature,
        // Where the restriction zone holds the route's first or last stop.
        (std::optional<LatLng>) endpointPosition)

    // {"type", "message", "waypointIndex"}: a missing type is "UNKNOWN", a missing message the
    // type's generic text, an index that is no integer none; a value that is no object reads as
    // an unknown violation.
    static RouteViolation jsonNotAnObject(const Json& value);
    struct TypeForm;
    struct MessageForm;
    struct IndexForm;
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    template <typename Self = RouteViolation>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(type, TypeForm), QUORVANE_JSON_FORM(message, MessageForm),
            QUORVANE_JSON_FORM(waypointIndex, IndexForm), QUORVANE_JSON_SKIP(position), QUORVANE_JSON_SKIP(signature),
            QUORVANE_JSON_SKIP(endpointPosition)};
    }
};

// A stop of a leg that the route reaches at another position than the one asked for.
struct WaypointApproach {
    QUORVANE_RECORD(WaypointApproach,
        (qint64) waypointIndex, // 0: the leg's start, 1: its end
        (TruckRouteAccessKind) kind,
        (LatLng) requested,
        (LatLng) approach)

    // {"waypoint_index", "kind", "requested": [lat, lng], "approach": [lat, lng]}; FormatError
    // "Invalid access endpoint.", "Invalid access point." or "Invalid access coordinates.", an
    // ArgumentError for an unknown kind.
    struct EndForm;
    struct KindForm;
    struct PairForm;
    template <typename Self = WaypointApproach>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(waypointIndex, EndForm), QUORVANE_JSON_FORM(kind, KindForm),
            QUORVANE_JSON_FORM(requested, PairForm), QUORVANE_JSON_FORM(approach, PairForm)};
    }
};

// What RouteDetails::segmentPoints decoded last, kept with the texts it came from.
struct SegmentPointsMemo {
    QList<QString> geometries;
    QList<QList<LatLng>> points;
};

struct RouteDetails {
    QUORVANE_RECORD(RouteDetails,
        (qint64) distance,
        (qint64) travelTime,
        (QList<RouteSegment>) segments,
        (std::optional<double>) tollTotal,
        (std::optional<QMap<QString, double>>) tollsByCountry,
        (std::optional<qint64>) trafficDelay,
        (QList<RouteViolation>) violations)

    // The points of every segment, in order. Decoding a long route costs more than copying it, so
    // the decoded lists are kept and handed out again (as copies) while the segments hold the same
    // texts. Text that is not a GeoJSON LineString throws FormatError.
    QList<QList<LatLng>> segmentPoints() const;

    // Not part of the value: shared by copies of the details, refilled when the segments differ.
    mutable std::shared_ptr<const SegmentPointsMemo> segmentPointsMemo;
};

// The two ends of a leg between identical positions.
struct NoDrivingEnds {
    QUORVANE_RECORD(NoDrivingEnds,
        (LatLng) from,
        (LatLng) to)
};

struct RouteResult {
    QUORVANE_RECORD(RouteResult,
        (QList<WaypointApproach>) approaches,
        // Passed the comparison of two providers.
        (bool) verified,
        // Providers ("ptv", "tomtom") that did not answer in a comparison.
        (QList<QString>) unavailableProviders,
        (QString) routeId,
        (RouteDetails) details,
        (std::optional<double>) tollTotal,
        (std::optional<QMap<QString, double>>) tollsByCountry,
        (std::optional<QString>) guidedNavigation,
        (std::optional<QString>) provider,
        (std::optional<QString>) tollSource,
        (std::optional<QString>) tollError,
        // Set only on a no-driving section.
        (std::optional<NoDrivingEnds>) noDriving)

    // The joined segment points when the route is a usable drive between the first and the last
    // waypoint (within 1,000 m of each, gaps of at most 50 m between segments); else none.
    std::optional<QList<LatLng>> verifiedPolyline(const QList<LatLng>& waypoints) const;
    // Every segment's points in order (joints kept twice) when every segment has a line and each
    // starts within 25 m of the previous one's end; else none.
    std::optional<QList<LatLng>> continuousPolyline() const;
    // A via point that pulls this route onto `reference` where they part by more than 6 km.
    std::optional<RouteManipulationPoint> detourViaPoint(const QList<LatLng>& reference) const;

    bool isNoDrivingSection() const { return noDriving.has_value(); }
};

// The leg between two identical positions: no distance, no time, no tolls, and city-level
// approaches at the point for the ends that are city-level. ArgumentError "A no-driving section
// requires identical locations." unless both are the same valid coordinate.
RouteResult makeNoDrivingSection(LatLng from, LatLng to, bool fromCityLevel, bool toCityLevel);

// Whether `a` is a valid coordinate and `b` the very same.
bool isSameValidCoordinate(const std::optional<LatLng>& a, const std::optional<LatLng>& b);
// Not empty, and every point a valid coordinate.
bool isValidGeometry(const QList<LatLng>& points);


} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::RouteViolation)
QUORVANE_RECORD_JSON_EXTERN(quorvane::WaypointApproach)
