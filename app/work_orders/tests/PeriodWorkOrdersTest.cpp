// The transport hub's period on the real local backend: its work orders and its figures are those
// the window rule and the first-stop rule give when applied to the company's whole rows, for work
// orders created long before the period, changed or due within the look-back, starting on the
// period's edges, without stops, cancelled, or created after the period's months.

#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/BackendErrors.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/SignalWait.h"
#include "core/util/DateRangePresets.h"
#include "work_orders/hub/DistanceInsights.h"
#include "work_orders/hub/TransportDashboardSnapshot.h"
#include "work_orders/api/OwnWorkOrderWrites.h"
#include "work_orders/api/TripGpsActualsSeams.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/hub/TransportHubDataProviders.h"
#include "work_orders/lists/TransportHubProviders.h"
#include "work_orders/lists/TransportPeriodRules.h"
#include "work_orders/records/TripDerivedValues.h"
#include "testing/LocalTimeZone.h"
#include "testing/WaitUntil.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/tests/CompanyTrips.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <algorithm>

namespace quorvane::testing {
namespace {

Instant sofia(const char* text)
{
    return Instant::fromLocalMicros(Instant::parseIso(QString::fromLatin1(text))->microsSinceEpoch());
}

// A work order as stored: its creation, last change and expected completion, its stops' times
// (wall-clock texts, in the order stored) and its status.
struct StoredOrder {
    const char* number;
    const char* created;
    const char* updated;
    const char* due;
    std::vector<const char*> stops;
    const char* status = "active";
};

// November 2026 as the hub's period; the look-back then starts 90 days before 1 November.
const std::vector<StoredOrder> kOrders = {
    {"P-1", "2026-10-01T09:00:00", "2026-10-01T09:00:00", nullptr, {"2026-11-10T08:00:00", "2026-11-11T08:00:00"}},
    // Created and last changed before the look-back; due in the period, so the window keeps it.
    {"P-2", "2026-05-01T09:00:00", "2026-05-01T09:00:00", "2026-11-20T18:00:00", {"2026-11-15T08:00:00"}},
    // The same without a due time: the window leaves it out although its stops are in the period.
    {"P-3", "2026-05-01T09:00:00", "2026-05-01T09:00:00", nullptr, {"2026-11-15T08:00:00"}},
    // Changed within the look-back, first stop in the period's last half hour.
    {"P-4", "2026-07-01T09:00:00", "2026-09-01T09:00:00", nullptr, {"2026-11-30T23:30:00", "2026-12-02T10:00:00"}},
    {"P-5", "2026-10-20T09:00:00", "2026-10-20T09:00:00", nullptr, {"2026-10-31T23:30:00", "2026-11-02T10:00:00"}},
    {"P-6", "2026-10-20T09:00:00", "2026-10-20T09:00:00", nullptr, {"2026-11-01T00:00:00"}},
    {"P-7", "2026-10-20T09:00:00", "2026-10-20T09:00:00", nullptr, {"2026-12-01T00:00:00"}},
    // Without stops: its creation is its first stop time.
    {"P-8", "2026-11-05T09:00:00", "2026-11-05T09:00:00", nullptr, {}},
    {"P-9", "2026-10-20T09:00:00", "2026-10-20T09:00:00", nullptr, {"2026-11-10T08:00:00"}, "cancelled"},
    {"P-10", "2026-10-20T09:00:00", "2026-10-20T09:00:00", nullptr, {"2026-11-10T08:00:00"}, " Cancelled "},
    // Stops stored out of order: the earliest decides, wherever it stands.
    {"P-11", "2026-10-20T09:00:00", "2026-10-20T09:00:00", nullptr, {"2026-11-05T08:00:00", "2026-10-25T08:00:00"}},
    {"P-12", "2026-10-20T09:00:00", "2026-10-20T09:00:00", nullptr, {"2026-11-20T08:00:00", "2026-11-02T08:00:00"}},
    {"P-13", "2026-11-25T09:00:00", "2026-11-25T09:00:00", nullptr, {"2026-12-03T08:00:00"}},
    // Created after the period's months: out, whatever its stops say.
    {"P-14", "2026-12-02T09:00:00", "2026-12-02T09:00:00", nullptr, {"2026-11-20T08:00:00"}},
    {"P-15", "2026-11-28T09:00:00", "2026-11-28T09:00:00", nullptr, {"2026-11-29T22:00:00"}, "completed"},
    // Without stops, created late in the evening: the database reckons its day in Sofia, which
    // may already be the next day here.
    {"P-16", "2026-11-29T22:30:00", "2026-11-29T22:30:00", nullptr, {}},
};

class PeriodWorkOrdersTest : public WorkOrderListPagesTest {
protected:
    void SetUp() override
    {
        WorkOrderListPagesTest::SetUp();
        // One saved work order gives the stored form of a stop and a price; the others are
        // written as rows beside it, their times set as given (an insert keeps them).
        TripSaveValues values = valuesFor("Acme Logistics", "2027-06-01T08:00:00", "CB 1111 AA");
        PricingConfiguration pricing;
        pricing.clientPrice = 400;
        pricing.currency = u"EUR"_qs;
        values.pricingConfiguration = pricing;
        const Trip model = runTask(repository->createTripWithNumber(values, u"MODEL"_qs));
        const nlohmann::json stops = nlohmann::json::parse(
            seed.value(u"select activities::text from public.trips where id = $1"_qs, nlohmann::json::array({model.id.toStdString()}))
                .value_or(u"[]"_qs)
                .toStdString());
        m_modelId = model.id;
        m_modelStops = stops;
        for (const StoredOrder& order : kOrders)
            store(order);
        repository->invalidateAll();
        openAccount();
    }

