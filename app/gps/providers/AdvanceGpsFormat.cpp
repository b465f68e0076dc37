#include "gps/providers/AdvanceGpsFormat.h"

#include "core/runtime/Json.h"
#include "gps/format/AdvanceGpsCsv.h"
#include "gps/format/AdvanceGpsVehicleList.h"
#include "gps/history/GpsProviderFailure.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvane {

namespace {

constexpr std::int64_t kAdvanceMicrosPerSecond = 1000000;
constexpr std::int64_t kAdvanceMicrosPerDay = 86400 * kAdvanceMicrosPerSecond;
constexpr qint64 kUnixEpochJulianDay = 2440588;

// The UTC instants of the two switches of a year.
std::pair<std::int64_t, std::int64_t> centralEuropeanSwitches(int year)
{
    static QHash<int, std::pair<std::int64_t, std::int64_t>> byYear;
    if (const auto it = byYear.constFind(year); it != byYear.cend())
        return *it;
    const auto lastSunday = [year](int month) {
        QDate day(year, month, QDate(year, month, 1).daysInMonth());
        while (day.dayOfWeek() != Qt::Sunday)
            day = day.addDays(-1);
        return (day.toJulianDay() - kUnixEpochJulianDay) * kAdvanceMicrosPerDay + 3600 * kAdvanceMicrosPerSecond;
    };
    const std::pair<std::int64_t, std::int64_t> switches{lastSunday(3), lastSunday(10)};
    byYear.insert(year, switches);
    return switches;
}

int utcYearOf(std::int64_t micros)
{
    const qint64 days = micros >= 0 ? micros / kAdvanceMicrosPerDay : -((-micros + kAdvanceMicrosPerDay - 1) / kAdvanceMicrosPerDay);
    return QDate::fromJulianDay(days + kUnixEpochJulianDay).year();
}

QString twoDigits(int value)
{
    return QString::number(value).rightJustified(2, u'0');
}

} // namespace

const QStringList& advanceGpsVehicleColumns()
{
    static const QStringList columns{QStringLiteral("VEHICLE ID"), QStringLiteral("EXTERNAL ID"), QStringLiteral("DBID"),
        QStringLiteral("DEVICE ID"), QStringLiteral("REG NUMBER"), QStringLiteral("MODEL"), QStringLiteral("LAT"),
        QStringLiteral("LON"), QStringLiteral("SPEED"), QStringLiteral("DIRECTION"), QStringLiteral("LAST REPORT"),
        QStringLiteral("LAST REPORT UTC"), QStringLiteral("OBDIIVIS"), QStringLiteral("OBDIIERR3"),
        QStringLiteral("OBDIIERR7"), QStringLiteral("ODOMETER"), QStringLiteral("TEMPERATURE1"),
        QStringLiteral("TEMPERATURE2"), QStringLiteral("IGNITION"), QStringLiteral("FUEL"), QStringLiteral("DRIVER"),
        QStringLiteral("DRIVER2"), QStringLiteral("DEVICE TYPE"), QStringLiteral("TOTAL_FUEL"), QStringLiteral("ADDRESS"),
        QStringLiteral("WEIGHT"), QStringLiteral("DRIVERS_FROM"), QStringLiteral("TAHO_D1_PRESENT"),
        QStringLiteral("DRIVER_CARD"), QStringLiteral("TAHO_D1_WORK_STATE"), QStringLiteral("TAHO_D1_REL_STATE"),
        QStringLiteral("TAHO_D2_PRESENT"), QStringLiteral("DRIVER2_CARD"), QStringLiteral("TAHO_D2_WORK_STATE"),
        QStringLiteral("TAHO_D2_REL_STATE"), QStringLiteral("TACHO.CDDT.DR1"), QStringLiteral("TACHO.CWDT.DR1"),
        QStringLiteral("TACHO.SDT.DR1"), QStringLiteral("TACHO.RTNB.DR1"), QStringLiteral("TACHO.RCDT.DR1"),
        QStringLiteral("TACHO.RDTCS.DR1"), QStringLiteral("TACHO.RDTCW.DR1")};
    return columns;
}

const QString& advanceGpsDefaultHistoryFields()
{
    static const QString fields = QStringLiteral(
        "happens,lat,lon,speed,direction,engine,ign,r_acc,fuel,fuel2,fuel3,cb_tank_liters,cb_kmmeter,cb_temp1,cb_temp2,cb_oboroti_calc");
    return fields;
}

