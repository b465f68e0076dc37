/*
 * Turns parsed JSON answers about devices, positions, clock values and drivers into plain Qt
 * structures, tolerating missing and oddly typed members. Except for the clock parts, an enum
 * argument picks between two readings of the same data. The public readers check the container's
 * type and leave single members to small helpers. For drivers, control runs from
 * readRangeGpsPositionDrivers through readPositionDriver to the spelling tables and
 * driverCounters. Where a wrong type is recorded, the first offending key is kept in a mistyped
 * field and reading goes on.
 */
#include "gps/format/RangeGpsAnswers.h"

#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quorvane {

namespace {
// Gives an empty string for a missing or null member, so a caller cannot tell those from an empty
// text that was sent.
template <class Json>
QString deviceText(const Json& device, const char* key, RangeGpsDeviceText text)
{
    const auto found = device.find(key);
    if (found == device.end() || found->is_null())
        return {};
    const Json& value = *found;
    if (value.is_string()) {
        const QString sent = QString::fromStdString(value.template get<std::string>());
        return text == RangeGpsDeviceText::trimmedTextOrInteger ? sent.trimmed() : sent;
    }
    if (value.is_number_integer())
        return QString::number(value.template get<qint64>());
    if (text == RangeGpsDeviceText::trimmedTextOrInteger)
        return {};
    // Integers have already returned, so this handles fractions. Seventeen significant digits let
    // a double be read back unchanged, at the price of 0.1 being written as 0.10000000000000001.
    if (value.is_number())
        return QString::number(value.template get<double>(), 'g', 17);
    if (value.is_boolean())
        return value.template get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    // What remains is an array or an object, which is written as its JSON text.
    return QString::fromStdString(value.dump());
}

template <class Json>
std::optional<qint64> minutesWithinADay(const Json& value)
{
    // The start value lies outside the accepted range, so a boolean, null, array or object falls
    // through to none.
    double read = -1;
    if (value.is_number())
        read = value.template get<double>();
    else if (value.is_string())
        read = QString::fromStdString(value.template get<std::string>()).trimmed().toDouble();
    // Both ends are included, 1440 being the minutes of a full day. A fraction is cut, not
    // rounded: 90.7 gives 90. NaN fails both comparisons and gives none.
    if (read >= 0 && read <= 1440)
        return qint64(read);
    return std::nullopt;
}

// Applies no range, so negative values and values above a day pass through.
template <class Json>
std::optional<qint64> minutesAsSent(const Json& value)
{
    if (value.is_number_integer())
        return value.template get<qint64>();
    if (value.is_number())
        return qint64(value.template get<double>());
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.template get<std::string>()).trimmed();
        bool ok = false;
        // Whole numbers are tried first because a large one could lose digits on its way through a
        // double. The text "90.7" fails here and is then read as a real number and cut to 90.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        const double real = text.toDouble(&ok);
        if (ok && std::isfinite(real))
            return qint64(real);
    }
    return std::nullopt;
}

// The order of the names is their priority. The two readings differ on null: for {"dayRide": null,
// "drive": 90}, read with dayRide ahead of drive, withinADay stops at the null and gives none,
// while the other reading moves on and gives 90.
template <class Json>
std::optional<qint64> firstMinutes(const Json& answer, std::initializer_list<const char*> names, RangeGpsMinutes minutes)
{
    for (const char* name : names) {
        const auto found = answer.find(name);
        if (found == answer.end())
            continue;
        if (minutes == RangeGpsMinutes::withinADay)
            return minutesWithinADay(*found);
        if (found->is_null())
            continue;
        // The first member that is not null decides, even if it cannot be read; later names are
        // not tried after it.
        return minutesAsSent(*found);
    }
    return std::nullopt;
}

