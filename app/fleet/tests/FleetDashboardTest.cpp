// The fleet dashboard over the company's real fleet: "Current health" with its chips, filter,
// status rows and cards that open the vehicle at the right section, the switch to "Vehicle cost
// analysis" and back, and the cost view's groups, table or tiles, breakdown and links.

#include "fleet/tests/FleetScreensFixture.h"
#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/ExpansionTile.h"
#include "fleet/ui/FleetAvailabilityWidgets.h"
#include "fleet/ui/FleetOverviewHost.h"
#include "fleet/ui/dashboard/FleetDashboard.h"
#include "fleet/ui/dashboard/FleetDashboardParts.h"
#include "fleet/ui/dashboard/FleetUtilisationStrip.h"
#include "fleet/ui/dashboard/VehicleCostAnalysisView.h"
#include "fleet/ui/dashboard/VehicleCostBreakdown.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/AppRouter.h"
#include "fleet/api/FleetGpsLinks.h"
#include "fleet/api/FleetHealthData.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FutureProvider.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetLiveLists.h"
#include "finance/api/VehicleReportRows.h"
#include "testing/CapturedLog.h"

#include <QScrollArea>
#include <QTableWidget>

namespace quorvane {
namespace fleettest {
namespace {

// The GPS area's links as it offers them: a saved link for each truck id listed.
class SavedLinks final : public FleetGpsLinks {
public:
    // The ids are handed over as a set and kept for the object's life, so a test changes which
    // trucks count as linked by setting a new SavedLinks at the point, not by changing this one.
    explicit SavedLinks(QSet<QString> linked) : m_linked(std::move(linked)) {}
    // A truck whose id is not in the set gets no entry at all, and that absence is what the health
    // view counts as a missing link. The account reference is not needed, because the answer
    // depends only on the set and the trucks passed in.
    QHash<QString, FleetTruckGpsLink> linksOfTrucks(Ref&, const QList<Truck>& trucks) const override
    {
        QHash<QString, FleetTruckGpsLink> links;
        // Going over the trucks and not over the set means that an id in the set adds nothing
        // unless its truck was asked for.
        for (const Truck& truck : trucks)
            if (m_linked.contains(truck.id))
                links.insert(truck.id, FleetTruckGpsLink{std::nullopt, FleetGpsLinkSource::persisted, u"RangeGPS"_qs, u"Main"_qs});
        return links;
    }

private:
    QSet<QString> m_linked;
};

// Shared helpers for the dashboard tests. They look widgets up anew by object name on each call,
// so they can be polled while the views rebuild, and they answer with an empty value instead of
// failing when nothing is there yet.
class FleetDashboardTest : public FleetScreensTest {
protected:
    // A document expiring `daysAhead` days from the account's today.
    void addDocument(const Truck& truck, const char* title, int daysAhead)
    {
        // The day comes from the fixture's clock in Sofia, not from the machine. With the clock at
        // 2025-03-05T10:00Z, -3 gives 2025-03-02 and 90 gives 2025-06-03, so a test has to fix the
        // day before it calls this.
        const QDate expiry = sofiaCalendarDay(clock.now()).addDays(daysAhead);
        // The reminder is 30 days for each document added here, so `daysAhead` alone decides
        // whether it falls within its window: -3 is already expired, 90 is well outside.
        seed.exec(u"insert into public.truck_documents (truck_id, company_id, document_type, title, expiration_date, "
                  "reminder_days_before, is_active) values ($1, $2, 'insurance', $3, $4::date, 30, true)"_qs,
            nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), title, expiry.toString(Qt::ISODate).toStdString()}));
    }
    static QString chipText(QWidget* root, const char* kind)
    {
        // An absent chip gives an empty text. A wait for a count then simply goes on, but a check
        // that a text does not end in a dash passes on an empty one, so the picture conditions
        // pair it with a check for a real count.
        auto* chip = root->findChild<QPushButton*>(u"fleetHealthChip_"_qs + QString::fromLatin1(kind));
        return chip ? chip->text() : QString();
    }
    static QStringList cardPlates(QWidget* root)
    {
        // The plates keep the order in which the cards are found, and the tests compare that
        // order, so this list must not be sorted. Cards hidden within the root are left out.
        QStringList plates;
        for (QLabel* plate : root->findChildren<QLabel*>(u"fleetHealthCardPlate"_qs))
            if (plate->isVisibleTo(root))
                plates.append(plate->text());
        return plates;
    }
    // The visible view's widgets only: a rebuilt view's old content leaves at the next turn.
    template<typename T>
    static T* shown(QWidget* root, const QString& name)
    {
        // Looks at each match and not just the first, because a hidden widget of the same name may
        // still sit in the tree before the visible one. Null means that none is visible, so the
        // same call can wait for a widget to appear or to go.
        for (T* found : root->findChildren<T*>(name))
            if (found->isVisibleTo(root))
                return found;
        return nullptr;
    }
};

