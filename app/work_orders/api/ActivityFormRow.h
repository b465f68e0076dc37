#pragma once

// One stop row of the work-order editor: what the route draft edits, what the editor stores in
// `activity_form_rows` so that incomplete rows survive a save, and what a complete row becomes as
// a stop of the saved work order. The route draft owns the list of rows; this is the row itself,
// its stored form and its conversions.

#include "core/models/LatLng.h"
#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

#include <array>
#include <functional>
#include <optional>

namespace quorvane {

struct ActivityFormRow {
    QString stopId;
    std::optional<ActivityType> activity;
    // Wall-clock time of the stop (a local instant).
    std::optional<Instant> dateTime;
    std::optional<ActivityTimeType> timeType;
    std::optional<QTime> slotEnd;
    QString address;
    std::optional<QString> placeId;
    bool isCityLevelLocation = false;
    std::optional<QString> reference;
    std::optional<QString> comment;
    std::optional<QString> companyName;
    std::optional<LatLng> location;
    std::optional<QString> countryCode;
    std::optional<QString> timeZone;
    std::optional<QList<QString>> assignedGoodsIds;
    DriverDocumentRequirement driverDocumentRequirement = DriverDocumentRequirement::none;
    bool isCompleted = false;
    std::optional<Instant> completedAt;
    std::optional<TripActivityTimeZoneSource> timeZoneSource;
    ActivityAddressResolutionState addressResolutionState = ActivityAddressResolutionState::legacy;
    std::optional<QString> addressResolutionIssue;

    // The leg to the next stop; never stored with the row, only with the saved stops.
    QList<Json> routeAccessToNext;
    std::optional<QString> routingProviderToNext;
    std::optional<QString> tollSourceToNext;
    std::optional<QString> tollErrorToNext;
    std::optional<double> tollCostToNext;
    std::optional<QMap<QString, double>> tollsByCountry;
    std::optional<QList<QList<double>>> routePointsToNext;
    std::optional<QList<RouteManipulationPoint>> routeManipulationPointsToNext;
    std::optional<qint64> trafficDelayToNext;
    std::optional<QList<Json>> routeViolationsToNext;
    std::optional<double> distanceToNext;
    std::optional<qint64> timeToNext;

    // Not stored. Kept by every copy of the row: keys the row's timers and views.
    QString identity;
    // The position came from a picked place with valid coordinates.
    bool locationPicked = false;
    // Raised by every address change, so that a late resolution of older text is dropped.
    int addressRevision = 0;
    // The appointment was filled from a saved address's preferred loading time.
    bool appointmentFromSavedAddress = false;
    // The time zone of the row's position is being looked up.
    bool timeZonePending = false;

    friend bool operator==(const ActivityFormRow&, const ActivityFormRow&) = default;
};

// The document a stop of this kind asks of the driver unless the row says otherwise.
DriverDocumentRequirement defaultDocumentRequirement(std::optional<ActivityType> activity);

// The row as the route draft's constructor leaves it: a "resolved" row whose location is missing
// or invalid needs review ("invalid-coordinates" unless an issue is named).
ActivityFormRow normalizedActivityFormRow(ActivityFormRow row);

// One row as `activity_form_rows` holds it: 23 keys, all written, in this order. Rows of every
// earlier version read: an enumeration text this version does not know, or a time that does not
// read, is none (or the field's default); a missing or null key is none (or the default); a value
// of another JSON kind fails the row (RecordJsonException naming the key), and so does a slot end
// part that is no JSON integer (10.0).
struct StoredActivityFormRow {
    QUORVANE_RECORD(StoredActivityFormRow,
        // None: the row is given a new id as it is read.
        (std::optional<QString>) stopId,
        (std::optional<ActivityType>) type,
        // Wall-clock times, written without a zone; a text with a zone reads as its clock in UTC.
        (std::optional<Instant>) dateTime,
        (std::optional<ActivityTimeType>) timeType,
        // The end of a slot, when both are there and make a time of the day.
        (std::optional<qint64>) slotEndHour,
        (std::optional<qint64>) slotEndMinute,
        ((QString) address, QString()),
        (std::optional<QString>) placeId,
        ((bool) isCityLevelLocation, false),
        (std::optional<QString>) reference,
        (std::optional<QString>) comment,
        (std::optional<QString>) companyName,
        // The position, when both are there.
        (std::optional<double>) lat,
        (std::optional<double>) lng,
        (std::optional<QString>) countryCode,
        (std::optional<QString>) timeZone,
        (std::optional<QList<QString>>) assignedGoodsIds,
        // None: the document the stop's kind asks for (defaultDocumentRequirement).
        (std::optional<DriverDocumentRequirement>) driverDocumentRequirement,
        ((bool) isCompleted, false),
        (std::optional<Instant>) completedAt,
        (std::optional<TripActivityTimeZoneSource>) timeZoneSource,
        ((ActivityAddressResolutionState) addressResolutionState, ActivityAddressResolutionState::legacy),
        (std::optional<QString>) addressResolutionIssue)

    // Forms whose code lives with the row's conversions (ActivityFormRow.cpp).
    struct KnownTextForm;
    struct LocalTimeForm;
    struct WholeNumberForm;
    struct TextListForm;
    template <typename Self = StoredActivityFormRow>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(type, KnownTextForm), QUORVANE_JSON_FORM(dateTime, LocalTimeForm),
            QUORVANE_JSON_FORM(timeType, KnownTextForm), QUORVANE_JSON_FORM(slotEndHour, WholeNumberForm),
            QUORVANE_JSON_FORM(slotEndMinute, WholeNumberForm), QUORVANE_JSON_FORM(assignedGoodsIds, TextListForm),
            QUORVANE_JSON_FORM(driverDocumentRequirement, KnownTextForm), QUORVANE_JSON_FORM(completedAt, LocalTimeForm),
            QUORVANE_JSON_FORM(timeZoneSource, KnownTextForm), QUORVANE_JSON_FORM(addressResolutionState, KnownTextForm)};
    }
};

// The stored form of a row (its leg to the next stop and the screen's state left out), and the row
// of a stored form: one without a stop id takes `newStopId()`, and the row is normalised
// (normalizedActivityFormRow).
StoredActivityFormRow storedActivityFormRow(const ActivityFormRow& row);
ActivityFormRow activityFormRowOfStored(const StoredActivityFormRow& stored, const std::function<QString()>& newStopId);

// The stored texts of rows, in their order (records::toJson of each stored form).
QList<Json> serializeStopRows(const QList<ActivityFormRow>& rows);
// The stored rows in their order, each that is also a saved stop replaced by the row rebuilt from
// that stop (and not read), followed by the rebuilt rows no stored row names. A stored row that
// does not read fails the whole (RecordJsonException).
QList<ActivityFormRow> parseActivityFormRows(const QList<Json>& stored, const QList<ActivityFormRow>& rebuilt,
    const std::function<QString()>& newStopId);

// The stop of a complete row (one with a kind and a time); StateError otherwise.
TripActivity activityFormRowToTripActivity(const ActivityFormRow& row);
// A stop's kind and time type for those a row or a read document gives.
TripActivityType tripActivityType(ActivityType type);
TimeType tripTimeType(ActivityTimeType type);

// Whether the row's address still needs resolving before it can be placed, routed or saved.
bool activityNeedsAddressResolution(const ActivityFormRow& row);

} // namespace quorvane

// The stored form's mapping is compiled once, with its forms, in ActivityFormRow.cpp.
QUORVANE_RECORD_JSON_EXTERN(quorvane::StoredActivityFormRow)
