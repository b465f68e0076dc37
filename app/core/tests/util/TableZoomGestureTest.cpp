/*
 * Drives the table zoom tracker with made-up touch, mouse, pen and trackpad events and records
 * what it reports. Each gesture reads the current zoom through a callback, sends previews while
 * the rounded value changes, and commits the last preview once when it ends. A gesture without a
 * preview commits nothing.
 */
#include "core/util/TableZoomGesture.h"

#include <gtest/gtest.h>

using namespace quorvane;
using Kind = TableZoomGestureTracker::PointerKind;

namespace {

struct Recorder {
    double zoom = 1.0;
    std::vector<double> previews;
    std::vector<double> commits;
    // The callbacks hold this object's address, so a Recorder must not be copied or moved.
    // Previews are not written back to zoom, so later events in a gesture still scale from the
    // same start value.
    TableZoomGestureTracker tracker{[this] { return zoom; }, [this](double z) { previews.push_back(z); },
                                    [this](double z) { commits.push_back(z); }};
};

} // namespace

TEST(TableZoomGesture, ClampAndRound)
{
    // Values are rounded to two decimals and held between 0.6 and 1.2.
    const struct {
        double in;
        double out;
    } cases[] = {{0.5, 0.6}, {0.6, 0.6}, {0.854, 0.85}, {0.855, 0.86}, {1.0, 1.0}, {1.25, 1.2}, {3.0, 1.2}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(clampTableZoom(c.in), c.out) << c.in;
    EXPECT_EQ(tableZoomPercent(0.95), 95);
    EXPECT_EQ(tableZoomPercent(1.2), 120);
}

TEST(TableZoomGesture, TouchPinchPreviewsAndCommitsOnce)
{
    Recorder r;
    r.tracker.pointerDown(1, Kind::touch, {100, 100});
    r.tracker.pointerDown(2, Kind::touch, {200, 100}); // distance 100
    EXPECT_TRUE(r.tracker.isPinching());
    r.tracker.pointerMove(2, Kind::touch, {210, 100}); // 1.1
    r.tracker.pointerMove(2, Kind::touch, {210.4, 100}); // 1.104 -> 1.10: nothing new
    r.tracker.pointerMove(2, Kind::touch, {300, 100}); // 2.0 -> 1.2
    r.tracker.pointerMove(2, Kind::touch, {350, 100}); // still 1.2
    EXPECT_EQ(r.previews, (std::vector<double>{1.1, 1.2}));
    // A third finger neither starts nor changes the pinch, and lifting it ends nothing.
    r.tracker.pointerDown(3, Kind::touch, {0, 0});
    r.tracker.pointerMove(3, Kind::touch, {500, 500});
    r.tracker.pointerUp(3);
    EXPECT_TRUE(r.tracker.isPinching());
    EXPECT_TRUE(r.commits.empty());
    // Lifting either of the two pinching fingers ends the gesture and commits the last preview.
    // Lifting the other one later must not commit again.
    r.tracker.pointerUp(1);
    EXPECT_EQ(r.commits, std::vector<double>{1.2});
    EXPECT_FALSE(r.tracker.isPinching());
    r.tracker.pointerUp(2);
    EXPECT_EQ(r.commits.size(), 1u);

    // Pinching in from 1.0 stops at 0.6.
    Recorder in;
    in.tracker.pointerDown(1, Kind::touch, {0, 0});
    in.tracker.pointerDown(2, Kind::touch, {0, 100});
    // The distance falls from 100 to 10, a factor of 0.1, which the lower limit raises to 0.6.
    in.tracker.pointerMove(2, Kind::touch, {0, 10});
    in.tracker.pointerUp(2);
    EXPECT_EQ(in.previews, std::vector<double>{0.6});
    EXPECT_EQ(in.commits, std::vector<double>{0.6});
}

TEST(TableZoomGesture, MouseAndPenNeverPinchAndFingersAtOneSpotPreviewNothing)
{
    Recorder r;
    r.tracker.pointerDown(1, Kind::mouse, {0, 0});
    r.tracker.pointerDown(2, Kind::pen, {100, 0});
    r.tracker.pointerMove(2, Kind::pen, {300, 0});
    EXPECT_FALSE(r.tracker.isPinching());
    // The mouse and pen above do not count as fingers, so these two touches form the pair. Their
    // starting distance is zero, so no scale can be worked out even after one moves away.
    r.tracker.pointerDown(3, Kind::touch, {5, 5});
    r.tracker.pointerDown(4, Kind::touch, {5, 5}); // distance 0: no division
    r.tracker.pointerMove(4, Kind::touch, {50, 50});
    r.tracker.pointerUp(4);
    EXPECT_TRUE(r.previews.empty());
    EXPECT_TRUE(r.commits.empty());
}

TEST(TableZoomGesture, TrackpadPinchWithDeadBand)
{
    Recorder r;
    // A start other than 1.0 shows that the scale multiplies the zoom at the start of the gesture:
    // 0.8 * 1.25 = 1.0. The next update gives 0.8 * 1.0005, rounded to 0.80, so scales count from
    // the start and do not build on each other.
    r.zoom = 0.8;
    r.tracker.panZoomStart();
    // Both scales lie too close to 1 to count as a pinch, so there is no preview and the end has
    // nothing to commit.
    r.tracker.panZoomUpdate(1.0005);
    r.tracker.panZoomUpdate(0.9992);
    EXPECT_TRUE(r.previews.empty());
    r.tracker.panZoomEnd();
    EXPECT_TRUE(r.commits.empty());

    r.tracker.panZoomStart();
    r.tracker.panZoomUpdate(1.25); // 1.0
    r.tracker.panZoomUpdate(1.0005); // after the first preview the dead band no longer applies: 0.80
    r.tracker.panZoomEnd();
    EXPECT_EQ(r.previews, (std::vector<double>{1.0, 0.8}));
    EXPECT_EQ(r.commits, std::vector<double>{0.8});
    // Updates without a gesture are ignored.
    r.tracker.panZoomUpdate(1.5);
    EXPECT_EQ(r.previews.size(), 2u);
}
