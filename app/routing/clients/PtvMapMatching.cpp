/*
 * Writes truck positions as JSON for PTV's map matching, turns a matched track from PTV into
 * paths, geometry and positions, and judges whether that track may stand for what was submitted.
 * matchedTrackFromPtv hands the parts to the smaller parsers, which throw FormatError on a member
 * of the wrong kind. ptvMatchQualityIssues then takes the parsed track with the submitted
 * positions and throws StateError at the first rule broken. The two position lists are tied
 * together by index alone, so the parser keeps a slot for unmatched positions too.
 */
#include "routing/api/PtvMapMatching.h"

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "routing/api/RouteGeometry.h"

#include <cmath>
#include <limits>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace ptv_map_matching {

double number(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        throw FormatError(u"PTV matched track: \"%1\" is not a number."_s.arg(QLatin1String(name)));
    return it->get<double>();
}

// Absent and null both read as 0. A path without an end index therefore ends at 0, which
// ptvMatchQualityIssues refuses because its start is not below its end.
int optionalInteger(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return 0;
    if (!it->is_number_integer())
        throw FormatError(u"PTV matched track: \"%1\" is not an integer."_s.arg(QLatin1String(name)));
    // Read in 64 bits first, so that a value such as 3000000000 is refused here instead of being
    // cut down by the conversion to int.
    const qint64 value = it->get<qint64>();
    if (value < 0 || value > std::numeric_limits<int>::max())
        throw FormatError(u"PTV matched track: \"%1\" is out of range."_s.arg(QLatin1String(name)));
    return int(value);
}

const Json* arrayMember(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw FormatError(u"PTV matched track: \"%1\" is not a list."_s.arg(QLatin1String(name)));
    return &*it;
}

// Adds to `out` in the order of the document, so the lines of a collection run together into one
// list with no mark between them. Kinds other than the two handled here add nothing and raise no
// error.
void appendGeometry(const Json& geometry, QList<LatLng>& out, int depth)
{
    // A collection nested without end is refused rather than followed.
    if (!geometry.is_object() || depth > 8)
        return;
    const auto type = geometry.find("type");
    if (type == geometry.end() || !type->is_string())
        return;
    const std::string kind = type->get<std::string>();
    if (kind == "GeometryCollection") {
        if (const Json* members = arrayMember(geometry, "geometries")) {
            for (const Json& member : *members)
                appendGeometry(member, out, depth + 1);
        }
    } else if (kind == "LineString") {
        if (const Json* coordinates = arrayMember(geometry, "coordinates")) {
            for (const Json& pair : *coordinates) {
                if (!pair.is_array() || pair.size() < 2 || !pair[0].is_number() || !pair[1].is_number())
                    throw FormatError(u"PTV matched track: a coordinate is not a [longitude, latitude] pair."_s);
                // GeoJSON puts the longitude first: [13.4, 52.5] becomes latitude 52.5, longitude
                // 13.4.
                out.append(LatLng{pair[1].get<double>(), pair[0].get<double>()});
            }
        }
    }
}

} // namespace ptv_map_matching

Json ptvTrackPositionJson(const TrackPosition& position)
{
    Json out{{"latitude", position.latitude}, {"longitude", position.longitude}};
    if (position.heading && std::isfinite(*position.heading)) {
        // Brings the heading into 0 up to but not including 360: 725 becomes 5, and -10, whose
        // sign fmod keeps, becomes 350.
        double heading = std::fmod(*position.heading, 360.0);
        if (heading < 0)
            heading += 360.0;
        // fmod of a value a hair under 0 can round up to 360 itself.
        if (heading >= 360.0)
            heading = 0;
        out["heading"] = heading;
    }
    if (position.timestamp)
        out["timestamp"] = position.timestamp->toUtc().toIsoUtc();
    return out;
}

// The geometry may come as a JSON object or as a text that holds one. Anything that does not lead
// to an object gives an empty list, which the quality check later refuses as incomplete.
QList<LatLng> geoJsonGeometryPoints(const Json& geometry)
{
    QList<LatLng> out;
    if (geometry.is_string()) {
        const Json decoded = parseJsonOrDiscarded(QByteArray::fromStdString(geometry.get<std::string>()));
        ptv_map_matching::appendGeometry(decoded, out, 0);
    } else {
        ptv_map_matching::appendGeometry(geometry, out, 0);
    }
    return out;
}

std::optional<LatLng> parsePtvMatchedPosition(const Json& entry)
{
    if (!entry.is_object())
        throw FormatError(u"PTV matched track: a track position is not an object."_s);
    const auto type = entry.find("matchType");
    // Coordinates are demanded of a successful match only; an entry of another match type may lack
    // them.
    if (type == entry.end() || !type->is_string() || type->get<std::string>() != "MATCH_SUCCESSFUL")
        return std::nullopt;
    return LatLng{ptv_map_matching::number(entry, "latitude"), ptv_map_matching::number(entry, "longitude")};
}

