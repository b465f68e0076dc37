/*
 * Works out how long a driver may still drive, and whether that answer can be relied on, from
 * stored day records and an optional provider snapshot. driverHoursAt turns the records into one
 * input for the rules engine, copies the resulting allowance into the answer, and gives a status
 * only if the records are both complete and recent. applyLiveSnapshot runs last and may replace
 * figures and status with fresher ones. The JsonForm specialisations at the end decide how days,
 * counts and day lists are read from JSON, and where a bad value fails the row. Times are UTC
 * seconds inside the calculation and durations are minutes.
 */
#include "tachograph/data/TachoDriverHours.h"

#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "tachograph/api/TachoFileModel.h"
#include "tachograph/rules/DrivingRules.h"
#include "tachograph/rules/StoredActivities.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimeZone>

#include <cmath>

namespace quorvane {

namespace {

// Compared with the distinct days in a window of fourteen dates, thirteen days back through today,
// so one of them may be missing, such as a today not yet recorded.
constexpr int kCoveredDaysNeeded = 13;
// Thirty minutes in seconds, used both for the age of a snapshot and for the end of the last
// recorded activity.
constexpr qint64 kFreshSeconds = 30 * 60;
constexpr qint64 kBreakDueSoon = 30;
const QString kNoReadableDay = QStringLiteral("Driver hours record without a readable day");

// Gives nothing for a missing key or a value that is not a string, so the caller can tell absent
// from present without an exception.
std::optional<QString> hoursText(const nlohmann::ordered_json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Accepts any JSON number and cuts it toward zero: 59.9 gives 59 and -0.5 gives 0. Numbers sent as
// strings count as absent.
std::optional<qint64> hoursNumber(const nlohmann::ordered_json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number())
        return std::nullopt;
    return qint64(std::trunc(it->get<double>()));
}

// Division drops the part below a second. The rules input and the comparisons here work in whole
// seconds, while Instant is built from microseconds.
qint64 utcSecondsOf(Instant instant)
{
    return instant.toUtc().microsSinceEpoch() / 1000000;
}

QString activityName(tachorules::Activity activity)
{
    // There is no default case, so a compiler can warn when an activity is added without a name.
    // `unknown` leaves the switch for the shared return.
    switch (activity) {
    case tachorules::Activity::rest: return QStringLiteral("rest");
    case tachorules::Activity::availability: return QStringLiteral("availability");
    case tachorules::Activity::work: return QStringLiteral("work");
    case tachorules::Activity::driving: return QStringLiteral("driving");
    case tachorules::Activity::unknown: break;
    }
    return QStringLiteral("unknown");
}

// Picks the status from the remaining minutes, strictest first. A used-up daily, weekly or
// fortnight allowance wins over a due break, since a break does not restore it. With allowance
// left, 0 minutes until the break means rest, 1 to 30 means due soon and 31 or more means
// available.
TachoAvailabilityStatus statusOf(qint64 untilBreak, qint64 daily, qint64 weekly, qint64 fortnight)
{
    if (daily == 0 || weekly == 0 || fortnight == 0)
        return TachoAvailabilityStatus::unavailable;
    if (untilBreak == 0)
        return TachoAvailabilityStatus::restRequired;
    if (untilBreak > kBreakDueSoon)
        return TachoAvailabilityStatus::available;
    return TachoAvailabilityStatus::breakDueSoon;
}

// A fresh, complete provider snapshot stands for the records' figures.
void applyLiveSnapshot(TachoDriverHours& hours, const nlohmann::ordered_json& snapshot, qint64 now)
{
    if (!snapshot.is_object())
        return;
    const std::optional<QString> observedText = hoursText(snapshot, "observed_at");
    const std::optional<Instant> observed = observedText ? Instant::parseIso(*observedText) : std::nullopt;
    // The absolute difference also rejects a snapshot dated more than thirty minutes ahead of
    // `now`. One without a readable time is ignored, and the records' figures stand.
    if (!observed || std::abs(utcSecondsOf(*observed) - now) > kFreshSeconds)
        return;
    const auto daily = hoursNumber(snapshot, "daily_driving_minutes");
    const auto weekly = hoursNumber(snapshot, "weekly_driving_minutes");
    const auto untilBreak = hoursNumber(snapshot, "minutes_until_break");
    const auto fortnight = hoursNumber(snapshot, "fortnight_remaining_minutes");
    const auto shiftEnd = hoursNumber(snapshot, "minutes_until_shift_end");
    const auto extensions = hoursNumber(snapshot, "extended_driving_days_left");
    // A field the snapshot lacks keeps the value from the records. The remaining minutes below are
    // computed from these driving totals, so the totals must be set first.
    hours.dailyDrivingMinutes = daily.value_or(hours.dailyDrivingMinutes);
    hours.weeklyDrivingMinutes = weekly.value_or(hours.weeklyDrivingMinutes);
    // Held to 0 to 270 minutes, the four and a half hours of driving allowed before a break.
    hours.minutesUntilBreak = std::clamp<qint64>(untilBreak.value_or(hours.minutesUntilBreak), 0, 270);
    // Ten hours if an extended day is left, otherwise nine. After 500 minutes of driving that
    // leaves 100 or 40; after 620 the clamp gives 0 in both cases.
    const qint64 dailyLimit = extensions.value_or(0) >= 1 ? 600 : 540;
    hours.dailyRemainingMinutes = std::clamp<qint64>(dailyLimit - hours.dailyDrivingMinutes, 0, dailyLimit);
    // 3360 minutes is the 56-hour weekly limit: 3000 driven leaves 360, and anything above the
    // limit leaves 0.
    hours.weeklyRemainingMinutes = std::clamp<qint64>(3360 - hours.weeklyDrivingMinutes, 0, 3360);
    hours.fortnightRemainingMinutes = fortnight.value_or(hours.fortnightRemainingMinutes);
    // Five figures must be present and not negative. If not, the status becomes insufficientData
    // even where the records alone had given a better one. extended_driving_days_left is not among
    // them, because its absence simply means the nine-hour limit.
    const bool complete = daily >= 0 && weekly >= 0 && fortnight >= 0 && untilBreak >= 0 && shiftEnd >= 0
                          && daily && weekly && fortnight && untilBreak && shiftEnd;
    if (!complete)
        hours.status = TachoAvailabilityStatus::insufficientData;
    else if (*shiftEnd == 0)
        hours.status = TachoAvailabilityStatus::unavailable;
    else
        hours.status = statusOf(hours.minutesUntilBreak, hours.dailyRemainingMinutes, hours.weeklyRemainingMinutes,
                                hours.fortnightRemainingMinutes);
    if (const std::optional<QString> activity = hoursText(snapshot, "current_activity"))
        hours.currentActivity = activity;
    // A required break is taken to start now and last 45 minutes. For other statuses the time
    // found from the records, if there is one, stays.
    if (hours.status == TachoAvailabilityStatus::restRequired)
        hours.availableAt = Instant::fromUtcMicros((now + 45 * 60) * 1000000);
}

} // namespace

TachoHoursRow TachoHoursRow::jsonDefaults()
{
    TachoHoursRow row;
    row.displayName = QStringLiteral("Driver");
    return row;
}

void TachoHoursRow::jsonNotAnObject(const nlohmann::ordered_json&)
{
    throw FormatError(QStringLiteral("Driver hours row is not an object"));
}

void TachoHoursDay::jsonNotAnObject(const nlohmann::ordered_json&)
{
    throw FormatError(kNoReadableDay);
}

// Computes the driver's hours as of nowInstant, without reading a clock itself. Records of any age
// feed the rules engine, but only those from windowStart on decide whether coverage is complete.
TachoDriverHours driverHoursAt(const TachoHoursRow& row, Instant nowInstant)
{
    const qint64 now = utcSecondsOf(nowInstant);
    // Integer division cuts to UTC midnight: 1700000000 becomes 1699920000.
    const qint64 today = (now / 86400) * 86400;
    const qint64 windowStart = today - 13 * 86400;

    tachorules::RulesInput input;
    input.nowUtc = now;
    QSet<qint64> windowDays;
    bool allComplete = true;
    std::optional<QDate> latest;
    QString sourceLabel = QStringLiteral("No historical source");
    for (const TachoHoursDay& record : row.records) {
        const QDate date = record.recordDate;
        const qint64 day = QDateTime(date, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        // The empty check lets the first record set the start whatever its initial value, so it
        // must run before the day is appended below. Later records can only move the start back,
        // which means they need not be sorted.
        if (input.recordedDays.isEmpty() || day < input.coverageStartUtc)
            input.coverageStartUtc = day;
        // The end is exclusive: the midnight after the newest day.
        input.coverageEndUtc = std::max(input.coverageEndUtc, day + 86400);
        input.recordedDays.append(day);
        latest = latest ? std::max(*latest, date) : date;
        // The last record in answer order names the source.
        sourceLabel = tachoDistanceSourceLabel(record.sourceType.value_or(QString()));
        // The set counts two records of one date once, yet each record's status counts: one that
        // is not "complete" spoils the whole window. Older records affect neither.
        if (day >= windowStart) {
            windowDays.insert(day);
            allComplete = allComplete && record.coverageStatus == u"complete";
        }
        // The activities are written out as text and parsed again to cross from one JSON library's
        // types to Qt's. A value that is not an array adds no periods, though its day still counts
        // as recorded.
        if (record.activities.is_array())
            input.activities += tachorules::driverPeriodsFromStored(
                QJsonDocument::fromJson(QByteArray::fromStdString(record.activities.dump())).array());
    }
    const tachorules::Allowance a = tachorules::checkDrivingRules(input).allowance;
    const bool complete = windowDays.size() >= kCoveredDaysNeeded && allComplete;
    // False when the engine found no last activity; otherwise its end must lie within thirty
    // minutes of now on either side.
    const bool recent = a.lastActivityEndUtc && std::abs(*a.lastActivityEndUtc - now) <= kFreshSeconds;

    TachoDriverHours hours{.subjectId = row.id,
        .workerId = row.workerId,
        .displayName = row.displayName,
        .sourceLabel = sourceLabel,
        .latestRecordDate = latest,
        .currentActivity = a.currentActivity ? std::optional<QString>(activityName(*a.currentActivity)) : std::nullopt,
        .dailyDrivingMinutes = a.dailyDrivingMinutes,
        .weeklyDrivingMinutes = a.weeklyDrivingMinutes,
        .fortnightDrivingMinutes = a.fortnightDrivingMinutes,
        .weeklyWorkingMinutes = a.weeklyWorkingMinutes,
        .currentRestMinutes = a.currentRestMinutes,
        .minutesUntilBreak = a.continuousRemainingMinutes,
        .dailyRemainingMinutes = a.dailyRemainingMinutes,
        .weeklyRemainingMinutes = a.weeklyRemainingMinutes,
        .fortnightRemainingMinutes = a.fortnightRemainingMinutes,
        .availableAt = std::nullopt,
        .status = TachoAvailabilityStatus::insufficientData,
        .hasCompleteCoverage = complete,
        // The stored findings are the engine's own over the same days: counted once.
        .reviewCount = std::max<qint64>(0, row.openFindings)};
    // Old or patchy records still show their figures, but the status stays insufficientData and no
    // departure time is given.
    if (complete && recent) {
        hours.status = statusOf(hours.minutesUntilBreak, hours.dailyRemainingMinutes, hours.weeklyRemainingMinutes,
                                hours.fortnightRemainingMinutes);
        if (a.earliestDepartureUtc)
            hours.availableAt = Instant::fromUtcMicros(*a.earliestDepartureUtc * 1000000);
    }
    // Must come after the records' result, because it falls back on those figures and overwrites
    // the status.
    applyLiveSnapshot(hours, row.snapshot, now);
    return hours;
}

} // namespace quorvane

namespace quorvane::records {

// The first ten characters of a text as an ISO date; anything else, or none, is no readable day.
template <typename Dependent>
struct JsonForm<TachoHoursDay::DayForm, Dependent> {
    static Json write(const QDate& date) { return date.toString(Qt::ISODate).toStdString(); }
    // "2024-05-03T00:00:00Z" reads as 3 May 2024. `out` is assigned only once the date is known to
    // be valid.
    static void read(const Json& value, QDate& out)
    {
        const QDate date = value.is_string()
                               ? QDate::fromString(QString::fromStdString(value.get<std::string>()).left(10), Qt::ISODate)
                               : QDate();
        if (!date.isValid())
            throw FormatError(kNoReadableDay);
        out = date;
    }
    // A missing day fails like an unreadable one, since a record without a date could not be
    // placed in the coverage.
    [[noreturn]] static void absent(QDate&) { throw FormatError(kNoReadableDay); }
};

// Any number, cut toward zero.
template <typename Dependent>
struct JsonForm<TachoHoursRow::FindingsForm, Dependent> {
    static Json write(const qint64& count) { return count; }
    // A value such as 3.7 reads as 3. A value that is not a number is an error here, unlike in
    // hoursNumber, where it counts as absent.
    static void read(const Json& value, qint64& out)
    {
        if (!value.is_number())
            detail::throwJsonType(value, "a number");
        out = qint64(std::trunc(value.get<double>()));
    }
};

// The days of a list in answer order; anything else is none. A day that does not read fails the
// row with its own failure.
template <typename Dependent>
struct JsonForm<TachoHoursRow::DaysForm, Dependent> {
    static Json write(const QList<TachoHoursDay>& days)
    {
        Json list = Json::array();
        for (const TachoHoursDay& day : days)
            list.push_back(records::toJson(day));
        return list;
    }
    static void read(const Json& value, QList<TachoHoursDay>& out)
    {
        out = records::listFromJsonOrNone<TachoHoursDay>(value);
    }
    // Clears the list so that a missing key gives the same result as an empty one: no recorded
    // days, hence no complete coverage.
    static void absent(QList<TachoHoursDay>& out) { out.clear(); }
};

} // namespace quorvane::records

// Placed after the JsonForm specialisations because a partial specialisation has to be declared
// before the first use that would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TachoHoursDay)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TachoHoursRow)
