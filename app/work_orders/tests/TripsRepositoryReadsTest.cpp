// The work-order repository's reads against the real local backend: table pages by offset, cursor
// and far end, stop completion with the list state and the dashboard feed, overlapping reloads of
// the list, the invoice procedure and the realtime feed of two companies, and the table search's
// reads by number, dates and statuses.

#include "core/backend/BackendHttpChain.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "testing/CapturedLog.h"
#include "testing/TestSupport.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/records/TripDerivedValues.h"
#include "work_orders/tests/TripsRepositoryFixture.h"

#include <QUuid>

#include <qcoro/qcorotimer.h>

namespace quorvane {
namespace {

using testing::TripsRepositoryTest;
using testing::filledValues;
using testing::runTask;
using testing::waitUntil;

// The reads of work orders by id, and the list's first pages.
bool isReadById(const BackendRequest& request)
{
    return request.method == "GET" && request.url.path() == u"/rest/v1/trips"_qs && request.url.query().contains(u"id=in."_qs);
}
bool isFirstPageRead(const BackendRequest& request)
{
    return request.method == "GET" && request.url.path() == u"/rest/v1/trips"_qs &&
           request.url.query().contains(u"order=created_at"_qs);
}

// A read of 900 ids goes out in chunks of 100, at most four at a time: the fifth is sent as soon
// as the first answer is taken, not once the slowest of the first four is in. The work orders
// come back in the order asked.
TEST_F(TripsRepositoryTest, ReadsByIdKeepFourChunksInFlight)
{
    const Trip first = runTask(repository->createTripWithNumber(filledValues(), u"H-1"_qs));
    const Trip second = runTask(repository->createTripWithNumber(filledValues(), u"H-2"_qs));
    auto held = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()), isReadById);
    const std::unique_ptr<BackendClient> own = testing::newBackendClient(held);
    signIn(*own, companyId);
    TripsRepository reads(*own, encryption.fields, testing::systemClock());
    QList<QString> ids{second.id};
    for (int i = 0; i < 898; ++i)
        ids.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
    ids.append(first.id);

    auto reading = reads.fetchTripsByIds(ids);
    ASSERT_TRUE(waitUntil([&] { return held->sent == 4; }));
    // Time for a fifth that should not go out.
    waitUntil([&] { return held->sent > 4; }, 200);
    EXPECT_EQ(held->sent, 4);
    held->releaseBelow(1);
    ASSERT_TRUE(waitUntil([&] { return held->sent == 5; }));
    EXPECT_EQ(held->inFlight, 4) << "three of the first four are still held";
    held->releaseBelow(9);
    const QList<Trip> trips = runTask(std::move(reading));
    EXPECT_EQ(held->sent, 9);
    ASSERT_EQ(trips.size(), 2);
    EXPECT_EQ(trips.at(0).id, second.id);
    EXPECT_EQ(trips.at(1), runTask(repository->fetchTripsByIds({first.id})).value(0));
}

