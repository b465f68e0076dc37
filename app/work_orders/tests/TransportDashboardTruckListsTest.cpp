// The transport dashboard's truck lists: the documents due for a reminder, read for the signed-in
// company only on the real local backend, and the monthly truck costs over a stand-in cost store,
// whose failure leaves the rest of the dashboard standing.

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/api/FleetDashboardReaders.h"
#include "testing/SofiaEvenings.h"
#include "testing/WaitUntil.h"
#include "work_orders/hub/TransportDashboardSnapshot.h"
#include "work_orders/hub/TransportHubDataProviders.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace quorvane::testing {
namespace {

TruckDocument documentDue(std::optional<QDate> expires, qint64 reminderDays, QString title = {})
{
    TruckDocument document;
    document.title = std::move(title);
    document.expirationDate = expires;
    document.reminderDaysBefore = reminderDays;
    document.isActive = true;
    return document;
}

TEST(TruckDocumentReminderWindow, ExpiryAgainstNowPlusTheReminderDays)
{
    // Noon, so that a day's local midnight stays on its side of the window in any zone.
    const Instant now = *Instant::parseIso(u"2026-03-01T12:00:00Z");
    const QDate today(2026, 3, 1);
    // A document is within its window when it expires no later than today plus its reminder days,
    // with 30 used for zero or less. With 10 days from 1 March, 11 March is inside and 12 March
    // outside; there is no lower limit, so an expired document stays.
    const struct {
        std::optional<int> daysAhead;
        qint64 reminderDays;
        bool within;
        const char* why;
    } cases[] = {
        {std::nullopt, 30, false, "no expiration date"},
        {-400, 30, true, "long expired stays"},
        {0, 30, true, "expires today"},
        {30, 0, true, "a reminder of 0 days uses 30"},
        {31, 0, false, "a reminder of 0 days uses 30, not more"},
        {29, -5, true, "a negative reminder uses 30"},
        {31, -5, false, "a negative reminder uses 30, not more"},
        {10, 10, true, "the last day of its own window"},
        {11, 10, false, "a day past its own window"},
        {1, 1, true, "a one-day reminder"},
        {2, 1, false, "a one-day reminder is not 30"},
        {60, 90, true, "a long reminder reaches further than 30"},
    };
    for (const auto& c : cases) {
        // A case without days ahead becomes a document without a date, not one that expires today.
        const std::optional<QDate> expires = c.daysAhead ? std::optional(today.addDays(*c.daysAhead)) : std::nullopt;
        EXPECT_EQ(isWithinReminderWindow(documentDue(expires, c.reminderDays), now), c.within) << c.why;
    }
}

// Late in the evening UTC it is already the next day in Sofia: the hub asks the fleet for the
// documents due on that day, and a document whose window opened at midnight in Sofia is shown.
TEST(TruckDocumentReminderWindow, TheHubCountsTheSofiaDay)
{
    struct Recorder : TransportHubTruckDocuments {
        QList<TruckDocument> documents;
        // Mutable because the interface's method is const, yet each call has to be recorded.
        mutable QList<QDate> asked;
        QCoro::Task<QList<TruckDocument>> dueForReminder(Ref&, QDate today, int) const override
        {
            asked.append(today);
            // Both documents are returned whatever day is asked for, so the one that is not yet
            // due must be removed by the provider.
            co_return documents;
        }
    };
    for (const SofiaEvening& c : kSofiaEvenings) {
        const Instant now = c.instant();
        // Counted from the Sofia day this document is exactly 10 days ahead and inside its window.
        // Counted from the UTC day, one earlier, it would be 11 days ahead and left out.
        const TruckDocument opened = documentDue(c.sofiaDay.addDays(10), 10, u"opened"_qs);
        const TruckDocument notYet = documentDue(c.sofiaDay.addDays(11), 10, u"not yet"_qs);
        EXPECT_TRUE(isWithinReminderWindow(opened, now)) << c.utc;
        EXPECT_FALSE(isWithinReminderWindow(notYet, now)) << c.utc;

        auto recorder = std::make_shared<Recorder>();
        recorder->documents = {opened, notYet};
        // The containers take their time from this clock, so the day asked for does not depend on
        // when the test runs.
        ManualClock clock(now);
        ProviderContainer app({transportHubTruckDocumentsPoint.overrideWithValue(std::shared_ptr<TransportHubTruckDocuments>(recorder))}, clock);
        ProviderContainer account(app, ProviderScope::account, {});
        const QList<TruckDocument> shown = runTask(readFuture(account, expiringTruckDocumentsProvider));
        // Comparing the whole list also proves that the source was asked exactly once.
        EXPECT_EQ(recorder->asked, QList<QDate>{c.sofiaDay}) << c.utc;
        ASSERT_EQ(shown.size(), 1) << c.utc;
        EXPECT_EQ(shown[0].title, u"opened"_qs) << c.utc;
    }
}

TEST(TransportDashboardTruckLists, ExpiringDocumentsAreTheDatedOnesEarliestFirstEightAtMost)
{
    // The undated document comes first in the input, so it would show up in the result if it were
    // not dropped.
    QList<TruckDocument> documents{documentDue(std::nullopt, 30, u"undated"_qs)};
    for (int day : {9, 3, 7, 1, 8, 2, 10, 5, 4, 6})
        documents.append(documentDue(QDate(2026, 4, day), 30, QString::number(day)));
    QStringList titles;
    for (const TruckDocument& document : buildExpiringDocuments(documents))
        titles.append(document.title);
    // Ten dated documents go in unordered; the 9th and 10th of April are cut after sorting.
    EXPECT_EQ(titles, QStringList({u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs}));
}

TEST(TransportDashboardTruckLists, MonthlyCostsOfTrucksOnlyDearestFirstEightAtMost)
{
    QList<Truck> fleet;
    QHash<QString, double> annual;
    // Annual costs are 1200 times the number, so the monthly amount is 100 times it: t10 costs
    // 1000 a month. t4 gets no entry at all.
    for (int i = 1; i <= 10; ++i) {
        Truck truck;
        truck.id = u"t%1"_qs.arg(i);
        truck.plateNumber = u"CB %1 AA"_qs.arg(i);
        fleet.append(truck);
        if (i != 4)
            annual.insert(truck.id, 1200.0 * i);
    }
    Truck trailer;
    trailer.id = u"trailer"_qs;
    trailer.plateNumber = u"CB 99 EH"_qs;
    // Written with a capital here and in lower case in the fixture below; both spellings have to
    // count as a trailer. Its huge cost would put it first if it were let in.
    trailer.vehicleType = u"Trailer"_qs;
    fleet.append(trailer);
    annual.insert(trailer.id, 1e9);

    const QList<MonthlyTruckCost> costs = buildMonthlyTruckCosts(fleet, annual);
    // The order is t10, t9, t8, t7, t6, t5, t3, t2. t1 with 100 and t4 with 0 would be ninth and
    // tenth.
    ASSERT_EQ(costs.size(), 8);
    EXPECT_EQ(costs[0].truckId, u"t10"_qs) << "the trailer's cost is no truck cost";
    EXPECT_EQ(costs[0].label, u"CB 10 AA"_qs);
    EXPECT_DOUBLE_EQ(costs[0].amount, 1000.0);
    EXPECT_EQ(costs[7].truckId, u"t2"_qs) << "t4 without a cost and t1 fall out";
    EXPECT_DOUBLE_EQ(costs[7].amount, 200.0);

    // A truck without an annual cost is listed at 0 once the list has room for it.
    const QList<MonthlyTruckCost> few = buildMonthlyTruckCosts(fleet.mid(2, 3), annual);
    ASSERT_EQ(few.size(), 3);
    EXPECT_EQ(few[2].truckId, u"t4"_qs);
    EXPECT_DOUBLE_EQ(few[2].amount, 0.0);
}

// Annual costs handed back at once (or a failure), recording what was asked.
struct CostStandIn {
    QHash<QString, double> annual;
    bool fail = false;
    // One entry for each call, so its size is also the number of reads.
    QList<QList<QString>> askedTrucks;
    QList<QDate> askedDays;
};

QCoro::Task<QHash<QString, double>> answerCosts(std::shared_ptr<CostStandIn> standIn)
{
    if (standIn->fail)
        throw std::runtime_error("cost store unreachable");
    co_return standIn->annual;
}

class TransportDashboardTruckListsTest : public WorkOrderListPagesTest {
protected:
    // The base class goes first: it provides the client, the encryption, the seeding connection
    // and the company used here. The two trucks are appended in plate order, so truckIds[0] is CB
    // 1111 AA and truckIds[1] is CB 3333 CC.
    void SetUp() override
    {
        WorkOrderListPagesTest::SetUp();
        TrucksRepository trucks(*client, encryption.fields);
        for (const char* plate : {"CB 1111 AA", "CB 3333 CC"}) {
            VehicleValues values;
            values.plateNumber = QString::fromLatin1(plate);
            truckIds.append(runTask(trucks.createTruck(values)).id);
        }
        VehicleValues trailer;
        trailer.plateNumber = u"CB 9999 EH"_qs;
        trailer.vehicleType = u"trailer"_qs;
        trailerId = runTask(trucks.createTruck(trailer)).id;
        otherCompanyId = seed.createCompany(u"Other Haulage"_qs);
        // Written in SQL with an explicit company id, because this truck has to belong to the
        // other company.
        otherTruckId = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, 'PB 1234 XX') "
                                   "returning id::text"_qs,
            nlohmann::json::array({otherCompanyId.toStdString()}));
    }

    // A document written straight into the table, expiring `daysAhead` days from today (none: no date).
    void addDocument(const QString& company, const QString& truck, const char* title, std::optional<int> daysAhead,
        int reminderDays, bool active = true)
    {
        // Days and flags are sent as text and cast in the statement. A null for the days gives a
        // null date; otherwise the database adds them to its own current date, so -5 is five days
        // ago.
        seed.exec(u"insert into public.truck_documents (truck_id, company_id, document_type, title, expiration_date, "
                  "reminder_days_before, is_active) values ($1, $2, 'insurance', $3, "
                  "case when $4::text is null then null else current_date + $4::int end, $5::int, $6::boolean)"_qs,
            nlohmann::json::array({truck.toStdString(), company.toStdString(), title,
                daysAhead ? nlohmann::json(std::to_string(*daysAhead)) : nlohmann::json(nullptr),
                std::to_string(reminderDays), active ? "true" : "false"}));
    }

    // The account as the application opens it: the profile, and with it the company, read first.
    void openSignedIn(std::vector<ProviderOverride> overrides = {})
    {
        std::vector<ProviderOverride> application;
        // The reporter is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete a member.
        application.push_back(appErrorReporterProvider.overrideWithValue(
            std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {})));
        // The documents are the fleet's, as its module joins them to the hub.
        application.push_back(transportHubTruckDocumentsPoint.overrideWithValue(
            std::shared_ptr<TransportHubTruckDocuments>(makeTransportHubTruckDocuments())));
        openAccount(std::move(overrides), std::move(application));
        // The lists are read for the signed-in company, so a read made before the profile has
        // arrived would have no company to go by.
        ASSERT_TRUE(waitUntil([&] { return account->read(profileCompanyIdProvider).has_value(); }));
    }

    TransportDashboardSnapshot snapshot()
    {
        return runTask(readFuture(*account, transportDashboardSnapshotProvider(december)));
    }

    // The diagnostics told so far, as "feature/operation/severity", oldest first.
    QStringList toldEvents() const
    {
        QStringList told;
        // The reporter gives its newest event first; prepending turns that into oldest first.
        for (const Json& event : reporter.recentEvents())
            told.prepend(QString::fromStdString(event["feature"].get<std::string>() + "/"
                                                + event["operation"].get<std::string>() + "/"
                                                + event["severity"].get<std::string>()));
        return told;
    }

    static QStringList titlesOf(const QList<TruckDocument>& documents)
    {
        QStringList titles;
        for (const TruckDocument& document : documents)
            titles.append(document.title);
        return titles;
    }

    AppErrorReporter reporter{clock};
    QList<QString> truckIds;
    QString trailerId;
    QString otherCompanyId;
    QString otherTruckId;
    // Both ends are midnights: the second is the start of 31 December, naming the last day of the
    // range.
    const DateTimeRange december{localMidnight(QDate(2026, 12, 1)), localMidnight(QDate(2026, 12, 31))};
};

