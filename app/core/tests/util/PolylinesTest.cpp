/*
 * Checks two polyline text formats, the flexible one and the older encoded one, against known
 * vectors, round trips and broken input. Decoded points go through one helper that compares them
 * within a tolerance, since coordinates are scaled to integers and back. The formats report errors
 * differently: decodeFlexiblePolyline returns an empty list, so its messages are checked on the
 * lower-level functions that throw, while decodeEncodedPolyline throws itself.
 */
#include "core/util/Polylines.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace Qt::Literals::StringLiterals;

namespace {

void expectPoints(const QList<LatLng>& actual, const QList<LatLng>& expected, double tolerance)
{
    // A size mismatch must end the helper here, or the loop would index past the end of the
    // shorter list. ASSERT_EQ leaves only this function, which must return void for it to compile;
    // the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].latitude, expected[i].latitude, tolerance) << i;
        EXPECT_NEAR(actual[i].longitude, expected[i].longitude, tolerance) << i;
    }
}

} // namespace

TEST(FlexiblePolyline, DecodesThePublishedVectors)
{
    // The second character group is the header. "F" is 5: precision 5 and no third dimension. "lB"
    // is 5 + 32 = 37: precision 5 with third dimension type 2. The third values are read past and
    // dropped, so both texts give the same points.
    const struct {
        QString text;
        QList<LatLng> points;
    } cases[] = {
        // The format's own examples (two dimensions, precision 5; then with a third dimension).
        {u"BFoz5xJ67i1B1B7PzIhaxL7Y"_s, {{50.10228, 8.69821}, {50.10201, 8.69567}, {50.10063, 8.69150}, {50.09878, 8.68752}}},
        {u"BlBoz5xJ67i1BU1B7PUzIhaUxL7YU"_s,
            {{50.10228, 8.69821}, {50.10201, 8.69567}, {50.10063, 8.69150}, {50.09878, 8.68752}}},
        {u"B"_s, {}},
        {u""_s, {}},
    };
    for (const auto& c : cases)
        expectPoints(decodeFlexiblePolyline(c.text), c.points, 1e-9);
}

TEST(FlexiblePolyline, MalformedTextsDecodeToNothing)
{
    const struct {
        QString text;
        // Only a label for a failing row here: the decoder returns an empty list for each of these
        // texts, whatever the cause.
        const char* failure;
    } cases[] = {
        {u"BFoz5xJ!67i1B"_s, "Invalid character in polyline: !"},
        {u"BFoz5xJ67i1B1"_s, "Invalid encoding"},                           // cut inside a value
        {u"BFoz5xJ67i1B1B"_s, "Invalid encoding. Premature ending reached"}, // a latitude alone
        {u"CFoz5xJ67i1B"_s, "Invalid format version"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(decodeFlexiblePolyline(c.text).isEmpty()) << c.failure;
    }
    // Returns the message of the thrown error, or an empty string when nothing is thrown, so a
    // missing error shows up as a mismatch. Any other exception type passes through and fails the
    // test.
    const auto failureOf = [](auto&& step) -> std::string {
        try {
            step();
        } catch (const PolylineFormatError& error) {
            return error.what();
        }
        return {};
    };
    EXPECT_EQ(failureOf([] { flexiblePolylineValues(u"BF!"_s); }), "Invalid character in polyline: !");
    // "o" stands for 40, whose bit 32 says that more characters follow, so the text ends inside a
    // value.
    EXPECT_EQ(failureOf([] { flexiblePolylineValues(u"BFo"_s); }), "Invalid encoding");
    EXPECT_EQ(failureOf([] { flexiblePolylineHeader(2, 5); }), "Invalid format version");
    // The header packs three fields: precision in the low four bits, the third dimension's type in
    // the next three, and its precision above them. Here that is 5 + 32 + 384 = 421.
    const FlexiblePolylineHeader header = flexiblePolylineHeader(1, 5 | (2 << 4) | (3 << 7));
    EXPECT_EQ(header.precision, 5);
    EXPECT_EQ(header.thirdDim, 2);
    EXPECT_EQ(header.thirdDimPrecision, 3);
}

TEST(FlexiblePolyline, EncoderRoundTrips)
{
    // Covers both signs, zero and the edge of the longitude range. No coordinate has more than
    // five decimals, so the default precision loses nothing and the tight tolerance holds.
    const QList<LatLng> points{{42.69771, 23.32187}, {-33.86882, 151.20929}, {0, -179.99999}, {89.9, 180}};
    EXPECT_EQ(encodeFlexiblePolyline({{50.10228, 8.69821}, {50.10201, 8.69567}, {50.10063, 8.69150}, {50.09878, 8.68752}}),
        u"BFoz5xJ67i1B1B7PzIhaxL7Y"_s);
    expectPoints(decodeFlexiblePolyline(encodeFlexiblePolyline(points)), points, 1e-9);
    expectPoints(decodeFlexiblePolyline(encodeFlexiblePolyline(points, 7)), points, 1e-9);
}

TEST(EncodedPolyline, DecodesThePublishedVectorAndRejectsBrokenText)
{
    const QList<LatLng> documented{{38.5, -120.2}, {40.7, -120.95}, {43.252, -126.453}};
    expectPoints(decodeEncodedPolyline(u"_p~iF~ps|U_ulLnnqC_mqNvxq`@"_s), documented, 1e-9);
    EXPECT_EQ(encodeEncodedPolyline(documented), u"_p~iF~ps|U_ulLnnqC_mqNvxq`@"_s);
    EXPECT_TRUE(decodeEncodedPolyline(u""_s).isEmpty());
    const auto failureOf = [](const QString& text) -> std::string {
        try {
            decodeEncodedPolyline(text);
        } catch (const PolylineFormatError& error) {
            return error.what();
        }
        return {};
    };
    // The error names the coordinate the text ends inside.
    const struct {
        QString text;
        std::string failure;
    } cut[] = {
        {u"_p~i"_s, "Invalid encoded polyline latitude"},
        {u"_p~iF~ps|U_ulL"_s, "Invalid encoded polyline longitude"}, // a latitude without longitude
        {u"_p~iF~ps|"_s, "Invalid encoded polyline longitude"},
    };
    for (const auto& c : cut)
        EXPECT_EQ(failureOf(c.text), c.failure) << c.text.toStdString();
    EXPECT_THROW(decodeEncodedPolyline(u"_p~iF\u00e9"_s), PolylineFormatError);
    // Seven decimals at precision 6 must lose the last one: 42.6977123 comes back as 42.697712.
    // The tolerance is therefore 1e-6 and not 1e-9.
    const QList<LatLng> precise{{42.6977123, 23.3218765}, {42.1, 23.0}};
    expectPoints(decodeEncodedPolyline(encodeEncodedPolyline(precise, 6), 6), precise, 1e-6);
}