// Treats a null member like a missing one. The pointer refers into the given JSON without copying,
// so it holds only while that object lives and is not changed.
template <class Json>
const Json* presentMember(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// Keeps the earliest key, which makes the order of the reads decide what is reported.
void noteFirst(QString& mistyped, const char* key)
{
    if (mistyped.isEmpty())
        mistyped = QString::fromLatin1(key);
}

// A field the provider types as a text: the application's as sent, the server's trimmed, or an
// integer written out.
template <class Json>
std::optional<QString> typedDriverText(const Json& driver, const char* key, RangeGpsDriverReading reading, QString& mistyped)
{
    const Json* value = presentMember(driver, key);
    if (!value)
        return std::nullopt;
    if (value->is_string()) {
        const QString sent = QString::fromStdString(value->template get<std::string>());
        return reading == RangeGpsDriverReading::documentedNames ? sent.trimmed() : sent;
    }
    // Noted before the integer case, so a value that is accepted can still be reported: with
    // documentedNames an id of 42 gives "42" and also the note "id". With everySpelling it gives
    // none and the same note.
    noteFirst(mistyped, key);
    if (reading == RangeGpsDriverReading::documentedNames && value->is_number_integer())
        return QString::number(value->template get<qint64>());
    return std::nullopt;
}

// False stands for a missing flag, a null and a wrong type alike; only the wrong type leaves a
// note. The number 1 is not taken as true.
template <class Json>
bool typedDriverFlag(const Json& driver, const char* key, QString& mistyped)
{
    const Json* value = presentMember(driver, key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->template get<bool>();
    noteFirst(mistyped, key);
    return false;
}

template <class Json>
std::optional<qint64> typedDriverInteger(const Json& driver, const char* key, QString& mistyped)
{
    const Json* value = presentMember(driver, key);
    if (!value)
        return std::nullopt;
    // A number with a fraction part in the JSON, such as 42.0, is held as floating point and so is
    // noted and refused.
    if (value->is_number_integer())
        return value->template get<qint64>();
    noteFirst(mistyped, key);
    return std::nullopt;
}

// A card or a name: the server's a text trimmed or an integer; the application's any plain value
// written out and trimmed, but not a blank or "null".
template <class Json>
std::optional<QString> plainDriverText(const Json& value, RangeGpsDriverReading reading)
{
    QString text;
    if (value.is_string())
        text = QString::fromStdString(value.template get<std::string>());
    else if (value.is_number_integer())
        text = QString::number(value.template get<qint64>());
    else if (reading == RangeGpsDriverReading::documentedNames)
        return std::nullopt;
    else if (value.is_number())
        text = QString::number(value.template get<double>(), 'g', 17);
    else if (value.is_boolean())
        text = value.template get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    else
        return std::nullopt;
    text = text.trimmed();
    // With documentedNames this filter is skipped, so a blank string comes back as a present,
    // empty text.
    if (reading == RangeGpsDriverReading::everySpelling
        && (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0))
        return std::nullopt;
    return text;
}

// Unlike firstMinutes, a value that cannot be used does not end the search: with everySpelling,
// {"name": "null", "fullName": "X"} gives "X". An empty list of spellings gives none.
template <class Json>
std::optional<QString> firstPlainDriverText(const Json& driver, const std::vector<const char*>& spellings, RangeGpsDriverReading reading)
{
    for (const char* key : spellings) {
        if (const Json* value = presentMember(driver, key)) {
            if (auto text = plainDriverText(*value, reading))
                return text;
        }
    }
    return std::nullopt;
}

// Expects a value of zero or more. 125 gives 2 hours and 5 minutes, padded to "2:05". Hours do not
// wrap at a day, so 1500 gives "25:00".
QString asHoursAndMinutes(qint64 minutes)
{
    return QString::number(minutes / 60) + u':' + QString::number(minutes % 60).rightJustified(2, u'0');
}

// A counter as the application shows it: a text trimmed but not a blank or "null", a number of
// minutes as "h:mm".
template <class Json>
std::optional<QString> shownCounterText(const Json& value)
{
    // The text is not checked for the form of a time; "2h 5m" is shown as it stands.
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.template get<std::string>()).trimmed();
        if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
            return std::nullopt;
        return text;
    }
    if (value.is_number()) {
        const double minutes = value.template get<double>();
        // Rejects what asHoursAndMinutes cannot write and keeps NaN and infinity away from the
        // integer cast.
        if (!std::isfinite(minutes) || minutes < 0)
            return std::nullopt;
        return asHoursAndMinutes(qint64(minutes));
    }
    return std::nullopt;
}

