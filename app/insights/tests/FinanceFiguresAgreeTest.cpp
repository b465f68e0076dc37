// One set of documents and one table of the figures it gives, read where they are shown, against
// the real local backend: the finance tab's cards and its months chart, the invoice list's header,
// the finance report's statement, the transport hub's revenue per truck (the work orders' prices)
// and the transport report's fleet income and costs. A figure shown in two places reads the same
// in both.
//
// The documents, all of March 2025, seen on 10 March:
//   INV-1  outgoing, EUR, 1,200.00 + 20 % = 1,440.00, sent, due 25 March, work order WO-1 (truck A);
//          paid 1,000.00; credit note CN-1 of 120.00 and debit note DN-1 of 60.00 against it:
//          380.00 left to pay.
//   INV-2  outgoing, BGN, 1,955.83 + 20 % (1,200.00 EUR), work order WO-2 (truck B), paid in full.
//   PF-1   a pro forma of 600.00, and X-1 a cancelled invoice of 360.00: neither counts.
//   S-1    an invoice of a supplier, 500.00 + 100.00 VAT for truck A, received.

#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/shell/RouteTable.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "finance/FinanceModule.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/FinanceReportEntry.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/NoteProviders.h"
#include "finance/notes/NotesRepository.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/ui/FinanceReportActions.h"
#include "finance/ui/InvoicingScreen.h"
#include "fleet/api/FleetCosts.h"
#include "fleet/ui/dashboard/VehicleCostAnalysisView.h"
#include "fleet/ui/dashboard/VehicleCostBreakdown.h"
#include "insights/tests/ReportReadBack.h"
#include "insights/ui/FinanceChartDrawing.h"
#include "insights/ui/FinanceScreen.h"
#include "insights/ui/finance/RevenueExpensesChart.h"
#include "insights/ui/TransportReportFlow.h"
#include "gps/planner/GpsRouteFuel.h"
#include "work_orders/hub/ui/TransportHubScreen.h"
#include "insights/ui/ReportFiles.h"
#include "core/runtime/LocalPreferences.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "testing/RecordingOpener.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::eventually;
using testing::runTask;

// The expected figures, in EUR, each where a screen or a report shows it.
struct ExpectedFigure {
    const char* name;
    const char* text;
};
const ExpectedFigure kFinanceTabFigures[] = {
    {"financeRevenueBreakdownGrossAmount", "2,580.00 EUR"},
    {"financeRevenueBreakdownNetAmount", "2,150.00 EUR"},
    {"financeRevenueBreakdownVatAmount", "430.00 EUR"},
    {"financeExpenseBreakdownGrossAmount", "600.00 EUR"},
    {"financeExpenseBreakdownNetAmount", "500.00 EUR"},
    {"financeExpenseBreakdownVatAmount", "100.00 EUR"},
    {"financeNetProfitGrossAmount", "1,980.00 EUR"},
    {"financeNetProfitNetAmount", "1,650.00 EUR"},
    {"financeNetProfitVatAmount", "330.00 EUR"},
    {"financeCollectionsOutstandingAmount", "380.00 EUR"},
    {"financeCollectionsOverdueAmount", "0.00 EUR"},
    {"financeCollectionsCashFlowAmount", "380.00 EUR"},
    {"financeCollectionsVatLabel", "VAT Payable"},
    {"financeCollectionsVatAmount", "330.00 EUR"},
    {"financeCollectionsTotalVat", "Total VAT: 330.00 EUR"},
    {"financeOrderStatusInvoicedAmount", "2 • 2,200.00 EUR"},
    {"financeOrderStatusUninvoicedAmount", "0 • 0.00 EUR"},
    // Truck B: INV-2; truck A: INV-1 with its notes (1,380.00) less S-1.
    {"financeTruckFinanceTile_1Truck", "CB2222BB"},
    {"financeTruckFinanceTile_1Figures", "Revenue: 1,200.00 EUR • Expenses: 0.00 EUR"},
    {"financeTruckFinanceTile_2Truck", "CA1111AA"},
    {"financeTruckFinanceTile_2Figures", "Revenue: 1,380.00 EUR • Expenses: 600.00 EUR"},
    {"financeTruckFinanceTile_2Profit", "780.00 EUR"},
};
const ExpectedFigure kInvoiceListFigures[] = {
    {"totalsNet", "2,150.00 EUR"},
    {"totalsVat", "430.00 EUR"},
    {"totalsGross", "2,580.00 EUR"},
};
// The fleet's cost analysis per truck: its recorded costs (net) and its work orders' value.
struct TruckCostFigures {
    const char* plate;
    const char* recorded;
    const char* workOrders;
};
const TruckCostFigures kTruckCostFigures[] = {
    {"CA 1111 AA", "500.00 EUR", "1,200.00 EUR"},
    {"CB 2222 BB", "0.00 EUR", "1,000.00 EUR"},
};
// The aging report's receivables and payables by their text in its PDF (bucket, documents, amount).
const char* const kAgingFigures[] = {"ReceivablesagingBucketDocumentsAmountNotdue1EUR380.00",
    "PayablesagingBucketDocumentsAmountNotdue1EUR600.00", "Opendocumentdetail2documents",
    "INV-1AcmeReceivable25.03.2025NotdueEUR380.00", "S-1FuelLtdPayable25.03.2025NotdueEUR600.00"};