// One walk through the health view: counts and filter at three widths, then which documents were
// requested, then the routes of the items, the return from a vehicle's page and the switch to the
// cost analysis. The later steps reuse the two trucks stored at the start.
TEST_F(FleetDashboardTest, CurrentHealthCountsVehiclesFiltersAndOpensTheRightSection)
{
    const Truck overdue = storedTruck(u"CB 3000 KX"_qs, 30000); // full service every 25,000 km
    // At 1,000 km this truck is far from its service, so the only overdue service is the other
    // truck's and the "due" chip stays at 0.
    const Truck papers = storedTruck(u"CB 1000 KX"_qs, 1000);
    // Must come before the documents are added, since their expiry dates are counted from this
    // clock.
    fixTheDay(testing::utc("2025-03-05T10:00:00Z"));
    addDocument(papers, "Insurance", -3);
    addDocument(papers, "Vignette", 90); // outside its reminder window
    // The requests recorded so far come from the setup. Dropping them here leaves only those made
    // by the dashboards below, which the check of the document reads goes through.
    requests->urls.clear();

    // The picture waits until the documents are counted and the overdue chip no longer shows a
    // dash, which stands for a source without an answer, as opposed to a count of 0.
    picture(u"fleet-health"_qs, [&] { return new FleetDashboardHost(&account(), &router, companyId); },
        [](QWidget* page) { return chipText(page, "documents").endsWith(u": 1"_qs) && !chipText(page, "overdue").endsWith(u"—"_qs); },
        QSize(1280, 900));
    // In a narrow window, in both languages, the chips take a second line rather than make the
    // page scroll sideways.
    picture(u"fleet-health-narrow"_qs, [&] { return new FleetDashboardHost(&account(), &router, companyId); },
        [](QWidget* page) { return chipText(page, "documents").endsWith(u": 1"_qs) && !chipText(page, "overdue").endsWith(u"—"_qs); },
        QSize(600, 900), [](QWidget* page) {
            // The scroll area gives its content the viewport's width only as long as the content
            // can shrink to it. A least width above the viewport's is what would bring the
            // horizontal scroll bar.
            auto* scroll = page->findChild<QScrollArea*>(u"fleet-health"_qs);
            ASSERT_NE(scroll, nullptr);
            EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
        });

    // Each width gets a dashboard of its own, so the filter clicked in one round cannot carry over
    // into the next.
    for (const QSize size : {QSize(1280, 900), QSize(850, 900), QSize(600, 900)}) {
        auto* host = show(new FleetDashboardHost(&account(), &router, companyId), false, Language::english, size);
        ASSERT_TRUE(eventually([&] { return chipText(host, "documents") == u"Document issues: 1"_qs; })) << size.width();
        // Waited for separately from the documents, because the sources are read independently and
        // one count may arrive before the other.
        ASSERT_TRUE(eventually([&] { return chipText(host, "overdue") == u"Full Service overdue: 1"_qs; }));
        EXPECT_EQ(chipText(host, "due"), u"Full Service due: 0"_qs);
        // The chips take a second line rather than make the page scroll sideways.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The pending layout requests were delivered just above. A chip whose text has changed
        // only posts such a request, so without that step the least width could still be the one
        // worked out for the shorter texts.
        auto* scroll = host->findChild<QScrollArea*>(u"fleet-health"_qs);
        ASSERT_NE(scroll, nullptr);
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width()) << size.width();
        // The expired document has a date, the overdue service by kilometres none: it comes later.
        EXPECT_EQ(cardPlates(host), (QStringList{u"CB 1000 KX"_qs, u"CB 3000 KX"_qs}));

        // A chip filters; "All" clears it; the counts stay those of every item.
        QTest::mouseClick(shown<QPushButton>(host, u"fleetHealthChip_documents"_qs), Qt::LeftButton);
        // Waits for the exact list, so it also fails if the filter hides everything or leaves the
        // other truck's card in place.
        ASSERT_TRUE(eventually([&] { return cardPlates(host) == QStringList{u"CB 1000 KX"_qs}; }));
        EXPECT_EQ(chipText(host, "overdue"), u"Full Service overdue: 1"_qs);
        EXPECT_EQ(chipText(host, "gps"), u"Missing GPS links: —"_qs) << "no GPS area offers links here";
        // The "All" button is there only while a filter is on: it has to be found here, and is
        // expected to be gone once it has been clicked.
        auto* all = shown<QPushButton>(host, u"fleetHealthAll"_qs);
        ASSERT_NE(all, nullptr);
        QTest::mouseClick(all, Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return cardPlates(host).size() == 2; }));
        EXPECT_EQ(shown<QPushButton>(host, u"fleetHealthAll"_qs), nullptr);
    }
    // The documents come from the backend's read of those in their window; the company's active
    // documents are never read whole.
    QStringList documentReads;
    // Only the last part of each path is kept, which is the name of the table or function asked
    // for, so a read of the table itself would stand in the list as plain "truck_documents".
    for (const QUrl& url : requests->urls)
        if (url.path().contains(u"truck_documents"_qs))
            documentReads.append(url.path().section(u'/', -1));
    // Without this the next check would pass on an empty list and prove nothing.
    EXPECT_FALSE(documentReads.isEmpty());
    // Filtering by the function's name and getting the same list back means that each recorded
    // read names it. A single read of another kind would make the filtered list shorter and end up
    // in the message.
    EXPECT_EQ(documentReads.filter(u"truck_documents_in_reminder_window"_qs), documentReads) << documentReads.join(u", "_qs).toStdString();

    // With the GPS area's links: a truck without an active saved one needs attention.
    account().set(fleetGpsLinksPoint, std::shared_ptr<FleetGpsLinks>(std::make_shared<SavedLinks>(QSet<QString>{overdue.id})));
    // Each item opens its vehicle's page at the section that fits it.
    auto* host = show(new FleetDashboardHost(&account(), &router, companyId), false, Language::english, QSize(1280, 900));
    // Of the two trucks only the overdue one has a saved link, so the count of 1 is the truck with
    // the papers.
    ASSERT_TRUE(eventually([&] { return chipText(host, "gps") == u"Missing GPS links: 1"_qs; }));
    ASSERT_TRUE(eventually([&] { return cardPlates(host).size() == 2; }));
    // The three kinds of item lead to three sections: the overdue service to history, the expired
    // document to documents and the missing link to overview. The truck with the papers has two
    // items, so its id stands in two routes.
    QStringList routes;
    for (QPushButton* item : host->findChildren<QPushButton*>(u"fleetHealthItem"_qs))
        routes.append(item->property("route").toString());
    EXPECT_TRUE(routes.contains(u"/transport/fleet/trucks/"_qs + overdue.id + u"?section=history"_qs)) << routes.join(u", "_qs).toStdString();
    EXPECT_TRUE(routes.contains(u"/transport/fleet/trucks/"_qs + papers.id + u"?section=documents"_qs));
    EXPECT_TRUE(routes.contains(u"/transport/fleet/trucks/"_qs + papers.id + u"?section=overview"_qs));
    // Puts the router on a known page first, so that the vehicle's page opened by the click has
    // something beneath it to which pop() can return.
    router.go(u"/transport/fleet"_qs);
    // Only the overdue truck has an item that leads to its history, so the loop finds one match.
    // It is looked up by route because the button's place in the list depends on the sort order.
    QPushButton* first = nullptr;
    for (QPushButton* item : host->findChildren<QPushButton*>(u"fleetHealthItem"_qs))
        if (item->property("route").toString().endsWith(u"section=history"_qs))
            first = item;
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/transport/fleet/trucks/"_qs + overdue.id + u"?section=history"_qs);
    // Returning from the page reads the four lists again.
    seed.exec(u"update public.trucks set mileage = 100 where id = $1"_qs, nlohmann::json::array({overdue.id.toStdString()}));
    // The mileage was lowered from 30,000 to 100 while the vehicle's page was open. The same host
    // must now show 0 overdue, which it can only do by reading again on return, since nothing here
    // rebuilds it.
    router.pop();
    EXPECT_TRUE(eventually([&] { return chipText(host, "overdue") == u"Full Service overdue: 0"_qs; }));

    // The cost analysis and back: the health view comes back on its own state.
    QTest::mouseClick(shown<QPushButton>(host, u"fleetHealthCostAnalysis"_qs), Qt::LeftButton);
    // Both halves matter: the new view is there and the old one is gone from the tree, not merely
    // hidden behind it.
    EXPECT_TRUE(eventually([&] { return host->findChild<VehicleCostAnalysisView*>() && !host->findChild<FleetHealthView*>(); }));
    ASSERT_TRUE(eventually([&] { return shown<QPushButton>(host, u"fleetCostsBack"_qs) != nullptr; }));
    QTest::mouseClick(shown<QPushButton>(host, u"fleetCostsBack"_qs), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return host->findChild<FleetHealthView*>() && !host->findChild<VehicleCostAnalysisView*>(); }));
    // The view's button has to be visible again too. Finding the view object alone would not show
    // that its content was built.
    EXPECT_TRUE(eventually([&] { return shown<QPushButton>(host, u"fleetHealthCostAnalysis"_qs) != nullptr; }));
}

