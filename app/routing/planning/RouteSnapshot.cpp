/*
 * Turns the activity rows, the truck profile and the leg options into a fingerprinted snapshot,
 * and a stored snapshot back into leg options. Each leg carries a fingerprint of the row data it
 * was built from; restoring computes it again from the current rows and gives up on the first
 * difference. RouteSnapshotMemo avoids rebuilding while nothing the snapshot reads has changed.
 * The JSON forms at the end reject a stored plan whose version, profile, legs or fingerprint has
 * the wrong shape, so the restoring code can rely on those kinds.
 */
#include "routing/planning/RouteSnapshot.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "routing/api/TruckProfileForms.h"
#include "routing/clients/PtvRouteParser.h"
#include "routing/clients/CanonicalJson.h"

#include <QDateTime>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace route_snapshot {

Json pointOrNull(const std::optional<LatLng>& point, bool latitude)
{
    if (!point)
        return nullptr;
    return latitude ? point->latitude : point->longitude;
}

// The appointment's own calendar fields, without a zone: "2026-12-19T08:30:00.000".
Json dateTimeText(const std::optional<Instant>& instant)
{
    if (!instant)
        return nullptr;
    // Digits below a millisecond are dropped, so they never change a fingerprint.
    const QDateTime fields = QDateTime::fromMSecsSinceEpoch(instant->microsSinceEpoch() / 1000, Qt::UTC);
    return fields.toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s);
}

// A busy or incomplete leg counts as absent, because its choice may still change. The pointer
// leads into `legs` and is valid only while that list is unchanged.
const RouteLegOptions* usableLeg(const QList<RouteLegOptions>& legs, int index)
{
    for (const RouteLegOptions& leg : legs) {
        if (leg.legIndex == index && leg.complete && !leg.busy)
            return &leg;
    }
    return nullptr;
}

} // namespace route_snapshot

// The parts are told apart by position alone. Changing their order, number or text form changes
// the fingerprint, and restoreLegOptions then refuses plans stored before the change.
QString legGeometryFingerprint(const ActivityFormRow& from, const ActivityFormRow& to)
{
    using namespace route_snapshot;
    Json parts = Json::array();
    // This element is added only when a row has something to put in it, so an ordinary leg's list
    // starts directly with the stop ids.
    if (from.isCityLevelLocation || to.isCityLevelLocation || !from.routeAccessToNext.isEmpty()) {
        Json approaches = Json::array();
        for (const Json& approach : from.routeAccessToNext)
            approaches.push_back(approach);
        parts.push_back(Json::array({from.isCityLevelLocation, to.isCityLevelLocation, approaches}));
    }
    parts.push_back(from.stopId);
    parts.push_back(to.stopId);
    parts.push_back(pointOrNull(from.location, true));
    parts.push_back(pointOrNull(from.location, false));
    parts.push_back(pointOrNull(to.location, true));
    parts.push_back(pointOrNull(to.location, false));
    parts.push_back(dateTimeText(from.dateTime));
    parts.push_back(dateTimeText(to.dateTime));
    // A missing line is written as null and an empty one as [], so the two give different
    // fingerprints.
    if (from.routePointsToNext) {
        Json points = Json::array();
        for (const QList<double>& p : *from.routePointsToNext)
            points.push_back(Json::array({p.value(0), p.value(1)}));
        parts.push_back(points);
    } else {
        parts.push_back(nullptr);
    }
    Json shaping = Json::array();
    // Unlike the line above, missing and empty shaping points both become [] and are the same to
    // the fingerprint.
    for (const RouteManipulationPoint& point : from.routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>{}))
        shaping.push_back(records::toJson(point));
    parts.push_back(shaping);
    return canonicalJsonFingerprint(parts);
}

