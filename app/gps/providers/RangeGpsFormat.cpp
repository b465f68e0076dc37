/*
 * Turns the JSON answers of RangeGPS into the app's GPS values and prepares the time ranges for
 * history requests. Live positions are read strictly: a field of the wrong type throws
 * RangeGpsTypeError, and the resulting position is then mapped onto a GpsVehicle, to which a
 * driver's tachograph totals can be merged later. History entries are read leniently field by
 * field, sorted by time and compared with their neighbour for consumption, and the fuel summary is
 * computed from the points this yields. A requested range is meant to be normalized first and
 * split into windows afterwards, because the splitting has no limit on length or on the future.
 * The functions share no changing state, so their results depend on their arguments alone.
 */
#include "gps/providers/RangeGpsFormat.h"

#include "gps/format/RangeGpsAnswers.h"
#include "gps/history/GpsProviderFailure.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr std::int64_t kRangeMicrosPerSecond = 1000000;
// The Julian day of 1970-01-01. Subtracting it from QDate's Julian day gives whole days since the
// epoch: 2024-01-01 is 2460311, so 19723 days.
constexpr qint64 kRangeEpochJulianDay = 2440588;

// Treats an absent key, a JSON null and a parent that is not an object alike, as nullptr, so
// lookups can be chained without checks between them. The pointer leads into `object` and must not
// outlive it.
const Json* rangeMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// The strict readers from here on share one contract: a missing or null field gives the empty
// value, a field of another type throws with the key's name. Here the empty value is a null
// QString.
QString rangeTypedText(const Json& object, const char* key)
{
    const Json* value = rangeMember(object, key);
    if (!value)
        return QString();
    if (!value->is_string())
        throw RangeGpsTypeError(QString::fromLatin1(key));
    return QString::fromStdString(value->get<std::string>());
}

bool rangeTypedBool(const Json& object, const char* key)
{
    const Json* value = rangeMember(object, key);
    if (!value)
        return false;
    if (!value->is_boolean())
        throw RangeGpsTypeError(QString::fromLatin1(key));
    return value->get<bool>();
}

std::optional<double> rangeTypedNumber(const Json& object, const char* key)
{
    const Json* value = rangeMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number())
        throw RangeGpsTypeError(QString::fromLatin1(key));
    return value->get<double>();
}

// A number written with a fraction counts as another type here: 5 is read, 5.0 throws.
std::optional<qint64> rangeTypedInteger(const Json& object, const char* key)
{
    const Json* value = rangeMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_number_integer())
        throw RangeGpsTypeError(QString::fromLatin1(key));
    return value->get<qint64>();
}

// A value's text: a text as it is, a number in its shortest form, anything else dumped.
QString rangeValueText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>(), 'g', 17);
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromUtf8(dumpJson(value));
}

// Trimmed, not empty and not "null" in any case.
std::optional<QString> rangeProviderText(const Json* value)
{
    // Objects and arrays are turned away before rangeValueText, which would otherwise return their
    // dumped JSON as if it were a name or an id.
    if (!value || value->is_null() || value->is_object() || value->is_array())
        return std::nullopt;
    const QString text = rangeValueText(*value).trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return text;
}

// Minutes are padded to two digits and hours are not capped at a day: 65 gives "1:05", 3000 gives
// "50:00". Expects a value of zero or more, since % keeps the sign and -5 would come out as
// "0:-5"; readRangeGpsDriverTacho screens negatives before calling.
QString hoursAndMinutes(qint64 minutes)
{
    return QString::number(minutes / 60) + u':' + QString::number(minutes % 60).rightJustified(2, u'0');
}

// Computes the instant from UTC parts without consulting a time zone. The time of day is added
// arithmetically and not checked, so hour 24 lands on 00:00 of the next day.
Instant rangeUtcInstant(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    // An impossible date such as February 30th counts as day 0, so the result is 1970-01-01 with
    // the given time of day and not an error.
    const qint64 days = date.isValid() ? date.toJulianDay() - kRangeEpochJulianDay : 0;
    return Instant::fromUtcMicros(
        (days * 86400 + qint64(hour) * 3600 + qint64(minute) * 60 + second) * kRangeMicrosPerSecond);
}

// The read parts over January 1st, 00:00:00 of `defaultYear`; a part of another type than an
// integer stops the answer.
Instant rangeClockInstant(const RangeGpsClockParts& clock, int defaultYear)
{
    if (!clock.mistyped.isEmpty())
        throw RangeGpsTypeError(clock.mistyped);
    const auto part = [](const std::optional<qint64>& value, int fallback) { return value ? int(*value) : fallback; };
    return rangeUtcInstant(part(clock.year, defaultYear), part(clock.month, 1), part(clock.day, 1), part(clock.hour, 0),
        part(clock.minute, 0), part(clock.seconds, 0));
}

