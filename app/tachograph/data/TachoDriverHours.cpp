#include "tachograph/data/TachoDriverHours.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"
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

constexpr int kCoveredDaysNeeded = 13;
constexpr qint64 kFreshSeconds = 30 * 60;
constexpr qint64 kBreakDueSoon = 30;

std::optional<QString> hoursText(const nlohmann::json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<qint64> hoursNumber(const nlohmann::json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || !it->is_number())
        return std::nullopt;
    return qint64(std::trunc(it->get<double>()));
}

qint64 utcSecondsOf(Instant instant)
{
    return instant.toUtc().microsSinceEpoch() / 1000000;
}

QString activityName(tachorules::Activity activity)
{
    switch (activity) {
    case tachorules::Activity::rest: return QStringLiteral("rest");
    case tachorules::Activity::availability: return QStringLiteral("availability");
    case tachorules::Activity::work: return QStringLiteral("work");
    case tachorules::Activity::driving: return QStringLiteral("driving");
    case tachorules::Activity::unknown: break;
    }
    return QStringLiteral("unknown");
}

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
void applyLiveSnapshot(TachoDriverHours& hours, const nlohmann::json& snapshot, qint64 now)
{
    if (!snapshot.is_object())
        return;
    const std::optional<QString> observedText = hoursText(snapshot, "observed_at");
    const std::optional<Instant> observed = observedText ? Instant::parseIso(*observedText) : std::nullopt;
    if (!observed || std::abs(utcSecondsOf(*observed) - now) > kFreshSeconds)
        return;
    const auto daily = hoursNumber(snapshot, "daily_driving_minutes");
    const auto weekly = hoursNumber(snapshot, "weekly_driving_minutes");
    const auto untilBreak = hoursNumber(snapshot, "minutes_until_break");
    const auto fortnight = hoursNumber(snapshot, "fortnight_remaining_minutes");
    const auto shiftEnd = hoursNumber(snapshot, "minutes_until_shift_end");
    const auto extensions = hoursNumber(snapshot, "extended_driving_days_left");
    hours.dailyDrivingMinutes = daily.value_or(hours.dailyDrivingMinutes);
    hours.weeklyDrivingMinutes = weekly.value_or(hours.weeklyDrivingMinutes);
    hours.minutesUntilBreak = std::clamp<qint64>(untilBreak.value_or(hours.minutesUntilBreak), 0, 270);
    const qint64 dailyLimit = extensions.value_or(0) >= 1 ? 600 : 540;
    hours.dailyRemainingMinutes = std::clamp<qint64>(dailyLimit - hours.dailyDrivingMinutes, 0, dailyLimit);
    hours.weeklyRemainingMinutes = std::clamp<qint64>(3360 - hours.weeklyDrivingMinutes, 0, 3360);
    hours.fortnightRemainingMinutes = fortnight.value_or(hours.fortnightRemainingMinutes);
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
    if (hours.status == TachoAvailabilityStatus::restRequired)
        hours.availableAt = Instant::fromUtcMicros((now + 45 * 60) * 1000000);
}

} // namespace

TachoDriverHours driverHoursFromRow(const nlohmann::json& row, Instant nowInstant)
{
    if (!row.is_object())
        throw FormatError(QStringLiteral("Driver hours row is not an object"));
    const qint64 now = utcSecondsOf(nowInstant);
    const qint64 today = (now / 86400) * 86400;
    const qint64 windowStart = today - 13 * 86400;

    tachorules::RulesInput input;
    input.nowUtc = now;
    QSet<qint64> windowDays;
    bool allComplete = true;
    std::optional<QDate> latest;
    QString sourceLabel = QStringLiteral("No historical source");
    const auto records = row.find("records");
    if (records != row.end() && records->is_array()) {
        for (const nlohmann::json& record : *records) {
            const std::optional<QString> dayText = hoursText(record, "record_date");
            const QDate date = dayText ? QDate::fromString(dayText->left(10), Qt::ISODate) : QDate();
            if (!date.isValid())
                throw FormatError(QStringLiteral("Driver hours record without a readable day"));
            const qint64 day = QDateTime(date, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
            if (input.recordedDays.isEmpty() || day < input.coverageStartUtc)
                input.coverageStartUtc = day;
            input.coverageEndUtc = std::max(input.coverageEndUtc, day + 86400);
            input.recordedDays.append(day);
            latest = latest ? std::max(*latest, date) : date;
            // The last record in answer order names the source.
            sourceLabel = tachoDistanceSourceLabel(hoursText(record, "source_type").value_or(QString()));
            if (day >= windowStart) {
                windowDays.insert(day);
                allComplete = allComplete && hoursText(record, "coverage_status") == u"complete";
            }
            const auto activities = record.find("activities");
            if (activities != record.end() && activities->is_array())
                input.activities += tachorules::driverPeriodsFromStored(
                    QJsonDocument::fromJson(QByteArray::fromStdString(activities->dump())).array());
        }
    }
    const tachorules::Allowance a = tachorules::checkDrivingRules(input).allowance;
    const bool complete = windowDays.size() >= kCoveredDaysNeeded && allComplete;
    const bool recent = a.lastActivityEndUtc && std::abs(*a.lastActivityEndUtc - now) <= kFreshSeconds;

    TachoDriverHours hours{.subjectId = hoursText(row, "id").value_or(QString()),
        .workerId = hoursText(row, "worker_id"),
        .displayName = hoursText(row, "display_name").value_or(QStringLiteral("Driver")),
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
        .reviewCount = std::max<qint64>(0, hoursNumber(row, "open_findings").value_or(0))};
    if (complete && recent) {
        hours.status = statusOf(hours.minutesUntilBreak, hours.dailyRemainingMinutes, hours.weeklyRemainingMinutes,
                                hours.fortnightRemainingMinutes);
        if (a.earliestDepartureUtc)
            hours.availableAt = Instant::fromUtcMicros(*a.earliestDepartureUtc * 1000000);
    }
    const auto snapshot = row.find("snapshot");
    if (snapshot != row.end())
        applyLiveSnapshot(hours, *snapshot, now);
    return hours;
}

} // namespace quorvane