// Writes one leg for each pair of neighbouring rows: three rows give legs 0 and 1, a single row
// gives none. A leg without usable options is still written, with alternative 0 and no navigation
// data, so that the leg count stays one below the row count, as restoreLegOptions requires.
RouteSnapshot buildRouteSnapshot(const QList<ActivityFormRow>& rows, const TruckVehicleProfile& profile,
    const QList<RouteLegOptions>& legs)
{
    RouteSnapshot snapshot;
    snapshot.schemaVersion = kRouteSnapshotSchemaVersion;
    snapshot.profile = profile;
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        const RouteLegOptions* leg = route_snapshot::usableLeg(legs, int(i));
        const RouteResult* chosen = leg ? leg->selectedRoute() : nullptr;
        Json object = Json::object();
        object["from_stop_id"] = rows[i].stopId;
        object["to_stop_id"] = rows[i + 1].stopId;
        object["geometry_fingerprint"] = legGeometryFingerprint(rows[i], rows[i + 1]);
        // The saved index goes first because a restored leg holds a single alternative. A plan
        // saved with alternative 2 comes back with one route and saved index 2; using the selected
        // index here would change the stored choice and the fingerprint.
        object["selected_alternative"] = leg ? leg->savedAlternativeIndex.value_or(leg->selectedIndex) : 0;
        object["guided_navigation_bcr"] = chosen && chosen->guidedNavigation ? Json(*chosen->guidedNavigation) : Json(nullptr);
        snapshot.legs.append(object);
    }
    Json legList = Json::array();
    for (const Json& leg : snapshot.legs)
        legList.push_back(leg);
    // The legs include their geometry fingerprints, so a moved stop or a changed appointment
    // changes this one too. The schema version is not part of it.
    snapshot.fingerprint = canonicalJsonFingerprint(Json::array({truckVehicleProfileToJson(profile), legList}));
    return snapshot;
}

// Returns the same object as the last call while the inputs match. Small values are compared as
// one JSON text, the long lines by their shared buffer. Whatever buildRouteSnapshot reads must
// also enter the key, the points or the choices here, or a change to it would return the old
// snapshot.
std::shared_ptr<const RouteSnapshot> RouteSnapshotMemo::snapshotFor(const QList<ActivityFormRow>& rows,
    const TruckVehicleProfile& profile, const QList<RouteLegOptions>& legs)
{
    using namespace route_snapshot;
    Json key = Json::array();
    key.push_back(truckVehicleProfileToJson(profile));
    QList<std::optional<QList<QList<double>>>> points;
    points.reserve(rows.size());
    for (const ActivityFormRow& row : rows) {
        Json entry = Json::array();
        entry.push_back(row.isCityLevelLocation);
        Json shaping = Json::array();
        for (const RouteManipulationPoint& point : row.routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>{}))
            shaping.push_back(records::toJson(point));
        // Null and [] are kept apart here though the fingerprint treats them alike; the difference
        // costs one rebuild at most.
        entry.push_back(row.routeManipulationPointsToNext ? shaping : Json(nullptr));
        entry.push_back(row.stopId);
        entry.push_back(pointOrNull(row.location, true));
        entry.push_back(pointOrNull(row.location, false));
        entry.push_back(dateTimeText(row.dateTime));
        Json access = Json::array();
        for (const Json& a : row.routeAccessToNext)
            access.push_back(a);
        entry.push_back(std::move(access));
        key.push_back(std::move(entry));
        // The copy shares the row's buffer. Holding it makes a later write to the row's list
        // detach to a new buffer, so an unchanged buffer means unchanged points.
        points.append(row.routePointsToNext);
    }
    // The leg the snapshot reads (a complete one, not waiting for a recalculation) and its choice.
    QList<std::optional<std::pair<QString, std::optional<QString>>>> chosen;
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        const RouteLegOptions* leg = usableLeg(legs, int(i));
        const RouteResult* route = leg ? leg->selectedRoute() : nullptr;
        key.push_back(leg ? Json(leg->savedAlternativeIndex.value_or(leg->selectedIndex)) : Json(0));
        // Tells a usable leg whose choice is 0 from a leg that is not usable, which also adds 0
        // above.
        key.push_back(leg != nullptr);
        chosen.append(route ? std::optional(std::pair(route->routeId, route->guidedNavigation)) : std::nullopt);
    }
    QString text = QString::fromStdString(key.dump());

    bool samePoints = m_snapshot && points.size() == m_points.size();
    for (qsizetype i = 0; samePoints && i < points.size(); ++i) {
        // No coordinates are compared: equal points in separate buffers count as changed and only
        // cause a rebuild. The has_value comparison comes first, so both sides are set when they
        // are dereferenced.
        samePoints = points[i].has_value() == m_points[i].has_value() && (!points[i] || points[i]->isSharedWith(*m_points[i]));
    }
    if (samePoints && text == m_key && chosen == m_chosen)
        return m_snapshot;
    m_key = std::move(text);
    m_points = std::move(points);
    m_chosen = std::move(chosen);
    m_snapshot = std::make_shared<const RouteSnapshot>(buildRouteSnapshot(rows, profile, legs));
    return m_snapshot;
}

