#include "work_orders/records/TripJson.h"

#include "core/encryption/EncryptedNumberConverter.h"
#include "core/encryption/EncryptedStringConverter.h"
#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/util/DateHelpers.h"

#include <QStringList>

#include <cmath>

namespace quorvane {

using records::RecordJsonException;

namespace {

// The fields of one JSON map, read by key with the path of the record in failures.
class FieldReader {
public:
    FieldReader(const Json& json, const char* record) : m_json(json), m_record(record)
    {
        if (!json.is_object())
            throw RecordJsonException(record, std::string("expected a map, found ") + json.type_name());
    }

    // The value under the key; null when missing or null.
    const Json* find(const char* key) const
    {
        const auto it = m_json.find(key);
        return it == m_json.end() || it->is_null() ? nullptr : &*it;
    }

    [[noreturn]] void fail(const char* key, const std::string& problem) const
    {
        throw RecordJsonException(std::string(m_record) + "." + key, problem);
    }

    const Json& required(const char* key) const
    {
        const Json* value = find(key);
        if (!value)
            fail(key, "a value is required");
        return *value;
    }

    QString text(const char* key) const { return asText(key, required(key)); }
    std::optional<QString> optText(const char* key) const
    {
        const Json* value = find(key);
        return value ? std::optional(asText(key, *value)) : std::nullopt;
    }
    bool boolean(const char* key, bool fallback) const
    {
        const Json* value = find(key);
        if (!value)
            return fallback;
        if (!value->is_boolean())
            fail(key, std::string("expected a boolean, found ") + value->type_name());
        return value->get<bool>();
    }
    double real(const char* key) const { return asReal(key, required(key)); }
    double realOr(const char* key, double fallback) const
    {
        const Json* value = find(key);
        return value ? asReal(key, *value) : fallback;
    }
    std::optional<double> optReal(const char* key) const
    {
        const Json* value = find(key);
        return value ? std::optional(asReal(key, *value)) : std::nullopt;
    }
    qint64 integerOr(const char* key, qint64 fallback) const
    {
        const Json* value = find(key);
        return value ? asInteger(key, *value) : fallback;
    }
    std::optional<qint64> optInteger(const char* key) const
    {
        const Json* value = find(key);
        return value ? std::optional(asInteger(key, *value)) : std::nullopt;
    }
    Instant instant(const char* key) const { return asInstant(key, required(key)); }
    std::optional<Instant> optInstant(const char* key) const
    {
        const Json* value = find(key);
        return value ? std::optional(asInstant(key, *value)) : std::nullopt;
    }
    const Json& list(const char* key) const
    {
        const Json& value = required(key);
        if (!value.is_array())
            fail(key, std::string("expected a list, found ") + value.type_name());
        return value;
    }
    const Json* optList(const char* key) const
    {
        const Json* value = find(key);
        if (value && !value->is_array())
            fail(key, std::string("expected a list, found ") + value->type_name());
        return value;
    }
    QList<QString> texts(const char* key, QList<QString> fallback) const
    {
        const Json* value = optList(key);
        if (!value)
            return fallback;
        QList<QString> out;
        out.reserve(qsizetype(value->size()));
        for (const Json& item : *value)
            out.append(asText(key, item));
        return out;
    }
    QList<Json> maps(const char* key, const Json& list) const
    {
        QList<Json> out;
        out.reserve(qsizetype(list.size()));
        for (const Json& item : list) {
            if (!item.is_object())
                fail(key, std::string("expected a list of maps, found ") + item.type_name());
            out.append(item);
        }
        return out;
    }
    std::optional<QList<QList<double>>> points(const char* key) const
    {
        const Json* value = optList(key);
        if (!value)
            return std::nullopt;
        QList<QList<double>> out;
        out.reserve(qsizetype(value->size()));
        for (const Json& point : *value) {
            if (!point.is_array())
                fail(key, std::string("expected a list of points, found ") + point.type_name());
            QList<double> coordinates;
            for (const Json& c : point)
                coordinates.append(asReal(key, c));
            out.append(coordinates);
        }
        return out;
    }

