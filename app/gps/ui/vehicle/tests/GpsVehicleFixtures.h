/*
 * Hands each test its own vehicle or trip by value, so a test can alter its copy without touching
 * another's, and finds the visible children of views that rebuild themselves. The report and break
 * times are counted from one fixed instant, which keeps texts such as an age in minutes
 * independent of the real clock. The three vehicles differ in shape: one with rich telemetry, one
 * with none, and one with two drivers whose data carries status flags.
 */
#pragma once

// Seeded live vehicles of the three providers, with the telemetry, drivers and work orders the
// vehicle views read.

#include "core/tests/ui/UiTestSupport.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/tests/catalogue/TripStops.h"

#include <QDateTime>
#include <QLabel>

namespace quorvane::testing {

using namespace Qt::Literals::StringLiterals;

// Given in UTC, so the instant is the same whatever time zone the test machine uses.
inline Instant vehicleTestNow()
{
    return Instant::fromDateTime(QDateTime(QDate(2026, 7, 1), QTime(9, 0), Qt::UTC));
}

// Both texts are read as Latin-1, so keep them to ASCII. The middle field stays empty.
inline GpsActivityDuration tachoDuration(const char* key, const char* value)
{
    return GpsActivityDuration{QString::fromLatin1(key), QString(), QString::fromLatin1(value)};
}

inline GpsVehicle rangeGpsTruck()
{
    GpsVehicle v;
    v.id = u"rg-17"_s;
    v.name = u"CB 1234 AB Volvo FH"_s;
    v.plate = u"CB1234AB"_s;
    v.model = u"FH 500"_s;
    v.provider = GpsProvider::rangeGps;
    v.accountId = u"acc-rg"_s;
    v.accountLabel = u"Main RangeGPS"_s;
    v.position = LatLng{42.6977082, 23.3218671};
    v.speed = 64.6;
    v.ignition = true;
    v.lastReportAt = vehicleTestNow().addSecs(-5 * 60);
    v.fuel = 312.4;
    v.totalFuel = 15300;
    v.odometerKm = 999960;
    // Rounds up to 1000 when shown whole, which adds a digit; a view that cuts off the decimals
    // would show 999.
    v.weight = 999.6;
    v.temperature1 = 85;
    v.address = u"bul. Tsarigradsko shose 115|Sofia|BG"_s;
    v.deviceType = u"FMB640"_s;
    v.driver = u"Ivan Petrov"_s;
    v.driverCard = u"BG0000012345"_s;
    v.obdError3 = u"P0401"_s;
    GpsVehicleTelemetry t;
    // The fuel and odometer figures here differ from those set on the vehicle itself (1234.56
    // against 312.4 litres), so a test can tell which of the two a view has read.
    t.fuelLevelLitres = 1234.56;
    t.fuelLevelPercent = 45.6;
    t.totalFuelBurnedLitres = 123456.7;
    t.odometerKm = 1234567.8;
    t.acceleratorPercent = 12.2;
    t.canSpeedKmh = 63.7;
    t.temperatures = {-18.4, 21.7};
    t.country = GpsVehicleCountry{u"BG"_s};
    t.warnings.handbrake = true;
    t.warnings.checkEngine = true;
    GpsDriverTachoState driver = GpsDriverTachoState::empty();
    driver.driverName = u"Ivan Petrov"_s;
    driver.activityDurations = {tachoDuration("api_drive", "4:30"), tachoDuration("api_work", "0:00"),
        tachoDuration("api_break", "0:45"), tachoDuration("api_rest", "9:00")};
    GpsDriverRemainingTimes allowances;
    // The day's figures agree with the durations above: 540 - 270 leaves 270 minutes used, the
    // 4:30 of api_drive. Over two weeks 5400 - 600 gives 4800 minutes, or 80 hours.
    allowances.dayNormMinutes = 540;
    allowances.dayRemainingMinutes = 270;
    allowances.twoWeeksNormMinutes = 5400;
    allowances.twoWeeksRemainingMinutes = 600;
    allowances.reducedRestsLeft = 2;
    allowances.tenHourExtensionsLeft = 1;
    allowances.nextBreakAt = vehicleTestNow().addSecs(2 * 3600);
    driver.remainingTimes = allowances;
    t.drivers = {driver};
    // This stores a copy, so it has to follow every change to the telemetry.
    v.telemetry = t;
    return v;
}

// Telemetry is left unset, which covers views that must cope without it.
inline GpsVehicle advanceGpsTruck()
{
    GpsVehicle v;
    v.id = u"ag-3"_s;
    v.name = u"PB 7777 KK"_s;
    v.plate = u"PB7777KK"_s;
    v.provider = GpsProvider::advanceGps;
    v.accountId = u"acc-ag"_s;
    v.accountLabel = u"Advance"_s;
    v.position = LatLng{42.1354, 24.7453};
    v.speed = 0;
    v.ignition = false;
    v.fuel = 220;
    // Spaces only: the text is not empty, so a view has to trim it before it can tell that there
    // is no address.
    v.address = u"   "_s;
    return v;
}

inline GpsVehicle eurowagTruck()
{
    GpsVehicle v;
    v.id = u"ew-9"_s;
    v.name = u"E 1111 AA DAF XF Super Space Cab"_s;
    v.plate = u"E1111AA"_s;
    v.provider = GpsProvider::eurowag;
    v.accountId = u"acc-ew"_s;
    v.position = LatLng{43.2141, 27.9147};
    // Just above zero with the ignition on: it rounds to 0 yet does not equal 0.
    v.speed = 0.1;
    v.ignition = true;
    v.address = u"Varna, Port West"_s;
    GpsVehicleTelemetry t;
    t.fuelLevelPercent = 42.4;
    GpsDriverTachoState driver = GpsDriverTachoState::empty();
    driver.driverName = u"Georgi Ivanov"_s;
    driver.workTimeStatus = GpsTelemetryFeatureStatus::available;
    driver.activityDurations = {tachoDuration("website_drive", "6:10"), tachoDuration("website_work", "0:20")};
    driver.score = GpsDriverScore{87.9, 91, 78.5, 66, 4};
    // The score is filled in although its status says unavailable, and it is marked stale, so
    // figure and status have to be read together. The second driver has a status but no score set.
    driver.scoreStatus = GpsTelemetryFeatureStatus::temporarilyUnavailable;
    driver.scoreStale = true;
    GpsDriverTachoState second = GpsDriverTachoState::empty();
    second.driverName = u"Second Driver"_s;
    second.scoreStatus = GpsTelemetryFeatureStatus::notEntitled;
    t.drivers = {driver, second};
    v.telemetry = t;
    return v;
}

// The first two stops are completed, so the first open one is the unloading at index 2, whose
// address is a pair of coordinates written as text.
inline Trip activeTrip()
{
    Trip trip;
    trip.id = u"trip-1"_s;
    trip.tripNumber = u"WO-2026-0042"_s;
    trip.customerName = u"ACME Logistics"_s;
    TripActivity load = tripStop(TripActivityType::loading, u"Sofia, Iskar 12"_s);
    load.isCompleted = true;
    TripActivity mid = tripStop(TripActivityType::midpoint, u"Plovdiv"_s);
    mid.isCompleted = true;
    TripActivity unload = tripStop(TripActivityType::unloading, u"42.69, 23.32"_s);
    unload.companyName = u"Metro Cash & Carry"_s;
    unload.timeZone = u"Europe/Sofia"_s;
    trip.activities = {load, mid, unload, tripStop(TripActivityType::custom, u"Ruse"_s)};
    return trip;
}

// The visible child of that name (rebuilt views leave their old children until deleted).
template<typename T = QWidget>
T* shown(const QObject* root, const char* name)
{
    // Lets pending events run first, so that changes queued by a rebuild can take effect.
    // Visibility also needs the window to be shown: before that the result is null.
    QCoreApplication::processEvents();
    for (T* candidate : root->findChildren<T*>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

// Like shown(), but keeps each visible match; the list is empty when there is none.
template<typename T = QWidget>
QList<T*> allShown(const QObject* root, const char* name)
{
    QCoreApplication::processEvents();
    QList<T*> found;
    for (T* candidate : root->findChildren<T*>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            found.append(candidate);
    return found;
}

// An empty result means either no visible label or a label without text; use shown() where the
// difference matters.
inline QString shownLabel(const QObject* root, const char* name)
{
    const QLabel* label = shown<QLabel>(root, name);
    return label ? label->text() : QString();
}

} // namespace quorvane::testing