    // A row beside the model with the order's times (wall-clock texts, stored as the machine's
    // zone reads them) and stops.
    void store(const StoredOrder& order)
    {
        nlohmann::json activities = nlohmann::json::array();
        for (size_t i = 0; i < order.stops.size(); ++i) {
            nlohmann::json stop = m_modelStops.at(i == 0 ? 0 : 1);
            stop[stop.contains("stopId") ? "stopId" : "stop_id"] = "s" + std::to_string(i);
            stop["dateTime"] = order.stops[i];
            activities.push_back(stop);
        }
        const auto at = [](const char* text) {
            return text ? nlohmann::json(sofia(text).toIsoUtc().toStdString()) : nlohmann::json(nullptr);
        };
        seed.exec(u"insert into public.trips (id, company_id, trip_number, customer_name, truck_plate_number, "
                  "pricing_configuration, status, activities, total_distance, actual_distance, actual_distance_source, "
                  "created_at, updated_at, estimated_completion) "
                  "select gen_random_uuid(), company_id, $2, customer_name, truck_plate_number, pricing_configuration, $3, "
                  "$4::jsonb, 250000, 260000, 'manual', $5::timestamptz, $6::timestamptz, $7::timestamptz "
                  "from public.trips where id = $1"_qs,
            nlohmann::json::array({m_modelId.toStdString(), order.number, order.status, activities.dump(), at(order.created),
                at(order.updated), at(order.due)}));
    }

    // The period's work orders by the rules alone, over every row of the company read whole: the
    // window (created before the month after the period, created, changed or due from the
    // look-back on), then the first stop time within the period, then not cancelled; in id order.
    QList<Trip> expectedFromWholeRows(const DateTimeRange& range)
    {
        const QDate first = dayOf(range.start);
        const QDate last = dayOf(range.end);
        const DateTimeRange months{localMidnight(QDate(first.year(), first.month(), 1)),
            localMidnight(QDate(last.year(), last.month(), last.daysInMonth()))};
        const Instant before = localMidnight(QDate(last.year(), last.month(), 1).addMonths(1));
        const Instant since = periodLookBackStart(months);
        QList<Trip> window;
        for (const Trip& trip : testing::companyTrips(*repository)) {
            const bool changed = !(trip.createdAt < since) || !(trip.updatedAt < since)
                                 || (trip.estimatedCompletion && !(*trip.estimatedCompletion < since));
            if (trip.createdAt < before && changed)
                window.append(trip);
        }
        QList<Trip> kept;
        for (const Trip& trip : takeWorkOrdersInRange(window, range))
            if (trip.status.trimmed().compare(u"cancelled"_qs, Qt::CaseInsensitive) != 0)
                kept.append(trip);
        std::sort(kept.begin(), kept.end(), [](const Trip& a, const Trip& b) { return a.id < b.id; });
        return kept;
    }

private:
    QString m_modelId;
    nlohmann::json m_modelStops;
};

// Which work orders a period holds, for periods of whole days, of parts of days and longer than
// the look-back's 90 days.
TEST_F(PeriodWorkOrdersTest, PeriodHoldsWhatTheRulesGiveOverTheWholeRows)
{
    const struct {
        const char* name;
        DateTimeRange range;
        QStringList numbers;
    } cases[] = {
        {"November as whole days", {localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))},
            {u"P-1"_qs, u"P-12"_qs, u"P-15"_qs, u"P-16"_qs, u"P-2"_qs, u"P-4"_qs, u"P-6"_qs, u"P-8"_qs}},
        {"from a morning to a late evening", {sofia("2026-11-02T09:00:00"), sofia("2026-11-29T23:00:00")},
            {u"P-1"_qs, u"P-15"_qs, u"P-16"_qs, u"P-2"_qs, u"P-8"_qs}},
        {"August to November, beyond the look-back", {localMidnight(QDate(2026, 8, 1)), localMidnight(QDate(2026, 11, 30))},
            {u"P-1"_qs, u"P-11"_qs, u"P-12"_qs, u"P-15"_qs, u"P-16"_qs, u"P-2"_qs, u"P-3"_qs, u"P-4"_qs, u"P-5"_qs, u"P-6"_qs, u"P-8"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Trip> expected = expectedFromWholeRows(c.range);
        QStringList expectedNumbers = numbersOf(expected);
        expectedNumbers.sort();
        // The fixture's table of what the rules give, so that the rules' own reading is checked too.
        EXPECT_EQ(expectedNumbers, c.numbers);
        const QList<Trip> read = runTask(readFuture(*account, periodWorkOrdersProvider(c.range)));
        EXPECT_EQ(numbersOf(read), numbersOf(expected));
        ASSERT_EQ(read.size(), expected.size());
        for (qsizetype i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i].activities, expected[i].activities) << read[i].tripNumber.toStdString();
            EXPECT_EQ(read[i].pricingConfiguration, expected[i].pricingConfiguration);
            EXPECT_EQ(read[i].actualDistance, expected[i].actualDistance);
        }
    }
}