QStringList parseCsvLine(QStringView line)
{
    return readAdvanceGpsCsvLine(line, AdvanceGpsQuotes::allDropped);
}

bool isLoginAnswer(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QString lower = trimmed.toLower();
    if (lower.startsWith(QLatin1String("<!doctype html")) || lower.startsWith(QLatin1String("<html")))
        return false;
    for (const char* refusal : {"invalid username", "wrong password", "access denied", "error"}) {
        if (lower.contains(QLatin1String(refusal)))
            return false;
    }
    QStringList lines;
    for (const QString& line : trimmed.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    if (lines.isEmpty())
        return false;
    QSet<QString> names;
    for (const QString& name : parseCsvLine(QString(lines.first()).remove(u'"'))) {
        if (!name.trimmed().isEmpty())
            names.insert(name.trimmed().toUpper());
    }
    return names.contains(QStringLiteral("REG NUMBER")) && names.contains(QStringLiteral("LAT"))
        && names.contains(QStringLiteral("LON"));
}

namespace {

AdvanceGpsExtendedVehicle advanceGpsVehicleOf(const AdvanceGpsVehicleFields& row)
{
    const auto iso = [](const std::optional<QString>& text) { return text ? Instant::parseIso(*text) : std::nullopt; };
    AdvanceGpsExtendedVehicle v;
    v.vehicleId = row.vehicleId.value_or(QString());
    v.dbid = row.dbid;
    v.regNumber = row.regNumber.value_or(QString());
    v.model = row.model.value_or(QString());
    v.position = LatLng{row.latitude.value_or(0.0), row.longitude.value_or(0.0)};
    v.speed = row.speed.value_or(0.0);
    v.direction = row.direction.value_or(0.0);
    v.lastReport = iso(row.lastReport);
    v.lastReportUtc = iso(row.lastReportUtc);
    v.obdVisibility = row.obdVisibility;
    v.obdError3 = row.obdError3;
    v.obdError7 = row.obdError7;
    v.odometer = row.odometer;
    v.temperature1 = row.temperature1;
    v.temperature2 = row.temperature2;
    v.ignition = row.ignition;
    v.fuel = row.fuel;
    v.driver = row.driver;
    v.driver2 = row.driver2;
    v.deviceType = row.deviceType;
    v.totalFuel = row.totalFuel;
    v.address = row.address;
    v.weight = row.weight;
    v.driver1CardPresent = row.driver1CardPresent;
    v.driver2CardPresent = row.driver2CardPresent;
    v.driverCard = row.driverCard;
    v.driver1WorkState = row.driver1WorkState;
    v.driver1RelState = row.driver1RelState;
    v.tachoCddt = row.tachoCddt;
    v.tachoCwdt = row.tachoCwdt;
    v.tachoRtnb = row.tachoRtnb;
    v.tachoRcdt = row.tachoRcdt;
    v.tachoRdtcs = row.tachoRdtcs;
    v.tachoRdtcw = row.tachoRdtcw;
    return v;
}

} // namespace

GpsVehicle toGpsVehicle(const AdvanceGpsExtendedVehicle& row, const QString& accountId, const QString& accountLabel)
{
    GpsVehicle v;
    v.id = row.vehicleId;
    v.name = row.regNumber;
    v.plate = row.regNumber;
    v.model = row.model;
    v.position = row.position;
    v.speed = row.speed;
    v.direction = row.direction;
    v.provider = GpsProvider::advanceGps;
    v.lastReportAt = row.lastReportUtc ? row.lastReportUtc : row.lastReport;
    v.ignition = row.ignition;
    v.odometerKm = row.odometer;
    v.fuel = row.fuel;
    v.temperature1 = row.temperature1;
    v.temperature2 = row.temperature2;
    v.address = row.address;
    if (!accountId.isEmpty())
        v.accountId = accountId;
    if (!accountLabel.isEmpty())
        v.accountLabel = accountLabel;
    v.totalFuel = row.totalFuel;
    v.weight = row.weight;
    v.deviceType = row.deviceType;
    v.obdVisibility = row.obdVisibility;
    v.driver = row.driver;
    v.secondDriver = row.driver2;
    v.driverCard = row.driverCard;
    v.obdError3 = row.obdError3;
    v.obdError7 = row.obdError7;
    v.driverWorkState = row.driver1WorkState;
    v.driverRelState = row.driver1RelState;
    v.tachoCddt = row.tachoCddt;
    v.tachoCwdt = row.tachoCwdt;
    v.tachoRtnb = row.tachoRtnb;
    v.tachoRcdt = row.tachoRcdt;
    v.tachoRdtcs = row.tachoRdtcs;
    v.tachoRdtcw = row.tachoRdtcw;
    v.driver1CardPresent = row.driver1CardPresent;
    v.driver2CardPresent = row.driver2CardPresent;
    return v;
}

QList<AdvanceGpsExtendedVehicle> readAdvanceGpsVehicles(const QString& text)
{
    const AdvanceGpsVehicleList list =
        readAdvanceGpsVehicleList(text, AdvanceGpsQuotes::allDropped, AdvanceGpsRepeatedColumn::lastCell);
    QList<AdvanceGpsExtendedVehicle> rows;
    rows.reserve(list.rows.size());
    for (const AdvanceGpsVehicleFields& fields : list.rows)
        rows.append(advanceGpsVehicleOf(fields));
    return rows;
}

std::int64_t providerWallTime(const Instant& instant)
{
    const std::int64_t utc = instant.toUtc().microsSinceEpoch();
    const auto [spring, autumn] = centralEuropeanSwitches(utcYearOf(utc));
    const bool summer = utc >= spring && utc < autumn;
    return utc + (summer ? 2 : 1) * 3600 * kAdvanceMicrosPerSecond;
}

Instant providerWallTimeToUtc(std::int64_t wallMicros)
{
    const std::int64_t hour = 3600 * kAdvanceMicrosPerSecond;
    const std::int64_t winter = wallMicros - hour;
    const std::int64_t summer = wallMicros - 2 * hour;
    const bool winterMatches = providerWallTime(Instant::fromUtcMicros(winter)) == wallMicros;
    const bool summerMatches = providerWallTime(Instant::fromUtcMicros(summer)) == wallMicros;
    if (!winterMatches && summerMatches)
        return Instant::fromUtcMicros(summer);
    return Instant::fromUtcMicros(winter);
}

QString formatProviderDate(std::int64_t wallMicros)
{
    const qint64 days = wallMicros >= 0 ? wallMicros / kAdvanceMicrosPerDay
                                        : -((-wallMicros + kAdvanceMicrosPerDay - 1) / kAdvanceMicrosPerDay);
    const QDate date = QDate::fromJulianDay(days + kUnixEpochJulianDay);
    return QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-' + twoDigits(date.day());
}

QString formatProviderDateTime(std::int64_t wallMicros)
{
    const qint64 days = wallMicros >= 0 ? wallMicros / kAdvanceMicrosPerDay
                                        : -((-wallMicros + kAdvanceMicrosPerDay - 1) / kAdvanceMicrosPerDay);
    const std::int64_t seconds = (wallMicros - days * kAdvanceMicrosPerDay) / kAdvanceMicrosPerSecond;
    return formatProviderDate(wallMicros) + u' ' + twoDigits(int(seconds / 3600)) + u':'
        + twoDigits(int(seconds / 60 % 60)) + u':' + twoDigits(int(seconds % 60));
}

std::optional<std::int64_t> parseProviderWallTime(QStringView text)
{
    const QStringView t = text.trimmed();
    const auto digits = [&t](qsizetype from, qsizetype count) -> int {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const QChar c = t[i];
            if (!c.isDigit() || c.unicode() > '9')
                return -1;
            value = value * 10 + (c.unicode() - '0');
        }
        return value;
    };
    if (t.size() < 16 || t[4] != u'-' || t[7] != u'-' || (t[10] != u' ' && t[10] != u'T') || t[13] != u':')
        return std::nullopt;
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    const int hour = digits(11, 2);
    const int minute = digits(14, 2);
    int second = 0;
    std::int64_t fraction = 0;
    if (t.size() > 16) {
        if (t.size() < 19 || t[16] != u':')
            return std::nullopt;
        second = digits(17, 2);
        if (t.size() > 19) {
            if (t[19] != u'.' || t.size() == 20)
                return std::nullopt;
            std::int64_t scale = 100000;
            for (qsizetype i = 20; i < t.size(); ++i) {
                const int d = digits(i, 1);
                if (d < 0)
                    return std::nullopt;
                fraction += d * scale;
                scale /= 10;
            }
        }
    }
    const QDate date(year, month, day);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || !date.isValid() || hour > 23
        || minute > 59 || second > 59)
        return std::nullopt;
    return (date.toJulianDay() - kUnixEpochJulianDay) * kAdvanceMicrosPerDay
        + ((hour * 60 + minute) * 60 + second) * kAdvanceMicrosPerSecond + fraction;
}

