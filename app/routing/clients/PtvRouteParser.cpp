/*
 * Turns one route of a PTV answer into a RouteResult with its times, tolls, geometry and
 * restrictions. routeResultFromPtvRoute lets parsePtvRouteDetails read the figures and
 * parseViolations gather restrictions from several lists of the route, then adds the id, the
 * provider and the guided navigation. Members read through ptvMembers raise a FormatError when
 * they are of the wrong kind; those looked up with a plain JsonReader are checked on the spot and
 * mostly passed over. Violations found in route events also carry a signature, a text that stays
 * equal when the same restriction is written with its members in another order.
 */
#include "routing/clients/PtvRouteParser.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

[[noreturn]] void wrongKind(std::string_view key, std::string_view expected)
{
    // The lengths are passed along because a string_view need not end in a zero.
    throw FormatError(u"PTV route member \""_s + QString::fromLatin1(key.data(), qsizetype(key.size())) + u"\" is not "_s
        + QString::fromLatin1(expected.data(), qsizetype(expected.size())) + u'.');
}

// The members of a PTV answer: absent and null alike, one of another kind a FormatError naming it.
JsonReader ptvMembers(const Json& object)
{
    return JsonReader(object, [](const JsonReader::WrongKind& wrong) { wrongKind(wrong.key, wrong.expected); });
}

// A member shown as text whatever its kind (a code may come as a number).
QString asText(const Json& value)
{
    return value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
}

// Reads the amount nested in a price object: {"convertedPrice": {"price": 12.5}} gives 12.5 for
// the key "convertedPrice". Empty when the object or its amount is absent, so a toll of 0 stays
// distinct from an unknown one.
std::optional<double> priceOf(const Json& holder, const char* key)
{
    const Json* price = ptvMembers(holder).object(key);
    return price ? ptvMembers(*price).number("price") : std::nullopt;
}

// Rebuilds a value with the members of its objects in sorted order at every depth, so that equal
// content dumps to equal text. Arrays keep their order here: [1, 2] and [2, 1] stay different.
Json canonical(const Json& value)
{
    if (value.is_object()) {
        std::vector<std::string> keys;
        keys.reserve(value.size());
        for (auto it = value.begin(); it != value.end(); ++it)
            keys.push_back(it.key());
        std::sort(keys.begin(), keys.end());
        Json out = Json::object();
        for (const std::string& key : keys)
            out[key] = canonical(value.at(key));
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value)
            out.push_back(canonical(element));
        return out;
    }
    return value;
}

// The form in which two violations are compared; it needs an object and works on its own copy. The
// related index has to go because paired events point at each other (3 names 7, 7 names 3) and
// could otherwise never be equal.
Json canonicalViolation(Json violation)
{
    violation.erase("relatedEventIndex");
    violation.erase("polyline");
    if (auto it = violation.find("violatedVehicleProperties"); it != violation.end() && it->is_array()) {
        // The violated properties are treated as a set: sorting them by their text makes the order
        // in which PTV lists them irrelevant, unlike that of other arrays.
        std::vector<std::pair<std::string, Json>> entries;
        for (const Json& property : *it) {
            Json form = canonical(property);
            // dump() is finished before emplace_back moves the value, since std::move by itself
            // only casts.
            entries.emplace_back(form.dump(), std::move(form));
        }
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        Json sorted = Json::array();
        for (auto& entry : entries)
            sorted.push_back(std::move(entry.second));
        *it = std::move(sorted);
    }
    return canonical(violation);
}

std::optional<LatLng> eventPoint(const Json& event)
{
    const Json* lat = JsonReader(event).find("latitude");
    const Json* lng = JsonReader(event).find("longitude");
    if (!lat || !lng || !lat->is_number() || !lng->is_number())
        return std::nullopt;
    const LatLng point{.latitude = lat->get<double>(), .longitude = lng->get<double>()};
    // Numbers outside the valid range count as no position.
    return point.isValid() ? std::optional(point) : std::nullopt;
}

QString accessTypeOf(const Json& violation)
{
    const Json* access = JsonReader(violation).find("accessType");
    return access ? asText(*access) : QString();
}

