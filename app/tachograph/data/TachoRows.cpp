/*
 * Turns a parsed download into the values one save call takes: an object for the import, an array
 * with each day as ready JSON text, and an array of vehicle objects. tachoSaveRows drives the work
 * and hands each day to tachoDayRowText, which appends straight to a string and passes the
 * activities to appendActivitiesText. There each activity goes through a stack buffer, with one
 * IsoUtcWriter kept for the whole list so that its date part is reused. Days are written by hand
 * for speed, while the import and the vehicles, being few, are built as Json objects.
 */
#include "tachograph/data/TachoRows.h"

#include "tachograph/api/TachoFileModel.h"

#include "core/encryption/ContentDigest.h"
#include "core/runtime/CivilTime.h"
#include "core/runtime/Instant.h"

#include <QDate>


#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <cmath>

namespace quorvane {
namespace {

// An absent value becomes an explicit JSON null, so the key is still present in the row. An empty
// text is not absent and stays an empty text.
Json textOrNull(const std::optional<QString>& text)
{
    if (!text)
        return nullptr;
    return text->toStdString();
}

Json instantOrNull(const std::optional<Instant>& instant)
{
    if (!instant)
        return nullptr;
    return instant->toIsoUtc().toStdString();
}

template<typename T>
Json valueOrNull(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    return *value;
}

} // namespace

QString contentSha256Hex(QByteArrayView bytes)
{
    return sha256Hex(bytes);
}

QString tachoStoragePath(const QString& companyId, const QString& contentHash)
{
    return companyId + u'/' + contentHash + u'/' + contentHash + QStringLiteral(".ddd");
}

namespace {

// Writes instants as Instant::toIsoUtc does, the date part made once per day: a download's
// activities fall on a few hundred days.
class IsoUtcWriter {
public:
    // Writes the 27 characters at `at` and returns the end; nothing (a null pointer) for a year
    // outside 0..9999, which the caller writes as Instant does.
    char* write(char* at, Instant instant)
    {
        const std::int64_t micros = instant.toUtc().microsSinceEpoch();
        // The offset into the kept day. Anything outside 0 up to one day means another date, and
        // the date part is made anew.
        std::int64_t micro = micros - m_dayStart;
        if (micro < 0 || micro >= kMicrosPerDay) {
            // Rounds towards the earlier day, since plain division would put times before 1970 on
            // the wrong date. For micros = -1 this gives day -1 (1969-12-31), and micro below
            // becomes 86399999999, the last microsecond of that day.
            const std::int64_t day = micros >= 0 ? micros / kMicrosPerDay : -((-micros + kMicrosPerDay - 1) / kMicrosPerDay);
            const auto [year, month, dayOfMonth] = civil::civilFromDays(day);
            // Left before the kept day or text is touched and before a character is written, so
            // the cache stays consistent and the caller can write its fallback at the same place.
            if (year < 0 || year > 9999)
                return nullptr;
            m_dayStart = day * kMicrosPerDay;
            micro = micros - m_dayStart;
            // This at hides the parameter: the date goes into the kept text here and is copied to
            // the caller's place below.
            char* at = m_text;
            put(at, std::uint32_t(year), 4);
            *at++ = '-';
            putTwo(at, std::uint32_t(month));
            *at++ = '-';
            putTwo(at, std::uint32_t(dayOfMonth));
            *at++ = 'T';
        }
        // The kept part is "YYYY-MM-DDT", 11 characters; with the 16 of the time it makes the 27
        // promised.
        std::memcpy(at, m_text, 11);
        at += 11;
        // Activity times fall on whole minutes: their time of day is copied from a table.
        if (micro % kMicrosPerMinute == 0) {
            // A time of 08:30 has micro = 30600000000, which gives entry 510, "08:30:00.000000Z".
            std::memcpy(at, minuteTexts()[std::size_t(micro / kMicrosPerMinute)].data(), 16);
            return at + 16;
        }
        const auto seconds = std::uint32_t(micro / 1000000);
        const auto fraction = std::uint32_t(micro - std::int64_t(seconds) * 1000000);
        putTwo(at, seconds / 3600);
        *at++ = ':';
        putTwo(at, seconds / 60 % 60);
        *at++ = ':';
        putTwo(at, seconds % 60);
        *at++ = '.';
        // The same six zeros put would write, without its divisions.
        if (fraction == 0) {
            std::memcpy(at, "000000", 6);
            at += 6;
        } else {
            put(at, fraction, 6);
        }
        *at++ = 'Z';
        return at;
    }

private:
    static constexpr std::int64_t kMicrosPerDay = 86400LL * 1000000;
    static constexpr std::int64_t kMicrosPerMinute = 60LL * 1000000;
    // "HH:MM:00.000000Z" for every minute of a day.
    static const std::array<std::array<char, 16>, 1440>& minuteTexts()
    {
        // Built on first use and shared by all writers; the language makes this initialisation
        // happen once even with several threads.
        static const std::array<std::array<char, 16>, 1440> texts = [] {
            std::array<std::array<char, 16>, 1440> made{};
            for (std::size_t minute = 0; minute < made.size(); ++minute) {
                char* at = made[minute].data();
                putTwo(at, std::uint32_t(minute / 60));
                *at++ = ':';
                putTwo(at, std::uint32_t(minute % 60));
                // Eleven characters after the five of "HH:MM" fill the entry's 16 exactly. The
                // literal's terminating zero is left out, as it would not fit.
                std::memcpy(at, ":00.000000Z", 11);
            }
            return made;
        }();
        return texts;
    }
    // Writes exactly width digits from the right, with leading zeros, and moves at past them: 45
    // with width 6 gives "000045". Digits beyond the width are dropped.
    static void put(char*& at, std::uint32_t value, int width)
    {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = char('0' + value % 10);
            value /= 10;
        }
        at += width;
    }
    // Needs a value below 100; a larger one would give a first character that is no digit.
    static void putTwo(char*& at, std::uint32_t value)
    {
        at[0] = char('0' + value / 10);
        at[1] = char('0' + value % 10);
        at += 2;
    }
    // The day's start (an impossible one at first) and the text: the date part is kept.
    std::int64_t m_dayStart = std::numeric_limits<std::int64_t>::min() / 2;
    char m_text[28] = {};
};

// Copies without a terminating zero and without checking a bound; the room is the caller's
// responsibility.
char* writeText(char* at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

char* writeInteger(char* at, qint64 value)
{
    // A qint64 needs at most 20 characters, a sign and 19 digits, so the 24 offered always suffice
    // and the error code is not looked at.
    return std::to_chars(at, at + 24, value).ptr;
}

// tachoDateKey as UTF-8 (the day's own year, month and day).
std::string recordDateText(Instant day)
{
    const std::int64_t micros = day.microsSinceEpoch();
    const std::int64_t perDay = 86400LL * 1000000;
    // Rounded down as in IsoUtcWriter::write, so that an instant before 1970 keeps its own date.
    const std::int64_t days = micros >= 0 ? micros / perDay : -((-micros + perDay - 1) / perDay);
    const auto [year, month, dayOfMonth] = civil::civilFromDays(days);
    if (!day.isUtc() || year < 0 || year > 9999)
        return tachoDateKey(day).toStdString();
    // "YYYY-MM-DD", the year within 0..9999 by the check above.
    std::string text = "0000-00-00";
    // Fills a field backwards from end, the position just after it, and stops when the value runs
    // out; the zeros of the template then serve as padding. digits(7, 3) turns the month "00" into
    // "03".
    const auto digits = [&text](std::size_t end, int value) {
        for (std::size_t at = end; value > 0; value /= 10)
            text[--at] = char('0' + value % 10);
    };
    digits(4, year);
    digits(7, month);
    digits(10, dayOfMonth);
    return text;
}

void appendActivitiesText(std::string& out, const QList<TachoActivity>& activities)
{
    // The stored values of the types, made once.
    static const std::array<std::string, 5> types = [] {
        // Indexed by the enumerator's number, so the numbers must lie within 0 to 4; a further
        // type needs a larger array. The texts are later copied between quotes unescaped, so a
        // stored value must not hold a quote or a backslash.
        std::array<std::string, 5> texts;
        for (TachoActivityType type : enumValues<TachoActivityType>())
            texts[std::size_t(type)] = storedValue(type).toStdString();
        return texts;
    }();
    IsoUtcWriter times;
    // An estimate of 200 bytes an activity plus the two brackets. It only saves reallocations; a
    // longer text still grows the string.
    out.reserve(out.size() + std::size_t(activities.size()) * 200 + 2);
    out += '[';
    // Each activity is written into one buffer and appended once.
    char buffer[320];
    for (qsizetype i = 0; i < activities.size(); ++i) {
        const TachoActivity& activity = activities[i];
        char* at = buffer;
        if (i > 0)
            *at++ = ',';
        at = writeText(at, R"({"type":")");
        at = writeText(at, types[std::size_t(activity.type)]);
        at = writeText(at, R"(","startTime":")");
        // A null answer means nothing was written at this place, so the slower toIsoUtc text goes
        // there instead.
        char* time = times.write(at, activity.startTime);
        at = time ? time : writeText(at, activity.startTime.toIsoUtc().toStdString());
        at = writeText(at, R"(","endTime":")");
        time = times.write(at, activity.endTime);
        at = time ? time : writeText(at, activity.endTime.toIsoUtc().toStdString());
        at = writeText(at, R"(","durationMinutes":)");
        at = writeInteger(at, activity.durationMinutes);
        at = writeText(at, activity.isDriverSlot ? R"(,"isDriverSlot":true)" : R"(,"isDriverSlot":false)");
        at = writeText(at, activity.cardInserted ? R"(,"cardInserted":true)" : R"(,"cardInserted":false)");
        at = writeText(at, R"(,"crew_status":)");
        at = writeInteger(at, activity.crewStatus);
        // Written only when true, unlike the two flags above, which are written either way.
        if (activity.manualEntry)
            at = writeText(at, R"(,"manualEntry":true)");
        *at++ = '}';
        out.append(buffer, std::size_t(at - buffer));
    }
    out += ']';
}

// A text value as JSON writes it (quoted, escaped).
void appendJsonText(std::string& out, const QString& text)
{
    out += Json(text.toStdString()).dump();
}

template<typename T>
void appendNumberOrNull(std::string& out, const std::optional<T>& value)
{
    if (!value)
        out += "null";
    else
        out += Json(*value).dump();
}

} // namespace

std::string tachoDayRowText(const TachoDailyRecord& day)
{
    std::string out;
    out.reserve(std::size_t(day.activities.size()) * 200 + 400);
    out += R"({"record_date":")";
    out += recordDateText(day.date);
    out += R"(","total_driving_minutes":)";
    out += std::to_string(day.totalDrivingMinutes);
    out += R"(,"total_rest_minutes":)";
    out += std::to_string(day.totalRestMinutes);
    out += R"(,"total_work_minutes":)";
    out += std::to_string(day.totalWorkMinutes);
    out += R"(,"total_availability_minutes":)";
    out += std::to_string(day.totalAvailabilityMinutes);
    out += R"(,"distance_km":)";
    // JSON has no NaN or infinity, so such a distance is written as null, just like an absent one.
    appendNumberOrNull(out, day.distanceKm && std::isfinite(*day.distanceKm) ? day.distanceKm : std::nullopt);
    out += R"(,"start_odometer":)";
    appendNumberOrNull(out, day.startOdometer);
    out += R"(,"end_odometer":)";
    appendNumberOrNull(out, day.endOdometer);
    out += R"(,"vehicle_registrations":[)";
    for (qsizetype i = 0; i < day.vehicleRegistrations.size(); ++i) {
        if (i > 0)
            out += ',';
        // Registrations are free text and go through the JSON writer, which escapes a quote or a
        // backslash in them.
        appendJsonText(out, day.vehicleRegistrations[i]);
    }
    out += R"(],"activities":)";
    appendActivitiesText(out, day.activities);
    out += '}';
    return out;
}

