#pragma once

// What the GPS providers report: live vehicles, history samples, and the raw rows of the
// RangeGPS and AdvanceGPS answers before they become vehicles. The vehicles and raw rows print a
// short text form (identity and speed), as they end up in logs by the hundred.

#include "core/models/LatLng.h"
#include "core/models/Record.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsTelemetryRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// One live vehicle of one provider account.
struct GpsVehicle {
    QUORVANE_RECORD(GpsVehicle,
        (QString) id,
        (QString) name,
        (QString) plate,
        (std::optional<QString>) model,
        (LatLng) position,
        (std::optional<double>) speed,
        (std::optional<double>) direction,
        (GpsProvider) provider,
        (std::optional<Instant>) lastReportAt,
        (std::optional<bool>) ignition,
        (std::optional<double>) engineRpm,
        (std::optional<double>) odometerKm,
        (std::optional<double>) fuel,
        (std::optional<double>) temperature1,
        (std::optional<QString>) address,
        (std::optional<QString>) accountId,
        (std::optional<QString>) accountLabel,
        (std::optional<double>) temperature2,
        (std::optional<double>) totalFuel,
        (std::optional<double>) weight,
        (std::optional<QString>) deviceType,
        (std::optional<QString>) obdVisibility,
        (std::optional<QString>) driver,
        (std::optional<QString>) secondDriver,
        (std::optional<QString>) driverCard,
        (std::optional<QString>) obdError3,
        (std::optional<QString>) obdError7,
        (std::optional<QString>) driverWorkState,
        (std::optional<QString>) driverRelState,
        (std::optional<QString>) tachoCddt,
        (std::optional<QString>) tachoCwdt,
        (std::optional<QString>) tachoRtnb,
        (std::optional<QString>) tachoRcdt,
        (std::optional<QString>) tachoRdtcs,
        (std::optional<QString>) tachoRdtcw,
        (bool) driver1CardPresent,
        (bool) driver2CardPresent,
        (std::optional<GpsVehicleTelemetry>) telemetry)

    // "<provider member name>|<account id or empty>|<provider vehicle id>".
    QString key() const;
    // "moving" (above 0.1 km/h, or a driver driving), "idle" (ignition on; ignition unknown and
    // the engine turning) or "stopped". The live map, the vehicle panel and the route monitor
    // all show this one state.
    QString movementState() const;
    // The activity of the vehicle or of one of its drivers is driving ("drive", "driving" or any
    // text holding "driv", whatever the case and blanks around it).
    bool isDrivingActivity() const;
    QString ownTextForm() const;
};

// One history sample of a vehicle; providers fill what they know.
struct GpsHistoryPoint {
    QUORVANE_RECORD(GpsHistoryPoint,
        (Instant) happens,
        (LatLng) position,
        (double) speed,
        (std::optional<double>) direction,
        (std::optional<bool>) engine,
        (std::optional<bool>) ignition,
        (std::optional<double>) fuel,
        (std::optional<double>) fuel2,
        (std::optional<double>) fuel3,
        (std::optional<double>) cbTankLiters,
        (std::optional<double>) cbKmmeter,
        (std::optional<double>) cbTemp1,
        (std::optional<double>) cbTemp2,
        (std::optional<double>) cbOborotiCalc,
        (std::optional<double>) temperature,
        (std::optional<double>) termometer1,
        (std::optional<double>) termometer2,
        (std::optional<double>) termometer3,
        (std::optional<double>) termometer4,
        (std::optional<bool>) dig1,
        (std::optional<bool>) dig2,
        (std::optional<bool>) dig3,
        (std::optional<bool>) dig4,
        (std::optional<QString>) plate,
        (std::optional<QString>) driver,
        (std::optional<QString>) driverId,
        (std::optional<QString>) driverDbid,
        (std::optional<QString>) driverName,
        (std::optional<QString>) driverWorktype,
        (std::optional<double>) rAcc,
        (std::optional<QString>) address,
        (std::optional<double>) fuelLevelPercent,
        (std::optional<double>) totalFuelLiters,
        (std::optional<double>) consumptionLPer100,
        (bool) hasSpeed,
        (bool) routeBreakBefore)

    QString ownTextForm() const;
};

