// The history screen's rules: presets and the 32-day cap on Sofia calendar days (both clock
// changes, whatever the machine's zone), the period and error texts, the view a state shows, the
// load of one vehicle (refusals, streamed points, a failure keeping them, an older load dropped)
// and the screen's selection (one load per period, the cap, the memory of the account).

#include "core/util/SofiaTime.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/history/screen/GpsDrivingRanges.h"
#include "gps/history/screen/GpsHistoryController.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/history/screen/GpsHistoryScreenState.h"
#include "gps/tests/ScriptedHistoryClient.h"
#include "testing/LocalTimeZone.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Builds an expected instant from a Sofia wall-clock time, so the tables below read in local days
// while the comparison is made on UTC instants. For example, 23:59 on 31 July 2026 becomes 20:59
// UTC, three hours back in summer time; in January the offset is two hours.
Instant sofiaAt(int y, int mo, int d, int h, int mi) { return sofiaDateTimeToUtc(QDate(y, mo, d), h, mi); }

// Another machine zone, so that nothing leans on the machine's clock.
struct PinnedZone : testing::LocalTimeZone {
    // New York runs hours behind Sofia, so midnight in Sofia still falls on the previous New York
    // date. A rule that took days from the machine's zone would therefore miss the expected dates.
    // Declare it first in a test, before an instant is turned into a day or a text.
    PinnedZone() : LocalTimeZone("America/New_York") {}
};

