// The driver's rest on the way and the status of a prediction, on their own.

#include "eta/EtaPlan.h"

#include <gtest/gtest.h>

namespace {

using namespace quorvane::backend::eta;

// Checks the arithmetic behind a predicted arrival in two layers. planRest turns driving time and
// the driver's counters into breaks and daily rest; computeEta adds such stops to the route time,
// and etaStatus grades the margin that is left. Durations are in seconds and instants in
// milliseconds since the epoch, hence the factors of 1000 below.
constexpr qint64 h = 3600;
constexpr qint64 m = 60;

TEST(EtaPlan, RestFollowsTheBreakAndDailyDrivingLimits)
{
    struct Case {
        const char* name;
        qint64 driving;
        DrivingCounters counters;
        int breaks;
        qint64 dailyRest;
    };
    // Counters hold the driving since the last break, then that of the day. A daily rest also
    // restarts the break count, so where both limits fall together only the rest is taken. The 20
    // h haul runs 4.5 h, break, 4.5 h, rest, twice over, then 2 h: two breaks and 2 × 11 h.
    const Case cases[] = {
        {"a short drive", 2 * h, {}, 0, 0},
        {"exactly 4 h 30 needs no break before arriving", 4 * h + 30 * m, {}, 0, 0},
        {"one second more needs one", 4 * h + 30 * m + 1, {}, 1, 0},
        {"9 h of driving: one break, no rest", 9 * h, {}, 1, 0},
        {"past 9 h: the daily rest", 9 * h + 1, {}, 1, 11 * h},
        {"counters: 4 h since the break leave 30 min", 31 * m, {4 * h, 4 * h}, 1, 0},
        {"counters: 8 h 30 today leave 30 min", 31 * m, {1 * h, 8 * h + 30 * m}, 0, 11 * h},
        {"a long haul on fresh counters", 20 * h, {}, 2, 22 * h},
        {"counters past their limits", 10 * m, {5 * h, 10 * h}, 0, 11 * h},
    };
    for (const Case& item : cases) {
        const RestPlan plan = planRest(item.driving, item.counters);
        EXPECT_EQ(plan.breakCount, item.breaks) << item.name;
        EXPECT_EQ(plan.dailyRestSeconds, item.dailyRest) << item.name;
        EXPECT_EQ(plan.addedSeconds(), item.breaks * 45 * m + item.dailyRest) << item.name;
    }
}

TEST(EtaPlan, MarginDecidesTheStatusAndTheWindowItsBasis)
{
    EXPECT_EQ(etaStatus(std::nullopt), "no_deadline");
    EXPECT_EQ(etaStatus(-1), "late");
    EXPECT_EQ(etaStatus(0), "at_risk");
    EXPECT_EQ(etaStatus(30 * m - 1), "at_risk");
    EXPECT_EQ(etaStatus(30 * m), "on_time");

    const qint64 now = 1741075200000; // 2025-03-04T08:00:00Z
    EtaInput input;
    input.nowMs = now;
    input.routeSeconds = 1 * h;
    input.deadlineMs = now + 3 * h * 1000;   // the window opens two hours after the arrival
    input.windowEndMs = now + 4 * h * 1000;
    const EtaResult window = computeEta(input);
    EXPECT_EQ(window.arrivalMs, now + h * 1000);
    // Measured to the window's end, not its start: 4 h less 1 h of driving.
    EXPECT_EQ(window.marginSeconds, 3 * h);
    EXPECT_EQ(window.details["marginBasis"], "window_end");
    EXPECT_EQ(window.details["appointmentWaitingSeconds"], 2 * h);
    EXPECT_EQ(window.details["appointmentWindowEndAt"], "2025-03-04T12:00:00.000Z");
    EXPECT_EQ(window.confidence, "traffic_only");
    EXPECT_FALSE(window.details.contains("currentDailyDrivingSeconds"));

    input.windowEndMs.reset();
    input.counters = DrivingCounters{4 * h, 5 * h};
    const EtaResult counted = computeEta(input);
    EXPECT_EQ(counted.confidence, "tacho_counter_estimated");
    EXPECT_EQ(counted.projectedBreakSeconds, 45 * m);
    // With no window end the margin runs to the deadline. Four hours since the break leave 30 min,
    // so the 1 h route needs one break: 3 h - 1 h - 45 min = 1 h 15 min.
    EXPECT_EQ(counted.marginSeconds, 3 * h - h - 45 * m);
    EXPECT_EQ(counted.details["breakCount"], 1);
    EXPECT_EQ(counted.details["currentDailyDrivingSeconds"], 5 * h);
    EXPECT_EQ(counted.details["routeArrivalAt"], "2025-03-04T09:45:00.000Z");
}

} // namespace
