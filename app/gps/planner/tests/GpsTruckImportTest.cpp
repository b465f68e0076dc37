/*
 * Checks how a GPS vehicle becomes the start values of a truck import, how plate checks overlap,
 * and how the vehicle search text is kept. The plate tests replace the lookup with Reads, which
 * parks each request until the test answers or fails it by index, so answers can arrive in any
 * order without a real wait. The search test uses a ProviderContainer as the store that outlives
 * the field.
 */
#include "gps/planner/GpsTruckImport.h"
#include "gps/planner/GpsVehicleSearch.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/ProviderContainer.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <deque>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

GpsVehicle vehicle(const char* name, std::optional<QString> model = std::nullopt)
{
    GpsVehicle v;
    v.id = u"v-17"_s;
    v.name = QString::fromUtf8(name);
    v.model = model;
    return v;
}

TEST(GpsTruckImport, MakesPlatesAndStartValues)
{
    // The make is found as a piece of text in any letter case, so "Hermann" yields Man. The model
    // is searched as well: "Unit 4" with model "DAF XF" gives Daf.
    const struct {
        const char* name;
        std::optional<QString> model;
        std::optional<QString> make;
    } makes[] = {
        {"CB1234AB Volvo", u"FH16"_s, u"Volvo"_s},
        {"Scania R450", std::nullopt, u"Scania"_s},
        {"MAN TGX", std::nullopt, u"Man"_s},
        {"Hermann Transport", std::nullopt, u"Man"_s},
        {"Mercedes MAN", u"Actros"_s, u"Mercedes"_s},
        {"Truck 12", std::nullopt, std::nullopt},
        {"Unit 4", u"DAF XF"_s, u"Daf"_s},
    };
    for (const auto& m : makes)
        EXPECT_EQ(detectTruckMake(vehicle(m.name, m.model)), m.make) << m.name;

    GpsVehicle plated = vehicle("x");
    plated.plate = u"--CB 12-34 AB"_s;
    EXPECT_EQ(plateForGpsVehicle(plated), u"CB1234AB"_s);
    // Without a plate the text is built from the provider and the id, upper-cased and stripped of
    // separators: GPS + ADVANCEGPS + V17.
    GpsVehicle unplated = vehicle("x");
    unplated.provider = GpsProvider::advanceGps;
    EXPECT_EQ(plateForGpsVehicle(unplated), u"GPSADVANCEGPSV17"_s);

    const struct {
        std::optional<double> odometer;
        // Halves round up (152340.5 becomes 152341), and a reading of 0 stays "0" while a missing
        // one gives empty text.
        QString text;
    } odometers[] = {{152340.5, u"152341"_s}, {0.0, u"0"_s}, {std::nullopt, u""_s}, {1234567.4, u"1234567"_s}};
    for (const auto& o : odometers) {
        GpsVehicle v = vehicle("Scania R450");
        v.odometerKm = o.odometer;
        GpsTruckImportState state(v, [](QString) -> QCoro::Task<bool> { co_return false; });
        EXPECT_EQ(state.odometer, o.text);
        EXPECT_EQ(state.model, u""_s);
        EXPECT_EQ(state.make, u"Scania"_s);
    }
}

// Plate reads that the test answers one by one, in any order.
struct Reads {
    // Shared between the test and the suspended coroutine, so both can reach it whichever lets go
    // first.
    struct Pending {
        QString plate;
        std::coroutine_handle<> handle;
        std::optional<bool> answer;
        bool fail = false;
    };
    std::deque<std::shared_ptr<Pending>> pending;

    struct Wait {
        std::shared_ptr<Pending> p;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { p->handle = h; }
        void await_resume() const
        {
            if (p->fail)
                throw StateError(u"offline"_s);
        }
    };

    // The returned lambda captures this, so Reads has to outlive the state that calls it.
    GpsTruckImportState::PlateExists function()
    {
        return [this](QString plate) -> QCoro::Task<bool> {
            auto p = std::make_shared<Pending>();
            p->plate = plate;
            pending.push_back(p);
            Wait wait{p}; // named: g++ 12 mishandles temporaries inside co_await
            co_await wait;
            co_return *p->answer;
        };
    }
    // The index is the order of the requests; entries are never removed, so it stays valid. The
    // answer must be stored before resume(), which runs the waiting coroutine at once and reads
    // it.
    void answer(std::size_t i, bool exists)
    {
        pending[i]->answer = exists;
        pending[i]->handle.resume();
    }
    void fail(std::size_t i)
    {
        pending[i]->fail = true;
        pending[i]->handle.resume();
    }
};

TEST(GpsTruckImport, OnlyTheLatestPlateCheckCounts)
{
    Reads reads;
    auto state = std::make_unique<GpsTruckImportState>(vehicle("Volvo"), reads.function());
    auto first = state->checkPlateExists(u"CB1"_s);
    // A QCoro task starts when it is called, so the flag is already set here without an event
    // loop.
    EXPECT_TRUE(state->plateCheckRunning);
    auto second = state->checkPlateExists(u"CB12"_s);
    // The older check answers last and first: neither marks the new plate.
    reads.answer(0, true);
    EXPECT_FALSE(state->duplicatePlate);
    EXPECT_TRUE(state->plateCheckRunning);
    reads.answer(1, false);
    EXPECT_FALSE(state->plateCheckRunning);
    EXPECT_FALSE(state->duplicatePlate);

    auto third = state->checkPlateExists(u"CB123"_s);
    reads.answer(2, true);
    EXPECT_TRUE(state->duplicatePlate);
    // A failed read ends the running state and keeps the last answer.
    auto fourth = state->checkPlateExists(u"CB1234"_s);
    reads.fail(3);
    EXPECT_FALSE(state->plateCheckRunning);
    // The true value comes from the check of CB123, because the failed check brought no answer of
    // its own.
    EXPECT_TRUE(state->duplicatePlate);
    // An empty plate reads nothing and is free.
    auto empty = state->checkPlateExists(u""_s);
    // Four entries are CB1, CB12, CB123 and CB1234; the check of CB9 below therefore gets index 4.
    EXPECT_EQ(reads.pending.size(), 4u);
    EXPECT_FALSE(state->duplicatePlate);

    // Closed while a check runs: its answer changes nothing.
    auto last = state->checkPlateExists(u"CB9"_s);
    int changes = 0;
    // Set before close(), so a notification sent by close() itself would be counted too.
    state->onChanged = [&] { ++changes; };
    state->close();
    reads.answer(4, true);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(state->duplicatePlate);
}

// The typed search outlives its field: a field opened later starts from it, and clearing empties
// the kept text too.
TEST(GpsVehicleSearch, TheTypedTextOutlivesTheFieldAndClearingEmptiesIt)
{
    ProviderContainer app({}, SystemClock::instance());
    {
        GpsVehicleSearchFieldState field(app);
        EXPECT_EQ(field.text(), QString());
        field.setText(u"CB12"_s);
    }
    GpsVehicleSearchFieldState again(app);
    EXPECT_EQ(again.text(), u"CB12"_s);
    again.clear();
    // Reads the container directly to show that clear() reached the kept text and not just the
    // field.
    EXPECT_EQ(app.read(gpsVehicleSearchTextProvider), QString());
    EXPECT_EQ(GpsVehicleSearchFieldState::hint(Language::english), u"Search vehicles..."_s);
    EXPECT_EQ(GpsVehicleSearchFieldState::hint(Language::bulgarian), u"Търсене на превозни средства..."_s);
}

} // namespace
} // namespace quorvane