// The four sources of the health view: the company's vehicles with its trailers, the documents
// within their reminder window (30 days when it is below 1; an expired one always; one without a
// date never), the trucks with an active saved link once the GPS area offers links; another
// company's key is refused, and a refresh whose reads fail still ends and logs each failure.
TEST_F(FleetDashboardTest, TheHealthSourcesAreTheCompanysOwnAndARefreshLogsWhatFailed)
{
    const Truck truck = storedTruck(u"CB 4000 KX"_qs, 1000);
    const Truck linked = storedTruck(u"CB 4001 KX"_qs, 1000);
    // Inserted directly, as the vehicle type must be "trailer". The returned id is needed further
    // down to show that the trailer has no service row, although it does appear among the
    // vehicles.
    const QString trailer = *seed.value(u"insert into public.trucks (company_id, plate_number, vehicle_type) "
                                        "values ($1, 'CB 4002 KX', 'trailer') returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Unlike addDocument, this counts from the database's own current date and takes the reminder
    // as a parameter. A missing day count goes in as null, and a date plus null is null in SQL,
    // which gives the document without an expiry date.
    const auto document = [&](const char* title, std::optional<int> daysAhead, int reminder) {
        seed.exec(u"insert into public.truck_documents (truck_id, company_id, document_type, title, expiration_date, "
                  "reminder_days_before, is_active) values ($1, $2, 'insurance', $3, current_date + $4::int, $5, true)"_qs,
            nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), title,
                daysAhead ? Json(std::to_string(*daysAhead)) : Json(), reminder}));
    };
    // Of these five, two are expected. The one without a date is left out; a reminder of 0 counts
    // as 30 days, so 20 days ahead is in and 40 is out; a reminder of 10 leaves out 20 days ahead;
    // and the one that expired 400 days ago stays in whatever its reminder.
    document("No date", std::nullopt, 30);
    document("Reminder 0, in 20 days", 20, 0);
    document("Reminder 0, in 40 days", 40, 0);
    document("Reminder 10, in 20 days", 20, 10);
    document("Expired long ago", -400, 5);

    QStringList plates;
    for (const Truck& vehicle : runTask(readFuture(account(), fleetHealthTrucksProvider(companyId))))
        plates.append(vehicle.plateNumber);
    // The order of the vehicles is not part of what is checked, so the plates are sorted before
    // they are compared.
    plates.sort();
    EXPECT_EQ(plates, (QStringList{u"CB 4000 KX"_qs, u"CB 4001 KX"_qs, u"CB 4002 KX"_qs}));
    QStringList titles;
    for (const TruckDocument& listed : runTask(readFuture(account(), fleetHealthDocumentsProvider(companyId))))
        titles.append(listed.title);
    // Not sorted first, unlike the plates: the document that expired earliest has to come before
    // the one still ahead.
    EXPECT_EQ(titles, (QStringList{u"Expired long ago"_qs, u"Reminder 0, in 20 days"_qs}));
    // No value at all, as distinct from an empty set. An empty set would mean that the area
    // answered and no truck is linked, and the view would then count all of them as missing.
    EXPECT_EQ(runTask(readFuture(account(), fleetHealthGpsLinksProvider(companyId))), std::nullopt)
        << "no GPS area offers links";
    account().set(fleetGpsLinksPoint, std::shared_ptr<FleetGpsLinks>(std::make_shared<SavedLinks>(QSet<QString>{linked.id})));
    // The unlinked truck and the trailer are both asked about but have no entry, so only the
    // linked id is left.
    EXPECT_EQ(runTask(readFuture(account(), fleetHealthGpsLinksProvider(companyId))), std::optional(QSet<QString>{linked.id}));
    QSet<QString> serviced;
    for (const ServiceDueSummary& row : runTask(readFuture(account(), fleetHealthMaintenanceProvider(companyId))))
        serviced.insert(row.truck.id);
    EXPECT_TRUE(serviced.contains(truck.id) && !serviced.contains(trailer)) << "trailers have no Full Service rows";

    // The account's own company stays as it was, so a key with this second id is one that the
    // providers have to refuse.
    const QString other = seed.createCompany(u"Other Health"_qs);
    EXPECT_EQ(refusedForAnotherCompany(readFuture(account(), fleetHealthDocumentsProvider(other))), "Company profile is not ready")
        << "another company's documents";
    testing::CapturedLog capture;
    // A reference to the capture's own list, so it can be taken before the refresh and read
    // afterwards; `capture` has to outlive it.
    const QStringList& logged = capture.lines();
    // That this returns is part of the test: the refresh ends although each of its reads is
    // refused.
    runTask(refreshFleetHealth(account(), other));
    capture.stop();
    // One line for each of the four sources. A refresh that stopped at the first failure would log
    // a single line, and the ones behind it would be lost.
    EXPECT_EQ(logged.filter(u"Fleet health refresh failed: "_qs).size(), 4) << logged.join(u'|').toStdString();
    EXPECT_TRUE(logged.contains(u"Fleet health refresh failed: documents: Company profile is not ready"_qs));
}

TEST_F(FleetDashboardTest, WithNoVehiclesTheHealthViewSaysSoOnceEverySourceIsIn)
{
    // Without the GPS area's links the data stays incomplete.
    auto* partial = show(new FleetDashboardHost(&account(), &router, companyId), false, Language::english, QSize(1100, 800));
    // With the links unavailable the view may not claim that nothing is wrong, so it limits the
    // statement to the data it has, even though the fleet is empty.
    EXPECT_TRUE(eventually([&] {
        auto* empty = shown<QLabel>(partial, u"fleetHealthEmpty"_qs);
        return empty && empty->text() == u"No issues in the available data. Some sources are still unavailable."_qs;
    }));
    // An empty set still counts as an answer from the GPS area. With that all four sources are in,
    // and the view can say plainly that there are no vehicles.
    account().set(fleetGpsLinksPoint, std::shared_ptr<FleetGpsLinks>(std::make_shared<SavedLinks>(QSet<QString>{})));
    auto* host = show(new FleetDashboardHost(&account(), &router, companyId), false, Language::bulgarian, QSize(1100, 800));
    EXPECT_TRUE(eventually([&] {
        auto* empty = shown<QLabel>(host, u"fleetHealthEmpty"_qs);
        return empty && empty->text() == u"Все още няма камиони"_qs;
    }));
    // A count of 0 and not a dash, because the source has answered and there is no truck that
    // could lack a link.
    EXPECT_EQ(chipText(host, "gps"), u"Липсващи GPS връзки: 0"_qs);
}