// The period's window opens and closes at Bulgarian midnights on any computer: an order created
// in the first hours of December in Bulgaria is not November's, one changed in the first hours of
// the look-back's first day is.
TEST_F(PeriodWorkOrdersTest, ThePeriodsWindowIsBoundedByBulgarianMidnightsOnAnyComputer)
{
    {
        const LocalTimeZone office("Europe/Sofia");
        store({"P-17", "2026-12-01T01:00:00", "2026-12-01T01:00:00", nullptr, {"2026-11-20T08:00:00"}});
        store({"P-18", "2026-08-03T01:00:00", "2026-08-03T01:00:00", nullptr, {"2026-11-20T08:00:00"}});
    }
    const DateTimeRange november{localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))};
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const LocalTimeZone machine(zone);
        QStringList numbers = numbersOf(runTask(readPeriodWorkOrdersKept(*account, november, {})));
        numbers.sort();
        EXPECT_EQ(numbers, (QStringList{u"P-1"_qs, u"P-12"_qs, u"P-15"_qs, u"P-16"_qs, u"P-18"_qs, u"P-2"_qs, u"P-4"_qs,
                               u"P-6"_qs, u"P-8"_qs}));
    }
}

// The dashboard's figures of the period are those built from the whole rows.
TEST_F(PeriodWorkOrdersTest, DashboardFiguresEqualThoseOfTheWholeRows)
{
    const DateTimeRange november{localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))};
    const TransportDashboardSnapshot snapshot = runTask(readFuture(*account, transportDashboardSnapshotProvider(november)));
    const QList<Trip> expected = expectedFromWholeRows(november);
    const Instant now = systemClock().now();

    const QList<CustomerRevenueEntry> revenue = buildCustomerRevenue(expected, u"EUR"_qs);
    ASSERT_EQ(snapshot.customerRevenue.size(), revenue.size());
    for (qsizetype i = 0; i < revenue.size(); ++i) {
        EXPECT_EQ(snapshot.customerRevenue[i].customerName, revenue[i].customerName);
        EXPECT_DOUBLE_EQ(snapshot.customerRevenue[i].revenue, revenue[i].revenue);
    }
    ASSERT_FALSE(revenue.isEmpty());
    EXPECT_DOUBLE_EQ(revenue.first().revenue, 400.0 * expected.size());

    const QList<TransportAttentionItem> attention = buildAttentionItems(expected, now);
    ASSERT_EQ(snapshot.attentionItems.size(), attention.size());
    for (qsizetype i = 0; i < attention.size(); ++i) {
        EXPECT_EQ(snapshot.attentionItems[i].kind, attention[i].kind);
        EXPECT_EQ(snapshot.attentionItems[i].trip.id, attention[i].trip.id);
    }
    const QList<TripActivity> upcoming = buildUpcomingStops(expected, now);
    EXPECT_EQ(snapshot.upcomingStops, upcoming);

    QHash<QString, TripActualDistanceResult> stored;
    for (const Trip& trip : expected) {
        if (const std::optional<TripActualDistanceResult> result = storedGpsOdometer(trip))
            stored.insert(trip.id, *result);
    }
    const QList<TripDistanceVariance> distances = buildDistanceVarianceRows(expected, stored);
    ASSERT_EQ(snapshot.distanceRows.size(), distances.size());
    for (qsizetype i = 0; i < distances.size(); ++i) {
        EXPECT_EQ(snapshot.distanceRows[i].trip.id, distances[i].trip.id);
        EXPECT_DOUBLE_EQ(snapshot.distanceRows[i].plannedKm, distances[i].plannedKm);
        EXPECT_EQ(snapshot.distanceRows[i].actualKm, distances[i].actualKm);
        EXPECT_EQ(snapshot.distanceRows[i].firstStopAt, distances[i].firstStopAt);
    }
    EXPECT_EQ(distances.size(), expected.size());
}

