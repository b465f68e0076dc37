// The calculation's own rules: the payroll day of a work order, its distance, the merge and
// overlap of truck assignments, the plausibility of an odometer summary and the 2-hour window
// of a complete span.

#include "people/payroll/PayrollBreakdown.h"
#include "people/payroll/PayrollCalculator.h"
#include "people/payroll/PayslipStorage.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/LocalTimeZone.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// The parsed result is dereferenced without a check, so a literal passed here has to be valid ISO
// text in plain Latin-1. Text ending in "Z" is a UTC moment; the planned times below carry no zone
// and stand for wall-clock time.
Instant moment(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// The three optional moments follow the order in which the payroll day prefers them: completion,
// confirmed arrival, geofence entry. A stop given only a planned time counts as not reached.
TripActivity stop(TripActivityType type, const char* planned, std::optional<Instant> completed = std::nullopt,
                  std::optional<Instant> confirmed = std::nullopt, std::optional<Instant> entered = std::nullopt)
{
    TripActivity a = testing::tripStop(type, {}, moment(planned));
    a.completedAt = completed;
    a.confirmedArrivalAt = confirmed;
    a.enteredGeofenceAt = entered;
    return a;
}

// Among the unloadings with at least one reached moment, the one planned last decides. Its
// completion is taken first, then its confirmation, then its geofence entry. With no reached
// unloading the earliest planned loading is used, and the trip's creation when there are no stops.
TEST(PayrollRules, ATripIsPaidOnItsLastReachedUnloading)
{
    using enum TripActivityType;
    const struct {
        const char* why;
        QList<TripActivity> stops;
        Instant expected;
    } cases[] = {
        {"latest planned unloading that was reached gives its completion",
            {stop(loading, "2025-03-01T08:00:00"), stop(unloading, "2025-03-02T10:00:00", moment("2025-03-02T11:00:00Z")),
                stop(unloading, "2025-03-04T10:00:00", moment("2025-03-04T12:00:00Z"), moment("2025-03-04T11:00:00Z"))},
            moment("2025-03-04T12:00:00Z")},
        {"confirmation when not completed",
            {stop(unloading, "2025-03-04T10:00:00", std::nullopt, moment("2025-03-04T11:00:00Z"), moment("2025-03-04T10:30:00Z"))},
            moment("2025-03-04T11:00:00Z")},
        {"geofence entry last", {stop(unloading, "2025-03-04T10:00:00", std::nullopt, std::nullopt, moment("2025-03-04T10:30:00Z"))},
            moment("2025-03-04T10:30:00Z")},
        {"an unreached later unloading does not count",
            {stop(unloading, "2025-03-02T10:00:00", moment("2025-03-02T11:00:00Z")), stop(unloading, "2025-03-09T10:00:00")},
            moment("2025-03-02T11:00:00Z")},
        {"no reached unloading: the earliest loading",
            {stop(loading, "2025-03-03T08:00:00"), stop(loading, "2025-03-01T08:00:00"), stop(unloading, "2025-03-05T08:00:00")},
            moment("2025-03-01T08:00:00")},
        {"no stops at all: the creation", {}, moment("2025-02-27T09:00:00Z")},
    };
    for (const auto& c : cases) {
        Trip trip;
        trip.activities = c.stops;
        // Each case gets the same creation time, 27 February, which differs from the expected
        // moment of every case but the last. A trip that fell through to its creation by mistake
        // would therefore show at once.
        trip.createdAt = moment("2025-02-27T09:00:00Z");
        EXPECT_EQ(payrollTripDate(trip), c.expected) << c.why;
    }

    Trip trip;
    trip.activities = {stop(loading, "2025-03-01T08:00:00"), stop(unloading, "2025-03-02T08:00:00")};
    trip.activities[0].distanceToNext = 120500;
    // A negative leg is left out of the sum. The first leg alone gives 120500 / 1000 = 120.5 km;
    // adding -5 would give 120.495.
    trip.activities[1].distanceToNext = -5;
    EXPECT_DOUBLE_EQ(tripPayrollDistanceKm(trip), 120.5);
    // The trip's own total now wins over the sum of its legs, 130 km instead of 120.5. Below, a
    // positive actual distance wins over both.
    trip.totalDistance = 130000;
    EXPECT_DOUBLE_EQ(tripPayrollDistanceKm(trip), 130);
    trip.actualDistance = 0;
    EXPECT_DOUBLE_EQ(tripPayrollDistanceKm(trip), 130) << "a zero actual distance is passed over";
    trip.actualDistance = 142250;
    EXPECT_DOUBLE_EQ(tripPayrollDistanceKm(trip), 142.25);
}

// A pay period holds the trips of its Bulgarian days, in the order they were done, on a computer
// in any zone: a completion at 00:30 on 1 April in Bulgaria is April's, a loading planned at
// 23:30 on 31 March (a wall-clock time) is March's.
TEST(PayrollRules, APeriodKeepsTheTripsOfItsBulgarianDaysOnAnyComputer)
{
    using enum TripActivityType;
    // Bulgaria is at UTC+2 until 30 March 2025 and at UTC+3 from then on. So 21:30Z on 31 March is
    // 00:30 on 1 April and falls out, while 20:10Z is 23:10 and stays. On 28 February 21:45Z is
    // 23:45, still February, and 22:45Z is 00:45 on 1 March.
    const struct {
        const char* number;
        QList<TripActivity> stops;
    } trips[] = {
        {"late loading", {stop(loading, "2025-03-31T23:30:00")}},
        {"done after midnight", {stop(unloading, "2025-03-31T20:00:00", moment("2025-03-31T21:30:00Z"))}},
        {"done before midnight", {stop(unloading, "2025-03-31T20:00:00", moment("2025-03-31T20:10:00Z"))}},
        {"first hour", {stop(loading, "2025-03-01T00:15:00")}},
        {"done on the last evening of February", {stop(unloading, "2025-02-28T20:00:00", moment("2025-02-28T21:45:00Z"))}},
        {"done in the first hour of March", {stop(unloading, "2025-02-28T20:00:00", moment("2025-02-28T22:45:00Z"))}},
    };
    QList<Trip> all;
    for (const auto& t : trips) {
        Trip trip;
        trip.tripNumber = QString::fromLatin1(t.number);
        trip.activities = t.stops;
        all.append(trip);
    }
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        // The zone object lives for one pass, so each pass filters the same trips under another
        // local zone and has to keep the same four.
        const testing::LocalTimeZone machine(zone);
        QStringList kept;
        for (const Trip& trip : payrollTripsWithinPeriod(all, QDate(2025, 3, 1), QDate(2025, 3, 31)))
            kept.append(trip.tripNumber);
        // The order is by payroll moment, not by input: 00:15 and 00:45 on 1 March, then 23:10 and
        // 23:30 on 31 March. "late loading" comes first in the input and last here.
        EXPECT_EQ(kept.join(u" | "_s).toStdString(), "first hour | done in the first hour of March | done before midnight | late loading");
    }
}