// The key names the counter in the result, whichever spelling it was found under. The spellings
// are in order of priority.
struct DriverCounterSpellings {
    const char* key;
    std::vector<const char*> spellings;
};

struct DriverSpellings {
    std::vector<const char*> firstName;
    std::vector<const char*> lastName;
    std::vector<const char*> fullName;
    std::vector<const char*> cardNumber;
    // The objects of a driver that hold counters too, after the driver itself.
    std::vector<const char*> counterObjects;
    std::vector<DriverCounterSpellings> counters;
};

// The tables are built once, on the first call, and live until the program ends, so callers may
// hold the reference. The order of the counters here is their order in the result.
const DriverSpellings& driverSpellings(RangeGpsDriverReading reading)
{
    // The empty third list means there is no full name to fall back on in this reading.
    static const DriverSpellings documented{{"firstName"}, {"lastName"}, {}, {"cardNumber"}, {"tachoCounters"},
        {{"drive_from_break", {"drivingTimeFromBreak", "driveFromBreak"}}, {"daily_drive", {"dailyDrive", "dailyDrivingTime"}},
            {"weekly_drive", {"weeklyDrive", "weeklyDrivingTime"}}}};
    // Here driveFromBreak comes before drivingTimeFromBreak, the reverse of the documented table.
    // If a driver sends both, the two readings can take different values, so reordering a list
    // changes results.
    static const DriverSpellings every{{"firstName", "first_name", "firstname", "driverFirstName", "driver_first_name"},
        {"lastName", "last_name", "lastname", "driverLastName", "driver_last_name", "surname"},
        {"name", "driverName", "driver_name", "fullName", "full_name", "cardHolderName", "card_holder_name"},
        {"cardNumber", "card_number", "cardnumber", "driverCard", "driver_card", "driverCardNumber", "driver_card_number"},
        {"tachoCounters", "tacho_counters", "tachographCounters", "tachograph_counters", "vdoCounters", "vdo_counters",
            "ddsCounters", "dds_counters", "counters", "times", "timers"},
        {
            {"drive_from_break",
                {"driveFromBreak", "drive_from_break", "drivingTimeFromBreak", "driving_time_from_break", "timeFromBreak",
                    "time_from_break", "continuousDrivingTime", "continuous_driving_time"}},
            {"cumulative_break",
                {"cumulativeBreak", "cumulative_break", "cumulativeBreakTime", "cumulative_break_time", "breakTime",
                    "break_time", "pauseTime", "pause_time"}},
            {"current_activity",
                {"currentActivityDuration", "current_activity_duration", "activityDuration", "activity_duration",
                    "selectedActivityDuration", "selected_activity_duration"}},
            {"remaining_drive",
                {"remainingDrive", "remaining_drive", "remainingDrivingTime", "remaining_driving_time",
                    "remainingCurrentDrivingTime", "remaining_current_driving_time"}},
            {"time_to_break",
                {"timeToBreak", "time_to_break", "timeUntilBreak", "time_until_break", "timeUntilBreakOrRest",
                    "time_until_break_or_rest", "remainingTimeUntilBreakOrRest", "remaining_time_until_break_or_rest"}},
            {"remaining_shift",
                {"remainingShift", "remaining_shift", "remainingShiftTime", "remaining_shift_time", "remainingWorkDay",
                    "remaining_work_day"}},
            {"daily_drive",
                {"dailyDrive", "daily_drive", "dailyDrivingTime", "daily_driving_time", "currentDailyDrivingTime",
                    "current_daily_driving_time"}},
            {"weekly_drive",
                {"weeklyDrive", "weekly_drive", "weeklyDrivingTime", "weekly_driving_time", "currentWeeklyDrivingTime",
                    "current_weekly_driving_time"}},
            {"remaining_week",
                {"remainingWeek", "remaining_week", "remainingWeeklyDrivingTime", "remaining_weekly_driving_time",
                    "remainingWeeksDrivingTime", "remaining_weeks_driving_time"}},
        }};
    return reading == RangeGpsDriverReading::documentedNames ? documented : every;
}

