// The transport reports from the transport hub's Reports card against the real local backend:
// the kind picker, the options dialog with its pickers by kind, and the PDF written into the
// user's private report folder and handed to the viewer; the choices' rules, cancelling, an
// account changed on the way, the failing steps; pictures of the hub, both pickers, every options
// dialog and the progress.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/BackendHttpChain.h"
#include "core/pdf/PdfResources.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "core/backend/AppErrorReporter.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "domain/catalogue/FleetRecords.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/FinanceReportEntry.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/ui/FinanceReportActions.h"
#include "gps/planner/GpsRouteFuel.h"
#include "insights/reports/AccountTransportReportSources.h"
#include "insights/tests/ReportFlowFixture.h"
#include "insights/tests/ReportFlowProbes.h"
#include "insights/tests/ScreenContext.h"
#include "insights/tests/ReportReadBack.h"
#include "core/util/PrivateFiles.h"
#include "insights/ui/ReportFiles.h"
#include "insights/ui/FinanceReportFlow.h"
#include "insights/ui/TransportReportFlow.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RecordingOpener.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "work_orders/api/TransportReports.h"
#include "work_orders/api/TripSavePayload.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/hub/ui/TransportHubScreen.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::eventually;
using testing::runTask;

// Clicks through the hub's report flow in a real window and judges it by what comes out: the path
// the opener recorded, the text read back from the PDF, the snack message and the failures the
// reporter counted. The fixture seeds two companies, signs in the owner of one through a client
// whose answers can be held, and opens the hub on March 2026. Fixture tests steer the flow through
// shared members such as `profile`, `holding` and `opener.refusal`, so a test that changes one
// midway has to restore it itself. The plain tests below need neither backend nor account: they
// check the option lists, the period bounds and the picker's layout.
TripSaveValues order(const char* customer, const char* loading, std::optional<QString> truckId, const char* plate,
    std::optional<QString> driver, std::optional<QString> driverId, double price)
{
    TripSaveValues values = testing::valuesFor(customer, loading, plate);
    values.truckId = std::move(truckId);
    values.driverName = std::move(driver);
    values.driverId = std::move(driverId);
    // A new configuration replaces the one in the values, so price and currency are the only
    // pricing fields that differ from the type's defaults.
    PricingConfiguration pricing;
    pricing.clientPrice = price;
    pricing.currency = u"EUR"_qs;
    values.pricingConfiguration = pricing;
    return values;
}