TEST(PayrollRules, AssignmentsAreClippedAndMergedPerTruck)
{
    // Both bounds are Bulgarian midnights in UTC: 1 March begins at 22:00Z the day before (UTC+2),
    // 1 April at 21:00Z (UTC+3) because summer time began in between.
    const Instant from = moment("2025-02-28T22:00:00Z");
    const Instant to = moment("2025-03-31T21:00:00Z");
    const struct {
        const char* why;
        QList<TruckAssignmentSpan> spans;
        QList<TruckAssignmentSpan> merged;
    } cases[] = {
        {"clipped to the period", {{u"t1"_qs, moment("2025-02-01T00:00:00Z"), moment("2025-04-10T00:00:00Z")}}, {{u"t1"_qs, from, to}}},
        {"same truck touching merges",
            {{u"t1"_qs, moment("2025-03-10T00:00:00Z"), moment("2025-03-20T00:00:00Z")}, {u"t1"_qs, from, moment("2025-03-10T00:00:00Z")}},
            {{u"t1"_qs, from, moment("2025-03-20T00:00:00Z")}}},
        {"same truck overlapping merges to the later end",
            {{u"t1"_qs, from, moment("2025-03-15T00:00:00Z")}, {u"t1"_qs, moment("2025-03-05T00:00:00Z"), moment("2025-03-10T00:00:00Z")}},
            {{u"t1"_qs, from, moment("2025-03-15T00:00:00Z")}}},
        {"two trucks stay apart, overlap kept for the walk",
            {{u"t1"_qs, from, moment("2025-03-15T00:01:00Z")}, {u"t2"_qs, moment("2025-03-15T00:00:00Z"), to}},
            {{u"t1"_qs, from, moment("2025-03-15T00:01:00Z")}, {u"t2"_qs, moment("2025-03-15T00:00:00Z"), to}}},
        {"outside the period dropped", {{u"t1"_qs, moment("2025-01-01T00:00:00Z"), from}}, {}},
    };
    // The merged spans come out by start even when the input is not in that order, as in the
    // touching case. A span that ends exactly where the period starts leaves nothing after
    // clipping and is dropped, not kept as an empty span.
    for (const auto& c : cases)
        EXPECT_EQ(mergeTruckAssignments(c.spans, from, to), c.merged) << c.why;
}