QString normalizeHistoryFields(const std::optional<QString>& requested)
{
    if (!requested || requested->trimmed().isEmpty())
        return advanceGpsDefaultHistoryFields();
    QStringList asked;
    for (const QString& part : requested->split(u',')) {
        const QString field = part.trimmed();
        if (!field.isEmpty() && !asked.contains(field))
            asked.append(field);
    }
    if (asked.isEmpty())
        return advanceGpsDefaultHistoryFields();
    const QStringList defaults = advanceGpsDefaultHistoryFields().split(u',');
    if (std::all_of(asked.cbegin(), asked.cend(), [&](const QString& field) { return defaults.contains(field); }))
        return advanceGpsDefaultHistoryFields();
    return asked.join(u',');
}

QList<GpsHistoryInterval> splitAdvanceGpsHistoryRange(const Instant& from, const Instant& to)
{
    const std::int64_t end = to.toUtc().microsSinceEpoch();
    std::int64_t start = from.toUtc().microsSinceEpoch();
    QList<GpsHistoryInterval> chunks;
    for (int i = 0; i < 101; ++i) {
        if (start > end)
            return chunks;
        const std::int64_t wall = providerWallTime(Instant::fromUtcMicros(start));
        const std::int64_t dayStart = wall - (((wall % kAdvanceMicrosPerDay) + kAdvanceMicrosPerDay) % kAdvanceMicrosPerDay);
        const std::int64_t lastMicro = dayStart + 5 * kAdvanceMicrosPerDay - 1;
        std::int64_t chunkEnd = providerWallTimeToUtc(lastMicro).microsSinceEpoch();
        if (end < chunkEnd)
            chunkEnd = end;
        GpsHistoryInterval chunk;
        chunk.start = Instant::fromUtcMicros(start);
        chunk.end = Instant::fromUtcMicros(chunkEnd);
        chunks.append(chunk);
        if (chunkEnd == end)
            return chunks;
        start = chunkEnd + 1;
    }
    throw GpsClientError(QStringLiteral("AdvanceGPS history range produced too many chunks"));
}