// Builds the same small company for each test: W-1 (5 March, the truck, Ivan, 1000 EUR), W-2 (12
// March, no truck, Maria, 500), W-3 (20 April, 700) and W-4 (18 March, cancelled, 900). Expected
// names, totals and file names in the tests follow from these rows and the March period, so a
// changed row has to be followed through all of them.
class TransportReportFlowTest : public testing::ReportFlowFixture {
protected:
    // The order matters: the foreign work order first, then the company and its truck, the
    // signed-in owner with the report providers, the work orders created through that owner, and
    // last the window, which reads them.
    void SetUp() override
    {
        // Paired with `restoreTemp` in TearDown; it comes before anything here could write a
        // report.
        useOwnTemp();
        // Another company's work order must never reach this company's reports.
        testing::FinanceTestMember other = otherCompanyOwner();
        // Dated 10 March, inside the reported period, so only the separation of the companies can
        // keep it out of a report; a date outside would hide a leak.
        runTask(other.account->read(tripsRepositoryProvider)
                    .createTripWithNumber(order("Foreign Client", "2026-03-10T08:00:00", std::nullopt, "PB 9999 XX",
                                              u"Foreign Driver"_qs, std::nullopt, 4444),
                        u"X-1"_qs));

        companyId = seed.createCompany(u"Report Freight"_qs);
        // The company's one truck. W-1, W-3 and W-4 carry its id and plate while W-2 carries
        // neither, which is why the ledger of this truck must not name W-2.
        truckId = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), "CB 1000 AA"}));
        std::vector<ProviderOverride> reports;
        // The extension points get the real implementations, so the flow reads diesel prices and
        // work orders from the backend and not from canned values.
        reports.push_back(reportDieselPricesPoint.overrideWith([](Ref&) { return std::shared_ptr<ReportDieselPrices>(makeReportDieselPrices()); }));
        reports.push_back(transportReportsPoint.overrideWith([](Ref&) { return std::shared_ptr<TransportReports>(makeTransportReports()); }));
        // Every request of the owner's client is counted, and those `holding` picks are held.
        counted = std::make_shared<testing::CountingHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()));
        // The lambda looks at `holding` at each request, not at construction, so a test can set or
        // clear the predicate long after sign-in; while it is empty nothing is picked. The holding
        // client wraps the counting one, and the owner's requests enter through it.
        held = std::make_shared<testing::HeldHttpClient>(counted,
            [this](const BackendRequest& request) { return holding && holding(request); });
        // Held requests are numbered from 0 and those below the limit pass. 1 << 20 is 1,048,576,
        // far more than a test sends, so the gate stands open until a test lowers the limit.
        held->releaseBelow(1 << 20);
        signInOwner(std::move(reports), held);
        TripsRepository& trips = owner->account->read(tripsRepositoryProvider);
        runTask(trips.createTripWithNumber(
            order("Alpha Client", "2026-03-05T08:00:00", truckId, "CB 1000 AA", u"Ivan Petrov"_qs, std::nullopt, 1000), u"W-1"_qs));
        // No truck, an empty plate and another driver: this order tells a filter by truck, driver
        // or customer from no filter at all.
        runTask(trips.createTripWithNumber(
            order("Beta Cargo", "2026-03-12T08:00:00", std::nullopt, "", u"Maria Ivanova"_qs, std::nullopt, 500), u"W-2"_qs));
        // Same truck and driver as W-1 but in April, so it shows up in a report only if the period
        // is ignored.
        runTask(trips.createTripWithNumber(
            order("Gamma Trade", "2026-04-20T08:00:00", truckId, "CB 1000 AA", u"Ivan Petrov"_qs, std::nullopt, 700), u"W-3"_qs));
        // Cancelled in the period: listed, outside every total.
        const Trip cancelled = runTask(trips.createTripWithNumber(
            order("Delta Foods", "2026-03-18T08:00:00", truckId, "CB 1000 AA", u"Ivan Petrov"_qs, std::nullopt, 900), u"W-4"_qs));
        // The status is written straight to the table, past the repository, so the repository has
        // to be told afterwards to drop what it may have kept of the order.
        seed.exec(u"update public.trips set status = 'cancelled' where id = $1"_qs, Json::array({cancelled.id.toStdString()}));
        trips.invalidateAll();

        // Host and hub are children of `window`, which deletes them; the raw pointers are never
        // deleted here.
        host = new MessageHost(&window, clock);
        (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
        hub = new TransportHubScreen(context(), &window);
        window.layout()->addWidget(hub);
        window.resize(1280, 900);
        window.show();
        // Both ends are named by the midnight that starts them, yet the 31st counts as a whole day
        // of the period: the dialog shows 01.03.2026 - 31.03.2026 and the files end in
        // 20260301_20260331.
        const DateTimeRange march{*Instant::parseIso(u"2026-03-01T00:00:00"_qs), *Instant::parseIso(u"2026-03-31T00:00:00"_qs)};
        hub->setPeriod(march, DateRangePreset::custom);
        // A fatal failure in SetUp keeps the test body from running, so the tests may click the
        // card without checking for null first.
        ASSERT_TRUE(eventually([&] { return reportsCard() && reportsCard()->isVisible(); }));
    }

    // Open dialogs are closed while the window and the account still exist; the temporary folder
    // is given back after that.
    void TearDown() override
    {
        testing::closeOpenSurfaces(&window);
        restoreTemp();
    }

    // Built anew on each call from the owner's present account; the opener is shared, so
    // `opener.opened` collects the paths of a whole test.
    PageContext context() { return testing::screenContext(*owner->account, *owner->app, clock, &opener); }

    // Looked up on each call and null while the hub shows no such card, so callers test the
    // pointer before its visibility and no pointer is kept across a rebuilt layout.
    QWidget* reportsCard() { return window.findChild<QWidget*>(u"transportHubReports"_qs); }

    // Waits for the named dialog to be visible. When the time runs out it returns the last lookup:
    // null if there is no such dialog, but a dialog that exists and stays hidden still comes back
    // non-null.
    QDialog* dialog(const QString& name)
    {
        QDialog* found = nullptr;
        eventually([&] { return (found = window.findChild<QDialog*>(name)) != nullptr && found->isVisible(); }, 20000);
        return found;
    }

    // The Reports card tapped and the kind at `index` of the picker chosen; the options dialog.
    QDialog* chooseKind(int index)
    {
        // `index` is the position in the list of kinds, 0 to 4, and not the numeric value of a
        // `TransportReportType`. Null comes back if either dialog fails to appear, so callers
        // assert the result before they use it.
        testing::click(reportsCard());
        QDialog* picker = dialog(u"optionPickerDialog"_qs);
        if (!picker)
            return nullptr;
        testing::click(picker->findChild<QWidget*>(u"pickerOption%1"_qs.arg(index)));
        return dialog(u"transportReportOptionsDialog"_qs);
    }

    // Picks an entry by its visible text. The assertions need a function returning void, and a
    // failing one leaves only this helper: the test is marked failed but goes on.
    static void choose(QDialog* options, const QString& comboName, const QString& text)
    {
        auto* combo = options->findChild<QComboBox*>(comboName);
        ASSERT_NE(combo, nullptr) << comboName.toStdString();
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits `activated` for a user's choice and not for `setCurrentIndex`, so it is sent by
        // hand; a dialog listening to that signal would otherwise never learn of the choice.
        emit combo->activated(index);
    }

    QString message() { return testing::snackMessage(window); }

    template<typename Accept>
    bool messageShown(Accept accept, int timeout = 20000)
    {
        return testing::snackMessageShown(window, clock, accept, timeout);
    }

    bool loadingShown() { return testing::loadingDialogShown(window); }

    // Counts the failures reported under the flow's feature name, which is how the tests tell a
    // failure that was reported once from one reported twice or not at all.
    qsizetype reportedTransportReports() { return testing::reportedFeatureFailures(reporter, "transport_reports"); }

    // W-2 runs 100 km through Bulgaria, where diesel costs 2.00 EUR from 1 March.
    void routeW2ThroughBulgaria()
    {
        seed.exec(u"insert into public.fuel_prices (company_id, country_code, price_per_liter, currency, fuel_type, effective_date) "
                  "values ($1, 'BG', 2.00, 'EUR', 'diesel', '2026-03-01')"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        // The distance is stored in metres, so 100000 is 100 km. `jsonb_set` adds the missing key
        // to the first activity, but changes nothing if the order has no activity at index 0. The
        // toll entry ties the route to Bulgaria; its 12 does not come off the result the
        // profitability test expects.
        seed.exec(u"update public.trips set total_distance = 100000, activities = jsonb_set(activities, '{0,tolls_by_country}', "
                  "'{\"BG\": 12}') where company_id = $1 and trip_number = 'W-2'"_qs,
            nlohmann::json::array({companyId.toStdString()}));
    }

    // The text of all pages, joined and squeezed, so expected strings are written without spaces,
    // as in "CB1000AA". A file that can't be opened gives an empty string, which passes any check
    // that something is absent; pair such checks with one for text that must be there.
    QString readBack(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return testing::squeezed(testing::reportPdfPages(file.readAll()).join(u' '));
    }

    QString truckId;
    // Picks the requests whose answers are held; empty means none. It is consulted through `this`,
    // so it may be swapped while the client is in use.
    std::function<bool(const BackendRequest&)> holding;
    std::shared_ptr<testing::CountingHttpClient> counted;
    std::shared_ptr<testing::HeldHttpClient> held;
    testing::RecordingOpener opener;
    // Declared after the clients and the opener, so it is destroyed, together with the hub and
    // host it owns, before them and before the base class's account.
    QWidget window;
    TransportHubScreen* hub = nullptr;
    MessageHost* host = nullptr;
};