    template <DomainEnum E>
    E enumeration(const char* key) const
    {
        const Json* value = find(key);
        if (!value)
            throw ArgumentError(u"A value must be provided. Supported values: "_qs + supported<E>());
        return asEnum<E>(key, *value);
    }
    template <DomainEnum E>
    std::optional<E> optEnumeration(const char* key) const
    {
        const Json* value = find(key);
        return value ? std::optional(asEnum<E>(key, *value)) : std::nullopt;
    }

private:
    QString asText(const char* key, const Json& value) const
    {
        if (!value.is_string())
            fail(key, std::string("expected a text, found ") + value.type_name());
        return QString::fromStdString(value.get_ref<const std::string&>());
    }
    double asReal(const char* key, const Json& value) const
    {
        if (!value.is_number())
            fail(key, std::string("expected a number, found ") + value.type_name());
        return value.get<double>();
    }
    qint64 asInteger(const char* key, const Json& value) const
    {
        if (value.is_number_integer())
            return value.get<qint64>();
        if (!value.is_number())
            fail(key, std::string("expected a number, found ") + value.type_name());
        return static_cast<qint64>(std::trunc(value.get<double>()));
    }
    Instant asInstant(const char* key, const Json& value) const
    {
        const QString text = asText(key, value);
        const auto parsed = Instant::parseIso(text);
        if (!parsed)
            throw FormatError(u"Invalid date format: "_qs + text);
        return *parsed;
    }
    template <DomainEnum E>
    static QString supported()
    {
        QStringList texts;
        for (const E member : enumValues<E>())
            texts.append(storedValue(member));
        return texts.join(u", "_qs);
    }
    template <DomainEnum E>
    E asEnum(const char* key, const Json& value) const
    {
        const QString text = asText(key, value);
        if (const auto member = enumFromStored<E>(text))
            return *member;
        throw ArgumentError(u'`' + text + u"` is not one of the supported values: "_qs + supported<E>());
    }

    const Json& m_json;
    const char* m_record;
};

Json textOrNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}
template <typename T>
Json orNull(const std::optional<T>& value)
{
    return value ? Json(*value) : Json();
}
Json instantOrNull(const std::optional<Instant>& value)
{
    return value ? Json(recordIsoDateTime(*value).toStdString()) : Json();
}
template <DomainEnum E>
Json enumOrNull(const std::optional<E>& value)
{
    return value ? Json(storedValue(*value).toStdString()) : Json();
}
Json textList(const QList<QString>& values)
{
    Json out = Json::array();
    for (const QString& value : values)
        out.push_back(value.toStdString());
    return out;
}
Json pointsOrNull(const std::optional<QList<QList<double>>>& points)
{
    if (!points)
        return nullptr;
    Json out = Json::array();
    for (const auto& point : *points) {
        Json coordinates = Json::array();
        for (const double c : point)
            coordinates.push_back(c);
        out.push_back(std::move(coordinates));
    }
    return out;
}
Json mapList(const QList<Json>& maps)
{
    Json out = Json::array();
    for (const Json& map : maps)
        out.push_back(map);
    return out;
}

} // namespace

QString recordIsoDateTime(Instant value)
{
    QString text = value.toTextForm();
    text[10] = u'T';
    return text;
}

Instant readWallClockDateTime(const Json& json, const char* key)
{
    if (!json.is_string())
        throw RecordJsonException(key, std::string("expected a text, found ") + json.type_name());
    const QString text = QString::fromStdString(json.get_ref<const std::string&>());
    const auto parsed = Instant::parseIso(text);
    if (!parsed)
        throw FormatError(u"Invalid date format: "_qs + text);
    // A UTC instant's micros are its UTC clock fields; as a local instant they read the same.
    return Instant::fromLocalMicros(parsed->microsSinceEpoch());
}

Json writeWallClockDateTime(const std::optional<Instant>& value)
{
    return value ? Json(formatLocalIsoDateTime(*value).toStdString()) : Json();
}

// --- shaping points ------------------------------------------------------------------------------

RouteManipulationPoint routeManipulationPointFromJson(const Json& json)
{
    const FieldReader f(json, "RouteManipulationPoint");
    RouteManipulationPoint point;
    point.lat = f.real("lat");
    point.lng = f.real("lng");
    const qint64 radius = f.integerOr("radius_meters", 1000);
    point.radiusMeters = radius < 1 ? 1000 : radius;
    point.sectionId = f.optText("section_id");
    point.label = f.optText("label");
    return point;
}

