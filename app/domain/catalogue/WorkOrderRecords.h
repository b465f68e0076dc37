/*
 * Declares the work order as records nested by value, each with its JSON mapping beside its field
 * list. A Trip holds its stops, goods, pricing and two settings records, and a stop holds the
 * shaping points of the leg that follows it. In each mapping, jsonDefaultedFields names members
 * that may be absent, jsonDefaults supplies their values where plain zero, false or empty will not
 * do, and jsonFields lists members with a special key or form. Member names are therefore part of
 * the stored format, and renaming one affects rows already written.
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

#include "core/models/Record.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <concepts>
#include <optional>
#include <tuple>

namespace quorvane {

// Stored forms of single fields whose code lives with the work-order records' JSON mapping
// (work_orders/records/TripJson.h): the wall-clock time of a stop, and a stop's shaping points,
// of which only the valid ones are kept.
struct WallClockTimeForm;
// An incomplete type is enough for this header, because the body of the jsonFields template that
// names it is compiled only where it is used. Code that reads or writes a stop as JSON needs the
// definition.
struct ShapingPointsForm;

// The rules of the stored work order: unknown enumeration texts and unreadable times fail with
// the application's own errors, whole numbers may arrive as reals, instants keep their zone.
inline constexpr records::JsonRules kWorkOrderJsonRules{.enumFailureAsArgument = true,
    .instantFailureAsFormat = true, .integersTruncateReals = true, .instantsAsHeld = true, .jsonListsHoldObjects = true};

// A shaping point of the route leg after a stop. Its position is held as lat and lng, the keys it
// is stored under. Compared with plain numeric equality (a NaN position never matches).
struct RouteManipulationPoint {
    QUORVANE_RECORD(RouteManipulationPoint,
        (double) lat,
        (double) lng,
        (qint64) radiusMeters,
        (std::optional<QString>) sectionId,
        (std::optional<QString>) label)

    static constexpr records::JsonRules jsonRules = kWorkOrderJsonRules;
    // lat and lng are not listed, so the zeros they hold in jsonDefaults are not meant as a
    // fallback position. sectionId and label need no entry because they are optional.
    static constexpr std::array jsonDefaultedFields{std::string_view("radiusMeters")};
    static RouteManipulationPoint jsonDefaults() { return RouteManipulationPoint{.radiusMeters = 1000}; }
    // As a template, its body is instantiated only in code that uses the JSON mapping; the other
    // records do the same.
    template <typename Self = RouteManipulationPoint>
    static constexpr auto jsonFields()
    {
        // When unset, these two keys are left out of the written object instead of being written
        // as null.
        return std::array{QUORVANE_JSON_OMIT_NULL(sectionId), QUORVANE_JSON_OMIT_NULL(label)};
    }
    // A radius below one metre is no radius: the default one.
    static void jsonAfterRead(RouteManipulationPoint& p)
    {
        // An absent radius is already 1000 through jsonDefaults, so this catches stored values
        // such as 0 or -5. Reals are truncated before this runs: 0.9 becomes 0 and then 1000,
        // while 1.9 becomes 1 and stays.
        if (p.radiusMeters < 1)
            p.radiusMeters = 1000;
    }

    // A template, so that the key's tuple type is worked out only where records are compared.
    static auto equalityKey(const std::same_as<RouteManipulationPoint> auto& p)
    {
        // The two wrapped coordinates are held by value because they are temporaries, while
        // std::tie holds references into p. The key must therefore not outlive the record it was
        // made from.
        return std::tuple_cat(std::tuple(records::numericOnly(p.lat), records::numericOnly(p.lng)),
                              std::tie(p.radiusMeters, p.sectionId, p.label));
    }
};

// One stop of a work order, together with the leg that leads from it to the following stop. The
// members ending in ToNext describe that leg, so they fit only the order of stops for which they
// were set: inserting, removing or moving a stop makes those of its predecessor outdated as well.
struct TripActivity {
    // The record does not tie related members together. Code that sets isCompleted, a slot
    // timeType or lat also has to take care of completedAt, slotEndTime or lng. For the optional
    // lists, unset and empty are two different states.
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

    static constexpr records::JsonRules jsonRules = kWorkOrderJsonRules;
    // This record has no jsonDefaults, so an absent member of this list takes its
    // value-initialised value: false, 0 or an empty list. type, dateTime, timeType and address are
    // neither listed nor optional, so no default is declared for them.
    static constexpr std::array jsonDefaultedFields{std::string_view("isCityLevelLocation"),
        std::string_view("routeAccessToNext"), std::string_view("isCompleted"), std::string_view("gpsCompletionPending"),
        std::string_view("distanceToNext"), std::string_view("timeToNext")};
    template <typename Self = TripActivity>
    static constexpr auto jsonFields()
    {
        // Keys given here replace the ones derived from the member names; assignedGoodsIds, for
        // example, is stored as "assigned_goods". They have to stay as they are: with another key
        // for isCompleted, existing rows would seem to lack it and finished stops would read as
        // not completed. A member may have two entries, as dateTime does, one for its key and one
        // for its form.
        return std::array{QUORVANE_JSON_KEY(dateTime, "dateTime"), QUORVANE_JSON_FORM(dateTime, WallClockTimeForm),
            QUORVANE_JSON_KEY(timeType, "timeType"), QUORVANE_JSON_KEY(slotEndTime, "slotEndTime"),
            QUORVANE_JSON_FORM(slotEndTime, WallClockTimeForm),
            QUORVANE_JSON_FORM(routeManipulationPointsToNext, ShapingPointsForm),
            QUORVANE_JSON_KEY(isCompleted, "isCompleted"), QUORVANE_JSON_KEY(distanceToNext, "distanceToNext"),
            QUORVANE_JSON_KEY(timeToNext, "timeToNext"), QUORVANE_JSON_KEY(assignedGoodsIds, "assigned_goods")};
    }
};

// One goods line. weight has a meaning only together with weightUnit: 2 with t is the same load as
// 2000 with kg, so lines have to be brought to one unit before they are added up. cbm is a member
// of its own and is not worked out from length, width and height here.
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

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr records::JsonRules jsonRules = kWorkOrderJsonRules;
    // The remaining members are either optional (quantity, additionalInfo) or have no declared
    // default. Adding a plain member that older rows lack means adding its name here.
    static constexpr std::array jsonDefaultedFields{std::string_view("loadingMeters"), std::string_view("isCustomCbm")};
};

// The price of a work order, agreed as a fixed rate, per kilometre, or as a forwarder's pair of
// prices. calculatedTotal and profit are derived but stored, so they go stale when an input
// changes; recalculated() returns a copy with both brought up to date and leaves the original as
// it was.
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

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr records::JsonRules jsonRules = kWorkOrderJsonRules;
    // The entries are member names, not stored keys: isForwarder is listed under that name
    // although its key is "is_forwarder". supplierOrderNumber is the one member left out, being
    // optional.
    static constexpr std::array jsonDefaultedFields{std::string_view("pricingType"), std::string_view("ratePrice"),
        std::string_view("totalKilometers"), std::string_view("pricePerKilometer"), std::string_view("calculatedTotal"),
        std::string_view("currency"), std::string_view("isForwarder"), std::string_view("supplierPrice"),
        std::string_view("clientPrice"), std::string_view("profit")};
    static PricingConfiguration jsonDefaults()
    {
        // Members not named here start as zero, false or empty. Designated initialisers must
        // follow the declaration order, so reordering the field list above means reordering them
        // here too.
        return PricingConfiguration{.pricingType = PricingType::rateBased, .currency = QStringLiteral("EUR")};
    }
    template <typename Self = PricingConfiguration>
    static constexpr auto jsonFields()
    {
        // The record otherwise stores keys as declared, so one object mixes both styles, for
        // example "ratePrice" beside "supplier_price". profit has no entry and keeps its declared
        // name.
        return std::array{QUORVANE_JSON_KEY(isForwarder, "is_forwarder"),
            QUORVANE_JSON_KEY(supplierOrderNumber, "supplier_order_number"),
            QUORVANE_JSON_KEY(supplierPrice, "supplier_price"), QUORVANE_JSON_KEY(clientPrice, "client_price")};
    }
};

// Whether and how arrivals at stops are reported. loading, midpoint and unloading match members of
// TripActivityType; its fourth kind, custom, has no switch here. Trip holds these settings as an
// optional, so a work order without them has them unset, which is not the same as having the
// defaults below.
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

    static constexpr records::JsonRules jsonRules = kWorkOrderJsonRules;
    // emailSenderUserId is optional and so not listed. The other eight members may be absent one
    // by one, and each then takes its own value from jsonDefaults.
    static constexpr std::array jsonDefaultedFields{std::string_view("enabled"), std::string_view("loading"),
        std::string_view("midpoint"), std::string_view("unloading"), std::string_view("pushNotification"),
        std::string_view("emailNotification"), std::string_view("notifyEmails"), std::string_view("radiusMeters")};
    static TripArrivalGeofenceSettings jsonDefaults()
    {
        // enabled is not named and so stays false: an object without any keys reads as switched
        // off. If enabled is the only key present and is true, the three stop kinds and push
        // messages are on, with a radius of 2000 m and no e-mail.
        return TripArrivalGeofenceSettings{
            .loading = true, .midpoint = true, .unloading = true, .pushNotification = true, .radiusMeters = 2000};
    }
};

// Settings for notices about predicted arrival times. monitoredActivityTypes holds texts, not
// TripActivityType members, so compare its entries with stored names such as "unloading".
struct TripPredictiveEtaSettings {
    QUORVANE_RECORD(TripPredictiveEtaSettings,
        (bool) enabled,
        (bool) inAppNotification,
        (bool) emailNotification,
        (QList<QString>) notifyEmails,
        (std::optional<QString>) emailSenderUserId,
        (QList<QString>) monitoredActivityTypes)

    static constexpr records::JsonRules jsonRules = kWorkOrderJsonRules;
    static constexpr std::array jsonDefaultedFields{std::string_view("enabled"), std::string_view("inAppNotification"),
        std::string_view("emailNotification"), std::string_view("notifyEmails"),
        std::string_view("monitoredActivityTypes")};
    static TripPredictiveEtaSettings jsonDefaults()
    {
        // The list with "unloading" stands in for an absent key. A stored empty list is a value of
        // its own and stays empty.
        return TripPredictiveEtaSettings{.inAppNotification = true, .monitoredActivityTypes = {QStringLiteral("unloading")}};
    }
};

// The work order itself. Some facts are held twice: isForwarder, supplierOrderNumber,
// supplierPrice and clientPrice appear here and in pricingConfiguration, and forwarderProfit
// corresponds to its profit. The record does not keep the two sides in step, so code that changes
// one has to consider the other. The prices are optional here but plain numbers there, so unset on
// this side may stand beside 0 on that one.
struct Trip {
    // The inner lists of the three polylines have no fixed length in their type, so check that a
    // point has two entries before reading the second. The optional amounts and distances
    // distinguish "not known" from 0; test them before adding them up.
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

    static constexpr records::JsonRules jsonRules = kWorkOrderJsonRules;
    // Members such as id, tripNumber, activities and createdAt are neither optional nor listed, so
    // no default is declared for them.
    static constexpr std::array jsonDefaultedFields{std::string_view("isForwarder"), std::string_view("status"),
        std::string_view("tags"), std::string_view("assignedUsers")};
    // The same status that the TripStatusEnum reader falls back to: a row without a status and one
    // with an unknown text are both interpreted as active, though the unknown text itself is kept.
    static Trip jsonDefaults() { return Trip{.status = QStringLiteral("active")}; }
    // Rows written before the present shape (stops that are no list, goods lines of older keys,
    // counts and kinds) are brought into it first; work_orders/records/TripRows.cpp says how.
    static void jsonUpgrade(nlohmann::ordered_json& row);
    // The encrypted columns, read leniently from decrypted rows (see EncryptedJsonForms.h).
    template <typename Self = Trip>
    static constexpr auto jsonFields()
    {
        using records::EncryptedNumberForm;
        using records::EncryptedTextForm;
        // The form has to suit the member's type: EncryptedTextForm is used for optional texts and
        // EncryptedNumberForm for optional reals. A further encrypted column needs its own entry
        // here, or it is read like a plain one.
        return std::array{QUORVANE_JSON_FORM(supplierContractorName, EncryptedTextForm),
            QUORVANE_JSON_FORM(supplierContractorPhone, EncryptedTextForm),
            QUORVANE_JSON_FORM(supplierContractorEmail, EncryptedTextForm),
            QUORVANE_JSON_FORM(supplierPrice, EncryptedNumberForm), QUORVANE_JSON_FORM(clientPrice, EncryptedNumberForm),
            QUORVANE_JSON_FORM(forwarderProfit, EncryptedNumberForm),
            QUORVANE_JSON_FORM(contractorPhone, EncryptedTextForm), QUORVANE_JSON_FORM(contractorEmail, EncryptedTextForm),
            QUORVANE_JSON_FORM(driverPhone, EncryptedTextForm), QUORVANE_JSON_FORM(fuelCost, EncryptedNumberForm),
            QUORVANE_JSON_FORM(driverEarnings, EncryptedNumberForm)};
    }
};

// A file attached to a work order, linked to it through tripId and not nested in Trip. The record
// declares no JSON defaults of its own, so code that builds one should set source explicitly and
// not count on legacy.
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

// A price remembered for a customer between two addresses. pricingType is a plain text here, not
// the PricingType enumeration, so compare it with the stored names.
struct RoutePriceHistoryEntry {
    QUORVANE_RECORD(RoutePriceHistoryEntry,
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

    // A remembered price is a suggestion: whatever of it cannot be read is left unset.
    template <typename Self = RoutePriceHistoryEntry>
    static constexpr auto jsonFields()
    {
        // Each of the eleven members is listed, so one unreadable value does not cost the whole
        // entry. price and currency are not optional, which means that a price of 0 or an empty
        // currency may stand for "not readable". A new member needs its own entry to be treated
        // the same way.
        return std::array{QUORVANE_JSON_LENIENT(id), QUORVANE_JSON_LENIENT(customerId),
            QUORVANE_JSON_LENIENT(originAddress), QUORVANE_JSON_LENIENT(destinationAddress), QUORVANE_JSON_LENIENT(price),
            QUORVANE_JSON_LENIENT(currency), QUORVANE_JSON_LENIENT(pricingType), QUORVANE_JSON_LENIENT(pricePerKm),
            QUORVANE_JSON_LENIENT(totalKilometers), QUORVANE_JSON_LENIENT(createdAt), QUORVANE_JSON_LENIENT(updatedAt)};
    }
};

// A reusable comment text. category is an optional text and not a TemplateCategory, so a value
// outside that enumeration can still be held.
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

    // Rows from before the flags and the count existed read them as unset; a count may come as
    // a real and keeps its whole part.
    static constexpr records::JsonRules jsonRules{.instantFailureAsFormat = true, .integersTruncateReals = true};
    template <typename Self = CommentTemplate>
    static constexpr auto jsonFields()
    {
        // id, name, content, createdBy and the two times are not lenient, so the tolerance covers
        // only what a template can do without. A usageCount of 3.7 reads as 3, and one that cannot
        // be read as 0.
        return std::array{QUORVANE_JSON_LENIENT(category), QUORVANE_JSON_LENIENT(isFavorite),
            QUORVANE_JSON_LENIENT(isDefault), QUORVANE_JSON_LENIENT(usageCount)};
    }
};

// What the work-order table currently shows and has selected. Selections go by id and so survive
// sorting, whereas focusedRowIndex is a position and points to another work order once the rows
// change. The ticked rows and the one open in the detail panel are separate members, and changing
// one does not change the other.
struct TripTableState {
    // In expandedRows an absent id and one mapped to false both mean collapsed. Look it up with
    // value(), since operator[] on a non-const QMap inserts the id.
    QUORVANE_RECORD(TripTableState,
        (QSet<QString>) selectedTripIds,
        (std::optional<QString>) selectedTripIdForDetail,
        (bool) isFilterPanelOpen,
        (bool) isDetailPanelOpen,
        (TripViewMode) viewMode,
        (QMap<QString, bool>) expandedRows,
        (qint64) focusedRowIndex)
};

// One recorded position of a work order's GPS track. The coordinates are called latitude and
// longitude here, but lat and lng in stops and shaping points.
struct TripGpsPoint {
    // isEngineOn has three states: unset, false and true. Used directly as a condition, the
    // optional tells only whether a value is present, so an engine reported as off would count as
    // true; compare the contained value instead. speed, heading, odometer and fuelLevel may
    // likewise be unset, which is not the same as 0.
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
QUORVANE_RECORD_EXTERN(quorvane::RoutePriceHistoryEntry)
QUORVANE_RECORD_EXTERN(quorvane::CommentTemplate)
QUORVANE_RECORD_EXTERN(quorvane::TripTableState)
QUORVANE_RECORD_EXTERN(quorvane::TripGpsPoint)