// How each tachograph counter of a position's driver is named in the vehicle's details.
QString rangeCounterLabel(const QString& key)
{
    // Built on the first call and kept. A key that is not listed gets a null label, while its
    // counter is still passed on.
    static const QHash<QString, QString> labels{{QStringLiteral("drive_from_break"), QStringLiteral("Drive from break")},
        {QStringLiteral("cumulative_break"), QStringLiteral("Break")},
        {QStringLiteral("current_activity"), QStringLiteral("Current activity")},
        {QStringLiteral("remaining_drive"), QStringLiteral("Remaining drive")},
        {QStringLiteral("time_to_break"), QStringLiteral("Time to break/rest")},
        {QStringLiteral("remaining_shift"), QStringLiteral("Remaining shift")},
        {QStringLiteral("daily_drive"), QStringLiteral("Daily drive")},
        {QStringLiteral("weekly_drive"), QStringLiteral("Weekly drive")},
        {QStringLiteral("remaining_week"), QStringLiteral("Remaining week")}};
    return labels.value(key);
}

// Copies the read fields one to one and adds the display label to each counter. The counters keep
// the order in which they were read.
RangeGpsPositionDriver rangePositionDriverOf(const RangeGpsPositionDriverFields& read)
{
    RangeGpsPositionDriver d;
    d.workTime = read.workTime;
    d.cardInSlot = read.cardInSlot;
    d.valid = read.valid;
    d.tacho = read.tacho;
    d.id = read.id;
    d.idNumber = read.idNumber;
    d.name = read.name;
    d.cardNumber = read.cardNumber;
    d.workType = read.workType;
    for (const RangeGpsDriverCounter& counter : read.counters)
        d.counters.append(GpsActivityDuration{counter.key, rangeCounterLabel(counter.key), counter.text});
    return d;
}

// The forgiving counterpart of rangeTypedNumber, used for history: numeric text such as " 12.5 "
// is accepted as 12.5 and anything unreadable gives nullopt, so a single odd field does not cost
// the whole answer. The text may also spell "nan" or "inf", which Qt parses successfully; callers
// that need a finite value must check for it.
std::optional<double> rangeLenientNumber(const Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value->get<std::string>()).trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// Filters the placeholders that stand in for a missing address. The comparison is on the whole
// trimmed text in lower case, so "N/A" is refused but "Unknown Street 5" is kept.
bool usableAddress(const QString& text)
{
    const QString lower = text.trimmed().toLower();
    if (lower.isEmpty())
        return false;
    for (const char* junk : {"-", "--", "n/a", "na", "null", "unknown", "undefined"}) {
        if (lower == QLatin1String(junk))
            return false;
    }
    return true;
}

std::optional<QString> addressText(const Json* value)
{
    if (!value || value->is_null() || value->is_object() || value->is_array())
        return std::nullopt;
    const QString text = rangeValueText(*value).trimmed();
    return usableAddress(text) ? std::optional<QString>(text) : std::nullopt;
}

// Looks for an address in three passes from the most to the least ready-made: plain text on the
// entry, a formatted text inside a nested object, then further texts or an address composed of
// parts. Each pass covers its candidates before the next begins, so a formatted address in
// "geoAddress" wins over one composed from the parts of "address".
std::optional<QString> rangeHistoryAddress(const Json& entry)
{
    // "address" may be a text or an object. addressText refuses objects, so the object form falls
    // through to the passes below.
    for (const char* key : {"address", "formattedAddress", "fullAddress", "locationAddress", "locationName"}) {
        if (auto text = addressText(rangeMember(entry, key)))
            return text;
    }
    for (const char* outer : {"address", "location", "geoAddress"}) {
        const Json* object = rangeMember(entry, outer);
        if (!object || !object->is_object())
            continue;
        for (const char* inner : {"formattedAddress", "fullAddress", "label"}) {
            if (auto text = addressText(rangeMember(*object, inner)))
                return text;
        }
    }
    for (const char* outer : {"address", "location", "geoAddress"}) {
        const Json* object = rangeMember(entry, outer);
        if (!object || !object->is_object())
            continue;
        for (const char* inner :
            {"formattedAddress", "fullAddress", "displayName", "label", "locationAddress", "locationName"}) {
            if (auto text = addressText(rangeMember(*object, inner)))
                return text;
        }
        // Composes the address in the fixed order of this list, whatever order the JSON has: a
        // street "Main", houseNumber 5 and city "Oslo" become "Main, 5, Oslo". Numbers are
        // allowed, as house numbers and postal codes may be sent that way.
        QStringList parts;
        for (const char* part : {"street", "road", "houseNumber", "house", "number", "district", "city", "town",
                 "municipality", "state", "region", "postalCode", "zip", "country"}) {
            const Json* value = rangeMember(*object, part);
            if (value && !value->is_object() && !value->is_array()) {
                const QString text = rangeValueText(*value).trimmed();
                if (!text.isEmpty())
                    parts.append(text);
            }
        }
        // An object without any of the parts joins to an empty text, which usableAddress refuses,
        // and the search goes on with the next object.
        const QString joined = parts.join(QLatin1String(", "));
        if (usableAddress(joined))
            return joined;
    }
    return std::nullopt;
}

} // namespace