TEST_F(FleetDashboardTest, TheOverviewHostWaitsForTheCompanyThenShowsTheDashboard)
{
    auto* overview = show(new FleetOverviewHost(&account(), &router), false, Language::english, QSize(1100, 800));
    // The dashboard is built only once the company is known, hence the wait; the health view is
    // then there at once.
    EXPECT_TRUE(eventually([&] { return overview->findChild<FleetDashboardHost*>() != nullptr; }));
    EXPECT_NE(overview->findChild<FleetHealthView*>(), nullptr);
    // Into the cost analysis, then another company: its dashboard starts again on "Current health".
    QTest::mouseClick(shown<QPushButton>(overview, u"fleetHealthCostAnalysis"_qs), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return shown<QWidget>(overview, u"vehicleCostAnalysisView"_qs) != nullptr; }));
    FleetDashboardHost* before = overview->findChild<FleetDashboardHost*>();
    // Changes the company under an open cost analysis. The dashboard is tied to one company, so
    // the host has to build a new one, and that one starts on the health view whichever view the
    // old one showed.
    account().set(profileCompanyIdProvider, std::optional<QString>(seed.createCompany(u"Second Freight"_qs)));
    EXPECT_TRUE(eventually([&] {
        return shown<QWidget>(overview, u"fleetHealthView"_qs) != nullptr && shown<QWidget>(overview, u"vehicleCostAnalysisView"_qs) == nullptr;
    }));
    QPointer<FleetDashboardHost> old(before);
    EXPECT_TRUE(eventually([&] { return old.isNull(); })) << "the first company's dashboard is gone";
    // No company: only the waiting indicator, no dashboard.
    auto* waiting = show(new FleetOverviewHost(nullptr, &router), false, Language::english, QSize(1100, 800));
    // Without an account no company can arrive, so there is nothing to wait for and the absence
    // can be checked at once.
    EXPECT_EQ(waiting->findChild<FleetDashboardHost*>(), nullptr);
    EXPECT_TRUE(child<QWidget>(waiting, "fleetOverviewWaiting")->isVisibleTo(waiting));
}

