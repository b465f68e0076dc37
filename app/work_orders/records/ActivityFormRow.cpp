/*
 * Carries a stop between three shapes: the editable form row, the stored JSON row and the trip's
 * activity. Saving goes through storedActivityFormRow and serializeStopRows. Reading goes through
 * parseActivityFormRows, which prefers the rebuilt rows it is given and converts stored JSON only
 * for stops without one. The JsonForm specialisations at the end decide how the special fields of
 * the stored row are written and read, and which values are rejected.
 */
#include "work_orders/api/ActivityFormRow.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/DateHelpers.h"

namespace quorvane {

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
    // A resolved address must come with valid coordinates. A row that breaks this goes back to
    // review, and an issue it already carries is kept.
    if (row.addressResolutionState == ActivityAddressResolutionState::resolved && !(row.location && row.location->isValid())) {
        row.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
        if (!row.addressResolutionIssue)
            row.addressResolutionIssue = u"invalid-coordinates"_qs;
    }
    return row;
}

// The values for the leg to the next stop, such as distance, time and tolls, are not copied. A new
// field that must survive saving needs a line here and one in activityFormRowOfStored.
StoredActivityFormRow storedActivityFormRow(const ActivityFormRow& row)
{
    StoredActivityFormRow out;
    out.stopId = row.stopId;
    out.type = row.activity;
    out.dateTime = row.dateTime;
    out.timeType = row.timeType;
    // Only hour and minute are kept: an end of 10:30:45 is stored as 10 and 30 and reads back as
    // 10:30:00.
    if (row.slotEnd) {
        out.slotEndHour = row.slotEnd->hour();
        out.slotEndMinute = row.slotEnd->minute();
    }
    out.address = row.address;
    out.placeId = row.placeId;
    out.isCityLevelLocation = row.isCityLevelLocation;
    out.reference = row.reference;
    out.comment = row.comment;
    out.companyName = row.companyName;
    if (row.location) {
        out.lat = row.location->latitude;
        out.lng = row.location->longitude;
    }
    out.countryCode = row.countryCode;
    out.timeZone = row.timeZone;
    out.assignedGoodsIds = row.assignedGoodsIds;
    out.driverDocumentRequirement = row.driverDocumentRequirement;
    out.isCompleted = row.isCompleted;
    out.completedAt = row.completedAt;
    out.timeZoneSource = row.timeZoneSource;
    out.addressResolutionState = row.addressResolutionState;
    out.addressResolutionIssue = row.addressResolutionIssue;
    return out;
}

QList<Json> serializeStopRows(const QList<ActivityFormRow>& rows)
{
    QList<Json> out;
    out.reserve(rows.size());
    for (const ActivityFormRow& row : rows)
        out.append(records::toJson(storedActivityFormRow(row)));
    return out;
}

ActivityFormRow activityFormRowOfStored(const StoredActivityFormRow& stored, const std::function<QString()>& newStopId)
{
    ActivityFormRow row;
    // An id is created only when none was stored, so a row that has one keeps it.
    row.stopId = stored.stopId ? *stored.stopId : newStopId();
    row.activity = stored.type;
    row.dateTime = stored.dateTime;
    row.timeType = stored.timeType;
    // The parts are cut to the clock's width as they always were read: 2^32 + 10 is hour 10.
    if (stored.slotEndHour && stored.slotEndMinute) {
        // Both parts are needed. 10 and 30 give 10:30, while 25 and 0 make an invalid time, and
        // the row then has no slot end instead of failing.
        const QTime end(int(*stored.slotEndHour), int(*stored.slotEndMinute));
        if (end.isValid())
            row.slotEnd = end;
    }
    row.address = stored.address;
    row.placeId = stored.placeId;
    row.isCityLevelLocation = stored.isCityLevelLocation;
    row.reference = stored.reference;
    row.comment = stored.comment;
    row.companyName = stored.companyName;
    // One coordinate alone is dropped; a row marked resolved then goes to review in the
    // normalisation at the end.
    if (stored.lat && stored.lng)
        row.location = LatLng{*stored.lat, *stored.lng};
    row.countryCode = stored.countryCode;
    row.timeZone = stored.timeZone;
    row.assignedGoodsIds = stored.assignedGoodsIds;
    // The default depends on row.activity, which must be set by this point: a loading stop without
    // a stored requirement gets cmr. A stored none is a value and is kept.
    row.driverDocumentRequirement = stored.driverDocumentRequirement.value_or(defaultDocumentRequirement(row.activity));
    row.isCompleted = stored.isCompleted;
    row.completedAt = stored.completedAt;
    row.timeZoneSource = stored.timeZoneSource;
    row.addressResolutionState = stored.addressResolutionState;
    row.addressResolutionIssue = stored.addressResolutionIssue;
    return normalizedActivityFormRow(std::move(row));
}

