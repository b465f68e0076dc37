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

namespace quorvane::testing {
namespace {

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
