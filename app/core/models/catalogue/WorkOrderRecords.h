/*
 * Holds the data of a work order as plain value records. A Trip owns its stops, goods, pricing and
 * notification settings by value, and a stop owns the shaping points of the leg that follows it;
 * attachments and GPS points stay outside and refer back through tripId. Records that are nested
 * stand above the records that hold them, because an optional member needs the complete type. Each
 * record names its fields once, in QUORVANE_RECORD, and has an extern line at the end of the
 * header. Nothing here checks or recomputes a value, so keeping related fields in step is the
 * caller's task.
 */
#pragma once

// The work order with the records nested in it, and the records that its editor, lists,
// attachments and GPS track keep beside it.
//
// Every field is value-initialised; the backend readers apply the defaults of a missing key:
// Trip.status "active"; PricingConfiguration.pricingType rateBased and currency "EUR";
// TripArrivalGeofenceSettings loading, midpoint, unloading and pushNotification true, radiusMeters
// 2000; TripPredictiveEtaSettings inAppNotification true, monitoredActivityTypes {"unloading"};
// TripCustomAttachment.source legacy; RouteManipulationPoint.radiusMeters 1000.
//
// Trip.status stays the stored text (TripStatusEnum interprets it), so that an unknown status is
// written back unchanged. Polylines are lists of [latitude, longitude] pairs in degrees, as the
// backend stores them. TripActivity.dateTime and slotEndTime are wall-clock times of the stop and
// are held as local instants.

#include "core/enums/WorkOrderEnums.h"
#include "core/models/Record.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <concepts>
#include <optional>
#include <tuple>

namespace quorvane {

// A shaping point of the route leg after a stop. Its position is held as lat and lng, the keys it
// is stored under. Compared with plain numeric equality (a NaN position never matches).
struct RouteManipulationPoint {
    // label and sectionId are optional, so a missing label and an empty one are different values.
    QUORVANE_RECORD(RouteManipulationPoint,
        (double) lat,
        (double) lng,
        (qint64) radiusMeters,
        (std::optional<QString>) label,
        (std::optional<QString>) sectionId)

