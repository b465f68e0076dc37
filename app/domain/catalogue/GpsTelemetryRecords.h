#pragma once

// The detailed state of a GPS vehicle that the providers report beside its position: CAN-bus
// telemetry, warning lamps and the state of the drivers' tachograph cards.

#include "core/models/Record.h"
#include "domain/catalogue/GpsEnums.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// Today's duration of one activity ("Drive", "Work", ...) or one of a provider's counters.
struct GpsActivityDuration {
    QUORVANE_RECORD(GpsActivityDuration,
        (QString) key,
        (QString) label,
        (QString) duration)   // hours and two-digit minutes, such as 1:02
};

// Driving-time allowances of a driver; durations in whole minutes. Never all absent: a reader
// that knows none of them gives no record instead.
struct GpsDriverRemainingTimes {
    QUORVANE_RECORD(GpsDriverRemainingTimes,
        (std::optional<qint64>) dayRemainingMinutes,
        (std::optional<qint64>) dayNormMinutes,
        (std::optional<qint64>) dayUsedMinutes,
        (std::optional<qint64>) twoWeeksRemainingMinutes,
        (std::optional<qint64>) twoWeeksNormMinutes,
        (std::optional<qint64>) shiftRemainingMinutes,
        (std::optional<qint64>) shiftNormMinutes,
        (std::optional<Instant>) shiftStartedAt,
        (std::optional<Instant>) shiftLatestEnd,
        (std::optional<Instant>) nextBreakAt,
        (std::optional<qint64>) tenHourExtensionsLeft,
        (std::optional<qint64>) reducedRestsLeft)
};

// Driver behaviour scores, each 0 to 100.
struct GpsDriverScore {
    QUORVANE_RECORD(GpsDriverScore,
        (double) overall,
        (double) drive,
        (double) eco,
        (double) wearAndTear,
        (std::optional<qint64>) rank)
};

// One driver of a vehicle.
struct GpsDriverTachoState {
    QUORVANE_RECORD(GpsDriverTachoState,
        (std::optional<QString>) driverId,
        (std::optional<qint64>) driverNumber,
        (std::optional<QString>) driverName,
        (std::optional<QString>) cardNumber,
        (bool) cardInserted,
        (bool) cardValid,
        (std::optional<QString>) workTime,
        (std::optional<QString>) activity,
        (std::optional<QString>) tachoSource,
        (QList<GpsActivityDuration>) activityDurations,
        (std::optional<GpsDriverRemainingTimes>) remainingTimes,
        (GpsTelemetryFeatureStatus) workTimeStatus,
        (GpsTelemetryFeatureStatus) scoreStatus,
        (std::optional<GpsDriverScore>) score,
        (bool) workTimeStale,
        (bool) scoreStale)

    // The state of a vehicle that has no driver state yet: card inserted and valid, nothing
    // requested, nothing known.
    static GpsDriverTachoState empty()
    {
        GpsDriverTachoState s;
        s.cardInserted = true;
        s.cardValid = true;
        s.workTimeStatus = GpsTelemetryFeatureStatus::notRequested;
        s.scoreStatus = GpsTelemetryFeatureStatus::notRequested;
        return s;
    }
};

struct GpsVehicleCountry {
    QUORVANE_RECORD(GpsVehicleCountry,
        (QString) code)
};

// Warning lamps; all false means no warnings.
struct GpsVehicleWarnings {
    QUORVANE_RECORD(GpsVehicleWarnings,
        (bool) oilPressure,
        (bool) brakeSystemFault,
        (bool) doorsOrTrunkOpen,
        (bool) engineTemperature,
        (bool) fuelReserve,
        (bool) batteryWarning,
        (bool) checkEngine,
        (bool) oilLevel,
        (bool) handbrake,
        (bool) lowEngineCoolant,
        (bool) lowBrakeFluid)
};

struct GpsVehicleTelemetry {
    QUORVANE_RECORD(GpsVehicleTelemetry,
        (std::optional<double>) odometerKm,
        (std::optional<double>) fuelLevelLitres,
        (std::optional<double>) fuelLevelPercent,
        (std::optional<double>) totalFuelBurnedLitres,
        (std::optional<double>) gpsMileageKm,
        (std::optional<double>) canSpeedKmh,
        (std::optional<double>) acceleratorPercent,
        (std::optional<qint64>) tachographCode,
        (QList<double>) temperatures,
        (QList<GpsDriverTachoState>) drivers,
        (std::optional<GpsVehicleCountry>) country,
        (GpsVehicleWarnings) warnings)
};

} // namespace quorvane
