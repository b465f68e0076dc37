// The work-order repository and its controller end with their account (a sign-out, a restart)
// while one of their reads or writes waits for the backend, against the real local backend: the
// answer comes after the end, the caller hears the result or OwnerGoneError, and nothing of the
// ended objects is reached (their hooks and effects stay uncalled, a deletion that had not begun
// deletes nothing).

#include "core/backend/BackendHttpChain.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "work_orders/api/WorkOrderListQuery.h"
#include "work_orders/tests/TripNumbers.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

#include <QCoreApplication>

#include <functional>

namespace quorvane {
namespace {

using testing::RecordingTripEffects;
using testing::TripsRepositoryTest;
using testing::filledValues;
using testing::runTask;
using testing::waitUntil;

using RequestPicker = std::function<bool(const BackendRequest&)>;

RequestPicker requestsTo(QByteArray method, QString path, QString inQuery = {})
{
    return [method = std::move(method), path = std::move(path), inQuery = std::move(inQuery)](const BackendRequest& request) {
        return request.method == method && request.url.path() == path && request.url.query().contains(inQuery);
    };
}

// The calls of the backend's search procedures, whichever version answers.
bool isSearchCall(const BackendRequest& request)
{
    return request.method == "POST" && request.url.path().startsWith(u"/rest/v1/rpc/get_work_order_search"_qs);
}

// What a read answers, in a few words: the numbers of its work orders, or the count it summed.
QCoro::Task<QString> described(QCoro::Task<QList<Trip>> reading)
{
    const QList<Trip> trips = co_await std::move(reading);
    co_return testing::numbersOf(trips).join(u',');
}
QCoro::Task<QString> described(QCoro::Task<FirstTripPage> reading)
{
    const FirstTripPage page = co_await std::move(reading);
    co_return testing::numbersOf(page.trips).join(u',');
}
QCoro::Task<QString> described(QCoro::Task<WorkOrderListPage> reading)
{
    const WorkOrderListPage page = co_await std::move(reading);
    co_return testing::numbersOf(page.rows).join(u',');
}
QCoro::Task<QString> described(QCoro::Task<QList<QString>> reading)
{
    const QList<QString> ids = co_await std::move(reading);
    co_return QStringList(ids).join(u',');
}
QCoro::Task<QString> described(QCoro::Task<WorkOrderListTotals> reading)
{
    const WorkOrderListTotals totals = co_await std::move(reading);
    co_return u"%1 summed"_qs.arg(totals.count);
}

// "gone" for OwnerGoneError, the text of any other failure, else what `described` made of it.
QString outcomeOf(QCoro::Task<QString> task)
{
    try {
        return runTask(std::move(task));
    } catch (const OwnerGoneError&) {
        return u"gone"_qs;
    } catch (const std::exception& error) {
        return u"failed: "_qs + QString::fromUtf8(error.what());
    }
}

class TripsRepositoryAccountEndTest : public TripsRepositoryTest {
protected:
    // A client of the signed-in dispatcher whose requests `picked` chooses are held.
    std::unique_ptr<BackendClient> heldClient(const RequestPicker& picked)
    {
        held = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()), picked);
        std::unique_ptr<BackendClient> own = testing::newBackendClient(held);
        signIn(*own, companyId);
        return own;
    }

    // Waits until the first held request has its answer, ends what `end` ends, then lets every
    // answer go and waits until they are all handed on.
    void endWhileTheAnswerIsHeld(const std::function<void()>& end)
    {
        ASSERT_TRUE(waitUntil([&] { return held->answered.contains(0); }, 15000)) << "nothing was held";
        end();
        held->releaseBelow(1 << 20);
    }