// The point where the restriction zone of event j holds the route's start or destination: its
// partner event (ENTER at the destination, or EXIT at the start) of the same restriction.
std::optional<LatLng> pairedEndpointPosition(const Json& events, std::size_t j, std::optional<qint64> routeDistance)
{
    const Json& event = events[j];
    // at() throws when the member is missing; parseViolations calls this only after it has found a
    // violation object in the event.
    const Json& violation = event.at("violation");
    const Json* related = JsonReader(violation).find("relatedEventIndex");
    if (!related || !related->is_number_integer())
        return std::nullopt;
    // The index comes from the answer, so it is checked against the list before it is used.
    const qint64 d = related->get<qint64>();
    if (d < 0 || d >= qint64(events.size()))
        return std::nullopt;
    const Json& partner = events[std::size_t(d)];
    if (!partner.is_object())
        return std::nullopt;
    // The partner has to be a waypoint event, as only a stop can be the end that lies inside the
    // zone.
    const Json* waypoint = JsonReader(partner).find("waypoint");
    const Json* relatedViolation = JsonReader(partner).find("violation");
    if (!waypoint || !waypoint->is_object() || !relatedViolation || !relatedViolation->is_object())
        return std::nullopt;
    // The link must hold both ways: if event 3 names event 7, event 7 has to name event 3.
    const Json* back = JsonReader(*relatedViolation).find("relatedEventIndex");
    if (!back || !back->is_number_integer() || back->get<qint64>() != qint64(j))
        return std::nullopt;

    // Compared as double, so that 0 and 0.0 both count as the start.
    const Json* partnerDistance = JsonReader(partner).find("distanceFromStart");
    const auto distanceIs = [&](qint64 expected) {
        return partnerDistance && partnerDistance->is_number() && partnerDistance->get<double>() == double(expected);
    };
    const QString access = accessTypeOf(violation);
    const QString relatedAccess = accessTypeOf(*relatedViolation);
    // The zone is entered on the way and its exit sits exactly at the route's full length: with a
    // distance of 84210, the partner must lie at 84210. A route without a distance cannot meet
    // this case, though the start case below still can.
    const bool atDestination = access == u"ENTER"_s && relatedAccess == u"EXIT"_s && routeDistance && distanceIs(*routeDistance);
    const bool atStart = access == u"EXIT"_s && relatedAccess == u"ENTER"_s && distanceIs(0);
    if (!atDestination && !atStart)
        return std::nullopt;

    const Json* country = JsonReader(event).find("countryCode");
    const Json* partnerCountry = JsonReader(partner).find("countryCode");
    // The event's country must be a text and the partner's equal to it; an absent country on
    // either side ends the pairing.
    if (!country || !country->is_string() || !partnerCountry || *country != *partnerCountry)
        return std::nullopt;
    // One side says ENTER and the other EXIT, so the access type is removed before the rest of the
    // two violations is compared.
    Json a = violation, b = *relatedViolation;
    a.erase("accessType");
    b.erase("accessType");
    if (canonicalViolation(a) != canonicalViolation(b))
        return std::nullopt;
    // The position is the partner's, at the start or destination, and not that of event j where
    // the zone's border is crossed.
    return eventPoint(partner);
}