namespace {

// Where each known history column stands in a row; -1 when the answer has none.
struct AdvanceHistoryColumns {
    enum Column {
        happens, lat, lon, speed, direction, engine, ign, fuel, fuel2, fuel3, cbTankLiters, cbKmmeter, cbTemp1, cbTemp2,
        cbOborotiCalc, temperature, termometer1, termometer2, termometer3, termometer4, dig1, dig2, dig3, dig4, plate,
        driver, driverId, driverDbid, driverName, driverWorktype, rAcc, address, fuelLevelPercent, totalFuelLiters,
        consumptionLPer100, count
    };
    int at[count];

    explicit AdvanceHistoryColumns(const QStringList& names)
    {
        static const char* const wire[count] = {"happens", "lat", "lon", "speed", "direction", "engine", "ign", "fuel",
            "fuel2", "fuel3", "cb_tank_liters", "cb_kmmeter", "cb_temp1", "cb_temp2", "cb_oboroti_calc", "temperature",
            "termometer1", "termometer2", "termometer3", "termometer4", "dig1", "dig2", "dig3", "dig4", "plate", "driver",
            "driver_id", "driver_dbid", "driver_name", "driver_worktype", "r_acc", "address", "fuel_level_percent",
            "total_fuel_liters", "consumption_l_per_100"};
        std::fill(std::begin(at), std::end(at), -1);
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString name = names[i].trimmed().toLower();
            for (int c = 0; c < count; ++c) {
                if (at[c] < 0 && name == QLatin1String(wire[c])) {
                    at[c] = int(i);
                    break;
                }
            }
        }
    }
};

