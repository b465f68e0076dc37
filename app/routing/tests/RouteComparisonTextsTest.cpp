// The words of the planned-versus-driven comparison: the note by what is there, the sections'
// label, their period and duration texts in both languages, and the severity limit; and when the
// distance explorer's comparison may fetch what is missing.

#include "routing/planning/RouteComparisonProviders.h"
#include "routing/planning/RouteComparisonTexts.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// The literal must parse, because the result is dereferenced without a check. An offset in the
// text is honoured: 10:15+02:00 and 08:15Z are the same instant.
Instant utc(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// The text depends on which lines have points, on the odometer flag passed separately, and on
// where the planned geometry came from.
TEST(RouteComparisonTexts, TheNoteSaysWhatIsMissing)
{
    struct Case {
        bool planned;
        bool actual;
        bool distance;
        PlannedRouteGeometrySource source;
        const char* note;
    };
    // With both lines there the note is empty, unless the source is reconstructed: the last row
    // has both and still expects the warning. In the fifth row an odometer distance exists, yet
    // with neither line the note does not mention it.
    const QList<Case> cases{
        {true, true, true, PlannedRouteGeometrySource::saved, ""},
        {true, false, true, PlannedRouteGeometrySource::saved,
            "Planned route is shown. GPS odometer distance exists, but route-shape history was not stored for the actual path."},
        {true, false, false, PlannedRouteGeometrySource::dispatched,
            "Planned route is shown. Actual GPS route history is unavailable for this work order."},
        {false, true, false, PlannedRouteGeometrySource::unavailable,
            "Actual GPS path is shown. No planned route polyline was stored for this work order."},
        {false, false, true, PlannedRouteGeometrySource::unavailable,
            "Neither a planned route polyline nor an actual GPS path is available for this work order."},
        {true, true, false, PlannedRouteGeometrySource::reconstructed,
            "Reconstructed road route using current routing. The original plan is unavailable; no route compliance score can be calculated."},
    };
    for (const Case& c : cases) {
        RouteComparison comparison;
        comparison.source = c.source;
        if (c.planned)
            comparison.plannedPoints = {TrackPoint{42, 23}, TrackPoint{42, 24}};
        // One point is enough for the actual path to count as present, as the fourth row shows.
        if (c.actual)
            comparison.actualPoints = {TrackPoint{42, 23}};
        EXPECT_EQ(routeComparisonNote(comparison, c.distance, Language::english), QString::fromUtf8(c.note)) << c.note;
    }
    RouteComparison none;
    EXPECT_EQ(routeComparisonNote(none, false, Language::bulgarian),
        u"За тази заявка няма нито полилиния на планирания маршрут, нито действителен GPS маршрут."_s);
}

// One section gets a singular text without a number; at 2 and 7 the count follows in brackets.
TEST(RouteComparisonTexts, SectionsLabel)
{
    EXPECT_EQ(offRouteSectionsLabel(1, Language::english), u"Off-route section found"_s);
    EXPECT_EQ(offRouteSectionsLabel(7, Language::english), u"Off-route sections found (7)"_s);
    EXPECT_EQ(offRouteSectionsLabel(1, Language::bulgarian), u"Открит е участък извън маршрута"_s);
    EXPECT_EQ(offRouteSectionsLabel(2, Language::bulgarian), u"Открити са участъци извън маршрута (2)"_s);
}

// Period and duration treat a gap differently: the period falls back to whatever instant exists,
// while the duration needs a start or a worst point to count from.
TEST(RouteComparisonTexts, PeriodAndDurationOfASection)
{
    struct Case {
        std::optional<Instant> start;
        std::optional<Instant> worst;
        std::optional<Instant> end;
        const char* period;
        const char* duration;
        const char* durationBg;
    };
    // Across midnight UTC both dates are written with an arrow; on one day the date stands once.
    // The 40 seconds from 08:00:10 to 08:00:50 share a minute, so a single time remains. Zero
    // minutes are left out, 1 h against 1 h 35 min. An end before its start keeps its place in the
    // period but counts as less than a minute.
    const QList<Case> cases{
        {utc("2026-12-20T23:50:00Z"), std::nullopt, utc("2026-12-21T00:20:00Z"), "20 Dec, 23:50 -> 21 Dec, 00:20 UTC", "30 min", "30 мин"},
        {utc("2026-12-20T08:00:10Z"), std::nullopt, utc("2026-12-20T08:00:50Z"), "20 Dec, 08:00 UTC", "less than 1 min", "под 1 мин"},
        {utc("2026-12-20T08:00:00Z"), std::nullopt, utc("2026-12-20T09:00:00Z"), "20 Dec, 08:00-09:00 UTC", "1 h", "1 ч"},
        {utc("2026-12-20T08:00:00Z"), std::nullopt, utc("2026-12-20T09:35:00Z"), "20 Dec, 08:00-09:35 UTC", "1 h 35 min", "1 ч 35 мин"},
        // An instant given with an offset is written in UTC; a missing start takes the worst point.
        {std::nullopt, utc("2026-12-20T10:15:00+02:00"), utc("2026-12-20T08:45:00Z"), "20 Dec, 08:15-08:45 UTC", "30 min", "30 мин"},
        {std::nullopt, utc("2026-12-20T08:15:00Z"), std::nullopt, "20 Dec, 08:15 UTC", "less than 1 min", "под 1 мин"},
        {std::nullopt, std::nullopt, utc("2026-12-20T08:15:00Z"), "20 Dec, 08:15 UTC", "unknown time", "неизвестно време"},
        {std::nullopt, std::nullopt, std::nullopt, "Time unavailable", "unknown time", "неизвестно време"},
        {utc("2026-12-20T09:00:00Z"), std::nullopt, utc("2026-12-20T08:00:00Z"), "20 Dec, 09:00-08:00 UTC", "less than 1 min", "под 1 мин"},
    };
    for (const Case& c : cases) {
        OffRouteSection section;
        section.startAt = c.start;
        section.worstAt = c.worst;
        section.endAt = c.end;
        EXPECT_EQ(offRouteSectionPeriod(section, Language::english), QString::fromUtf8(c.period)) << c.period;
        EXPECT_EQ(offRouteSectionDuration(section, Language::english), QString::fromUtf8(c.duration)) << c.period;
        EXPECT_EQ(offRouteSectionDuration(section, Language::bulgarian), QString::fromUtf8(c.durationBg)) << c.period;
    }
    OffRouteSection none;
    EXPECT_EQ(offRouteSectionPeriod(none, Language::bulgarian), u"Часът не е наличен"_s);
    OffRouteSection december{.startAt = utc("2026-12-20T08:00:00Z"), .endAt = utc("2026-12-20T08:30:00Z")};
    december.worstAt.reset();
    // Just the day and the beginning of the month are pinned; what follows them may change without
    // breaking this.
    EXPECT_TRUE(offRouteSectionPeriod(december, Language::bulgarian).startsWith(u"20 дек"_s)) << offRouteSectionPeriod(december, Language::bulgarian).toStdString();
}

TEST(RouteComparisonTexts, SevereFromMoreThanFiveKilometres)
{
    // The limit itself is not severe: 5.0 km gives false and 5.1 km gives true, so the comparison
    // must stay strict.
    for (const auto& [gap, severe] : QList<std::pair<double, bool>>{{5.0, false}, {5.1, true}, {2.349, false}, {40, true}}) {
        OffRouteSection section;
        section.worstGapKm = gap;
        EXPECT_EQ(isSevereOffRouteSection(section), severe) << gap;
    }
}

// Three things meet in the policy: the order's start against the cut-over, its status, and the
// query window of the GPS result.
TEST(VarianceComparisonFetchPolicy, BackfillOnlyFromTheCutOverForCompletedOrWindowedOrders)
{
    // The order's start is carried by the date of its single stop.
    const auto order = [](const char* start, const char* status) {
        Trip trip;
        trip.status = QString::fromLatin1(status);
        TripActivity stop;
        stop.dateTime = utc(start);
        trip.activities = {stop};
        return trip;
    };
    // Available, with both ends of the query window set. The two copies below each change one
    // field, so a different outcome can be traced to that field.
    TripActualDistanceResult windowed;
    windowed.status = TripActualDistanceStatus::available;
    windowed.query_start_at = utc("2026-11-02T06:00:00Z");
    windowed.query_end_at = utc("2026-11-03T18:00:00Z");
    TripActualDistanceResult openEnded = windowed;
    openEnded.query_end_at.reset();
    TripActualDistanceResult unlinked = windowed;
    unlinked.status = TripActualDistanceStatus::unlinked;
    struct Case {
        const char* start;
        const char* status;
        std::optional<TripActualDistanceResult> gps;
        RouteComparisonFetchPolicy policy;
    };
    using enum RouteComparisonFetchPolicy;
    // The cut-over is midnight in Sofia, so one minute separates the first two rows. A completed
    // order needs no GPS result to backfill. One in progress needs an available result with a
    // closed window: without the end, or unlinked, it stays with the cache.
    const Case cases[] = {
        {"2026-10-31T21:59:00Z", "completed", windowed, cachedOnly},  // 23:59 on 31 October in Sofia
        {"2026-10-31T22:00:00Z", "completed", std::nullopt, allowBackfill},  // midnight of 1 November in Sofia
        {"2026-11-02T06:00:00Z", "in_progress", windowed, allowBackfill},
        {"2026-11-02T06:00:00Z", "in_progress", openEnded, cachedOnly},
        {"2026-11-02T06:00:00Z", "in_progress", unlinked, cachedOnly},
        {"2026-11-02T06:00:00Z", "active", std::nullopt, cachedOnly},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(varianceComparisonFetchPolicy(order(c.start, c.status), c.gps), c.policy) << c.start << " " << c.status;
    }
}

} // namespace
} // namespace quorvane