// Each counter under the first of its spellings, on the driver before its counter objects, whose
// value the reading takes: the server's where it reads as minutes, the application's where it
// shows as a text.
template <class Json>
QList<RangeGpsDriverCounter> driverCounters(const Json& driver, const DriverSpellings& spellings, RangeGpsDriverReading reading)
{
    std::vector<const Json*> sources{&driver};
    for (const char* nested : spellings.counterObjects) {
        const Json* value = presentMember(driver, nested);
        // A counter member that is not an object is passed over without a note in mistyped.
        if (value && value->is_object())
            sources.push_back(value);
    }
    QList<RangeGpsDriverCounter> out;
    for (const DriverCounterSpellings& counter : spellings.counters) {
        // Called on the spot, so that one return leaves both loops with the counter found.
        const auto taken = [&]() -> std::optional<RangeGpsDriverCounter> {
            // Going through the sources outermost puts any spelling on the driver ahead of the
            // nested objects. With everySpelling, {"daily_drive": 60, "tachoCounters":
            // {"dailyDrive": 90}} gives 60 minutes, shown as "1:00".
            for (const Json* source : sources) {
                for (const char* key : counter.spellings) {
                    const Json* value = presentMember(*source, key);
                    if (!value)
                        continue;
                    const std::optional<int> minutes = gpsCounterMinutes(*value);
                    const std::optional<QString> text = shownCounterText(*value);
                    // Both forms are worked out, but one decides. For "2h 5m" there is a text and
                    // no minutes: everySpelling takes it with minutes left as none, while
                    // documentedNames looks further.
                    if (reading == RangeGpsDriverReading::documentedNames ? minutes.has_value() : text.has_value())
                        return RangeGpsDriverCounter{QString::fromLatin1(counter.key), minutes, text.value_or(QString())};
                }
            }
            return std::nullopt;
        }();
        if (taken)
            out.append(*taken);
    }
    return out;
}

template <class Json>
RangeGpsPositionDriverFields readPositionDriver(const Json& driver, RangeGpsDriverReading reading)
{
    const DriverSpellings& spellings = driverSpellings(reading);
    RangeGpsPositionDriverFields fields;
    // An alias into the result, passed to the typed readers below. Their order settles which key
    // is reported when several are mistyped; name, card and counters leave no note.
    QString& mistyped = fields.mistyped;
    fields.workTime = typedDriverText(driver, "worktime", reading, mistyped);
    fields.cardInSlot = typedDriverFlag(driver, "cardinslot", mistyped);
    fields.valid = typedDriverFlag(driver, "valid", mistyped);
    fields.tacho = typedDriverText(driver, "tacho", reading, mistyped);
    fields.id = typedDriverText(driver, "id", reading, mistyped);
    fields.idNumber = typedDriverInteger(driver, "id_int", mistyped);
    QStringList parts;
    for (const auto* names : {&spellings.firstName, &spellings.lastName}) {
        if (const std::optional<QString> part = firstPlainDriverText(driver, *names, reading))
            parts.append(*part);
    }
    // Trimming after the join removes the stray space when one part is empty: "" and "B" give "B".
    // If nothing is left, the full-name spellings are tried.
    const QString joined = parts.join(u' ').trimmed();
    fields.name = !joined.isEmpty() ? std::optional<QString>(joined) : firstPlainDriverText(driver, spellings.fullName, reading);
    fields.cardNumber = firstPlainDriverText(driver, spellings.cardNumber, reading);
    fields.workType = typedDriverText(driver, "worktype", reading, mistyped);
    fields.counters = driverCounters(driver, spellings, reading);
    return fields;
}

} // namespace

template <class Json>
QList<RangeGpsDevice> readRangeGpsDevices(const Json& answer, RangeGpsDeviceText text)
{
    QList<RangeGpsDevice> out;
    if (!answer.is_object())
        return out;
    const auto list = answer.find("deviceList");
    if (list == answer.end() || !list->is_array())
        return out;
    for (const Json& device : *list) {
        if (!device.is_object())
            continue;
        RangeGpsDevice read{deviceText(device, "deviceId", text), deviceText(device, "deviceName", text)};
        // A device without an id is dropped, but one without a name is kept with an empty name.
        // Repeated ids are not merged.
        if (!read.id.isEmpty())
            out.append(std::move(read));
    }
    return out;
}