// Runs the five kinds one after another in one window, kind 0 twice: with a truck chosen it
// becomes the ledger of that truck, without one the overview of the fleet.
TEST_F(TransportReportFlowTest, EachKindFromTheHubEndsInAnOpenedPdfOfTheCompanyAlone)
{
    // One run of the flow: the kind's position in the picker, the choices to make (null leaves a
    // picker as it opened), the expected file name, and squeezed text the PDF must and must not
    // contain.
    struct Case {
        int option;
        const char* truck;
        const char* driver;
        const char* customer;
        const char* file;
        QStringList shown;
        QStringList hidden;
    };
    // Each hidden text belongs to a row that a filter must drop: W-2 has no truck, Ivan is not the
    // chosen driver, W-2 is not Alpha's, and W-3 lies in April. The cancelled W-4 is expected in
    // the register.
    const Case cases[] = {
        {0, "CB 1000 AA", nullptr, nullptr, "truck_work_order_ledger_20260301_20260331.pdf", {u"CB1000AA"_qs, u"W-1"_qs},
            {u"W-2"_qs}},
        {0, nullptr, nullptr, nullptr, "fleet_income_cost_overview_20260301_20260331.pdf", {u"CB1000AA"_qs}, {}},
        {1, nullptr, nullptr, nullptr, "fleet_distance_work_order_activity_20260301_20260331.pdf", {u"CB1000AA"_qs}, {}},
        {2, nullptr, "Maria Ivanova", nullptr, "driver_work_order_activity_20260301_20260331.pdf", {u"MariaIvanova"_qs},
            {u"IvanPetrov"_qs}},
        {3, nullptr, nullptr, "Alpha Client", "work_order_profitability_20260301_20260331.pdf", {u"W-1"_qs}, {u"W-2"_qs}},
        {4, nullptr, nullptr, nullptr, "work_order_register_20260301_20260331.pdf",
            {u"W-1"_qs, u"W-2"_qs, u"W-4"_qs, u"AlphaClient"_qs}, {u"W-3"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The next run ends in the same "ready" message, so one left over from the run before
        // would satisfy the check below too early.
        ASSERT_TRUE(messageShown([](const QString& m) { return m.isEmpty(); })) << "the last message ran out";
        QDialog* options = chooseKind(c.option);
        ASSERT_NE(options, nullptr);
        if (c.truck)
            choose(options, u"transportReportTruck"_qs, QString::fromLatin1(c.truck));
        if (c.driver)
            choose(options, u"transportReportDriver"_qs, QString::fromLatin1(c.driver));
        if (c.customer)
            choose(options, u"transportReportCustomer"_qs, QString::fromLatin1(c.customer));
        // The opener's list grows through the whole loop, so a run is finished when it is one
        // longer than before the click.
        const qsizetype before = opener.opened.size();
        testing::click(options->findChild<QPushButton*>(u"transportReportGenerate"_qs));
        ASSERT_TRUE(eventually([&] { return opener.opened.size() == before + 1; }, 30000));
        const QString path = opener.opened.last();
        // The whole path is compared, which covers both the folder and the name built from the
        // kind and the period's two dates.
        EXPECT_EQ(path, QDir(folder()).filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(messageShown([](const QString& m) { return m == u"Transport report is ready."_qs; }));
        EXPECT_FALSE(loadingShown()) << "the progress dialog is closed";
        const QString text = readBack(path);
        EXPECT_TRUE(text.contains(u"ReportFreight"_qs)) << text.toStdString();
        for (const QString& shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << " in " << text.toStdString();
        for (const QString& hidden : c.hidden)
            EXPECT_FALSE(text.contains(hidden)) << hidden.toStdString() << " in " << text.toStdString();
        EXPECT_FALSE(text.contains(u"ForeignClient"_qs)) << "another company's work order";
        EXPECT_FALSE(text.contains(u"X-1"_qs)) << "another company's work order";
    }
    // The mask takes the group and other bits alone, so the check doesn't depend on what the owner
    // may do; an empty result means nobody else can list, read or enter the folder.
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                  | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
        QFileDevice::Permissions());
    EXPECT_EQ(reportedTransportReports(), 0);
}

// Tests the estimated fuel and the recorded expenses together. The expense days sit on the edges:
// 31 March still counts and 1 April does not, since the 70 EUR of April would turn the recorded
// 35.00 into 105.00.
TEST_F(TransportReportFlowTest, ProfitabilityPricesTheFuelOfAnOrderWithTheSavedDieselPrices)
{
    // W-2 runs 100 km through Bulgaria, whose diesel costs 2.00 EUR: 30 litres at 2.00 (not the
    // default 1.50) come off its 500 EUR.
    routeW2ThroughBulgaria();
    // Its operating expenses of March, summed by the backend: 25 EUR and 11 USD (10 EUR at the fixed
    // rate); April's is another period's.
    seed.exec(u"insert into public.expenses (company_id, description, amount, currency, expense_date, trip_id) "
              "select $1, 'Linked', x.amount, x.currency, x.day, t.id from public.trips t, (values "
              "(25::numeric, 'EUR', date '2026-03-02'), (11, 'USD', date '2026-03-31'), (70, 'EUR', date '2026-04-01')) "
              "as x (amount, currency, day) where t.company_id = $1 and t.trip_number = 'W-2'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // Distance and tolls were changed by SQL, behind the repository, so what it may still hold of
    // W-2 has to go before the report reads it.
    owner->account->read(tripsRepositoryProvider).invalidateAll();
    QDialog* options = chooseKind(3);
    ASSERT_NE(options, nullptr);
    choose(options, u"transportReportCustomer"_qs, u"Beta Cargo"_qs);
    testing::click(options->findChild<QPushButton*>(u"transportReportGenerate"_qs));
    ASSERT_TRUE(eventually([&] { return opener.opened.size() == 1; }, 30000));
    // The row of W-2 adds up as follows: 500 - 35 = 465.00, which is 465 / 500 = 93.0%, and 465 -
    // 60 = 405.00 with the fuel. At the default 1.50 the 30 litres would cost 45.00 and leave
    // 420.00, so the last figure shows which price was used.
    const QString text = readBack(opener.opened.first());
    EXPECT_TRUE(text.contains(u"W-2"_qs)) << text.toStdString();
    // Recorded 35.00; projected 500 - 35 - 60.
    EXPECT_TRUE(text.contains(u"EUR 35.00 EUR 60.00 EUR 465.00 / 93.0% EUR 405.00"_qs.remove(u' '))) << text.toStdString();
}

// Opens each kind's options once, compares the pickers on screen with the scopes the kind
// declares, and leaves by Cancel.
TEST_F(TransportReportFlowTest, EachKindShowsItsPickersAndReturnsOnlyWhatWasChosen)
{
    // Which of the three pickers the kind at this position must offer.
    struct Case {
        int option;
        bool truck;
        bool driver;
        bool customer;
    };
    const Case cases[] = {{0, true, false, false}, {1, true, false, false}, {2, false, true, false}, {3, true, true, true},
        {4, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The kind is read from the option's own value, so this also checks that position and kind
        // belong together.
        const auto kind = static_cast<TransportReportType>(transportReportKindOptions(Language::english)[c.option].value.toInt());
        EXPECT_EQ(transportReportScopesOf(kind), (TransportReportScopes{c.truck, c.driver, c.customer}));
        QDialog* options = chooseKind(c.option);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->findChild<QComboBox*>(u"transportReportTruck"_qs) != nullptr, c.truck);
        EXPECT_EQ(options->findChild<QComboBox*>(u"transportReportDriver"_qs) != nullptr, c.driver);
        EXPECT_EQ(options->findChild<QComboBox*>(u"transportReportCustomer"_qs) != nullptr, c.customer);
        // The period is the one set on the hub in SetUp, carried into the dialog without being
        // asked again.
        EXPECT_EQ(options->findChild<QPushButton*>(u"transportReportPeriod"_qs)->text(), u"01.03.2026 - 31.03.2026"_qs);
        if (c.option == 0) {
            // The overview note goes with a chosen truck and comes back with "All trucks".
            auto* note = options->findChild<QLabel*>(u"transportReportOverviewNote"_qs);
            ASSERT_NE(note, nullptr);
            EXPECT_TRUE(note->isVisible());
            choose(options, u"transportReportTruck"_qs, u"CB 1000 AA"_qs);
            EXPECT_FALSE(note->isVisible());
            choose(options, u"transportReportTruck"_qs, u"All trucks"_qs);
            EXPECT_TRUE(note->isVisible());
        }
        if (c.option == 4) {
            // The drivers and customers of the work orders, by label, the other company's left out.
            auto* drivers = options->findChild<QComboBox*>(u"transportReportDriver"_qs);
            QStringList labels;
            for (int i = 0; i < drivers->count(); ++i)
                labels.append(drivers->itemText(i));
            // Ivan drives three of the orders but is offered once; the entry without a filter
            // comes first and the names follow in order.
            EXPECT_EQ(labels, (QStringList{u"All drivers"_qs, u"Ivan Petrov"_qs, u"Maria Ivanova"_qs}));
            choose(options, u"transportReportDriver"_qs, u"Maria Ivanova"_qs);
            // The lookup by name gives a plain `QDialog`; the cast reaches `options()`, which can
            // be read while the dialog is still open.
            const TransportReportOptions chosen = static_cast<TransportReportOptionsDialog*>(options)->options();
            EXPECT_FALSE(chosen.truck);
            EXPECT_FALSE(chosen.customer);
            ASSERT_TRUE(chosen.driver);
            EXPECT_EQ(chosen.driver->label, u"Maria Ivanova"_qs);
            EXPECT_EQ(chosen.language, ReportLanguage::english);
            // Exactly one language at any time.
            testing::click(options->findChild<QWidget*>(u"transportReportBulgarian"_qs));
            // Clicking the language already chosen must leave it chosen, where an ordinary toggle
            // would switch it off again.
            testing::click(options->findChild<QWidget*>(u"transportReportBulgarian"_qs));
            EXPECT_EQ(static_cast<TransportReportOptionsDialog*>(options)->options().language, ReportLanguage::bulgarian);
        }
        testing::click(options->findChild<QPushButton*>(u"transportReportCancel"_qs));
        // A closed dialog may still exist as a hidden child for a while, so gone and hidden both
        // count as closed. Without the wait the next lookup by the same name could meet the old
        // one.
        ASSERT_TRUE(eventually([&] { return !window.findChild<QDialog*>(u"transportReportOptionsDialog"_qs)
                                         || !window.findChild<QDialog*>(u"transportReportOptionsDialog"_qs)->isVisible(); }));
    }
    // Cancelling the picker or the options writes nothing.
    testing::click(reportsCard());
    QDialog* picker = dialog(u"optionPickerDialog"_qs);
    ASSERT_NE(picker, nullptr);
    // Leaves through the picker itself this time, after the loop has cancelled the options of each
    // kind.
    testing::expectTheCancelledPickerLeavesNothing(*picker, window, opener, folder());
}

// Replaces the account from inside the function that makes the report, the latest moment before
// the flow would write the file.
TEST_F(TransportReportFlowTest, AReportMadeWhileAnotherAccountOpensIsDroppedNotWrittenOrOpened)
{
    // Sits on the app container, which outlives a restart; the page context follows this session,
    // so the flow can notice that its account has ended.
    AccountSession session(*owner->app);
    const PageContext page = testing::followingSession(session, owner->userId, context());
    const ReportFlowTexts texts{{"Making", "Making"}, {"Ready", "Ready"}, {"Failed: ", "Failed: "}, u"transport_reports"_qs,
        u"make"_qs, u"open"_qs};
    // The new account's container may take the address of the one it replaces: still dropped.
    bool made = false;
    runTask(runReportFlow(hub, ReportFlowContext{page, temp.path()}, texts,
        [&](ProviderContainer&) -> QCoro::Task<MadeReport> {
            // The restart happens while the flow awaits this function. A finished report is
            // returned all the same, so an empty folder can't be explained by a failed report.
            session.restart();
            made = true;
            co_return MadeReport{u"work_order_register_20260301_20260331.pdf"_qs, QByteArray("%PDF-1.4")};
        }));
    // Lets queued events run, so a message, file or opened document that comes late is still
    // caught by the checks below.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Shows that the maker ran; if the flow had stopped earlier, the checks for nothing would pass
    // without testing anything.
    EXPECT_TRUE(made);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_FALSE(loadingShown()) << "the progress dialog closed once";
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(reportedTransportReports(), 0);
}

// An account that changes under the flow (restarted, signed out, another user signed in) while
// its kind picker or its options dialog is open, while the fleet or the work orders of the options
// are read, while the report's sources are read, or while the report is made: the flow ends
// without offering the ended account's choices and without a report, writes and opens nothing,
// says and reports nothing to the account now open, and no read of the ended account is left
// waiting.
TEST_F(TransportReportFlowTest, AnAccountChangedAtAnyStepEndsTheFlowWithNothingOfItShown)
{
    // Matches on method and exact path and ignores the query. Both are captured by value because
    // the predicate is stored in the step table and used long after this call.
    const auto requestsTo = [](QByteArray method, QString path) {
        return std::function<bool(const BackendRequest&)>([method, path](const BackendRequest& request) {
            return request.method == method && request.url.path() == path;
        });
    };
    // Where the flow is when the account changes: its kind picker or its options dialog open, the
    // answer of a request held, the company profile's read (the report's last before its document
    // and PDF) held, or the PDF drawn while the logo of the profile is on its way.
    enum class At { kindPicker, optionsDialog, heldAnswer, profileRead, logoDownload };
    // One point of the flow at which the account changes. `at` says how the test gets there, and
    // `beforeOptions` which click leads to it: the choice of a kind, or "Generate PDF".
    struct Step {
        const char* step;
        int kind;
        At at;
        // The step comes before the options dialog, else after "Generate PDF".
        bool beforeOptions;
        // The request whose answer is held, at a held answer.
        std::function<bool(const BackendRequest&)> read;
        // The company's one vehicle a trailer: the fleet offers no truck, and the report reads it
        // again.
        bool noTruck = false;
    };
    // `trips_dispatch` and `trucks` appear twice because both are read for the options and again
    // for the report; `beforeOptions` decides which of the two reads is held. Kinds 0 and 3 are
    // used where the read belongs to the fleet overview or the profitability; the rest go through
    // the register, kind 4.
    const Step steps[] = {
        {"the kind picker", 4, At::kindPicker, true, nullptr},
        {"the fleet read for the options", 4, At::heldAnswer, true, requestsTo("GET", u"/rest/v1/trucks"_qs)},
        {"the work orders read for the drivers and customers", 4, At::heldAnswer, true,
            requestsTo("GET", u"/rest/v1/trips_dispatch"_qs)},
        {"the options dialog", 4, At::optionsDialog, false, nullptr},
        {"the reporting currency", 4, At::heldAnswer, false, requestsTo("GET", u"/rest/v1/companies"_qs)},
        {"the work orders of the register", 4, At::heldAnswer, false, requestsTo("GET", u"/rest/v1/trips_dispatch"_qs)},
        {"the finance documents of the fleet overview", 0, At::heldAnswer, false, requestsTo("GET", u"/rest/v1/invoices"_qs)},
        {"the operating expenses of the fleet overview", 0, At::heldAnswer, false,
            requestsTo("GET", u"/rest/v1/expenses"_qs)},
        {"the diesel prices of the profitability", 3, At::heldAnswer, false, requestsTo("GET", u"/rest/v1/fuel_prices"_qs)},
        {"the company profile", 4, At::profileRead, false, nullptr},
        {"the PDF, its logo on the way", 4, At::logoDownload, false, nullptr},
        {"the fleet of no truck read again for the report", 4, At::heldAnswer, false, requestsTo("GET", u"/rest/v1/trucks"_qs), true},
    };
    // W-2 runs through Bulgaria, whose diesel price is read to estimate its fuel.
    routeW2ThroughBulgaria();
    // A logo that would come long after the download's deadline.
    testing::FakeHttpServer logos;
    // The answer comes after five minutes, so the download can end only by its deadline, which the
    // test brings about by moving the clock.
    logos.on("GET", u"/logo.png"_qs, testing::HttpAnswer::bytes("png", "image/png").after(std::chrono::minutes(5)));
    const auto logoRequests = [&] { return logos.requestsTo("GET", u"/logo.png"_qs).size(); };
    const FinanceReportEntry& entry = owner->app->read(financeReportEntryPoint);
    const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    // Looks once and doesn't wait, unlike `dialog`, so it can serve as a condition inside
    // `eventually`.
    const auto optionsShown = [&] {
        auto* options = window.findChild<QDialog*>(u"transportReportOptionsDialog"_qs);
        return options && options->isVisible();
    };
    for (const Step& step : steps) {
        // Written at each step, so the trailer of one step can't leak into another; outside the
        // `noTruck` step the type is null and the vehicle counts as a truck.
        seed.exec(u"update public.trucks set vehicle_type = $2 where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString(), step.noTruck ? nlohmann::json("trailer") : nlohmann::json()}));
        // Only the logo step has a logo address; in the others no slow download can get in the way
        // of the read being held.
        profile->logoUrl = step.at == At::logoDownload ? std::optional<QString>(logos.url(u"/logo.png"_qs).toString()) : std::nullopt;
        for (const testing::AccountChange& change : accountChanges()) {
            SCOPED_TRACE(std::string(step.step) + ", " + change.change);
            // Only the flow's own reads are held: the hub's have ended.
            ASSERT_TRUE(testing::untilRequestsEnded(*counted));
            // A new session for each run, because the change leaves the previous one restarted,
            // signed out or in another user's hands.
            AccountSession session(*owner->app);
            // The flow starts at once and runs up to its first picker. The task is kept because
            // the loop acts on the flow in the middle and later needs its end; the session has to
            // live until then.
            QCoro::Task<void> opening = openTransportReports(hub, ownerSessionFlow(session, context()), entry, march);
            QDialog* picker = dialog(u"optionPickerDialog"_qs);
            ASSERT_NE(picker, nullptr);
            // Counted before the click, since the server keeps the requests of earlier runs and
            // only a larger number shows that this run reached the logo.
            const qsizetype logosAsked = logoRequests();
            // Restarts the numbering and closes the gate: with the limit at 0, the first request
            // `step.read` picks gets number 0 and is held. It is called just before the click that
            // leads to the step, so reads made earlier on the same path, such as those for the
            // options, are not caught.
            const auto holdTheStep = [&] {
                held->sent = 0;
                held->answered.clear();
                held->releaseBelow(0);
                holding = step.read;
                profileReads = 0;
                if (step.at == At::profileRead)
                    profileGate.close();
            };
            // With the kind picker open the account changes before the click, so the choice is
            // made in a picker whose account has already ended.
            if (step.at == At::kindPicker)
                change.apply(session);
            else if (step.beforeOptions)
                holdTheStep();
            testing::click(picker->findChild<QWidget*>(u"pickerOption%1"_qs.arg(step.kind)));
            if (!step.beforeOptions) {
                QDialog* options = dialog(u"transportReportOptionsDialog"_qs);
                ASSERT_NE(options, nullptr);
                // The same for the options: "Generate PDF" is clicked after the account has
                // changed, and must not start a report.
                if (step.at == At::optionsDialog)
                    change.apply(session);
                else
                    holdTheStep();
                testing::click(options->findChild<QPushButton*>(u"transportReportGenerate"_qs));
            }
            // The two dialog steps have already changed their account; the others must first be
            // seen waiting at their read, or the change could come before the step and test
            // something else.
            if (step.at == At::heldAnswer || step.at == At::profileRead || step.at == At::logoDownload) {
                ASSERT_TRUE(eventually([&] {
                    if (step.at == At::heldAnswer)
                        return held->answered.contains(0);
                    return step.at == At::profileRead ? profileReads > 0 : logoRequests() > logosAsked;
                }, 20000)) << "the step was reached";
                // The change comes before the release. The other way round the flow could go on to
                // its end with the old account still open.
                change.apply(session);
                holding = nullptr;
                held->releaseBelow(1 << 20);
                profileGate.open();
                // One second past the download's own limit on the manual clock, so the drawing
                // goes on without the logo and no real time is spent.
                if (step.at == At::logoDownload)
                    clock.advance(PdfResourceSettings::defaults().downloadTimeout + std::chrono::seconds(1));
            }
            // Two ways on: the flow ends, or it wrongly reaches the options dialog, where it would
            // wait for a click for ever.
            ASSERT_TRUE(eventually([&] { return opening.isReady() || optionsShown(); }, 20000));
            // Recorded as a failure without stopping the test; closing the dialog lets the flow
            // end, so the remaining steps are still checked.
            if (optionsShown()) {
                ADD_FAILURE() << "the ended account's trucks, drivers and customers offered";
                testing::closeOpenSurfaces(&window);
            }
            ASSERT_TRUE(eventually([&] { return opening.isReady(); }, 20000));
            // Taking the result rethrows what the flow threw: a change of account has to end it
            // quietly and not with an exception.
            EXPECT_NO_THROW(runTask(std::move(opening)));
            // The release alone doesn't prove that the reads finished; a request still counted
            // here would belong to an account that no longer exists.
            EXPECT_TRUE(testing::untilRequestsEnded(*counted)) << "a read of the ended account waits";
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            EXPECT_FALSE(loadingShown());
            EXPECT_TRUE(opener.opened.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(folder()));
            EXPECT_EQ(message(), QString());
            EXPECT_EQ(reportedTransportReports(), 0);
        }
    }
}

// Checks the lists behind the pickers on plain records, without backend or window.
TEST(TransportReportChoices, DriversAndCustomersByNameInAnyCaseTheFirstIdKept)
{
    // Null means that the record has no such value and is kept apart from a blank text; the cases
    // need both.
    const auto trip = [](const char* driver, const char* driverId, const char* customer, const char* customerId) {
        Trip t;
        t.driverName = driver ? std::optional<QString>(QString::fromUtf8(driver)) : std::nullopt;
        t.driverId = driverId ? std::optional<QString>(QString::fromUtf8(driverId)) : std::nullopt;
        t.customerName = customer ? std::optional<QString>(QString::fromUtf8(customer)) : std::nullopt;
        t.customerId = customerId ? std::optional<QString>(QString::fromUtf8(customerId)) : std::nullopt;
        return t;
    };
    // Three spellings make one Ivan: the first has no id, the second brings d-1 and with it the
    // label "IVAN PETROV", and d-7 comes too late. The blank driver name drops d-3, and the
    // missing customer name drops c-1. Boris's blank id counts as none, as does the first Zeta's,
    // so that c-9 can still fill in.
    const QList<Trip> trips{trip(" Ivan Petrov ", nullptr, "Zeta", " "), trip("IVAN PETROV", "d-1", "zeta", "c-9"),
        trip("ivan petrov", "d-7", "Alpha", nullptr), trip("  ", "d-3", nullptr, "c-1"), trip("Boris", " ", "Бета", "c-2")};
    EXPECT_EQ(transportReportDriverOptions(trips),
        (QList<TransportReportOption>{{std::nullopt, u"Boris"_qs}, {u"d-1"_qs, u"IVAN PETROV"_qs}}))
        << "one option per name in any case; a later id replaces none, with its spelling; blank names and ids skipped";
    EXPECT_EQ(transportReportCustomerOptions(trips),
        (QList<TransportReportOption>{{std::nullopt, u"Alpha"_qs}, {u"c-9"_qs, u"zeta"_qs}, {u"c-2"_qs, u"Бета"_qs}}));

    // Its plate sorts before both trucks, so it would stand first in the list if trailers were let
    // in.
    Truck trailer;
    trailer.id = u"t3"_qs;
    trailer.plateNumber = u"A 0001 TT"_qs;
    trailer.vehicleType = u"trailer"_qs;
    // Neither truck has a vehicle type, which counts as a truck, and they are handed over in
    // reverse order so that the sorting shows.
    Truck second{.id = u"t2"_qs, .plateNumber = u"CB 2000 BB"_qs};
    Truck first{.id = u"t1"_qs, .plateNumber = u"CB 1000 AA"_qs};
    EXPECT_EQ(transportReportTrucks({second, trailer, first}),
        (QList<TransportReportTruck>{{u"t1"_qs, u"CB 1000 AA"_qs}, {u"t2"_qs, u"CB 2000 BB"_qs}}))
        << "trucks only, by plate";
}

// The last day is 31 December of the fifth year after today's, whatever the day: 31 December 2026
// still gives 2031, and one day later the bound moves to 2032.
TEST(TransportReportChoices, ThePeriodPickerOffersFrom2000ToFiveYearsAhead)
{
    struct Case {
        QDate today;
        QDate last;
    };
    for (const Case& c : {Case{QDate(2026, 4, 10), QDate(2031, 12, 31)}, Case{QDate(2026, 12, 31), QDate(2031, 12, 31)},
             Case{QDate(2027, 1, 1), QDate(2032, 12, 31)}}) {
        const auto [first, last] = transportReportRangeBounds(c.today);
        EXPECT_EQ(first, QDate(2000, 1, 1));
        EXPECT_EQ(last, c.last) << c.today.toString(Qt::ISODate).toStdString();
    }
}

// Two failures in one test, one before the file exists and one after; the count of reports runs on
// from the first to the second.
TEST_F(TransportReportFlowTest, AFailingStepIsSaidAndReportedOnce)
{
    // No company profile: nothing written, the reason said after the prefix, one report.
    profile.reset();
    QDialog* options = chooseKind(4);
    ASSERT_NE(options, nullptr);
    testing::click(options->findChild<QPushButton*>(u"transportReportGenerate"_qs));
    ASSERT_TRUE(messageShown([](const QString& m) {
        return m == u"Failed to generate transport report: Company profile not found. Please set up your profile first."_qs;
    }));
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_EQ(reportedTransportReports(), 1);

    // A refusing viewer: the file is kept, the refusal said, no ready message.
    profile = CompanyProfile{.id = u"p"_qs, .companyName = u"Report Freight"_qs};
    // The profile is back, so the report is made and written this time and only the opening fails.
    opener.refusal = u"no viewer"_qs;
    // The first failure's message has to run out, so that the next one is surely the viewer's.
    ASSERT_TRUE(messageShown([](const QString& m) { return m.isEmpty(); }));
    options = chooseKind(4);
    ASSERT_NE(options, nullptr);
    testing::click(options->findChild<QPushButton*>(u"transportReportGenerate"_qs));
    ASSERT_TRUE(messageShown([](const QString& m) { return m.startsWith(u"Error opening document: "_qs); }));
    // The opener records the attempt even when it refuses, which gives the path of the file that
    // was kept.
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(opener.opened.first()));
    // One report from the missing profile and one from the refusal; neither was reported twice.
    EXPECT_EQ(reportedTransportReports(), 2);
}

// Tests both sides of the limit: at 600 pixels the options are an ordinary dialog, at 599 they
// take the whole width and get a close button of their own.
TEST_F(TransportReportFlowTest, ThePickerAndTheOptionsFillTheWindowBelow600Pixels)
{
    struct Case {
        int width;
        bool fills;
    };
    for (const Case c : {Case{600, false}, Case{599, true}}) {
        SCOPED_TRACE(c.width);
        window.resize(c.width, 900);
        // Gives the hub time to lay itself out for the new width before its card is looked up
        // again.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(eventually([&] { return reportsCard() && reportsCard()->isVisible(); }));
        QDialog* options = chooseKind(4);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->findChild<QToolButton*>(u"transportReportClose"_qs) != nullptr, c.fills);
        EXPECT_EQ(options->width() >= c.width, c.fills) << options->width();
        testing::click(options->findChild<QPushButton*>(u"transportReportCancel"_qs));
        ASSERT_TRUE(eventually([&] { return !window.findChild<QDialog*>(u"transportReportOptionsDialog"_qs)
                                         || !window.findChild<QDialog*>(u"transportReportOptionsDialog"_qs)->isVisible(); }));
    }
}

// Saves pictures for people to look at; the checks cover the titles, the saving and the flow, not
// how the pictures look.
TEST_F(TransportReportFlowTest, PicturesOfTheHubThePickerEachOptionsDialogAndTheProgress)
{
    const QString dir = testing::screenshotDir();
    testing::saveThemedPictures(&window, u"transport-report-hub"_qs);
    testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
        for (int option = 0; option < 5; ++option) {
            testing::click(reportsCard());
            QDialog* picker = dialog(u"optionPickerDialog"_qs);
            ASSERT_NE(picker, nullptr);
            // The picker looks the same whichever kind is chosen next, so one picture per theme
            // and language is enough.
            if (option == 0) {
                const bool bulgarian = suffix.endsWith(u"bg"_qs);
                EXPECT_EQ(picker->findChild<QLabel*>(u"optionPickerTitle"_qs)->text(),
                    bulgarian ? u"Транспортни отчети"_qs : u"Transport reports"_qs);
                QCoreApplication::processEvents();
                EXPECT_TRUE(picker->grab().save(QDir(dir).filePath(u"transport-report-kinds-"_qs + suffix + u".png"_qs)));
            }
            testing::click(picker->findChild<QWidget*>(u"pickerOption%1"_qs.arg(option)));
            QDialog* options = dialog(u"transportReportOptionsDialog"_qs);
            ASSERT_NE(options, nullptr);
            QCoreApplication::processEvents();
            EXPECT_TRUE(options->grab().save(
                QDir(dir).filePath(u"transport-report-options-%1-"_qs.arg(option) + suffix + u".png"_qs)));
            testing::click(options->findChild<QPushButton*>(u"transportReportCancel"_qs));
            ASSERT_TRUE(eventually([&] { return !window.findChild<QDialog*>(u"transportReportOptionsDialog"_qs)
                                             || !window.findChild<QDialog*>(u"transportReportOptionsDialog"_qs)->isVisible(); }));
        }
    });
    // The progress while a report is made, in each theme and language.
    testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
        // Keeps the "ready" message of the previous theme out of the next picture.
        ASSERT_TRUE(messageShown([](const QString& m) { return m.isEmpty(); }));
        QDialog* options = chooseKind(4);
        ASSERT_NE(options, nullptr);
        const qsizetype before = opener.opened.size();
        testing::click(options->findChild<QPushButton*>(u"transportReportGenerate"_qs));
        // Looked up once, without waiting: a quick report may have closed its progress already,
        // and then there is no picture, which is no failure.
        auto* loading = window.findChild<QDialog*>(u"loadingDialog"_qs);
        if (loading && loading->isVisible()) {
            EXPECT_TRUE(loading->grab().save(QDir(dir).filePath(u"transport-report-progress-"_qs + suffix + u".png"_qs)));
        }
        // The report has to be finished before the theme or language changes, or its end would
        // fall into the next round.
        ASSERT_TRUE(eventually([&] { return opener.opened.size() == before + 1; }, 30000));
    });
}

