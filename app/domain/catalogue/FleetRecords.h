#pragma once

// Trucks and trailers, their documents, maintenance and fixed costs, fuel prices, and the
// dashboard's document and filter records.
//
// TruckDocument.expirationDate is a calendar day (the column is a date), so that its expiry does
// not move with the zone or a daylight-saving change. The service dates and
// ExpiringDocument.expirationDate are instants as the backend's ISO-8601 texts give them. Readers default: TruckDocument.reminderDaysBefore 30 and isActive true;
// MaintenanceRecord.currency "EUR"; MaintenanceSchedule.isActive true; FuelPrice.currency "EUR"
// and fuelType diesel; DashboardFilters.datePreset last30Days. Truck.vehicleType stays the stored
// text ("truck", "trailer").

#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/RoutingEnums.h"

#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

struct Truck {
    QUORVANE_RECORD(Truck,
        (QString) id,
        (std::optional<QString>) vehicleIdentityId,
        (QString) plateNumber,
        (std::optional<QString>) make,
        (std::optional<QString>) model,
        (std::optional<qint64>) year,
        (std::optional<QString>) vehicleType,
        (std::optional<QString>) workerId,
        (std::optional<QString>) workerName,
        (std::optional<QString>) trailerId,
        (std::optional<QString>) trailerPlateNumber,
        (std::optional<QString>) companyId,
        (std::optional<double>) mileage,
        (std::optional<EmissionClass>) emissionClass,
        (std::optional<AxleCount>) axleCount,
        (std::optional<qint64>) heightCm,
        (std::optional<qint64>) lengthCm,
        (std::optional<qint64>) widthCm,
        (std::optional<qint64>) heightAboveFrontAxleCm,
        (std::optional<qint64>) maxAxleLoadKg,
        (std::optional<qint64>) emptyWeightKg,
        (std::optional<qint64>) totalPermittedWeightKg,
        (std::optional<qint64>) technicallyPermittedWeightKg,
        (std::optional<QString>) vehicleProfile,
        (std::optional<double>) lastOdometer,
        (std::optional<double>) nextServiceKm,
        (std::optional<Instant>) lastServiceDate,
        (Instant) createdAt,
        (Instant) updatedAt)

    // Sizes and weights keep the whole part of a real; an emission class or axle count that is
    // not one of the stored values fails the row (std::invalid_argument).
    static constexpr records::JsonRules jsonRules{.enumFailureAsInvalidArgument = true, .integersTruncateReals = true};
};

struct TruckDocument {
    QUORVANE_RECORD(TruckDocument,
        (QString) id,
        (QString) truckId,
        (std::optional<QString>) companyId,
        (TruckDocumentType) documentType,
        (std::optional<QString>) customTypeName,
        (QString) title,
        (std::optional<QDate>) expirationDate,
        (std::optional<QString>) notes,
        (std::optional<QString>) fileUrl,
        (std::optional<QString>) fileName,
        (std::optional<QString>) fileType,
        (std::optional<qint64>) fileSize,
        (qint64) reminderDaysBefore,
        (bool) isActive,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    // A row without a reminder or a state reads 30 days and active; numbers keep their whole
    // part; a type that is not one of the stored values fails the row (std::invalid_argument).
    static constexpr records::JsonRules jsonRules{.enumFailureAsInvalidArgument = true, .integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("reminderDaysBefore"), std::string_view("isActive")};
    static TruckDocument jsonDefaults()
    {
        TruckDocument document;
        document.reminderDaysBefore = 30;
        document.isActive = true;
        return document;
    }
};

struct MaintenanceWarning {
    QUORVANE_RECORD(MaintenanceWarning,
        (QString) title,
        (MaintenanceStatus) status,
        (QString) description)
};

// One row of the fleet list. The operator's field is operatorName because `operator` is a C++
// keyword; the text form still labels it operator.
struct TruckViewModel {
    QUORVANE_RECORD(TruckViewModel,
        (Truck) truck,
        (QString) operatorName,
        (double) mileage,
        (bool) hasGpsMatch,
        (bool) hasGpsLink,
        (std::optional<Instant>) gpsSampleAt,
        (bool) hasMileage,
        (bool) hasMaintenanceData,
        (std::optional<double>) nextFullServiceDueKm,
        (std::optional<Instant>) nextFullServiceDueDate,
        (QList<MaintenanceWarning>) warnings)

    QString ownTextForm() const;
};

struct PartReplaced {
    QUORVANE_RECORD(PartReplaced,
        (QString) name,
        (std::optional<QString>) partNumber,
        (std::optional<double>) cost,
        (std::optional<qint64>) quantity)

    // Inside the maintenance row's column the parts keep camel-case keys.
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
};

struct MaintenanceRecord {
    QUORVANE_RECORD(MaintenanceRecord,
        (QString) id,
        (QString) truckId,
        (std::optional<QString>) companyId,
        (std::optional<QString>) scheduleId,
        (std::optional<QString>) sourceInvoiceId,
        (MaintenanceType) maintenanceType,
        (std::optional<QString>) customTypeName,
        (Instant) serviceDate,
        (double) odometerAtService,
        (std::optional<double>) cost,
        (QString) currency,
        (std::optional<QString>) serviceProvider,
        (std::optional<QString>) notes,
        (std::optional<double>) nextServiceDueKm,
        (std::optional<Instant>) nextServiceDueDate,
        (QList<PartReplaced>) partsReplaced,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    // A kind of service this version does not know is a custom one, and one that is missing
    // fails the row (std::invalid_argument); the currency defaults to EUR.
    static constexpr records::JsonRules jsonRules{.enumFailureAsInvalidArgument = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("currency"), std::string_view("partsReplaced")};
    static MaintenanceRecord jsonDefaults()
    {
        MaintenanceRecord record;
        record.maintenanceType = MaintenanceType::custom;
        record.currency = QStringLiteral("EUR");
        return record;
    }
    template <typename Self = MaintenanceRecord>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(maintenanceType, records::KnownStoredValueForm)};
    }
};

