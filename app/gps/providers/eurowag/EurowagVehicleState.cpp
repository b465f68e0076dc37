#include "gps/providers/eurowag/EurowagVehicleState.h"

#include "gps/providers/eurowag/EurowagJson.h"
#include "gps/format/EurowagVehicleStates.h"

#include <cmath>

namespace quorvane {

namespace {

const Json& noJson()
{
    static const Json none;
    return none;
}

// The value under the camelCase key, else the PascalCase one (the first present wins, even null).
const Json* eitherCase(const Json& map, const char* camel)
{
    QByteArray pascal(camel);
    pascal[0] = char(std::toupper(pascal[0]));
    const std::string pascalKey = pascal.toStdString();
    if (!map.is_object())
        return nullptr;
    if (const auto found = map.find(camel); found != map.end())
        return &*found;
    if (const auto found = map.find(pascalKey); found != map.end())
        return &*found;
    return nullptr;
}

std::optional<qint64> intOf(const Json* value)
{
    return value ? readJsonInt(*value) : std::nullopt;
}

std::optional<Instant> instantOf(const Json* value)
{
    if (!value)
        return std::nullopt;
    const std::optional<QString> text = readJsonText(*value);
    if (!text)
        return std::nullopt;
    const std::optional<Instant> parsed = Instant::parseIso(*text);
    if (!parsed || !parsed->isUtc())
        return std::nullopt;
    return parsed;
}

std::optional<QString> textOf(const Json& map, const char* key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto found = map.find(key);
    return found == map.end() ? std::nullopt : readJsonText(*found);
}

const Json& objectOf(const Json& map, const char* key)
{
    if (!map.is_object())
        return asJsonMap(noJson());
    const auto found = map.find(key);
    return found == map.end() ? asJsonMap(noJson()) : asJsonMap(*found);
}

std::optional<double> percentOf(const Json& value)
{
    std::optional<double> d = readJsonDouble(value);
    if (d && *d >= 0 && *d <= 100)
        return d;
    return std::nullopt;
}

bool remainingTimesHaveData(const GpsDriverRemainingTimes& r)
{
    return r.dayRemainingMinutes || r.dayNormMinutes || r.dayUsedMinutes || r.twoWeeksRemainingMinutes
        || r.twoWeeksNormMinutes || r.shiftRemainingMinutes || r.shiftNormMinutes || r.shiftStartedAt || r.shiftLatestEnd
        || r.nextBreakAt || r.tenHourExtensionsLeft || r.reducedRestsLeft;
}

bool nonBlank(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

bool driverStateHasData(const GpsDriverTachoState& s)
{
    if (nonBlank(s.driverName) || nonBlank(s.cardNumber) || nonBlank(s.workTime) || nonBlank(s.activity)
        || nonBlank(s.tachoSource) || !s.activityDurations.isEmpty() || s.remainingTimes
        || s.workTimeStatus != GpsTelemetryFeatureStatus::notRequested || s.scoreStatus != GpsTelemetryFeatureStatus::notRequested
        || s.score || s.cardInserted)
        return true;
    return !s.cardValid;
}

bool telemetryHasData(const GpsVehicleTelemetry& t)
{
    const GpsVehicleWarnings& w = t.warnings;
    const bool warning = w.oilPressure || w.brakeSystemFault || w.doorsOrTrunkOpen || w.engineTemperature || w.fuelReserve
        || w.batteryWarning || w.checkEngine || w.oilLevel || w.handbrake || w.lowEngineCoolant || w.lowBrakeFluid;
    bool driver = false;
    for (const GpsDriverTachoState& s : t.drivers)
        driver = driver || driverStateHasData(s);
    return t.odometerKm || t.fuelLevelLitres || t.fuelLevelPercent || t.totalFuelBurnedLitres || t.gpsMileageKm
        || t.canSpeedKmh || t.acceleratorPercent || t.tachographCode || !t.temperatures.isEmpty() || driver
        || (t.country && !t.country->code.isEmpty()) || warning;
}

std::optional<GpsDriverRemainingTimes> stateRemainingTimes(const Json& driverState, const Json* availability)
{
    if (auto fromAvailability = readDriverAvailability(availability))
        return fromAvailability;
    const std::optional<qint64> driving = intOf(firstPresentValue(driverState, {"drivingDuration"}));
    const std::optional<qint64> biweekly = intOf(firstPresentValue(driverState, {"biweeklyDrivingDuration"}));
    if (!driving && !biweekly)
        return std::nullopt;
    GpsDriverRemainingTimes r;
    if (driving)
        r.dayRemainingMinutes = std::max<qint64>(0, 540 - *driving / 60);
    if (biweekly)
        r.twoWeeksRemainingMinutes = std::max<qint64>(0, 5400 - *biweekly / 60);
    return r;
}

} // namespace

QString formatSignedHoursMinutes(qint64 seconds)
{
    const qint64 absolute = seconds < 0 ? -seconds : seconds;
    return (seconds < 0 ? QStringLiteral("-") : QString()) + QString::number(absolute / 3600) + u':'
        + QStringLiteral("%1").arg((absolute % 3600) / 60, 2, 10, QLatin1Char('0'));
}

bool isZeroDurationText(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("0:00") || t == QLatin1String("00:00");
}

std::optional<TachoActivityCategory> tachoActivityCategory(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return std::nullopt;
    if (t.contains(QLatin1String("driv")))
        return TachoActivityCategory::drive;
    if (t.contains(QLatin1String("break")) || t == QLatin1String("available") || t == QLatin1String("availability"))
        return TachoActivityCategory::brk;
    if (t.contains(QLatin1String("work")))
        return TachoActivityCategory::work;
    if (t.contains(QLatin1String("rest")) || t.contains(QLatin1String("cardout")))
        return TachoActivityCategory::rest;
    return std::nullopt;
}

QString tachoActivityLabel(TachoActivityCategory category, const QString& raw)
{
    if (raw.trimmed().toLower() == QLatin1String("cardout"))
        return QStringLiteral("Card out");
    switch (category) {
    case TachoActivityCategory::drive:
        return QStringLiteral("Drive");
    case TachoActivityCategory::work:
        return QStringLiteral("Work");
    case TachoActivityCategory::brk:
        return QStringLiteral("Break");
    case TachoActivityCategory::rest:
        return QStringLiteral("Rest");
    }
    return {};
}

QString tachoActivityKey(TachoActivityCategory category)
{
    switch (category) {
    case TachoActivityCategory::drive:
        return QStringLiteral("api_drive");
    case TachoActivityCategory::work:
        return QStringLiteral("api_work");
    case TachoActivityCategory::brk:
        return QStringLiteral("api_break");
    case TachoActivityCategory::rest:
        return QStringLiteral("api_rest");
    }
    return {};
}

std::optional<bool> readFlexibleBool(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_string()) {
        const QString t = QString::fromStdString(value.get<std::string>()).trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("on"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("off"))
            return false;
    }
    return std::nullopt;
}

std::optional<QString> eurowagCurrentActivity(const Json* availability)
{
    if (!availability || !availability->is_object() || availability->empty())
        return std::nullopt;
    const Json* activity = firstPresentValue(*availability, {"currentActivity", "CurrentActivity"});
    if (!activity)
        return std::nullopt;
    const Json* type = firstPresentValue(asJsonMap(*activity), {"type", "Type"});
    if (!type || type->is_null())
        return std::nullopt;
    if (type->is_number()) {
        const qint64 code = type->is_number_integer() ? type->get<qint64>() : qint64(type->get<double>());
        switch (code) {
        case 1:
            return QStringLiteral("rest");
        case 2:
            return QStringLiteral("driving");
        case 3:
            return QStringLiteral("work");
        case 4:
            return QStringLiteral("available");
        default:
            return QString::fromStdString(type->dump());
        }
    }
    if (type->is_string())
        return QString::fromStdString(type->get<std::string>());
    return std::nullopt;
}

std::optional<GpsDriverRemainingTimes> readDriverAvailability(const Json* availability)
{
    if (!availability || !availability->is_object() || availability->empty())
        return std::nullopt;
    const Json& a = *availability;
    GpsDriverRemainingTimes r;
    if (const Json* day = eitherCase(a, "currentDayRemainingDriving")) {
        r.dayRemainingMinutes = intOf(eitherCase(*day, "remainingTime"));
        r.dayNormMinutes = intOf(eitherCase(*day, "norm"));
        r.dayUsedMinutes = intOf(eitherCase(*day, "usedTime"));
    }
    if (const Json* twoWeeks = eitherCase(a, "twoWeeksRemainingDriving")) {
        r.twoWeeksRemainingMinutes = intOf(eitherCase(*twoWeeks, "remainingTime"));
        r.twoWeeksNormMinutes = intOf(eitherCase(*twoWeeks, "norm"));
    }
    if (const Json* shift = eitherCase(a, "currentShift")) {
        r.shiftRemainingMinutes = intOf(eitherCase(*shift, "remainingTime"));
        r.shiftNormMinutes = intOf(eitherCase(*shift, "norm"));
        r.shiftStartedAt = instantOf(eitherCase(*shift, "startedAt"));
        if (const Json* ends = eitherCase(*shift, "latestPossibleEnds"); ends && ends->is_array())
            for (const Json& entry : *ends)
                if (auto end = instantOf(eitherCase(entry, "end")); end && (!r.shiftLatestEnd || *end > *r.shiftLatestEnd))
                    r.shiftLatestEnd = end;
    }
    r.nextBreakAt = instantOf(firstPresentValue(a, {"nextBreakStartTime", "NextBreakStartTime", "nextRequiredBreakAt",
        "NextRequiredBreakAt"}));
    r.tenHourExtensionsLeft = intOf(eitherCase(a, "tenHoursDriveCount"));
    r.reducedRestsLeft = intOf(eitherCase(a, "nineHoursRestCount"));
    if (!remainingTimesHaveData(r))
        return std::nullopt;
    return r;
}

QList<GpsActivityDuration> readEurowagActivityDurations(const Json& driverState, const Json* availability)
{
    QHash<QString, GpsActivityDuration> entries;
    const auto fromState = [&](const char* key, const char* entryKey, const char* label) {
        if (auto seconds = intOf(firstPresentValue(driverState, {key})))
            entries.insert(QString::fromLatin1(entryKey),
                GpsActivityDuration{QString::fromLatin1(entryKey), QString::fromLatin1(label), formatSignedHoursMinutes(*seconds)});
    };
    fromState("drivingDuration", "api_drive", "Drive");
    fromState("workingDuration", "api_work", "Work");
    fromState("restingDuration", "api_rest", "Rest");
    if (const std::optional<QString> raw = eurowagCurrentActivity(availability)) {
        if (const auto category = tachoActivityCategory(*raw)) {
            const Json* activity = firstPresentValue(*availability, {"currentActivity", "CurrentActivity"});
            const std::optional<qint64> minutes = intOf(activity ? firstPresentValue(asJsonMap(*activity), {"duration", "Duration"}) : nullptr);
            if (minutes) {
                const QString key = tachoActivityKey(*category);
                const auto existing = entries.constFind(key);
                if (existing == entries.cend() || isZeroDurationText(existing->duration))
                    entries.insert(key, GpsActivityDuration{key, tachoActivityLabel(*category, *raw), formatSignedHoursMinutes(*minutes * 60)});
            }
        }
    }
    QList<GpsActivityDuration> ordered;
    for (const char* key : {"api_drive", "api_work", "api_break", "api_rest"})
        if (const auto found = entries.constFind(QString::fromLatin1(key)); found != entries.cend())
            ordered.append(*found);
    return ordered;
}

QHash<QString, QString> readEurowagDriverDirectory(const Json& answer)
{
    QHash<QString, QString> names;
    for (const Json* entry : readEurowagList(answer)) {
        const std::optional<QString> id = textOf(*entry, "id");
        if (!id)
            continue;
        names.insert(*id, joinDriverName(entry).value_or(QString()).trimmed());
    }
    return names;
}

std::optional<GpsVehicle> readEurowagVehicleState(const Json& state, const QHash<QString, QString>& driverNames,
    const QString& accountId, const QString& accountLabel)
{
    if (!state.is_object())
        return std::nullopt;
    const EurowagVehicleStateTexts texts = readEurowagVehicleStateTexts(state, EurowagStateText::anyValueButNull);
    const std::optional<QString> id = texts.id;
    const Json& gps = objectOf(state, "gpsData");
    const std::optional<double> lat = textOf(gps, "lat") ? readJsonDouble(gps["lat"]) : std::nullopt;
    const std::optional<double> lon = textOf(gps, "lon") ? readJsonDouble(gps["lon"]) : std::nullopt;
    if (!id || !lat || !lon)
        return std::nullopt;
    const Json& stateData = objectOf(state, "stateData");
    const Json& driver = objectOf(state, "driver");
    const Json& driverState = objectOf(driver, "state");

    const std::optional<QString> driverId = texts.driverId;
    std::optional<QString> driverName = texts.driverName;
    if (!driverName && driverId)
        if (const auto known = driverNames.constFind(*driverId); known != driverNames.cend() && !known->isEmpty())
            driverName = *known;
    const std::optional<QString> source = texts.driverCard;
    const std::optional<QString> driverTime = textOf(driver, "time");

    std::optional<double> fuelPercent;
    std::optional<double> fuelLitres;
    if (const auto tanks = state.find("fuelTanks"); tanks != state.end() && tanks->is_array()) {
        double percentSum = 0;
        int percentCount = 0;
        double litres = 0;
        for (const Json& tank : *tanks) {
            if (!tank.is_object())
                continue;
            for (const char* key : {"percent", "percentage", "fuelPercent", "fuel_percentage"})
                if (const auto v = tank.find(key); v != tank.end())
                    if (auto p = percentOf(*v)) {
                        percentSum += *p;
                        ++percentCount;
                        break;
                    }
            for (const char* key : {"liters", "level"})
                if (const auto v = tank.find(key); v != tank.end())
                    if (auto l = readJsonDouble(*v); l && *l > 0) {
                        litres += *l;
                        break;
                    }
        }
        if (percentCount > 0)
            fuelPercent = percentSum / percentCount;
        if (litres > 0)
            fuelLitres = litres;
    }
    std::optional<double> odometerKm;
    const auto metres = [&](const char* key) -> std::optional<double> {
        const Json& o = objectOf(state, key);
        if (const auto m = o.find("meters"); m != o.end())
            if (auto v = readJsonDouble(*m); v && *v > 0)
                return *v / 1000;
        return std::nullopt;
    };
    odometerKm = metres("odometerCan");
    if (!odometerKm)
        odometerKm = metres("odometerGps");
    if (!odometerKm)
        if (const auto o = state.find("odometer"); o != state.end())
            if (auto v = readJsonDouble(*o))
                odometerKm = *v > 1000000 ? *v / 1000 : *v;
    std::optional<QString> country;
    if (const auto structured = state.find("address_structured"); structured != state.end() && structured->is_array())
        for (const Json& part : *structured)
            if (auto code = textOf(part, "countryCode")) {
                country = code;
                break;
            }

    const QList<GpsActivityDuration> durations = readEurowagActivityDurations(driverState, nullptr);
    const std::optional<GpsDriverRemainingTimes> remaining = stateRemainingTimes(driverState, nullptr);
    const std::optional<QString> activity = texts.activity;
    GpsVehicleTelemetry telemetry;
    telemetry.odometerKm = odometerKm;
    telemetry.fuelLevelLitres = fuelLitres;
    telemetry.fuelLevelPercent = fuelPercent;
    if (country)
        telemetry.country = GpsVehicleCountry{*country};
    if (driverName || driverId || source || !durations.isEmpty() || remaining) {
        GpsDriverTachoState tacho = GpsDriverTachoState::empty();
        tacho.driverId = driverId;
        if (driverId) {
            bool ok = false;
            const qint64 number = driverId->toLongLong(&ok);
            if (ok)
                tacho.driverNumber = number;
        }
        tacho.driverName = driverName;
        tacho.cardNumber = source;
        tacho.cardInserted = driverId || source;
        tacho.cardValid = true;
        tacho.workTime = driverTime;
        tacho.activity = activity;
        tacho.tachoSource = QStringLiteral("Eurowag");
        tacho.activityDurations = durations;
        tacho.remainingTimes = remaining;
        telemetry.drivers.append(tacho);
    }

    GpsVehicle vehicle;
    vehicle.id = *id;
    const QString name = texts.registration.value_or(texts.name.value_or(*id));
    vehicle.name = name;
    vehicle.plate = name;
    vehicle.position = LatLng{*lat, *lon};
    if (const auto v = gps.find("speed"); v != gps.end())
        vehicle.speed = readJsonDouble(*v);
    if (const auto v = gps.find("angle"); v != gps.end())
        vehicle.direction = readJsonDouble(*v);
    vehicle.provider = GpsProvider::eurowag;
    if (const auto time = texts.reportedAt)
        if (auto at = Instant::parseIso(*time); at && at->isUtc())
            vehicle.lastReportAt = at;
    if (const auto v = stateData.find("ignition"); v != stateData.end())
        vehicle.ignition = readFlexibleBool(*v);
    vehicle.odometerKm = odometerKm;
    vehicle.fuel = fuelLitres;
    vehicle.address = textOf(state, "address");
    vehicle.accountId = accountId;
    vehicle.accountLabel = accountLabel;
    vehicle.driver = driverName;
    vehicle.driverCard = source;
    vehicle.driverWorkState = activity;
    if (const auto v = intOf(firstPresentValue(driverState, {"drivingDuration"})))
        vehicle.tachoCddt = formatSignedHoursMinutes(*v);
    if (const auto v = intOf(firstPresentValue(driverState, {"weeklyDrivingDuration"})))
        vehicle.tachoCwdt = formatSignedHoursMinutes(*v);
    vehicle.tachoRtnb = textOf(driverState, "nextBreakStartTime");
    if (!vehicle.tachoRtnb)
        vehicle.tachoRtnb = textOf(driverState, "nextBreakStartTime2");
    if (telemetryHasData(telemetry))
        vehicle.telemetry = telemetry;
    return vehicle;
}

} // namespace quorvane