// In Bulgarian, with the application's theme and fonts, the lists of reports to choose from (the
// transport hub's and the Finance tab's) show each report's title and description whole at the
// application's smallest window: no title runs past its card, no description loses its foot.
TEST(ReportKindLists, EachReportShowsItsTitleAndDescriptionWhole)
{
    // Held for the whole test, since the measurements mean something only with the application's
    // own fonts and style.
    testing::ApplicationAppearance appearance;
    for (const Language language : {Language::english, Language::bulgarian}) {
        const struct {
            const char* name;
            QList<PickerOption> options;
        } lists[] = {{"transport", transportReportKindOptions(language)}, {"finance", financeReportKindOptions(language)}};
        for (const auto& list : lists) {
            SCOPED_TRACE(std::string(list.name) + (language == Language::bulgarian ? " bg" : " en"));
            auto window = testing::makeWindow(QSize(1024, 768), language);
            window->show();
            // Title, note and cancel text are fixed; what varies between the runs is the list of
            // options. The task is kept so that the dialog's end can be awaited.
            auto asking = showOptionPickerDialog(window.get(), u"Отчети"_qs, u"Бележка"_qs, materialIcon::route, u"Отказ"_qs, list.options);
            QDialog* dialog = nullptr;
            ASSERT_TRUE(testing::eventually([&] {
                dialog = window->findChild<QDialog*>(u"optionPickerDialog"_qs);
                return dialog && dialog->isVisible();
            }));
            // Pending layout requests are delivered first; without this the labels could be
            // measured at sizes from before their text was laid out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
            for (int i = 0; i < list.options.size(); ++i) {
                auto* card = testing::child<QPushButton>(dialog, QStringLiteral("pickerOption%1").arg(i).toLatin1().constData());
                ASSERT_NE(card, nullptr);
                SCOPED_TRACE(list.options[i].title.toStdString());
                testing::expectLabelsWhole(card, "pickerOptionTitle");
                for (QLabel* label : card->findChildren<QLabel*>()) {
                    // The label's corner is translated into the card's coordinates, because a
                    // label nested deeper has a position relative to its own parent.
                    const QRect inCard(label->mapTo(card, QPoint(0, 0)), label->size());
                    EXPECT_TRUE(card->rect().contains(inCard)) << qPrintable(label->objectName()) << " stands outside its card";
                    if (label->wordWrap()) {
                        // A wrapped label needs the height its text takes at its present width:
                        // one whose text needs 60 pixels there and gets 40 would lose its last
                        // lines.
                        EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                            << qPrintable(label->objectName()) << " loses its last lines";
                    }
                }
            }
            // Ends the question as a cancel would, and the wait lets the task finish before the
            // window it belongs to goes.
            dialog->reject();
            ASSERT_TRUE(testing::eventually([&] { return asking.isReady(); }));
        }
    }
    // Their pictures in both themes and languages.
    auto window = testing::makeWindow(QSize(1024, 768));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Read from the window, whose language the helper switches from round to round, so that
        // the options match the rest of the picture.
        const Language language = AppStrings::of(window.get()).language();
        auto asking = showOptionPickerDialog(window.get(), u"Отчети"_qs, u"Бележка"_qs, materialIcon::route, u"Отказ"_qs,
            transportReportKindOptions(language));
        QDialog* dialog = nullptr;
        ASSERT_TRUE(testing::eventually([&] { return (dialog = window->findChild<QDialog*>(u"optionPickerDialog"_qs)) && dialog->isVisible(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"report-kinds-transport-%1.png"_qs.arg(suffix))));
        // Closed before the next round opens another dialog of the same name, which the lookup
        // could otherwise confuse with this one.
        dialog->reject();
        ASSERT_TRUE(testing::eventually([&] { return asking.isReady(); }));
    });
}

} // namespace
} // namespace quorvane