// The lists are read in a fixed order and their findings appended without removing duplicates, so
// a restriction reported in two of them appears twice. `distance` is passed on for the pairing of
// events and stays empty when PTV gave none.
QList<RouteViolation> parseViolations(const Json& route, std::optional<qint64> distance)
{
    QList<RouteViolation> violations;
    if (const Json* list = ptvMembers(route).array("violationEvents")) {
        for (const Json& entry : *list) {
            if (!entry.is_object())
                wrongKind("violationEvents", "a list of objects");
            const Json* typeValue = JsonReader(entry).find("type");
            const QString type = typeValue ? asText(*typeValue) : u"UNKNOWN"_s;
            const QString access = ptvMembers(entry).text("accessType").value_or(QString());
            const QString description = ptvMembers(entry).text("description").value_or(QString());
            // The access type wins over PTV's description, and the fixed text for the code is used
            // only when both are empty.
            const QString message = !access.isEmpty() ? u"Road restriction: "_s + access
                : !description.isEmpty()             ? description
                                                     : ptvViolationText(type);
            violations.append(RouteViolation{.type = type, .message = message});
        }
    }
    if (const Json* list = ptvMembers(route).array("waypointEvents")) {
        for (std::size_t j = 0; j < list->size(); ++j) {
            const Json& entry = (*list)[j];
            // Entries that are not objects or not flagged are skipped, yet j still counts them, so
            // the stop number stays right. The message counts from 1 and waypointIndex from 0: the
            // first entry reads "Stop 1" with index 0.
            if (!entry.is_object() || !JsonReader(entry).flagOr("violated", false))
                continue;
            violations.append(RouteViolation{.type = u"WAYPOINT_VIOLATED"_s,
                .message = u"Stop %1 may have access restrictions for trucks"_s.arg(j + 1),
                .waypointIndex = qint64(j)});
        }
    }
    if (const Json* events = ptvMembers(route).array("events")) {
        for (std::size_t j = 0; j < events->size(); ++j) {
            const Json& event = (*events)[j];
            if (!event.is_object())
                continue;
            const Json* violation = JsonReader(event).find("violation");
            if (violation && violation->is_object()) {
                const Json* typeValue = JsonReader(*violation).find("type");
                const QString type = typeValue ? asText(*typeValue) : u"UNKNOWN"_s;
                // The message is built from whatever is known, for example "Road prohibited for
                // the selected vehicle; Access: ENTER; DE; at 52.50000, 13.40000".
                QStringList parts{ptvViolationText(type)};
                if (const Json* access = JsonReader(*violation).find("accessType"))
                    parts.append(u"Access: "_s + asText(*access));
                if (JsonReader(*violation).flagOr("temporary", false))
                    parts.append(u"Temporary restriction"_s);
                const Json* country = JsonReader(event).find("countryCode");
                if (country)
                    parts.append(asText(*country));
                const Json* lat = JsonReader(event).find("latitude");
                const Json* lng = JsonReader(event).find("longitude");
                if (lat && lng && lat->is_number() && lng->is_number())
                    parts.append(u"at "_s + QString::number(lat->get<double>(), 'f', 5) + u", "_s
                        + QString::number(lng->get<double>(), 'f', 5));
                if (const Json* properties = JsonReader(*violation).find("violatedVehicleProperties"); properties && properties->is_array()) {
                    for (const Json& property : *properties) {
                        if (property.is_object())
                            parts.append(vehiclePropertyText(property));
                    }
                }
                if (const Json* schedule = JsonReader(*violation).find("scheduleViolationTypes"); schedule && schedule->is_array()) {
                    QStringList types;
                    for (const Json& entry : *schedule)
                        types.append(asText(entry));
                    parts.append(u"Schedule: "_s + types.join(u", "_s));
                }
                // The country belongs to the event, not to the violation, so it is added to a copy
                // before signing. Like restrictions in two countries then get different
                // signatures, and the event list stays unchanged for the pairing below.
                Json signed_ = *violation;
                signed_["eventCountryCode"] = country ? *country : Json(nullptr);
                violations.append(RouteViolation{.type = type,
                    .message = parts.join(u"; "_s),
                    .position = eventPoint(event),
                    .signature = violationSignature(signed_),
                    .endpointPosition = pairedEndpointPosition(*events, j, distance)});
                // An event with violation details is done here; judging it by its own type as well
                // would list it twice.
                continue;
            }
            const Json* typeValue = JsonReader(event).find("type");
            const QString type = typeValue ? asText(*typeValue) : QString();
            // Events without details count only when their type speaks of a violation or
            // restriction. One without a type has an empty text here and is passed over.
            if (!type.contains(u"VIOLATION"_s) && !type.contains(u"RESTRICTION"_s))
                continue;
            const Json* description = JsonReader(event).find("description");
            violations.append(RouteViolation{
                .type = type, .message = description ? asText(*description) : ptvViolationText(type)});
        }
    }
    // Keeps a route that PTV flagged from looking unrestricted when none of the lists gave a
    // reason.
    if (JsonReader(route).flagOr("violated", false) && violations.isEmpty())
        violations.append(RouteViolation{.type = u"ROUTE_VIOLATED"_s,
            .message = u"PTV marked the route as violated but supplied no restriction details"_s});
    return violations;
}