// A read of 300 work orders over three chunks, the last one decoded in parts: every one once, in
// the asked order, whole, from the load and from the cache.
TEST_F(TripsRepositoryTest, ManyWorkOrdersByIdComeBackWholeInTheAskedOrder)
{
    const Trip model = runTask(repository->createTripWithNumber(filledValues(), u"M-0"_qs));
    seed.exec(u"insert into public.trips select (jsonb_populate_record(t, jsonb_build_object('id', gen_random_uuid(), "
              "'trip_number', 'M-' || g, 'driver_name', t.driver_name || g))).* "
              "from public.trips t, generate_series(1, 299) g where t.id = $1::uuid"_qs,
        nlohmann::json::array({model.id.toStdString()}));
    const nlohmann::json rows = seed.rows(u"select id::text as id from public.trips where company_id = $1::uuid order by md5(id::text)"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    QList<QString> stored;
    for (const auto& row : rows)
        stored.append(QString::fromStdString(row.at("id").get<std::string>()));
    ASSERT_EQ(stored.size(), 300);
    // Asked with unknown ids between and one id twice.
    QList<QString> asked;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        asked.append(stored.at(i));
        if (i % 50 == 0)
            asked.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    asked.append(stored.at(7));

    TripsRepository reads(*client, encryption.fields, testing::systemClock());
    for (const char* pass : {"loaded", "held"}) {
        SCOPED_TRACE(pass);
        const QList<Trip> trips = runTask(reads.fetchTripsByIds(asked));
        ASSERT_EQ(trips.size(), stored.size());
        for (qsizetype i = 0; i < trips.size(); ++i)
            ASSERT_EQ(trips.at(i).id, stored.at(i)) << i;
        for (const qsizetype i : {qsizetype(0), qsizetype(149), qsizetype(150), qsizetype(299)}) {
            TripsRepository single(*client, encryption.fields, testing::systemClock());
            EXPECT_EQ(trips.at(i), runTask(single.fetchTripsByIds({stored.at(i)})).value(0)) << i;
        }
    }
}

// Two reads by id that overlap: the second loads only the work order the first is not already
// loading and takes the others from the first's load. Each gets every work order whole, in its
// own order, and so does a read from the cache after them.
TEST_F(TripsRepositoryTest, OverlappingReadsByIdShareALoadAndEachGetsWholeWorkOrders)
{
    QList<Trip> stored;
    for (const char* number : {"S-1", "S-2", "S-3"})
        stored.append(runTask(repository->createTripWithNumber(filledValues(), QString::fromLatin1(number))));
    auto counting = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()), isReadById);
    counting->releaseBelow(1000);
    const std::unique_ptr<BackendClient> own = testing::newBackendClient(counting);
    signIn(*own, companyId);
    TripsRepository reads(*own, encryption.fields, testing::systemClock());
    // The company and the key known first, so that both reads start their loads at once.
    ASSERT_TRUE(runTask(reads.fetchTrip(stored.at(0).id, true)).has_value());

    auto first = reads.fetchTripsByIds({stored.at(0).id, stored.at(1).id});
    auto second = reads.fetchTripsByIds({stored.at(1).id, stored.at(2).id, u"  "_qs + stored.at(0).id});
    const QList<Trip> one = runTask(std::move(first));
    const QList<Trip> two = runTask(std::move(second));
    EXPECT_EQ(counting->sent, 2) << "the second read loads only the third work order";
    const QList<Trip> cached = runTask(reads.fetchTripsByIds({stored.at(2).id, stored.at(0).id, stored.at(1).id}));
    EXPECT_EQ(counting->sent, 2);

    const auto expectWhole = [&](const QList<Trip>& got, const QList<int>& order, const char* read) {
        ASSERT_EQ(got.size(), order.size()) << read;
        for (qsizetype i = 0; i < got.size(); ++i) {
            TripsRepository single(*client, encryption.fields, testing::systemClock());
            EXPECT_EQ(got.at(i), runTask(single.fetchTripsByIds({stored.at(order.at(i)).id})).value(0)) << read << " " << i;
        }
    };
    expectWhole(one, {0, 1}, "first");
    expectWhole(two, {1, 2, 0}, "second");
    expectWhole(cached, {2, 0, 1}, "cached");
}