RangeGpsTypeError::RangeGpsTypeError(const QString& key)
    : DomainException(QLatin1String("RangeGPS answer field ") + key + QLatin1String(" has an unexpected type"))
{
}

// Either name alone is enough. Without both, or with nothing but blanks, the result is nullopt and
// not an empty text, so callers can test for it directly.
std::optional<QString> RangeGpsDriver::fullName() const
{
    QStringList parts;
    if (firstName)
        parts.append(*firstName);
    if (lastName)
        parts.append(*lastName);
    const QString joined = parts.join(u' ').trimmed();
    return joined.isEmpty() ? std::nullopt : std::optional<QString>(joined);
}

QHash<QString, QString> readRangeGpsDeviceNames(const Json& answer)
{
    QHash<QString, QString> names;
    // insert replaces, so if a device id occurs twice the later name is kept.
    for (const RangeGpsDevice& device : readRangeGpsDevices(answer, RangeGpsDeviceText::anyValueAsSent))
        names.insert(device.id, device.name);
    return names;
}

// Reads one live position strictly: a field of an unexpected type throws and no partly filled
// position is returned. Missing fields are fine and get their defaults.
RangeGpsExtendedPosition readRangeGpsExtendedPosition(const Json& element)
{
    if (!element.is_object())
        throw RangeGpsTypeError(QStringLiteral("positionList"));
    RangeGpsExtendedPosition p;
    const RangeGpsPositionPlace place = readRangeGpsPositionPlace(element, RangeGpsDeviceText::anyValueAsSent);
    // The shared reader reports a bad type in `mistyped` instead of throwing. Checking deviceId
    // first, then deviceName, then the rest of the place keeps a fixed order in which a bad field
    // is named when several are wrong.
    if (place.mistyped == QLatin1String("deviceId"))
        throw RangeGpsTypeError(place.mistyped);
    p.deviceId = place.deviceId;
    p.deviceName = rangeTypedText(element, "deviceName");
    if (!place.mistyped.isEmpty())
        throw RangeGpsTypeError(place.mistyped);
    // Without a coordinate object the position keeps its initial value. With one, a missing
    // latitude or longitude becomes 0.0.
    if (place.coordinateObject)
        p.position = LatLng{place.latitude.value_or(0.0), place.longitude.value_or(0.0)};
    p.speed = rangeTypedNumber(element, "speed").value_or(0.0);
    p.heading = rangeTypedNumber(element, "heading").value_or(0.0);
    if (const Json* ignition = rangeMember(element, "ignitionState")) {
        if (!ignition->is_string())
            throw RangeGpsTypeError(QStringLiteral("ignitionState"));
        // The match is exact: "on" counts as off here, whereas parseRangeGpsHistory ignores case.
        p.ignitionOn = ignition->get<std::string>() == "ON";
    }
    p.totalDistance = rangeTypedNumber(element, "totaldistance").value_or(0.0);
    p.engineSpeed = rangeTypedNumber(element, "enginespeed").value_or(0.0);
    // The fuel levels stay optional, unlike speed or distance, which fall back to 0.0. A missing
    // level thus remains distinguishable from an empty tank.
    p.fuelLevelLitres = rangeTypedNumber(element, "fuellevellitres");
    p.fuelLevelPercent = rangeTypedNumber(element, "fuellevelperc");
    p.canSpeed = rangeTypedNumber(element, "speedcan").value_or(0.0);
    p.accelerator = rangeTypedNumber(element, "accelerator").value_or(0.0);
    RangeGpsClockParts clock;
    if (const Json* dateTime = rangeMember(element, "dateTime")) {
        if (!dateTime->is_object())
            throw RangeGpsTypeError(QStringLiteral("dateTime"));
        clock = readRangeGpsClockParts(*dateTime);
    }
    // Parts that were not sent default to the start of 2024, so a position without any dateTime is
    // reported at 2024-01-01 00:00:00 UTC.
    p.time = rangeClockInstant(clock, 2024);
    p.totalFuel = rangeTypedNumber(element, "totalfuel").value_or(0.0);
    p.gpsMileage = rangeTypedNumber(element, "mileagegps").value_or(0.0);
    // More tolerant than its neighbours: an integer is taken as it is, a fraction is rounded with
    // halves away from zero (2.5 gives 3), and numeric text is parsed. Anything else leaves the
    // code unset and does not throw.
    if (const Json* tacho = rangeMember(element, "tachograph")) {
        if (tacho->is_number_integer()) {
            p.tachograph = tacho->get<qint64>();
        } else if (tacho->is_number()) {
            p.tachograph = qint64(std::llround(tacho->get<double>()));
        } else if (tacho->is_string()) {
            bool ok = false;
            const qint64 parsed = QString::fromStdString(tacho->get<std::string>()).trimmed().toLongLong(&ok);
            if (ok)
                p.tachograph = parsed;
        }
    }
    p.temperature1 = rangeTypedNumber(element, "temp1");
    p.temperature2 = rangeTypedNumber(element, "temp2");
    p.temperature3 = rangeTypedNumber(element, "temp3");
    p.temperature4 = rangeTypedNumber(element, "temp4");
    p.temperature5 = rangeTypedNumber(element, "temp5");
    p.temperature6 = rangeTypedNumber(element, "temp6");
    if (const Json* indicators = rangeMember(element, "indicators")) {
        if (!indicators->is_object())
            throw RangeGpsTypeError(QStringLiteral("indicators"));
        // An indicator that is absent or null reads as false, the same as one that is off. A
        // number such as 1 in place of true throws.
        const Json& i = *indicators;
        RangeGpsIndicators& x = p.indicators;
        x.electricCarCharging = rangeTypedBool(i, "electric_car_charging");
        x.oilPressure = rangeTypedBool(i, "oil_pressure");
        x.hazardLights = rangeTypedBool(i, "hazard_lights");
        x.carLockedByRemoteControl = rangeTypedBool(i, "car_locked_by_remote_control");
        x.runningLightsOrLowBeams = rangeTypedBool(i, "running_lights_or_low_beams");
        x.brakeSystemFault = rangeTypedBool(i, "brake_system_fault");
        x.doorsOrTrunkOpen = rangeTypedBool(i, "doors_or_trunk_open");
        x.antiLockBrakingSystem = rangeTypedBool(i, "anti_lock_braking_system");
        x.engineTemperature = rangeTypedBool(i, "engine_temperature");
        x.airbags = rangeTypedBool(i, "airbags");
        x.reverseGear = rangeTypedBool(i, "reverse_gear");
        x.fuelReserve = rangeTypedBool(i, "fuel_reserve");
        x.airConditioning = rangeTypedBool(i, "air_conditioning");
        x.centralLock = rangeTypedBool(i, "central_lock");
        x.carBattery = rangeTypedBool(i, "car_battery");
        x.factoryAlarm = rangeTypedBool(i, "factory_alarm");
        x.checkEngine = rangeTypedBool(i, "check_engine");
        x.service = rangeTypedBool(i, "service");
        x.esp = rangeTypedBool(i, "esp");
        x.frontFogLights = rangeTypedBool(i, "front_fog_lights");
        x.seatsBelts = rangeTypedBool(i, "seats_belts");
        x.highBeams = rangeTypedBool(i, "high_beams");
        x.cruiseControl = rangeTypedBool(i, "cruise_control");
        x.oilLevel = rangeTypedBool(i, "oil_level");
        x.handbrake = rangeTypedBool(i, "handbrake");
        x.rearFogLights = rangeTypedBool(i, "rear_fog_lights");
        x.webasto = rangeTypedBool(i, "webasto");
        x.lowLevelEngineCoolingFluid = rangeTypedBool(i, "low_level_engine_cooling_fluid");
        x.lowLevelBrakeFluid = rangeTypedBool(i, "low_level_brake_fluid");
    }
    const RangeGpsPositionDrivers drivers = readRangeGpsPositionDrivers(element, RangeGpsDriverReading::everySpelling);
    if (!drivers.mistyped.isEmpty())
        throw RangeGpsTypeError(drivers.mistyped);
    for (const RangeGpsPositionDriverFields& driver : drivers.drivers)
        p.drivers.append(rangePositionDriverOf(driver));
    if (const Json* country = rangeMember(element, "country")) {
        if (!country->is_object())
            throw RangeGpsTypeError(QStringLiteral("country"));
        p.country = RangeGpsCountry{rangeTypedText(*country, "source"), rangeTypedText(*country, "code")};
    }
    // The value is not kept; the call is there for its type check, so an "inputs" that is not an
    // integer rejects the position like other mistyped fields. Removing the line would accept such
    // answers.
    rangeTypedInteger(element, "inputs");
    return p;
}