Json routeManipulationPointToJson(const RouteManipulationPoint& point)
{
    Json out = Json::object();
    out["lat"] = point.lat;
    out["lng"] = point.lng;
    out["radius_meters"] = point.radiusMeters;
    if (point.sectionId)
        out["section_id"] = point.sectionId->toStdString();
    if (point.label)
        out["label"] = point.label->toStdString();
    return out;
}

bool isValidRouteManipulationPoint(const RouteManipulationPoint& point)
{
    return std::isfinite(point.lat) && std::isfinite(point.lng) && point.lat >= -90 && point.lat <= 90 &&
           point.lng >= -180 && point.lng <= 180 && point.radiusMeters > 0;
}

std::optional<QList<RouteManipulationPoint>> parseRouteManipulationPoints(const Json& json)
{
    if (json.is_null())
        return std::nullopt;
    if (!json.is_array())
        throw RecordJsonException("route_manipulation_points_to_next", std::string("expected a list, found ") + json.type_name());
    QList<RouteManipulationPoint> points;
    for (const Json& item : json) {
        if (!item.is_object())
            continue;
        RouteManipulationPoint point = routeManipulationPointFromJson(item);
        if (isValidRouteManipulationPoint(point))
            points.append(std::move(point));
    }
    return points;
}

Json writeRouteManipulationPoints(const std::optional<QList<RouteManipulationPoint>>& points)
{
    if (!points)
        return nullptr;
    Json out = Json::array();
    for (const auto& point : *points) {
        if (isValidRouteManipulationPoint(point))
            out.push_back(routeManipulationPointToJson(point));
    }
    return out;
}

// --- stops ---------------------------------------------------------------------------------------

TripActivity tripActivityFromJson(const Json& json)
{
    const FieldReader f(json, "TripActivity");
    TripActivity s;
    s.stopId = f.optText("stop_id");
    s.type = f.enumeration<TripActivityType>("type");
    s.dateTime = readWallClockDateTime(f.required("dateTime"), "dateTime");
    s.timeType = f.enumeration<TimeType>("timeType");
    if (const Json* end = f.find("slotEndTime"))
        s.slotEndTime = readWallClockDateTime(*end, "slotEndTime");
    s.address = f.text("address");
    s.reference = f.optText("reference");
    s.comment = f.optText("comment");
    s.companyName = f.optText("company_name");
    s.isCityLevelLocation = f.boolean("is_city_level_location", false);
    if (const Json* access = f.optList("route_access_to_next"))
        s.routeAccessToNext = f.maps("route_access_to_next", *access);
    s.routingProviderToNext = f.optText("routing_provider_to_next");
    s.tollSourceToNext = f.optText("toll_source_to_next");
    s.tollErrorToNext = f.optText("toll_error_to_next");
    s.tollCostToNext = f.optReal("toll_cost_to_next");
    if (const Json* tolls = f.find("tolls_by_country")) {
        if (!tolls->is_object())
            f.fail("tolls_by_country", std::string("expected a map, found ") + tolls->type_name());
        QMap<QString, double> byCountry;
        for (auto it = tolls->begin(); it != tolls->end(); ++it) {
            if (!it->is_number())
                f.fail("tolls_by_country", std::string("expected a number, found ") + it->type_name());
            byCountry.insert(QString::fromStdString(it.key()), it->get<double>());
        }
        s.tollsByCountry = byCountry;
    }
    s.routePointsToNext = f.points("route_points_to_next");
    if (const Json* shaping = f.find("route_manipulation_points_to_next"))
        s.routeManipulationPointsToNext = parseRouteManipulationPoints(*shaping);
    s.trafficDelayToNext = f.optInteger("traffic_delay_to_next");
    if (const Json* violations = f.optList("route_violations_to_next"))
        s.routeViolationsToNext = f.maps("route_violations_to_next", *violations);
    s.lat = f.optReal("lat");
    s.lng = f.optReal("lng");
    s.countryCode = f.optText("country_code");
    s.timeZone = f.optText("time_zone");
    s.timeZoneSource = f.optEnumeration<TripActivityTimeZoneSource>("time_zone_source");
    s.isCompleted = f.boolean("isCompleted", false);
    s.completedAt = f.optInstant("completed_at");
    s.confirmedArrivalAt = f.optInstant("confirmed_arrival_at");
    s.enteredGeofenceAt = f.optInstant("entered_geofence_at");
    s.gpsCompletionPending = f.boolean("gps_completion_pending", false);
    s.arrivalConfirmationSource = f.optEnumeration<TripArrivalConfirmationSource>("arrival_confirmation_source");
    s.arrivalConfirmationDistanceMeters = f.optReal("arrival_confirmation_distance_meters");
    s.distanceToNext = f.realOr("distanceToNext", 0);
    s.timeToNext = f.integerOr("timeToNext", 0);
    if (f.optList("assigned_goods"))
        s.assignedGoodsIds = f.texts("assigned_goods", {});
    s.driverDocumentRequirement = f.optEnumeration<DriverDocumentRequirement>("driver_document_requirement");
    return s;
}