TEST_F(FleetDashboardTest, TheCostViewShowsTheGroupsApartAndLeadsToFinanceAndTransport)
{
    // Only this truck gets costs. The second has none, so the fleet's totals equal this truck's
    // figures, while the table still has two rows.
    const Truck truck = storedTruck(u"CB 7000 KX"_qs, 1000);
    storedTruck(u"CB 7001 KX"_qs, 1000);
    // 3,650 a year: 10 a day over the 30 days of the default period.
    seed.exec(u"insert into public.truck_costs (truck_id, company_id, cost_type, annual_cost, effective_from) "
              "values ($1, $2, 'insurance', 3650, '2020-01-01T00:00:00Z')"_qs,
        nlohmann::json::array({truck.id.toStdString(), companyId.toStdString()}));
    // Three days ago lies within the default period of 30 days. The 250 is recorded cost and must
    // not turn up in the fixed group.
    seed.exec(u"insert into public.maintenance_records (company_id, truck_id, maintenance_type, service_date, odometer_at_service, cost, currency) "
              "values ($1, $2, 'oil_change', now() - interval '3 days', 900, 250, 'EUR')"_qs,
        nlohmann::json::array({companyId.toStdString(), truck.id.toStdString()}));

    // Returns the amount of the visible card of a group. An empty text means that no such card is
    // there, which is how the waits below notice that a projection has not loaded.
    const auto groupAmount = [](QWidget* root, const char* group) {
        for (QWidget* card : root->findChildren<QWidget*>(u"costGroup_"_qs + QString::fromLatin1(group)))
            if (card->isVisibleTo(root))
                if (auto* amount = card->findChild<QLabel*>(u"costGroupAmount"_qs))
                    return amount->text();
        return QString();
    };
    // The fixed costs, and the period's GPS distance read (it shows how many orders it covers),
    // also once more after the change feed subscribed, which has it read again.
    const auto ready = [&](QWidget* page) {
        // The feed's counter above 0 shows that it has subscribed. Without that part a test could
        // go on too early, and the second read would then replace widgets to which it already
        // holds pointers.
        return !groupAmount(page, "fixed").isEmpty() && account().read(fleetChangesProvider) > 0
            && shown<QLabel>(page, u"fleetUtilisationCoverage"_qs) != nullptr && shown<QWidget>(page, u"fleetUtilisationStatus"_qs) == nullptr;
    };
    // The last argument is what the view calls to go back; here it does nothing, since the view
    // stands alone without a dashboard around it.
    const auto makeView = [&] { return new VehicleCostAnalysisView(&account(), &router, companyId, [] {}); };
    picture(u"fleet-costs"_qs, makeView, ready, QSize(1280, 1000));
    picture(u"fleet-costs-narrow"_qs, makeView, ready, QSize(600, 1000));
    // At 600 px in Bulgarian the page keeps to the window's width: nothing in it asks for a
    // horizontal scroll bar.
    {
        QWidget* narrow = show(makeView(), false, Language::bulgarian, QSize(600, 1000));
        ASSERT_TRUE(eventually([&] { return ready(narrow); }));
        EXPECT_TRUE(untilStill(window.get()));
        auto* scroll = child<QScrollArea>(narrow, "fleet-costs");
        EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
    }

    auto* view = show(makeView(), false, Language::english, QSize(1280, 1000));
    ASSERT_TRUE(eventually([&] { return ready(view); }));
    // 3,650 over 365 days is 10 a day, and 30 days make 300. The record's 250 stands in its own
    // group, and the two are not added together.
    EXPECT_EQ(groupAmount(view, "fixed"), u"300.00 EUR"_qs);
    EXPECT_EQ(groupAmount(view, "recorded"), u"250.00 EUR"_qs);
    // There are no orders in the period, so the estimate is a known 0. An order without saved fuel
    // would make it unknown instead.
    EXPECT_EQ(groupAmount(view, "estimate"), u"0.00 EUR"_qs);
    EXPECT_NE(shown<QWidget>(view, u"fleetCostsTable"_qs), nullptr) << "a table from 1,100 px";
    EXPECT_EQ(shown<ExpansionTile>(view, u"fleetCostsTile"_qs), nullptr);
    EXPECT_EQ(shown<QLabel>(view, u"fleetUtilisationCoverage"_qs) != nullptr
            || shown<DataSourceStatusLine>(view, u"fleetUtilisationStatus"_qs) != nullptr,
        true);

    // 1,099 px: one tile per vehicle instead.
    window->resize(1099, 1000);
    // The view changes its layout on resize, a turn later at the earliest, so the tile is waited
    // for and not read straight after the resize.
    ASSERT_TRUE(eventually([&] { return shown<ExpansionTile>(view, u"fleetCostsTile"_qs) != nullptr; }));
    ExpansionTile* tile = nullptr;
    // There is a tile for each of the two trucks under the same object name, so the right one is
    // found by its title, the plate.
    for (ExpansionTile* candidate : view->findChildren<ExpansionTile*>(u"fleetCostsTile"_qs))
        if (candidate->isVisibleTo(view) && candidate->title() == truck.plateNumber)
            tile = candidate;
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->body(), nullptr) << "built when it opens";
    // The body is expected right after this call, with no wait, so the tile has to build it while
    // it opens.
    tile->setExpanded(true);
    ASSERT_NE(tile->body(), nullptr);
    EXPECT_EQ(child<QLabel>(tile->body(), "breakdownCoverage")->text(), u"No work orders in this period"_qs);
    window->resize(1280, 1000);
    ASSERT_TRUE(eventually([&] { return shown<QWidget>(view, u"fleetCostsTable"_qs) != nullptr; }));
    // At 1,200 px the text scale decides: tiles at 1.5, the table again at 1.
    window->resize(1200, 1000);
    // The table is already visible at 1,280 px, so waiting for it alone would succeed before the
    // resize had taken effect. The width makes sure that the table seen is the one at 1,200.
    ASSERT_TRUE(eventually([&] { return view->width() == 1200 && shown<QWidget>(view, u"fleetCostsTable"_qs) != nullptr; }));
    const QFont body = view->font();
    QFont large = body;
    // 21 px is one and a half times a body size of 14. The window stays at 1,200 px, so a limit
    // that looked at the width alone would leave the table in place.
    large.setPixelSize(21);
    view->setFont(large);
    EXPECT_TRUE(eventually([&] { return shown<ExpansionTile>(view, u"fleetCostsTile"_qs) != nullptr; })) << "1,200 px at 1.5";
    EXPECT_EQ(shown<QWidget>(view, u"fleetCostsTable"_qs), nullptr);
    view->setFont(body);
    EXPECT_TRUE(eventually([&] { return shown<QWidget>(view, u"fleetCostsTable"_qs) != nullptr; }));
    window->resize(1280, 1000);

    // Categories and months, worked out when the section opens.
    auto* history = shown<ExpansionTile>(view, u"fleetCostsHistory"_qs);
    ASSERT_NE(history, nullptr);
    history->setExpanded(true);
    ASSERT_NE(history->body(), nullptr);
    QStringList rows;
    // The rows of the categories and of the months are the same type and are gathered together.
    // The check therefore asks only that both amounts occur, not in which part they stand.
    for (auto* row : history->body()->findChildren<CostLabelAmountRow*>())
        rows.append(row->findChild<QLabel*>(u"costRowAmount"_qs)->text());
    EXPECT_TRUE(rows.contains(u"250.00 EUR"_qs) && rows.contains(u"300.00 EUR"_qs)) << rows.join(u", "_qs).toStdString();
    QStringList labels;
    for (auto* row : history->body()->findChildren<CostLabelAmountRow*>())
        labels.append(row->findChild<QLabel*>(u"costRowLabel"_qs)->text());
    // The service's month on the UTC day or the Sofia day, whichever the period counts it on.
    const auto monthOf = [](const QDateTime& at) { return formatYearMonth(QDate(at.date().year(), at.date().month(), 1), Language::english); };
    // Sofia is two or three hours ahead of UTC. A service at 22:00 UTC on 31 May falls on 1 June
    // there, so near the end of a month the label may carry either month, and both are accepted.
    const QDateTime serviced = QDateTime::currentDateTimeUtc().addDays(-3);
    EXPECT_TRUE(labels.contains(monthOf(serviced)) || labels.contains(monthOf(serviced.addSecs(3 * 3600))))
        << labels.join(u", "_qs).toStdString();

    // The group cards share a row from 850 px, one under another below.
    const auto cardsInRow = [&] {
        // The cards' tops are taken in the view's coordinates, since positions relative to
        // different parents could not be compared. A card missing during a rebuild counts as not
        // in a row.
        QWidget* recorded = shown<QWidget>(view, u"costGroup_recorded"_qs);
        QWidget* fixed = shown<QWidget>(view, u"costGroup_fixed"_qs);
        return recorded && fixed && recorded->mapTo(view, QPoint()).y() == fixed->mapTo(view, QPoint()).y();
    };
    // 850 and 849 stand on either side of the limit. The wait includes the width, because
    // otherwise the arrangement left by the previous round could satisfy it.
    for (const auto& [width, inRow] : {std::pair{850, true}, std::pair{849, false}, std::pair{600, false}, std::pair{1280, true}}) {
        window->resize(width, 1000);
        EXPECT_TRUE(eventually([&] { return view->width() == width && cardsInRow() == inRow; })) << width;
    }

    // In Bulgarian the month reads as that language writes it ("12.2026 г.").
    auto* bulgarian = show(makeView(), false, Language::bulgarian, QSize(1280, 1000));
    ASSERT_TRUE(eventually([&] { return ready(bulgarian); }));
    auto* bulgarianHistory = shown<ExpansionTile>(bulgarian, u"fleetCostsHistory"_qs);
    ASSERT_NE(bulgarianHistory, nullptr);
    bulgarianHistory->setExpanded(true);
    QStringList bulgarianLabels;
    for (auto* row : bulgarianHistory->body()->findChildren<CostLabelAmountRow*>())
        bulgarianLabels.append(row->findChild<QLabel*>(u"costRowLabel"_qs)->text());
    const auto bulgarianMonth = [](const QDateTime& at) { return formatYearMonth(QDate(at.date().year(), at.date().month(), 1), Language::bulgarian); };
    EXPECT_TRUE(bulgarianLabels.contains(bulgarianMonth(serviced)) || bulgarianLabels.contains(bulgarianMonth(serviced.addSecs(3 * 3600))))
        << bulgarianLabels.join(u", "_qs).toStdString();
    EXPECT_TRUE(bulgarianMonth(serviced).endsWith(u" г."_qs));

    // The breakdown dialog in each theme and language.
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto* pictured = show(makeView(), dark, language, QSize(1280, 1000));
            QTableWidget* rows = nullptr;
            // The table is assigned inside the condition, so when the wait ends the pointer is the
            // very table that had both trucks in it, not one found earlier and since replaced.
            ASSERT_TRUE(eventually([&] { return (rows = shown<QTableWidget>(pictured, u"fleetCostsTable"_qs)) && rows->rowCount() == 2; }));
            const QList<QTableWidgetItem*> found = rows->findItems(truck.plateNumber, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            // An item view takes its mouse events on the viewport, and visualItemRect is in the
            // viewport's coordinates, so the click has to go there and not to the table.
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(found.first()).center());
            QDialog* opened = nullptr;
            // The dialog is looked for after the click has returned, so it has to open without
            // holding up the caller until it is closed.
            ASSERT_TRUE(eventually([&] { return (opened = pictured->findChild<QDialog*>(u"vehicleCostDialog"_qs)) && opened->isVisible(); }));
            EXPECT_TRUE(untilStill(opened));
            // Gives four files, one for each pair of theme and language, for example
            // fleet-costs-dialog-dark-bg.png.
            const QString file = u"fleet-costs-dialog-%1-%2.png"_qs.arg(dark ? u"dark"_qs : u"light"_qs,
                language == Language::english ? u"en"_qs : u"bg"_qs);
            EXPECT_TRUE(opened->grab().save(QDir(screenshotDir()).filePath(file)));
            opened->close();
        }
    }
    view = show(makeView(), false, Language::english, QSize(1280, 1000));
    ASSERT_TRUE(eventually([&] { return ready(view); }));

    // One vehicle: only its figures; the other's fixed cost is not there to add.
    view->selectVehicle(truck.id);
    // Read without a wait: choosing a vehicle works on the loaded projection. The amount stays
    // 300.00 because this truck carries all of the fleet's fixed cost.
    EXPECT_EQ(groupAmount(view, "fixed"), u"300.00 EUR"_qs);
    auto* vehicles = shown<QComboBox>(view, u"fleetCostsVehicle"_qs);
    ASSERT_NE(vehicles, nullptr);
    EXPECT_EQ(vehicles->currentText(), u"CB 7000 KX"_qs);
    EXPECT_EQ(vehicles->itemText(0), u"All Vehicles"_qs);
    // The switch keeps the page: the other vehicle's row is hidden, and shown again for all.
    auto* switched = shown<QTableWidget>(view, u"fleetCostsTable"_qs);
    ASSERT_NE(switched, nullptr);
    // Counts the rows that are not hidden. rowCount() would stay at 2 throughout, since the switch
    // hides rows and does not remove them.
    const auto visibleRows = [switched] {
        int rows = 0;
        for (int row = 0; row < switched->rowCount(); ++row)
            rows += switched->isRowHidden(row) ? 0 : 1;
        return rows;
    };
    EXPECT_EQ(visibleRows(), 1);
    view->selectVehicle(std::nullopt);
    // The same pointer as before the switch, so the table was kept and not rebuilt.
    EXPECT_EQ(shown<QTableWidget>(view, u"fleetCostsTable"_qs), switched);
    EXPECT_EQ(visibleRows(), 2);

    // The breakdown dialog's Finance writes the period and the dialog's vehicle first. Fixed days,
    // so that the links do not depend on the time of day the test runs at.
    const QDate first(2025, 12, 2);
    // Both ends count: 2 to 31 December is 30 days, so the fixed cost comes to 300.00 again.
    const QDate last(2025, 12, 31);
    view->setPeriod(first, last, DateRangePreset::custom);
    QTableWidget* table = nullptr;
    ASSERT_TRUE(eventually([&] {
        // The period before this one also came to 300.00, so the wait relies on the old amount
        // leaving the page while the new period loads.
        return groupAmount(view, "fixed") == u"300.00 EUR"_qs && (table = shown<QTableWidget>(view, u"fleetCostsTable"_qs)) && table->rowCount() == 2;
    })) << groupAmount(view, "fixed").toStdString();
    const QList<QTableWidgetItem*> plates = table->findItems(truck.plateNumber, Qt::MatchExactly);
    ASSERT_EQ(plates.size(), 1);
    // Columns count from 0: column 2 holds the fixed cost, and column 4 a pair of numbers that is
    // 0/0 as long as the truck has no orders.
    EXPECT_EQ(table->item(plates.first()->row(), 2)->text(), u"300.00 EUR"_qs);
    EXPECT_EQ(table->item(plates.first()->row(), 4)->text(), u"0/0"_qs);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(plates.first()).center());
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = view->findChild<QDialog*>(u"vehicleCostDialog"_qs)) && dialog->isVisible(); }));
    EXPECT_EQ(child<QLabel>(dialog, "breakdownTripCount")->text(), u"Trip count: 0"_qs);
    QTest::mouseClick(child<QPushButton>(dialog, "breakdownFinance"), Qt::LeftButton);
    EXPECT_EQ(router.currentLocation(), u"/finance"_qs);
    // The dialog was opened for one truck while the view showed all of them, so the filter has to
    // come from the dialog and not from the view's own selection.
    EXPECT_EQ(account().read(financeTruckFilterProvider), std::optional<QString>(truck.id));
    const std::optional<FinanceReportPeriod> period = account().read(financeReportPeriodProvider);
    ASSERT_TRUE(period.has_value());
    // The period is stored as points in time, so both ends are turned into local days before they
    // are compared with the days that were set.
    EXPECT_EQ(period->start.toDateTime().toLocalTime().date(), first);
    EXPECT_EQ(period->end.toDateTime().toLocalTime().date(), last);

    // Transport for the same days, each as local midnight with milliseconds.
    EXPECT_EQ(view->transportRoute(), u"/transport?start=2025-12-02T00%3A00%3A00.000&end=2025-12-31T00%3A00%3A00.000"_qs);

    // Another period drops the shown projection until it has loaded.
    view->setPeriod(QDate(2025, 1, 1), QDate(2025, 1, 31), DateRangePreset::custom);
    // January has 31 days, and at 10 a day that is 310. Unlike in the period before, the new
    // amount by itself proves that the new period has loaded.
    EXPECT_TRUE(eventually([&] { return groupAmount(view, "fixed") == u"310.00 EUR"_qs; })) << groupAmount(view, "fixed").toStdString();
    // The service took place three days before the test runs, which is outside January 2025, so
    // nothing is recorded in this period.
    EXPECT_EQ(groupAmount(view, "recorded"), u"0.00 EUR"_qs);
}

