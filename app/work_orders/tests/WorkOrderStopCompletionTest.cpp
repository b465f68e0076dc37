// Stop completion from the lists on the real local backend: the later stop completes the earlier
// ones and keeps their times, a stop already done writes nothing, the lists show a change at once,
// changes of one work order run one after another, and a failed change is turned back in the lists
// with its message.

#include "core/runtime/BackgroundTask.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

#include <QScopeGuard>

namespace quorvane::testing {
namespace {

// A completion's outcome, kept while the test moves the manual clock through its waits.
struct CompletionOutcome {
    bool done = false;
    std::optional<Trip> trip;
    QString error;
};

QCoro::Task<void> completionInto(QCoro::Task<Trip> completing, std::shared_ptr<CompletionOutcome> outcome)
{
    try {
        outcome->trip = co_await std::move(completing);
    } catch (const std::exception& error) {
        outcome->error = QString::fromUtf8(error.what());
    }
    outcome->done = true;
}

QCoro::Task<void> toggleInto(TripController* controller, QString id, int index, bool completed, std::shared_ptr<QList<bool>> answers)
{
    auto changing = controller->setActivityCompleted(id, index, completed);
    const bool stored = co_await std::move(changing);
    answers->append(stored);
}

class WorkOrderStopCompletionTest : public WorkOrderListPagesTest {
protected:
    void SetUp() override
    {
        WorkOrderListPagesTest::SetUp();
        openAccount();
        id = seed.value(u"select id::text from public.trips where company_id = $1 and trip_number = 'W-1'"_qs,
                        nlohmann::json::array({companyId.toStdString()}))
                 .value_or(QString());
        ASSERT_FALSE(id.isEmpty());
    }

    // The reloads a saved change starts end while the account is still there.
    void TearDown() override
    {
        if (account) {
            if (account->exists(tripListProvider))
                waitUntil([&] { return !account->read(tripListProvider).state().isLoading; });
        }
        WorkOrderListPagesTest::TearDown();
    }

    QString stored(const char* column)
    {
        return seed.value(u"select %1::text from public.trips where id = $1::uuid"_qs.arg(QString::fromLatin1(column)),
                          nlohmann::json::array({id.toStdString()}))
            .value_or(QString());
    }

    const Trip* listed()
    {
        for (const Trip& trip : account->read(tripListProvider).state().items)
            if (trip.id == id)
                return &trip;
        return nullptr;
    }