    // A template, so that the key's tuple type is worked out only where records are compared.
    static auto equalityKey(const std::same_as<RouteManipulationPoint> auto& p)
    {
        // The two wrapped coordinates are held by value, while std::tie refers to the point's own
        // members, so the key must not outlive p. All five fields take part; a new field has to be
        // added here too, or points that differ in that field alone compare equal.
        return std::tuple_cat(std::tuple(records::numericOnly(p.lat), records::numericOnly(p.lng)),
                              std::tie(p.radiusMeters, p.sectionId, p.label));
    }
};

// One stop, together with the leg that leads from it to the next stop (the fields ending in
// ToNext). Leg data therefore depends on the order of the stops: swapping two stops leaves the old
// distance, tolls and polyline on them until they are worked out again. distanceToNext and
// timeToNext are plain numbers, so their 0 can also mean that nothing was filled in, whereas an
// absent tollCostToNext differs from a toll of 0.
struct TripActivity {
    // lat and lng are separate optionals, so one can be set without the other; test both before
    // using the position. isCompleted and completedAt are likewise independent here, and setting
    // one does not touch the other. The inner lists of routePointsToNext have no fixed length in
    // the type, so check for two entries before indexing.
    QUORVANE_RECORD(TripActivity,
        (std::optional<QString>) stopId,
        (TripActivityType) type,
        (Instant) dateTime,
        (TimeType) timeType,
        (std::optional<Instant>) slotEndTime,
        (QString) address,
        (std::optional<QString>) reference,
        (std::optional<QString>) comment,
        (std::optional<QString>) companyName,
        (bool) isCityLevelLocation,
        (QList<Json>) routeAccessToNext,
        (std::optional<QString>) routingProviderToNext,
        (std::optional<QString>) tollSourceToNext,
        (std::optional<QString>) tollErrorToNext,
        (std::optional<double>) tollCostToNext,
        (std::optional<QMap<QString, double>>) tollsByCountry,
        (std::optional<QList<QList<double>>>) routePointsToNext,
        (std::optional<QList<RouteManipulationPoint>>) routeManipulationPointsToNext,
        (std::optional<qint64>) trafficDelayToNext,
        (std::optional<QList<Json>>) routeViolationsToNext,
        (std::optional<double>) lat,
        (std::optional<double>) lng,
        (std::optional<QString>) countryCode,
        (std::optional<QString>) timeZone,
        (std::optional<TripActivityTimeZoneSource>) timeZoneSource,
        (bool) isCompleted,
        (std::optional<Instant>) completedAt,
        (std::optional<Instant>) confirmedArrivalAt,
        (std::optional<Instant>) enteredGeofenceAt,
        (bool) gpsCompletionPending,
        (std::optional<TripArrivalConfirmationSource>) arrivalConfirmationSource,
        (std::optional<double>) arrivalConfirmationDistanceMeters,
        (double) distanceToNext,
        (qint64) timeToNext,
        (std::optional<QList<QString>>) assignedGoodsIds,
        (std::optional<DriverDocumentRequirement>) driverDocumentRequirement)
};

// A weight is a bare number until it is read with its weightUnit, so weights may be added up only
// once they are in one unit. cbm and loadingMeters are stored values: changing length, width or
// height does not alter them.
struct Goods {
    QUORVANE_RECORD(Goods,
        (QString) id,
        (std::optional<qint64>) quantity,
        (GoodsType) type,
        (GoodsSubType) subType,
        (double) weight,
        (WeightUnit) weightUnit,
        (double) length,
        (double) width,
        (double) height,
        (double) cbm,
        (double) loadingMeters,
        (bool) isCustomCbm,
        (std::optional<QString>) additionalInfo)
};

// The totals are stored beside their inputs and are not derived on reading. Raising
// totalKilometers from 500 to 600, for example, leaves calculatedTotal and profit as they were, so
// code that edits an input must also write the results.
struct PricingConfiguration {
    QUORVANE_RECORD(PricingConfiguration,
        (PricingType) pricingType,
        (double) ratePrice,
        (double) totalKilometers,
        (double) pricePerKilometer,
        (double) calculatedTotal,
        (QString) currency,
        (bool) isForwarder,
        (std::optional<QString>) supplierOrderNumber,
        (double) supplierPrice,
        (double) clientPrice,
        (double) profit)
};

// Settings built in code start with every flag false and a radius of 0, unlike settings read from
// a document with missing keys, which get the reader's defaults. Fill in the fields explicitly
// when creating them.
struct TripArrivalGeofenceSettings {
    QUORVANE_RECORD(TripArrivalGeofenceSettings,
        (bool) enabled,
        (bool) loading,
        (bool) midpoint,
        (bool) unloading,
        (bool) pushNotification,
        (bool) emailNotification,
        (QList<QString>) notifyEmails,
        (std::optional<QString>) emailSenderUserId,
        (double) radiusMeters)
};

// monitoredActivityTypes holds stored texts, not TripActivityType values, so a stop's type must be
// converted before it is looked up. In an object built in code the list starts empty and does not
// contain "unloading".
struct TripPredictiveEtaSettings {
    QUORVANE_RECORD(TripPredictiveEtaSettings,
        (bool) enabled,
        (bool) inAppNotification,
        (bool) emailNotification,
        (QList<QString>) notifyEmails,
        (std::optional<QString>) emailSenderUserId,
        (QList<QString>) monitoredActivityTypes)
};

// The order of activities carries meaning, since each stop describes the leg to the one after it.
// Drivers, vehicles and customers appear as an id plus copied names, phones or plates; changing an
// id does not refresh the copies. Several price fields also exist inside pricingConfiguration, and
// nothing here keeps the two places equal.
struct Trip {
    // An absent goods or activityFormRows differs from an empty list, but activities, tags and
    // assignedUsers cannot express that difference. status is empty in a Trip built in code,
    // because "active" comes from the reader.
    QUORVANE_RECORD(Trip,
        (QString) id,
        (QString) tripNumber,
        (std::optional<QString>) customerId,
        (std::optional<QString>) customerName,
        (bool) isForwarder,
        (std::optional<QString>) supplierId,
        (std::optional<QString>) supplierContractorId,
        (std::optional<QString>) supplierName,
        (std::optional<QString>) supplierOrderNumber,
        (std::optional<qint64>) supplierPaymentTermDays,
        (std::optional<QString>) supplierContractorName,
        (std::optional<QString>) supplierContractorPhone,
        (std::optional<QString>) supplierContractorEmail,
        (std::optional<double>) supplierPrice,
        (std::optional<double>) clientPrice,
        (std::optional<qint64>) clientPaymentTermDays,
        (std::optional<double>) forwarderProfit,
        (std::optional<QString>) contractorId,
        (std::optional<QString>) contractorName,
        (std::optional<QString>) contractorPhone,
        (std::optional<QString>) contractorEmail,
        (std::optional<QString>) vehicleIdentityId,
        (std::optional<QString>) trailerVehicleIdentityId,
        (std::optional<QString>) truckId,
        (QString) truckPlateNumber,
        (std::optional<QString>) trailerId,
        (std::optional<QString>) trailerPlateNumber,
        (std::optional<QString>) driverId,
        (std::optional<QString>) driverName,
        (std::optional<QString>) driverPhone,
        (QList<TripActivity>) activities,
        (std::optional<QList<Json>>) activityFormRows,
        (std::optional<PricingConfiguration>) pricingConfiguration,
        (QString) status,
        (std::optional<double>) totalDistance,
        (std::optional<qint64>) totalDuration,
        (std::optional<QString>) additionalComments,
        (std::optional<QList<Goods>>) goods,
        (std::optional<qint64>) paymentTermDays,
        (Instant) createdAt,
        (Instant) updatedAt,
        (QList<QString>) tags,
        (QList<QString>) assignedUsers,
        (std::optional<Instant>) estimatedCompletion,
        (std::optional<QString>) createdBy,
        (std::optional<QString>) lastModifiedBy,
        (std::optional<QString>) pdfUrl,
        (std::optional<QString>) driverBriefBgUrl,
        (std::optional<QString>) driverBriefEnUrl,
        (std::optional<Instant>) driverBriefGeneratedAt,
        (std::optional<Instant>) driverBriefSourceUpdatedAt,
        (std::optional<double>) fuelStart,
        (std::optional<double>) fuelEnd,
        (std::optional<double>) fuelConsumed,
        (std::optional<double>) fuelCost,
        (std::optional<double>) driverEarnings,
        (std::optional<QList<QList<double>>>) plannedRoutePolyline,
        (std::optional<QList<QList<double>>>) dispatcherRoutePolyline,
        (std::optional<QString>) dispatcherRouteVersionId,
        (std::optional<QList<QList<double>>>) actualRoutePolyline,
        (std::optional<double>) routeDeviationKm,
        (std::optional<double>) actualDistance,
        (std::optional<Instant>) actualDistanceCapturedAt,
        (std::optional<QString>) actualDistanceSource,
        (std::optional<TripArrivalGeofenceSettings>) arrivalGeofenceSettings,
        (std::optional<TripPredictiveEtaSettings>) predictiveEtaSettings)
};

// activityIndex is optional so that index 0 stays distinct from no index; ask has_value rather
// than testing the number. A record built in code gets the zero value of TripAttachmentSource as
// its source, which need not be legacy.
struct TripCustomAttachment {
    QUORVANE_RECORD(TripCustomAttachment,
        (QString) id,
        (QString) tripId,
        (QString) fileUrl,
        (QString) fileName,
        (QString) fileType,
        (qint64) fileSize,
        (std::optional<QString>) label,
        (std::optional<QString>) labelKey,
        (bool) isSharedExternally,
        (TripAttachmentSource) source,
        (std::optional<QString>) uploadBatchId,
        (std::optional<QString>) storageBucket,
        (std::optional<QString>) storagePath,
        (std::optional<qint64>) activityIndex,
        (Instant) uploadedAt,
        (Instant) createdAt,
        (Instant) updatedAt,
        (std::optional<QString>) driverAssignmentId,
        (std::optional<QString>) driverStopId,
        (std::optional<QString>) driverDocumentKind,
        (std::optional<QString>) uploadedWorkerId,
        (std::optional<QString>) uploadSource)
};

// pricingType is text here but a PricingType in PricingConfiguration, so moving a suggestion into
// a trip's pricing needs a conversion. price has a meaning only together with currency.
struct RoutePriceSuggestion {
    QUORVANE_RECORD(RoutePriceSuggestion,
        (QString) id,
        (QString) customerId,
        (QString) originAddress,
        (QString) destinationAddress,
        (double) price,
        (QString) currency,
        (QString) pricingType,
        (std::optional<double>) pricePerKm,
        (std::optional<double>) totalKilometers,
        (Instant) createdAt,
        (Instant) updatedAt)
};

// isDefault and usageCount are plain stored values: the record neither limits how many templates
// are the default nor counts a use by itself.
struct CommentTemplate {
    QUORVANE_RECORD(CommentTemplate,
        (QString) id,
        (QString) name,
        (QString) content,
        (std::optional<QString>) category,
        (bool) isFavorite,
        (bool) isDefault,
        (qint64) usageCount,
        (QString) createdBy,
        (Instant) createdAt,
        (Instant) updatedAt)
};

// In expandedRows a missing key and a key set to false both read as collapsed through QMap::value,
// yet they are different map contents. Selected ids are a set, so they have no order and no
// duplicates.
struct TripTableState {
    QUORVANE_RECORD(TripTableState,
        (QSet<QString>) selectedTripIds,
        (std::optional<QString>) selectedTripIdForDetail,
        (bool) isFilterPanelOpen,
        (bool) isDetailPanelOpen,
        (TripViewMode) viewMode,
        (QMap<QString, bool>) expandedRows,
        (qint64) focusedRowIndex)
};

// The optional measurements keep a reading of 0 apart from no reading. isEngineOn has three
// states: testing the optional itself tells whether the state is known, and only its value tells
// whether the engine is on.
struct TripGpsPoint {
    QUORVANE_RECORD(TripGpsPoint,
        (QString) id,
        (QString) tripId,
        (std::optional<QString>) companyId,
        (std::optional<QString>) deviceId,
        (Instant) timestamp,
        (double) latitude,
        (double) longitude,
        (std::optional<double>) speed,
        (std::optional<double>) heading,
        (std::optional<double>) odometer,
        (std::optional<double>) fuelLevel,
        (std::optional<bool>) isEngineOn,
        (std::optional<Json>) rawData,
        (std::optional<Instant>) createdAt)
};

} // namespace quorvane

// Instantiated once, in WorkOrderRecords.cpp.
QUORVANE_RECORD_EXTERN(quorvane::RouteManipulationPoint)
QUORVANE_RECORD_EXTERN(quorvane::TripActivity)
QUORVANE_RECORD_EXTERN(quorvane::Goods)
QUORVANE_RECORD_EXTERN(quorvane::PricingConfiguration)
QUORVANE_RECORD_EXTERN(quorvane::TripArrivalGeofenceSettings)
QUORVANE_RECORD_EXTERN(quorvane::TripPredictiveEtaSettings)
QUORVANE_RECORD_EXTERN(quorvane::Trip)
QUORVANE_RECORD_EXTERN(quorvane::TripCustomAttachment)
QUORVANE_RECORD_EXTERN(quorvane::RoutePriceSuggestion)
QUORVANE_RECORD_EXTERN(quorvane::CommentTemplate)
QUORVANE_RECORD_EXTERN(quorvane::TripTableState)
QUORVANE_RECORD_EXTERN(quorvane::TripGpsPoint)