// Maps a read position onto the app's vehicle. Several values are stored twice, on the vehicle and
// in its telemetry, and the two copies have to be changed together.
GpsVehicle rangeGpsPositionToVehicle(const RangeGpsExtendedPosition& position, const QHash<QString, QString>& deviceNames,
    const QString& accountId, const QString& accountLabel)
{
    const auto named = deviceNames.constFind(position.deviceId);
    // A device missing from the name list is still shown: id "17" becomes "Vehicle 17". The name
    // also serves as the plate below.
    const QString name = named != deviceNames.cend() ? *named : QLatin1String("Vehicle ") + position.deviceId;

    GpsVehicleTelemetry telemetry;
    // Distances and fuel totals arrive in thousandths of the unit the app uses: 123456 becomes
    // 123.456 km, and a total fuel of 45000 becomes 45 litres. The fuel levels above zero or not
    // are already in litres and percent and are not divided.
    telemetry.odometerKm = position.totalDistance / 1000;
    telemetry.fuelLevelLitres = position.fuelLevelLitres;
    telemetry.fuelLevelPercent = position.fuelLevelPercent;
    telemetry.totalFuelBurnedLitres = position.totalFuel / 1000;
    telemetry.gpsMileageKm = position.gpsMileage / 1000;
    telemetry.canSpeedKmh = position.canSpeed;
    telemetry.acceleratorPercent = position.accelerator;
    telemetry.tachographCode = position.tachograph;
    // Missing sensors are skipped, so an index in this list does not identify a sensor: with temp1
    // and temp3 alone, temp3 sits at index 1.
    QList<double> temperatures;
    for (const auto& t : {position.temperature1, position.temperature2, position.temperature3, position.temperature4,
             position.temperature5, position.temperature6}) {
        if (t)
            temperatures.append(*t);
    }
    telemetry.temperatures = temperatures;
    QList<GpsDriverTachoState> drivers;
    for (const RangeGpsPositionDriver& d : position.drivers) {
        GpsDriverTachoState s;
        s.driverId = d.id;
        s.driverNumber = d.idNumber;
        s.driverName = d.name;
        s.cardNumber = d.cardNumber;
        s.cardInserted = d.cardInSlot;
        s.cardValid = d.valid;
        s.workTime = d.workTime;
        s.activity = d.workType;
        s.tachoSource = d.tacho;
        s.activityDurations = d.counters;
        // Work time and score are not part of a position, so both start as not requested.
        s.workTimeStatus = GpsTelemetryFeatureStatus::notRequested;
        s.scoreStatus = GpsTelemetryFeatureStatus::notRequested;
        drivers.append(s);
    }
    telemetry.drivers = drivers;
    telemetry.country = GpsVehicleCountry{position.country.code};
    const RangeGpsIndicators& i = position.indicators;
    // Filled by position, from flags that were all read as booleans. A changed order here or in
    // GpsVehicleWarnings would still compile and would show the wrong warning.
    telemetry.warnings = GpsVehicleWarnings{i.oilPressure, i.brakeSystemFault, i.doorsOrTrunkOpen, i.engineTemperature,
        i.fuelReserve, i.carBattery, i.checkEngine, i.oilLevel, i.handbrake, i.lowLevelEngineCoolingFluid,
        i.lowLevelBrakeFluid};

    GpsVehicle v;
    v.id = position.deviceId;
    v.name = name;
    v.plate = name;
    v.position = position.position;
    v.speed = position.speed;
    v.direction = position.heading;
    v.provider = GpsProvider::rangeGps;
    v.lastReportAt = position.time;
    v.ignition = position.ignitionOn;
    v.engineRpm = position.engineSpeed;
    v.odometerKm = position.totalDistance / 1000;
    v.fuel = position.fuelLevelLitres;
    v.temperature1 = position.temperature1;
    v.temperature2 = position.temperature2;
    v.totalFuel = position.totalFuel / 1000;
    // An empty account id or label is not written, so the vehicle keeps its initial value for an
    // unbound account.
    if (!accountId.isEmpty())
        v.accountId = accountId;
    if (!accountLabel.isEmpty())
        v.accountLabel = accountLabel;
    v.telemetry = telemetry;
    return v;
}