// Pages of the table read by offset, after a cursor, and from the far end of a known total give
// the same work orders in the same order, by created time and by number; the first page agrees.
TEST_F(TripsRepositoryTest, TablePagesByOffsetCursorAndFarEndAgree)
{
    const TripSaveValues values = filledValues();
    for (int i = 0; i < 7; ++i)
        runTask(repository->createTripWithNumber(values, u"P-"_qs + QString::number(i)));
    // Two sharing a created time, so that ties are broken by id.
    seed.exec(u"update public.trips set created_at = (select min(created_at) from public.trips where company_id = $1) "
              "where company_id = $1 and trip_number in ('P-3', 'P-4')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const qint64 total = runTask(repository->countTrips());
    ASSERT_EQ(total, 7);
    const auto idsOf = [](const QList<Trip>& trips) {
        QStringList ids;
        for (const Trip& t : trips)
            ids.append(t.id);
        return ids;
    };
    for (const auto& [column, ascending] : {std::pair{u"created_at"_qs, false}, std::pair{u"trip_number"_qs, true},
             std::pair{u"trip_number"_qs, false}}) {
        SCOPED_TRACE(column.toStdString() + (ascending ? " asc" : " desc"));
        const QStringList all = idsOf(runTask(repository->fetchTripPageFromTable(0, 0 + 7, column, ascending)));
        ASSERT_EQ(all.size(), 7);
        QStringList byCursor;
        std::optional<std::pair<QString, QString>> after;
        for (qint64 offset = 0; offset < total; offset += 3) {
            TripTablePageRequest request{.offset = offset, .limit = 3, .column = column, .ascending = ascending, .after = after, .total = std::nullopt};
            const QList<Trip> page = runTask(repository->fetchTripPage(request));
            byCursor += idsOf(page);
            if (!page.isEmpty())
                after = tripTablePageCursor(page.last(), column);
            TripTablePageRequest fromEnd{.offset = offset, .limit = 3, .column = column, .ascending = ascending, .after = std::nullopt, .total = total};
            EXPECT_EQ(idsOf(runTask(repository->fetchTripPage(fromEnd))), all.mid(offset, 3)) << offset;
        }
        EXPECT_EQ(byCursor, all);
    }
    const FirstTripPage first = runTask(repository->fetchFirstTripPage());
    EXPECT_EQ(idsOf(first.trips), idsOf(runTask(repository->fetchTripPageFromTable(0, 7, u"created_at"_qs, false))));
}

// One stop completed moves the work order to in progress, all of them complete it; a stop that
// is not there is refused; a work order without stops is completed as a whole. The paged list and the dashboard feed follow the changes.
TEST_F(TripsRepositoryTest, StopCompletionListStateAndDashboardFeed)
{
    const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
    const Trip one = runTask(repository->setStopCompletion(trip.id, 0, true));
    EXPECT_EQ(one.status, u"in_progress"_qs);
    EXPECT_TRUE(one.activities[0].isCompleted);
    EXPECT_FALSE(one.activities[1].isCompleted);
    EXPECT_TRUE(one.activities[0].completedAt);
    EXPECT_EQ(runTask(repository->setStopCompletion(trip.id, 1, true)).status, u"completed"_qs);
    EXPECT_EQ(runTask(repository->setStopCompletion(trip.id, std::nullopt, false)).status, u"active"_qs);
    try {
        runTask(repository->setStopCompletion(trip.id, 5, true));
        ADD_FAILURE() << "completed a stop that is not there";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"This activity no longer exists. Please reload the work order."_qs);
    }
    // Completing a work order without stops completes it, also one that was in progress.
    TripSaveValues bare = filledValues();
    bare.stops.clear();
    const Trip empty = runTask(repository->createTripWithUniqueNumber(bare));
    EXPECT_EQ(runTask(repository->completeTrip(empty.id)).status, u"completed"_qs);
    seed.exec(u"update public.trips set status = 'in_progress' where id = $1::uuid"_qs, nlohmann::json::array({empty.id.toStdString()}));
    EXPECT_EQ(runTask(repository->completeTrip(empty.id)).status, u"completed"_qs);

    runTask(repository->deleteTrip(empty.id));
    TripListController list(*repository);
    runTask(list.refresh());
    EXPECT_EQ(list.state().items.size(), 1);
    EXPECT_EQ(list.state().totalCount, 1);
    EXPECT_FALSE(list.state().hasMore);
    EXPECT_FALSE(list.state().isLoading);
    list.removeWorkOrder(trip.id);
    list.removeWorkOrder(trip.id);
    EXPECT_TRUE(list.state().items.isEmpty());
    EXPECT_EQ(list.state().totalCount, 0);

    const auto options = runTask(repository->fetchColumnFilterOptions(initialWorkOrderListQuery()));
    EXPECT_FALSE(options.isEmpty());
}