TEST_F(TransportDashboardTruckListsTest, ExpiringDocumentsOfTheSignedInCompanyWithinTheirWindow)
{
    addDocument(companyId, truckIds[0], "Long reminder", 60, 90);
    addDocument(companyId, truckIds[0], "Expired", -5, 30);
    addDocument(companyId, truckIds[1], "No reminder set", 20, 0);
    addDocument(companyId, truckIds[1], "Beyond its window", 40, 10);
    addDocument(companyId, truckIds[1], "Undated", std::nullopt, 30);
    addDocument(companyId, truckIds[0], "Retired", 3, 30, false);
    addDocument(otherCompanyId, otherTruckId, "Foreign", 1, 30);
    openSignedIn();

    // Sorted by expiry at -5, 20 and 60 days. The 20-day document has a reminder of 0, which
    // counts as 30, and the 60-day one reaches 90. The others fall out for being beyond the
    // window, undated, inactive or another company's.
    const QStringList expected{u"Expired"_qs, u"No reminder set"_qs, u"Long reminder"_qs};
    EXPECT_EQ(titlesOf(runTask(readFuture(*account, expiringTruckDocumentsProvider))), expected);
    EXPECT_EQ(titlesOf(snapshot().expiringDocuments), expected);

    // Dropping the dashboards reads the table again.
    addDocument(companyId, truckIds[1], "Added later", 2, 30);
    invalidateWorkOrderDashboardProviders(*account);
    EXPECT_EQ(titlesOf(snapshot().expiringDocuments),
        QStringList({u"Expired"_qs, u"Added later"_qs, u"No reminder set"_qs, u"Long reminder"_qs}));

    // Of more than the hub shows, only its first eight are read, the soonest first.
    for (const char* title : {"Due 6", "Due 7", "Due 8", "Due 9", "Due 10", "Due 11"})
        addDocument(companyId, truckIds[0], title, std::atoi(title + 4), 30);
    invalidateWorkOrderDashboardProviders(*account);
    // The number in each added title is its days ahead, read from the fifth character on. Ten
    // documents are now within their windows, so those at 20 and 60 days are pushed out by the
    // limit of eight.
    const QStringList firstEight{u"Expired"_qs, u"Added later"_qs, u"Due 6"_qs, u"Due 7"_qs, u"Due 8"_qs, u"Due 9"_qs,
        u"Due 10"_qs, u"Due 11"_qs};
    EXPECT_EQ(titlesOf(runTask(readFuture(*account, expiringTruckDocumentsProvider))), firstEight);
    EXPECT_EQ(titlesOf(snapshot().expiringDocuments), firstEight);
}