// The warning and status lamps of a RangeGPS position.
struct RangeGpsIndicators {
    QUORVANE_RECORD(RangeGpsIndicators,
        (bool) electricCarCharging,
        (bool) oilPressure,
        (bool) hazardLights,
        (bool) carLockedByRemoteControl,
        (bool) runningLightsOrLowBeams,
        (bool) brakeSystemFault,
        (bool) doorsOrTrunkOpen,
        (bool) antiLockBrakingSystem,
        (bool) engineTemperature,
        (bool) airbags,
        (bool) reverseGear,
        (bool) fuelReserve,
        (bool) airConditioning,
        (bool) centralLock,
        (bool) carBattery,
        (bool) factoryAlarm,
        (bool) checkEngine,
        (bool) service,
        (bool) esp,
        (bool) frontFogLights,
        (bool) seatsBelts,
        (bool) highBeams,
        (bool) cruiseControl,
        (bool) oilLevel,
        (bool) handbrake,
        (bool) rearFogLights,
        (bool) webasto,
        (bool) lowLevelEngineCoolingFluid,
        (bool) lowLevelBrakeFluid)
};

struct RangeGpsCountry {
    QUORVANE_RECORD(RangeGpsCountry,
        (QString) source,
        (QString) code)
};

// One driver of a RangeGPS position.
struct RangeGpsPositionDriver {
    QUORVANE_RECORD(RangeGpsPositionDriver,
        (std::optional<QString>) workTime,
        (bool) cardInSlot,
        (bool) valid,
        (std::optional<QString>) tacho,
        (std::optional<QString>) id,
        (std::optional<qint64>) idNumber,
        (std::optional<QString>) name,
        (std::optional<QString>) cardNumber,
        (std::optional<QString>) workType,
        (QList<GpsActivityDuration>) counters)
};

// One element of a RangeGPS extended-positions answer. Distances in metres, fuel totals in
// thousandths of a litre, as the provider sends them.
struct RangeGpsExtendedPosition {
    QUORVANE_RECORD(RangeGpsExtendedPosition,
        (QString) deviceId,
        (QString) deviceName,
        (LatLng) position,
        (double) speed,
        (double) heading,
        (bool) ignitionOn,
        (double) totalDistance,
        (double) engineSpeed,
        (std::optional<double>) fuelLevelLitres,
        (std::optional<double>) fuelLevelPercent,
        (double) canSpeed,
        (double) accelerator,
        (Instant) time,
        (double) totalFuel,
        (double) gpsMileage,
        (std::optional<qint64>) tachograph,
        (std::optional<double>) temperature1,
        (std::optional<double>) temperature2,
        (std::optional<double>) temperature3,
        (std::optional<double>) temperature4,
        (std::optional<double>) temperature5,
        (std::optional<double>) temperature6,
        (RangeGpsIndicators) indicators,
        (QList<RangeGpsPositionDriver>) drivers,
        (RangeGpsCountry) country)

    QString ownTextForm() const;
};

// One vehicle row of an AdvanceGPS vehicle list.
struct AdvanceGpsExtendedVehicle {
    QUORVANE_RECORD(AdvanceGpsExtendedVehicle,
        (QString) vehicleId,
        (std::optional<QString>) dbid,
        (QString) regNumber,
        (QString) model,
        (LatLng) position,
        (double) speed,
        (double) direction,
        (std::optional<Instant>) lastReport,
        (std::optional<Instant>) lastReportUtc,
        (std::optional<QString>) obdVisibility,
        (std::optional<QString>) obdError3,
        (std::optional<QString>) obdError7,
        (std::optional<double>) odometer,
        (std::optional<double>) temperature1,
        (std::optional<double>) temperature2,
        (bool) ignition,
        (std::optional<double>) fuel,
        (std::optional<QString>) driver,
        (std::optional<QString>) driver2,
        (std::optional<QString>) deviceType,
        (std::optional<double>) totalFuel,
        (std::optional<QString>) address,
        (std::optional<double>) weight,
        (bool) driver1CardPresent,
        (bool) driver2CardPresent,
        (std::optional<QString>) driverCard,
        (std::optional<QString>) driver1WorkState,
        (std::optional<QString>) driver1RelState,
        (std::optional<QString>) tachoCddt,
        (std::optional<QString>) tachoCwdt,
        (std::optional<QString>) tachoRtnb,
        (std::optional<QString>) tachoRcdt,
        (std::optional<QString>) tachoRdtcs,
        (std::optional<QString>) tachoRdtcw)

    QString ownTextForm() const;
};

} // namespace quorvane