void RouteSnapshot::jsonNotAnObject(const Json&)
{
    throw FormatError(u"Unsupported saved route plan"_s);
}

// Checks what the list form lets through, since that form accepts elements of any kind.
void RouteSnapshot::jsonAfterRead(RouteSnapshot& snapshot)
{
    for (const Json& leg : snapshot.legs) {
        if (!leg.is_object())
            throw FormatError(u"Saved route plan legs are not a list."_s);
        const auto selected = leg.find("selected_alternative");
        // A missing or null alternative passes and is restored as 0. A number with a fraction
        // part, even 2.0, is refused because JSON reads it as floating point.
        if (selected != leg.end() && !selected->is_null() && !selected->is_number_integer())
            throw FormatError(u"Saved route plan alternative is not a whole number."_s);
    }
}

// All or nothing: an empty list means that the stored plan does not fit these rows. The line,
// distance, times and tolls come from the rows; the stored leg adds only the chosen index and the
// navigation data.
QList<RouteLegOptions> RouteSnapshot::restoreLegOptions(const QList<ActivityFormRow>& rows) const
{
    if (rows.size() != legs.size() + 1)
        return {};
    QList<RouteLegOptions> restored;
    for (qsizetype i = 0; i < legs.size(); ++i) {
        const Json& leg = legs[i];
        const ActivityFormRow& from = rows[i];
        const ActivityFormRow& to = rows[i + 1];
        const auto stored = leg.find("geometry_fingerprint");
        // One changed input, such as an appointment a minute later, also discards the legs
        // restored before this one.
        if (stored == leg.end() || !stored->is_string() || stored->get<QString>() != legGeometryFingerprint(from, to))
            return {};
        RouteLegOptions options;
        options.legIndex = int(i);
        options.complete = true;
        // Handled before the check of the stored line, which a leg without driving does not need.
        if (isNoDrivingLeg(from, to)) {
            options.alternatives = {makeNoDrivingSection(*from.location, *to.location, from.isCityLevelLocation, to.isCityLevelLocation)};
            restored.append(options);
            continue;
        }
        if (!from.routePointsToNext || from.routePointsToNext->size() < 2)
            return {};
        Json coordinates = Json::array();
        // The rows hold latitude first and GeoJSON wants longitude first: [42.7, 23.3] becomes
        // [23.3, 42.7].
        for (const QList<double>& p : *from.routePointsToNext)
            coordinates.push_back(Json::array({p.value(1), p.value(0)}));
        Json line = Json::object();
        line["type"] = "LineString";
        line["coordinates"] = coordinates;
        Json description = Json::object();
        description["distance"] = qint64(std::llround(from.distanceToNext.value_or(0)));
        description["travelTime"] = from.timeToNext.value_or(0);
        if (from.trafficDelayToNext)
            description["trafficDelay"] = *from.trafficDelayToNext;
        // The line goes in as JSON text inside the JSON object, not as a nested object.
        description["polyline"] = line.dump();
        // The row's values are put in the shape of a PTV answer so that the same parser builds the
        // segments. Only distance, travel time and segments are taken from its result; the rest is
        // copied from the row.
        RouteDetails parsed = parsePtvRouteDetails(description);
        RouteResult route;
        route.details.distance = parsed.distance;
        route.details.travelTime = parsed.travelTime;
        route.details.segments = parsed.segments;
        route.details.trafficDelay = from.trafficDelayToNext;
        for (const Json& violation : from.routeViolationsToNext.value_or(QList<Json>{}))
            route.details.violations.append(records::fromJson<RouteViolation>(violation));
        route.tollTotal = from.tollCostToNext;
        route.tollsByCountry = from.tollsByCountry;
        route.tollSource = from.tollSourceToNext;
        route.tollError = from.tollErrorToNext;
        route.provider = from.routingProviderToNext;
        const auto navigation = leg.find("guided_navigation_bcr");
        if (navigation != leg.end() && navigation->is_string())
            route.guidedNavigation = navigation->get<QString>();
        // The chosen route is now the only alternative, at position 0, whatever its place was when
        // saved. Its former index is therefore kept apart and must not be used to index this list.
        options.alternatives = {route};
        const auto selected = leg.find("selected_alternative");
        options.savedAlternativeIndex = selected != leg.end() && selected->is_number_integer() ? selected->get<int>() : 0;
        options.shapePoints = from.routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>{});
        restored.append(options);
    }
    return restored;
}

} // namespace quorvane