// A read of the period's work orders that fails fails the dashboards' figures with its error and
// is reported to the diagnostics as a warning of the transport dashboard.
TEST_F(PeriodWorkOrdersTest, AFailedReadOfThePeriodsWorkOrdersFailsTheFiguresAndIsReported)
{
    // A repository over a client nobody signed in to refuses every read.
    const std::unique_ptr<BackendClient> signedOut = newBackendClient();
    EncryptionService noKey;
    FieldEncryption locked(noKey);
    TripsRepository refusing(*signedOut, locked, clock);
    // The reporter delivers through the signed-in user's client, as the application's does.
    AppErrorReporter reporter(clock);
    const std::optional<QString> user = client->auth().currentUser() ? std::optional(client->auth().currentUser()->id) : std::nullopt;
    ASSERT_TRUE(user);
    reporter.setCurrentUserSource([user] { return user; });
    std::optional<QString> delivered;
    reporter.setDeliverySink([this, &delivered](Json event) -> QCoro::Task<void> {
        co_await recordAppDiagnostic(*client, event);
        delivered = QString::fromStdString(event.value("id", ""));
    });
    openAccount({tripsRepositoryProvider.overrideWithValue(std::shared_ptr<TripsRepository>(&refusing, [](TripsRepository*) {}))},
        {appErrorReporterProvider.overrideWithValue(std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {}))});
    const DateTimeRange november{localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))};
    EXPECT_ANY_THROW(runTask(readFuture(*account, transportDistanceSnapshotProvider(november))));
    ASSERT_TRUE(waitUntil([&] { return !reporter.recentEvents().isEmpty(); }));
    const Json& event = reporter.recentEvents().first();
    EXPECT_EQ(event.value("feature", ""), "transport_dashboard");
    EXPECT_EQ(event.value("operation", ""), "load_operational_work_orders");
    EXPECT_EQ(event.value("severity", ""), "warning");
    // The period's bounds travel as the event's context and are stored with it.
    const Json bounds{{"range_start", november.start.toIsoUtc()}, {"range_end", november.end.toIsoUtc()}};
    EXPECT_EQ(event.value("context", Json()), bounds) << event.dump();
    ASSERT_TRUE(waitUntil([&] { return delivered.has_value(); }));
    const std::optional<QString> stored = seed.value(
        u"select context::text from public.app_diagnostics where event_id = $1::uuid"_qs, nlohmann::json::array({delivered->toStdString()}));
    ASSERT_TRUE(stored);
    EXPECT_EQ(nlohmann::json::parse(stored->toStdString()), nlohmann::json::parse(dumpJson(bounds).toStdString()));
    account.reset();
    app.reset();
}

// The live GPS distances of a period: a failed resolution is told to the diagnostics and shows
// none; a resolved one hands the period's work orders and their results on for their routes, whose
// failure of one work order is told as well.
TEST_F(PeriodWorkOrdersTest, LiveGpsDistancesTellAFailureAndStoreTheRoutesAfterTheirResults)
{
    AppErrorReporter reporter(clock);
    openAccount({}, {appErrorReporterProvider.overrideWithValue(std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {}))});
    const DateTimeRange november{localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))};
    bool refuse = true;
    QList<QString> watched;
    QList<QString> synced;
    qsizetype syncedResults = -1;
    TripGpsActualsSource& source = account->read(tripGpsActualsSourceProvider);
    source.watch = [&](ProviderContainer&, QList<QString> ids) -> QCoro::Task<QHash<QString, TripActualDistanceResult>> {
        watched = ids;
        if (refuse)
            throw std::runtime_error("provider down");
        co_return QHash<QString, TripActualDistanceResult>{
            {ids.first(), TripActualDistanceResult{TripActualDistanceStatus::available, 812500.0}}};
    };
    source.syncCompletedTracks = [&](ProviderContainer&, QList<Trip> trips, QHash<QString, TripActualDistanceResult> results,
                                     std::function<void(const QString&, std::exception_ptr)> failed) -> QCoro::Task<void> {
        for (const Trip& trip : trips)
            synced.append(trip.id);
        syncedResults = results.size();
        failed(trips.first().id, std::make_exception_ptr(std::runtime_error("track unavailable")));
        co_return;
    };
    const auto operations = [&] {
        QList<std::string> found;
        for (const Json& event : reporter.recentEvents())
            found.append(event.value("operation", ""));
        return found;
    };

    EXPECT_TRUE(runTask(readFuture(*account, tripActualDistancesProvider(november))).isEmpty());
    ASSERT_FALSE(watched.isEmpty()) << "the period has work orders";
    ASSERT_TRUE(waitUntil([&] { return operations().contains("resolve_live_gps_actual_distances"); }));
    EXPECT_TRUE(synced.isEmpty()) << "no routes without results";
    const Json bounds{{"range_start", november.start.toIsoUtc()}, {"range_end", november.end.toIsoUtc()}};
    Json counted = bounds;
    counted["work_order_count"] = watched.size();
    EXPECT_EQ(reporter.recentEvents().first().value("context", Json()), counted) << "the bounds and the count";

    refuse = false;
    account->invalidate(tripActualDistancesProvider(november));
    const QHash<QString, TripActualDistanceResult> live = runTask(readFuture(*account, tripActualDistancesProvider(november)));
    EXPECT_EQ(live.value(watched.first()).actual_distance_meters.value_or(-1), 812500.0) << "the result over the stored distance";
    ASSERT_TRUE(waitUntil([&] { return operations().contains("sync_completed_gps_tracks"); }));
    // The completed ones: only those have a route to store.
    QList<QString> completed;
    for (const Trip& trip : expectedFromWholeRows(november)) {
        if (isTripCompleted(trip))
            completed.append(trip.id);
    }
    ASSERT_FALSE(completed.isEmpty());
    EXPECT_EQ(synced, completed);
    EXPECT_EQ(syncedResults, 1);
    const Json& event = reporter.recentEvents().last();
    EXPECT_EQ(event.value("feature", ""), "transport_dashboard");
    EXPECT_EQ(event.value("severity", ""), "warning");
    EXPECT_EQ(reporter.recentEvents().first().value("operation", ""), "sync_completed_gps_tracks");
    EXPECT_EQ(reporter.recentEvents().first().value("context", Json()), bounds) << "the bounds only";
    account.reset();
    app.reset();
}

