// The calculation's own rules: the payroll day of a work order, its distance, the merge and
// overlap of truck assignments, the plausibility of an odometer summary and the 2-hour window
// of a complete span.

#include "people/payroll/PayrollCalculator.h"
#include "people/payroll/PayslipStorage.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

Instant moment(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

TripActivity stop(TripActivityType type, const char* planned, std::optional<Instant> completed = std::nullopt,
                  std::optional<Instant> confirmed = std::nullopt, std::optional<Instant> entered = std::nullopt)
{
    TripActivity a;
    a.type = type;
    a.dateTime = moment(planned);
    a.completedAt = completed;
    a.confirmedArrivalAt = confirmed;
    a.enteredGeofenceAt = entered;
    return a;
}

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
        trip.createdAt = moment("2025-02-27T09:00:00Z");
        EXPECT_EQ(payrollTripDate(trip), c.expected) << c.why;
    }

    Trip trip;
    trip.activities = {stop(loading, "2025-03-01T08:00:00"), stop(unloading, "2025-03-02T08:00:00")};
    trip.activities[0].distanceToNext = 120500;
    trip.activities[1].distanceToNext = -5;
    EXPECT_DOUBLE_EQ(tripPayrollDistanceKm(trip), 120.5);
    trip.totalDistance = 130000;
    EXPECT_DOUBLE_EQ(tripPayrollDistanceKm(trip), 130);
    trip.actualDistance = 0;
    EXPECT_DOUBLE_EQ(tripPayrollDistanceKm(trip), 130) << "a zero actual distance is passed over";
    trip.actualDistance = 142250;
    EXPECT_DOUBLE_EQ(tripPayrollDistanceKm(trip), 142.25);
}

TEST(PayrollRules, AssignmentsAreClippedAndMergedPerTruck)
{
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
    for (const auto& c : cases)
        EXPECT_EQ(mergeTruckAssignments(c.spans, from, to), c.merged) << c.why;
}

TEST(PayrollRules, OdometerSummariesMustBePlausible)
{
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
    for (auto [seconds, inside] : {std::pair{0, true}, {7200, true}, {-7200, true}, {7201, false}, {-7201, false}})
        EXPECT_EQ(isWithinReadingWindow(bound.addSecs(seconds), bound), inside) << seconds;
}

// The stored name keeps only ASCII letters, digits, "_" and "-"; the export keeps letters of any
// script and never lets "/" or ".." leave the folder.
TEST(PayrollRules, PayslipNamesAreSanitised)
{
    const QDate start(2025, 3, 1);
    const QDate end(2025, 3, 31);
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
