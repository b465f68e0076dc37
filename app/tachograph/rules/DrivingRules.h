#pragma once

// The driving- and rest-time rules of Regulation (EC) 561/2006 (as amended by 2020/1054) and the
// working-time limits of Directive 2002/15/EC, over one driver's activities.
//
// One engine for the server's compliance findings and the application's driver hours: plain
// structs of UTC instants (seconds since the epoch) and Qt Core only. Days and weeks are UTC; a
// week runs Monday 00:00 to Sunday 24:00. Durations are whole minutes.

#include <QList>
#include <QString>

#include <optional>

namespace quorvane::tachorules {

enum class Activity { rest, availability, work, driving, unknown };

// One interval of the driver slot. Driving and work count with the card inserted only, and only a
// rest with the card inserted is a break; for the daily and weekly rests, time with the card out
// (rest or unknown) counts as rest, as no vehicle recorded the driver then. Driving with the card
// out (a vehicle unit's slot without a card) is a finding of its own.
struct ActivityPeriod
{
    Activity activity = Activity::unknown;
    qint64 startUtc = 0; // seconds since the epoch
    qint64 endUtc = 0;
    bool cardInserted = true;
    bool crew = false; // multi-manning
};

struct RulesInput
{
    QList<ActivityPeriod> activities; // any order; overlaps are cut at the earlier period's end
    qint64 coverageStartUtc = 0;      // the first recorded day's midnight
    qint64 coverageEndUtc = 0;        // the end of the last recorded day
    qint64 nowUtc = 0;                // the data reaches no further than now
    // The UTC midnights of the days that have a record. A day of the coverage without one is a day
    // with the card out (rest for the rest rules).
    // Empty: every day of the coverage is recorded.
    QList<qint64> recordedDays;
};

// Rule codes: the findings' vocabulary, shared with the stored findings.
namespace rule {
inline constexpr char kDailyDriving10h[] = "EU561_DAILY_DRIVING_10H";
inline constexpr char kDailyExtensionCount[] = "EU561_DAILY_EXTENSION_COUNT";
inline constexpr char kWeeklyDriving56h[] = "EU561_WEEKLY_DRIVING_56H";
inline constexpr char kFortnightDriving90h[] = "EU561_FORTNIGHT_DRIVING_90H";
inline constexpr char kContinuousDriving4h30[] = "EU561_CONTINUOUS_DRIVING_4H30";
inline constexpr char kDailyRest[] = "EU561_DAILY_REST";
inline constexpr char kReducedDailyRestCount[] = "EU561_REDUCED_DAILY_REST_COUNT";
inline constexpr char kWeeklyRest[] = "EU561_WEEKLY_REST";
inline constexpr char kWeeklyRestCompensation[] = "EU561_WEEKLY_REST_COMPENSATION";
inline constexpr char kWeeklyWork60h[] = "EU2002_15_WEEKLY_WORK_60H";
inline constexpr char kAverageWeeklyWork48h[] = "EU2002_15_AVERAGE_WEEKLY_WORK_48H";
inline constexpr char kDailyWorkBreak[] = "EU2002_15_DAILY_WORK_BREAK";
inline constexpr char kContinuousWork6h[] = "EU2002_15_CONTINUOUS_WORK_6H";
// Driving that a vehicle unit recorded with no card in the driver slot.
inline constexpr char kDrivingWithoutCard[] = "TACHO_DRIVING_WITHOUT_CARD";
} // namespace rule

// "critical" or "warning": one table per rule code.
QString severityOf(const QString &ruleCode);

struct Finding
{
    QString ruleCode;
    qint64 periodStartUtc = 0;
    qint64 periodEndUtc = 0;
    // The recorded value and its limit; for the extension and reduced-rest counts a number of
    // days or rests, otherwise minutes.
    int measured = 0;
    int limit = 0;
};

// What the driver may still drive at `now`.
struct Allowance
{
    int drivingSinceBreakMinutes = 0;
    int currentRestMinutes = 0; // the counted rest in progress at now, 0 when none
    std::optional<Activity> currentActivity; // the activity in progress at now
    std::optional<qint64> lastActivityEndUtc; // the end of the last recorded activity
    int continuousRemainingMinutes = 0;
    int dailyDrivingMinutes = 0; // since the last daily rest
    int dailyLimitMinutes = 540; // 600 while an extension of the week is left
    int dailyRemainingMinutes = 0;
    int weeklyDrivingMinutes = 0;
    int weeklyWorkingMinutes = 0; // driving and other work since Monday
    int weeklyRemainingMinutes = 0;
    int fortnightDrivingMinutes = 0; // this week and the last
    int fortnightRemainingMinutes = 0;
    int extensionsUsedThisWeek = 0;
    int reducedDailyRestsSinceWeeklyRest = 0;
    int remainingMinutes = 0; // the least of the four
    // When no driving is left: the earliest instant it is again (the week that frees the weekly
    // or fortnight limit, the end of the rest or break that is due).
    std::optional<qint64> earliestDepartureUtc;
};

struct RulesResult
{
    QList<Finding> findings; // in order of period start, then rule code
    Allowance allowance;
};

RulesResult checkDrivingRules(const RulesInput &input);

} // namespace quorvane::tachorules
