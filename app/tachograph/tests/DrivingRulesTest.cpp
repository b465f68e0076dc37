// The driving- and rest-time engine against a table of short activity scripts in UTC.
//
// A script is a sequence of periods: a letter (D driving, W other work, A availability, R rest,
// U unknown) and a length ("4h30", "45", "11h"); "~" before it means the card was out, "*" means
// multi-manning. "R>07:00" rests until the next 07:00, "R>9d07:00" until that day and time counted
// from the script's start. "[...]x3" repeats. The data covers the script; "now" is its end
// unless the row says otherwise.

#include "tachograph/rules/DrivingRules.h"
#include "tachograph/rules/StoredActivities.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace quorvane::tachorules {
namespace {

// Turns zone-less ISO text into epoch seconds. The scripts' starts and the expected times both go
// through here, so the two sides of a comparison share one clock.
qint64 utc(const char *text)
{
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    // Zone-less text parses as local time. Setting the zone keeps the clock reading and only
    // relabels it, so 07:00 stays 07:00 in UTC. Without this the results would shift with the zone
    // of the machine running the tests.
    t.setTimeZone(QTimeZone::utc());
    return t.toSecsSinceEpoch();
}

// A parsed script. Its periods touch: each starts at the second the one before it ends, the first
// at start and the last ending at end.
struct Script
{
    QList<ActivityPeriod> periods;
    qint64 start = 0;
    qint64 end = 0;
};

// Flattens the repeats, then splits at the spaces. "[[A]x2 B]x2" becomes "[A A B]x2" and then "A A
// B A A B".
QStringList tokens(const QString &text)
{
    // Expand "[...]xN" from the innermost out.
    QString expanded = text;
    // The group admits no bracket inside it, so a match is an innermost repeat. That is what makes
    // nesting work without a recursive parser.
    static const QRegularExpression repeat(QStringLiteral("\\[([^\\[\\]]*)\\]x(\\d+)"));
    // The match is made afresh after each replacement, because the captured offsets belong to the
    // text before it. Each round removes one pair of brackets, so the loop ends.
    for (auto m = repeat.match(expanded); m.hasMatch(); m = repeat.match(expanded)) {
        QStringList copies;
        for (int i = 0; i < m.captured(2).toInt(); ++i)
            copies << m.captured(1);
        expanded.replace(m.capturedStart(), m.capturedLength(), copies.join(QLatin1Char(' ')));
    }
    return expanded.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Reads "4h30" as 4 * 60 + 30 = 270, "11h" as 660 and a bare "200" as 200 minutes. A part that is
// missing captures an empty string, which converts to 0.
qint64 minutesOf(const QString &length)
{
    static const QRegularExpression form(QStringLiteral("^(?:(\\d+)h)?(\\d+)?$"));
    const auto m = form.match(length);
    // A length of another form fails the test but does not stop it: the parse goes on with 0
    // minutes.
    EXPECT_TRUE(m.hasMatch()) << length.toStdString();
    return m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong();
}

// Lays the periods end to end from the start time, with "at" as the running end. The marks come
// off the front of a token before its letter is read, "~" first and then "*", so a token bearing
// both has to be written "~*D1h".
Script parse(const char *startText, const QString &text)
{
    Script s;
    s.start = utc(startText);
    qint64 at = s.start;
    // The token is a copy, as its marks are cut off in place below.
    for (QString token : tokens(text)) {
        ActivityPeriod p;
        p.cardInserted = !token.startsWith(QLatin1Char('~'));
        if (!p.cardInserted)
            token.remove(0, 1);
        p.crew = token.startsWith(QLatin1Char('*'));
        if (p.crew)
            token.remove(0, 1);
        switch (token.at(0).toLatin1()) {
        case 'D': p.activity = Activity::driving; break;
        case 'W': p.activity = Activity::work; break;
        case 'A': p.activity = Activity::availability; break;
        case 'R': p.activity = Activity::rest; break;
        default: p.activity = Activity::unknown; break;
        }
        const QString length = token.mid(1);
        qint64 until = 0;
        // After ">" comes a moment to reach instead of a length, so how long the period lasts
        // depends on what the script has used up before it.
        if (length.startsWith(QLatin1Char('>'))) {
            static const QRegularExpression form(QStringLiteral("^>(?:(\\d+)d)?(?:(\\d\\d):(\\d\\d))?$"));
            const auto m = form.match(length);
            EXPECT_TRUE(m.hasMatch()) << token.toStdString();
            // Seconds after midnight: 07:00 gives 25200. A form without a clock, such as ">2d",
            // gives 0 and so means midnight.
            const qint64 clock = (m.captured(2).toLongLong() * 60 + m.captured(3).toLongLong()) * 60;
            if (!m.captured(1).isEmpty()) {
                // Counted from the script's start, not from the current period: ">9d07:00" is
                // start + 777600 + 25200 seconds. It is the time of day only because the scripts
                // using it start at midnight. The moment must still lie ahead, as nothing here
                // moves it on.
                until = s.start + m.captured(1).toLongLong() * 86400 + clock;
            } else {
                // The division drops the time of day and leaves the UTC midnight of the current
                // day. A clock time already reached then means tomorrow's. At exactly 07:00,
                // "R>07:00" is therefore a full 24 hours and not an empty period; the 17-week rows
                // write two in a row to pass the weekend.
                until = (at / 86400) * 86400 + clock;
                if (until <= at)
                    until += 86400;
            }
        } else {
            until = at + minutesOf(length) * 60;
        }
        p.startUtc = at;
        p.endUtc = until;
        s.periods.append(p);
        at = until;
    }
    s.end = at;
    return s;
}

// Reduces each finding to its rule code and measured value, the form the table is written in. The
// engine's order is kept, since the comparison depends on it.
std::vector<std::string> described(const QList<Finding> &findings)
{
    std::vector<std::string> out;
    for (const Finding &f : findings)
        out.push_back(QStringLiteral("%1 %2").arg(f.ruleCode).arg(f.measured).toStdString());
    // The strings carry no times, so a row that fails is hard to place. Setting this variable, to
    // whatever value, logs each finding's period as well; the returned list stays the same.
    if (qEnvironmentVariableIsSet("TACHO_RULES_TRACE"))
        for (const Finding &f : findings)
            qInfo() << f.ruleCode << QDateTime::fromSecsSinceEpoch(f.periodStartUtc, QTimeZone::utc())
                    << QDateTime::fromSecsSinceEpoch(f.periodEndUtc, QTimeZone::utc()) << f.measured;
    return out;
}

// One row of the table. An empty findings list is itself an expectation: the engine must report
// nothing.
struct Case
{
    const char *name;
    const char *start; // UTC
    const char *script;
    std::vector<std::string> findings; // "RULE measured", in the engine's order
    int remaining = -1;   // the least remaining driving at the end; -1: not looked at
};

// Monday 4 January 2027 and the Saturday before it.
constexpr char kMonday[] = "2027-01-04T00:00:00";
// Starting on a Saturday gives room for a weekly rest before the first duty: "R>2d07:00" rests 55
// hours, to Monday 07:00.
constexpr char kSaturday[] = "2027-01-02T00:00:00";
// Lets one row spread 91 hours over three calendar weeks: 3 * 7h40 = 23 hours, then 45, then 23.
// Two neighbouring weeks then hold only 68.
constexpr char kThursday[] = "2027-01-07T00:00:00";
// "R>7d" from here ends on Monday 4 January at 00:00, which puts the row's later 66 h rest, from
// Saturday 06:45 to Tuesday 00:45, across a week's boundary.
constexpr char kMondayBefore[] = "2026-12-28T00:00:00";
// Europe's clocks go forward in the night of 27 to 28 March 2027.
constexpr char kSaturdayBeforeClockChange[] = "2027-03-20T00:00:00";

// One day of 6 h of driving with its break, and the daily rest that fills the 24 hours.
#define DAY "D4h R45 D2h R17h15"
// DAY without its closing rest, 6h45 long. The weekly rest under test has to follow it directly;
// after a full DAY, the 17h15 of daily rest would run into it and lengthen it.
#define SHIFT "D4h R45 D2h"
// Two weeks from a Monday 00:00: four days and a shift, the first weekly rest, the same, the second.
#define WEEK(rest) "[" DAY "]x4 " SHIFT " R" rest " "
// The arguments are pasted between string literals, so they must be literals too. Each half is 4 *
// 24h + 6h45 = 102h45 and then its rest. From the Saturday before the clock change, the first 45 h
// rest runs from Friday 06:45 to Sunday 03:45 UTC, over the change.
#define TWO_WEEKS(first, second) "R>2d [" DAY "]x4 " SHIFT " R" first " [" DAY "]x4 " SHIFT " R" second " [" DAY "]x4"

// Many rows come in pairs, one at a limit and one just past it. The measured value is in minutes
// for times and a plain number for counts: 271 is 4h31, while "EXTENSION_COUNT 3" is the third
// extension. Some are sums over the script: 200 + 50 + 30 = 280 where the break fails, and 6 * 24h
// + 6h45 = 9045 minutes between two weekly rests. In the average rows a week is 5 * (4h30 + 5h06)
// = 48h; one extra minute in 17 weeks is a finding, though it still measures 2880.
const Case kCases[] = {
    // Continuous driving and the break.
    {"4 h 30 of driving", kMonday, "R11h D4h30", {}, 0},
    {"4 h 31 of driving", kMonday, "R11h D4h31", {"EU561_CONTINUOUS_DRIVING_4H30 271"}},
    {"15 then 30 completes the break", kMonday, "R11h D200 R15 D50 R30 D200", {}, 70},
    {"30 then 15 does not", kMonday, "R11h D200 R30 D50 R15 D30", {"EU561_CONTINUOUS_DRIVING_4H30 280"}},
    {"other work neither counts nor interrupts", kMonday, "R11h D2h W1h D2h31", {"EU561_CONTINUOUS_DRIVING_4H30 271"}},
    {"44 minutes do not reset", kMonday, "R11h D4h R44 D31", {"EU561_CONTINUOUS_DRIVING_4H30 271"}},
    {"45 minutes reset", kMonday, "R11h D4h R45 D4h", {}, 30},
    {"a rest without card never counts", kMonday, "R11h D4h ~R45 D31", {"EU561_CONTINUOUS_DRIVING_4H30 271"}},
    {"the card out overnight is the daily rest", kMonday, "R11h D4h30 R45 D4h ~U11h D1h", {}},
    {"driving without card never counts, and is a finding of its own", kMonday, "R11h D4h ~D1h D30",
        {"TACHO_DRIVING_WITHOUT_CARD 60"}, 0},

    // Daily driving between two daily rests.
    {"9 h", kMonday, "R11h D4h30 R45 D4h30 R45", {}, 60},
    {"9 h 01 is an extended day", kMonday, "R11h D4h30 R45 D4h30 R45 D1", {}, 59},
    {"two extensions leave 9 h", kMonday, "R11h [D4h30 R45 D4h30 R45 D1 R13h29]x2 D2h R45 D4h R45", {}, 180},
    {"a third extension", kMonday, "R11h [D4h30 R45 D4h30 R45 D1 R13h29]x3", {"EU561_DAILY_EXTENSION_COUNT 3"}},
    {"10 h 01", kMonday, "R11h D4h30 R45 D4h30 R45 D1h01", {"EU561_DAILY_DRIVING_10H 601"}},
    {"a night shift is one duty", kMonday, "R18h D4h30 R45 D4h30 R45 D1h01", {"EU561_DAILY_DRIVING_10H 601"}},
    {"three night shifts are three extended duties", kMonday, "R20h [D4h30 R45 D4h30 R45 D1 R13h29]x3",
        {"EU561_DAILY_EXTENSION_COUNT 3"}},

    // Weekly and fortnight driving in fixed weeks.
    {"56 h", kSaturday, "R>2d07:00 [D4h30 R45 D4h30 R45 D20 R>07:00]x6", {"EU561_DAILY_EXTENSION_COUNT 6"}},
    {"56 h 01", kSaturday, "R>2d07:00 [D4h30 R45 D4h30 R45 D20 R>07:00]x5 D4h30 R45 D4h30 R45 D21 R11h",
        {"EU561_DAILY_EXTENSION_COUNT 6", "EU561_WEEKLY_DRIVING_56H 3361"}},
    {"56 + 34 h", kSaturday,
        "R>2d07:00 [D4h30 R45 D4h30 R45 D20 R>07:00]x5 D4h30 R45 D4h30 R45 D20 R>9d07:00 [D4h30 R45 D4h R>07:00]x4 R>16d",
        {"EU561_DAILY_EXTENSION_COUNT 6"}},
    {"56 + 35 h", kSaturday,
        "R>2d07:00 [D4h30 R45 D4h30 R45 D20 R>07:00]x5 D4h30 R45 D4h30 R45 D20 R>9d07:00 [D4h30 R45 D4h R>07:00]x3 "
        "D4h30 R45 D4h30 R45 D30 R>16d",
        {"EU561_DAILY_EXTENSION_COUNT 6", "EU561_FORTNIGHT_DRIVING_90H 5460"}},
    {"91 h from a Thursday to a Wednesday, fixed pairs under 90", kThursday,
        "R>07:00 [D4h30 R45 D3h10 R>07:00]x3 R>4d07:00 [D4h30 R45 D4h30 R>07:00]x5 R>11d07:00 "
        "[D4h30 R45 D3h10 R>07:00]x3",
        {}},

    // Daily rest.
    {"11 h", kMonday, "R11h D4h30 R45 D4h R11h D1h", {}},
    {"3 h then 9 h", kMonday, "R11h D4h R3h D4h R9h D1h", {}},
    {"9 h then 3 h is reduced", kMonday, "R11h D4h R9h D4h R3h D1h", {}},
    {"8 h 59", kMonday, "R11h D4h R45 D4h R8h59 D2h R11h", {"EU561_DAILY_REST 539"}},
    {"three reduced rests", kMonday, "R11h [D4h R45 D4h R9h]x3 D1h", {}},
    {"a fourth reduced rest", kMonday, "R11h [D4h R45 D4h R9h]x4 D1h", {"EU561_REDUCED_DAILY_REST_COUNT 4"}},
    {"multi-manning: 9 h within 30 h", kMonday, "R11h *D4h30 R45 A3h45 *D4h30 A6h R9h D1h", {}},
    {"alone the same day misses its rest", kMonday, "R11h D4h30 R45 A3h45 D4h30 A6h R9h D1h",
        {"EU561_DAILY_REST 270"}},

    // Weekly rest.
    {"45 h and 45 h", kSaturday, TWO_WEEKS("45h", "45h"), {}},
    {"45 h and 24 h", kSaturday, TWO_WEEKS("45h", "24h"), {}},
    {"45 h and 23 h 59", kSaturday, TWO_WEEKS("45h", "23h59"), {"EU561_WEEKLY_REST 2700", "EU561_WEEKLY_REST 13364"}},
    {"two weeks without a regular rest", kSaturday, TWO_WEEKS("30h", "24h"), {"EU561_WEEKLY_REST 1800"}},
    {"a weekly rest started after six 24-hour periods", kSaturday, "R>3d07:00 [" DAY "]x6 " SHIFT " R45h [" DAY "]x2",
        {"EU561_WEEKLY_REST 9045"}},
    {"a rest in two weeks counts in one of them", kMondayBefore,
        "R11h [" DAY "]x4 " SHIFT " R>7d [" DAY "]x5 " SHIFT " R66h [" DAY "]x5 " SHIFT " R12h W4h30 R45h "
        "[" DAY "]x4 " SHIFT " R45h",
        {"EU561_WEEKLY_REST 3960"}},
    {"a reduced weekly rest made up in time", kSaturday, "R>3d07:00 " WEEK("24h") WEEK("66h") "[" DAY "]x2", {}},
    {"a reduced weekly rest made up late", kSaturday,
        "R>3d07:00 " WEEK("24h") WEEK("45h") WEEK("45h") WEEK("45h") WEEK("66h") "[" DAY "]x2",
        {"EU561_WEEKLY_REST_COMPENSATION 1440"}},
    {"45 h across the clock change is regular", kSaturdayBeforeClockChange, TWO_WEEKS("45h", "45h"), {}},

    // Working time.
    {"6 h of work need no break", kMonday, "R11h W2h D4h", {}},
    {"6 h 01 of work with a 14-minute pause", kMonday, "R11h W2h R14 D4h W1 R45 D1h",
        {"EU2002_15_CONTINUOUS_WORK_6H 361"}},
    {"30 minutes after 6 h", kMonday, "R11h W3h R30 W3h D2h01", {}},
    {"45 minutes after 9 h, in parts of 15", kMonday, "R11h W3h R30 W3h R15 D3h01", {}},
    {"a 14-minute part does not count", kMonday, "R11h W3h R30 W3h R14 D3h01",
        {"EU2002_15_DAILY_WORK_BREAK 30", "EU2002_15_CONTINUOUS_WORK_6H 361"}},
    {"60 h of work in a week", kSaturday, "R>2d07:00 [D4h30 R45 D4h30 R45 W1h R>07:00]x6", {}},
    {"60 h 01 of work in a week", kSaturday,
        "R>2d07:00 [D4h30 R45 D4h30 R45 W1h R>07:00]x5 D4h30 R45 D4h30 R45 W1h01 R11h", {"EU2002_15_WEEKLY_WORK_60H 3601"}},
    {"48 h on average over 17 weeks", kSaturday, "R>2d07:00 [[D4h30 R45 W5h06 R>07:00]x5 R>07:00 R>07:00]x17", {}},
    {"48 h on average and a minute", kSaturday,
        "R>2d07:00 D4h30 R45 W5h07 R>07:00 [D4h30 R45 W5h06 R>07:00]x4 R>07:00 R>07:00 "
        "[[D4h30 R45 W5h06 R>07:00]x5 R>07:00 R>07:00]x16",
        {"EU2002_15_AVERAGE_WEEKLY_WORK_48H 2880"}},
};

class DrivingRulesCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(DrivingRulesCases, GiveTheirFindingsAndRemainingDriving)
{
    const Case &c = GetParam();
    const Script s = parse(c.start, QString::fromLatin1(c.script));
    // The script's end is passed twice, as the end of the data and as now. No recorded days are
    // given, so the whole span counts as recorded.
    const RulesResult result = checkDrivingRules(RulesInput{s.periods, s.start, s.end, s.end});
    // Compares the whole lists: a finding too many, one missing or two swapped all fail the row.
    EXPECT_EQ(described(result.findings), c.findings) << c.name;
    if (c.remaining >= 0) {
        EXPECT_EQ(result.allowance.remainingMinutes, c.remaining) << c.name;
    }
}

// Test names may hold only letters, digits and underscores and must be unique, so "56 + 34 h"
// becomes "56___34_h". Two rows whose names differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Table, DrivingRulesCases, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    // The cast in this loop matters: isalnum is undefined for a negative char.
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// What is left to drive at the end of a script, and when driving is possible again.
struct AllowanceCase
{
    const char *name;
    const char *start;
    const char *script;
    int remaining;
    const char *earliestDeparture; // UTC, or nullptr when driving is left
};

// The departure follows from where the current rest began. In the first row it began at 22:30, and
// 9 hours give 07:30; in the second the reduced rests are used up, so 03:45 + 11h = 14:45. In the
// third the 15 minutes already taken leave 30, from 15:45 to 16:15. When a week or fortnight is
// used up, the rest no longer decides and the answer is the next Monday at 00:00.
const AllowanceCase kAllowanceCases[] = {
    {"10 h driven, resting 20 minutes: a reduced rest is left", kMonday, "R11h D4h30 R45 D4h30 R45 D1h R20", 0,
        "2027-01-05T07:30:00"},
    {"three reduced rests taken: 11 h", kMonday, "R11h [D4h R45 D4h R9h]x3 D4h30 R45 D4h30 R45 D1h", 0,
        "2027-01-07T14:45:00"},
    {"4 h 30 driven after 15 minutes of break: 30 more", kMonday, "R11h D2h R15 D2h30 R10", 0, "2027-01-04T16:15:00"},
    {"the week's 56 h used on Saturday: Monday", kSaturday, "R>2d07:00 [D4h30 R45 D4h30 R45 D20 R>07:00]x5 "
        "D4h30 R45 D4h30 R45 D20 R1h", 0, "2027-01-11T00:00:00"},
    {"the fortnight used in the second week: the next Monday", kSaturday,
        "R>2d07:00 [D4h30 R45 D4h30 R45 D20 R>07:00]x5 D4h30 R45 D4h30 R45 D20 R>9d07:00 "
        "[D4h30 R45 D4h R>07:00]x4 R1h",
        0, "2027-01-18T00:00:00"},
    {"a day of 9 h with an extension left: 1 h", kMonday, "R11h D4h30 R45 D4h30 R45", 60, nullptr},
};

class AllowanceCases : public ::testing::TestWithParam<AllowanceCase>
{
};

TEST_P(AllowanceCases, GiveTheRemainingDrivingAndTheEarliestDeparture)
{
    const AllowanceCase &c = GetParam();
    const Script s = parse(c.start, QString::fromLatin1(c.script));
    const Allowance a = checkDrivingRules(RulesInput{s.periods, s.start, s.end, s.end}).allowance;
    EXPECT_EQ(a.remainingMinutes, c.remaining) << c.name;
    if (c.earliestDeparture) {
        // Stops the row here if there is no value, because the next line dereferences it.
        ASSERT_TRUE(a.earliestDepartureUtc.has_value()) << c.name;
        EXPECT_EQ(*a.earliestDepartureUtc, utc(c.earliestDeparture)) << c.name;
    } else {
        // While driving is left, the engine must give no departure time at all, not the current
        // time.
        EXPECT_FALSE(a.earliestDepartureUtc.has_value()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AllowanceCases, ::testing::ValuesIn(kAllowanceCases), [](const auto &info) {
    std::string name;
    for (char ch : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(DrivingRules, TheDataEndsAtNow)
{
    // 4 h 40 of driving recorded, but "now" is 4 h 20 into it: nothing is judged beyond now.
    const Script s = parse(kMonday, QStringLiteral("R11h D4h40"));
    // 11:00 plus 4h20, twenty minutes before the data ends. Counted in full, the 280 minutes would
    // break the 270-minute limit, so an empty list shows that the rest was cut off.
    const qint64 now = utc("2027-01-04T15:20:00");
    const RulesResult r = checkDrivingRules(RulesInput{s.periods, s.start, s.end, now});
    EXPECT_TRUE(r.findings.isEmpty());
    EXPECT_EQ(r.allowance.drivingSinceBreakMinutes, 260);
    // 270 - 260.
    EXPECT_EQ(r.allowance.remainingMinutes, 10);
}

TEST(DrivingRules, ADayWithoutARecordCountsAsRest)
{
    // Two days of driving with the day between them unrecorded (the card out): neither one duty of
    // 16 h nor a missed daily rest.
    Script first = parse(kMonday, QStringLiteral("R11h D4h R45 D4h R>00:00"));
    // The first script ends at midnight on 5 January and this one starts at midnight on the 6th,
    // which leaves a hole of exactly 24 hours between their periods.
    const Script second = parse("2027-01-06T00:00:00", QStringLiteral("R6h D4h R45 D4h R>00:00"));
    first.periods += second.periods;
    RulesInput input{first.periods, first.start, second.end, second.end};
    EXPECT_FALSE(checkDrivingRules(input).findings.isEmpty()) << "recorded as a whole, the gap is no rest";
    // Days are named by their UTC midnight. With the 5th absent from the list, the hole joins the
    // rests on either side: 4h15 + 24h + 6h = 34h15.
    input.recordedDays = {utc("2027-01-04T00:00:00"), utc("2027-01-06T00:00:00")};
    EXPECT_TRUE(checkDrivingRules(input).findings.isEmpty());
}

// Of the seven entries only the first, second and fifth may come through. The others have a
// different slot, an unknown type, an end before the start and a start that is no time.
TEST(StoredActivities, ReadTheDriverSlotInUtc)
{
    const QJsonArray stored = QJsonDocument::fromJson(R"([
        {"type": "driving", "startTime": "2027-01-04T06:00:00Z", "endTime": "2027-01-04T08:00:00Z",
         "isDriverSlot": true, "cardInserted": true, "crew_status": 1},
        {"type": "rest", "startTime": "2027-01-04T08:00:00", "endTime": "2027-01-04T08:45:00",
         "isDriverSlot": true, "cardInserted": false, "crew_status": 0},
        {"type": "work", "startTime": "2027-01-04T06:00:00Z", "endTime": "2027-01-04T07:00:00Z",
         "isDriverSlot": false, "cardInserted": true},
        {"type": "sleeping", "startTime": "2027-01-04T09:00:00Z", "endTime": "2027-01-04T10:00:00Z"},
        {"type": "work", "startTime": "2027-01-04T12:00:00Z", "endTime": "2027-01-04T13:00:00Z",
         "isDriverSlot": true, "cardInserted": false, "crew_status": 0, "manualEntry": true},
        {"type": "work", "startTime": "2027-01-04T11:00:00Z", "endTime": "2027-01-04T10:00:00Z"},
        {"type": "work", "startTime": "yesterday", "endTime": "2027-01-04T10:00:00Z"}
    ])").array();
    const QList<ActivityPeriod> periods = driverPeriodsFromStored(stored);
    // Must stop the test on failure, as the lines below index into the list.
    ASSERT_EQ(periods.size(), 3);
    EXPECT_EQ(periods[2].activity, Activity::work);
    EXPECT_TRUE(periods[2].cardInserted) << "entered by hand: the driver's own work";
    EXPECT_EQ(periods[0].activity, Activity::driving);
    EXPECT_EQ(periods[0].startUtc, utc("2027-01-04T06:00:00"));
    EXPECT_TRUE(periods[0].crew);
    EXPECT_EQ(periods[1].activity, Activity::rest);
    EXPECT_EQ(periods[1].startUtc, utc("2027-01-04T08:00:00")); // zone-less text is UTC
    // Also recorded with the card out, but without the manual mark, so it keeps its false where
    // the entry made by hand turns true.
    EXPECT_FALSE(periods[1].cardInserted);
}

TEST(DrivingRules, SeverityComesFromTheRuleCode)
{
    EXPECT_EQ(severityOf(QLatin1String(rule::kDailyRest)), QStringLiteral("critical"));
    EXPECT_EQ(severityOf(QLatin1String(rule::kDrivingWithoutCard)), QStringLiteral("critical"));
    EXPECT_EQ(severityOf(QLatin1String(rule::kReducedDailyRestCount)), QStringLiteral("warning"));
    // A code outside the known rules falls back to the milder level.
    EXPECT_EQ(severityOf(QStringLiteral("SOMETHING_ELSE")), QStringLiteral("warning"));
}

} // namespace
} // namespace quorvane::tachorules