TEST(GpsHistoryRules, TheCapCountsSofiaCalendarDaysAcrossBothClockChanges)
{
    PinnedZone zone;
    struct Case {
        Instant from, to;
        int days;
    };
    // Elapsed hours would give wrong counts here. From 1 March 00:00 to 2 April 00:01 only 767
    // hours and a minute pass, less than 32 times 24, because spring drops an hour, yet 33 dates
    // are touched. An end exactly at midnight counts its new day, equal ends count as one day, and
    // a single hour over midnight counts as two.
    const Case cases[] = {
        {sofiaAt(2026, 10, 1, 0, 0), sofiaAt(2026, 11, 1, 23, 59), 32}, // autumn change inside
        {sofiaAt(2026, 10, 1, 0, 0), sofiaAt(2026, 11, 2, 0, 0), 33},
        {sofiaAt(2026, 3, 1, 0, 0), sofiaAt(2026, 4, 1, 23, 59), 32}, // spring change inside
        {sofiaAt(2026, 3, 1, 0, 0), sofiaAt(2026, 4, 2, 0, 1), 33},
        {sofiaAt(2026, 5, 5, 10, 0), sofiaAt(2026, 5, 5, 10, 0), 1},
        {sofiaAt(2026, 5, 5, 23, 30), sofiaAt(2026, 5, 6, 0, 30), 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gpsHistoryCalendarDays(c.from, c.to), c.days) << c.from.toIsoUtc().toStdString();
    // The text gets the count ready-made and only words it; the comparison with 32 happens
    // elsewhere, as the screen state test shows with the same sentence.
    EXPECT_EQ(gpsHistoryRangeRefusal(33), u"Total range number of days cannot exceed 32 (selected: 33 days)"_s);
}

TEST(GpsHistoryRules, PresetsAreSofiaDays)
{
    PinnedZone zone;
    // The Sunday matters: with weeks running Monday to Sunday it is the last day of the week that
    // began on 9 March. Had weeks begun on Sunday, the current week would start on the 15th and
    // the previous one on the 8th.
    const Instant now = sofiaAt(2026, 3, 15, 10, 20); // a Sunday
    struct Case {
        DateRange preset;
        Instant from, to;
    };
    // Only the current day stops at the present moment; the current week and month run on to 23:59
    // of their last day, even though that is still ahead of now. Ends sit at 23:59 rather than at
    // the next midnight, which would count as one more calendar day against the cap. The current
    // month also starts in winter time and ends in summer time.
    const Case cases[] = {
        {DateRange::currentDay, sofiaAt(2026, 3, 15, 0, 0), now},
        {DateRange::yesterday, sofiaAt(2026, 3, 14, 0, 0), sofiaAt(2026, 3, 14, 23, 59)},
        {DateRange::currentWeek, sofiaAt(2026, 3, 9, 0, 0), sofiaAt(2026, 3, 15, 23, 59)},
        {DateRange::previousWeek, sofiaAt(2026, 3, 2, 0, 0), sofiaAt(2026, 3, 8, 23, 59)},
        {DateRange::currentMonth, sofiaAt(2026, 3, 1, 0, 0), sofiaAt(2026, 3, 31, 23, 59)},
        {DateRange::previousMonth, sofiaAt(2026, 2, 1, 0, 0), sofiaAt(2026, 2, 28, 23, 59)},
        {DateRange::rangeFromCalendar, sofiaAt(2026, 3, 15, 0, 0), sofiaAt(2026, 3, 15, 23, 59)},
    };
    for (const Case& c : cases) {
        // The present moment is passed in, so the result depends on the arguments and not on when
        // the test runs.
        const GpsHistoryPeriod period = resolveDateRange(c.preset, now);
        EXPECT_EQ(period.from, c.from) << enumName(c.preset).toStdString();
        EXPECT_EQ(period.to, c.to) << enumName(c.preset).toStdString();
    }
    // The summer month ends at 23:59 summer time.
    EXPECT_EQ(resolveDateRange(DateRange::currentMonth, sofiaAt(2026, 7, 2, 9, 0)).to.toIsoUtc(),
        u"2026-07-31T20:59:00.000000Z"_s);
}

TEST(GpsHistoryRules, TextsOfThePeriodTheErrorAndTheBanner)
{
    PinnedZone zone;
    // The zone abbreviation follows the date, EEST in July and EET in January, while the language
    // changes only the country letters. The placeholder for a missing time stays in English for
    // Bulgarian as well.
    EXPECT_EQ(formatSofiaDateTime(sofiaAt(2026, 7, 6, 14, 5), Language::english), u"06-07-2026 14:05 BG (EEST)"_s);
    EXPECT_EQ(formatSofiaDateTime(sofiaAt(2026, 1, 6, 14, 5), Language::bulgarian), u"06-01-2026 14:05 БГ (EET)"_s);
    EXPECT_EQ(formatSofiaDateTime(std::nullopt, Language::bulgarian), u"Select date/time"_s);

    // The hour may have one digit, but the minutes need two, the separator must be a colon and the
    // hour must stay below 24. Surrounding spaces are ignored. Text that does not fit gives no
    // value rather than a corrected time.
    const std::pair<QString, std::optional<std::pair<int, int>>> times[] = {
        {u"7:05"_s, std::pair{7, 5}}, {u" 23:59 "_s, std::pair{23, 59}}, {u"24:00"_s, std::nullopt},
        {u"7:5"_s, std::nullopt}, {u"07.05"_s, std::nullopt}, {u""_s, std::nullopt}};
    for (const auto& [text, expected] : times)
        EXPECT_EQ(parseTimeOfDayText(text), expected) << text.toStdString();

    EXPECT_EQ(historyErrorText(GpsHistoryErrorType::providerUnauthenticated, u"RangeGPS"_s, Language::english),
        u"RangeGPS is not authenticated"_s);
    EXPECT_EQ(historyErrorText(GpsHistoryErrorType::providerUnavailable, u"AdvanceGPS"_s, Language::bulgarian),
        u"AdvanceGPS не е наличен"_s);
    // Without an error type the general sentence is used and the provider label is left out, so
    // the label passed here does not appear in the result.
    EXPECT_EQ(historyErrorText(std::nullopt, u"x"_s, Language::english),
        u"GPS history could not be loaded. Please try again."_s);
    EXPECT_EQ(historyMissingIntervalsText(3, Language::english), u"History could not be loaded for 3 interval(s)."_s);

    const GpsHistoryInterval gap{sofiaAt(2026, 5, 1, 0, 0), sofiaAt(2026, 5, 1, 6, 0)};
    // One interval is written out and the rest are counted: with a single gap there is no suffix,
    // with four the suffix says 4 - 1 = 3 more.
    EXPECT_FALSE(historyProgressText(0, 4, {gap}, false, Language::english).contains(u" more"_s));
    EXPECT_TRUE(historyProgressText(0, 4, {gap, gap, gap, gap}, false, Language::english).endsWith(u" and 3 more"_s));
    EXPECT_EQ(historyProgressText(2, 5, {}, false, Language::english), u"Loaded 2 of 5 intervals"_s);
    // The flag before the language replaces the count of loaded intervals with the failure
    // sentence, even though 2 of 5 are loaded.
    EXPECT_EQ(historyProgressText(2, 5, {}, true, Language::bulgarian), u"Неуспешно обновяване на историята"_s);

    const Instant now = sofiaAt(2026, 5, 1, 12, 0);
    // Below a minute the text counts seconds; from an hour on it gives hours and minutes and keeps
    // a zero minute part. The last of the three is 11100 seconds, which is 3 hours and 5 minutes.
    EXPECT_EQ(formatAgo(now.addSecs(-59), now), u"59s ago"_s);
    EXPECT_EQ(formatAgo(now.addSecs(-3600), now), u"1h 0m ago"_s);
    EXPECT_EQ(formatAgo(now.addSecs(-(3 * 3600 + 5 * 60)), now), u"3h 5m ago"_s);
    EXPECT_EQ(formatDurationHoursMinutes(50 * 60, Language::english), u"50 min"_s);
    EXPECT_EQ(formatDurationHoursMinutes(125 * 60, Language::bulgarian), u"2 ч 5 мин"_s);
}

TEST(GpsHistoryRules, TheViewOfAState)
{
    using V = GpsHistoryView;
    struct Case {
        GpsHistoryViewInputs in;
        V view;
    };
    // The rows fix the precedence. Points with a vehicle and a start win over both loading and an
    // error, so a refresh or a late failure does not hide what is already shown. Points without a
    // vehicle still give the prompt, but loading comes before that prompt. Missing intervals are
    // what separates an incomplete result from an empty one. Fields not named in a row keep their
    // defaults.
    const Case cases[] = {
        {{.loading = true}, V::loading},                                   // even without a vehicle
        {{.hasError = true, .hasVehicle = true, .hasFrom = true}, V::error},
        {{.hasPoints = true}, V::prompt},                                  // no vehicle
        {{.hasVehicle = true, .hasFrom = true, .missingIntervals = 3}, V::missing},
        {{.hasVehicle = true, .hasFrom = true}, V::empty},
        {{.loading = true, .hasPoints = true, .hasVehicle = true, .hasFrom = true}, V::content},
        {{.hasPoints = true, .hasError = true, .hasVehicle = true, .hasFrom = true}, V::content},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseGpsHistoryView(c.in), c.view);
}

// Longitude is fixed, so tests tell points apart by latitude. Speed, ignition and odometer stay at
// their defaults, and a test that needs them sets them on the returned copy.
GpsHistoryPoint point(Instant at, double lat)
{
    GpsHistoryPoint p;
    p.happens = at;
    p.position = LatLng{lat, 23.3};
    return p;
}

GpsVehicle vehicle(const QString& id, GpsProvider provider = GpsProvider::rangeGps)
{
    GpsVehicle v;
    v.id = id;
    v.name = u"Truck "_s + id;
    v.provider = provider;
    v.accountId = u"acc"_s;
    return v;
}

// The failed intervals default to none, so a test names them only where the outcome depends on
// them. The last flag marks the event that ends the stream.
GpsHistoryProgress progress(QList<GpsHistoryPoint> points, int done, int total, bool last,
    QList<GpsHistoryInterval> failed = {})
{
    return GpsHistoryProgress{std::move(points), done, total, std::move(failed), last};
}

TEST(GpsHistoryController, RefusesWithoutAClientOrSignInOrWithAnEndBeforeTheStart)
{
    ManualClock clock;
    ScriptedHistoryClient client(clock);
    GpsProviderClient* shown = nullptr;
    // The lookup captures the pointer by reference, so the same controller first finds no client
    // and later finds one, without being built again.
    GpsHistoryController controller([&](const GpsVehicle&) { return shown; });
    const Instant from = sofiaAt(2026, 5, 1, 0, 0);
    controller.load(vehicle(u"1"_s), from, from.addSecs(3600));
    EXPECT_EQ(controller.state().errorType, GpsHistoryErrorType::providerUnavailable);
    EXPECT_EQ(controller.state().errorMessage, u"RangeGPS is not available"_s);
    EXPECT_EQ(controller.state().providerLabel, u"RangeGPS"_s);

    shown = &client;
    client.signedIn = false;
    controller.load(vehicle(u"1"_s), from, from.addSecs(3600));
    EXPECT_EQ(controller.state().errorType, GpsHistoryErrorType::providerUnauthenticated);

    client.signedIn = true;
    // The client is present and signed in by now, which leaves the period as the sole reason to
    // refuse. The label must be empty afterwards: this refusal is not about a provider, and the
    // name from an earlier one may not linger.
    controller.load(vehicle(u"1"_s), from, from.addSecs(-60));
    EXPECT_EQ(controller.state().errorType, GpsHistoryErrorType::endDateBeforeStart);
    EXPECT_EQ(controller.state().providerLabel, std::nullopt);
    // The three refusals all happen before a stream is opened; a refused load costs the provider
    // no request.
    EXPECT_EQ(client.streams, 0);
}

TEST(GpsHistoryController, StreamsPointsKeepsThemOnAFailureAndDropsAnOlderLoad)
{
    ManualClock clock;
    ScriptedHistoryClient client(clock);
    GpsHistoryController controller([&](const GpsVehicle&) { return &client; });
    const Instant from = sofiaAt(2026, 5, 1, 0, 0);
    const GpsHistoryInterval gap{from, from.addSecs(600)};
    // The scripted client delivers on the manual clock, one event per second in this script. The
    // second event is the last one but names a gap, which is how a load can finish without being
    // complete.
    client.events = {progress({point(from, 42.1)}, 1, 2, false),
        progress({point(from, 42.1), point(from.addSecs(60), 42.2)}, 2, 2, true, {gap})};
    controller.load(vehicle(u"1"_s), from, from.addSecs(3600));
    // These hold before the clock has moved: the load itself switches the state to loading and
    // sets the vehicle key, without waiting for the first event.
    EXPECT_TRUE(controller.state().isLoading);
    EXPECT_FALSE(controller.state().isComplete);
    EXPECT_EQ(controller.state().vehicleKey, vehicle(u"1"_s).key());
    clock.advance(1s);
    EXPECT_EQ(controller.state().points.size(), 1);
    EXPECT_EQ(controller.state().loadedIntervals, 1);
    EXPECT_TRUE(controller.state().isLoading);
    clock.advance(1s);
    EXPECT_FALSE(controller.state().isLoading);
    EXPECT_FALSE(controller.state().isComplete); // a failed interval
    EXPECT_EQ(controller.state().missingIntervals.size(), 1);

    // A stream failure after points keeps them.
    client.events = {progress({point(from, 42.1)}, 1, 3, false)};
    client.failure = u"Provider timed out"_s;
    controller.load(vehicle(u"1"_s), from, from.addSecs(3600));
    // A new load clears the earlier points at once, so the single point found after the failure
    // must come from this stream and not from the previous one.
    EXPECT_TRUE(controller.state().points.isEmpty());
    clock.advance(2s);
    EXPECT_FALSE(controller.state().isLoading);
    EXPECT_EQ(controller.state().points.size(), 1);
    EXPECT_EQ(controller.state().errorMessage, u"Provider timed out"_s);
    // A failure in mid-stream keeps the client's own words as the message and sets no type; the
    // typed errors belong to the refusals above.
    EXPECT_EQ(controller.state().errorType, std::nullopt);

    // A stream its client cut off (disposed, signed out) after points ends quietly, keeping them.
    client.failure.reset();
    client.aborted = true;
    controller.load(vehicle(u"1"_s), from, from.addSecs(3600));
    clock.advance(2s);
    EXPECT_FALSE(controller.state().isLoading);
    EXPECT_EQ(controller.state().points.size(), 1);
    // An aborted stream differs from a failed one in this field only: loading ends and the point
    // stays in both, but here no message is left to show.
    EXPECT_EQ(controller.state().errorMessage, std::nullopt);
    client.aborted = false;

    // A newer load: the older stream's events change nothing.
    client.events = {progress({point(from, 1), point(from, 2), point(from, 3)}, 1, 1, true)};
    controller.load(vehicle(u"1"_s), from, from.addSecs(3600));
    client.events = {progress({point(from, 9)}, 1, 1, true)};
    // The second load starts before the clock moves, so both streams are pending together. Their
    // lists differ on purpose, three points against one at latitude 9, and the size and latitude
    // below reveal whose events reached the state.
    controller.load(vehicle(u"2"_s), from, from.addSecs(3600));
    clock.advance(3s);
    EXPECT_EQ(controller.state().vehicleKey, vehicle(u"2"_s).key());
    ASSERT_EQ(controller.state().points.size(), 1);
    EXPECT_EQ(controller.state().points.constFirst().position.latitude, 9);
    EXPECT_TRUE(controller.state().isComplete);
}

TEST(GpsHistoryScreenState, OneLoadPerPeriodTheCapAndTheAccountsMemory)
{
    PinnedZone zone;
    ManualClock clock;
    ScriptedHistoryClient client(clock);
    GpsHistoryController controller([&](const GpsVehicle&) { return &client; });
    GpsHistorySelectionMemory memory;
    Instant now = sofiaAt(2026, 3, 15, 10, 20);
    // The present moment comes from a variable of its own, not from the manual clock. Advancing
    // the clock moves the streams along while "yesterday" keeps resolving to the same period.
    GpsHistoryScreenState state(controller, memory, [&] { return now; });
    QStringList refusals;
    state.onRefused = [&](const QString& text) { refusals.append(text); };

    // Only vehicles of signed-in providers; the preferred key wins over the order.
    state.setVehicles({vehicle(u"a"_s, GpsProvider::eurowag), vehicle(u"b"_s), vehicle(u"c"_s)}, {GpsProvider::rangeGps});
    // The vehicle "a" belongs to a provider that is not in the signed-in set, so two of the three
    // remain.
    EXPECT_EQ(state.historyVehicles().size(), 2);
    EXPECT_TRUE(state.autoSelectVehicle(vehicle(u"c"_s).key()));
    EXPECT_EQ(state.selection().vehicleKey, vehicle(u"c"_s).key());
    EXPECT_EQ(state.vehicleLabel(Language::english), u"Truck c"_s);
    // With a vehicle already chosen and no preferred key, the call reports that it changed
    // nothing.
    EXPECT_FALSE(state.autoSelectVehicle(std::nullopt));
    EXPECT_EQ(client.streams, 0); // no period yet

    EXPECT_TRUE(state.selectPreset(DateRange::yesterday));
    clock.advance(1s);
    EXPECT_TRUE(state.selectPreset(DateRange::yesterday));
    // Choosing the same preset again is accepted and returns true, but it resolves to the same
    // period for the same vehicle, so no second stream is opened. An explicit reload is what loads
    // an unchanged selection again.
    EXPECT_EQ(client.streams, 1);
    state.reload(true);
    EXPECT_EQ(client.streams, 2);
    EXPECT_FALSE(state.selectPreset(DateRange::rangeFromCalendar)); // the sheet decides

    // The sheet's 33 days are refused and nothing changes; 32 pass.
    const GpsHistorySelection before = state.selection();
    // The refused range also names another vehicle. The comparison with the earlier selection
    // proves that the range is taken whole or not at all: the vehicle stays "c" although "b" was
    // asked for.
    state.applyRange({sofiaAt(2026, 10, 1, 0, 0), sofiaAt(2026, 11, 2, 0, 0), vehicle(u"b"_s).key(), DateRange::rangeFromCalendar});
    ASSERT_EQ(refusals.count(), 1);
    EXPECT_EQ(refusals.at(0), u"Total range number of days cannot exceed 32 (selected: 33 days)"_s);
    EXPECT_EQ(state.selection(), before);
    state.applyRange({sofiaAt(2026, 10, 1, 0, 0), sofiaAt(2026, 11, 1, 23, 59), vehicle(u"b"_s).key(), DateRange::rangeFromCalendar});
    EXPECT_EQ(state.selection().vehicleKey, vehicle(u"b"_s).key());
    // Vehicle and period change together here and cost one stream, not one for each change.
    EXPECT_EQ(client.streams, 3);
    EXPECT_EQ(state.rangeTooLargeDays(), std::nullopt);

    // Reopened: the account's memory gives the same selection; a too-long stored one shows the card.
    GpsHistoryScreenState reopened(controller, memory, [&] { return now; });
    EXPECT_EQ(reopened.selection(), state.selection());
    // Writing to the memory directly goes round the check in applyRange, as a selection stored
    // earlier could. From 1 October to 3 November at 00:00 is 31 + 3 = 34 days, and the new state
    // reports that number.
    memory.selection.to = sofiaAt(2026, 11, 3, 0, 0);
    GpsHistoryScreenState tooLong(controller, memory, [&] { return now; });
    EXPECT_EQ(tooLong.rangeTooLargeDays(), 34);
}

TEST(GpsDrivingRanges, RangesByDayWithTheirDistances)
{
    PinnedZone zone;
    auto p = [](Instant at, bool ignition, double km) {
        GpsHistoryPoint out = point(at, 42);
        out.ignition = ignition;
        out.engine = ignition;
        out.cbKmmeter = km;
        return out;
    };
    const Instant d1 = sofiaAt(2026, 5, 1, 22, 0);
    // Two drives: 22:00 to 22:10, and 00:00 to 00:30 on the next day. A range ends at its last
    // point with the ignition on, so the first lasts 600 seconds, not 1200. The odometer gains 0.5
    // km between the drives, and neither gets it: the second runs from 110.5 to 130, which is 19.5
    // km. It starts exactly at Sofia midnight and so belongs to 2 May.
    const QList<GpsHistoryPoint> points{p(d1, true, 100), p(d1.addSecs(600), true, 110), p(d1.addSecs(1200), false, 110),
        p(d1.addSecs(7200), true, 110.5), p(d1.addSecs(9000), true, 130), p(d1.addSecs(9600), false, 130)};
    const QList<GpsDrivingRange> ranges = gpsDrivingRanges(points);
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_DOUBLE_EQ(ranges[0].distanceKm, 10);
    EXPECT_EQ(ranges[0].durationSeconds(), 600);
    const QList<GpsDrivingDay> days = groupDrivingRangesByDay(ranges);
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].dayKey, u"01-05-2026"_s);
    EXPECT_EQ(days[1].dayKey, u"02-05-2026"_s);
    EXPECT_DOUBLE_EQ(days[1].distanceKm, 19.5);
}