// Guided navigation is optional: a member of another kind or one that does not decode leaves it
// empty and does not fail the route.
std::optional<QString> decodeGuidedNavigation(const Json& route)
{
    const Json* value = JsonReader(route).find("guidedNavigation");
    if (!value || !value->is_string())
        return std::nullopt;
    return decodeBase64Text(QString::fromStdString(value->get_ref<const std::string&>()));
}

} // namespace

RouteDetails parsePtvRouteDetails(const Json& route)
{
    if (!route.is_object())
        throw FormatError(u"PTV route is not an object."_s);
    RouteDetails details;
    // A missing travel time becomes 0, while a missing traffic delay stays empty, so "no delay"
    // and "not reported" can be told apart.
    details.travelTime = ptvMembers(route).integer("travelTime").value_or(0);
    const QString polyline = ptvMembers(route).text("polyline").value_or(QString());
    details.trafficDelay = ptvMembers(route).integer("trafficDelay");

    if (const Json* toll = ptvMembers(route).object("toll")) {
        if (const Json* costs = ptvMembers(*toll).object("costs")) {
            details.tollTotal = priceOf(*costs, "convertedPrice");
            if (const Json* countries = ptvMembers(*costs).array("countries")) {
                QMap<QString, double> byCountry;
                for (const Json& entry : *countries) {
                    if (!entry.is_object())
                        wrongKind("countries", "a list of objects");
                    const std::optional<QString> code = ptvMembers(entry).text("countryCode");
                    // The converted price comes first; the country's own price object is the
                    // fallback, and a country with neither is left out of the map. insert()
                    // replaces, so of two entries with the same code the later one counts, and
                    // entries without a code share the empty key.
                    std::optional<double> price = priceOf(entry, "convertedPrice");
                    if (!price)
                        price = priceOf(entry, "price");
                    if (price)
                        byCountry.insert(code.value_or(QString()), *price);
                }
                details.tollsByCountry = byCountry;
            }
        }
    }

    if (const Json* segments = ptvMembers(route).array("segments")) {
        bool anyLine = false;
        for (const Json& entry : *segments) {
            if (!entry.is_object())
                wrongKind("segments", "a list of objects");
            // These four values are not kept. They are read so that a member of the wrong kind
            // refuses the route.
            ptvMembers(entry).text("name");
            ptvMembers(entry).text("type");
            ptvMembers(entry).integer("distance");
            ptvMembers(entry).integer("travelTime");
            const QString line = ptvMembers(entry).text("polyline").value_or(QString());
            anyLine = anyLine || !line.isEmpty();
            details.segments.append(RouteSegment{.geometry = line});
        }
        // When no segment has a line of its own, the whole list gives way to one segment with the
        // route's line: three bare segments become one. If at least one has a line, the list stays
        // as it is, bare segments included.
        if (!anyLine && !polyline.isEmpty())
            details.segments = {RouteSegment{.geometry = polyline}};
    } else {
        details.segments = {RouteSegment{.geometry = polyline}};
    }

    // Kept optional until the violations are parsed. Had a missing distance already become 0, a
    // partner event at distance 0 could pass for one at the destination.
    const std::optional<qint64> distance = ptvMembers(route).integer("distance");
    details.violations = parseViolations(route, distance);
    details.distance = distance.value_or(0);
    return details;
}

RouteResult routeResultFromPtvRoute(const Json& route)
{
    RouteResult result;
    result.details = parsePtvRouteDetails(route);
    const std::optional<QString> routeId = ptvMembers(route).text("routeId");
    // A blank routeId counts as missing, and "id" takes its place whatever its kind: the number 42
    // becomes "42".
    if (routeId && !routeId->trimmed().isEmpty())
        result.routeId = routeId->trimmed();
    else if (const Json* id = JsonReader(route).find("id"))
        result.routeId = asText(*id);
    result.tollTotal = result.details.tollTotal;
    result.tollsByCountry = result.details.tollsByCountry;
    result.guidedNavigation = decodeGuidedNavigation(route);
    result.provider = u"ptv"_s;
    result.tollSource = u"ptv"_s;
    return result;
}