// A cell as a decimal number. Most cells are short ASCII numbers, read straight from the bytes;
// anything else goes through QString's own reading, so both agree on every text.
std::optional<double> advanceDecimal(const QString& text)
{
    char bytes[48];
    const qsizetype size = text.size();
    bool ascii = size > 0 && size < qsizetype(sizeof bytes);
    for (qsizetype i = 0; ascii && i < size; ++i) {
        const char16_t c = text[i].unicode();
        ascii = c < 128;
        bytes[i] = char(c);
    }
    if (ascii) {
        const char* begin = bytes[0] == '+' ? bytes + 1 : bytes;
        double parsed = 0;
        const auto [end, error] = std::from_chars(begin, bytes + size, parsed);
        if (error == std::errc() && end == bytes + size)
            return parsed;
    }
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

struct AdvanceHistoryCells {
    const QStringList& cells;
    const AdvanceHistoryColumns& columns;

    const QString* cell(AdvanceHistoryColumns::Column c) const
    {
        const int i = columns.at[c];
        return i >= 0 && i < cells.size() ? &cells[i] : nullptr;
    }
    std::optional<double> number(AdvanceHistoryColumns::Column c) const
    {
        const QString* value = cell(c);
        if (!value)
            return std::nullopt;
        const std::optional<double> parsed = advanceDecimal(*value);
        return parsed && std::isfinite(*parsed) ? parsed : std::nullopt;
    }
    std::optional<QString> text(AdvanceHistoryColumns::Column c) const
    {
        const QString* value = cell(c);
        return value ? std::optional<QString>(*value) : std::nullopt;
    }
    std::optional<bool> flag(AdvanceHistoryColumns::Column c) const
    {
        const QString* value = cell(c);
        if (!value)
            return std::nullopt;
        return *value == QLatin1String("1") || value->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    }
};

// One history row; `now` stands in for a missing or unreadable time. The cells are trimmed
// already (parseCsvLine).
GpsHistoryPoint advanceHistoryPoint(const AdvanceHistoryCells& row, const Instant& now)
{
    using C = AdvanceHistoryColumns;
    GpsHistoryPoint p;
    const QString* happens = row.cell(C::happens);
    const std::optional<std::int64_t> wall = happens ? parseProviderWallTime(*happens) : std::nullopt;
    p.happens = wall ? providerWallTimeToUtc(*wall) : now;
    p.position = LatLng{row.number(C::lat).value_or(0.0), row.number(C::lon).value_or(0.0)};
    const std::optional<double> speed = row.number(C::speed);
    p.speed = speed.value_or(0.0);
    p.hasSpeed = wall && speed;
    p.direction = row.number(C::direction);
    p.engine = row.flag(C::engine);
    p.ignition = row.flag(C::ign);
    p.fuel = row.number(C::fuel);
    p.fuel2 = row.number(C::fuel2);
    p.fuel3 = row.number(C::fuel3);
    p.cbTankLiters = row.number(C::cbTankLiters);
    p.cbKmmeter = row.number(C::cbKmmeter);
    p.cbTemp1 = row.number(C::cbTemp1);
    p.cbTemp2 = row.number(C::cbTemp2);
    p.cbOborotiCalc = row.number(C::cbOborotiCalc);
    p.temperature = row.number(C::temperature);
    p.termometer1 = row.number(C::termometer1);
    p.termometer2 = row.number(C::termometer2);
    p.termometer3 = row.number(C::termometer3);
    p.termometer4 = row.number(C::termometer4);
    p.dig1 = row.flag(C::dig1);
    p.dig2 = row.flag(C::dig2);
    p.dig3 = row.flag(C::dig3);
    p.dig4 = row.flag(C::dig4);
    p.plate = row.text(C::plate);
    p.driver = row.text(C::driver);
    p.driverId = row.text(C::driverId);
    p.driverDbid = row.text(C::driverDbid);
    p.driverName = row.text(C::driverName);
    p.driverWorktype = row.text(C::driverWorktype);
    p.rAcc = row.number(C::rAcc);
    p.address = row.text(C::address);
    p.fuelLevelPercent = row.number(C::fuelLevelPercent);
    p.totalFuelLiters = row.number(C::totalFuelLiters);
    p.consumptionLPer100 = row.number(C::consumptionLPer100);
    p.routeBreakBefore = false;
    return p;
}

} // namespace

QList<GpsHistoryPoint> readAdvanceGpsHistory(const QString& text, const QString& requestedFields, const Instant& now)
{
    const QString trimmed = text.trimmed();
    QList<GpsHistoryPoint> points;
    if (trimmed.isEmpty())
        return points;
    const QStringList lines = trimmed.split(u'\n');
    if (lines.size() == 1) {
        const QString lower = lines.first().toLower();
        if (lower.contains(QLatin1String("error")) || lower.contains(QLatin1String("invalid"))
            || lower.contains(QLatin1String("not found")))
            throw GpsClientError(QLatin1String("API Error: ") + lines.first().trimmed());
    }
    static const QRegularExpression datePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}"));
    const QStringList firstCells = lines.first().trimmed().split(u',');
    const QString firstCell = firstCells.first().trimmed().remove(u'"');
    const QString lowerCell = firstCell.toLower();
    const bool namesColumns = lowerCell.contains(QLatin1String("happens")) || lowerCell.contains(QLatin1String("date"))
        || lowerCell.contains(QLatin1String("time")) || lowerCell.contains(QLatin1String("lat"))
        || lowerCell.contains(QLatin1String("lon"));
    const bool headerless = datePattern.match(firstCell).hasMatch() || !namesColumns;
    QStringList names;
    qsizetype first = 0;
    if (headerless) {
        for (const QString& name : requestedFields.split(u','))
            names.append(name.trimmed());
    } else {
        for (const QString& name : QString(lines.first()).remove(u'"').split(u','))
            names.append(name.trimmed());
        first = 1;
    }
    const AdvanceHistoryColumns columns(names);
    points.reserve(lines.size() - first);
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QStringList cells = parseCsvLine(line);
        points.append(advanceHistoryPoint(AdvanceHistoryCells{cells, columns}, now));
    }
    return points;
}

