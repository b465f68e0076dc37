// The prediction record's lenient readers, its deadline match, the refresh key and how a refresh
// answer is read, on their own.

#include "core/models/RecordJson.h"
#include "gps/eta/EtaPrediction.h"
#include "gps/eta/EtaPredictionRepository.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// The text must be valid ISO: the parse result is dereferenced without a check, so a mistyped
// literal does not show up as an ordinary test failure.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// The read time is not a column of the row, so it is set by hand after the conversion. staleAt()
// falls back on it when the row has no expiry, which is why each caller passes a fixed instant and
// not the clock.
EtaPrediction readRow(const Json& row, Instant readAt)
{
    EtaPrediction prediction = records::fromJson<EtaPrediction>(row);
    prediction.readAt = readAt;
    return prediction;
}

TEST(EtaPrediction, LenientReadersNeverFail)
{
    struct IntCase {
        Json value;
        std::optional<qint64> expected;
    };
    // Numbers are cut towards zero, not rounded down: -12.9 gives -12, not -13. Text is held to a
    // stricter rule: " 15 " is trimmed and read, but "12.5" gives nothing, although the number
    // 12.9 is accepted. Booleans and arrays are not turned into numbers.
    const IntCase ints[] = {
        {Json(), std::nullopt}, {Json(42), 42}, {Json(-7), -7}, {Json(12.9), 12}, {Json(-12.9), -12},
        {Json("81234"), 81234}, {Json(" 15 "), 15}, {Json("12.5"), std::nullopt}, {Json("abc"), std::nullopt},
        {Json(true), std::nullopt}, {Json::array({1}), std::nullopt},
    };
    for (const IntCase& item : ints)
        EXPECT_EQ(parseOptionalInt(item.value), item.expected) << item.value.dump();

    EXPECT_EQ(parseOptionalDateTime(Json()), std::nullopt);
    EXPECT_EQ(parseOptionalDateTime(Json("not a time")), std::nullopt);
    EXPECT_EQ(parseOptionalDateTime(Json(12)), std::nullopt);
    // The offset has to be applied and not dropped: 10:00 at +02:00 is 08:00 UTC.
    EXPECT_EQ(parseOptionalDateTime(Json("2025-03-04T10:00:00+02:00"))->toUtc(), at("2025-03-04T08:00:00Z"));
}

TEST(EtaPrediction, RowsReadEveryColumnLeniently)
{
    const Instant parsedAt = at("2025-03-04T08:00:00Z");
    // The values mix numbers, numeric text and a null on purpose. The null distance column is what
    // lets the "81234" inside details come through as 81234.
    const EtaPrediction full = readRow(Json{{"target_activity_index", 2},
        {"target_deadline_at", "2025-03-04T10:00:00Z"}, {"predicted_arrival_at", "2025-03-04T09:40:00Z"},
        {"route_distance_meters", nullptr}, {"traffic_delay_seconds", "120"}, {"projected_break_seconds", 2700},
        {"margin_seconds", -1260}, {"status", "at_risk"}, {"details", {{"routeDistanceMeters", "81234"}, {"breakCount", 1}}},
        {"expires_at", "2025-03-04T08:10:00Z"}}, parsedAt);
    EXPECT_EQ(full.targetActivityIndex, 2);
    EXPECT_EQ(full.routeDistanceMeters, 81234) << "the details' distance when the column is empty";
    EXPECT_EQ(full.trafficDelaySeconds, 120);
    EXPECT_EQ(full.projectedBreakSeconds, 2700);
    EXPECT_EQ(full.marginSeconds, -1260);
    EXPECT_EQ(full.status, GpsEtaPredictionStatus::atRisk);
    EXPECT_EQ(full.detailInt("breakCount"), 1);
    EXPECT_EQ(full.expiresAt, at("2025-03-04T08:10:00Z"));

    struct StatusCase {
        Json value;
        GpsEtaPredictionStatus expected;
    };
    // Stored status values match by exact case, so "ON_TIME" is unknown while "on_time" is
    // recognised. A missing or numeric status ends up as unknown too, never as an error.
    const StatusCase statuses[] = {{Json("on_time"), GpsEtaPredictionStatus::onTime}, {Json("late"), GpsEtaPredictionStatus::late},
        {Json("no_deadline"), GpsEtaPredictionStatus::noDeadline}, {Json("ON_TIME"), GpsEtaPredictionStatus::unknown},
        {Json(), GpsEtaPredictionStatus::unknown}, {Json(3), GpsEtaPredictionStatus::unknown}};
    for (const StatusCase& item : statuses)
        EXPECT_EQ(readRow(Json{{"status", item.value}}, parsedAt).status, item.expected) << item.value.dump();

    // Details given as an array are dropped as a whole, and unreadable break seconds become 0
    // instead of an empty value. With no expires_at, staleAt() returns the read time.
    const EtaPrediction bare = readRow(Json{{"details", Json::array()}, {"projected_break_seconds", "x"}}, parsedAt);
    EXPECT_EQ(bare.staleAt(), parsedAt) << "no expiry: stale at once";
    EXPECT_EQ(bare.projectedBreakSeconds, 0);
    EXPECT_FALSE(bare.details) << "details that are no object";
    EXPECT_FALSE(bare.targetDeadlineAt);
}