// A vehicle's breakdown in its dialog: from 360 px a total stands at the end of its label's line,
// below that under the label, so that neither is squeezed when the dialog is made narrow; either
// way the row is as tall as its lines. In Bulgarian, whose label here is the longest.
TEST_F(FleetDashboardTest, ABreakdownTotalStandsUnderItsLabelBelow360Pixels)
{
    const Truck truck = storedTruck(u"CB 7100 KX"_qs, 1000);
    seed.exec(u"insert into public.truck_costs (truck_id, company_id, cost_type, annual_cost, effective_from) "
              "values ($1, $2, 'insurance', 3650, '2020-01-01T00:00:00Z')"_qs,
        nlohmann::json::array({truck.id.toStdString(), companyId.toStdString()}));
    auto* view = show(new VehicleCostAnalysisView(&account(), &router, companyId, [] {}), false, Language::bulgarian, QSize(1280, 1000));
    QTableWidget* table = nullptr;
    ASSERT_TRUE(eventually([&] { return (table = shown<QTableWidget>(view, u"fleetCostsTable"_qs)) && table->rowCount() == 1; }));
    // With a single truck, the first cell of the first row is the one to click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = view->findChild<QDialog*>(u"vehicleCostDialog"_qs)) && dialog->isVisible(); }));
    auto* row = dialog->findChild<CostLabelAmountRow*>(u"breakdownTotal_fixed"_qs);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->valueText()->text(), u"300.00 EUR"_qs);
    // Once laid out, each total is one line high, however long its label.
    const auto oneLineHigh = [&] {
        // Collects the names and heights of the totals that are not one line high. An empty list
        // is the success, and otherwise the message says which total was too tall and by how much
        // it can be judged.
        QStringList taller;
        for (auto* total : dialog->findChildren<CostLabelAmountRow*>())
            if (total->contentsRect().height() != total->fontMetrics().height())
                taller.append(total->objectName() + u' ' + QString::number(total->contentsRect().height()));
        return taller;
    };
    EXPECT_TRUE(eventually([&] { return oneLineHigh().isEmpty(); })) << oneLineHigh().join(u", "_qs).toStdString();

    // Goes over the limit in both directions. The second 359 shows that a row which stood side by
    // side returns to two lines and does not keep its earlier arrangement.
    for (const auto& [width, sideBySide] : {std::pair{359, false}, std::pair{360, true}, std::pair{359, false}}) {
        // The row is the dialog less its margins and whatever scroll bar the height brings.
        for (int attempt = 0; attempt < 5 && row->width() != width; ++attempt) {
            // Moves the dialog by the row's error: with a dialog of 700 and a row of 640, a wanted
            // 359 gives 700 + 359 - 640 = 419. A scroll bar that comes or goes changes the
            // difference, hence several attempts.
            dialog->resize(dialog->width() + width - row->width(), 640);
            QCoreApplication::processEvents();
        }
        // If the attempts did not reach the exact width the test stops here, since one pixel
        // decides which arrangement is right.
        ASSERT_EQ(row->width(), width);
        const QRect label = row->labelText()->geometry();
        const QRect amount = row->valueText()->geometry();
        EXPECT_EQ(row->isSideBySide(), sideBySide) << width;
        if (sideBySide) {
            EXPECT_EQ(amount.top(), label.top()) << width;
            EXPECT_GT(amount.left(), label.right()) << width;
            // Side by side the row is as tall as the taller of the two, with no room left over for
            // a second line.
            EXPECT_EQ(row->contentsRect().height(), std::max(label.height(), amount.height())) << width;
        } else {
            // QRect's bottom() is top plus height less one, so the comparison only says that the
            // amount does not start above the label's last pixel row.
            EXPECT_GE(amount.top(), label.bottom()) << width;
            EXPECT_EQ(amount.width(), row->width()) << "the amount spans the row, aligned to its end";
            // The 4 is the gap between the two lines: with a label and an amount of 18 each, the
            // row would be 40 high.
            EXPECT_EQ(row->contentsRect().height(), label.height() + amount.height() + 4) << width;
        }
        EXPECT_TRUE(row->valueText()->alignment() & Qt::AlignRight);
    }
    // The row is 359 wide after the last round, so this keeps that width and the picture shows the
    // narrow arrangement.
    dialog->resize(359 + dialog->width() - row->width(), 640);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->grab().save(QDir(screenshotDir()).filePath(u"fleet-costs-dialog-narrow-light-bg.png"_qs)));
}