// The live GPS distances of a period as they come: the stored distances first, then each result
// as it finishes, the map loading until the last; the period is read again an hour after the
// results came, not an hour after the read began.
TEST_F(PeriodWorkOrdersTest, LiveGpsDistancesShowTheStoredOnesThenEachResultAndAreReadAgainAnHourAfterThem)
{
    containersClock = &clock;
    openAccount();
    const DateTimeRange november{localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))};
    QObject gate;
    int streams = 0;
    int stoppedStreams = 0;
    bool firstTold = false;
    QList<QString> streamed;
    TripGpsActualsSource& source = account->read(tripGpsActualsSourceProvider);
    source.watch = [](ProviderContainer&, QList<QString>) -> QCoro::Task<QHash<QString, TripActualDistanceResult>> {
        throw std::logic_error("the whole map is not asked for when the results can stream");
        co_return {};
    };
    source.stream = [&](ProviderContainer&, QList<QString> ids,
                        TripActualsProgress progress) -> QCoro::Task<QHash<QString, TripActualDistanceResult>> {
        ++streams;
        streamed = ids;
        QHash<QString, TripActualDistanceResult> results;
        const TripActualDistanceResult first{TripActualDistanceStatus::available, 812500.0};
        results.insert(ids.first(), first);
        progress.each(ids.first(), first);
        firstTold = true;
        auto waiting = nextSignal(&gate, &QObject::objectNameChanged);
        co_await std::move(waiting);
        if (progress.stopped()) {
            ++stoppedStreams;
            co_return results;
        }
        const TripActualDistanceResult second{TripActualDistanceStatus::missingGpsData};
        results.insert(ids.at(1), second);
        progress.each(ids.at(1), second);
        co_return results;
    };
    // As the hub's screen does: read again whenever told of a change.
    const auto subscription = account->listen(tripActualDistancesProvider(november), [&] {
        QTimer::singleShot(0, [&] { account->read(tripActualDistancesProvider(november)); });
    });
    account->read(tripActualDistancesProvider(november));
    ASSERT_TRUE(waitUntil([&] { return firstTold; }));
    ASSERT_GE(streamed.size(), 2);
    const AsyncValue<QHash<QString, TripActualDistanceResult>>& coming = account->read(tripActualDistancesProvider(november));
    EXPECT_TRUE(coming.isLoading()) << "loading until the last result";
    const QHash<QString, TripActualDistanceResult> soFar = actualDistancesSoFar(coming);
    EXPECT_EQ(soFar.value(streamed.first()).actual_distance_meters.value_or(-1), 812500.0);
    EXPECT_EQ(soFar.value(streamed.at(1)).actual_distance_meters.value_or(-1), 260000.0) << "its stored distance until its result";
    EXPECT_EQ(soFar.value(streamed.at(1)).status, TripActualDistanceStatus::available);

    // The results take half an hour; the next read is due an hour after they came, not an hour
    // after the read began.
    clock.advance(std::chrono::minutes(30));
    gate.setObjectName(u"go"_qs);
    const QHash<QString, TripActualDistanceResult> all = runTask(readFuture(*account, tripActualDistancesProvider(november)));
    EXPECT_EQ(all.value(streamed.first()).actual_distance_meters.value_or(-1), 812500.0);
    EXPECT_EQ(all.value(streamed.at(1)).status, TripActualDistanceStatus::missingGpsData);
    EXPECT_EQ(all.size(), soFar.size()) << "the stored distances stay beside the results";
    const Instant resultsCame = clock.now();
    ASSERT_TRUE(clock.nextDue());
    EXPECT_EQ(*clock.nextDue(), resultsCame.addSecs(3600));
    const int before = streams;
    firstTold = false;
    clock.advance(std::chrono::hours(1));
    ASSERT_TRUE(waitUntil([&] { return streams > before && firstTold; })) << "read again an hour after the results";

    // Read again while that stream runs: the replaced one is told to stop and tells nothing more.
    const int stoppedBefore = stoppedStreams;
    const int running = streams;
    firstTold = false;
    account->invalidate(tripActualDistancesProvider(november));
    ASSERT_TRUE(waitUntil([&] { return streams > running && firstTold; }));
    gate.setObjectName(u"again"_qs);
    const QHash<QString, TripActualDistanceResult> again = runTask(readFuture(*account, tripActualDistancesProvider(november)));
    EXPECT_EQ(again.value(streamed.at(1)).status, TripActualDistanceStatus::missingGpsData);
    EXPECT_GE(stoppedStreams, stoppedBefore + 1);
    account.reset();
    app.reset();
}