QString ptvViolationText(const QString& code)
{
    static const std::array<std::pair<QString, QString>, 13> texts{{
        {u"PROHIBITED"_s, u"Road prohibited for the selected vehicle"_s},
        {u"VEHICLE_PROPERTY"_s, u"Vehicle properties exceed road restrictions"_s},
        {u"RESTRICTED_ACCESS"_s, u"Road access requires passing a gate or barrier"_s},
        {u"COMBINED_TRANSPORT"_s, u"Ferry or train connection is restricted for this vehicle"_s},
        {u"SCHEDULE"_s, u"Driving schedule constraint exceeded"_s},
        {u"DELIVERY_ONLY"_s, u"Road restricted to delivery traffic"_s},
        {u"ROAD_ATTRIBUTE_VIOLATION"_s, u"Road attribute violated (weight, height, or dimension limit)"_s},
        {u"VEHICLE_PARAMETER_VIOLATION"_s, u"Vehicle parameters exceed road limits"_s},
        {u"SCHEDULE_VIOLATION"_s, u"Schedule/time constraint violated"_s},
        {u"POLYLINE_VIOLATION"_s, u"Route path has restrictions"_s},
        {u"TRUCK_ROUTE_VIOLATION"_s, u"Route not suitable for trucks"_s},
        {u"LOW_EMISSION_ZONE_VIOLATION"_s, u"Low emission zone restriction applies"_s},
        {u"DELIVERY_ONLY_VIOLATION"_s, u"Road restricted to delivery vehicles only"_s},
    }};
    for (const auto& [key, text] : texts) {
        if (key == code)
            return text;
    }
    // An unknown code stays visible: "TUNNEL" gives "Route restriction: TUNNEL".
    return u"Route restriction: "_s + code;
}

// Takes the label from "property", or from "name" when that is absent. The label decides the unit
// of the limit: HEIGHT with limit 400 starts as "HEIGHT: limit 400 cm", and labels not listed here
// keep the note that the figure is in PTV's units.
QString vehiclePropertyText(const Json& property)
{
    const Json* name = JsonReader(property).find("property");
    if (!name)
        name = JsonReader(property).find("name");
    const QString label = name ? asText(*name) : u"Vehicle property"_s;
    QString unit = u" (PTV units)"_s;
    static const std::array<const char16_t*, 3> kilograms{u"WEIGHT", u"AXLE_WEIGHT", u"TOTAL_PERMITTED_WEIGHT"};
    static const std::array<const char16_t*, 4> centimetres{u"HEIGHT", u"WIDTH", u"LENGTH", u"KPRA_LENGTH"};
    if (std::any_of(kilograms.begin(), kilograms.end(), [&](const char16_t* k) { return label == QStringView(k); }))
        unit = u" kg"_s;
    else if (std::any_of(centimetres.begin(), centimetres.end(), [&](const char16_t* k) { return label == QStringView(k); }))
        unit = u" cm"_s;
    else if (label == u"NUMBER_OF_AXLES"_s)
        unit = u" axles"_s;
    QString text = label;
    if (const Json* limit = JsonReader(property).find("limit"))
        text += u": limit "_s + asText(*limit) + unit;
    if (const Json* value = JsonReader(property).find("value"))
        text += u": "_s + asText(*value);
    return text;
}

// The access type stays in the text, so entering and leaving the same zone give two signatures.
// The argument must be an object.
QString violationSignature(const Json& violation)
{
    return QString::fromStdString(canonicalViolation(violation).dump());
}

std::optional<QString> decodeBase64Text(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Without the abort option Qt skips characters that are not Base64 and returns the rest.
    // toLatin1 turns characters outside Latin-1 into "?", which is not Base64 either and ends the
    // decoding too.
    const auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Checked beforehand because fromUtf8 would quietly put replacement characters in place of
    // invalid bytes.
    if (!decoded || !QByteArrayView(*decoded).isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(*decoded);
}

} // namespace quorvane