    void letTheRestEnd()
    {
        ASSERT_TRUE(waitUntil([&] { return held->inFlight == 0; }, 15000));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    std::shared_ptr<testing::HeldHttpClient> held;
};

// Each read, its repository ended while the answer of the request it waits for is held: the
// caller hears either the read's own answer or OwnerGoneError, never another failure (nor a
// crash, which the sanitizer build shows when the read resumes in the ended repository).
TEST_F(TripsRepositoryAccountEndTest, aReadWhoseRepositoryEndedWhileItWaitedAnswersOrEndsAsGone)
{
    const Trip stored = runTask(repository->createTripWithNumber(filledValues(), u"E-1"_qs));
    const Instant now = Instant::nowUtc();
    const Instant decemberFirst = *Instant::parseIso(u"2026-12-01T00:00:00Z"_qs);
    const Instant januaryFirst = *Instant::parseIso(u"2027-01-01T00:00:00Z"_qs);
    const QString trips = u"/rest/v1/trips"_qs;
    const QString listProcedure = u"/rest/v1/rpc/get_work_order_list_page_v3"_qs;
    const QString idsProcedure = u"/rest/v1/rpc/get_work_order_list_ids"_qs;
    WorkOrderListQuery searched = initialWorkOrderListQuery();
    searched.search.searchQuery = u"acme"_qs;
    WorkOrderListQuery sortedByCustomer = initialWorkOrderListQuery();
    sortedByCustomer.table.sortColumn = u"customer"_qs;
    struct Read {
        const char* name;
        RequestPicker held;
        std::function<QCoro::Task<QString>(TripsRepository&)> start;
        // What the read answers while its repository lives.
        QString answer;
    };
    const QList<Read> reads{
        {"by id", requestsTo("GET", trips, u"id=in."_qs),
            [&](TripsRepository& r) { return described(r.fetchTripsByIds({stored.id})); }, u"E-1"_qs},
        {"by id, the company still being looked up", requestsTo("GET", u"/rest/v1/company_members"_qs),
            [&](TripsRepository& r) { return described(r.fetchTripsByIds({stored.id})); }, u"E-1"_qs},
        {"the finance rows by id", requestsTo("GET", trips, u"id=in."_qs),
            [&](TripsRepository& r) { return described(r.fetchFinanceTripsByIds({stored.id})); }, u"E-1"_qs},
        {"the first page", requestsTo("GET", trips, u"order=created_at"_qs),
            [&](TripsRepository& r) { return described(r.fetchFirstTripPage()); }, u"E-1"_qs},
        {"the active ones", requestsTo("GET", trips, u"status=in."_qs),
            [&](TripsRepository& r) { return described(r.activeTrips()); }, u"E-1"_qs},
        {"the table's page", requestsTo("POST", listProcedure),
            [&](TripsRepository& r) { return described(r.fetchWorkOrderListPage(initialWorkOrderListQuery())); }, u"E-1"_qs},
        {"the table's page of a search", isSearchCall,
            [&](TripsRepository& r) { return described(r.fetchWorkOrderListPage(searched)); }, u"E-1"_qs},
        {"the table's page sorted by an envelope's cell, its order still read",
            requestsTo("POST", u"/rest/v1/rpc/get_work_order_sort_token_sources"_qs),
            [&](TripsRepository& r) { return described(r.fetchWorkOrderListPage(sortedByCustomer)); }, u"E-1"_qs},
        {"every matching id", requestsTo("POST", idsProcedure),
            [&](TripsRepository& r) { return described(r.fetchMatchingTripIds(initialWorkOrderListQuery())); }, stored.id},
        {"the table's totals", requestsTo("POST", listProcedure),
            [&](TripsRepository& r) { return described(r.fetchWorkOrderListTotals(initialWorkOrderListQuery())); },
            u"1 summed"_qs},
        {"the dispatch window", requestsTo("GET", u"/rest/v1/trips_dispatch"_qs),
            [&](TripsRepository& r) { return described(r.fetchDispatchWindow(companyId, decemberFirst, januaryFirst)); },
            u"E-1"_qs},
        {"the work orders of a period, in ranges of ids", requestsTo("GET", u"/rest/v1/trips_dispatch"_qs),
            [&](TripsRepository& r) {
                return described(r.fetchTripsFirstStopWithin(now.addSecs(86400), Instant::fromUtcMicros(0),
                    QDate(2026, 12, 1), QDate(2026, 12, 31)));
            },
            u"E-1"_qs},
    };
    for (const Read& read : reads) {
        SCOPED_TRACE(read.name);
        const std::unique_ptr<BackendClient> own = heldClient(read.held);
        {
            // The same read while the repository lives: what it answers, and that it is held.
            held->releaseBelow(1 << 20);
            TripsRepository living(*own, encryption.fields, testing::systemClock());
            EXPECT_EQ(outcomeOf(read.start(living)), read.answer);
            ASSERT_GT(held->sent, 0) << "the read sent no request that is held";
        }
        held->sent = 0;
        held->releaseBelow(0);
        held->answered.clear();
        auto ending = std::make_unique<TripsRepository>(*own, encryption.fields, testing::systemClock());
        QCoro::Task<QString> reading = read.start(*ending);
        endWhileTheAnswerIsHeld([&] { ending.reset(); });
        const QString outcome = outcomeOf(std::move(reading));
        EXPECT_TRUE(outcome == u"gone"_qs || outcome == read.answer) << outcome.toStdString();
        letTheRestEnd();
    }
}

// A dispatch window read that joined a load begun before the cache was reset waits for it and
// then loads afresh; when its repository ended meanwhile it ends as gone, and nothing is loaded
// through the ended repository.
TEST_F(TripsRepositoryAccountEndTest, aWindowLoadedAfreshAfterItsRepositoryEndedEndsAsGone)
{
    runTask(repository->createTripWithNumber(filledValues(), u"E-1"_qs));
    const Instant decemberFirst = *Instant::parseIso(u"2026-12-01T00:00:00Z"_qs);
    const Instant januaryFirst = *Instant::parseIso(u"2027-01-01T00:00:00Z"_qs);
    const std::unique_ptr<BackendClient> own = heldClient(requestsTo("GET", u"/rest/v1/trips_dispatch"_qs));
    held->releaseBelow(0);
    auto ending = std::make_unique<TripsRepository>(*own, encryption.fields, testing::systemClock());
    QCoro::Task<QString> first = described(ending->fetchDispatchWindow(companyId, decemberFirst, januaryFirst));
    ASSERT_TRUE(waitUntil([&] { return held->answered.contains(0); }, 15000)) << "nothing was held";
    ending->clearDispatchWindowCache();
    QCoro::Task<QString> second = described(ending->fetchDispatchWindow(companyId, decemberFirst, januaryFirst));
    ending.reset();
    held->releaseBelow(1 << 20);
    const QString firstOutcome = outcomeOf(std::move(first));
    EXPECT_TRUE(firstOutcome == u"gone"_qs || firstOutcome == u"E-1"_qs) << firstOutcome.toStdString();
    EXPECT_EQ(outcomeOf(std::move(second)), u"gone"_qs);
    EXPECT_EQ(held->sent, 1) << "the window was loaded again after its repository ended";
    letTheRestEnd();
}

// A write whose repository ended while the backend stored it: the caller gets the stored work
// order, and the hooks of the ended repository (the address book's after-save, the geofences'
// deactivation) are not called; while the repository lives each is called once.
TEST_F(TripsRepositoryAccountEndTest, aWriteStoredAfterItsRepositoryEndedAnswersAndCallsNoHook)
{
    const Trip existing = runTask(repository->createTripWithNumber(filledValues(), u"W-0"_qs));
    // The new work order of each pass has a number of its own.
    const auto newNumber = [](bool ended) { return ended ? u"W-2"_qs : u"W-1"_qs; };
    struct Write {
        const char* name;
        RequestPicker held;
        std::function<QCoro::Task<Trip>(TripsRepository&, bool ended)> start;
        std::function<QString(bool ended)> number;
        QString status;
    };
    const QList<Write> writes{
        {"a new work order", requestsTo("POST", u"/rest/v1/trips"_qs),
            [&](TripsRepository& r, bool ended) { return r.createTripWithNumber(filledValues(), newNumber(ended)); },
            newNumber, u"active"_qs},
        {"a completed status", requestsTo("PATCH", u"/rest/v1/trips"_qs),
            [&](TripsRepository& r, bool) { return r.updateTripStatus(existing.id, u"completed"_qs); },
            [](bool) { return u"W-0"_qs; }, u"completed"_qs},
    };
    for (const Write& write : writes) {
        for (const bool ended : {false, true}) {
            SCOPED_TRACE(std::string(write.name) + (ended ? ", repository ended" : ", repository alive"));
            const std::unique_ptr<BackendClient> own = heldClient(write.held);
            int hooksCalled = 0;
            auto writing = std::make_unique<TripsRepository>(*own, encryption.fields, testing::systemClock());
            writing->setAfterSave([&hooksCalled](const Trip&) { ++hooksCalled; });
            writing->setDeactivateTripGeofences([&hooksCalled](Trip) -> QCoro::Task<void> {
                ++hooksCalled;
                co_return;
            });
            QCoro::Task<Trip> storing = write.start(*writing, ended);
            endWhileTheAnswerIsHeld([&] {
                if (ended)
                    writing.reset();
            });
            const Trip trip = runTask(std::move(storing));
            EXPECT_EQ(trip.tripNumber, write.number(ended));
            EXPECT_EQ(trip.status, write.status);
            EXPECT_EQ(hooksCalled, ended ? 0 : 1);
            EXPECT_EQ(seed.value(u"select status from public.trips where id = $1::uuid"_qs,
                          nlohmann::json::array({trip.id.toStdString()})),
                write.status);
            letTheRestEnd();
        }
    }
}

// A deletion overtaken by its account's end before it began (the company was still being looked
// up): it ends with OwnerGoneError, releases nothing and deletes nothing.
TEST_F(TripsRepositoryAccountEndTest, aDeletionTheAccountsEndOvertookDeletesNothing)
{
    const Trip kept = runTask(repository->createTripWithNumber(filledValues(), u"D-1"_qs));
    const std::unique_ptr<BackendClient> own = heldClient(requestsTo("GET", u"/rest/v1/company_members"_qs));
    auto deleting = std::make_unique<TripsRepository>(*own, encryption.fields, testing::systemClock());
    int released = 0;
    deleting->setBeforeDelete([&released](QString) -> QCoro::Task<void> {
        ++released;
        co_return;
    });
    QCoro::Task<bool> deletion = deleting->deleteTrip(kept.id);
    endWhileTheAnswerIsHeld([&] { deleting.reset(); });
    EXPECT_THROW(runTask(std::move(deletion)), OwnerGoneError);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.trips where id = $1::uuid"_qs,
                  nlohmann::json::array({kept.id.toStdString()})),
        u"1"_qs);
    letTheRestEnd();
}