// The change feed echoes this client's own stored GPS distance back like any change of the work
// order: that echo leaves the period's work orders and their live distances as they are (no second
// measuring on the manual clock, where no timer falls due), while another client's change of the
// same work order, right after, still reads them again.
TEST_F(PeriodWorkOrdersTest, AnOwnStoredDistanceDoesNotReadTheLiveDistancesAgainAnotherClientsChangeDoes)
{
    containersClock = &clock;
    openAccount();
    TripsRepository& trips = account->read(tripsRepositoryProvider);
    const auto following = account->listen(workOrderListInvalidationProvider);
    account->read(workOrderListInvalidationProvider);
    ASSERT_TRUE(waitUntil([&] { return trips.isInvalidationFeedReady(); }));
    const DateTimeRange november{localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))};
    int streams = 0;
    QList<QString> streamed;
    TripGpsActualsSource& source = account->read(tripGpsActualsSourceProvider);
    source.watch = [](ProviderContainer&, QList<QString>) -> QCoro::Task<QHash<QString, TripActualDistanceResult>> {
        co_return QHash<QString, TripActualDistanceResult>{};
    };
    source.stream = [&](ProviderContainer&, QList<QString> ids, TripActualsProgress) -> QCoro::Task<QHash<QString, TripActualDistanceResult>> {
        ++streams;
        streamed = ids;
        co_return QHash<QString, TripActualDistanceResult>{};
    };
    // As the hub's screen does: read again whenever told of a change.
    const auto subscription = account->listen(tripActualDistancesProvider(november), [&] {
        QTimer::singleShot(0, [&] { account->read(tripActualDistancesProvider(november)); });
    });
    runTask(readFuture(*account, tripActualDistancesProvider(november)));
    // The account's start (its company's name, the seeded rows' echoes) may read them once more.
    waitUntil([] { return false; }, 1000);
    const int settled = streams;
    ASSERT_GE(settled, 1);
    ASSERT_FALSE(streamed.isEmpty());
    const QString measured = streamed.first();

    int heard = 0;
    QObject::connect(&trips, &TripsRepository::workOrdersChanged, &trips, [&heard] { ++heard; });
    runTask(writeOwnDerivedColumns(trips, [&](TripsRepository& own) { return own.saveActualDistance(clock.now(), measured, 812500.0); }));
    ASSERT_TRUE(waitUntil([&] { return heard == 1; })) << "the feed echoes the own write";
    EXPECT_FALSE(waitUntil([&] { return streams > settled; }, 1000)) << "the own write's echo measured the period again";

    runTask(repository->saveActualDistance(clock.now(), measured, 640000.0));
    EXPECT_TRUE(waitUntil([&] { return streams > settled; })) << "another client's change is read";
    account.reset();
    app.reset();
}