MatchedTrackPath parsePtvMatchedPath(const Json& entry)
{
    if (!entry.is_object())
        throw FormatError(u"PTV matched track: a path is not an object."_s);
    MatchedTrackPath path;
    path.startIndex = ptv_map_matching::optionalInteger(entry, "startTrackPositionIndex");
    path.endIndex = ptv_map_matching::optionalInteger(entry, "endTrackPositionIndex");
    // Read for its kind only: a path's length is not kept.
    if (const auto distance = entry.find("distance"); distance != entry.end() && !distance->is_null() && !distance->is_number())
        throw FormatError(u"PTV matched track: \"distance\" is not a number."_s);
    if (const auto id = entry.find("routeId"); id != entry.end() && !id->is_null()) {
        if (!id->is_string())
            throw FormatError(u"PTV matched track: \"routeId\" is not a text."_s);
        path.routeId = id->get<QString>();
    }
    return path;
}

MatchedTrack matchedTrackFromPtv(const Json& matchedTrack)
{
    MatchedTrack track;
    if (const Json* paths = ptv_map_matching::arrayMember(matchedTrack, "paths")) {
        for (const Json& entry : *paths)
            track.paths.append(parsePtvMatchedPath(entry));
    }
    if (const auto geometry = matchedTrack.find("geometry"); geometry != matchedTrack.end())
        track.geometry = geoJsonGeometryPoints(*geometry);
    if (const Json* positions = ptv_map_matching::arrayMember(matchedTrack, "trackPositions")) {
        int index = 0;
        for (const Json& entry : *positions) {
            // An unmatched position is appended as an empty optional, which keeps index j here
            // equal to index j of the submitted positions. The call also throws for an entry that
            // is not an object, so the lookup below can rely on one.
            track.positions.append(parsePtvMatchedPosition(entry));
            const auto type = entry.find("matchType");
            if (type != entry.end() && type->is_string() && type->get<std::string>() == "NOT_CONSIDERED")
                track.notConsidered.insert(index);
            ++index;
        }
    }
    return track;
}

// Returns normally when the track is acceptable. `strict` forgives a single position PTV left out
// between two matched ones, but also compares the whole geometry; `reference` has an effect only
// then.
void ptvMatchQualityIssues(const MatchedTrack& track, const QList<TrackPosition>& positions, bool strict,
    const std::optional<QList<LatLng>>& reference)
{
    const qsizetype n = positions.size();
    // Equal sizes are what allow the loops below to use one index for both lists.
    if (track.paths.isEmpty() || track.positions.size() != n || track.geometry.size() < 2)
        throw StateError(u"Incomplete matched route."_s);
    // Paths must form a chain from the first position to the last, each starting at the index
    // where the one before ended. With five positions, 0-2 and 2-4 pass, as 4 + 1 = 5; 0-2 and 3-4
    // leave a gap.
    qsizetype expected = 0;
    for (const MatchedTrackPath& path : track.paths) {
        if (!path.routeId || path.routeId->isEmpty() || path.startIndex != expected || path.startIndex >= path.endIndex
            || path.endIndex >= n)
            throw StateError(u"Matched route contains gaps."_s);
        expected = path.endIndex;
    }
    if (expected + 1 != n)
        throw StateError(u"Matched route does not cover every position."_s);
    const auto submitted = [&](qsizetype j) { return LatLng{positions[j].latitude, positions[j].longitude}; };
    for (qsizetype j = 0; j < n; ++j) {
        if (const std::optional<LatLng>& matched = track.positions[j]) {
            // Written as a negated "at most 40 m" so that a distance that is not a number is
            // refused as well.
            if (!(vincentyDistanceMeters(submitted(j), *matched) <= 40))
                throw StateError(u"PTV matched a different road corridor."_s);
            continue;
        }
        // The bounds on j come before the neighbours are read, so the first and last position can
        // never be forgiven. Both neighbours need a match within 60 m of the submitted point,
        // which also rules out two skipped positions in a row.
        const bool skippedInside = strict && track.notConsidered.contains(int(j)) && j > 0 && j + 1 < n && track.positions[j - 1]
            && track.positions[j + 1] && vincentyDistanceMeters(submitted(j), *track.positions[j - 1]) <= 60
            && vincentyDistanceMeters(submitted(j), *track.positions[j + 1]) <= 60;
        if (!skippedInside)
            throw StateError(u"Incomplete matched route positions."_s);
    }
    if (!strict)
        return;
    // Without a reference, the submitted positions themselves serve as the line the matched
    // geometry has to follow.
    QList<LatLng> compared;
    if (reference) {
        compared = *reference;
    } else {
        compared.reserve(n);
        for (qsizetype j = 0; j < n; ++j)
            compared.append(submitted(j));
    }
    if (!isSameRouteGeometry(compared, track.geometry))
        throw StateError(u"PTV geometry differs from the selected route."_s);
}

} // namespace quorvane