// Each column of a prediction row of another kind reads as its default: numbers from their text or
// cut to their whole part, times from their text (trimmed), a status that is no stored value
// unknown, details that are no object none, route pairs that are no valid point left out; a row
// that is no object all defaults, stale from the time it was read.
TEST(EtaPrediction, EachColumnOfAnotherKindReadsAsItsDefault)
{
    const Instant readAt = at("2025-03-04T08:00:00Z");
    // The first four rows have no usable column at all, and the last has every column present but
    // unreadable. All five must give the same record, so one set of checks serves them.
    for (const Json& row : {Json(nullptr), Json::array({1}), Json("row"), Json::object(),
             Json{{"target_activity_index", "x"}, {"target_deadline_at", 12}, {"predicted_arrival_at", true},
                 {"route_distance_meters", Json::array()}, {"traffic_delay_seconds", "12.5"}, {"projected_break_seconds", nullptr},
                 {"margin_seconds", Json::object()}, {"status", 3}, {"details", "x"}, {"expires_at", "soon"},
                 {"remaining_route", Json::object()}}}) {
        // The checks below are shared by all the rows, so the trace is what tells which row a
        // failure belongs to.
        SCOPED_TRACE(row.dump());
        const EtaPrediction p = readRow(row, readAt);
        EXPECT_EQ(p.targetActivityIndex, 0);
        EXPECT_FALSE(p.targetDeadlineAt || p.predictedArrivalAt);
        EXPECT_FALSE(p.routeDistanceMeters || p.trafficDelaySeconds || p.marginSeconds);
        EXPECT_EQ(p.projectedBreakSeconds, 0);
        EXPECT_EQ(p.status, GpsEtaPredictionStatus::unknown);
        EXPECT_FALSE(p.details);
        EXPECT_FALSE(p.expiresAt);
        EXPECT_EQ(p.staleAt(), readAt);
        EXPECT_TRUE(p.remainingRoute.isEmpty());
    }
    // Every column here is readable but awkward: 3.9 is cut to 3, -5.5 to -5, " 60 " is trimmed to
    // 60, and 12:00 at +02:00 becomes 10:00 UTC.
    const EtaPrediction given = readRow(Json{{"target_activity_index", 3.9}, {"target_deadline_at", " 2025-03-04T12:00:00+02:00 "},
        {"route_distance_meters", 1500}, {"traffic_delay_seconds", " 60 "}, {"projected_break_seconds", -5.5},
        {"margin_seconds", "-30"}, {"status", "no_deadline"}, {"details", {{"routeDistanceMeters", 99}}},
        {"expires_at", "2025-03-04T08:05:00Z"},
        {"remaining_route", Json::array({Json::array({42.5, 23.25}), Json::array({91, 0}), Json::array({1}), "x",
                                Json::array({"42", 23}), Json::array({-33.9, 151.2, 5}), Json::array({0, -180})})}},
        readAt);
    EXPECT_EQ(given.targetActivityIndex, 3);
    EXPECT_EQ(given.targetDeadlineAt, at("2025-03-04T10:00:00Z"));
    EXPECT_EQ(given.routeDistanceMeters, 1500) << "the column before the details' distance";
    EXPECT_EQ(given.trafficDelaySeconds, 60);
    EXPECT_EQ(given.projectedBreakSeconds, -5);
    EXPECT_EQ(given.marginSeconds, -30);
    EXPECT_EQ(given.status, GpsEtaPredictionStatus::noDeadline);
    EXPECT_EQ(given.expiresAt, at("2025-03-04T08:05:00Z"));
    // Two of the seven entries survive. Latitude 91 is out of range, and the others fail for
    // having one element, being text, holding a text number or having three elements. A longitude
    // of exactly -180 is still valid.
    EXPECT_EQ(given.remainingRoute, (QList<LatLng>{{42.5, 23.25}, {0, -180}}));
    // An unreadable distance in the details leaves the field empty; it does not become 0.
    EXPECT_FALSE(readRow(Json{{"details", {{"routeDistanceMeters", "x"}}}}, readAt).routeDistanceMeters);
}