RangeGpsDriver readRangeGpsDriver(const Json& entry)
{
    // The first spelling with a value that is not null decides, even if rangeProviderText then
    // rejects it: {"firstname": "", "firstName": "Ann"} gives no first name. A JSON null counts as
    // absent, and the search moves on to the next spelling.
    const auto firstOf = [&entry](std::initializer_list<const char*> keys) -> std::optional<QString> {
        for (const char* key : keys) {
            const Json* value = rangeMember(entry, key);
            if (value)
                return rangeProviderText(value);
        }
        return std::nullopt;
    };
    RangeGpsDriver d;
    // Ids may be sent as numbers; 42 and "42" both become the text "42", so they compare equal.
    d.id = firstOf({"id"});
    d.firstName = firstOf({"firstname", "firstName", "first_name"});
    d.lastName = firstOf({"lastname", "lastName", "last_name"});
    d.tachoId = firstOf({"tachoid", "tachoId", "tacho_id"});
    d.deviceId = firstOf({"deviceid", "deviceId", "device_id"});
    return d;
}

QList<RangeGpsDriver> readRangeGpsDrivers(const Json& answer)
{
    QList<RangeGpsDriver> drivers;
    const Json* list = nullptr;
    // The first of these keys that is present and not null is used. If it holds something other
    // than an array the result is empty, without trying the remaining keys.
    for (const char* key : {"drivers", "driverList", "driversList"}) {
        list = rangeMember(answer, key);
        if (list)
            break;
    }
    if (!list || !list->is_array())
        return drivers;
    for (const Json& entry : *list) {
        if (!entry.is_object())
            continue;
        RangeGpsDriver driver = readRangeGpsDriver(entry);
        // A driver without a usable id is dropped.
        if (driver.id)
            drivers.append(driver);
    }
    return drivers;
}