constexpr double kRevenue = 2580;
constexpr double kExpenses = 600;

// The transport hub's view of finance as the finance module gives it: the fuel documents of a period.
class FiguresFuelDocuments : public TransportHubFinance {
public:
    void invalidateFinanceViews(ProviderContainer&) const override {}
    QCoro::Task<QList<FuelExpenditureDocument>> fuelExpenditureDocuments(ProviderContainer& account, DateTimeRange range) const override
    {
        QCoro::Task<QList<FinanceAnalyticsDocument>> loading = loadDocumentsWithLinesIn(account, range);
        QList<FuelExpenditureDocument> fuel;
        for (const FinanceAnalyticsDocument& document : co_await std::move(loading))
            fuel.append(fuelExpenditureDocumentOf(document));
        co_return fuel;
    }
};

class FinanceFiguresAgreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        companyId = seed.createCompany(u"Figures Freight"_qs);
        std::vector<ProviderOverride> app;
        app.push_back(financeDashboardSourcesPoint.overrideWith([](Ref&) { return makeFinanceDashboardSources(); }));
        app.push_back(financeReportEntryPoint.overrideWith([](Ref&) { return makeFinanceReportEntry(); }));
        app.push_back(reportDieselPricesPoint.overrideWith([](Ref&) { return std::shared_ptr<ReportDieselPrices>(makeReportDieselPrices()); }));
        app.push_back(transportReportsPoint.overrideWith([](Ref&) { return std::shared_ptr<TransportReports>(makeTransportReports()); }));
        app.push_back(transportHubFinancePoint.overrideWith(
            [](Ref&) { return std::shared_ptr<TransportHubFinance>(std::make_shared<FiguresFuelDocuments>()); }));
        // The trucks' fixed costs, as the fleet module joins them.
        app.push_back(truckCostStoreOverride());
        app.push_back(appErrorReporterProvider.overrideWithValue(
            std::shared_ptr<AppErrorReporter>(&reporter, [](AppErrorReporter*) {})));
        app.push_back(localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory())));
        app.push_back(financeDependentViewsPoint.overrideWith(
            [](Ref&) { return std::shared_ptr<FinanceDependentViews>(makeFinanceFigureViews()); }));
        // The list shows the notes beside the invoices, as the application's account does.
        std::vector<ProviderOverride> account = noteSourceOverrides();
        account.push_back(financeCompanyProfileProvider.overrideWithValue(
            std::function<QCoro::Task<std::optional<CompanyProfile>>()>([]() -> QCoro::Task<std::optional<CompanyProfile>> {
                co_return CompanyProfile{.id = u"p"_qs, .vatNumber = u"BG123456789"_qs, .companyName = u"Figures Freight"_qs};
            })));
        owner = std::make_unique<testing::FinanceTestMember>(seed, companyId, u"owner"_qs, clock, std::move(account),
            std::move(app));
        seedDocuments();
        auth.user = owner->userId;
        router = std::make_unique<AppRouter>(quorvane::testing::appRouteTable(), auth);
        router->go(u"/finance"_qs);
    }

    void TearDown() override
    {
        testing::closeOpenSurfaces(&window);
        qputenv("TMPDIR", previousTemp);
    }

    QString truck(const char* plate)
    {
        return *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), plate}));
    }

    QString workOrder(const char* number, const QString& truckId, const char* plate, const char* loading, double price)
    {
        const Json stops = Json::array({Json{{"stop_id", "s1"}, {"type", "loading"}, {"dateTime", loading},
            {"timeType", "fixed"}, {"address", "Sofia"}}});
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number, client_price, "
                           "activities) values ($1, $2, $3::uuid, $4, $5, $6::jsonb) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), number, truckId.toStdString(), plate, price, stops.dump()}));
    }

    static Invoice document(const char* number, double net, const char* currency = "EUR")
    {
        Invoice invoice = testing::sampleInvoice(QString::fromLatin1(number), 1, net, u"2025-03-25"_qs);
        invoice.issueDate = *Instant::parseIso(u"2025-03-03"_qs);
        invoice.currency = QString::fromLatin1(currency);
        return invoice;
    }

    void pay(const Invoice& invoice, qint64 cents, const QString& request)
    {
        runTask(owner->account->read(invoicePaymentRepositoryProvider)
                    .recordPayment(cents, invoice.currency, *invoice.id, InvoicePaymentMethod::bankTransfer, QString(),
                        QDate(2025, 3, 6), QString(), request));
    }

    void seedDocuments()
    {
        const QString truckA = truck("CA 1111 AA");
        const QString truckB = truck("CB 2222 BB");
        const QString first = workOrder("WO-1", truckA, "CA 1111 AA", "2025-03-03T08:00:00.000", 1200);
        const QString second = workOrder("WO-2", truckB, "CB 2222 BB", "2025-03-04T08:00:00.000", 1000);
        InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);

        Invoice one = document("INV-1", 1200);
        one.tripIds = {first};
        one.items[0].tripId = first;
        one = runTask(invoices.createInvoice(one));
        pay(one, 100000, u"part"_qs);
        CreditNote credit;
        credit.creditNoteNumber = u"CN-1"_qs;
        credit.issueDate = *Instant::parseIso(u"2025-03-07"_qs);
        credit.clientName = one.clientName;
        credit.currency = u"EUR"_qs;
        credit.taxRate = 20;
        credit.originalInvoiceNumber = one.invoiceNumber;
        credit.paymentType = PaymentType::debit;
        credit.status = DocumentStatus::sent;
        credit.items = document("CN-1", 100).items;
        runTask(owner->account->read(creditNotesRepositoryProvider).createCreditNote(credit));
        DebitNote debit;
        debit.debitNoteNumber = u"DN-1"_qs;
        debit.issueDate = *Instant::parseIso(u"2025-03-08"_qs);
        debit.dueDate = *Instant::parseIso(u"2025-03-25"_qs);
        debit.clientName = one.clientName;
        debit.currency = u"EUR"_qs;
        debit.taxRate = 20;
        debit.originalInvoiceNumber = one.invoiceNumber;
        debit.paymentType = PaymentType::debit;
        debit.status = DocumentStatus::sent;
        debit.items = document("DN-1", 50).items;
        runTask(owner->account->read(debitNotesRepositoryProvider).createDebitNote(debit));

        // 1,955.83 BGN at the fixed rate is 1,000.00 EUR; 2,347.00 BGN pays its 2,346.996 in full.
        Invoice two = document("INV-2", 1955.83, "BGN");
        two.tripIds = {second};
        two.items[0].tripId = second;
        two = runTask(invoices.createInvoice(two));
        pay(two, 234700, u"whole"_qs);

        Invoice proforma = document("PF-1", 500);
        proforma.isProforma = true;
        runTask(invoices.createInvoice(proforma));
        Invoice cancelled = document("X-1", 300);
        cancelled.status = InvoiceStatus::cancelled;
        runTask(invoices.createInvoice(cancelled));

        Invoice supplier = document("S-1", 500);
        supplier.paymentType = PaymentType::credit;
        supplier.status = InvoiceStatus::received;
        supplier.clientName = u"Fuel Ltd"_qs;
        supplier.items[0].vehicle = u"CA 1111 AA"_qs;
        runTask(invoices.createInvoice(supplier));
    }

    PageContext context()
    {
        PageContext c;
        c.account = owner->account.get();
        c.app = owner->app.get();
        c.router = router.get();
        c.navigation = &navigation;
        c.clock = &clock;
        c.opener = &opener;
        c.navigate = [this](const QString& location, bool push) {
            if (push)
                router->push(location);
            else
                router->go(location);
        };
        return c;
    }

    // The report of the picker's `kind` generated from the `link` of `root` (the finance tab's, or
    // the transport hub's), as the text of its PDF without blanks.
    QString reportText(QWidget& root, const char* link, const char* optionsDialog, const char* generate, int kind)
    {
        const qsizetype before = opener.opened.size();
        testing::click(root.findChild<QWidget*>(QString::fromLatin1(link)));
        QDialog* picker = shownDialog(root, u"optionPickerDialog"_qs);
        if (!picker)
            return u"no picker"_qs;
        testing::click(picker->findChild<QWidget*>(u"pickerOption%1"_qs.arg(kind)));
        QDialog* options = shownDialog(root, QString::fromLatin1(optionsDialog));
        if (!options)
            return u"no options"_qs;
        testing::click(options->findChild<QPushButton*>(QString::fromLatin1(generate)));
        if (!eventually([&] { return opener.opened.size() == before + 1; }, 30000))
            return u"no report"_qs;
        QFile file(opener.opened.last());
        if (!file.open(QIODevice::ReadOnly))
            return u"unreadable"_qs;
        return testing::squeezed(testing::reportPdfPages(file.readAll()).join(u' '));
    }

    static QDialog* shownDialog(QWidget& root, const QString& name)
    {
        QDialog* found = nullptr;
        eventually([&] { return (found = root.findChild<QDialog*>(name)) != nullptr && found->isVisible(); }, 5000);
        return found;
    }

    static QString text(QWidget& root, const QString& name)
    {
        auto* label = root.findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    testing::TempDir temp;
    testing::MemoryPreferenceStore preferences;
    QByteArray previousTemp;
    testing::AccountSeed seed;
    testing::ManualClock clock{*Instant::parseIso(u"2025-03-10T14:00:00Z"_qs)};
    AppErrorReporter reporter{clock};
    QString companyId;
    std::unique_ptr<testing::FinanceTestMember> owner;
    testing::FakeRouterAuth auth;
    std::unique_ptr<AppRouter> router;
    quorvane::testing::AppNavigationState navigation;
    testing::RecordingOpener opener;
    QWidget window;
};