TEST(GpsDrivingRanges, ThePinnedDayHeaderFollowsTheScrolledList)
{
    const QList<QString> days{u"01-05-2026"_s, u"02-05-2026"_s, u"03-05-2026"_s};
    using Tops = QList<std::pair<QString, int>>;
    struct Case {
        const char* name;
        Tops tops;
        std::optional<PinnedDayHeader> expected;
    };
    // The expected offsets fit a pinned header 40 px high. When the next header stands less than
    // that below the edge, the pinned one moves up by the difference: 25 - 40 = -15 and 1 - 40 =
    // -39. The last value is true once a listed header is at or above the edge. The laid-out
    // headers may come in another order than the days, so a lookup must not rely on their
    // positions in the list.
    const QList<Case> cases{
        {"no headers laid out", {}, std::nullopt},
        {"the list at its top: the first day, not reached yet",
            {{days[0], 120}, {days[1], 600}}, PinnedDayHeader{days[0], 0, false}},
        {"the first header exactly at the edge", {{days[0], 0}, {days[1], 400}}, PinnedDayHeader{days[0], 0, true}},
        {"the second header 25 px below the edge pushes the first up",
            {{days[1], 25}, {days[0], -300}}, PinnedDayHeader{days[0], -15, true}},
        {"at 40 px it no longer pushes", {{days[0], -300}, {days[1], 40}}, PinnedDayHeader{days[0], 0, true}},
        {"1 px below pushes nearly all the way", {{days[0], -300}, {days[1], 1}}, PinnedDayHeader{days[0], -39, true}},
        {"the last header reached", {{days[0], -900}, {days[1], -400}, {days[2], -2}},
            PinnedDayHeader{days[2], 0, true}},
        {"only a later day laid out, below the edge: the day before it",
            {{days[2], 300}}, PinnedDayHeader{days[1], 0, false}},
        {"a header of a day no longer listed is ignored", {{u"09-09-2020"_s, -5}}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pinnedDayHeader(days, c.tops), c.expected) << c.name;
}

TEST(GpsDrivingRanges, JourneysNeverCrossAParkedPeriod)
{
    // The points share one instant, so only their order, the ignition and the break flag can
    // decide where a journey ends.
    auto p = [](double lat, std::optional<bool> ignition, bool breakBefore = false) {
        GpsHistoryPoint out = point(Instant::fromUtcMicros(0), lat);
        out.ignition = ignition;
        out.routeBreakBefore = breakBefore;
        return out;
    };
    struct Case {
        QList<GpsHistoryPoint> points;
        QList<int> journeySizes;
    };
    // A point with the ignition off belongs to no journey, and one point alone does not make a
    // journey, which is why on, off, on gives none. Unknown ignition does not split; there the
    // break flag does, and the flagged point opens the next journey.
    const Case cases[] = {
        {{p(1, true), p(2, true), p(3, false), p(4, true), p(5, true)}, {2, 2}},
        {{p(1, std::nullopt), p(2, std::nullopt), p(3, std::nullopt, true), p(4, std::nullopt)}, {2, 2}},
        {{p(1, true), p(2, false), p(3, true)}, {}},
        {{p(1, true)}, {}},
    };
    for (const Case& c : cases) {
        QList<int> sizes;
        for (const auto& journey : historyJourneys(c.points))
            sizes.append(int(journey.size()));
        EXPECT_EQ(sizes, c.journeySizes);
    }
}

TEST(GpsDrivingRanges, ArrowStepsByZoom)
{
    // The lower bound of a zoom band belongs to the band: 7.99 gives no step and 8 gives one.
    // Range mode takes the wider step at zoom 8, 20 instead of 15.
    const std::tuple<double, bool, std::optional<int>> cases[] = {{7.99, false, std::nullopt}, {8, false, 15}, {8, true, 20},
        {9.99, true, 20}, {10, true, 10}, {12, false, 5}, {13.5, true, 5}, {14, false, 2}, {16, false, 1}, {19, true, 1}};
    for (const auto& [zoom, rangeMode, step] : cases)
        EXPECT_EQ(historyArrowStep(zoom, rangeMode), step) << zoom;
}

TEST(GpsDrivingRanges, SummaryFiguresAndTheirTexts)
{
    struct Duration {
        std::int64_t seconds;
        const char* text;
    };
    // The hour part appears only from a full hour on and does not roll over into days: 93780
    // seconds stay 26:03:00.
    for (const Duration& c : {Duration{3599, "59:59"}, Duration{3605, "01:00:05"}, Duration{26 * 3600 + 180, "26:03:00"},
             Duration{0, "00:00"}})
        EXPECT_EQ(formatGpsDuration(c.seconds), QString::fromUtf8(c.text));
    // The decimal comma is used for English too; the language changes only the unit.
    EXPECT_EQ(formatGpsKm(12.5), u"12,50 km"_s);
    EXPECT_EQ(formatGpsKm(12.5, Language::bulgarian), QString::fromUtf8("12,50 км"));

    // This hides the file's own point helper within the test, because the odometer and the fuel
    // counter must each be able to be absent.
    const auto point = [](Instant at, std::optional<double> km, std::optional<double> fuel) {
        GpsHistoryPoint p;
        p.happens = at;
        p.cbKmmeter = km;
        p.totalFuelLiters = fuel;
        return p;
    };
    const Instant start = sofiaAt(2026, 7, 6, 23, 50);
    const Instant end = sofiaAt(2026, 7, 7, 0, 20);
    struct Case {
        const char* name;
        GpsHistoryPoint first, last;
        double distance;
        std::optional<double> fuel, average;
    };
    // The average is fuel over distance times 100: 30 / 250 * 100 = 12. A counter that fell from
    // 100 to 98 gives no fuel figure instead of -2, while the distance still counts. A missing
    // odometer reading gives distance 0 and so no average. Under 0.1 km the average is withheld as
    // well, since 0.2 litres over 0.05 km would read as 400.
    const QList<Case> cases{
        {"counter up over 250 km", point(start, 1000, 100), point(end, 1250, 130), 250, 30, 12},
        {"counter went down", point(start, 1000, 100), point(end, 1250, 98), 250, std::nullopt, std::nullopt},
        {"no first odometer", point(start, std::nullopt, 100), point(end, 1250, 130), 0, 30, std::nullopt},
        {"under 0.1 km", point(start, 1000, 100), point(end, 1000.05, 100.2), 0.05, 0.2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GpsRangeFigures f = gpsHistorySummaryFigures(c.first, c.last);
        EXPECT_NEAR(f.distanceKm, c.distance, 1e-9);
        EXPECT_EQ(f.fuelUsedLiters.has_value(), c.fuel.has_value());
        // Both sides are checked before they are read, because the expectation above does not stop
        // the test when only one of them has a value.
        if (c.fuel && f.fuelUsedLiters) {
            EXPECT_NEAR(*f.fuelUsedLiters, *c.fuel, 1e-9);
        }
        EXPECT_EQ(f.averageLitersPer100Km.has_value(), c.average.has_value());
        if (c.average && f.averageLitersPer100Km) {
            EXPECT_NEAR(*f.averageLitersPer100Km, *c.average, 1e-9);
        }
        EXPECT_EQ(f.durationSeconds, 1800);
    }
    // Across midnight the summaries write the dates; summer is EEST, winter EET, "БГ" in Bulgarian.
    EXPECT_TRUE(spansTwoDays(start, end));
    // Five minutes after 23:50 is still the same Sofia day; the date decides, not the length of
    // the span.
    EXPECT_FALSE(spansTwoDays(start, start.addSecs(300)));
    EXPECT_EQ(formatGpsPointTime(start, true, Language::english), u"06-07-2026 23:50 BG (EEST)"_s);
    EXPECT_EQ(formatGpsPointTime(sofiaAt(2026, 1, 6, 8, 5), false, Language::bulgarian), u"08:05 БГ (EET)"_s);
}

} // namespace
} // namespace quorvane::testing