// Fills the two halves of the result independently. A half for which the answer carries no value
// stays unset, which tells "nothing sent" apart from zeros.
RangeGpsDriverTacho readRangeGpsDriverTacho(const Json& answer)
{
    RangeGpsDriverTacho tacho;
    const RangeGpsDriverTachoTotals totals = readRangeGpsDriverTachoTotals(answer, RangeGpsMinutes::asSent);
    const auto& dayMax = totals.dayRideMax;
    const auto& dayRide = totals.dayRide;
    const auto& dayLeft = totals.dayRideLeft;
    const auto& twoWeekMax = totals.twoWeekRideMax;
    const auto& twoWeekAll = totals.twoWeekRide;
    const auto& twoWeekLeft = totals.twoWeekRideLeft;
    const auto& extensions = totals.tenHourExtensionsLeft;
    const auto& reduced = totals.reducedRestsLeft;
    GpsDriverRemainingTimes remaining;
    // Maximum minus ridden takes precedence over the value sent as left, which is the fallback
    // when either operand is missing. With a maximum of 540 and 300 ridden, 240 minutes remain.
    // The difference is not clamped, so 560 ridden gives -20, an overrun.
    remaining.dayRemainingMinutes = dayMax && dayRide ? std::optional<qint64>(*dayMax - *dayRide) : dayLeft;
    remaining.twoWeeksRemainingMinutes =
        twoWeekMax && twoWeekAll ? std::optional<qint64>(*twoWeekMax - *twoWeekAll) : twoWeekLeft;
    remaining.tenHourExtensionsLeft = extensions;
    remaining.reducedRestsLeft = reduced;
    if (remaining.dayRemainingMinutes || remaining.twoWeeksRemainingMinutes || extensions || reduced)
        tacho.remainingTimes = remaining;

    const auto& drive = totals.drive;
    const auto& work = totals.work;
    const auto& rest = totals.rest;
    const auto& pause = totals.pause;
    // One known total is enough to produce the complete set of four rows; the missing ones show
    // "0:00". A drive of 75 minutes alone gives "1:15" and three zeros.
    if (drive || work || pause || rest) {
        const auto text = [](const std::optional<qint64>& minutes) {
            return minutes && *minutes >= 0 ? hoursAndMinutes(*minutes) : QStringLiteral("0:00");
        };
        tacho.activityDurations = {GpsActivityDuration{QStringLiteral("api_drive"), QStringLiteral("Drive"), text(drive)},
            GpsActivityDuration{QStringLiteral("api_work"), QStringLiteral("Work"), text(work)},
            GpsActivityDuration{QStringLiteral("api_break"), QStringLiteral("Break"), text(pause)},
            GpsActivityDuration{QStringLiteral("api_rest"), QStringLiteral("Rest"), text(rest)}};
    }
    return tacho;
}

// Uses the same keys, labels and order as readRangeGpsDriverTacho, so a display sees the same
// rows. The remaining times stay unset, because zero there would claim that no driving time is
// left.
RangeGpsDriverTacho zeroRangeGpsDriverTacho()
{
    RangeGpsDriverTacho tacho;
    const QString zero = QStringLiteral("0:00");
    tacho.activityDurations = {GpsActivityDuration{QStringLiteral("api_drive"), QStringLiteral("Drive"), zero},
        GpsActivityDuration{QStringLiteral("api_work"), QStringLiteral("Work"), zero},
        GpsActivityDuration{QStringLiteral("api_break"), QStringLiteral("Break"), zero},
        GpsActivityDuration{QStringLiteral("api_rest"), QStringLiteral("Rest"), zero}};
    return tacho;
}