Json tripActivityToJson(const TripActivity& s)
{
    Json out = Json::object();
    out["stop_id"] = textOrNull(s.stopId);
    out["type"] = storedValue(s.type).toStdString();
    out["dateTime"] = writeWallClockDateTime(s.dateTime);
    out["timeType"] = storedValue(s.timeType).toStdString();
    out["slotEndTime"] = writeWallClockDateTime(s.slotEndTime);
    out["address"] = s.address.toStdString();
    out["reference"] = textOrNull(s.reference);
    out["comment"] = textOrNull(s.comment);
    out["company_name"] = textOrNull(s.companyName);
    out["is_city_level_location"] = s.isCityLevelLocation;
    out["route_access_to_next"] = mapList(s.routeAccessToNext);
    out["routing_provider_to_next"] = textOrNull(s.routingProviderToNext);
    out["toll_source_to_next"] = textOrNull(s.tollSourceToNext);
    out["toll_error_to_next"] = textOrNull(s.tollErrorToNext);
    out["toll_cost_to_next"] = orNull(s.tollCostToNext);
    if (s.tollsByCountry) {
        Json tolls = Json::object();
        for (auto it = s.tollsByCountry->begin(); it != s.tollsByCountry->end(); ++it)
            tolls[it.key().toStdString()] = it.value();
        out["tolls_by_country"] = std::move(tolls);
    } else {
        out["tolls_by_country"] = nullptr;
    }
    out["route_points_to_next"] = pointsOrNull(s.routePointsToNext);
    out["route_manipulation_points_to_next"] = writeRouteManipulationPoints(s.routeManipulationPointsToNext);
    out["traffic_delay_to_next"] = orNull(s.trafficDelayToNext);
    out["route_violations_to_next"] = s.routeViolationsToNext ? mapList(*s.routeViolationsToNext) : Json();
    out["lat"] = orNull(s.lat);
    out["lng"] = orNull(s.lng);
    out["country_code"] = textOrNull(s.countryCode);
    out["time_zone"] = textOrNull(s.timeZone);
    out["time_zone_source"] = enumOrNull(s.timeZoneSource);
    out["isCompleted"] = s.isCompleted;
    out["completed_at"] = instantOrNull(s.completedAt);
    out["confirmed_arrival_at"] = instantOrNull(s.confirmedArrivalAt);
    out["entered_geofence_at"] = instantOrNull(s.enteredGeofenceAt);
    out["gps_completion_pending"] = s.gpsCompletionPending;
    out["arrival_confirmation_source"] = enumOrNull(s.arrivalConfirmationSource);
    out["arrival_confirmation_distance_meters"] = orNull(s.arrivalConfirmationDistanceMeters);
    out["distanceToNext"] = s.distanceToNext;
    out["timeToNext"] = s.timeToNext;
    out["assigned_goods"] = s.assignedGoodsIds ? textList(*s.assignedGoodsIds) : Json();
    out["driver_document_requirement"] = enumOrNull(s.driverDocumentRequirement);
    return out;
}

// --- goods, pricing, notification settings ------------------------------------------------------