    QString id;
};

TEST_F(WorkOrderStopCompletionTest, LaterStopCompletesTheEarlierOnesAndADoneStopWritesNothing)
{
    TripsRepository& trips = account->read(tripsRepositoryProvider);
    const Trip first = runTask(trips.setStopCompletion(id, 0, true));
    ASSERT_TRUE(first.activities[0].completedAt);
    const Instant firstDone = *first.activities[0].completedAt;
    const QString revision = stored("updated_at");
    // Already done with its time: nothing is written, the revision stays.
    const Trip again = runTask(trips.setStopCompletion(id, 0, true));
    EXPECT_EQ(again.status, u"in_progress"_qs);
    EXPECT_EQ(stored("updated_at"), revision);

    // Undo the first, then complete the last stop: both are done, the first with a new time.
    runTask(trips.setStopCompletion(id, 0, false));
    EXPECT_EQ(stored("status"), u"active"_qs);
    const Trip last = runTask(trips.setStopCompletion(id, 1, true));
    EXPECT_TRUE(last.activities[0].isCompleted);
    EXPECT_TRUE(last.activities[1].isCompleted);
    EXPECT_EQ(last.status, u"completed"_qs);
    EXPECT_EQ(stored("status"), u"completed"_qs);
    // Completing the first stop of a done order keeps the time it has.
    runTask(trips.setStopCompletion(id, 1, false));
    const Trip keep = runTask(trips.setStopCompletion(id, 1, true));
    EXPECT_EQ(keep.activities[0].completedAt, last.activities[0].completedAt);
    EXPECT_NE(firstDone, Instant());
}

// A write that finds the work order changed since it was read is read and written again, three
// writes at most; the fourth read takes the work order only when the change is already stored,
// and otherwise ends with "The activities changed.". Each of the user's first writes is held at
// the server while the test writes the work order elsewhere, so that it meets a change.
TEST_F(WorkOrderStopCompletionTest, AConflictingWriteIsTriedThreeTimesAndTheFourthReadTakesOnlyWhatIsStored)
{
    const auto disarm = qScopeGuard([&] { seed.clearFaults(); });
    const auto holdWrites = [&](int times) {
        seed.clearFaults();
        seed.fault({{"kind", "delay"}, {"method", "PATCH"}, {"path", "/rest/v1/trips"}, {"delay_ms", 400}, {"times", times}});
    };
    const auto heldLeft = [&] {
        const nlohmann::json faults = seed.hooks().service().get("/_standin/faults").json()["faults"];
        return faults.empty() ? 0 : faults[0].value("times", 0);
    };
    const auto writeElsewhere = [&] {
        seed.exec(u"update public.trips set updated_at = updated_at + interval '1 second' where id = $1::uuid"_qs,
            nlohmann::json::array({id.toStdString()}));
    };
    // Runs the completion; each write held meets a change written meanwhile, the one after the
    // third held write `third` when given.
    const auto complete = [&](int held, std::function<void()> third = {}) {
        holdWrites(held);
        auto outcome = std::make_shared<CompletionOutcome>();
        auto running = completionInto(repository->setStopCompletion(id, 0, true), outcome);
        int left = held;
        int arrived = 0;
        EXPECT_TRUE(waitUntil([&] {
            for (const int now = heldLeft(); left > now; --left) {
                ++arrived;
                if (arrived == 3 && third)
                    third();
                else
                    writeElsewhere();
            }
            if (!outcome->done)
                clock.advance(std::chrono::milliseconds(100));
            return outcome->done;
        }));
        runTask(std::move(running));
        return std::pair{*outcome, arrived};
    };
    const auto firstStopDone = [&] { return stored("activities -> 0 ->> 'isCompleted'"); };

    // Two writes met a change: the third writes.
    const auto [third, thirdWrites] = complete(2);
    ASSERT_TRUE(third.trip) << third.error.toStdString();
    EXPECT_TRUE(third.trip->activities[0].isCompleted);
    EXPECT_EQ(firstStopDone(), u"true"_qs);
    EXPECT_EQ(thirdWrites, 2);

    // Three writes met a change and the change is still needed: no fourth write.
    seed.clearFaults();
    runTask(repository->setStopCompletion(id, 0, false));
    const auto [refused, refusedWrites] = complete(4);
    EXPECT_FALSE(refused.trip);
    EXPECT_EQ(refused.error, u"The activities changed. Please reload the work order."_qs);
    EXPECT_EQ(refusedWrites, 3) << "three writes were tried";
    EXPECT_EQ(heldLeft(), 1);
    EXPECT_EQ(firstStopDone(), u"false"_qs);

    // Three writes met a change, the last the stop done elsewhere: the fourth read takes it.
    const auto [taken, takenWrites] = complete(3, [&] {
        seed.exec(u"update public.trips set status = 'in_progress', updated_at = updated_at + interval '1 second', "
                  "activities = jsonb_set(jsonb_set(activities, '{0,isCompleted}', 'true'), '{0,completed_at}', "
                  "to_jsonb('2026-12-20T09:00:00.000Z'::text)) where id = $1::uuid"_qs,
            nlohmann::json::array({id.toStdString()}));
    });
    ASSERT_TRUE(taken.trip) << taken.error.toStdString();
    EXPECT_TRUE(taken.trip->activities[0].isCompleted);
    EXPECT_EQ(takenWrites, 3);
}

TEST_F(WorkOrderStopCompletionTest, ListsShowTheChangeAtOnceAndChangesRunInTurn)
{
    TripListController& list = account->read(tripListProvider);
    runTask(list.refresh());
    ASSERT_NE(listed(), nullptr);
    TripController& controller = account->read(tripControllerProvider);
    auto answers = std::make_shared<QList<bool>>();
    startOwnedTask(&controller, u"toggle"_qs, [&controller, this, answers] { return toggleInto(&controller, id, 1, true, answers); });
    startOwnedTask(&controller, u"toggle"_qs, [&controller, this, answers] { return toggleInto(&controller, id, 1, false, answers); });
    // The first change shows before the backend has answered; the second waits for it.
    ASSERT_TRUE(listed()->activities[1].isCompleted);
    EXPECT_TRUE(controller.hasPendingStopChange(id));
    ASSERT_TRUE(waitUntil([&] { return answers->size() == 2; }, std::chrono::seconds(15)));
    EXPECT_EQ(*answers, (QList<bool>{true, true}));
    EXPECT_FALSE(controller.hasPendingStopChange(id));
    // The second state wins, on the backend and in the lists; the earlier stop stays done.
    EXPECT_EQ(stored("status"), u"in_progress"_qs);
    EXPECT_FALSE(listed()->activities[1].isCompleted);
    EXPECT_TRUE(listed()->activities[0].isCompleted);
    ASSERT_TRUE(std::holds_alternative<TripStateSuccess>(controller.state()));
}

TEST_F(WorkOrderStopCompletionTest, AFailedChangeIsTurnedBackWithItsMessage)
{
    // The lists here do not follow other clients' changes, so that the change of the stored stops
    // below stays behind their back: heard, its reload would come before or after the failed
    // change, whenever its echo (or a late one of the fixture's writes) arrives.
    openAccount({workOrderListInvalidationProvider.overrideWith([](Ref& ref) {
        return std::make_unique<WorkOrderListInvalidation>(ref.watch(tripsRepositoryProvider), [] {});
    })});
    TripListController& list = account->read(tripListProvider);
    runTask(list.refresh());
    ASSERT_NE(listed(), nullptr);
    // The work order lost its second stop behind the list's back.
    seed.exec(u"update public.trips set activities = jsonb_build_array(activities->0) where id = $1::uuid"_qs,
              nlohmann::json::array({id.toStdString()}));
    TripController& controller = account->read(tripControllerProvider);
    EXPECT_FALSE(runTask(controller.setActivityCompleted(id, 1, true)));
    const auto* error = std::get_if<TripStateError>(&controller.state());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, u"This activity no longer exists. Please reload the work order."_qs);
    ASSERT_NE(listed(), nullptr);
    EXPECT_FALSE(listed()->activities[1].isCompleted);
    EXPECT_EQ(listed()->status, u"active"_qs);
    EXPECT_EQ(stored("status"), u"active"_qs);
}

} // namespace
} // namespace quorvane::testing
