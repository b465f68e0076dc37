// The detail's optimistic stop layer and its toggles with a stand-in save: which overrides a new
// copy of the work order keeps, what a toggle shows and publishes while it saves, Undo, failure,
// and a detail closed before its save returned.

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderActivityProgress.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "core/runtime/SignalWait.h"

#include <QCoroSignal>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// Runs the detail state on a three-stop order whose saves the test controls. A toggle sets an
// override over the stored trip, publishes progress in the account container and waits for the
// save; the answer then leads to a notice, to the stored value again, or to nothing if the detail
// has gone. Several tests look at the state while the save is still waiting, so what they read
// first depends on the toggle having run up to that wait.
Trip threeStops(const QString& id = u"t-1"_qs)
{
    Trip trip;
    trip.id = id;
    trip.tripNumber = u"202612-00042"_qs;
    trip.status = u"draft"_qs;
    trip.updatedAt = Instant::fromUtcMicros(1'800'000'000'000'000);
    trip.activities = {TripActivity{.type = TripActivityType::loading}, TripActivity{.type = TripActivityType::midpoint},
        TripActivity{.type = TripActivityType::unloading}};
    // One stop is completed although the status is draft, so a status worked out from the stops
    // can be told from the stored one.
    trip.activities[0].isCompleted = true;
    trip.activities[0].completedAt = Instant::fromUtcMicros(1'700'000'000'000'000);
    return trip;
}

// A save the test answers by hand, as the backend would answer later; `release` lets every waiting
// save return (and those that come later return at once).
struct PendingSave {
    // Calls are noted on entry, before any waiting, so a test can see that a save was asked for
    // while it is still unanswered.
    QList<std::pair<int, bool>> calls;
    bool answer = true;
    // True means that calls wait at the gate; `release` turns it off.
    bool open = true;
    QObject gate;
    QCoro::Task<bool> operator()(int index, bool completed)
    {
        calls.append({index, completed});
        if (open)
            co_await nextSignal(&gate, &QObject::objectNameChanged);
        // Read after the wait, so the value that counts is the one set at the time of the release.
        co_return answer;
    }
    void release()
    {
        // Cleared before the signal goes out, so a call made from now on no longer waits for a
        // signal that has passed.
        open = false;
        // Qt emits `objectNameChanged` only if the name differs; adding a dot makes it differ at
        // each release.
        gate.setObjectName(gate.objectName() + u'.');
    }
};

// A save that never answers while the test looks.
QCoro::Task<bool> neverAnswers(std::shared_ptr<PendingSave> save, int index, bool completed)
{
    // The shared pointer is a parameter of the coroutine and is kept in its frame, so the gate
    // stays alive as long as the call hangs on it.
    co_return co_await (*save)(index, completed);
}

class WorkOrderDetailStateTest : public ::testing::Test {
protected:
    ProviderContainer app{{}, testing::systemClock()};
    ProviderContainer account{app, ProviderScope::account};
    // Part of the fixture, so it outlives the states created in the test bodies, whose sinks hold
    // it by reference.
    QList<DetailNotice> notices;
};

TEST_F(WorkOrderDetailStateTest, OverridesShowOnTheStopsAndTheStatusAndFollowTheStoredCopy)
{
    WorkOrderDetailState state(account, threeStops(), Language::english);
    // One of three stops is done, yet draft stays: the status is derived once an override exists.
    EXPECT_EQ(state.tripWithActivityProgress(), threeStops()) << "no override: the stored copy, status included";

    // Stop 0 starts out completed. Turning it off leaves 0 done and gives active; adding stop 1
    // gives 2 and in progress; adding both gives 3 and completed. The last row repeats the stored
    // value, and even that turns draft into in progress.
    const struct {
        QHash<int, bool> overrides;
        const char* status;
        int completed;
    } cases[] = {
        {{{0, false}}, "active", 0},
        {{{1, true}}, "in_progress", 2},
        {{{1, true}, {2, true}}, "completed", 3},
        {{{0, true}}, "in_progress", 1},
    };
    auto save = std::make_shared<PendingSave>();
    for (const auto& c : cases) {
        WorkOrderDetailState each(account, threeStops(), Language::english);
        each.setStopToggle([save](int i, bool v) { return neverAnswers(save, i, v); });
        // The index and value are copied into each lambda because the iterator moves on while the
        // toggles are still waiting.
        for (auto it = c.overrides.begin(); it != c.overrides.end(); ++it)
            startOwnedTask(&each, u"toggle"_qs, [&each, i = it.key(), v = it.value()] { return each.toggleStopCompleted(i, v); });
        // Read with the saves unanswered, so the overrides alone produce what is shown.
        const Trip shown = each.tripWithActivityProgress();
        EXPECT_EQ(shown.status, QString::fromLatin1(c.status));
        int completed = 0;
        for (const TripActivity& stop : shown.activities)
            completed += stop.isCompleted;
        EXPECT_EQ(completed, c.completed) << c.status;
        if (c.overrides.contains(0) && !c.overrides.value(0)) {
            EXPECT_FALSE(shown.activities[0].completedAt) << "a stop turned back loses its completion time";
        }
        if (c.overrides.contains(0) && c.overrides.value(0)) {
            EXPECT_EQ(shown.activities[0].completedAt, threeStops().activities[0].completedAt);
        }
    }
}

// Stops 1 and 2 are both switched on and left saving, then a new copy arrives. An override goes
// once the copy shows the same value, once its stop no longer exists, or once the copy is another
// work order.
TEST_F(WorkOrderDetailStateTest, ANewCopyKeepsOnlyTheOverridesItDisagreesWith)
{
    const struct {
        const char* why;
        Trip next;
        QList<int> kept;
    } cases[] = {
        {"the same stored flags", threeStops(), {1, 2}},
        {"the stored copy agrees with stop 1", [] {
             Trip t = threeStops();
             t.activities[1].isCompleted = true;
             return t;
         }(),
            {2}},
        {"stop 2 is gone", [] {
             Trip t = threeStops();
             t.activities.removeLast();
             return t;
         }(),
            {1}},
        {"another work order", threeStops(u"t-2"_qs), {}},
    };
    for (const auto& c : cases) {
        WorkOrderDetailState state(account, threeStops(), Language::english);
        auto save = std::make_shared<PendingSave>();
        state.setStopToggle([save](int i, bool v) { return neverAnswers(save, i, v); });
        startOwnedTask(&state, u"toggle"_qs, [&state] { return state.toggleStopCompleted(1, true); });
        startOwnedTask(&state, u"toggle"_qs, [&state] { return state.toggleStopCompleted(2, true); });
        state.setTrip(c.next);
        QList<int> kept = state.completionOverrides().keys();
        // `QHash` returns its keys in no fixed order, so they are sorted before the comparison.
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.kept) << c.why;
        // Pending toggles are tied to the work order and not to the overrides: stop 1 still counts
        // as saving after its override was dropped, and only a copy with another id clears the
        // set.
        EXPECT_EQ(state.pendingStopToggles().isEmpty(), c.next.id != u"t-1"_qs) << c.why;
    }
}

TEST_F(WorkOrderDetailStateTest, AToggleShowsAtOncePublishesProgressAndOffersUndo)
{
    WorkOrderDetailState state(account, threeStops(), Language::bulgarian);
    auto save = std::make_shared<PendingSave>();
    state.setStopToggle([save](int i, bool c) { return (*save)(i, c); });
    // The notices are collected here so that their text, label, duration and action can be checked
    // later.
    state.setNoticeSink([&](DetailNotice n) { notices.append(std::move(n)); }, [] {});
    bool editorOpened = false;
    state.setQuickEditOpener([&](Trip, WorkOrderQuickEditSection, std::optional<int>) -> QCoro::Task<std::optional<Trip>> {
        editorOpened = true;
        co_return std::nullopt;
    });

    startOwnedTask(&state, u"toggle"_qs, [&state] { return state.toggleStopCompleted(1, true); });
    EXPECT_TRUE(state.tripWithActivityProgress().activities[1].isCompleted);
    // Quick edits are blocked while a stop is saving and come back once nothing is pending.
    EXPECT_FALSE(state.quickEditsEnabled());
    const auto progress = account.read(workOrderActivityProgressProvider(u"t-1"_qs));
    ASSERT_TRUE(progress);
    // Two of three stops done, still syncing, and stamped with the stored copy's `updatedAt`, the
    // time that a row in the list is compared with.
    EXPECT_EQ(*progress, (WorkOrderActivityProgress{2, true, threeStops().updatedAt, 3}));
    EXPECT_TRUE(preferActivityProgress(progress, threeStops().updatedAt.addSecs(60))) << "syncing wins over a newer row";

    // A second tap on the same stop while it saves, and a quick edit, do nothing.
    runTask(state.toggleStopCompleted(1, false));
    runTask(state.openQuickEdit(WorkOrderQuickEditSection::priceAndDistance));
    // One call means that the second tap never reached the save, so it cannot overtake the first.
    EXPECT_EQ(save->calls.size(), 1);
    EXPECT_FALSE(editorOpened);

    save->release();
    // The toggle resumes after the gate's signal, so its end is waited for and not assumed.
    ASSERT_TRUE(testing::waitUntil([&] { return state.pendingStopToggles().isEmpty(); }));
    // Saved, but the refreshed copy has not come: the stop keeps showing completed.
    EXPECT_TRUE(state.tripWithActivityProgress().activities[1].isCompleted);
    EXPECT_EQ(account.read(workOrderActivityProgressProvider(u"t-1"_qs))->syncing, false);
    // The same row, newer by 60 seconds, lost to the progress while it was syncing and wins now.
    EXPECT_FALSE(preferActivityProgress(account.read(workOrderActivityProgressProvider(u"t-1"_qs)),
        threeStops().updatedAt.addSecs(60)))
        << "a newer row wins once nothing syncs";
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].text, QString::fromUtf8("Междинна точка: Завършено"));
    EXPECT_EQ(notices[0].actionLabel, QString::fromUtf8("Отмени"));
    EXPECT_EQ(notices[0].durationMs, 3000);

    // Undo turns it back and announces nothing more.
    save->calls.clear();
    notices[0].action();
    // The call count has to be part of the condition: nothing is pending before the undo starts
    // either, and that alone would end the wait too soon.
    ASSERT_TRUE(testing::waitUntil([&] { return save->calls.size() == 1 && state.pendingStopToggles().isEmpty(); }));
    EXPECT_EQ(save->calls[0], std::make_pair(1, false));
    EXPECT_FALSE(state.tripWithActivityProgress().activities[1].isCompleted);
    EXPECT_EQ(notices.size(), 1);
    EXPECT_TRUE(state.quickEditsEnabled());
}