// Of two reloads of the list that overlap, the later one's rows are shown whichever answers first:
// the earlier one read the work order before its stop was completed, and when it answers first it
// ends only once the later one's rows are in.
TEST_F(TripsRepositoryTest, OverlappingReloadsShowTheLaterOnesRows)
{
    for (const bool earlierAnswersFirst : {false, true}) {
        SCOPED_TRACE(earlierAnswersFirst ? "the earlier answers first" : "the later answers first");
        const Trip trip = runTask(repository->createTripWithUniqueNumber(filledValues()));
        auto held = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()), isFirstPageRead);
        const std::unique_ptr<BackendClient> own = testing::newBackendClient(held);
        signIn(*own, companyId);
        TripsRepository reads(*own, encryption.fields, testing::systemClock());
        TripListController list(reads);
        const auto firstStopDone = [&] {
            for (const Trip& listed : list.state().items)
                if (listed.id == trip.id)
                    return listed.activities.value(0).isCompleted;
            ADD_FAILURE() << "the work order is not listed";
            return false;
        };
        auto earlier = list.refresh();
        ASSERT_TRUE(waitUntil([&] { return held->answered.contains(0); }));
        runTask(repository->setStopCompletion(trip.id, 0, true));
        auto later = list.refresh();
        ASSERT_TRUE(waitUntil([&] { return held->answered.contains(1); }));
        if (earlierAnswersFirst) {
            held->releasedAfter.insert(0, 1);
            held->release(0);
            runTask(std::move(earlier));
            EXPECT_TRUE(firstStopDone());
            runTask(std::move(later));
        } else {
            held->release(1);
            runTask(std::move(later));
            EXPECT_TRUE(firstStopDone());
            held->release(0);
            runTask(std::move(earlier));
        }
        EXPECT_TRUE(firstStopDone()) << "the earlier reload's rows came back";
        EXPECT_FALSE(list.state().isLoading);
    }
}

TEST_F(TripsRepositoryTest, InvoiceProcedureCompletesAndAnotherCompanyNeitherReadsNorHears)
{
    auto otherClient = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Transport"_qs);
    signIn(*otherClient, otherCompany);
    TripsRepository other(*otherClient, encryption.fields, testing::systemClock());
    int ownEvents = 0;
    int otherEvents = 0;
    int ready = 0;
    QObject::connect(repository.get(), &TripsRepository::workOrdersChanged, [&] { ++ownEvents; });
    QObject::connect(&other, &TripsRepository::workOrdersChanged, [&] { ++otherEvents; });
    QObject::connect(repository.get(), &TripsRepository::invalidationFeedReady, [&] { ++ready; });
    QObject::connect(&other, &TripsRepository::invalidationFeedReady, [&] { ++ready; });
    repository->openWorkOrderListInvalidationFeed();
    other.openWorkOrderListInvalidationFeed();
    ASSERT_TRUE(waitUntil([&] { return ready == 2; }));

    QList<std::pair<QString, qsizetype>> released;
    repository->setReleaseStopGeofences([&](QString id, QList<TripActivity> stops) -> QCoro::Task<void> {
        released.append({id, stops.size()});
        co_return;
    });
    const Trip created = runTask(repository->createTripWithUniqueNumber(filledValues()));
    ASSERT_TRUE(waitUntil([&] { return ownEvents >= 1; }));
    runTask(repository->completeInvoicedWorkOrders({created.id}));
    EXPECT_TRUE(isTripCompleted(*runTask(repository->fetchTrip(created.id, true))));
    // The completed stops' geofences are released in the background.
    ASSERT_TRUE(waitUntil([&] { return !released.isEmpty(); }));
    EXPECT_EQ(released, (QList<std::pair<QString, qsizetype>>{{created.id, created.activities.size()}}));
    EXPECT_GT(created.activities.size(), 0);

    // A barrier: the other company's own write arrives after anything it could have heard of ours.
    runTask(other.createTripWithUniqueNumber(filledValues()));
    ASSERT_TRUE(waitUntil([&] { return otherEvents >= 1; }));
    EXPECT_EQ(otherEvents, 1);
    EXPECT_EQ(runTask(other.countTrips()), 1);
    EXPECT_FALSE(runTask(other.fetchTrip(created.id, true)));
    EXPECT_TRUE(runTask(other.fetchTripsByIds({created.id})).isEmpty());
    // Another company naming our id completes nothing of ours.
    runTask(other.completeInvoicedWorkOrders({created.id}));
    EXPECT_EQ(seed.value(u"select last_modified_by::text from public.trips where id = $1"_qs,
                  nlohmann::json::array({created.id.toStdString()})),
        userId);
}

