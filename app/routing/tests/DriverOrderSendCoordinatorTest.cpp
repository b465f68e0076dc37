// Sending a work order to its driver's app with the publish call faked: taps during a send join
// it, a retry of the same data keeps its request id, a success forgets it, at most 32 are kept,
// and the preconditions refuse before anything is sent.

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/WorkerThread.h"
#include "routing/planning/DriverOrderSendCoordinator.h"
#include "routing/tests/StepGate.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QAction>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

namespace quorvane::testing {
namespace {

struct FakeBackend {
    QHash<QString, Trip> trips;
    QHash<QString, QString> plans;
    QStringList requestIds;
    int publishes = 0;
    bool failing = false;
    int nextId = 0;
    // While set, a publish waits until it is triggered.
    QAction* hold = nullptr;

    struct Seams : DriverOrderSendCoordinator::Seams {
        explicit Seams(FakeBackend& backend) : b(backend) {}
        QCoro::Task<std::optional<Trip>> readTrip(QString id) override
        {
            co_return b.trips.contains(id) ? std::optional<Trip>(b.trips.value(id)) : std::nullopt;
        }
        QCoro::Task<std::optional<QString>> savedPlanFingerprint(QString id) override
        {
            co_return b.plans.contains(id) ? std::optional<QString>(b.plans.value(id)) : std::nullopt;
        }
        Json driverSnapshot(const Trip& trip) override { return Json{{"stops", trip.activities.size()}}; }
        QCoro::Task<QString> publish(QString, QString, QString requestId, Trip, QString, Json) override
        {
            ++b.publishes;
            b.requestIds.append(requestId);
            if (b.hold)
                co_await qCoro(b.hold, &QAction::triggered);
            if (b.failing)
                throw StateError(u"publish failed"_qs);
            co_return u"version-"_qs + QString::number(b.publishes);
        }
        void forgetTrip(const QString&) override {}
        QString newRequestId() override { return u"request-"_qs + QString::number(++b.nextId); }
        FakeBackend& b;
    };

    std::unique_ptr<DriverOrderSendCoordinator::Seams> seams() { return std::make_unique<Seams>(*this); }

    void addWorkOrder(const QString& id, const QString& driver = u"driver-1"_qs)
    {
        Trip trip;
        trip.id = id;
        trip.status = u"active"_qs;
        trip.driverId = driver;
        trips.insert(id, trip);
        plans.insert(id, u"plan-"_qs + id);
    }
};

TEST(DriverOrderSendCoordinator, ASecondTapJoinsTheSendInFlight)
{
    FakeBackend backend;
    backend.addWorkOrder(u"w1"_qs);
    QAction hold;
    backend.hold = &hold;
    DriverOrderSendCoordinator coordinator(backend.seams());
    std::optional<QString> first;
    std::optional<QString> second;
    auto run = [&](std::optional<QString>& into) -> QCoro::Task<void> { into = co_await coordinator.sendOnce(u"w1"_qs, u"s"_qs); };
    QCoro::Task<void> a = run(first);
    QCoro::Task<void> b = run(second);
    ASSERT_TRUE(waitUntil([&] { return backend.publishes == 1; }));
    EXPECT_TRUE(coordinator.isSending(u"w1"_qs));
    hold.trigger();
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_EQ(backend.publishes, 1);
    EXPECT_EQ(*first, u"version-1"_qs);
    EXPECT_EQ(*second, u"version-1"_qs);
    EXPECT_FALSE(coordinator.isSending(u"w1"_qs));
    // Once it ended, a tap starts a new send.
    backend.hold = nullptr;
    EXPECT_EQ(runTask(coordinator.sendOnce(u"w1"_qs, u"s"_qs)), u"version-2"_qs);
    EXPECT_EQ(backend.publishes, 2);
}

TEST(DriverOrderSendCoordinator, ARetryReusesItsRequestIdUntilASuccess)
{
    FakeBackend backend;
    backend.addWorkOrder(u"w1"_qs);
    DriverOrderSendCoordinator coordinator(backend.seams());
    backend.failing = true;
    EXPECT_THROW(runTask(coordinator.sendOnce(u"w1"_qs, u"s"_qs)), StateError);
    EXPECT_THROW(runTask(coordinator.sendOnce(u"w1"_qs, u"s"_qs)), StateError);
    ASSERT_EQ(backend.requestIds.size(), 2);
    EXPECT_EQ(backend.requestIds[0], backend.requestIds[1]) << "same data, same request";
    // Other data (another summary) is another request.
    EXPECT_THROW(runTask(coordinator.sendOnce(u"w1"_qs, u"other"_qs)), StateError);
    EXPECT_NE(backend.requestIds[2], backend.requestIds[0]);
    backend.failing = false;
    runTask(coordinator.sendOnce(u"w1"_qs, u"s"_qs));
    EXPECT_EQ(backend.requestIds[3], backend.requestIds[0]);
    runTask(coordinator.sendOnce(u"w1"_qs, u"s"_qs));
    EXPECT_NE(backend.requestIds[4], backend.requestIds[0]) << "after a success the same data is a new request";
}

TEST(DriverOrderSendCoordinator, KeepsTheLatestThirtyTwoRequestIds)
{
    FakeBackend backend;
    backend.failing = true;
    DriverOrderSendCoordinator coordinator(backend.seams());
    for (int i = 0; i < 40; ++i) {
        const QString id = u"w"_qs + QString::number(i);
        backend.addWorkOrder(id);
        EXPECT_THROW(runTask(coordinator.sendOnce(id, u"s"_qs)), StateError);
    }
    ASSERT_EQ(coordinator.requestIds().size(), DriverOrderSendCoordinator::maxRememberedRequests);
    EXPECT_EQ(coordinator.requestIds().first().second, u"request-9"_qs);
    EXPECT_EQ(coordinator.requestIds().last().second, u"request-40"_qs);
    // The oldest were forgotten: its retry is a new request; a kept one is not.
    EXPECT_THROW(runTask(coordinator.sendOnce(u"w0"_qs, u"s"_qs)), StateError);
    EXPECT_EQ(backend.requestIds.last(), u"request-41"_qs);
    EXPECT_THROW(runTask(coordinator.sendOnce(u"w39"_qs, u"s"_qs)), StateError);
    EXPECT_EQ(backend.requestIds.last(), u"request-40"_qs);
}

TEST(DriverOrderSendCoordinator, RefusesBeforeSending)
{
    FakeBackend backend;
    backend.addWorkOrder(u"cancelled"_qs);
    backend.trips[u"cancelled"_qs].status = u"canceled"_qs;
    backend.addWorkOrder(u"driverless"_qs, u"  "_qs);
    backend.addWorkOrder(u"unplanned"_qs);
    backend.plans.remove(u"unplanned"_qs);
    DriverOrderSendCoordinator coordinator(backend.seams());
    struct Case {
        const char* id;
        const char* code;
    } cases[] = {{"missing", "driver_order_unavailable"}, {"cancelled", "driver_order_unavailable"},
        {"driverless", "driver_select_linked"}, {"unplanned", "saved_route_save_first"}};
    for (const Case& c : cases) {
        try {
            runTask(coordinator.sendOnce(QString::fromLatin1(c.id), u"s"_qs));
            ADD_FAILURE() << c.id << " was sent";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.code)) << c.id;
        }
    }
    EXPECT_EQ(backend.publishes, 0);
}

