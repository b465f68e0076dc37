#include "work_orders/api/ActivityFormRow.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/DateHelpers.h"

namespace quorvane {

using records::RecordJsonException;

namespace {

template <DomainEnum E>
Json enumOrNull(const std::optional<E>& value)
{
    return value ? Json(storedValue(*value).toStdString()) : Json();
}

Json textOrNull(const std::optional<QString>& value)
{
    return value ? Json(value->toStdString()) : Json();
}

Json localTimeOrNull(const std::optional<Instant>& value)
{
    return value ? Json(formatLocalIsoDateTime(*value).toStdString()) : Json();
}

// A stored row's values must be of their kinds: another kind fails the row with its key.
JsonReader storedRowReader(const Json& entry)
{
    return JsonReader(entry, [](const JsonReader::WrongKind& wrong) {
        throw RecordJsonException(std::string(wrong.key),
            "expected " + std::string(wrong.expected) + ", found " + wrong.found.type_name());
    });
}

// A stored value this version does not know reads as none.
template <DomainEnum E>
std::optional<E> optEnum(const JsonReader& entry, const char* key)
{
    const std::optional<QString> text = entry.text(key);
    return text ? enumFromStored<E>(*text) : std::nullopt;
}

// The wall-clock time written, whatever zone it names; an unreadable one is none.
std::optional<Instant> optLocalTime(const JsonReader& entry, const char* key)
{
    const std::optional<Instant> parsed = entry.instant(key);
    if (!parsed)
        return std::nullopt;
    return Instant::fromLocalMicros(parsed->microsSinceEpoch());
}

} // namespace

DriverDocumentRequirement defaultDocumentRequirement(std::optional<ActivityType> activity)
{
    if (activity == ActivityType::loading)
        return DriverDocumentRequirement::cmr;
    if (activity == ActivityType::unloading)
        return DriverDocumentRequirement::pod;
    return DriverDocumentRequirement::none;
}

ActivityFormRow normalizedActivityFormRow(ActivityFormRow row)
{
    if (row.addressResolutionState == ActivityAddressResolutionState::resolved && !(row.location && row.location->isValid())) {
        row.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
        if (!row.addressResolutionIssue)
            row.addressResolutionIssue = u"invalid-coordinates"_qs;
    }
    return row;
}

Json activityFormRowToJson(const ActivityFormRow& row)
{
    Json out = Json::object();
    out["stop_id"] = row.stopId.toStdString();
    out["type"] = enumOrNull(row.activity);
    out["date_time"] = localTimeOrNull(row.dateTime);
    out["time_type"] = enumOrNull(row.timeType);
    out["slot_end_hour"] = row.slotEnd ? Json(row.slotEnd->hour()) : Json();
    out["slot_end_minute"] = row.slotEnd ? Json(row.slotEnd->minute()) : Json();
    out["address"] = row.address.toStdString();
    out["place_id"] = textOrNull(row.placeId);
    out["is_city_level_location"] = row.isCityLevelLocation;
    out["reference"] = textOrNull(row.reference);
    out["comment"] = textOrNull(row.comment);
    out["company_name"] = textOrNull(row.companyName);
    out["lat"] = row.location ? Json(row.location->latitude) : Json();
    out["lng"] = row.location ? Json(row.location->longitude) : Json();
    out["country_code"] = textOrNull(row.countryCode);
    out["time_zone"] = textOrNull(row.timeZone);
    out["assigned_goods_ids"] = records::valueToJson(row.assignedGoodsIds);
    out["driver_document_requirement"] = storedValue(row.driverDocumentRequirement).toStdString();
    out["is_completed"] = row.isCompleted;
    out["completed_at"] = localTimeOrNull(row.completedAt);
    out["time_zone_source"] = enumOrNull(row.timeZoneSource);
    out["address_resolution_state"] = storedValue(row.addressResolutionState).toStdString();
    out["address_resolution_issue"] = textOrNull(row.addressResolutionIssue);
    return out;
}

QList<Json> serializeStopRows(const QList<ActivityFormRow>& rows)
{
    QList<Json> out;
    out.reserve(rows.size());
    for (const ActivityFormRow& row : rows)
        out.append(activityFormRowToJson(row));
    return out;
}

ActivityFormRow activityFormRowFromJson(const Json& entry, const std::function<QString()>& newStopId)
{
    if (!entry.is_object())
        throw RecordJsonException({}, std::string("expected an object, found ") + entry.type_name());
    const JsonReader fields = storedRowReader(entry);
    ActivityFormRow row;
    const std::optional<QString> stopId = fields.text("stop_id");
    row.stopId = stopId ? *stopId : newStopId();
    row.activity = optEnum<ActivityType>(fields, "type");
    row.dateTime = optLocalTime(fields, "date_time");
    row.timeType = optEnum<ActivityTimeType>(fields, "time_type");
    const std::optional<qint64> hour = fields.integer("slot_end_hour");
    const std::optional<qint64> minute = fields.integer("slot_end_minute");
    if (hour && minute && QTime(int(*hour), int(*minute)).isValid())
        row.slotEnd = QTime(int(*hour), int(*minute));
    row.address = fields.textOr("address");
    row.placeId = fields.text("place_id");
    row.isCityLevelLocation = fields.flagOr("is_city_level_location", false);
    row.reference = fields.text("reference");
    row.comment = fields.text("comment");
    row.companyName = fields.text("company_name");
    const std::optional<double> lat = fields.number("lat");
    const std::optional<double> lng = fields.number("lng");
    if (lat && lng)
        row.location = LatLng{*lat, *lng};
    row.countryCode = fields.text("country_code");
    row.timeZone = fields.text("time_zone");
    if (const Json* ids = fields.array("assigned_goods_ids")) {
        QList<QString> goods;
        for (const Json& id : *ids) {
            if (!id.is_string())
                throw RecordJsonException("assigned_goods_ids", std::string("expected a text, found ") + id.type_name());
            goods.append(QString::fromStdString(id.get_ref<const std::string&>()));
        }
        row.assignedGoodsIds = goods;
    }
    row.driverDocumentRequirement = optEnum<DriverDocumentRequirement>(fields, "driver_document_requirement")
                                        .value_or(defaultDocumentRequirement(row.activity));
    row.isCompleted = fields.flagOr("is_completed", false);
    row.completedAt = optLocalTime(fields, "completed_at");
    row.timeZoneSource = optEnum<TripActivityTimeZoneSource>(fields, "time_zone_source");
    row.addressResolutionState = optEnum<ActivityAddressResolutionState>(fields, "address_resolution_state")
                                     .value_or(ActivityAddressResolutionState::legacy);
    row.addressResolutionIssue = fields.text("address_resolution_issue");
    return normalizedActivityFormRow(std::move(row));
}

QList<ActivityFormRow> parseActivityFormRows(const QList<Json>& stored, const QList<ActivityFormRow>& rebuilt,
    const std::function<QString()>& newStopId)
{
    // By stop id, in the order of the rebuilt rows; a later row of the same id takes the place.
    QList<std::optional<ActivityFormRow>> remaining;
    QHash<QString, qsizetype> index;
    for (const ActivityFormRow& row : rebuilt) {
        if (const auto it = index.constFind(row.stopId); it != index.constEnd()) {
            remaining[*it].reset();
        }
        index.insert(row.stopId, remaining.size());
        remaining.append(row);
    }
    QList<ActivityFormRow> out;
    for (const Json& entry : stored) {
        if (const std::optional<QString> stopId = JsonReader(entry).text("stop_id")) {
            if (const auto it = index.find(*stopId); it != index.end()) {
                out.append(*remaining[*it]);
                remaining[*it].reset();
                index.erase(it);
                continue;
            }
        }
        out.append(activityFormRowFromJson(entry, newStopId));
    }
    for (const auto& row : remaining) {
        if (row)
            out.append(*row);
    }
    return out;
}

TripActivityType tripActivityType(ActivityType type)
{
    // The two kinds are stored under the same names.
    return *enumFromStored<TripActivityType>(storedValue(type));
}

TimeType tripTimeType(ActivityTimeType type)
{
    switch (type) {
    case ActivityTimeType::none:
        return TimeType::none;
    case ActivityTimeType::slot:
        return TimeType::slot;
    case ActivityTimeType::deadline:
        return TimeType::deadline;
    case ActivityTimeType::fixed:
        break;
    }
    return TimeType::fixed;
}

TripActivity activityFormRowToTripActivity(const ActivityFormRow& row)
{
    if (!row.activity || !row.dateTime)
        throw StateError(u"A stop needs a kind and a time"_qs);
    TripActivity stop;
    stop.stopId = row.stopId;
    stop.type = tripActivityType(*row.activity);
    stop.dateTime = *row.dateTime;
    stop.timeType = tripTimeType(row.timeType.value_or(ActivityTimeType::fixed));
    if (row.timeType == ActivityTimeType::slot && row.slotEnd) {
        constexpr qint64 kDay = 86'400'000'000LL;
        const qint64 micros = row.dateTime->microsSinceEpoch();
        const qint64 dayStart = micros - ((micros % kDay) + kDay) % kDay;
        stop.slotEndTime = Instant::fromLocalMicros(dayStart + qint64(row.slotEnd->msecsSinceStartOfDay()) * 1000);
    }
    stop.address = row.address;
    stop.reference = row.reference;
    stop.comment = row.comment;
    stop.companyName = row.companyName;
    stop.isCityLevelLocation = row.isCityLevelLocation;
    stop.routeAccessToNext = row.routeAccessToNext;
    stop.routingProviderToNext = row.routingProviderToNext;
    stop.tollSourceToNext = row.tollSourceToNext;
    stop.tollErrorToNext = row.tollErrorToNext;
    stop.tollCostToNext = row.tollCostToNext;
    stop.tollsByCountry = row.tollsByCountry;
    stop.routeManipulationPointsToNext = row.routeManipulationPointsToNext;
    stop.trafficDelayToNext = row.trafficDelayToNext;
    stop.routePointsToNext = row.routePointsToNext;
    stop.routeViolationsToNext = row.routeViolationsToNext;
    if (row.location) {
        stop.lat = row.location->latitude;
        stop.lng = row.location->longitude;
    }
    stop.countryCode = row.countryCode;
    stop.timeZone = row.timeZone;
    stop.timeZoneSource = row.timeZoneSource;
    stop.isCompleted = row.isCompleted;
    stop.completedAt = row.completedAt;
    stop.assignedGoodsIds = row.assignedGoodsIds;
    stop.driverDocumentRequirement = row.driverDocumentRequirement;
    stop.distanceToNext = row.distanceToNext.value_or(0.0);
    stop.timeToNext = row.timeToNext.value_or(0);
    return stop;
}

bool activityNeedsAddressResolution(const ActivityFormRow& row)
{
    if (row.address.trimmed().isEmpty())
        return false;
    switch (row.addressResolutionState) {
    case ActivityAddressResolutionState::unresolved:
    case ActivityAddressResolutionState::resolving:
    case ActivityAddressResolutionState::reviewRequired:
        return true;
    case ActivityAddressResolutionState::legacy:
    case ActivityAddressResolutionState::resolved:
        break;
    }
    return !(row.location && row.location->isValid());
}

} // namespace quorvane