Goods goodsFromJson(const Json& json)
{
    const FieldReader f(json, "Goods");
    Goods g;
    g.id = f.text("id");
    g.quantity = f.optInteger("quantity");
    g.type = f.enumeration<GoodsType>("type");
    g.subType = f.enumeration<GoodsSubType>("subType");
    g.weight = f.real("weight");
    g.weightUnit = f.enumeration<WeightUnit>("weightUnit");
    g.length = f.real("length");
    g.width = f.real("width");
    g.height = f.real("height");
    g.cbm = f.real("cbm");
    g.loadingMeters = f.realOr("loadingMeters", 0);
    g.isCustomCbm = f.boolean("isCustomCbm", false);
    g.additionalInfo = f.optText("additionalInfo");
    return g;
}

Json goodsToJson(const Goods& g)
{
    Json out = Json::object();
    out["id"] = g.id.toStdString();
    out["quantity"] = orNull(g.quantity);
    out["type"] = storedValue(g.type).toStdString();
    out["subType"] = storedValue(g.subType).toStdString();
    out["weight"] = g.weight;
    out["weightUnit"] = storedValue(g.weightUnit).toStdString();
    out["length"] = g.length;
    out["width"] = g.width;
    out["height"] = g.height;
    out["cbm"] = g.cbm;
    out["loadingMeters"] = g.loadingMeters;
    out["isCustomCbm"] = g.isCustomCbm;
    out["additionalInfo"] = textOrNull(g.additionalInfo);
    return out;
}

PricingConfiguration pricingConfigurationFromJson(const Json& json)
{
    const FieldReader f(json, "PricingConfiguration");
    PricingConfiguration p;
    p.pricingType = f.optEnumeration<PricingType>("pricingType").value_or(PricingType::rateBased);
    p.ratePrice = f.realOr("ratePrice", 0);
    p.totalKilometers = f.realOr("totalKilometers", 0);
    p.pricePerKilometer = f.realOr("pricePerKilometer", 0);
    p.calculatedTotal = f.realOr("calculatedTotal", 0);
    p.currency = f.optText("currency").value_or(u"EUR"_qs);
    p.isForwarder = f.boolean("is_forwarder", false);
    p.supplierOrderNumber = f.optText("supplier_order_number");
    p.supplierPrice = f.realOr("supplier_price", 0);
    p.clientPrice = f.realOr("client_price", 0);
    p.profit = f.realOr("profit", 0);
    return p;
}

Json pricingConfigurationToJson(const PricingConfiguration& p)
{
    Json out = Json::object();
    out["pricingType"] = storedValue(p.pricingType).toStdString();
    out["ratePrice"] = p.ratePrice;
    out["totalKilometers"] = p.totalKilometers;
    out["pricePerKilometer"] = p.pricePerKilometer;
    out["calculatedTotal"] = p.calculatedTotal;
    out["currency"] = p.currency.toStdString();
    out["is_forwarder"] = p.isForwarder;
    out["supplier_order_number"] = textOrNull(p.supplierOrderNumber);
    out["supplier_price"] = p.supplierPrice;
    out["client_price"] = p.clientPrice;
    out["profit"] = p.profit;
    return out;
}

TripArrivalGeofenceSettings arrivalGeofenceSettingsFromJson(const Json& json)
{
    const FieldReader f(json, "TripArrivalGeofenceSettings");
    TripArrivalGeofenceSettings s;
    s.enabled = f.boolean("enabled", false);
    s.loading = f.boolean("loading", true);
    s.midpoint = f.boolean("midpoint", true);
    s.unloading = f.boolean("unloading", true);
    s.pushNotification = f.boolean("push_notification", true);
    s.emailNotification = f.boolean("email_notification", false);
    s.notifyEmails = f.texts("notify_emails", {});
    s.emailSenderUserId = f.optText("email_sender_user_id");
    s.radiusMeters = f.realOr("radius_meters", 2000);
    return s;
}

Json arrivalGeofenceSettingsToJson(const TripArrivalGeofenceSettings& s)
{
    Json out = Json::object();
    out["enabled"] = s.enabled;
    out["loading"] = s.loading;
    out["midpoint"] = s.midpoint;
    out["unloading"] = s.unloading;
    out["push_notification"] = s.pushNotification;
    out["email_notification"] = s.emailNotification;
    out["notify_emails"] = textList(s.notifyEmails);
    out["email_sender_user_id"] = textOrNull(s.emailSenderUserId);
    out["radius_meters"] = s.radiusMeters;
    return out;
}