// Returns a changed copy; the vehicle passed in is untouched. The totals go to the first driver in
// the list, further drivers stay as they are, and a vehicle without telemetry comes back
// unchanged.
GpsVehicle mergeRangeGpsDriverTacho(const GpsVehicle& vehicle, const RangeGpsDriverTacho& tacho,
    const std::optional<QString>& driverName)
{
    if (!vehicle.telemetry)
        return vehicle;
    GpsVehicleTelemetry telemetry = *vehicle.telemetry;
    QList<GpsDriverTachoState> drivers = telemetry.drivers;
    // With no driver in the position, an empty state is the base and is appended below, so the
    // totals are not lost.
    const GpsDriverTachoState base = drivers.isEmpty() ? GpsDriverTachoState::empty() : drivers.first();
    GpsDriverTachoState merged = base;
    const QString given = driverName.value_or(QString()).trimmed();
    // A blank name or the text "null" leaves the name from the position in place.
    if (!given.isEmpty() && given.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
        merged.driverName = given;
    // Replaced outright and not combined: the counters that came with the position give way even
    // if the new list is empty, and old remaining times are cleared if none were sent.
    merged.activityDurations = tacho.activityDurations;
    merged.remainingTimes = tacho.remainingTimes;
    merged.workTimeStatus = GpsTelemetryFeatureStatus::notRequested;
    merged.scoreStatus = GpsTelemetryFeatureStatus::notRequested;
    merged.score = std::nullopt;
    merged.workTimeStale = false;
    merged.scoreStale = false;
    if (drivers.isEmpty())
        drivers.append(merged);
    else
        drivers[0] = merged;
    telemetry.drivers = drivers;
    GpsVehicle out = vehicle;
    out.telemetry = telemetry;
    return out;
}

// A wrong list or element shape and mistyped clock parts throw, while the remaining measurements
// are read leniently. A missing positionList gives an empty history.
QList<GpsHistoryPoint> parseRangeGpsHistory(const Json& answer)
{
    struct Entry {
        std::int64_t at;
        // Points into `answer`, which spares copying the JSON while sorting and is valid because
        // `answer` outlives this function's local list.
        const Json* json;
    };
    std::vector<Entry> entries;
    if (const Json* list = rangeMember(answer, "positionList")) {
        if (!list->is_array())
            throw RangeGpsTypeError(QStringLiteral("positionList"));
        for (const Json& element : *list) {
            if (!element.is_object())
                throw RangeGpsTypeError(QStringLiteral("positionList"));
            RangeGpsClockParts clock;
            if (const Json* dateTime = rangeMember(element, "dateTime"))
                clock = readRangeGpsClockParts(*dateTime);
            // The provider's clock parts are UTC, as in its live positions.
            entries.push_back({rangeClockInstant(clock, 1970).microsSinceEpoch(), &element});
        }
    }
    // The consumption below compares each point with the one before it, so time order must be set
    // first. The stable sort keeps the sent order for entries of the same second.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.at < b.at; });
    QList<GpsHistoryPoint> points;
    points.reserve(qsizetype(entries.size()));
    std::optional<double> previousKm;
    double previousFuel = 0;
    bool first = true;
    for (const Entry& entry : entries) {
        const Json& e = *entry.json;
        GpsHistoryPoint p;
        p.happens = Instant::fromUtcMicros(entry.at);
        double lat = 0;
        double lng = 0;
        if (const Json* coordinate = rangeMember(e, "coordinate")) {
            lat = rangeLenientNumber(rangeMember(*coordinate, "latitude")).value_or(0.0);
            lng = rangeLenientNumber(rangeMember(*coordinate, "longitude")).value_or(0.0);
        }
        p.position = LatLng{lat, lng};
        std::optional<double> km;
        // A distance that is negative, NaN or infinite is treated as missing, so it cannot enter
        // the difference below or the fuel summary.
        if (const auto distance = rangeLenientNumber(rangeMember(e, "totaldistance"));
            distance && std::isfinite(*distance) && *distance >= 0)
            km = *distance / 1000;
        // A missing total becomes 0, which rangeGpsFuelSummary later filters out by requiring a
        // value above 0.
        const double totalFuel = rangeLenientNumber(rangeMember(e, "totalfuel")).value_or(0.0) / 1000;
        bool ignition = false;
        if (const Json* state = rangeMember(e, "ignitionState"))
            ignition = rangeValueText(*state).toUpper() == QLatin1String("ON");
        const std::optional<double> engineSpeed = rangeLenientNumber(rangeMember(e, "enginespeed"));
        const std::optional<double> speed = rangeLenientNumber(rangeMember(e, "speed"));
        p.speed = speed.value_or(0.0);
        p.hasSpeed = speed.has_value();
        p.direction = rangeLenientNumber(rangeMember(e, "heading"));
        // A turning engine is believed over the ignition state: with a speed above 0 the engine is
        // on even if ignition is not "ON". Without that evidence it follows the ignition.
        p.engine = engineSpeed && *engineSpeed > 0 ? true : ignition;
        p.ignition = ignition;
        p.fuel = rangeLenientNumber(rangeMember(e, "fuellevellitres"));
        p.cbTankLiters = p.fuel;
        p.cbKmmeter = km;
        p.cbOborotiCalc = engineSpeed;
        // The work type is taken from the first driver alone. The emptiness check has to precede
        // front(), which is undefined on an empty array.
        if (const Json* drivers = rangeMember(e, "drivers");
            drivers && drivers->is_array() && !drivers->empty() && drivers->front().is_object()) {
            if (const Json* work = rangeMember(drivers->front(), "worktype"); work && work->is_string()) {
                const QString text = QString::fromStdString(work->get<std::string>()).trimmed();
                if (!text.isEmpty())
                    p.driverWorktype = text;
            }
        }
        p.address = rangeHistoryAddress(e);
        p.fuelLevelPercent = rangeLenientNumber(rangeMember(e, "fuellevelperc"));
        p.totalFuelLiters = totalFuel;
        if (!first && km && previousKm) {
            const double distance = *km - *previousKm;
            const double fuel = totalFuel - previousFuel;
            // At least 0.1 km is required, which rules out division by zero and wild values at a
            // standstill; a falling fuel counter gives no value. From 100 to 102 km with 500.0 to
            // 500.6 litres: 0.6 / 2 * 100 = 30 litres per 100 km. Results are capped at 120.
            if (distance >= 0.1 && fuel >= 0)
                p.consumptionLPer100 = std::clamp(fuel / distance * 100, 0.0, 120.0);
        }
        p.routeBreakBefore = false;
        // Stored even when this point has no distance. The next point then gets no consumption
        // either, so a value is never computed across a gap.
        previousKm = km;
        previousFuel = totalFuel;
        first = false;
        points.append(p);
    }
    return points;
}

// Derives the average from the counters at both ends and not from the per-point values, which may
// be capped. The points are taken by value because they are filtered and sorted here.
std::optional<GpsFuelSummary> rangeGpsFuelSummary(QList<GpsHistoryPoint> points)
{
    points.removeIf([](const GpsHistoryPoint& p) {
        return !(p.cbKmmeter && *p.cbKmmeter > 0 && p.totalFuelLiters && *p.totalFuelLiters > 0);
    });
    if (points.size() < 2)
        return std::nullopt;
    // The caller's order is not relied on, since first and last must be the earliest and latest
    // point.
    std::stable_sort(points.begin(), points.end(), [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
        return a.happens.toUtc().microsSinceEpoch() < b.happens.toUtc().microsSinceEpoch();
    });
    const double distance = *points.last().cbKmmeter - *points.first().cbKmmeter;
    const double fuel = *points.last().totalFuelLiters - *points.first().totalFuelLiters;
    // Covers a vehicle that stood still as well as counters that ended lower than they began, and
    // keeps the division below from having a zero divisor.
    if (distance <= 0 || fuel <= 0)
        return std::nullopt;
    const double consumption = fuel / distance * 100;
    // Outside 5 to 80 litres per 100 km the result is withheld as implausible: 30 litres over 100
    // km gives 30 and passes, 2 litres over 100 km gives nullopt.
    if (!std::isfinite(consumption) || consumption < 5 || consumption > 80)
        return std::nullopt;
    return GpsFuelSummary{consumption, distance, points.first().happens, points.last().happens,
        QStringLiteral("range_totalfuel"), fuel};
}

// Reads the seconds form of Retry-After, such as "120". The HTTP date form, an empty value and
// negative numbers give nullopt, which leaves the wait to the caller.
std::optional<std::chrono::seconds> rangeGpsRetryAfter(QByteArrayView value)
{
    bool ok = false;
    const qint64 seconds = QByteArray(value.data(), value.size()).trimmed().toLongLong(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

// Cuts the range to whole seconds and fits it to the present. Throws if the start lies in the
// future or the range is too long; an end in the future or before the start is corrected silently.
std::pair<Instant, Instant> normalizeRangeGpsHistoryRange(const Instant& from, const Instant& to, const Instant& now)
{
    const std::int64_t nowMs = now.toUtc().microsSinceEpoch() / 1000;
    const std::int64_t fromMs = from.toUtc().microsSinceEpoch() / 1000;
    std::int64_t toMs = to.toUtc().microsSinceEpoch() / 1000;
    if (fromMs > nowMs)
        throw GpsClientError(QStringLiteral("Start date cannot be in the future"));
    if (toMs > nowMs)
        toMs = nowMs;
    if (toMs < fromMs)
        toMs = fromMs;
    // Widens an empty range by one second, provided that this does not pass the present: 10:00:00
    // to 10:00:00 becomes 10:00:00 to 10:00:01. It comes after the two corrections above because
    // they can themselves produce an empty range.
    if (toMs == fromMs && fromMs + 1000 <= nowMs)
        toMs = fromMs + 1000;
    const std::int64_t startSecond = fromMs / 1000;
    const std::int64_t endSecond = toMs / 1000;
    if (endSecond < startSecond)
        throw GpsClientError(QStringLiteral("Invalid RangeGPS history range: end before start"));
    // Counts started days, the same number of windows that splitRangeGpsHistoryRange makes of the
    // result. A difference of exactly 31 days counts as 32 and passes; exactly 32 days counts as
    // 33 and throws.
    const std::int64_t days = (endSecond - startSecond) / 86400 + 1;
    if (days > 32)
        throw GpsClientError(QLatin1String("RangeGPS history supports maximum 32 days per request window (requested: ")
            + QString::number(days) + QLatin1String(" days)"));
    return {Instant::fromUtcMicros(startSecond * kRangeMicrosPerSecond),
        Instant::fromUtcMicros(endSecond * kRangeMicrosPerSecond)};
}

// Cuts the range into consecutive windows of at most one day, counted from the start and not from
// midnight. Both ends are included, so equal ends still give one window of one second.
QList<GpsHistoryInterval> splitRangeGpsHistoryRange(const Instant& from, const Instant& to)
{
    const std::int64_t start = from.toUtc().microsSinceEpoch() / 1000 / 1000;
    const std::int64_t end = to.toUtc().microsSinceEpoch() / 1000 / 1000;
    if (end < start)
        throw GpsClientError(QStringLiteral("Invalid RangeGPS history range: end before start"));
    QList<GpsHistoryInterval> windows;
    for (std::int64_t s = start; s <= end;) {
        // 86399 because the last second belongs to the window. From second 0 to 90000 this gives 0
        // to 86399 and 86400 to 90000.
        const std::int64_t windowEnd = std::min(s + 86399, end);
        GpsHistoryInterval window;
        window.start = Instant::fromUtcMicros(s * kRangeMicrosPerSecond);
        // The whole last second, so that the next window starts 1 µs later and none leaves a gap.
        window.end = Instant::fromUtcMicros(windowEnd * kRangeMicrosPerSecond + kRangeMicrosPerSecond - 1);
        windows.append(window);
        s = windowEnd + 1;
    }
    return windows;
}

} // namespace quorvane