// A vehicle's breakdown opens with its content 620 wide, in a dialog that fits the window's least
// size (1024 x 768).
TEST_F(FleetDashboardTest, TheBreakdownDialogOpensWithItsContent620Wide)
{
    storedTruck(u"CB 7300 KX"_qs, 1000);
    auto* view = show(new VehicleCostAnalysisView(&account(), &router, companyId, [] {}), false, Language::english, QSize(1280, 1000));
    QTableWidget* table = nullptr;
    ASSERT_TRUE(eventually([&] { return (table = shown<QTableWidget>(view, u"fleetCostsTable"_qs)) && table->rowCount() == 1; }));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = view->findChild<QDialog*>(u"vehicleCostDialog"_qs)) && dialog->isVisible(); }));
    auto* breakdown = dialog->findChild<VehicleCostBreakdown*>();
    ASSERT_NE(breakdown, nullptr);
    // The width asked for is that of the content. The dialog itself is wider by its margins, which
    // is why it is checked separately against the window's least size.
    EXPECT_TRUE(eventually([&] { return breakdown->width() == 620; })) << breakdown->width();
    // frameGeometry() includes the window frame, so the limit holds for the room the dialog really
    // takes on the screen.
    EXPECT_LE(dialog->frameGeometry().width(), 1024);
    EXPECT_LE(dialog->frameGeometry().height(), 768);
    dialog->close();
}

// A work order's saved fuel and its price, as the editor stored them, reach the cost analysis: the
// fuel as the truck's estimate, the price as the order's value in the truck's breakdown.
TEST_F(FleetDashboardTest, AWorkOrdersSavedFuelAndPriceShowAsItsEstimateAndValue)
{
    const Truck truck = storedTruck(u"CB 7200 KX"_qs, 1000);
    // Two days ago lies within the default period, whatever day the test runs on, and the time is
    // in the middle of the day, away from its borders.
    const QString day = QDate::currentDate().addDays(-2).toString(Qt::ISODate) + u"T09:00:00"_qs;
    seed.exec(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, client_price, "
              "fuel_cost, activities) values ($1, 'P-1', $2, 'CB 7200 KX', 'completed', 1500, 80, "
              "jsonb_build_array(jsonb_build_object('stop_id', 'a', 'type', 'loading', 'timeType', 'fixed', "
              "'address', 'Sofia', 'dateTime', $3::text)))"_qs,
        nlohmann::json::array({companyId.toStdString(), truck.id.toStdString(), day.toStdString()}));
    auto* view = show(new VehicleCostAnalysisView(&account(), &router, companyId, [] {}), false, Language::english, QSize(1280, 1000));
    QTableWidget* table = nullptr;
    ASSERT_TRUE(eventually([&] { return (table = shown<QTableWidget>(view, u"fleetCostsTable"_qs)) && table->rowCount() == 1; }));
    // Column 3 is the estimate. It comes from the order's own fuel cost of 80, not from the price
    // of 1,500.
    EXPECT_EQ(table->item(0, 3)->text(), u"80.00 EUR"_qs);
    // One order brings the second number to 2. Its saved fuel makes the first one 1; the next test
    // has an order without it and gets 0/2.
    EXPECT_EQ(table->item(0, 4)->text(), u"1/2"_qs);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 0)).center());
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = view->findChild<QDialog*>(u"vehicleCostDialog"_qs)) && dialog->isVisible(); }));
    // Gathers all the rows with this label, so the comparison also fails if the value appears
    // twice or not at all.
    QStringList values;
    for (auto* row : dialog->findChildren<CostLabelAmountRow*>())
        if (row->labelText()->text() == u"Work-order value"_qs)
            values.append(row->valueText()->text());
    EXPECT_EQ(values, QStringList{u"1,500.00 EUR"_qs});
    dialog->close();
}

