// Reading PTV's matched tracks and judging them: the position objects sent, GeoJSON lines in both
// forms, answers of the wrong kind, each quality rule in the order it is checked, and the even
// thinning of a long densified route.

#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "routing/api/PtvMapMatching.h"
#include "routing/clients/PtvTollMatcher.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(PtvMapMatching, TrackPositionObjects)
{
    // 10:00 at two hours ahead of UTC is expected back as 08:00 with six fractional digits. The
    // dereference relies on the text being parseable.
    const Instant at = *Instant::parseIso(u"2026-12-19T10:00:00+02:00"_s);
    const struct {
        const char* name;
        std::optional<double> heading;
        std::optional<Instant> time;
        // Whole objects are compared, so a heading that is not sent must be an absent key, not a
        // null one. Headings are brought into the range from 0 up to but excluding 360: -90 + 360
        // = 270, 360 becomes 0, and 725 - 720 = 5.
        Json expected;
    } cases[] = {
        {"plain", std::nullopt, std::nullopt, Json{{"latitude", 42.5}, {"longitude", 23.25}}},
        {"heading kept", 90.0, std::nullopt, Json{{"latitude", 42.5}, {"longitude", 23.25}, {"heading", 90.0}}},
        {"negative wraps", -90.0, std::nullopt, Json{{"latitude", 42.5}, {"longitude", 23.25}, {"heading", 270.0}}},
        {"full turn is north", 360.0, std::nullopt, Json{{"latitude", 42.5}, {"longitude", 23.25}, {"heading", 0.0}}},
        {"two turns", 725.0, std::nullopt, Json{{"latitude", 42.5}, {"longitude", 23.25}, {"heading", 5.0}}},
        {"not a number dropped", std::numeric_limits<double>::quiet_NaN(), std::nullopt, Json{{"latitude", 42.5}, {"longitude", 23.25}}},
        {"time in UTC", std::nullopt, at,
            Json{{"latitude", 42.5}, {"longitude", 23.25}, {"timestamp", "2026-12-19T08:00:00.000000Z"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ptvTrackPositionJson(TrackPosition{42.5, 23.25, c.heading, c.time}), c.expected) << c.name;
}

TEST(PtvMapMatching, GeoJsonLines)
{
    // GeoJSON puts longitude first, so [23.1, 42.1, 550] must come out as latitude 42.1 and
    // longitude 23.1 with the third value dropped.
    const Json line{{"type", "LineString"}, {"coordinates", Json::array({Json::array({23.0, 42.0}), Json::array({23.1, 42.1, 550})})}};
    // A line of one point still contributes that point; a collection strings the points of its
    // lines together in order.
    const Json other{{"type", "LineString"}, {"coordinates", Json::array({Json::array({24.0, 43.0})})}};
    const Json collection{{"type", "GeometryCollection"}, {"geometries", Json::array({line, other})}};
    const struct {
        const char* name;
        Json geometry;
        // An empty list is the answer for geometry that holds no line; unreadable text and other
        // types lead there without an exception.
        QList<LatLng> expected;
    } cases[] = {
        {"line, extra values ignored", line, {{42.0, 23.0}, {42.1, 23.1}}},
        {"collection in order", collection, {{42.0, 23.0}, {42.1, 23.1}, {43.0, 24.0}}},
        {"as JSON text", Json(collection.dump()), {{42.0, 23.0}, {42.1, 23.1}, {43.0, 24.0}}},
        {"a point is no line", Json{{"type", "Point"}, {"coordinates", Json::array({23.0, 42.0})}}, {}},
        {"text that is no JSON", Json("{not json"), {}},
        {"no object", Json::array({1, 2}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(geoJsonGeometryPoints(c.geometry), c.expected) << c.name;
}

TEST(PtvMapMatching, MatchedTrackAndWrongKinds)
{
    // The second path has neither a start index nor a route id: the one reads as 0, the other as
    // no value.
    const Json answer{{"id", "t1"},
        {"paths", Json::array({Json{{"startTrackPositionIndex", 0}, {"endTrackPositionIndex", 2}, {"routeId", "r1"}, {"distance", 900}},
                      Json{{"endTrackPositionIndex", 3}}})},
        {"geometry", Json{{"type", "LineString"}, {"coordinates", Json::array({Json::array({23.0, 42.0}), Json::array({23.1, 42.1})})}}},
        {"trackPositions", Json::array({Json{{"matchType", "MATCH_SUCCESSFUL"}, {"latitude", 42.0}, {"longitude", 23.0}},
                               Json{{"matchType", "NOT_CONSIDERED"}}, Json{{"matchType", "NOT_MATCHED"}, {"latitude", 1}, {"longitude", 2}},
                               Json{{"matchType", "MATCH_SUCCESSFUL"}, {"latitude", 42.1}, {"longitude", 23.1}}})}};
    const MatchedTrack track = matchedTrackFromPtv(answer);
    EXPECT_EQ(track.paths, (QList<MatchedTrackPath>{{0, 2, u"r1"_s}, {0, 3, std::nullopt}}));
    EXPECT_EQ(track.geometry.size(), 2);
    // Unmatched positions keep their slot, because path indexes and notConsidered count through
    // this list; dropping one would shift those behind it.
    ASSERT_EQ(track.positions.size(), 4);
    EXPECT_EQ(track.positions[0], (LatLng{42.0, 23.0}));
    EXPECT_FALSE(track.positions[1]);
    // This entry carries coordinates, 1 and 2, which are ignored because the match type decides.
    // Being NOT_MATCHED, it is also absent from notConsidered.
    EXPECT_FALSE(track.positions[2]) << "only a successful match has a position";
    EXPECT_EQ(track.notConsidered, (QSet<int>{1}));

    // A field of the wrong kind is refused, not defaulted: a missing start index reads as 0, but
    // the text "0" raises FormatError.
    const struct {
        const char* name;
        Json answer;
    } wrong[] = {
        {"paths not a list", Json{{"paths", "x"}}},
        {"a path not an object", Json{{"paths", Json::array({1})}}},
        {"index a text", Json{{"paths", Json::array({Json{{"startTrackPositionIndex", "0"}}})}}},
        {"index negative", Json{{"paths", Json::array({Json{{"endTrackPositionIndex", -1}}})}}},
        {"route id a number", Json{{"paths", Json::array({Json{{"routeId", 5}}})}}},
        {"distance a text", Json{{"paths", Json::array({Json{{"distance", "far"}}})}}},
        {"matched without latitude", Json{{"trackPositions", Json::array({Json{{"matchType", "MATCH_SUCCESSFUL"}, {"longitude", 1}}})}}},
        {"position not an object", Json{{"trackPositions", Json::array({"x"})}}},
        {"a coordinate not a pair", Json{{"geometry", Json{{"type", "LineString"}, {"coordinates", Json::array({Json::array({1})})}}}}},
    };
    for (const auto& c : wrong)
        EXPECT_THROW(matchedTrackFromPtv(c.answer), FormatError) << c.name;
}

// Four positions 50 m apart going north, matched onto themselves by two paths.
struct QualityCase {
    QList<TrackPosition> positions;
    MatchedTrack track;

    // The points lie at 0, 50, 100 and 150 m along a northward line. The two paths meet at index
    // 2, the end of one and the start of the next, and together they reach the last index, 3. This
    // state passes the strict check, so a case fails through what it changes.
    QualityCase()
    {
        LatLng p{42.0, 23.0};
        for (int i = 0; i < 4; ++i) {
            positions.append(TrackPosition{p.latitude, p.longitude, std::nullopt, std::nullopt});
            track.positions.append(p);
            track.geometry.append(p);
            p = vincentyDestination(p, 0, 50);
        }
        track.paths = {{0, 2, u"r1"_s}, {2, 3, u"r2"_s}};
    }
};

TEST(PtvMapMatching, QualityRulesInOrder)
{
    // East is square to the northward line, so a point moved this way ends up off the line by the
    // full distance.
    const auto moved = [](LatLng p, double metres) { return vincentyDestination(p, 90, metres); };
    // For the paths, a start must equal the previous end (1 after 2 is a gap), an end must lie
    // beyond its start, index 4 is out of range with four positions, and a single path 0 to 2
    // leaves index 3 uncovered. Strict cuts both ways: it tolerates one inner position that was
    // not considered, but it also compares the matched line with the selected route.
    const struct {
        const char* name;
        std::function<void(QualityCase&)> change;
        bool strict;
        QString error; // empty: passes
    } cases[] = {
        {"a clean match", [](QualityCase&) {}, true, {}},
        {"no paths", [](QualityCase& c) { c.track.paths.clear(); }, true, u"Incomplete matched route."_s},
        {"a position fewer", [](QualityCase& c) { c.track.positions.removeLast(); }, true, u"Incomplete matched route."_s},
        {"a line of one point", [](QualityCase& c) { c.track.geometry = {c.track.geometry.first()}; }, true, u"Incomplete matched route."_s},
        {"a path without route id", [](QualityCase& c) { c.track.paths[1].routeId = u""_s; }, true, u"Matched route contains gaps."_s},
        {"a path starting late", [](QualityCase& c) { c.track.paths[1].startIndex = 1; }, true, u"Matched route contains gaps."_s},
        {"a path of no length", [](QualityCase& c) { c.track.paths[1] = {2, 2, u"r2"_s}; }, true, u"Matched route contains gaps."_s},
        {"a path past the end", [](QualityCase& c) { c.track.paths[1].endIndex = 4; }, true, u"Matched route contains gaps."_s},
        {"paths stopping short", [](QualityCase& c) { c.track.paths[1].endIndex = 2; c.track.paths.removeLast(); }, true,
            u"Matched route does not cover every position."_s},
        {"40 m away passes", [&](QualityCase& c) { c.track.positions[1] = moved(*c.track.positions[1], 39.9); }, true, {}},
        {"41 m away", [&](QualityCase& c) { c.track.positions[1] = moved(*c.track.positions[1], 41); }, false,
            u"PTV matched a different road corridor."_s},
        {"skipped inner position, strict", [](QualityCase& c) { c.track.positions[1].reset(); c.track.notConsidered = {1}; }, true, {}},
        {"skipped inner position, not strict", [](QualityCase& c) { c.track.positions[1].reset(); c.track.notConsidered = {1}; }, false,
            u"Incomplete matched route positions."_s},
        {"skipped first position", [](QualityCase& c) { c.track.positions[0].reset(); c.track.notConsidered = {0}; }, true,
            u"Incomplete matched route positions."_s},
        {"unmatched, not skipped", [](QualityCase& c) { c.track.positions[1].reset(); }, true, u"Incomplete matched route positions."_s},
        {"two skipped side by side", [](QualityCase& c) {
             // One such position passes in strict mode; a second next to it does not, even though
             // both are listed as not considered.
             c.track.positions[1].reset();
             c.track.positions[2].reset();
             c.track.notConsidered = {1, 2};
         }, true, u"Incomplete matched route positions."_s},
        {"another line", [&](QualityCase& c) {
             // The matched positions stay where they were, so the corridor check still passes and
             // the comparison of the lines is what fails. The same shift goes unnoticed in the
             // next case, which is not strict.
             for (LatLng& p : c.track.geometry)
                 p = moved(p, 200);
         }, true, u"PTV geometry differs from the selected route."_s},
        {"another line, not strict", [&](QualityCase& c) {
             for (LatLng& p : c.track.geometry)
                 p = moved(p, 200);
         }, false, {}},
    };
    for (const auto& c : cases) {
        QualityCase q;
        c.change(q);
        // Passing means returning normally. An unexpected pass fails at the isEmpty check, an
        // unexpected refusal fails when its message is compared with the empty text, and an
        // exception of another type ends the test as failed.
        try {
            ptvMatchQualityIssues(q.track, q.positions, c.strict);
            EXPECT_TRUE(c.error.isEmpty()) << c.name;
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), c.error) << c.name;
        }
    }

    // The reference replaces the positions in the line comparison.
    QualityCase q;
    QList<LatLng> elsewhere;
    for (const LatLng& p : q.track.geometry)
        elsewhere.append(moved(p, 300));
    // Positions and track agree as in the clean match, so the throw comes from the reference lying
    // 300 m east of the line.
    EXPECT_THROW(ptvMatchQualityIssues(q.track, q.positions, true, elsewhere), StateError);
}

TEST(PtvMapMatching, LongTracksAreThinnedEvenly)
{
    QList<LatLng> dense;
    // Each latitude is different, so comparing a sampled point with dense at its reported index
    // also proves the index.
    for (int i = 0; i < 18000; ++i)
        dense.append(LatLng{42.0 + i * 1e-5, 23.0});
    QList<qsizetype> indexes;
    // Spreading 16000 picks over 18000 points leaves out about one in nine, with both ends held.
    // indexes receives the place of each pick in the input; the call at the end of the test shows
    // that it may be omitted.
    const QList<LatLng> sample = downsampleTollTrack(dense, kTollMatchSampleLimit, &indexes);
    ASSERT_EQ(sample.size(), 16000);
    EXPECT_EQ(indexes.first(), 0);
    EXPECT_EQ(indexes.last(), 17999);
    // round(17999 * 1 / 15999) = 1, round(17999 * 8000 / 15999) = 9000.
    EXPECT_EQ(indexes[1], 1);
    EXPECT_EQ(indexes[8000], 9000);
    for (qsizetype j = 0; j < sample.size(); ++j)
        ASSERT_EQ(sample[j], dense[indexes[j]]);

    const QList<LatLng> few = dense.mid(0, 16000);
    EXPECT_EQ(downsampleTollTrack(few, kTollMatchSampleLimit), few) << "up to the limit every point is kept";
}

TEST(PtvTollMatcherKeys, GeometryAndRequestKeys)
{
    const QString geometry = PtvTollMatcher::geometryKey(u"c1"_s, {{42.5, 23.25}, {43.0, 24.0}});
    // The key is JSON text with the id first, then latitude before longitude, the reverse of
    // GeoJSON. Whole numbers keep their decimal, as in 43.0, so the way numbers are printed is
    // part of the key.
    EXPECT_EQ(geometry, uR"(["c1",[[42.5,23.25],[43.0,24.0]]])"_s);
    const Instant at = *Instant::parseIso(u"2026-12-19T10:00:00Z"_s);
    TruckVehicleProfile profile = TruckVehicleProfile::standard();
    const QString key = PtvTollMatcher::requestKey(geometry, profile, at);
    // The start time sits on a bucket boundary: 299 s later is 10:04:59, still inside, and 360 s
    // later is 10:06:00, in the next bucket.
    EXPECT_EQ(key, PtvTollMatcher::requestKey(geometry, profile, at.addSecs(299))) << "the same 5-minute bucket";
    EXPECT_NE(key, PtvTollMatcher::requestKey(geometry, profile, at.addSecs(360)));
    // Works on a copy, so the key differs from the first in one field. Were that field left out of
    // the key, two different vehicles would share one.
    TruckVehicleProfile avoiding = profile;
    avoiding.avoidTolls = true;
    EXPECT_NE(key, PtvTollMatcher::requestKey(geometry, avoiding, at));
    TruckVehicleProfile heavier = profile;
    heavier.totalPermittedWeight = 44000;
    EXPECT_NE(key, PtvTollMatcher::requestKey(geometry, heavier, at));
}

} // namespace
} // namespace quorvane