TEST(EtaPrediction, DeadlineMatchesWithinOneSecond)
{
    const Instant expected = at("2025-03-04T10:00:00Z");
    struct Case {
        const char* stored;
        bool matches;
    };
    // The tolerance works in both directions and includes its limit: 1.000 s late matches, 1.500 s
    // late does not, and 0.900 s early matches. Instants are compared, not their text, so
    // 12:00:00.900 at +02:00 counts as 0.9 s after 10:00 UTC. A row without a deadline never
    // matches an expected one.
    const Case cases[] = {{"2025-03-04T10:00:00.900Z", true}, {"2025-03-04T10:00:01.000Z", true},
        {"2025-03-04T10:00:01.500Z", false}, {"2025-03-04T09:59:59.100Z", true}, {"2025-03-04T12:00:00.900+02:00", true},
        {nullptr, false}};
    for (const Case& item : cases) {
        const EtaPrediction p = readRow(
            Json{{"target_deadline_at", item.stored ? Json(item.stored) : Json()}}, expected);
        EXPECT_EQ(p.matchesDeadline(expected), item.matches) << (item.stored ? item.stored : "none");
    }
}

TEST(EtaPrediction, RefreshKeysAndAnswers)
{
    // The deadline goes into the key in UTC, so the same instant written with another offset gives
    // the same key and counts as the same refresh.
    EXPECT_EQ(etaRefreshKey({at("2025-03-04T12:00:00+02:00"), 2, u"T1"_s, u"K7"_s}), u"T1|K7|2|2025-03-04T10:00:00.000Z"_s);
    // Digits beyond milliseconds are kept when present, so deadlines that differ only by
    // microseconds have different keys.
    EXPECT_EQ(etaRefreshKey({at("2025-03-04T10:00:00.123456Z"), 0, u"T1"_s, u"K7"_s}), u"T1|K7|0|2025-03-04T10:00:00.123456Z"_s);
    // A fixed word takes the deadline's place, so the key keeps its four parts.
    EXPECT_EQ(etaRefreshKey({std::nullopt, 1, u"T1"_s, u"K7"_s}), u"T1|K7|1|no-deadline"_s);

    struct Case {
        const char* name;
        int status;
        Json data;
        bool succeeded;
    };
    // An update count of at least 1 is a success, and 0 is one only if a cached prediction was
    // reused. The count is cut to its whole part, so 0.5 is 0 and fails. An answer without stats,
    // even a list, passes, while "ok" false or status 500 fails despite a count of 1.
    const Case cases[] = {
        {"one prediction written", 200, Json{{"ok", true}, {"stats", {{"predictionsUpdated", 1}}}}, true},
        {"a stored one kept", 200, Json{{"stats", {{"predictionsUpdated", 0}, {"skippedReasons", {{"reused_cached_prediction", 1}}}}}}, true},
        {"nothing written", 200, Json{{"stats", {{"predictionsUpdated", 0}}}}, false},
        {"skipped for another reason", 200, Json{{"stats", {{"predictionsUpdated", 0}, {"skippedReasons", {{"no_gps_link", 1}}}}}}, false},
        {"a list", 200, Json::array(), true},
        {"no stats", 200, Json{{"ok", true}}, true},
        {"ok false", 200, Json{{"ok", false}, {"stats", {{"predictionsUpdated", 1}}}}, false},
        {"a fraction truncated", 200, Json{{"stats", {{"predictionsUpdated", 0.5}}}}, false},
        {"an error status", 500, Json{{"stats", {{"predictionsUpdated", 1}}}}, false},
    };
    for (const Case& item : cases)
        EXPECT_EQ(etaRefreshSucceeded(item.status, item.data), item.succeeded) << item.name;
}