TachoSaveRows tachoSaveRows(const TachoFile& file, const QString& storagePath, const QString& contentHash,
                            qint64 byteSize)
{
    TachoSaveRows rows;
    // The braces make an object, not an array, because every element is a pair that starts with a
    // string; an entry of another shape would change the whole value into an array.
    rows.import = Json{{"file_name", file.fileName.toStdString()},
        {"driver_card_number", file.driver.cardNumber.toStdString()},
        {"driver_first_name", textOrNull(file.driver.firstName)},
        {"driver_last_name", textOrNull(file.driver.lastName)},
        {"driver_country_code", file.driver.countryCode.toStdString()},
        {"card_valid_from", instantOrNull(file.cardValidFrom)},
        {"card_valid_to", instantOrNull(file.cardValidTo)},
        {"imported_at", file.importedAt.toIsoUtc().toStdString()},
        {"storage_path", storagePath.toStdString()},
        {"content_sha256", contentHash.toStdString()},
        {"byte_size", byteSize},
        {"parser_version", kTachoParserVersion},
        {"damaged_part", textOrNull(file.damagedPart)}};
    // Set to an array first, so that a download without days gives [] and not null. Its elements
    // are JSON strings that hold a row's text, whereas the vehicle rows below are objects.
    rows.dailyRecords = Json::array();
    rows.dailyRecords.get_ref<Json::array_t&>().reserve(std::size_t(file.dailyRecords.size()));
    // Each day as the text of its row, written in one pass.
    for (const TachoDailyRecord& day : file.dailyRecords)
        rows.dailyRecords.push_back(tachoDayRowText(day));
    rows.vehicleUsages = Json::array();
    for (const TachoVehicleUsage& usage : file.vehicleUsages) {
        rows.vehicleUsages.push_back(Json{{"vehicle_registration", usage.vehicleRegistration.toStdString()},
            {"vehicle_country", textOrNull(usage.vehicleCountry)},
            {"vin", textOrNull(usage.vin)},
            {"start_time", instantOrNull(usage.startTime)},
            {"end_time", instantOrNull(usage.endTime)},
            {"start_odometer", valueOrNull(usage.startOdometer)},
            {"end_odometer", valueOrNull(usage.endOdometer)}});
    }
    return rows;
}

} // namespace quorvane