// The controller of a screen that changes a work order, ended with its account while its save
// was stored: the caller gets the saved work order, and the lists and views (its effects) hear
// nothing; while the controller lives they get the saved copy.
TEST_F(TripsRepositoryAccountEndTest, aControllerEndedWhileItsSaveWasStoredLeavesTheListsAlone)
{
    const Trip opened = runTask(repository->createTripWithNumber(filledValues(), u"C-1"_qs));
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "the account ended" : "the account lives");
        const std::unique_ptr<BackendClient> own = heldClient(requestsTo("PATCH", u"/rest/v1/trips"_qs));
        auto trips = std::make_unique<TripsRepository>(*own, encryption.fields, testing::systemClock());
        const auto effects = std::make_shared<RecordingTripEffects>();
        auto controller = std::make_unique<TripController>(*trips, effects);
        const Trip current = *runTask(trips->fetchTrip(opened.id, true));
        TripSaveValues values = filledValues();
        values.driverName = ended ? u"Georgi"_qs : u"Stoyan"_qs;
        QCoro::Task<Trip> saving = controller->updateTrip(values, opened.id, u"C-1"_qs, current.updatedAt);
        endWhileTheAnswerIsHeld([&] {
            if (!ended)
                return;
            // The account's container ends what it made: the controller, then the repository.
            controller.reset();
            trips.reset();
        });
        const Trip saved = runTask(std::move(saving));
        EXPECT_EQ(saved.driverName, values.driverName);
        EXPECT_EQ(effects->inLists.size(), ended ? 0 : 1);
        letTheRestEnd();
    }
}

} // namespace
} // namespace quorvane