TEST(EtaPrediction, RefreshTimesAreDroppedAfterTheirWindow)
{
    EtaRefreshState state;
    const Instant start = at("2025-03-04T10:00:00Z");
    state.recordRefresh(u"a"_s, start);
    EXPECT_TRUE(state.lastRefresh(u"a"_s, start.addSecs(299)));
    // This second entry is only 200 s old at the last lookup, so it stays and shows that entries
    // expire one by one.
    state.recordRefresh(u"b"_s, start.addSecs(100));
    // The window is open at 299 s and closed at exactly 300 s. This lookup also removes the
    // expired entry, so the count below has to be read after it.
    EXPECT_FALSE(state.lastRefresh(u"a"_s, start.addSecs(300))) << "300 s on, the key is refreshed again";
    EXPECT_EQ(state.keptRefreshes(), 1) << "and its entry is gone";
}

TEST(EtaPrediction, TheLiveRouteIsTheStateTheServerStoredWithThePrediction)
{
    // Matching is by exact case, as for the prediction status. Text in another case, a number or a
    // missing key falls back to the saved plan, so an unrecognised state is never shown as a live
    // route.
    const std::pair<Json, GpsRoutePreviewStatus> cases[] = {
        {Json{{"liveRouteStatus", "following_planned_route"}}, GpsRoutePreviewStatus::followingPlannedRoute},
        {Json{{"liveRouteStatus", "maybe_off_route"}}, GpsRoutePreviewStatus::maybeOffRoute},
        {Json{{"liveRouteStatus", "rerouting"}}, GpsRoutePreviewStatus::rerouting},
        {Json{{"liveRouteStatus", "live_rerouted"}}, GpsRoutePreviewStatus::liveRerouted},
        {Json{{"liveRouteStatus", "reroute_failed"}}, GpsRoutePreviewStatus::rerouteFailed},
        {Json{{"liveRouteStatus", "saved_plan"}}, GpsRoutePreviewStatus::savedPlan},
        {Json{{"liveRouteStatus", "Live_Rerouted"}}, GpsRoutePreviewStatus::savedPlan},
        {Json{{"liveRouteStatus", 3}}, GpsRoutePreviewStatus::savedPlan},
        {Json::object(), GpsRoutePreviewStatus::savedPlan},
    };
    for (const auto& [details, expected] : cases) {
        // The record is filled directly, without the row reader, so only the details can influence
        // the result.
        EtaPrediction prediction;
        prediction.details = details;
        EXPECT_EQ(liveRouteStatusOf(prediction), expected) << details.dump();
    }
    EXPECT_EQ(liveRouteStatusOf(EtaPrediction{}), GpsRoutePreviewStatus::savedPlan) << "no details at all";
}

TEST(EtaPrediction, TheRemainingRouteKeepsOnlyValidPairs)
{
    const Instant now = at("2025-03-04T10:00:00Z");
    // Pairs are latitude first: 91 breaks the latitude limit and 181 the longitude limit. One bad
    // entry does not discard the route, since [42.1, 24.7] is kept after six rejected ones. The
    // last case is a JSON string that merely looks like an array, and it is not parsed again.
    const std::pair<Json, QList<LatLng>> cases[] = {
        {Json::parse(R"([[42.69, 23.32], [42.5, 23.8]])"), {{42.69, 23.32}, {42.5, 23.8}}},
        {Json::parse(R"([[91, 23], [42.5, 181], [42.5], [42.5, 23.8, 1], ["42.5", 23.8], 7, [42.1, 24.7]])"), {{42.1, 24.7}}},
        {Json(nullptr), {}},
        {Json("[[42.69, 23.32]]"), {}},
    };
    for (const auto& [route, expected] : cases) {
        const EtaPrediction prediction = readRow(Json{{"status", "on_time"}, {"remaining_route", route}}, now);
        EXPECT_EQ(prediction.remainingRoute, expected) << route.dump();
    }
    // A row with no route column at all gives the same empty route as a null one.
    EXPECT_TRUE(readRow(Json{{"status", "on_time"}}, now).remainingRoute.isEmpty());
}

} // namespace
} // namespace quorvane