// Merges both lists, with the stored order leading. Stored B, C, A and rebuilt A, B, D give the
// rebuilt B, C converted from its JSON, the rebuilt A, and last D, which no stored entry named.
QList<ActivityFormRow> parseActivityFormRows(const QList<Json>& stored, const QList<ActivityFormRow>& rebuilt,
    const std::function<QString()>& newStopId)
{
    // By stop id, in the order of the rebuilt rows; a later row of the same id takes the place.
    QList<std::optional<ActivityFormRow>> remaining;
    QHash<QString, qsizetype> index;
    for (const ActivityFormRow& row : rebuilt) {
        if (const auto it = index.constFind(row.stopId); it != index.constEnd()) {
            // The place is emptied, not removed, so the positions held in index stay valid. For
            // rows A, B, A the list becomes empty, B, A, and the id A points to position 2.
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
                // Each rebuilt row is handed out once. A second stored entry with the same id is
                // converted from its own JSON. Erasing the id also keeps index pointing at filled
                // places only, which the dereference above relies on.
                index.erase(it);
                continue;
            }
        }
        out.append(activityFormRowOfStored(records::fromJson<StoredActivityFormRow>(entry), newStopId));
    }
    for (const auto& row : remaining) {
        if (row)
            out.append(*row);
    }
    return out;
}

// The result is dereferenced unchecked, so a kind added to ActivityType needs a TripActivityType
// with the same stored name.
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
    // A form row may be half filled, but a trip activity may not, so both values are checked
    // before anything is copied. A missing time type is no error and becomes fixed below.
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
        // Steps back to midnight of the stop's day. % keeps the sign of a time before 1970, so the
        // remainder is made non-negative: one hour before the epoch gives -1 h, then 23 h, and the
        // day starts 24 h before the epoch. The plain remainder would give the epoch itself, which
        // is the next day.
        const qint64 dayStart = micros - ((micros % kDay) + kDay) % kDay;
        // Milliseconds are scaled to microseconds and added to that midnight: 10:30 adds
        // 37,800,000,000.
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
    // An unknown distance or time becomes 0, so the trip activity no longer tells unknown from
    // zero.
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
    // For legacy and resolved rows the state alone is not enough: without valid coordinates they
    // still need resolving.
    return !(row.location && row.location->isValid());
}

} // namespace quorvane

namespace quorvane::records {

// An enumeration by its stored text. A text this version does not know is none, or leaves the
// field's default; a value that is no text fails.
template <typename Dependent>
struct JsonForm<StoredActivityFormRow::KnownTextForm, Dependent> {
    template <DomainEnum E>
    static Json write(const E& value)
    {
        return storedValue(value).toStdString();
    }
    template <DomainEnum E>
    static Json write(const std::optional<E>& value)
    {
        return value ? write(*value) : Json();
    }
    template <DomainEnum E>
    static void read(const Json& value, E& out)
    {
        // An unknown text leaves out as it was, while in the optional form below the same text
        // clears the value.
        if (const std::optional<E> member = known<E>(value))
            out = *member;
    }
    template <DomainEnum E>
    static void read(const Json& value, std::optional<E>& out)
    {
        out = known<E>(value);
    }
    template <DomainEnum E>
    static std::optional<E> known(const Json& value)
    {
        return enumFromStored<E>(detail::jsonToText(value));
    }
};

// A wall-clock time as "yyyy-MM-ddTHH:mm:ss.zzz"; the clock of any ISO-8601 text (in UTC when it
// names a zone), and none for a text that does not read; a value that is no text fails.
template <typename Dependent>
struct JsonForm<StoredActivityFormRow::LocalTimeForm, Dependent> {
    static Json write(const std::optional<Instant>& value)
    {
        return value ? Json(formatLocalIsoDateTime(*value).toStdString()) : Json();
    }
    static void read(const Json& value, std::optional<Instant>& out)
    {
        if (!value.is_string())
            detail::throwJsonType(value, "a text");
        const std::optional<Instant> parsed = Instant::parseIsoUtf8(value.get_ref<const std::string&>());
        // The UTC clock is taken over as a local time and the zone is dropped: 10:00+02:00 becomes
        // 08:00 on the wall clock.
        out = parsed ? std::optional(Instant::fromLocalMicros(parsed->microsSinceEpoch())) : std::nullopt;
    }
};

// A JSON integer only: 10.0 fails, as do texts.
template <typename Dependent>
struct JsonForm<StoredActivityFormRow::WholeNumberForm, Dependent> {
    static Json write(const std::optional<qint64>& value) { return value ? Json(*value) : Json(); }
    static void read(const Json& value, std::optional<qint64>& out)
    {
        // Checked first because get would convert 10.0 to 10 without an error.
        if (!value.is_number_integer())
            detail::throwJsonType(value, "an integer");
        out = value.get<qint64>();
    }
};

// A list of texts; a failure names the list, not the element.
template <typename Dependent>
struct JsonForm<StoredActivityFormRow::TextListForm, Dependent> {
    static Json write(const std::optional<QList<QString>>& value) { return valueToJson(value); }
    static void read(const Json& value, std::optional<QList<QString>>& out)
    {
        if (!value.is_array())
            detail::throwJsonType(value, "a list");
        // Filled aside and moved over at the end, so an element that throws leaves out untouched.
        QList<QString> texts;
        texts.reserve(qsizetype(value.size()));
        for (const Json& text : value)
            texts.append(detail::jsonToText(text));
        out = std::move(texts);
    }
};

} // namespace quorvane::records

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::StoredActivityFormRow)