TEST_F(TransportDashboardTruckListsTest, MonthlyCostsComeFromTheCostStoreForTheCompanysTrucks)
{
    auto standIn = std::make_shared<CostStandIn>();
    // Only the second truck has a cost. The trailer's is present so that a snapshot letting it
    // through would show 99000 a year.
    standIn->annual = {{truckIds[1], 18000.0}, {trailerId, 99000.0}};
    TruckCostRepository costs;
    // The call is recorded before it is answered, so a read that fails is counted as well. The
    // lambda is no coroutine itself; it hands its pointer to answerCosts, which keeps its own
    // copy.
    costs.annualCostsInEffect = [standIn](QList<QString> ids, QDate today) {
        standIn->askedTrucks.append(ids);
        standIn->askedDays.append(today);
        return answerCosts(standIn);
    };
    openSignedIn({truckCostRepositoryProvider.overrideWithValue(costs)});

    const TransportDashboardSnapshot first = snapshot();
    // The account has no fleet module here, whose maintenance store the statuses need: that step
    // fails and is told, the others load.
    const QString maintenanceTold = u"transport_dashboard/load_fleet_maintenance_statuses/warning"_qs;
    EXPECT_EQ(toldEvents(), QStringList({maintenanceTold}));
    ASSERT_EQ(standIn->askedTrucks.size(), 1);
    QList<QString> asked = standIn->askedTrucks[0];
    // Both lists are sorted, because the order in which the trucks are asked for is not part of
    // the check.
    std::sort(asked.begin(), asked.end());
    QList<QString> trucksOnly = truckIds;
    std::sort(trucksOnly.begin(), trucksOnly.end());
    EXPECT_EQ(asked, trucksOnly) << "the company's trucks, neither its trailer nor another company's truck";
    EXPECT_EQ(standIn->askedDays[0], sofiaCalendarDay(account->clock().now())) << "the costs in effect on the day in Sofia";
    ASSERT_EQ(first.monthlyTruckCosts.size(), 2);
    EXPECT_EQ(first.monthlyTruckCosts[0].label, u"CB 3333 CC"_qs);
    // 18000 a year divided by 12. The other truck has no entry and is still listed, at 0.
    EXPECT_DOUBLE_EQ(first.monthlyTruckCosts[0].amount, 1500.0);
    EXPECT_EQ(first.monthlyTruckCosts[1].label, u"CB 1111 AA"_qs);
    EXPECT_DOUBLE_EQ(first.monthlyTruckCosts[1].amount, 0.0);

    // A failing cost store costs every truck nothing; the work orders' lists still load.
    standIn->fail = true;
    invalidateWorkOrderDashboardProviders(*account);
    const TransportDashboardSnapshot failed = snapshot();
    EXPECT_EQ(standIn->askedTrucks.size(), 2) << "the costs are read again with the dashboards";
    ASSERT_EQ(failed.monthlyTruckCosts.size(), 2);
    EXPECT_DOUBLE_EQ(failed.monthlyTruckCosts[0].amount, 0.0);
    EXPECT_DOUBLE_EQ(failed.monthlyTruckCosts[1].amount, 0.0);
    // Compared with the first snapshot, as nothing but the cost store has changed since.
    EXPECT_EQ(failed.distanceRows.size(), first.distanceRows.size());
    EXPECT_EQ(failed.upcomingStops.size(), first.upcomingStops.size());
    // The maintenance step is read again too, yet its event appears once; the cost failure is the
    // one new entry.
    EXPECT_EQ(toldEvents(), QStringList({maintenanceTold, u"transport_dashboard/load_active_annual_truck_costs/warning"_qs}))
        << "the failing costs are told as a warning; the same failure again within a minute is not";
}

TEST_F(TransportDashboardTruckListsTest, WithoutACostStoreEveryTruckCostsNothing)
{
    openSignedIn();
    // With no cost repository given, the provider answers with an empty map instead of failing,
    // and the snapshot below still lists both trucks.
    EXPECT_TRUE(runTask(readFuture(*account, annualTruckCostsProvider)).isEmpty());
    const TransportDashboardSnapshot loaded = snapshot();
    ASSERT_EQ(loaded.monthlyTruckCosts.size(), 2);
    for (const MonthlyTruckCost& cost : loaded.monthlyTruckCosts)
        EXPECT_DOUBLE_EQ(cost.amount, 0.0) << cost.label.toStdString();
}

} // namespace
} // namespace quorvane::testing