TEST_F(FinanceFiguresAgreeTest, EveryPlaceShowsTheFiguresOfTheOneTable)
{
    auto* screen = new FinanceScreen(context(), &window);
    new MessageHost(&window, clock);
    window.resize(1280, 900);
    screen->resize(window.size());
    window.show();

    // The finance tab's cards.
    EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,580.00 EUR"_qs; }, 20000))
        << text(window, u"financeRevenueBreakdownGrossAmount"_qs).toStdString();
    ASSERT_TRUE(eventually([&] { return !text(window, u"financeOrderStatusInvoicedAmount"_qs).isEmpty()
                                        && window.findChild<QWidget*>(u"financeTruckFinanceTile_2"_qs) != nullptr; }, 20000));
    for (const ExpectedFigure& figure : kFinanceTabFigures)
        EXPECT_EQ(text(window, QString::fromLatin1(figure.name)), QString::fromUtf8(figure.text)) << figure.name;

    // The months chart's data: March's revenue and expenses.
    RevenueExpensesChart* chart = nullptr;
    ASSERT_TRUE(eventually([&] { return (chart = window.findChild<RevenueExpensesChart*>()) != nullptr; }));
    ASSERT_EQ(chart->figure().curves.size(), 2);
    ASSERT_EQ(chart->figure().curves[0].points.size(), 1);
    EXPECT_NEAR(chart->figure().curves[0].points[0].y(), kRevenue, 0.01);
    EXPECT_NEAR(chart->figure().curves[1].points[0].y(), kExpenses, 0.01);

    // The finance report's statement by the text of its PDF.
    const QString statement = reportText(window, "financeLinkReports", "financeReportFilterDialog", "financeReportGenerate", 0);
    for (const char* figure : {"INVOICEREVENUEEUR2,580.00", "INVOICEEXPENSESEUR600.00", "NETDOCUMENTPOSITIONEUR1,980.00",
             "VATBALANCEEUR330.00"})
        EXPECT_TRUE(statement.contains(QString::fromLatin1(figure))) << figure << " in " << statement.toStdString();

    // The receivables aging as of the period's last day: what each invoice still owed then (INV-1
    // less its payment, with its notes; INV-2 paid), the supplier's invoice among the payables.
    const QString aging = reportText(window, "financeLinkReports", "financeReportFilterDialog", "financeReportGenerate", 2);
    for (const char* figure : kAgingFigures)
        EXPECT_TRUE(aging.contains(QString::fromUtf8(figure))) << figure << " in " << aging.toStdString();

    // The invoice list's header over all documents.
    AppModules modules;
    registerFinanceModule(modules);
    const AppModules::Page* invoicing = modules.page(u"/finance/invoicing"_qs);
    ASSERT_NE(invoicing, nullptr);
    router->push(u"/finance/invoicing"_qs);
    QWidget list;
    new QVBoxLayout(&list);
    list.resize(1280, 800);
    QWidget* page = invoicing->build(context(), router->current().state);
    page->setParent(&list);
    list.layout()->addWidget(page);
    list.show();
    InvoicingScreen* shown = nullptr;
    ASSERT_TRUE(eventually([&] { return (shown = list.findChild<InvoicingScreen*>()) != nullptr; }));
    ASSERT_TRUE(eventually([&] { return shown->tableRows().size() == 7; }, 20000)) << [&] {
        QStringList numbers;
        for (const Invoice& row : shown->tableRows())
            numbers.append(row.invoiceNumber);
        return numbers.join(u' ').toStdString();
    }();
    const auto header = [&](const char* name) {
        auto* item = list.findChild<QWidget*>(QString::fromLatin1(name));
        return item ? text(*item, u"totalsValue"_qs) : QString();
    };
    for (const ExpectedFigure& figure : kInvoiceListFigures)
        EXPECT_TRUE(eventually([&] { return header(figure.name) == QString::fromUtf8(figure.text); }))
            << figure.name << ": " << header(figure.name).toStdString();
    list.close();
    router->pop();

    // The transport hub's revenue per truck over March: each truck's work orders at their prices,
    // the one figure of a truck's income that the order status card sums (2,200.00).
    QWidget hubWindow;
    (new QVBoxLayout(&hubWindow))->setContentsMargins(0, 0, 0, 0);
    auto* hub = new TransportHubScreen(context(), &hubWindow);
    hubWindow.layout()->addWidget(hub);
    hubWindow.resize(1280, 900);
    hubWindow.show();
    hub->setPeriod({*Instant::parseIso(u"2025-03-01T00:00:00"_qs), *Instant::parseIso(u"2025-03-31T00:00:00"_qs)},
        DateRangePreset::custom);
    const auto truckLine = [&](int index) {
        QStringList cells;
        if (auto* plate = hubWindow.findChild<QLabel*>(u"revenuePerTruckRow%1"_qs.arg(index)))
            for (QLabel* cell : plate->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                cells.append(cell->text());
        return cells.join(u" | "_qs);
    };
    EXPECT_TRUE(eventually([&] { return truckLine(0) == u"CA 1111 AA | 1,200.00 EUR | 1 | 1,200.00 EUR"_qs; }, 20000))
        << truckLine(0).toStdString();
    EXPECT_EQ(truckLine(1), u"CB 2222 BB | 1,000.00 EUR | 1 | 1,000.00 EUR"_qs);
    auto* total = hubWindow.findChild<QLabel*>(u"revenuePerTruckTotalRevenue"_qs);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text(), u"2,200.00 EUR"_qs);

    // The transport report's fleet income and costs, from the hub: the same work orders, invoiced,
    // and the supplier's invoice against truck A.
    new MessageHost(&hubWindow, clock);
    const QString fleet = reportText(hubWindow, "transportHubReports", "transportReportOptionsDialog", "transportReportGenerate", 0);
    for (const char* figure : {"WORK-ORDERINCOMEEUR2,200.00", "COMPANYEXPENSESEUR600.00", "Invoiced2Uninvoiced0",
             "CA1111AA1EUR1,200.00EUR600.00", "CB2222BB1EUR1,000.00EUR0.00"})
        EXPECT_TRUE(fleet.contains(QString::fromLatin1(figure))) << figure << " in " << fleet.toStdString();
    testing::closeOpenSurfaces(&hubWindow);

    // The fleet's cost analysis over March, the truck's page of costs: each truck's recorded costs
    // (its supplier invoices, which it counts without their VAT) and, in its breakdown, its work
    // orders at their prices, the same as the hub's.
    QWidget costsWindow;
    (new QVBoxLayout(&costsWindow))->setContentsMargins(0, 0, 0, 0);
    auto* costs = new VehicleCostAnalysisView(owner->account.get(), router.get(), companyId, [] {}, &costsWindow);
    costsWindow.layout()->addWidget(costs);
    costsWindow.resize(1280, 1000);
    costsWindow.show();
    costs->setPeriod(QDate(2025, 3, 1), QDate(2025, 3, 31), DateRangePreset::custom);
    QTableWidget* table = nullptr;
    ASSERT_TRUE(eventually([&] {
        table = costsWindow.findChild<QTableWidget*>(u"fleetCostsTable"_qs);
        return table && table->isVisible() && table->rowCount() == 2;
    }, 20000));
    for (const TruckCostFigures& truck : kTruckCostFigures) {
        SCOPED_TRACE(truck.plate);
        int row = 0;
        while (row < table->rowCount() && table->item(row, 0)->text() != QString::fromLatin1(truck.plate))
            ++row;
        ASSERT_LT(row, table->rowCount());
        EXPECT_EQ(table->item(row, 1)->text(), QString::fromUtf8(truck.recorded));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 0)).center());
        QDialog* breakdown = nullptr;
        ASSERT_TRUE(eventually([&] {
            return (breakdown = costsWindow.findChild<QDialog*>(u"vehicleCostDialog"_qs)) != nullptr && breakdown->isVisible();
        }));
        EXPECT_EQ(text(*breakdown, u"breakdownTripCount"_qs), u"Trip count: 1"_qs);
        QStringList values;
        for (auto* line : breakdown->findChildren<CostLabelAmountRow*>())
            if (line->labelText()->text() == u"Work-order value"_qs)
                values.append(line->valueText()->text());
        EXPECT_EQ(values, QStringList{QString::fromUtf8(truck.workOrders)});
        breakdown->close();
        ASSERT_TRUE(eventually([&] { return costsWindow.findChild<QDialog*>(u"vehicleCostDialog"_qs) == nullptr; }));
    }
    testing::closeOpenSurfaces(&costsWindow);
}

} // namespace
} // namespace quorvane