TEST_F(FleetDashboardTest, AWorkOrderWithoutSavedFuelLeavesTheEstimateUnknownAndItsDistanceUnvalidated)
{
    const Truck truck = storedTruck(u"CB 7100 KX"_qs, 1000);
    // The order differs from the one in the test before in that neither price nor fuel is stored,
    // so the insert leaves both columns out.
    const QString day = QDate::currentDate().addDays(-2).toString(Qt::ISODate) + u"T09:00:00"_qs;
    seed.exec(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, status, activities) "
              "values ($1, 'E-1', $2, 'CB 7100 KX', 'completed', jsonb_build_array(jsonb_build_object('stop_id', 'a', "
              "'type', 'loading', 'timeType', 'fixed', 'address', 'Sofia', 'dateTime', $3::text)))"_qs,
        nlohmann::json::array({companyId.toStdString(), truck.id.toStdString(), day.toStdString()}));
    auto* view = show(new VehicleCostAnalysisView(&account(), &router, companyId, [] {}), false, Language::english, QSize(1280, 1000));
    QTableWidget* table = nullptr;
    ASSERT_TRUE(eventually([&] { return (table = shown<QTableWidget>(view, u"fleetCostsTable"_qs)) && table->rowCount() == 1; }));
    EXPECT_EQ(table->item(0, 3)->text(), u"—"_qs) << "no saved fuel: the estimate is unknown, not 0";
    EXPECT_EQ(table->item(0, 4)->text(), u"0/2"_qs);
    view->selectVehicle(truck.id);
    // The card is looked up after the vehicle was chosen and only among the visible ones. The card
    // writes the unknown amount as a word where the table has a dash.
    QLabel* estimate = nullptr;
    for (QWidget* card : view->findChildren<QWidget*>(u"costGroup_estimate"_qs))
        if (card->isVisibleTo(view))
            estimate = card->findChild<QLabel*>(u"costGroupAmount"_qs);
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(estimate->text(), u"Unavailable"_qs);
    // Completed, but no track gives it a distance: 0 of 1 validated, and no distance or cost per km.
    EXPECT_TRUE(eventually([&] {
        // The line appears once the period's distance has been read, which takes longer than the
        // costs, hence the wait. The three figures below are then read at once.
        auto* coverage = shown<QLabel>(view, u"fleetUtilisationCoverage"_qs);
        return coverage && coverage->text() == u"Valid distance for 0/1 completed orders"_qs;
    }));
    EXPECT_EQ(shown<QLabel>(view, u"fleetUtilisationDistance"_qs)->text(), u"Validated GPS distance: —"_qs);
    EXPECT_EQ(shown<QLabel>(view, u"fleetUtilisationCostPerKm"_qs)->text(), u"Recorded cost per km: —"_qs);
    // Downtime does not depend on the orders' distances, so it is a known 0.0 while the distance
    // and the cost per km stay unknown.
    EXPECT_EQ(shown<QLabel>(view, u"fleetUtilisationDowntime"_qs)->text(), u"Downtime (hours): 0.0"_qs);
}

TEST(FleetDashboardFigures, TheStripShowsDistanceOnlyWhenEveryCompletedOrderHasOne)
{
    FleetPeriodUsage usage;
    // The three numbers are the completed orders, those with a validated distance, and the
    // kilometres. This entry is the one used when no truck is chosen: 4 of 5 are validated, so its
    // 800 km must not be shown.
    usage.usageByVehicle.insert(QString(), FleetVehicleUsage{5, 4, 800});
    usage.usageByVehicle.insert(u"a"_qs, FleetVehicleUsage{2, 2, 300});
    // Its one order is validated but has 0 km. The distance is therefore known, yet the cost per
    // km cannot be worked out without dividing by zero.
    usage.usageByVehicle.insert(u"z"_qs, FleetVehicleUsage{1, 1, 0});
    usage.downtimeHoursByVehicle.insert(QString(), 7.25);
    // Each case gives the recorded costs and the truck, and the three figures expected. An
    // optional without a value means that the strip shows a dash, which is not the same as 0.
    struct Case {
        const char* name;
        std::optional<QString> truck;
        double recorded;
        std::optional<double> km;
        std::optional<double> perKm;
        double downtime;
    };
    // Truck "a" has 2 of 2 orders validated, so 600 over 300 km makes 2 per km. Truck "none" has
    // no entry at all: its distance is unknown, but its downtime counts as 0.
    const Case cases[] = {
        {"4/5 validated: no distance, no cost per km", std::nullopt, 1000, std::nullopt, std::nullopt, 7.25},
        {"all validated", u"a"_qs, 600, 300, 2, 0},
        {"no recorded costs cost 0 per km", u"a"_qs, 0, 300, 0, 0},
        {"no kilometres: no cost per km", u"z"_qs, 50, 0, std::nullopt, 0},
        {"no orders: 0/0", u"none"_qs, 50, std::nullopt, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const FleetUtilisationStrip::Values values = FleetUtilisationStrip::valuesOf(&usage, c.recorded, c.truck);
        EXPECT_EQ(values.validatedKm, c.km) << c.name;
        EXPECT_EQ(values.costPerKm, c.perKm) << c.name;
        // Compared as an optional, so an unknown downtime would fail against an expected 0.
        EXPECT_EQ(values.downtimeHours, std::optional<double>(c.downtime)) << c.name;
    }
    // Without usage data, as while it is still loading, all the figures stay unset, the downtime
    // included. With data, a truck without downtime gets 0 instead.
    const FleetUtilisationStrip::Values loading = FleetUtilisationStrip::valuesOf(nullptr, 10, std::nullopt);
    EXPECT_FALSE(loading.validatedKm || loading.costPerKm || loading.downtimeHours || loading.usage);
}

TEST(FleetDashboardFigures, PlannedDistanceAndWorkOrderValue)
{
    Trip legs;
    TripActivity a;
    // The distances are in metres: 120,000 and 80,500 make 200,500, shown as 200.5 km.
    a.distanceToNext = 120000;
    TripActivity b;
    b.distanceToNext = 80500;
    legs.activities = {a, b};
    Trip total = legs;
    // The trip's own total goes before the sum of its legs, although both are there: 5,000 m gives
    // 5.0 km and not 200.5.
    total.totalDistance = 5000;
    Trip none;
    // An activity without a distance leaves the planned distance unknown, shown as a dash and not
    // as 0.0 km.
    none.activities = {TripActivity{}};
    EXPECT_EQ(plannedDistanceText(legs), u"200.5 km"_qs);
    EXPECT_EQ(plannedDistanceText(total), u"5.0 km"_qs);
    EXPECT_EQ(plannedDistanceText(none), u"—"_qs);

    Trip priced;
    PricingConfiguration pricing;
    // This price and currency come from the pricing configuration alone; the trip itself has no
    // client price.
    pricing.clientPrice = 1234.5;
    pricing.currency = u"BGN"_qs;
    priced.pricingConfiguration = pricing;
    Trip own;
    own.clientPrice = 99;
    Trip both = priced;
    // Here the amount and the currency come from different places: the trip's own 10 goes before
    // the configured 1,234.50, while the currency is still the configuration's.
    both.clientPrice = 10;
    EXPECT_EQ(workOrderValueText(priced), u"1,234.50 BGN"_qs);
    // With no pricing configuration there is no currency to take, and the amount is shown in EUR.
    EXPECT_EQ(workOrderValueText(own), u"99.00 EUR"_qs);
    EXPECT_EQ(workOrderValueText(both), u"10.00 BGN"_qs);
    EXPECT_EQ(workOrderValueText(Trip{}), u"—"_qs);
}

} // namespace
} // namespace fleettest
} // namespace quorvane