template <class Json>
RangeGpsPositionPlace readRangeGpsPositionPlace(const Json& element, RangeGpsDeviceText text)
{
    RangeGpsPositionPlace place;
    if (!element.is_object())
        return place;
    const auto note = [&place](const char* key) {
        if (place.mistyped.isEmpty())
            place.mistyped = QString::fromLatin1(key);
    };
    place.deviceId = deviceText(element, "deviceId", text);
    // The id has already been taken as text where possible, so a numeric id is both used and
    // noted. Missing and null ids leave no note.
    if (const auto id = element.find("deviceId"); id != element.end() && !id->is_null() && !id->is_string())
        note("deviceId");
    const auto coordinate = element.find("coordinate");
    if (coordinate == element.end())
        return place;
    // Set for a null coordinate too. Together with coordinateObject it lets a caller tell apart a
    // coordinate that was left out, sent as null or of the wrong type, and sent as an object.
    place.coordinateSent = true;
    if (coordinate->is_null())
        return place;
    if (!coordinate->is_object()) {
        note("coordinate");
        return place;
    }
    place.coordinateObject = true;
    // The two halves are read independently, so one can be set while the other stays none; a
    // caller must check both.
    for (const auto& [key, value] : {std::pair{"latitude", &place.latitude}, std::pair{"longitude", &place.longitude}}) {
        const auto found = coordinate->find(key);
        if (found == coordinate->end() || found->is_null())
            continue;
        if (found->is_number())
            *value = found->template get<double>();
        else
            note(key);
    }
    return place;
}

// Takes the integers without any range check, so a month of 13 passes and the caller must validate
// the parts before building a date. A missing or null part stays none without a note.
template <class Json>
RangeGpsClockParts readRangeGpsClockParts(const Json& dateTime)
{
    RangeGpsClockParts parts;
    if (!dateTime.is_object())
        return parts;
    // The pointers lead into the result, so the loop fills it directly, and the row order decides
    // which mistyped key is named.
    const std::pair<const char*, std::optional<qint64>*> fields[] = {{"year", &parts.year}, {"month", &parts.month},
        {"day", &parts.day}, {"hour", &parts.hour}, {"minute", &parts.minute}, {"seconds", &parts.seconds}};
    for (const auto& [key, part] : fields) {
        const auto found = dateTime.find(key);
        if (found == dateTime.end() || found->is_null())
            continue;
        if (!found->is_number_integer()) {
            if (parts.mistyped.isEmpty())
                parts.mistyped = QString::fromLatin1(key);
            continue;
        }
        *part = found->template get<qint64>();
    }
    return parts;
}

template <class Json>
RangeGpsDriverTachoTotals readRangeGpsDriverTachoTotals(const Json& answer, RangeGpsMinutes minutes)
{
    RangeGpsDriverTachoTotals totals;
    if (!answer.is_object())
        return totals;
    const auto read = [&](std::initializer_list<const char*> names) { return firstMinutes(answer, names, minutes); };
    // Tries the day-ride names before "drive", while dayRide below has no such fallback. For
    // {"drive": 90}, drive is 90 and dayRide stays none.
    totals.drive = read({"dayRide", "dayride", "day_ride", "drive"});
    totals.work = read({"work"});
    totals.pause = read({"break"});
    totals.rest = read({"rest"});
    totals.dayRide = read({"dayRide", "dayride", "day_ride"});
    totals.dayRideMax = read({"dayRideMax", "dayridemax", "day_ride_max"});
    totals.dayRideLeft = read({"dayRideLeft", "dayrideleft", "day_ride_left"});
    totals.twoWeekRide = read({"ride2WeekAll", "ride2weekall", "ride_2_week_all"});
    totals.twoWeekRideMax = read({"ride2WeekMax", "ride2weekmax", "ride_2_week_max"});
    totals.twoWeekRideLeft = read({"ride2WeekLeft", "ride2weekleft", "ride_2_week_left"});
    totals.tenHourExtensionsLeft = read({"ridingMore9hLeft", "ridingmore9hleft", "riding_more_9h_left"});
    totals.reducedRestsLeft = read({"shortRestDaysLeft", "shortrestdaysleft", "short_rest_days_left"});
    return totals;
}