// The dispatch relation's first and last days, which the period's read and the dispatch board
// filter on, are those its stops gave when each row's stops were aggregated: for stops that are no
// list, elements that are no object, times missing, null, empty or short, slot ends, stops out of
// order, an expected completion, and rows without stops created late in the evening.
TEST_F(PeriodWorkOrdersTest, DispatchDaysAreThoseTheStopsGive)
{
    struct Row {
        const char* number;
        const char* activities;
        const char* created;
        const char* due;
    };
    const std::vector<Row> rows = {
        {"D-1", "[]", "2026-03-01T22:30:00Z", nullptr},
        {"D-2", "null", "2026-03-01T21:30:00Z", nullptr},
        {"D-3", R"({"dateTime": "2026-01-01T10:00:00"})", "2026-03-01T10:00:00Z", nullptr},
        {"D-4", R"([1, "x", null, [], {"dateTime": "2026-03-05T08:00:00"}])", "2026-03-01T10:00:00Z", nullptr},
        {"D-5", R"([{"type": "loading"}, {"dateTime": null}, {"dateTime": "2026-02-10T08:00:00"}])", "2026-03-01T10:00:00Z", nullptr},
        {"D-6", R"([{"dateTime": ""}, {"dateTime": "2026-02-10T08:00:00"}])", "2026-03-01T10:00:00Z", nullptr},
        {"D-7", R"([{"dateTime": "2026-04-10T08:00:00", "slotEndTime": "2026-04-12T18:00:00"}, {"dateTime": "2026-04-03T08:00:00"}])",
            "2026-03-01T10:00:00Z", nullptr},
        {"D-8", R"([{"slotEndTime": "2026-09-01T00:00:00"}, {"dateTime": "2026-05-01T08:00:00"}])", "2026-03-01T10:00:00Z", nullptr},
        {"D-9", R"([{"dateTime": "2026-05-01T08:00:00"}])", "2026-03-01T10:00:00Z", "2026-06-30T21:30:00Z"},
        {"D-10", R"([{"dateTime": "2026-5-1"}, {"dateTime": "2026-05-01T08:00:00", "slotEndTime": "2026-5-3"}])", "2026-03-01T10:00:00Z", nullptr},
        {"D-11", R"([{"dateTime": {"at": "2026-05-01"}}, {"dateTime": 20260501}])", "2026-03-01T10:00:00Z", nullptr},
        // An infinite expected completion has no day: the stops' stands.
        {"D-12", R"([{"dateTime": "2026-05-01T08:00:00"}])", "2026-03-01T10:00:00Z", "infinity"},
    };
    for (const Row& row : rows) {
        seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities, created_at, updated_at, "
                  "estimated_completion) values (gen_random_uuid(), $1, $2, 'active', $3::jsonb, $4::timestamptz, "
                  "$4::timestamptz + interval '1 day', $5::timestamptz)"_qs,
            nlohmann::json::array({companyId.toStdString(), row.number, row.activities, row.created,
                row.due ? nlohmann::json(row.due) : nlohmann::json(nullptr)}));
    }
    // The days as the relation first reckoned them, through an aggregate over each row's stops.
    const QString differing = seed.value(
        u"select coalesce(string_agg(d.trip_number || ' ' || d.dispatch_start_day || '..' || d.dispatch_end_day || ' against ' "
        "|| r.start_day || '..' || r.end_day, '; ' order by d.trip_number), '') "
        "from public.trips_dispatch d cross join lateral ("
        "  select coalesce(stops.first_day, to_char(d.created_at at time zone 'Europe/Sofia', 'YYYY-MM-DD')) as start_day,"
        "    coalesce(to_char(d.estimated_completion at time zone 'Europe/Sofia', 'YYYY-MM-DD'), stops.last_day,"
        "      to_char(d.updated_at at time zone 'Europe/Sofia', 'YYYY-MM-DD')) as end_day"
        "  from (select min(left(s ->> 'dateTime', 10)) as first_day,"
        "          max(left(coalesce(s ->> 'slotEndTime', s ->> 'dateTime'), 10)) as last_day"
        "        from jsonb_array_elements(case when jsonb_typeof(d.activities) = 'array' then d.activities else '[]'::jsonb end) as s"
        "        where s ->> 'dateTime' is not null) as stops) as r "
        "where d.company_id = $1 and (d.dispatch_start_day is distinct from r.start_day or d.dispatch_end_day is distinct from r.end_day)"_qs,
        nlohmann::json::array({companyId.toStdString()}))
                                  .value_or(u"(no answer)"_qs);
    EXPECT_EQ(differing, QString());
    // A few by hand, so that the reference above cannot drift with the relation.
    const auto daysOf = [&](const char* number) {
        return seed.value(u"select dispatch_start_day || '..' || dispatch_end_day from public.trips_dispatch "
                          "where company_id = $1 and trip_number = $2"_qs,
                   nlohmann::json::array({companyId.toStdString(), number}))
            .value_or(QString());
    };
    EXPECT_EQ(daysOf("D-1"), u"2026-03-02..2026-03-03"_qs);
    EXPECT_EQ(daysOf("D-3"), u"2026-03-01..2026-03-02"_qs);
    EXPECT_EQ(daysOf("D-6"), u"..2026-02-10"_qs);
    EXPECT_EQ(daysOf("D-7"), u"2026-04-03..2026-04-12"_qs);
    EXPECT_EQ(daysOf("D-8"), u"2026-05-01..2026-05-01"_qs);
    EXPECT_EQ(daysOf("D-9"), u"2026-05-01..2026-07-01"_qs);
    EXPECT_EQ(daysOf("D-10"), u"2026-05-01..2026-5-3"_qs);
    EXPECT_EQ(daysOf("D-12"), u"2026-05-01..2026-05-01"_qs);
    // Times so late that Sofia's offset would carry them past the last timestamp (where the day
    // reckoned the first way raised): the row is written and such a time gives no day.
    seed.exec(u"insert into public.trips (id, company_id, trip_number, status, activities, created_at, updated_at) "
              "values (gen_random_uuid(), $1, 'D-13', 'active', '[]'::jsonb, '294276-12-30T23:00:00Z', '294276-12-31T23:00:00Z')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    EXPECT_EQ(seed.value(u"select dispatch_start_day || '..' || coalesce(dispatch_end_day, 'none') from public.trips_dispatch "
                         "where company_id = $1 and trip_number = 'D-13'"_qs,
                  nlohmann::json::array({companyId.toStdString()}))
                  .value_or(QString()),
        u"294276-12-31..none"_qs);
}

// A read whose caller no longer wants it fails at once, and one still wanted reads to its end.
TEST_F(PeriodWorkOrdersTest, ReadNoLongerWantedStopsBeforeItsPages)
{
    const Instant before = localMidnight(QDate(2026, 12, 1));
    const Instant since = localMidnight(QDate(2026, 8, 3));
    int asked = 0;
    EXPECT_THROW(runTask(repository->fetchTripsFirstStopWithin(before, since, QDate(2026, 10, 30), QDate(2026, 12, 3), [&asked] {
        ++asked;
        return false;
    })),
        StateError);
    EXPECT_GT(asked, 0);
    const QList<Trip> read = runTask(
        repository->fetchTripsFirstStopWithin(before, since, QDate(2026, 10, 30), QDate(2026, 12, 3), [] { return true; }));
    EXPECT_FALSE(read.isEmpty());
}