// A send's reads and publish whose state is the test's own, so that the seams (which end with the
// coordinator) are touched only when the send calls them; each call waits while the gate names it.
QCoro::Task<std::optional<Trip>> gatedTrip(std::shared_ptr<StepGate> gate, QString id)
{
    co_await passStep(gate, u"trip"_qs);
    Trip trip;
    trip.id = id;
    trip.status = u"active"_qs;
    trip.driverId = u"driver-1"_qs;
    co_return trip;
}

QCoro::Task<std::optional<QString>> gatedPlan(std::shared_ptr<StepGate> gate)
{
    co_await passStep(gate, u"plan"_qs);
    co_return std::optional<QString>(u"plan-1"_qs);
}

QCoro::Task<QString> gatedPublish(std::shared_ptr<StepGate> gate)
{
    co_await passStep(gate, u"publish"_qs);
    co_return u"version-1"_qs;
}

struct GatedSeams : DriverOrderSendCoordinator::Seams {
    GatedSeams(std::shared_ptr<StepGate> g, std::shared_ptr<int> f) : gate(std::move(g)), forgets(std::move(f)) {}
    QCoro::Task<std::optional<Trip>> readTrip(QString id) override { return gatedTrip(gate, id); }
    QCoro::Task<std::optional<QString>> savedPlanFingerprint(QString) override { return gatedPlan(gate); }
    Json driverSnapshot(const Trip&) override { return Json::object(); }
    QCoro::Task<QString> publish(QString, QString, QString, Trip, QString, Json) override { return gatedPublish(gate); }
    void forgetTrip(const QString&) override { ++*forgets; }
    QString newRequestId() override { return u"request-1"_qs; }
    std::shared_ptr<StepGate> gate;
    std::shared_ptr<int> forgets;
};

// The account ends, and with it the coordinator and its seams, while a send waits for the work
// order, its plan or the publish; the wait then ends: before the publish the send fails with
// OwnerGoneError, after it the caller gets the version, and nothing of the ended ones is touched.
TEST(DriverOrderSendCoordinator, ASendWhoseCoordinatorEndedWhileItWaitedTouchesNothingOfIt)
{
    const struct {
        const char* step;
        const char* ended;
    } cases[] = {{"trip", "gone"}, {"plan", "gone"}, {"publish", "version-1"}};
    for (const auto& c : cases) {
        auto gate = std::make_shared<StepGate>();
        auto forgets = std::make_shared<int>(0);
        gate->holding = QString::fromLatin1(c.step);
        auto coordinator = std::make_unique<DriverOrderSendCoordinator>(std::make_unique<GatedSeams>(gate, forgets));
        QString ended;
        auto sending = [](QCoro::Task<QString> task, QString* ended) -> QCoro::Task<void> {
            try {
                *ended = co_await std::move(task);
            } catch (const OwnerGoneError&) {
                *ended = u"gone"_qs;
            }
        }(coordinator->sendOnce(u"w1"_qs, u"s"_qs), &ended);
        ASSERT_TRUE(waitUntil([&] { return gate->waiting == 1; })) << c.step;
        coordinator.reset();
        gate->letGo();
        runTask(std::move(sending));
        EXPECT_EQ(ended, QString::fromLatin1(c.ended)) << c.step;
        EXPECT_EQ(*forgets, 0) << c.step << ": the ended seams were told to forget";
    }
}

} // namespace
} // namespace quorvane::testing