// The table search's two reads: by exact number, and by created-date bounds and statuses, read in
// pages of 500 and decrypted.
TEST_F(TripsRepositoryTest, TableSearchReadsByNumberAndByDatesAndStatuses)
{
    const TripSaveValues values = filledValues();
    for (const char* number : {"S-1", "S-2", "S-3"})
        runTask(repository->createTripWithNumber(values, QString::fromLatin1(number)));
    const auto set = [&](const char* number, const char* status, const char* created) {
        seed.exec(u"update public.trips set status = $2, created_at = $3 where company_id = $1 and trip_number = $4"_qs,
                  nlohmann::json::array({companyId.toStdString(), status, created, number}));
    };
    set("S-1", "draft", "2026-11-30T23:59:59Z");
    set("S-2", "completed", "2026-12-01T00:00:00Z");
    set("S-3", "cancelled", "2026-12-05T10:00:00Z");

    const QList<Trip> byNumber = runTask(repository->fetchTripsByTripNumber(u"S-2"_qs));
    ASSERT_EQ(byNumber.size(), 1);
    EXPECT_EQ(byNumber[0].customerName, u"Acme Logistics"_qs) << "decrypted";
    EXPECT_TRUE(runTask(repository->fetchTripsByTripNumber(u"s-2"_qs)).isEmpty());

    const auto numbers = [&](WorkOrderSearchFilters filters, QStringList statuses) {
        QStringList out;
        for (const Trip& trip : runTask(repository->fetchTripsForSearch(companyId, filters, statuses)))
            out << trip.tripNumber;
        return out;
    };
    const auto at = [](const char* iso) { return Instant::parseIso(QString::fromLatin1(iso)).value(); };
    WorkOrderSearchFilters filters;
    EXPECT_EQ(numbers(filters, {}), (QStringList{u"S-3"_qs, u"S-2"_qs, u"S-1"_qs}));
    filters.dateTo = at("2026-12-01T00:00:00Z");
    EXPECT_EQ(numbers(filters, {}), QStringList{u"S-1"_qs}) << "the upper bound is exclusive";
    filters.dateTo.reset();
    filters.dateFrom = at("2026-12-01T00:00:00Z");
    EXPECT_EQ(numbers(filters, {}), (QStringList{u"S-3"_qs, u"S-2"_qs}));
    filters.dateFrom.reset();
    EXPECT_EQ(numbers(filters, {u"draft"_qs, u"active"_qs, u"in_progress"_qs}), QStringList{u"S-1"_qs});
    filters.showOnlyCompleted = true;
    EXPECT_EQ(numbers(filters, {}), QStringList{u"S-2"_qs});
    EXPECT_TRUE(numbers(filters, {u"cancelled"_qs}).isEmpty()) << "the chip with the cancelled filter matches nothing";

    // Exactly 500 matches: a second page comes back empty and all 500 are there.
    seed.exec(u"insert into public.trips (company_id, trip_number, status, created_at) "
              "select $1, 'G-' || g, 'completed', now() - g * interval '1 minute' from generate_series(1, 499) g"_qs,
              nlohmann::json::array({companyId.toStdString()}));
    EXPECT_EQ(runTask(repository->fetchTripsForSearch(companyId, filters)).size(), 500);
}