TEST(PayrollRules, OdometerSummariesMustBePlausible)
{
    // Each summary holds the two readings, the distance and the time of each reading. The speed
    // limit is inclusive: 300 km in 5400 s is exactly 200 km/h and passes, 400 km in the same time
    // is about 267 km/h and fails. Equal times leave no duration to divide by, so they fail even
    // with zero distance.
    const Instant start = moment("2025-03-01T08:00:00Z");
    const struct {
        const char* why;
        GpsOdometerSummary summary;
        bool plausible;
    } cases[] = {
        {"300 km in 1.5 h", {1000, 1300, 300, start, start.addSecs(5400)}, true},
        {"400 km in 1.5 h is too fast", {1000, 1400, 400, start, start.addSecs(5400)}, false},
        {"exactly 200 km/h", {0, 200, 200, start, start.addSecs(3600)}, true},
        {"end below start", {1300, 1000, 300, start, start.addSecs(86400)}, false},
        {"no reading window", {1000, 1000, 0, start, start}, false},
        {"negative distance", {1000, 1100, -1, start, start.addSecs(86400)}, false},
        {"not finite", {1000, 1100, std::numeric_limits<double>::infinity(), start, start.addSecs(86400)}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlausibleOdometerSummary(c.summary), c.plausible) << c.why;

    const Instant bound = moment("2025-03-01T00:00:00Z");
    // The window is closed on both sides: 7200 s before or after the bound is inside, one second
    // more is outside. The first pair names its type so that the bare braces after it can be read
    // as pairs too.
    for (auto [seconds, inside] : {std::pair{0, true}, {7200, true}, {-7200, true}, {7201, false}, {-7201, false}})
        EXPECT_EQ(isWithinReadingWindow(bound.addSecs(seconds), bound), inside) << seconds;
}

// The stored name keeps only ASCII letters, digits, "_" and "-"; the export keeps letters of any
// script and never lets "/" or ".." leave the folder.
TEST(PayrollRules, PayslipNamesAreSanitised)
{
    const QDate start(2025, 3, 1);
    const QDate end(2025, 3, 31);
    // A run of blanks becomes one "_" in the stored name but one "_" per character in the exported
    // one, after trimming: " \t " gives three. Cyrillic letters vanish from the stored name, so
    // "Иван Петров" leaves only the "_" of its space, and "Иван" leaves nothing and falls back to
    // "worker".
    const struct {
        const char16_t* name;
        const char* stored;
        const char16_t* exported;
    } cases[] = {
        {u"Ivan Petrov", "payroll_Ivan_Petrov_20250301_20250331.pdf", u"payroll_Ivan_Petrov_20250301_20250331.pdf"},
        {u"  Ivan \t Petrov  ", "payroll_Ivan_Petrov_20250301_20250331.pdf", u"payroll_Ivan___Petrov_20250301_20250331.pdf"},
        {u"Иван Петров", "payroll___20250301_20250331.pdf", u"payroll_Иван_Петров_20250301_20250331.pdf"},
        {u"Иван", "payroll_worker_20250301_20250331.pdf", u"payroll_Иван_20250301_20250331.pdf"},
        {u"../../etc/passwd", "payroll_etcpasswd_20250301_20250331.pdf", u"payroll_______etc_passwd_20250301_20250331.pdf"},
        {u"a/b\\c", "payroll_abc_20250301_20250331.pdf", u"payroll_a_b_c_20250301_20250331.pdf"},
        {u"", "payroll_worker_20250301_20250331.pdf", u"payroll_worker_20250301_20250331.pdf"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(payslipFileName(name, start, end), QString::fromLatin1(c.stored)) << name.toStdString();
        EXPECT_EQ(payslipExportFileName(name, start, end), QString::fromUtf16(c.exported)) << name.toStdString();
    }
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// `evidence` decides the distance, the evidence flag and the snapshot's coverage status together,
// while `complete` sets only the coverage flag. The snapshot's keys are written in the order that
// the key check further down expects.
PayrollCalculation calculated(bool evidence, bool complete)
{
    PayrollCalculation c;
    c.workerId = u"w1"_qs;
    c.totalDays = 10;
    c.totalDistance = evidence ? 1234.5 : 0;
    c.totalDropoffs = 7;
    c.bonusEarnings = 20;
    c.hasDistanceEvidence = evidence;
    c.hasCompleteCoverage = complete;
    c.sourceLabels = {u"DDD file"_qs};
    c.snapshot = Json{{"version", 2}, {"trip_ids", Json::array()}, {"coverage_status", evidence ? "complete" : "missing"},
        {"computed_at", "2025-04-01T08:00:00.000000Z"}};
    return c;
}

// The rates are chosen so that rounding shows: 1234.5 km × 0.25 = 308.625, which becomes 308.63,
// and 7 drop-offs × 12.5 = 87.50.
Worker ratedWorker()
{
    Worker w;
    w.id = u"w1"_qs;
    w.perDayRate = 10;
    w.perKmRate = 0.25;
    w.perTripRate = 12.5;
    return w;
}

TEST(PayrollBreakdown, TypedNumbersIncludingTheirOddSpellings)
{
    // A comma reads as the decimal point and blanks around the number are ignored. Empty or
    // unreadable text counts as 0, and so does hexadecimal, whereas an exponent is accepted.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12,5", 12.5}, {" 7 ", 7}, {"", 0}, {"abc", 0}, {"1e3", 1000}, {"-2.5", -2.5}, {"0x10", 0}, {"1e21", 1e21}};
    for (const auto& c : cases)
        EXPECT_EQ(parseBreakdownNumber(QString::fromLatin1(c.text)), c.value) << c.text;
    // NaN and infinity are not turned into 0 here. They stay visible to the validity check, which
    // refuses a NaN quantity below.
    for (const char* nan : {"NaN", "nan", " -nan "})
        EXPECT_TRUE(std::isnan(parseBreakdownNumber(QString::fromLatin1(nan)))) << nan;
    for (const char* inf : {"Infinity", "inf", "-INF"})
        EXPECT_TRUE(std::isinf(parseBreakdownNumber(QString::fromLatin1(inf)))) << inf;
    // Whole numbers round half away from zero, so 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(parseBreakdownWholeNumber(u"2.5"_qs), 3);
    EXPECT_EQ(parseBreakdownWholeNumber(u"-2.5"_qs), -3);
}

TEST(PayrollBreakdown, FilledInputsTotalAndAdjustment)
{
    const PayrollCalculation c = calculated(true, true);
    PayrollBreakdownInputs in;
    fillBreakdownFromCalculation(in, c, ratedWorker());
    EXPECT_EQ(in.dayQuantity, u"10"_qs);
    EXPECT_EQ(in.kmQuantity, u"1234.5"_qs);
    EXPECT_EQ(in.kmRate, u"0.25"_qs);
    EXPECT_EQ(in.totalEarnings, 516.13);  // 100 + 308.63 + 87.50 + 20
    EXPECT_TRUE(breakdownInputsValid(in));
    EXPECT_FALSE(breakdownAdjusted(in, c, ratedWorker()));

    // Validity and adjustment are separate answers. Adjustment compares numbers and not text, so
    // "1234,5" equals the filled "1234.5". Days must be whole, rates not negative, and an emptied
    // field is invalid instead of passing as 0. Confirming a truck is an adjustment although no
    // number changes.
    const struct {
        const char* why;
        std::function<void(PayrollBreakdownInputs&)> edit;
        bool valid;
        bool adjusted;
    } cases[] = {
        {"one day more", [](auto& i) { i.dayQuantity = u"11"_qs; }, true, true},
        {"the same days typed again", [](auto& i) { i.dayQuantity = u"10"_qs; }, true, false},
        {"a comma in the kilometres", [](auto& i) { i.kmQuantity = u"1234,5"_qs; }, true, false},
        {"half a day", [](auto& i) { i.dayQuantity = u"2.5"_qs; }, false, true},
        {"a negative rate", [](auto& i) { i.kmRate = u"-0.1"_qs; }, false, true},
        {"an emptied input", [](auto& i) { i.dropoffRate = QString(); }, false, true},
        {"not a number", [](auto& i) { i.kmQuantity = u"NaN"_qs; }, false, true},
        {"a confirmed truck", [](auto& i) { i.reviewedTruckId = u"t1"_qs; }, true, true},
    };
    for (const auto& k : cases) {
        PayrollBreakdownInputs edited = in;
        k.edit(edited);
        EXPECT_EQ(breakdownInputsValid(edited), k.valid) << k.why;
        EXPECT_EQ(breakdownAdjusted(edited, c, ratedWorker()), k.adjusted) << k.why;
    }
    PayrollBreakdownInputs emptied = in;
    emptied.dropoffRate = QString();
    // Editing a field does not update the total by itself; it has to be recomputed. Without the
    // drop-offs it is 516.13 - 87.50 = 428.63.
    recomputeBreakdownTotal(emptied);
    EXPECT_EQ(emptied.totalEarnings, 428.63) << "an emptied input adds nothing";
    // An infinite quantity brings the whole total to 0, so no infinite amount can reach the
    // payslip's figures.
    emptied.kmQuantity = u"inf"_qs;
    recomputeBreakdownTotal(emptied);
    EXPECT_EQ(emptied.totalEarnings, 0);

    // Without evidence the kilometres stay empty; typing any is an adjustment.
    const PayrollCalculation bare = calculated(false, false);
    PayrollBreakdownInputs none;
    fillBreakdownFromCalculation(none, bare, ratedWorker());
    EXPECT_TRUE(none.kmQuantity.isEmpty());
    EXPECT_FALSE(breakdownAdjusted(none, bare, ratedWorker()));
    // Even a typed 0 differs from the empty field: empty says that no distance is known, 0 states
    // one.
    none.kmQuantity = u"0"_qs;
    EXPECT_TRUE(breakdownAdjusted(none, bare, ratedWorker()));
}

TEST(PayrollBreakdown, TheConfirmedCalculationAndWhatThePayslipPrints)
{
    const PayrollCalculation c = calculated(false, false);
    PayrollBreakdownInputs in;
    fillBreakdownFromCalculation(in, c, ratedWorker());
    // The calculation has no evidence, so these typed kilometres are what turns its evidence flag
    // on in the confirmed result.
    in.kmQuantity = u"1234,5"_qs;
    in.dayRate = u"12"_qs;
    in.adjustmentReason = u"  odometer photo  "_qs;
    in.vehicleMovementDays = 9;
    recomputeBreakdownTotal(in);
    const PayrollCalculation confirmed = buildConfirmedCalculation(in, c, ratedWorker());
    EXPECT_EQ(confirmed.totalDistance, 1234.5);
    EXPECT_EQ(confirmed.baseEarnings, 396.13);  // 308.63 + 87.50, each already in cents
    EXPECT_EQ(confirmed.dayEarnings, 120);
    EXPECT_TRUE(confirmed.hasDistanceEvidence);
    const Json& s = confirmed.snapshot;
    EXPECT_EQ(s["version"], 2);
    EXPECT_EQ(s["coverage_status"], "missing") << "the calculator's keys stay";
    EXPECT_EQ(s["has_distance_evidence"], true);
    EXPECT_EQ(s["manual_adjustment"], true);
    EXPECT_EQ(s["manual_reason"], "odometer photo");
    EXPECT_EQ(s["day_basis"], "calendar") << "a changed rate keeps the calendar days";
    EXPECT_EQ(s["vehicle_movement_days"], 9);
    EXPECT_EQ(s["rates"], (Json{{"day", 12.0}, {"kilometer", 0.25}, {"dropoff", 12.5}}));
    // The keys are collected in stored order. The calculator's four come first as they were, and
    // the confirmation's own are appended after them.
    std::vector<std::string> keys;
    for (const auto& [key, value] : s.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "trip_ids", "coverage_status", "computed_at", "rates", "has_complete_coverage",
                        "source_labels", "manual_adjustment", "has_distance_evidence", "manual_reason", "day_basis",
                        "vehicle_movement_days"}));

    // Only a changed number of days makes the basis "manual"; the changed day rate above left it
    // at "calendar".
    PayrollBreakdownInputs moreDays = in;
    moreDays.dayQuantity = u"11"_qs;
    EXPECT_EQ(buildConfirmedCalculation(moreDays, c, ratedWorker()).snapshot["day_basis"], "manual");

    const PayrollPeriod preview = buildPayslipPreviewPeriod(confirmed, ratedWorker(), QDate(2025, 3, 1), QDate(2025, 3, 31));
    EXPECT_EQ(preview.id, u"preview"_qs);
    EXPECT_EQ(preview.status, PayrollStatus::draft);
    EXPECT_TRUE(preview.requiresReview);
    EXPECT_EQ(preview.periodStart.toDateTime().date(), QDate(2025, 3, 1));
    // Full coverage and untouched inputs together give a preview that needs no review, unlike the
    // edited, uncovered one above.
    const PayrollCalculation complete = calculated(true, true);
    PayrollBreakdownInputs untouched;
    fillBreakdownFromCalculation(untouched, complete, ratedWorker());
    EXPECT_FALSE(buildPayslipPreviewPeriod(buildConfirmedCalculation(untouched, complete, ratedWorker()), ratedWorker(),
        QDate(2025, 3, 1), QDate(2025, 3, 31)).requiresReview);

    const PayslipBreakdown printed = buildPayslipBreakdown(in, confirmed);
    EXPECT_EQ(printed.kilometerAmount, 308.63);
    EXPECT_EQ(printed.dropoffAmount, 87.5);
    // The printed lines have to add up to the base earnings exactly, which holds because both
    // sides use amounts already rounded to cents.
    EXPECT_EQ(printed.kilometerAmount + printed.dropoffAmount, confirmed.baseEarnings);
    EXPECT_EQ(workerWithEnteredRates(in, ratedWorker()).perDayRate, 12);
}

} // namespace
} // namespace quorvane