struct MaintenanceSchedule {
    QUORVANE_RECORD(MaintenanceSchedule,
        (QString) id,
        (QString) truckId,
        (std::optional<QString>) companyId,
        (MaintenanceType) maintenanceType,
        (std::optional<QString>) customTypeName,
        (double) intervalKm,
        (std::optional<qint64>) intervalDays,
        (std::optional<double>) estimatedCost,
        (std::optional<QString>) notes,
        (bool) remindersEnabled,
        (bool) isActive,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    // As for the records: an unknown kind is custom, a missing one fails; reminders read as off
    // and the schedule as active when the row has neither.
    static constexpr records::JsonRules jsonRules{.enumFailureAsInvalidArgument = true, .integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("remindersEnabled"), std::string_view("isActive")};
    static MaintenanceSchedule jsonDefaults()
    {
        MaintenanceSchedule schedule;
        schedule.maintenanceType = MaintenanceType::custom;
        schedule.isActive = true;
        return schedule;
    }
    template <typename Self = MaintenanceSchedule>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(maintenanceType, records::KnownStoredValueForm)};
    }
};

struct TruckCost {
    QUORVANE_RECORD(TruckCost,
        (QString) id,
        (QString) truckId,
        (std::optional<QString>) companyId,
        (TruckCostType) costType,
        (double) annualCost,
        (std::optional<double>) monthlyCost,
        (Instant) effectiveFrom,
        (std::optional<Instant>) effectiveTo,
        (std::optional<QString>) notes,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    // A missing or unknown kind of cost fails the row (std::invalid_argument) and names the
    // supported ones; instants are written as held, with milliseconds ("Z" only for UTC).
    static constexpr records::JsonRules jsonRules{.enumFailureAsInvalidArgument = true, .instantsAsHeld = true};
};

struct FuelPrice {
    QUORVANE_RECORD(FuelPrice,
        (QString) id,
        (std::optional<QString>) companyId,
        (QString) region,
        (QString) countryCode,
        (double) pricePerLiter,
        (QString) currency,
        (FuelPriceType) fuelType,
        (Instant) effectiveDate,
        (std::optional<QString>) source,
        (std::optional<QString>) notes,
        (std::optional<Instant>) createdAt,
        (std::optional<Instant>) updatedAt)

    // A row of fuel_prices (records::fromJson): no currency reads as "EUR", a missing or unknown
    // fuel type as diesel.
    static constexpr std::array jsonDefaultedFields{std::string_view("currency"), std::string_view("fuelType")};
    static FuelPrice jsonDefaults()
    {
        FuelPrice price;
        price.currency = QStringLiteral("EUR");
        price.fuelType = FuelPriceType::diesel;
        return price;
    }
    template <typename Self = FuelPrice>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(fuelType)};
    }
};

// A finite price above zero: what the route fuel estimate averages.
bool isUsableFuelPrice(double pricePerLiter);

struct ExpiringDocument {
    QUORVANE_RECORD(ExpiringDocument,
        (QString) id,
        (QString) documentType,
        (QString) title,
        (Instant) expirationDate,
        (qint64) daysUntilExpiration,
        (QString) entityId,
        (QString) entityName,
        (QString) entityType)

    // The day count may come as a real; it keeps its whole part.
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
};

struct DashboardFilters {
    QUORVANE_RECORD(DashboardFilters,
        (QSet<QString>) truckIds,
        (QSet<QString>) customerIds,
        (std::optional<DateTimeRange>) dateRange,
        (DateRangePreset) datePreset)

    // Stored on the device with camel-case keys and the preset by its name; missing sets read
    // as empty, a preset that is missing or unknown as the last 30 days.
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr std::array jsonDefaultedFields{std::string_view("truckIds"), std::string_view("customerIds")};
    static DashboardFilters jsonDefaults()
    {
        DashboardFilters filters;
        filters.datePreset = DateRangePreset::last30Days;
        return filters;
    }
    template <typename Self = DashboardFilters>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(datePreset, records::EnumNameForm), QUORVANE_JSON_LENIENT(datePreset)};
    }
};

} // namespace quorvane

// Instantiated once, in FleetRecords.cpp.
QUORVANE_RECORD_EXTERN(quorvane::Truck)
QUORVANE_RECORD_EXTERN(quorvane::TruckDocument)
QUORVANE_RECORD_EXTERN(quorvane::MaintenanceWarning)
QUORVANE_RECORD_EXTERN(quorvane::TruckViewModel)
QUORVANE_RECORD_EXTERN(quorvane::PartReplaced)
QUORVANE_RECORD_EXTERN(quorvane::MaintenanceRecord)
QUORVANE_RECORD_EXTERN(quorvane::MaintenanceSchedule)
QUORVANE_RECORD_EXTERN(quorvane::TruckCost)
QUORVANE_RECORD_EXTERN(quorvane::FuelPrice)
QUORVANE_RECORD_EXTERN(quorvane::ExpiringDocument)
QUORVANE_RECORD_EXTERN(quorvane::DashboardFilters)