TripPredictiveEtaSettings predictiveEtaSettingsFromJson(const Json& json)
{
    const FieldReader f(json, "TripPredictiveEtaSettings");
    TripPredictiveEtaSettings s;
    s.enabled = f.boolean("enabled", false);
    s.inAppNotification = f.boolean("in_app_notification", true);
    s.emailNotification = f.boolean("email_notification", false);
    s.notifyEmails = f.texts("notify_emails", {});
    s.emailSenderUserId = f.optText("email_sender_user_id");
    s.monitoredActivityTypes = f.texts("monitored_activity_types", {u"unloading"_qs});
    return s;
}

Json predictiveEtaSettingsToJson(const TripPredictiveEtaSettings& s)
{
    Json out = Json::object();
    out["enabled"] = s.enabled;
    out["in_app_notification"] = s.inAppNotification;
    out["email_notification"] = s.emailNotification;
    out["notify_emails"] = textList(s.notifyEmails);
    out["email_sender_user_id"] = textOrNull(s.emailSenderUserId);
    out["monitored_activity_types"] = textList(s.monitoredActivityTypes);
    return out;
}

// --- the work order ------------------------------------------------------------------------------

Trip tripFromJson(const Json& json)
{
    const FieldReader f(json, "Trip");
    Trip t;
    t.id = f.text("id");
    t.tripNumber = f.text("trip_number");
    t.customerId = f.optText("customer_id");
    t.customerName = f.optText("customer_name");
    t.isForwarder = f.boolean("is_forwarder", false);
    t.supplierId = f.optText("supplier_id");
    t.supplierContractorId = f.optText("supplier_contractor_id");
    t.supplierName = f.optText("supplier_name");
    t.supplierOrderNumber = f.optText("supplier_order_number");
    t.supplierPaymentTermDays = f.optInteger("supplier_payment_term_days");
    const auto encryptedText = [&](const char* key) {
        const auto it = json.find(key);
        return EncryptedStringConverter::fromJson(it == json.end() ? Json() : *it);
    };
    const auto encryptedNumber = [&](const char* key) {
        const auto it = json.find(key);
        return EncryptedNumberConverter::fromJson(it == json.end() ? Json() : *it);
    };
    t.supplierContractorName = encryptedText("supplier_contractor_name");
    t.supplierContractorPhone = encryptedText("supplier_contractor_phone");
    t.supplierContractorEmail = encryptedText("supplier_contractor_email");
    t.supplierPrice = encryptedNumber("supplier_price");
    t.clientPrice = encryptedNumber("client_price");
    t.clientPaymentTermDays = f.optInteger("client_payment_term_days");
    t.forwarderProfit = encryptedNumber("forwarder_profit");
    t.contractorId = f.optText("contractor_id");
    t.contractorName = f.optText("contractor_name");
    t.contractorPhone = encryptedText("contractor_phone");
    t.contractorEmail = encryptedText("contractor_email");
    t.vehicleIdentityId = f.optText("vehicle_identity_id");
    t.trailerVehicleIdentityId = f.optText("trailer_vehicle_identity_id");
    t.truckId = f.optText("truck_id");
    t.truckPlateNumber = f.text("truck_plate_number");
    t.trailerId = f.optText("trailer_id");
    t.trailerPlateNumber = f.optText("trailer_plate_number");
    t.driverId = f.optText("driver_id");
    t.driverName = f.optText("driver_name");
    t.driverPhone = encryptedText("driver_phone");
    for (const Json& stop : f.list("activities")) {
        if (!stop.is_object())
            f.fail("activities", std::string("expected a list of maps, found ") + stop.type_name());
        try {
            t.activities.append(tripActivityFromJson(stop));
        } catch (const RecordJsonException& e) {
            throw e.within("activities[" + std::to_string(t.activities.size()) + "]");
        }
    }
    if (const Json* rows = f.optList("activity_form_rows"))
        t.activityFormRows = f.maps("activity_form_rows", *rows);
    if (const Json* pricing = f.find("pricing_configuration"))
        t.pricingConfiguration = pricingConfigurationFromJson(*pricing);
    t.status = f.optText("status").value_or(u"active"_qs);
    t.totalDistance = f.optReal("total_distance");
    t.totalDuration = f.optInteger("total_duration");
    t.additionalComments = f.optText("additional_comments");
    if (const Json* goods = f.optList("goods")) {
        QList<Goods> lines;
        for (const Json& line : f.maps("goods", *goods))
            lines.append(goodsFromJson(line));
        t.goods = lines;
    }
    t.paymentTermDays = f.optInteger("payment_term_days");
    t.createdAt = f.instant("created_at");
    t.updatedAt = f.instant("updated_at");
    t.tags = f.texts("tags", {});
    t.assignedUsers = f.texts("assigned_users", {});
    t.estimatedCompletion = f.optInstant("estimated_completion");
    t.createdBy = f.optText("created_by");
    t.lastModifiedBy = f.optText("last_modified_by");
    t.pdfUrl = f.optText("pdf_url");
    t.driverBriefBgUrl = f.optText("driver_brief_bg_url");
    t.driverBriefEnUrl = f.optText("driver_brief_en_url");
    t.driverBriefGeneratedAt = f.optInstant("driver_brief_generated_at");
    t.driverBriefSourceUpdatedAt = f.optInstant("driver_brief_source_updated_at");
    t.fuelStart = f.optReal("fuel_start");
    t.fuelEnd = f.optReal("fuel_end");
    t.fuelConsumed = f.optReal("fuel_consumed");
    t.fuelCost = encryptedNumber("fuel_cost");
    t.driverEarnings = encryptedNumber("driver_earnings");
    t.plannedRoutePolyline = f.points("planned_route_polyline");
    t.dispatcherRoutePolyline = f.points("dispatcher_route_polyline");
    t.dispatcherRouteVersionId = f.optText("dispatcher_route_version_id");
    t.actualRoutePolyline = f.points("actual_route_polyline");
    t.routeDeviationKm = f.optReal("route_deviation_km");
    t.actualDistance = f.optReal("actual_distance");
    t.actualDistanceCapturedAt = f.optInstant("actual_distance_captured_at");
    t.actualDistanceSource = f.optText("actual_distance_source");
    if (const Json* arrival = f.find("arrival_geofence_settings"))
        t.arrivalGeofenceSettings = arrivalGeofenceSettingsFromJson(*arrival);
    if (const Json* eta = f.find("predictive_eta_settings"))
        t.predictiveEtaSettings = predictiveEtaSettingsFromJson(*eta);
    return t;
}

