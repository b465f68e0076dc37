#pragma once

// One stop row of the work-order editor: what the route draft edits, what the editor stores in
// `activity_form_rows` so that incomplete rows survive a save, and what a complete row becomes as
// a stop of the saved work order. The route draft owns the list of rows; this is the row itself,
// its stored form and its conversions.

#include "core/models/LatLng.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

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

// The 23 keys of one stored row, all written.
Json activityFormRowToJson(const ActivityFormRow& row);
QList<Json> serializeStopRows(const QList<ActivityFormRow>& rows);
// A stored row; unknown enumeration texts and unreadable times give the defaults, a value of the
// wrong JSON type fails (RecordJsonException). A row without "stop_id" takes `newStopId()`.
ActivityFormRow activityFormRowFromJson(const Json& entry, const std::function<QString()>& newStopId);
// The stored rows in their order, each that is also a saved stop replaced by the row rebuilt from
// that stop, followed by the rebuilt rows no stored row names.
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