template <class Json>
RangeGpsPositionDrivers readRangeGpsPositionDrivers(const Json& element, RangeGpsDriverReading reading)
{
    RangeGpsPositionDrivers read;
    if (!element.is_object())
        return read;
    const Json* drivers = presentMember(element, "drivers");
    if (!drivers)
        return read;
    if (!drivers->is_array()) {
        read.mistyped = QStringLiteral("drivers");
        return read;
    }
    for (const Json& driver : *drivers) {
        if (!driver.is_object()) {
            // One bad entry is noted and skipped, so the remaining drivers are still read and keep
            // their order.
            noteFirst(read.mistyped, "drivers");
            continue;
        }
        RangeGpsPositionDriverFields fields = readPositionDriver(driver, reading);
        // Must run before the move below, which may leave the text in fields empty. The list
        // reports the first note among its drivers, while each driver keeps its own.
        if (read.mistyped.isEmpty())
            read.mistyped = fields.mistyped;
        read.drivers.append(std::move(fields));
    }
    return read;
}

// Looks a counter up by its result key, such as "daily_drive", not by the provider's spelling.
// None can mean that the counter is absent or that it was kept with a text that does not read as
// minutes.
std::optional<int> rangeGpsCounterMinutes(const RangeGpsPositionDriverFields& driver, QLatin1String key)
{
    for (const RangeGpsDriverCounter& counter : driver.counters)
        if (counter.key == key)
            return counter.minutes;
    return std::nullopt;
}

template <class Json>
std::optional<int> gpsCounterMinutes(const Json& value)
{
    if (value.is_number()) {
        const double minutes = value.template get<double>();
        // The negated form also rejects NaN, and the upper bound keeps the cast within an int. A
        // fraction is cut.
        if (!(minutes >= 0 && minutes < 100000))
            return std::nullopt;
        return int(minutes);
    }
    if (!value.is_string())
        return std::nullopt;
    const QStringList parts = QString::fromStdString(value.template get<std::string>()).trimmed().split(u':');
    bool hoursOk = false;
    bool minutesOk = false;
    // value() gives an empty string when a part is missing, so a text without a colon fails the
    // conversion instead of reading past the list.
    const int hours = parts.value(0).toInt(&hoursOk);
    const int minutes = parts.value(1).toInt(&minutesOk);
    // Exactly two parts are required: "2:05" gives 2 * 60 + 5 = 125, while "90", "2:75" and
    // "2:05:00" give none. The largest result is 1000:59, or 60059.
    if (parts.size() != 2 || !hoursOk || !minutesOk || hours < 0 || hours > 1000 || minutes < 0 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

// The two JSON kinds: the server's and the application's.
template QList<RangeGpsDevice> readRangeGpsDevices(const nlohmann::json&, RangeGpsDeviceText);
// The template bodies are in a source file, so a reader used elsewhere with another JSON type
// needs its own line here, or the program will not link.
template QList<RangeGpsDevice> readRangeGpsDevices(const nlohmann::ordered_json&, RangeGpsDeviceText);
template RangeGpsPositionPlace readRangeGpsPositionPlace(const nlohmann::json&, RangeGpsDeviceText);
template RangeGpsPositionPlace readRangeGpsPositionPlace(const nlohmann::ordered_json&, RangeGpsDeviceText);
template RangeGpsClockParts readRangeGpsClockParts(const nlohmann::json&);
template RangeGpsClockParts readRangeGpsClockParts(const nlohmann::ordered_json&);
template RangeGpsDriverTachoTotals readRangeGpsDriverTachoTotals(const nlohmann::json&, RangeGpsMinutes);
template RangeGpsDriverTachoTotals readRangeGpsDriverTachoTotals(const nlohmann::ordered_json&, RangeGpsMinutes);

template RangeGpsPositionDrivers readRangeGpsPositionDrivers(const nlohmann::json&, RangeGpsDriverReading);
template RangeGpsPositionDrivers readRangeGpsPositionDrivers(const nlohmann::ordered_json&, RangeGpsDriverReading);
template std::optional<int> gpsCounterMinutes(const nlohmann::json&);
template std::optional<int> gpsCounterMinutes(const nlohmann::ordered_json&);

} // namespace quorvane