namespace quorvane::records {

using namespace Qt::Literals::StringLiterals;

template <typename Dependent>
struct JsonForm<RouteSnapshot::VersionForm, Dependent> {
    static Json write(int) { return kRouteSnapshotSchemaVersion; }
    static void read(const Json& value, int& out)
    {
        // Compared as a double, so the version also matches when it was stored with a zero
        // fraction.
        if (!value.is_number() || value.get<double>() != double(kRouteSnapshotSchemaVersion))
            throw FormatError(u"Unsupported saved route plan"_s);
        out = kRouteSnapshotSchemaVersion;
    }
    [[noreturn]] static void absent(int&) { throw FormatError(u"Unsupported saved route plan"_s); }
};

// The profile as routing stores it; its members each default to the standard profile's.
template <typename Dependent>
struct JsonForm<RouteSnapshot::ConfigurationForm, Dependent> {
    static Json write(const TruckVehicleProfile& profile) { return truckVehicleProfileToJson(profile); }
    static void read(const Json& value, TruckVehicleProfile& out)
    {
        // absent() throws and does not return, so the read below runs only for an object. The two
        // forms that follow rely on the same.
        if (!value.is_object())
            absent(out);
        out = records::fromJson<TruckVehicleProfile>(value);
    }
    [[noreturn]] static void absent(TruckVehicleProfile&)
    {
        throw FormatError(u"Saved route plan configuration is not an object."_s);
    }
};

template <typename Dependent>
struct JsonForm<RouteSnapshot::LegsForm, Dependent> {
    static Json write(const QList<Json>& legs)
    {
        Json list = Json::array();
        for (const Json& leg : legs)
            list.push_back(leg);
        return list;
    }
    static void read(const Json& value, QList<Json>& out)
    {
        if (!value.is_array())
            absent(out);
        // Elements are appended, so `out` has to be empty on entry.
        for (const Json& leg : value)
            out.append(leg);
    }
    [[noreturn]] static void absent(QList<Json>&) { throw FormatError(u"Saved route plan legs are not a list."_s); }
};

// The text is read back as stored, not computed again from the profile and legs.
template <typename Dependent>
struct JsonForm<RouteSnapshot::FingerprintForm, Dependent> {
    static Json write(const QString& fingerprint) { return fingerprint.toStdString(); }
    static void read(const Json& value, QString& out)
    {
        if (!value.is_string())
            absent(out);
        out = value.get<QString>();
    }
    [[noreturn]] static void absent(QString&) { throw FormatError(u"Saved route plan fingerprint is not a text."_s); }
};

} // namespace quorvane::records

// Must stay below the forms: a specialization has to be declared before the first use that would
// instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::RouteSnapshot)