TEST_F(WorkOrderDetailStateTest, AFailedSaveShowsTheStoredValueAgainAndAClosedDetailClearsItsProgress)
{
    {
        // The block ends this state before the second half starts and leaves two notices behind,
        // the number that the last check relies on.
        WorkOrderDetailState state(account, threeStops(), Language::english);
        state.setNoticeSink([&](DetailNotice n) { notices.append(std::move(n)); }, [] {});
        state.setStopToggle([](int, bool) -> QCoro::Task<bool> { co_return false; });
        // Stop 0 is stored as completed, so after the refused save it must read completed again
        // and no override may remain.
        runTask(state.toggleStopCompleted(0, false));
        EXPECT_TRUE(state.tripWithActivityProgress().activities[0].isCompleted);
        EXPECT_TRUE(state.completionOverrides().isEmpty());
        ASSERT_EQ(notices.size(), 1);
        EXPECT_EQ(notices[0].text, u"Operation failed"_qs);
        EXPECT_EQ(notices[0].durationMs, 4000);
        EXPECT_TRUE(notices[0].actionLabel.isEmpty());

        // A saved quick edit is announced with its number; closing without a save is not.
        std::optional<Trip> answer;
        state.setQuickEditOpener([&](Trip, WorkOrderQuickEditSection, std::optional<int>) -> QCoro::Task<std::optional<Trip>> {
            co_return answer;
        });
        runTask(state.openQuickEdit(WorkOrderQuickEditSection::price));
        EXPECT_EQ(notices.size(), 1);
        answer = threeStops();
        runTask(state.openQuickEdit(WorkOrderQuickEditSection::price));
        ASSERT_EQ(notices.size(), 2);
        EXPECT_EQ(notices[1].text, u"Work order 202612-00042 saved successfully"_qs);
    }

    auto save = std::make_shared<PendingSave>();
    auto state = std::make_unique<WorkOrderDetailState>(account, threeStops(), Language::english);
    state->setNoticeSink([&](DetailNotice n) { notices.append(std::move(n)); }, [] {});
    state->setStopToggle([save](int i, bool c) { return (*save)(i, c); });
    // The task is held by the test and not owned by the state, so it can outlive the state and
    // resume after it.
    QCoro::Task<void> running = state->toggleStopCompleted(2, true);
    // Makes sure that there is progress to clear, otherwise the last check would prove nothing.
    ASSERT_TRUE(account.read(workOrderActivityProgressProvider(u"t-1"_qs)));
    // Destroyed while the save waits; the gate opens afterwards, so the toggle resumes with its
    // detail gone and must not touch it.
    state.reset();
    save->release();
    runTask(std::move(running));
    EXPECT_FALSE(account.read(workOrderActivityProgressProvider(u"t-1"_qs)));
    EXPECT_EQ(notices.size(), 2) << "no snack bar from a closed detail";
}

} // namespace
} // namespace quorvane