// The invoice editor's picker: numbers containing the text literally, newest first, at most 10, and
// never another company's work orders even when they match.
TEST_F(TripsRepositoryTest, PickerSearchMatchesLikeCharactersLiterally)
{
    const TripSaveValues values = filledValues();
    const QStringList numbers{u"P%1"_qs, u"P_1"_qs, u"P\\1"_qs, u"PX1"_qs, u"px2"_qs};
    for (const QString& number : numbers)
        runTask(repository->createTripWithNumber(values, number));
    for (int i = 0; i < numbers.size(); ++i)
        seed.exec(u"update public.trips set created_at = now() - ($2 || ' minutes')::interval where company_id = $1 and trip_number = $3"_qs,
            nlohmann::json::array({companyId.toStdString(), std::to_string(i), numbers[i].toStdString()}));
    auto otherClient = testing::newBackendClient();
    signIn(*otherClient, seed.createCompany(u"Other Picker Company"_qs));
    // Its own key store: the other company's key must not replace ours.
    testing::TestEncryption otherEncryption;
    TripsRepository other(*otherClient, otherEncryption.fields, testing::systemClock());
    runTask(other.createTripWithNumber(values, u"P%1-other"_qs));

    const auto found = [&](const QString& text) {
        QStringList out;
        for (const Trip& trip : runTask(repository->searchWorkOrdersByNumber(text)))
            out << trip.tripNumber;
        return out;
    };
    EXPECT_EQ(found(u"%"_qs), QStringList{u"P%1"_qs});
    EXPECT_EQ(found(u" _ "_qs), QStringList{u"P_1"_qs}) << "trimmed";
    EXPECT_EQ(found(u"\\"_qs), QStringList{u"P\\1"_qs});
    EXPECT_EQ(found(u"p"_qs), numbers) << "case ignored, newest first";
    EXPECT_EQ(found(u"P%1-"_qs), QStringList{}) << "the other company's work order is not found";
    const QList<Trip> recent = runTask(repository->searchWorkOrdersByNumber(u"   "_qs));
    EXPECT_EQ(recent.size(), 5) << "blanks list the newest";
    EXPECT_EQ(recent.first().tripNumber, u"P%1"_qs);
    EXPECT_EQ(recent.first().customerName, u"Acme Logistics"_qs) << "decrypted";

    seed.exec(u"insert into public.trips (company_id, trip_number, status, created_at) "
              "select $1, 'PZ-' || g, 'draft', now() + g * interval '1 minute' from generate_series(1, 12) g"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const QList<Trip> newest = runTask(repository->fetchRecentWorkOrders());
    ASSERT_EQ(newest.size(), 10);
    EXPECT_EQ(newest.first().tripNumber, u"PZ-12"_qs);
    EXPECT_EQ(found(u"pz-"_qs).size(), 10);
}

// A running work order whose stop lost its time: the other running ones still come back, and the
// unreadable one is logged once, not at every read.
TEST_F(TripsRepositoryTest, AnActiveWorkOrderThatDoesNotReadHidesNoOther)
{
    const Trip good = runTask(repository->createTripWithUniqueNumber(filledValues()));
    const QString broken = *seed.value(u"insert into public.trips (company_id, trip_number, status, activities) values ($1, 'BROKEN-1', "
                                       "'in_progress', '[{\"stop_id\": \"a\", \"type\": \"loading\", \"timeType\": \"fixed\", "
                                       "\"address\": \"Sofia\"}]'::jsonb) returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    testing::CapturedLog capture;
    const QStringList& logged = capture.lines();
    QList<Trip> first;
    QList<Trip> second;
    try {
        first = runTask(repository->activeTrips());
        second = runTask(repository->activeTrips());
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the running work orders did not read: " << error.what();
    }
    capture.stop();
    for (const QList<Trip>& read : {first, second}) {
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read.first().id, good.id);
    }
    EXPECT_EQ(logged.filter(broken).size(), 1) << logged.join(u'|').toStdString();
}

} // namespace
} // namespace quorvane
