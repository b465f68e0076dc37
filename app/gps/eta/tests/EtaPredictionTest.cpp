// The prediction record's lenient readers, its deadline match, the refresh key and how a refresh
// answer is read, on their own.

#include "gps/eta/EtaPrediction.h"
#include "gps/eta/EtaPredictionRepository.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

TEST(EtaPrediction, LenientReadersNeverFail)
{
    struct IntCase {
        Json value;
        std::optional<qint64> expected;
    };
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
    EXPECT_EQ(parseOptionalDateTime(Json("2025-03-04T10:00:00+02:00"))->toUtc(), at("2025-03-04T08:00:00Z"));
}

TEST(EtaPrediction, RowsReadEveryColumnLeniently)
{
    const Instant parsedAt = at("2025-03-04T08:00:00Z");
    const EtaPrediction full = EtaPrediction::fromJson(Json{{"target_activity_index", 2},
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
    const StatusCase statuses[] = {{Json("on_time"), GpsEtaPredictionStatus::onTime}, {Json("late"), GpsEtaPredictionStatus::late},
        {Json("no_deadline"), GpsEtaPredictionStatus::noDeadline}, {Json("ON_TIME"), GpsEtaPredictionStatus::unknown},
        {Json(), GpsEtaPredictionStatus::unknown}, {Json(3), GpsEtaPredictionStatus::unknown}};
    for (const StatusCase& item : statuses)
        EXPECT_EQ(EtaPrediction::fromJson(Json{{"status", item.value}}, parsedAt).status, item.expected) << item.value.dump();

    const EtaPrediction bare = EtaPrediction::fromJson(Json{{"details", Json::array()}, {"projected_break_seconds", "x"}}, parsedAt);
    EXPECT_EQ(bare.expiresAt, parsedAt) << "no expiry: stale at once";
    EXPECT_EQ(bare.projectedBreakSeconds, 0);
    EXPECT_FALSE(bare.details) << "details that are no object";
    EXPECT_FALSE(bare.targetDeadlineAt);
}

TEST(EtaPrediction, DeadlineMatchesWithinOneSecond)
{
    const Instant expected = at("2025-03-04T10:00:00Z");
    struct Case {
        const char* stored;
        bool matches;
    };
    const Case cases[] = {{"2025-03-04T10:00:00.900Z", true}, {"2025-03-04T10:00:01.000Z", true},
        {"2025-03-04T10:00:01.500Z", false}, {"2025-03-04T09:59:59.100Z", true}, {"2025-03-04T12:00:00.900+02:00", true},
        {nullptr, false}};
    for (const Case& item : cases) {
        const EtaPrediction p = EtaPrediction::fromJson(
            Json{{"target_deadline_at", item.stored ? Json(item.stored) : Json()}}, expected);
        EXPECT_EQ(p.matchesDeadline(expected), item.matches) << (item.stored ? item.stored : "none");
    }
}

TEST(EtaPrediction, RefreshKeysAndAnswers)
{
    EXPECT_EQ(etaRefreshKey({at("2025-03-04T12:00:00+02:00"), 2, u"T1"_s, u"K7"_s}), u"T1|K7|2|2025-03-04T10:00:00.000Z"_s);
    EXPECT_EQ(etaRefreshKey({at("2025-03-04T10:00:00.123456Z"), 0, u"T1"_s, u"K7"_s}), u"T1|K7|0|2025-03-04T10:00:00.123456Z"_s);
    EXPECT_EQ(etaRefreshKey({std::nullopt, 1, u"T1"_s, u"K7"_s}), u"T1|K7|1|no-deadline"_s);

    struct Case {
        const char* name;
        int status;
        Json data;
        bool succeeded;
    };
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
    state.recordRefresh(u"b"_s, start.addSecs(100));
    EXPECT_FALSE(state.lastRefresh(u"a"_s, start.addSecs(300))) << "300 s on, the key is refreshed again";
    EXPECT_EQ(state.keptRefreshes(), 1) << "and its entry is gone";
}

TEST(EtaPrediction, TheLiveRouteIsTheStateTheServerStoredWithThePrediction)
{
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
        EtaPrediction prediction;
        prediction.details = details;
        EXPECT_EQ(liveRouteStatusOf(prediction), expected) << details.dump();
    }
    EXPECT_EQ(liveRouteStatusOf(EtaPrediction{}), GpsRoutePreviewStatus::savedPlan) << "no details at all";
}

TEST(EtaPrediction, TheRemainingRouteKeepsOnlyValidPairs)
{
    const Instant now = at("2025-03-04T10:00:00Z");
    const std::pair<Json, QList<LatLng>> cases[] = {
        {Json::parse(R"([[42.69, 23.32], [42.5, 23.8]])"), {{42.69, 23.32}, {42.5, 23.8}}},
        {Json::parse(R"([[91, 23], [42.5, 181], [42.5], [42.5, 23.8, 1], ["42.5", 23.8], 7, [42.1, 24.7]])"), {{42.1, 24.7}}},
        {Json(nullptr), {}},
        {Json("[[42.69, 23.32]]"), {}},
    };
    for (const auto& [route, expected] : cases) {
        const EtaPrediction prediction = EtaPrediction::fromJson(Json{{"status", "on_time"}, {"remaining_route", route}}, now);
        EXPECT_EQ(prediction.remainingRoute, expected) << route.dump();
    }
    EXPECT_TRUE(EtaPrediction::fromJson(Json{{"status", "on_time"}}, now).remainingRoute.isEmpty());
}

} // namespace
} // namespace quorvane