// The days bound the read in the database: without either of them it fails before asking, a last
// day before the first reads nothing, and a backend without the dispatch relation fails it rather
// than answering the company's whole history.
TEST_F(PeriodWorkOrdersTest, AReadByFirstStopIsBoundByItsDaysOrFails)
{
    const Instant before = localMidnight(QDate(2026, 12, 1));
    const Instant anyChange = Instant::fromUtcMicros(0);
    const struct {
        const char* name;
        QDate first;
        QDate last;
    } unbounded[] = {{"no first day", QDate(), QDate(2026, 12, 3)}, {"no last day", QDate(2026, 10, 30), QDate()}, {"neither", QDate(), QDate()}};
    for (const auto& read : unbounded) {
        SCOPED_TRACE(read.name);
        int asked = 0;
        EXPECT_THROW(runTask(repository->fetchTripsFirstStopWithin(before, anyChange, read.first, read.last, [&asked] {
            ++asked;
            return true;
        })),
            StateError);
        EXPECT_EQ(asked, 0) << "no page was asked for";
    }
    EXPECT_TRUE(runTask(repository->fetchTripsFirstStopWithin(before, anyChange, QDate(2026, 12, 3), QDate(2026, 10, 30))).isEmpty());
    // Changed at any time, the days alone keep the read to the rows starting in them.
    QStringList starting = numbersOf(runTask(repository->fetchTripsFirstStopWithin(before, anyChange, QDate(2026, 11, 15), QDate(2026, 11, 15))));
    starting.sort();
    EXPECT_EQ(starting, (QStringList{u"P-2"_qs, u"P-3"_qs}));

    seed.hooks().service().post("/_standin/schema/hide", {{"relation", "trips_dispatch"}});
    TripsRepository fresh(*client, encryption.fields, testing::systemClock());
    EXPECT_THROW(runTask(fresh.fetchTripsFirstStopWithin(before, anyChange, QDate(2026, 10, 30), QDate(2026, 12, 3))), BackendException);
    seed.hooks().service().post("/_standin/schema/hide", {{"relation", "trips_dispatch"}, {"hidden", false}});
}

// The read's pages through a rule of the caller's, over more rows than a page holds: what the rule
// keeps of every row, each once and in id order, whichever rows it drops (the last of a page among
// them, which must not decide where the next page starts); a rule that keeps nothing gives nothing.
TEST_F(PeriodWorkOrdersTest, PagesThroughARuleHoldWhatItKeepsOfEveryRow)
{
    // 600 copies of P-1 with ids of one range, so that its pages of 250 follow one another. The
    // range starts where a fresh id does, so that the test runs again on the same backend.
    seed.exec(u"insert into public.trips (id, company_id, trip_number, customer_name, truck_plate_number, pricing_configuration, "
              "status, activities, total_distance, created_at, updated_at) "
              "select (r.prefix || lpad(i::text, 12, '0'))::uuid, company_id, 'R-' || lpad(i::text, 3, '0'), "
              "customer_name, truck_plate_number, pricing_configuration, status, activities, total_distance, created_at, updated_at "
              "from (select left(gen_random_uuid()::text, 24) as prefix) r, public.trips, generate_series(1, 600) as i "
              "where company_id = $1 and trip_number = 'P-1'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    const Instant before = localMidnight(QDate(2026, 12, 1));
    const Instant since = localMidnight(QDate(2026, 8, 3));
    const QList<Trip> whole = runTask(repository->fetchTripsFirstStopWithin(before, since, QDate(2026, 10, 30), QDate(2026, 12, 3)));
    ASSERT_GT(whole.size(), 600);
    const auto oddOnly = [](const Trip& trip) { return trip.tripNumber.startsWith(u"R-"_qs) && trip.tripNumber.back().digitValue() % 2 == 1; };
    const struct {
        const char* name;
        TripsRepository::TripPageFilter keep;
        qsizetype expected;
    } rules[] = {
        {"every second copy", [&](QList<Trip> trips) {
             trips.removeIf([&](const Trip& trip) { return !oddOnly(trip); });
             return trips;
         }, 300},
        {"nothing", [](QList<Trip>) { return QList<Trip>(); }, 0},
    };
    for (const auto& rule : rules) {
        SCOPED_TRACE(rule.name);
        QList<Trip> expected = whole;
        expected = rule.keep(std::move(expected));
        ASSERT_EQ(expected.size(), rule.expected);
        // What the pages keep of their work orders, made as each part is decoded.
        const std::vector<QList<PeriodWorkOrder>> pages = runTask(repository->fetchTripPagesFirstStopWithin(
            before, since, QDate(2026, 10, 30), QDate(2026, 12, 3), {}, [&](QList<Trip> trips) {
                QList<PeriodWorkOrder> kept;
                for (const Trip& trip : rule.keep(std::move(trips)))
                    kept.append(periodWorkOrderOf(trip));
                return kept;
            }));
        QStringList ids;
        for (const QList<PeriodWorkOrder>& page : pages) {
            EXPECT_FALSE(page.isEmpty()) << "no empty page is handed back";
            for (const PeriodWorkOrder& trip : page) {
                ids.append(trip.id);
                const auto whole = std::find_if(expected.cbegin(), expected.cend(), [&](const Trip& t) { return t.id == trip.id; });
                if (whole != expected.cend()) {
                    EXPECT_EQ(trip, periodWorkOrderOf(*whole)) << trip.tripNumber.toStdString();
                }
            }
        }
        QStringList expectedIds;
        for (const Trip& trip : expected)
            expectedIds.append(trip.id);
        EXPECT_EQ(ids, expectedIds);
        // The joined read through the same rule is the same list.
        const QList<Trip> joined = runTask(repository->fetchTripsFirstStopWithin(before, since, QDate(2026, 10, 30),
            QDate(2026, 12, 3), {}, rule.keep));
        EXPECT_EQ(numbersOf(joined), numbersOf(expected));
    }
}

} // namespace
} // namespace quorvane::testing