Json tripToJson(const Trip& t)
{
    Json out = Json::object();
    out["id"] = t.id.toStdString();
    out["trip_number"] = t.tripNumber.toStdString();
    out["customer_id"] = textOrNull(t.customerId);
    out["customer_name"] = textOrNull(t.customerName);
    out["is_forwarder"] = t.isForwarder;
    out["supplier_id"] = textOrNull(t.supplierId);
    out["supplier_contractor_id"] = textOrNull(t.supplierContractorId);
    out["supplier_name"] = textOrNull(t.supplierName);
    out["supplier_order_number"] = textOrNull(t.supplierOrderNumber);
    out["supplier_payment_term_days"] = orNull(t.supplierPaymentTermDays);
    out["supplier_contractor_name"] = EncryptedStringConverter::toJson(t.supplierContractorName);
    out["supplier_contractor_phone"] = EncryptedStringConverter::toJson(t.supplierContractorPhone);
    out["supplier_contractor_email"] = EncryptedStringConverter::toJson(t.supplierContractorEmail);
    out["supplier_price"] = EncryptedNumberConverter::toJson(t.supplierPrice);
    out["client_price"] = EncryptedNumberConverter::toJson(t.clientPrice);
    out["client_payment_term_days"] = orNull(t.clientPaymentTermDays);
    out["forwarder_profit"] = EncryptedNumberConverter::toJson(t.forwarderProfit);
    out["contractor_id"] = textOrNull(t.contractorId);
    out["contractor_name"] = textOrNull(t.contractorName);
    out["contractor_phone"] = EncryptedStringConverter::toJson(t.contractorPhone);
    out["contractor_email"] = EncryptedStringConverter::toJson(t.contractorEmail);
    out["vehicle_identity_id"] = textOrNull(t.vehicleIdentityId);
    out["trailer_vehicle_identity_id"] = textOrNull(t.trailerVehicleIdentityId);
    out["truck_id"] = textOrNull(t.truckId);
    out["truck_plate_number"] = t.truckPlateNumber.toStdString();
    out["trailer_id"] = textOrNull(t.trailerId);
    out["trailer_plate_number"] = textOrNull(t.trailerPlateNumber);
    out["driver_id"] = textOrNull(t.driverId);
    out["driver_name"] = textOrNull(t.driverName);
    out["driver_phone"] = EncryptedStringConverter::toJson(t.driverPhone);
    Json stops = Json::array();
    for (const TripActivity& stop : t.activities)
        stops.push_back(tripActivityToJson(stop));
    out["activities"] = std::move(stops);
    out["activity_form_rows"] = t.activityFormRows ? mapList(*t.activityFormRows) : Json();
    out["pricing_configuration"] = t.pricingConfiguration ? pricingConfigurationToJson(*t.pricingConfiguration) : Json();
    out["status"] = t.status.toStdString();
    out["total_distance"] = orNull(t.totalDistance);
    out["total_duration"] = orNull(t.totalDuration);
    out["additional_comments"] = textOrNull(t.additionalComments);
    if (t.goods) {
        Json lines = Json::array();
        for (const Goods& line : *t.goods)
            lines.push_back(goodsToJson(line));
        out["goods"] = std::move(lines);
    } else {
        out["goods"] = nullptr;
    }
    out["payment_term_days"] = orNull(t.paymentTermDays);
    out["created_at"] = recordIsoDateTime(t.createdAt).toStdString();
    out["updated_at"] = recordIsoDateTime(t.updatedAt).toStdString();
    out["tags"] = textList(t.tags);
    out["assigned_users"] = textList(t.assignedUsers);
    out["estimated_completion"] = instantOrNull(t.estimatedCompletion);
    out["created_by"] = textOrNull(t.createdBy);
    out["last_modified_by"] = textOrNull(t.lastModifiedBy);
    out["pdf_url"] = textOrNull(t.pdfUrl);
    out["driver_brief_bg_url"] = textOrNull(t.driverBriefBgUrl);
    out["driver_brief_en_url"] = textOrNull(t.driverBriefEnUrl);
    out["driver_brief_generated_at"] = instantOrNull(t.driverBriefGeneratedAt);
    out["driver_brief_source_updated_at"] = instantOrNull(t.driverBriefSourceUpdatedAt);
    out["fuel_start"] = orNull(t.fuelStart);
    out["fuel_end"] = orNull(t.fuelEnd);
    out["fuel_consumed"] = orNull(t.fuelConsumed);
    out["fuel_cost"] = EncryptedNumberConverter::toJson(t.fuelCost);
    out["driver_earnings"] = EncryptedNumberConverter::toJson(t.driverEarnings);
    out["planned_route_polyline"] = pointsOrNull(t.plannedRoutePolyline);
    out["dispatcher_route_polyline"] = pointsOrNull(t.dispatcherRoutePolyline);
    out["dispatcher_route_version_id"] = textOrNull(t.dispatcherRouteVersionId);
    out["actual_route_polyline"] = pointsOrNull(t.actualRoutePolyline);
    out["route_deviation_km"] = orNull(t.routeDeviationKm);
    out["actual_distance"] = orNull(t.actualDistance);
    out["actual_distance_captured_at"] = instantOrNull(t.actualDistanceCapturedAt);
    out["actual_distance_source"] = textOrNull(t.actualDistanceSource);
    out["arrival_geofence_settings"] =
        t.arrivalGeofenceSettings ? arrivalGeofenceSettingsToJson(*t.arrivalGeofenceSettings) : Json();
    out["predictive_eta_settings"] =
        t.predictiveEtaSettings ? predictiveEtaSettingsToJson(*t.predictiveEtaSettings) : Json();
    return out;
}

} // namespace quorvane