std::optional<double> advanceGpsStatisticsConsumption(const QByteArray& json)
{
    if (json.trimmed().isEmpty())
        return std::nullopt;
    const Json answer = parseJsonOrDiscarded(json);
    if (answer.is_discarded())
        return std::nullopt;
    std::vector<Json> rows;
    const auto addReport = [&rows](const Json& report) {
        if (report.is_array()) {
            for (const Json& row : report) {
                if (row.is_object())
                    rows.push_back(row);
            }
        } else if (report.is_object()) {
            rows.push_back(report);
        }
    };
    if (answer.is_object()) {
        const auto status = answer.find("status");
        if (status != answer.end() && status->is_string() && status->get<std::string>() == "OK") {
            if (const auto report = answer.find("report_data"); report != answer.end())
                addReport(*report);
        }
    } else if (answer.is_array()) {
        for (const Json& element : answer) {
            if (!element.is_object())
                continue;
            const auto report = element.find("report_data");
            if (report != element.end() && report->is_object())
                rows.push_back(*report);
            else
                rows.push_back(element);
        }
    }
    const auto numberOf = [](const Json& row, const char* key) -> std::optional<double> {
        const auto it = row.find(key);
        if (it == row.end() || it->is_null())
            return std::nullopt;
        QString text;
        if (it->is_string())
            text = QString::fromStdString(it->get<std::string>());
        else if (it->is_number())
            text = QString::number(it->get<double>(), 'g', 17);
        else
            return std::nullopt;
        bool ok = false;
        const double value = text.trimmed().toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    };
    double distance = 0;
    double fuel = 0;
    for (const Json& row : rows) {
        const std::optional<double> per100 = numberOf(row, "spentFuel100");
        const double km = numberOf(row, "distance").value_or(0.0);
        if (per100 && *per100 > 0 && km > 0) {
            distance += km;
            fuel += *per100 * km;
        }
    }
    if (distance <= 0)
        return std::nullopt;
    return fuel / distance;
}

std::optional<GpsFuelSummary> advanceGpsFuelSummary(QList<GpsHistoryPoint> points)
{
    struct Sample {
        Instant at;
        double fuel;
        double km;
    };
    std::vector<Sample> samples;
    for (const GpsHistoryPoint& p : points) {
        std::optional<double> level = p.cbTankLiters;
        if (!level)
            level = p.fuel;
        if (!level)
            level = p.fuel2;
        if (!level)
            level = p.fuel3;
        if (level && *level > 0 && p.cbKmmeter && *p.cbKmmeter > 0)
            samples.push_back({p.happens, *level, *p.cbKmmeter});
    }
    if (samples.size() < 2)
        return std::nullopt;
    std::stable_sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
        return a.at.toUtc().microsSinceEpoch() < b.at.toUtc().microsSinceEpoch();
    });
    double distance = 0;
    double fuel = 0;
    std::optional<Instant> from;
    Instant to;
    for (size_t i = 1; i < samples.size(); ++i) {
        const double drop = samples[i - 1].fuel - samples[i].fuel;
        const double km = samples[i].km - samples[i - 1].km;
        if (drop <= 0 || km <= 0 || km >= 1000)
            continue;
        const double per100 = drop / km * 100;
        if (per100 < 1 || per100 > 100)
            continue;
        distance += km;
        fuel += drop;
        if (!from)
            from = samples[i - 1].at;
        to = samples[i].at;
    }
    if (distance <= 0 || !from)
        return std::nullopt;
    return GpsFuelSummary{fuel / distance * 100, distance, *from, to, QStringLiteral("advance_gps_history"), fuel};
}

} // namespace quorvane
