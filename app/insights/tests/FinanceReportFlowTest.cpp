// The finance reports from the Finance tab against the real local backend: the kind picker, the
// options dialog and the PDF written into the user's private report folder and handed to the
// viewer; cancelling, an account changed on the way, the failing steps and the refusing viewer;
// pictures of the picker and the options dialog in both themes and languages.

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/shell/AppRouter.h"
#include "core/shell/RouteTable.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/FinanceReportEntry.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/tests/FinanceTestMember.h"
#include "finance/api/FinanceAnalyticsRepository.h"
#include "finance/api/NoteProviders.h"
#include "finance/notes/NotesRepository.h"
#include "finance/ui/FinanceReportActions.h"
#include "insights/reports/FinanceReport.h"
#include "insights/reports/FinanceReportLines.h"
#include "insights/tests/ReportFlowFixture.h"
#include "insights/tests/ReportFlowProbes.h"
#include "insights/tests/ScreenContext.h"
#include "insights/tests/ReportReadBack.h"
#include "insights/ui/FinanceReportFlow.h"
#include "insights/ui/FinanceScreen.h"
#include "core/util/PrivateFiles.h"
#include "insights/ui/ReportFiles.h"
#include "testing/ManualClock.h"
#include "testing/RecordingOpener.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace quorvane {
namespace {

using testing::eventually;
using testing::runTask;

Invoice issued(const QString& number, const QString& client, double amount, PaymentType direction, const QString& day)
{
    Invoice invoice = testing::sampleInvoice(number, 1, amount, u"2026-04-30"_qs);
    invoice.clientName = client;
    invoice.paymentType = direction;
    invoice.issueDate = *Instant::parseIso(day);
    // What the reports never print (their read leaves it out).
    invoice.clientEmail = u"billing@"_qs + client.toLower().remove(u' ') + u".example"_qs;
    invoice.clientAddress = u"1 Freight Street, Sofia"_qs;
    invoice.clientVatNumber = u"BG123456789"_qs;
    invoice.clientEik = u"123456789"_qs;
    invoice.clientPhoneNumber = u"+359 2 000 0000"_qs;
    invoice.iban = u"BG80BNBG96611020345678"_qs;
    invoice.notes = u"Payment within 30 days"_qs;
    return invoice;
}

// The report's figures and rows as text, one line each.
std::string printed(const ReportDocument& document)
{
    QStringList lines;
    for (const ReportMetric& metric : document.headlineMetrics + document.summaryMetrics)
        lines.append(metric.label + u": "_qs + metric.value);
    for (const ReportTable& table : document.tables) {
        lines.append(u"# "_qs + table.title + u' ' + table.countLabel.value_or(QString()));
        for (const ReportRow& row : table.rows)
            lines.append(QStringList(row.cells).join(u" | "_qs) + (row.muted ? u" (muted)"_qs : QString()));
    }
    return lines.join(u'\n').toStdString();
}

class FinanceReportFlowTest : public testing::ReportFlowFixture {
protected:
    void SetUp() override
    {
        useOwnTemp();
        // Another company's document must never reach this company's reports.
        testing::FinanceTestMember other = otherCompanyOwner();
        runTask(other.account->read(invoiceRepositoryProvider)
                    .createInvoice(issued(u"X-1"_qs, u"Foreign Client"_qs, 777, PaymentType::debit, u"2026-03-12"_qs)));

        companyId = seed.createCompany(u"Report Freight"_qs);
        signInOwner();
        InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
        runTask(invoices.createInvoice(issued(u"R-1"_qs, u"Alpha Client"_qs, 1000, PaymentType::debit, u"2026-03-05"_qs)));
        runTask(invoices.createInvoice(issued(u"S-1"_qs, u"Fuel Ltd"_qs, 100, PaymentType::credit, u"2026-03-20"_qs)));
        auth.user = owner->userId;
        router = std::make_unique<AppRouter>(quorvane::testing::appRouteTable(), auth);
        router->go(u"/finance"_qs);

        screen = new FinanceScreen(context(), &window);
        host = new MessageHost(&window, clock);
        window.resize(1280, 900);
        screen->resize(window.size());
        window.show();
        const DateTimeRange march{*Instant::parseIso(u"2026-03-01T00:00:00"_qs), *Instant::parseIso(u"2026-03-31T23:59:59"_qs)};
        screen->setPeriod(march, DateRangePreset::custom);
        ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeLinkReports"_qs) != nullptr; }));
    }

    void TearDown() override
    {
        testing::closeOpenSurfaces(&window);
        restoreTemp();
    }

    PageContext context()
    {
        return testing::screenContext(*owner->account, *owner->app, clock, &opener, router.get(), &navigation);
    }

    QDialog* dialog(const QString& name)
    {
        QDialog* found = nullptr;
        eventually([&] { return (found = window.findChild<QDialog*>(name)) != nullptr && found->isVisible(); }, 5000);
        return found;
    }

    // The Reports link tapped and the kind at `index` of the picker chosen; the options dialog.
    QDialog* chooseKind(int index)
    {
        QWidget* link = window.findChild<QWidget*>(u"financeLinkReports"_qs);
        testing::click(link);
        QDialog* picker = dialog(u"optionPickerDialog"_qs);
        if (!picker)
            return nullptr;
        testing::click(picker->findChild<QWidget*>(u"pickerOption%1"_qs.arg(index)));
        return dialog(u"financeReportFilterDialog"_qs);
    }

    QString message() { return testing::snackMessage(window); }

    // Waits for `accept` to hold for the message on screen, letting earlier messages run out.
    template<typename Accept>
    bool messageShown(Accept accept, int timeout = 20000)
    {
        return testing::snackMessageShown(window, clock, accept, timeout);
    }

    bool loadingShown() { return testing::loadingDialogShown(window); }

    qsizetype reportedFinanceReports() { return testing::reportedFeatureFailures(reporter, "finance_reports"); }

    // A debit or a credit note of `number`, its other fields as `fill` sets them on either kind.
    template <typename Fill>
    void storeNote(bool debit, const QString& number, Fill fill)
    {
        if (debit) {
            DebitNote note;
            note.debitNoteNumber = number;
            fill(note);
            runTask(owner->account->read(debitNotesRepositoryProvider).createDebitNote(note));
        } else {
            CreditNote note;
            note.creditNoteNumber = number;
            fill(note);
            runTask(owner->account->read(creditNotesRepositoryProvider).createCreditNote(note));
        }
    }

    struct AgingOfDay {
        FinanceReportData data;
        // The numbers in the report's detail of open documents, sorted.
        QStringList open;
        // What each of them still owed on the day, as the detail prints it.
        QMap<QString, QString> owed;
    };
    // The aging of `day` as the report entry reads it (kept to `truck` when one is given), its
    // report printed as the one of every document (`everyDocument`, `everyInvoice`, with each
    // invoice's balance at the end of the day) prints, each with the truck's parts of its own
    // documents as the report's flow takes them.
    AgingOfDay agingAsEveryDocumentGives(QDate day, QList<FinanceAnalyticsDocument> everyDocument,
        const QList<Invoice>& everyInvoice, std::optional<QString> truck = std::nullopt)
    {
        runTask(readInvoiceBalancesAsOf(*owner->client, everyDocument, day));
        FinanceReportRequest request;
        request.type = FinanceReportType::receivablesPayablesAging;
        request.period = ReportPeriod{day.addDays(-30), day};
        request.truckAllocation = truck;
        const FinanceReportEntry& entry = owner->app->read(financeReportEntryPoint);
        AgingOfDay aging{runTask(entry.read(*owner->account, request)), {}};
        const auto scoped = [&](QList<FinanceAnalyticsDocument> documents) {
            return truck ? runTask(entry.scopeToTruck(*owner->account, request, aging.data.truckPlate,
                               aging.data.reportingCurrency, std::move(documents)))
                         : QList<VehicleReportRow>{};
        };
        const auto report = [&](QList<FinanceAnalyticsDocument> documents, QList<Invoice> invoiceList,
                                QList<VehicleReportRow> scopedDocuments) {
            QList<VehicleReportRow> scopedExcluded = scoped(financeReportExcludedDocuments(documents, invoiceList));
            FinanceReportReads reads{ReportCompany{aging.data.companyName, aging.data.logoUrl}, std::move(documents),
                std::move(invoiceList), aging.data.reportingCurrency, std::move(scopedDocuments), std::move(scopedExcluded)};
            return buildFinanceReportDocument(assembleFinanceReportInput(request, aging.data.truckPlate, std::move(reads)));
        };
        QList<FinanceAnalyticsDocument> relevant;
        for (const FinanceAnalyticsDocument& document : everyDocument) {
            if (isAnalyticsRelevant(document))
                relevant.append(document);
        }
        const ReportDocument document = report(aging.data.documents, aging.data.invoices, aging.data.scopedDocuments);
        EXPECT_EQ(printed(document), printed(report(everyDocument, everyInvoice, scoped(relevant))));
        EXPECT_EQ(document.tables.size(), 3);
        if (document.tables.size() == 3) {
            for (const ReportRow& row : document.tables[2].rows) {
                aging.open.append(row.cells.value(0));
                aging.owed.insert(row.cells.value(0), row.cells.value(5));
            }
        }
        aging.open.sort();
        return aging;
    }

    testing::FakeRouterAuth auth;
    std::unique_ptr<AppRouter> router;
    quorvane::testing::AppNavigationState navigation;
    testing::RecordingOpener opener;
    QWidget window;
    FinanceScreen* screen = nullptr;
    MessageHost* host = nullptr;
};

TEST_F(FinanceReportFlowTest, EachKindFromTheFinanceTabEndsInAnOpenedPdfOfTheCompanyAlone)
{
    struct Case {
        int option;
        const char* file;
    };
    // The picker's order; the aging report is as of the period's last day.
    const Case cases[] = {
        {0, "invoice_revenue_expense_statement_20260301_20260331.pdf"},
        {1, "financial_document_register_20260301_20260331.pdf"},
        {2, "receivables_payables_aging_20260301_20260331.pdf"},
        {3, "invoice_vat_summary_20260301_20260331.pdf"},
        {4, "customer_vendor_turnover_20260301_20260331.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(messageShown([](const QString& m) { return m.isEmpty(); })) << "the last message ran out";
        QDialog* options = chooseKind(c.option);
        ASSERT_NE(options, nullptr);
        const qsizetype before = opener.opened.size();
        testing::click(options->findChild<QPushButton*>(u"financeReportGenerate"_qs));
        ASSERT_TRUE(eventually([&] { return opener.opened.size() == before + 1; }, 20000));
        const QString path = opener.opened.last();
        EXPECT_EQ(path, QDir(folder()).filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(messageShown([](const QString& m) { return m == u"Financial report is ready"_qs; }));
        EXPECT_FALSE(loadingShown()) << "the progress dialog is closed";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = testing::squeezed(testing::reportPdfPages(file.readAll()).join(u' '));
        EXPECT_TRUE(text.contains(u"ReportFreight"_qs)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"ForeignClient"_qs)) << "another company's document";
        if (c.option == 1) {
            EXPECT_TRUE(text.contains(u"AlphaClient"_qs));
            EXPECT_TRUE(text.contains(u"FuelLtd"_qs));
        }
    }
    // Only the user reaches the folder.
    EXPECT_EQ(QFileInfo(folder()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                  | QFile::WriteOther | QFile::ExeGroup | QFile::ExeOther),
        QFileDevice::Permissions());
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 5);
    EXPECT_EQ(reportedFinanceReports(), 0);

    // The same kind and period again replaces its file.
    QDialog* again = chooseKind(3);
    ASSERT_NE(again, nullptr);
    testing::click(again->findChild<QPushButton*>(u"financeReportGenerate"_qs));
    ASSERT_TRUE(eventually([&] { return opener.opened.size() == 6; }, 20000));
    EXPECT_EQ(opener.opened.last(), opener.opened.at(3));
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 5);
}

TEST_F(FinanceReportFlowTest, EachKindReadsTheDocumentsIssuedInItsPeriodAndFiguresAsFromEveryDocument)
{
    InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
    // The days at March's edges (R-1 and S-1 of the fixture lie inside).
    runTask(invoices.createInvoice(issued(u"E-0"_qs, u"Before Client"_qs, 400, PaymentType::debit, u"2026-02-28"_qs)));
    runTask(invoices.createInvoice(issued(u"E-1"_qs, u"First Client"_qs, 200, PaymentType::debit, u"2026-03-01"_qs)));
    runTask(invoices.createInvoice(issued(u"E-2"_qs, u"Last Vendor"_qs, 50, PaymentType::credit, u"2026-03-31"_qs)));
    runTask(invoices.createInvoice(issued(u"E-3"_qs, u"After Client"_qs, 900, PaymentType::debit, u"2026-04-01"_qs)));
    Invoice excluded = runTask(invoices.createInvoice(issued(u"E-4"_qs, u"Audit Client"_qs, 70, PaymentType::debit, u"2026-03-31"_qs)));
    runTask(invoices.setExcludedFromAnalytics(excluded, true));
    Invoice proforma = issued(u"E-5"_qs, u"Proforma Client"_qs, 80, PaymentType::debit, u"2026-03-01"_qs);
    proforma.isProforma = true;
    runTask(invoices.createInvoice(proforma));
    Invoice cancelled = issued(u"E-6"_qs, u"Cancelled Client"_qs, 90, PaymentType::debit, u"2026-03-15"_qs);
    cancelled.status = InvoiceStatus::cancelled;
    runTask(invoices.createInvoice(cancelled));
    // A note of March on February's income invoice counts as income: its direction is that invoice's.
    CreditNote note;
    note.creditNoteNumber = u"CN-1"_qs;
    note.issueDate = *Instant::parseIso(u"2026-03-15"_qs);
    note.clientName = u"Before Client"_qs;
    note.currency = u"EUR"_qs;
    note.originalInvoiceNumber = u"E-0"_qs;
    note.items = issued(u"E-0"_qs, u"Before Client"_qs, 40, PaymentType::debit, u"2026-03-15"_qs).items;
    note.status = DocumentStatus::sent;
    runTask(owner->account->read(creditNotesRepositoryProvider).createCreditNote(note));
    // Notes whose originals are named with other blanks and case, share their digits with invoices
    // of the other direction, carry one number in both directions, or are another company's.
    Invoice incoming = issued(u"A-9"_qs, u"Both Ways"_qs, 30, PaymentType::credit, u"2026-02-10"_qs);
    runTask(invoices.createInvoice(incoming));
    runTask(invoices.createInvoice(issued(u"a-9"_qs, u"Both Ways"_qs, 30, PaymentType::debit, u"2026-02-11"_qs)));
    const struct {
        const char* number;
        const char* original;
        bool debit;
        std::optional<PaymentType> direction;
    } notes[] = {
        {"DN-1", " r-1 ", true, PaymentType::debit},
        {"CN-2", "S-1", false, PaymentType::credit},
        {"CN-3", "e  2", false, std::nullopt},
        {"DN-2", "A-9", true, std::nullopt},
        {"CN-4", "X-1", false, std::nullopt},
    };
    for (const auto& c : notes) {
        const Invoice lines = issued(QString::fromLatin1(c.number), u"Named Client"_qs, 25, PaymentType::debit, u"2026-03-10"_qs);
        const auto fill = [&](auto& named) {
            named.issueDate = lines.issueDate;
            named.clientName = lines.clientName;
            named.currency = u"EUR"_qs;
            named.originalInvoiceNumber = QString::fromLatin1(c.original);
            named.items = lines.items;
            named.status = DocumentStatus::sent;
        };
        storeNote(c.debit, QString::fromLatin1(c.number), fill);
    }

    const FinanceReportEntry& entry = owner->app->read(financeReportEntryPoint);
    FinanceAnalyticsRepository& analytics = owner->account->read(financeAnalyticsRepositoryProvider);
    const QList<Invoice> everyInvoice = runTask(invoices.getInvoices());
    const QList<FinanceAnalyticsDocument> everyDocument = runTask(analytics.loadDocuments());
    const auto numbers = [](const QList<Invoice>& list) {
        QSet<QString> found;
        for (const Invoice& invoice : list)
            found.insert(invoice.invoiceNumber);
        return found;
    };
    const QSet<QString> march{u"R-1"_qs, u"S-1"_qs, u"E-1"_qs, u"E-2"_qs, u"E-4"_qs, u"E-5"_qs, u"E-6"_qs};
    for (const FinanceReportType type : enumValues<FinanceReportType>()) {
        SCOPED_TRACE(int(type));
        FinanceReportRequest request;
        request.type = type;
        request.period = ReportPeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        const FinanceReportData data = runTask(entry.read(*owner->account, request));
        QSet<QString> expected = march;
        if (type == FinanceReportType::receivablesPayablesAging)
            expected += QSet<QString>{u"E-0"_qs, u"A-9"_qs, u"a-9"_qs};
        EXPECT_EQ(numbers(data.invoices), expected) << "the invoices of the report's issue days, no others";
        for (const Invoice& invoice : data.invoices)
            EXPECT_FALSE(invoice.clientVatNumber || invoice.iban || invoice.notes) << "read without what no report prints";
        for (const auto& c : notes) {
            const auto it = std::find_if(data.documents.cbegin(), data.documents.cend(),
                [&](const FinanceAnalyticsDocument& d) { return d.number == QString::fromLatin1(c.number); });
            ASSERT_NE(it, data.documents.cend()) << c.number;
            EXPECT_EQ(it->sourcePaymentType, c.direction) << c.number;
        }

        const auto report = [&](QList<FinanceAnalyticsDocument> documents, QList<Invoice> invoiceList) {
            FinanceReportReads reads{ReportCompany{data.companyName, data.logoUrl}, std::move(documents),
                std::move(invoiceList), data.reportingCurrency, {}, {}};
            return buildFinanceReportDocument(assembleFinanceReportInput(request, std::nullopt, std::move(reads)));
        };
        EXPECT_EQ(printed(report(data.documents, data.invoices)), printed(report(everyDocument, everyInvoice)));
    }
}

// The aging of a day: what each document still owed at its end, paid before or after the day,
// part-paid before or after it, a note on a paid invoice (owed through that invoice, which owes
// nothing), cancelled, a draft and another currency, each as every document up to the day gives it.
TEST_F(FinanceReportFlowTest, TheAgingOfADayPrintsWhatEveryDocumentUpToItGives)
{
    InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
    InvoicePaymentRepository& payments = owner->account->read(invoicePaymentRepositoryProvider);
    const auto stored = [&](const QString& number, double amount, PaymentType direction, const QString& day,
                            InvoiceStatus status, const QString& due) {
        Invoice invoice = issued(number, number + u" Client"_qs, amount, direction, day);
        invoice.status = status;
        invoice.dueDate = *Instant::parseIso(due);
        return runTask(invoices.createInvoice(invoice));
    };
    stored(u"P-1"_qs, 300, PaymentType::debit, u"2026-01-10"_qs, InvoiceStatus::paid, u"2026-02-10"_qs);
    const Invoice paidAfter = stored(u"P-2"_qs, 500, PaymentType::debit, u"2026-03-02"_qs, InvoiceStatus::paid, u"2026-03-20"_qs);
    runTask(payments.recordPayment(60000, u"EUR"_qs, *paidAfter.id, InvoicePaymentMethod::bankTransfer, {}, QDate(2026, 4, 5),
        {}, u"aging-after"_qs));
    const Invoice partPaid = stored(u"P-3"_qs, 800, PaymentType::debit, u"2025-11-15"_qs, InvoiceStatus::overdue, u"2025-12-15"_qs);
    runTask(payments.recordPayment(10000, u"EUR"_qs, *partPaid.id, InvoicePaymentMethod::cash, {}, QDate(2026, 3, 10), {},
        u"aging-part"_qs));
    stored(u"P-4"_qs, 250, PaymentType::credit, u"2026-02-01"_qs, InvoiceStatus::received, u"2026-02-20"_qs);
    stored(u"C-1"_qs, 90, PaymentType::debit, u"2026-02-15"_qs, InvoiceStatus::cancelled, u"2026-03-15"_qs);
    stored(u"D-1"_qs, 60, PaymentType::debit, u"2026-03-25"_qs, InvoiceStatus::draft, u"2026-04-25"_qs);
    stored(u"L-1"_qs, 700, PaymentType::debit, u"2026-04-02"_qs, InvoiceStatus::sent, u"2026-05-02"_qs);
    Invoice dollars = issued(u"U-1"_qs, u"Dollar Client"_qs, 1000, PaymentType::debit, u"2025-12-01"_qs);
    dollars.currency = u"USD"_qs;
    dollars.exchangeRates = QMap<QString, double>{{u"USD"_qs, 1.0}, {u"EUR"_qs, 0.9}};
    dollars.dueDate = *Instant::parseIso(u"2026-01-31"_qs);
    runTask(invoices.createInvoice(dollars));
    // A credit note still open on the invoice paid before the day: income, as that invoice is.
    CreditNote note;
    note.creditNoteNumber = u"CN-9"_qs;
    note.issueDate = *Instant::parseIso(u"2026-02-20"_qs);
    note.dueDate = *Instant::parseIso(u"2026-03-05"_qs);
    note.clientName = u"P-1 Client"_qs;
    note.currency = u"EUR"_qs;
    note.originalInvoiceNumber = u"P-1"_qs;
    note.items = issued(u"CN-9"_qs, u"P-1 Client"_qs, 50, PaymentType::debit, u"2026-02-20"_qs).items;
    note.status = DocumentStatus::sent;
    runTask(owner->account->read(creditNotesRepositoryProvider).createCreditNote(note));

    FinanceAnalyticsRepository& analytics = owner->account->read(financeAnalyticsRepositoryProvider);
    const QList<Invoice> everyInvoice = runTask(invoices.getInvoices());
    const QList<FinanceAnalyticsDocument> everyDocument = runTask(analytics.loadDocuments());
    const struct {
        QDate day;
        QStringList open;
        QMap<QString, QString> owed;
    } days[] = {
        // P-2 is paid on 5 April: still owed on 31 March; P-3 less the 100.00 of 10 March.
        {QDate(2026, 3, 31), {u"D-1"_qs, u"P-2"_qs, u"P-3"_qs, u"P-4"_qs, u"R-1"_qs, u"S-1"_qs, u"U-1"_qs},
            {{u"P-2"_qs, u"EUR 600.00"_qs}, {u"P-3"_qs, u"EUR 860.00"_qs}}},
        {QDate(2026, 2, 15), {u"P-3"_qs, u"P-4"_qs, u"U-1"_qs}, {{u"P-3"_qs, u"EUR 960.00"_qs}}},
        {QDate(2025, 11, 15), {u"P-3"_qs}, {{u"P-3"_qs, u"EUR 960.00"_qs}}},
    };
    for (const auto& c : days) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const AgingOfDay aging = agingAsEveryDocumentGives(c.day, everyDocument, everyInvoice);
        EXPECT_EQ(aging.open, c.open) << "the documents issued up to the day that still owed something at its end";
        for (auto it = c.owed.cbegin(); it != c.owed.cend(); ++it)
            EXPECT_EQ(aging.owed.value(it.key()), it.value()) << it.key().toStdString();
    }
}

// What a bound on the aging's read could drop, each as every document up to the day gives it: an
// invoice paid after the day, notes after the day on earlier invoices, a paid note in another
// currency, open documents in other currencies, lines in another order than saved with their own
// tax and overrides, and kept to a truck, an invoice shared by two trucks and a note on it. The
// read leaves out the party of what is cancelled or was paid by the day, and the lines' texts but
// for a truck's share; a driver and another company's member read none of the company's documents.
TEST_F(FinanceReportFlowTest, TheAgingReadsOnlyWhatItShowsAndPrintsWhatEveryDocumentGives)
{
    InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
    InvoicePaymentRepository& payments = owner->account->read(invoicePaymentRepositoryProvider);
    const auto stored = [&](Invoice invoice, InvoiceStatus status, const QString& due) {
        invoice.status = status;
        invoice.dueDate = *Instant::parseIso(due);
        return runTask(invoices.createInvoice(invoice));
    };
    const Invoice paidAfter = stored(issued(u"Q-1"_qs, u"Paid Client"_qs, 300, PaymentType::debit, u"2026-02-01"_qs),
        InvoiceStatus::paid, u"2026-03-01"_qs);
    runTask(payments.recordPayment(36000, u"EUR"_qs, *paidAfter.id, InvoicePaymentMethod::bankTransfer, {}, QDate(2026, 4, 2),
        {}, u"aging-paid-after"_qs));
    Invoice pounds = issued(u"Q-2"_qs, u"Pound Client"_qs, 0, PaymentType::debit, u"2026-01-15"_qs);
    pounds.currency = u"GBP"_qs;
    pounds.exchangeRates = QMap<QString, double>{{u"GBP"_qs, 1.0}, {u"EUR"_qs, 1.17}};
    InvoiceLineItem second = pounds.items.first();
    second.position = 2;
    second.quantity = 3;
    second.unitPrice = 33.3;
    second.netAmountOverride = 99.95;
    InvoiceLineItem first = pounds.items.first();
    first.position = 1;
    first.quantity = 1;
    first.unitPrice = 0.1;
    first.sourceDocumentNumber = u"SRC-1"_qs;
    first.taxRate = 9;
    InvoiceLineItem taxed = pounds.items.first();
    taxed.position = 1;
    taxed.quantity = 2;
    taxed.unitPrice = 0.2;
    taxed.taxAmountOverride = 0.07;
    pounds.items = {second, first, taxed};
    stored(pounds, InvoiceStatus::sent, u"2026-02-15"_qs);
    Invoice lei = issued(u"Q-3"_qs, u"Lei Supplier"_qs, 450, PaymentType::credit, u"2026-02-05"_qs);
    lei.currency = u"RON"_qs;
    lei.exchangeRates = QMap<QString, double>{{u"RON"_qs, 1.0}, {u"EUR"_qs, 0.2}};
    stored(lei, InvoiceStatus::overdue, u"2026-03-05"_qs);
    Invoice cancelled = issued(u"Q-4"_qs, u"Cancelled Client"_qs, 80, PaymentType::debit, u"2026-03-10"_qs);
    cancelled.currency = u"GBP"_qs;
    stored(cancelled, InvoiceStatus::cancelled, u"2026-04-10"_qs);
    // Notes after the day on earlier invoices, and a paid note in dollars.
    const struct {
        const char* number;
        const char* original;
        const char* day;
        const char* due;
        bool debit;
        DocumentStatus status;
        const char* currency;
    } notes[] = {
        {"DN-7", "Q-2", "2026-04-03", "2026-04-20", true, DocumentStatus::sent, "GBP"},
        {"CN-7", " r-1", "2026-04-04", "2026-04-25", false, DocumentStatus::sent, "EUR"},
        {"CN-8", "Q-1", "2026-03-01", "2026-03-15", false, DocumentStatus::paid, "USD"},
    };
    for (const auto& c : notes) {
        const Invoice lines = issued(QString::fromLatin1(c.number), u"Noted Client"_qs, 40, PaymentType::debit,
            QString::fromLatin1(c.day));
        Json rates = Json::object();
        rates[c.currency] = 1.0;
        rates["EUR"] = 0.95;
        const auto fill = [&](auto& named) {
            named.issueDate = lines.issueDate;
            named.dueDate = *Instant::parseIso(QString::fromLatin1(c.due));
            named.clientName = lines.clientName;
            named.currency = QString::fromLatin1(c.currency);
            named.exchangeRates = rates;
            named.originalInvoiceNumber = QString::fromLatin1(c.original);
            named.items = lines.items;
            named.status = c.status;
        };
        storeNote(c.debit, QString::fromLatin1(c.number), fill);
    }
    // Two trucks on one invoice: a line on the first's work order, one naming the second's plate
    // in its text, one on neither (shared by the invoice's own work orders), and a note on it
    // whose line names the first truck as its vehicle.
    QStringList trucks;
    QStringList trips;
    for (const char* plate : {"CB 1000 AA", "CB 2000 BB"}) {
        trucks.append(*seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), plate})));
        trips.append(*seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number) "
                                 "values ($1, $2, $3, $4) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), "WO-" + std::to_string(trips.size() + 1),
                trucks.last().toStdString(), plate})));
    }
    // The fleet's list may have been read before these trucks were.
    runTask(owner->account->read(trucksNotifierProvider).reload());
    Invoice shared = issued(u"V-1"_qs, u"Shared Client"_qs, 0, PaymentType::debit, u"2026-03-20"_qs);
    InvoiceLineItem onTrip = shared.items.first();
    onTrip.position = 1;
    onTrip.unitPrice = 200;
    onTrip.tripId = trips[0];
    InvoiceLineItem named = shared.items.first();
    named.position = 2;
    named.unitPrice = 100;
    named.description = u"Fuel for CB 2000 BB"_qs;
    InvoiceLineItem neither = shared.items.first();
    neither.position = 3;
    neither.unitPrice = 50;
    neither.description = u"Handling"_qs;
    shared.items = {onTrip, named, neither};
    shared.tripIds = {trips[0], trips[1]};
    stored(shared, InvoiceStatus::sent, u"2026-04-20"_qs);
    storeNote(false, u"VC-1"_qs, [&](auto& note) {
        note.issueDate = *Instant::parseIso(u"2026-03-25"_qs);
        note.dueDate = *Instant::parseIso(u"2026-04-25"_qs);
        note.clientName = shared.clientName;
        note.currency = u"EUR"_qs;
        note.originalInvoiceNumber = u"V-1"_qs;
        InvoiceLineItem discount = shared.items.first();
        discount.tripId.reset();
        discount.unitPrice = 40;
        discount.description = u"Discount"_qs;
        discount.vehicle = u"CB 1000 AA"_qs;
        note.items = {discount};
        note.status = DocumentStatus::sent;
    });

    FinanceAnalyticsRepository& analytics = owner->account->read(financeAnalyticsRepositoryProvider);
    const QList<Invoice> everyInvoice = runTask(invoices.getInvoices());
    const QList<FinanceAnalyticsDocument> everyDocument = runTask(analytics.loadDocuments());
    const struct {
        QDate day;
        // The truck the aging is kept to: none, or the first or second above.
        int truck;
        QStringList open;
    } days[] = {
        // Q-1 is paid on 2 April; a note on a known invoice counts through that invoice's balance.
        {QDate(2026, 3, 31), 0, {u"Q-1"_qs, u"Q-2"_qs, u"Q-3"_qs, u"R-1"_qs, u"S-1"_qs, u"V-1"_qs}},
        {QDate(2026, 4, 5), 0, {u"Q-2"_qs, u"Q-3"_qs, u"R-1"_qs, u"S-1"_qs, u"V-1"_qs}},
        {QDate(2026, 2, 10), 0, {u"Q-1"_qs, u"Q-2"_qs, u"Q-3"_qs}},
        {QDate(2026, 4, 5), 1, {u"V-1"_qs}},
        {QDate(2026, 4, 5), 2, {u"V-1"_qs}},
        {QDate(2026, 3, 22), 2, {u"V-1"_qs}},
    };
    for (const auto& c : days) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString() + " truck " + std::to_string(c.truck));
        const std::optional<QString> truck = c.truck ? std::optional(trucks[c.truck - 1]) : std::nullopt;
        const AgingOfDay aging = agingAsEveryDocumentGives(c.day, everyDocument, everyInvoice, truck);
        EXPECT_EQ(aging.open, c.open);
        for (const FinanceAnalyticsDocument& read : aging.data.documents) {
            SCOPED_TRACE(read.number.toStdString());
            const QString status = read.status.toLower();
            // A paid invoice was still owed on a day before the payment that settled it.
            const bool paidAfterTheDay = read.number == u"Q-1"_qs && c.day < QDate(2026, 4, 2);
            EXPECT_EQ(read.clientName.isEmpty(), status == u"cancelled"_qs || (status == u"paid"_qs && !paidAfterTheDay))
                << "the party of what is open, no other";
            for (const InvoiceLineItem& line : read.items)
                EXPECT_EQ(line.description.isEmpty(), !truck) << "a line's text only for a truck's share";
        }
    }

    // The procedures answer a driver of the company and another company's member with nothing.
    const QString elsewhere = seed.createCompany(u"Elsewhere Freight"_qs);
    testing::FinanceTestMember stranger(seed, elsewhere, u"owner"_qs, clock);
    testing::FinanceTestMember driver(seed, companyId, u"driver"_qs, clock);
    Json arguments = Json::object();
    arguments["p_day"] = "2026-04-05";
    arguments["p_from"] = "00000000-0000-0000-0000-000000000000";
    arguments["p_through"] = "ffffffff-ffff-ffff-ffff-ffffffffffff";
    arguments["p_limit"] = 100;
    arguments["p_truck"] = true;
    for (const char* procedure : {"get_aging_invoices", "get_aging_debit_notes", "get_aging_credit_notes"}) {
        SCOPED_TRACE(procedure);
        EXPECT_FALSE(runTask(owner->client->rpc(QString::fromLatin1(procedure), arguments).execute()).empty());
        EXPECT_TRUE(runTask(driver.client->rpc(QString::fromLatin1(procedure), arguments).execute()).empty());
        EXPECT_TRUE(runTask(stranger.client->rpc(QString::fromLatin1(procedure), arguments).execute()).empty());
    }
}

// An account that ends while the aging is read, at any step of it (an answer on its way, its
// decoding, the sorting and building of its documents on their threads), ends the read with an
// error instead of a value, and nothing of it outlives the account.
TEST_F(FinanceReportFlowTest, TheAgingReadEndsWhenItsAccountEndsAtAnyStep)
{
    for (const int turns : {0, 1, 2, 4, 8, 16, 32, 64}) {
        SCOPED_TRACE(turns);
        auto reader = std::make_unique<testing::FinanceTestMember>(seed, companyId, u"owner"_qs, clock);
        QCoro::Task<FinanceIssuedDocuments> reading =
            reader->account->read(financeAnalyticsRepositoryProvider).loadAgingAsOf(QDate(2026, 4, 5), turns % 2 == 1);
        for (int turn = 0; turn < turns && !reading.isReady(); ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        const bool ended = reading.isReady();
        reader->account.reset();
        if (ended)
            EXPECT_EQ(runTask(std::move(reading)).invoices.size(), 2) << "a read that ended first has its documents";
        else
            EXPECT_ANY_THROW(runTask(std::move(reading)));
    }
}

// The balances at the end of the aging's day cannot be read: nothing is written or opened and the
// failure is said and reported, never an aging that counts each invoice as owed whole. Once the
// backend answers again, the same choice ends in the report.
TEST_F(FinanceReportFlowTest, AnAgingWhoseBalancesCannotBeReadIsSaidAndWritesNothing)
{
    const QString aging = u"receivables_payables_aging_20260301_20260331.pdf"_qs;
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/invoice_balances_as_of"}, {"status", 500},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    const auto cleared = qScopeGuard([&] { seed.clearFaults(); });
    QDialog* options = chooseKind(2);
    ASSERT_NE(options, nullptr);
    testing::click(options->findChild<QPushButton*>(u"financeReportGenerate"_qs));
    // Whichever comes first: the failure said, or the report opened as if the balances were read.
    ASSERT_TRUE(messageShown([](const QString& m) {
        return m.startsWith(u"Failed to generate financial report: "_qs) || m == u"Financial report is ready"_qs;
    }));
    EXPECT_EQ(message(), u"Failed to generate financial report: Service temporarily unavailable"_qs);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath(aging)));
    EXPECT_EQ(reportedFinanceReports(), 1);

    seed.clearFaults();
    options = chooseKind(2);
    ASSERT_NE(options, nullptr);
    testing::click(options->findChild<QPushButton*>(u"financeReportGenerate"_qs));
    ASSERT_TRUE(eventually([&] { return opener.opened.size() == 1; }, 20000));
    EXPECT_EQ(opener.opened.first(), QDir(folder()).filePath(aging));
    EXPECT_EQ(reportedFinanceReports(), 1);
}

TEST_F(FinanceReportFlowTest, TheRegisterKeptToATruckShowsItsDocumentsAndItsExcludedOnes)
{
    const QString truck = *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString(), "CB 1000 AA"}));
    const QString trip = *seed.value(u"insert into public.trips (company_id, trip_number, truck_id, truck_plate_number) "
                                     "values ($1, $2, $3, $4) returning id::text"_qs,
        nlohmann::json::array({companyId.toStdString(), "WO-1", truck.toStdString(), "CB 1000 AA"}));
    InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
    Invoice onTruck = issued(u"T-1"_qs, u"Truck Client"_qs, 600, PaymentType::debit, u"2026-03-10"_qs);
    onTruck.items[0].tripId = trip;
    runTask(invoices.createInvoice(onTruck));
    Invoice excluded = issued(u"T-2"_qs, u"Excluded Client"_qs, 300, PaymentType::debit, u"2026-03-11"_qs);
    excluded.items[0].tripId = trip;
    excluded = runTask(invoices.createInvoice(excluded));
    runTask(invoices.setExcludedFromAnalytics(excluded, true));

    QDialog* options = chooseKind(1);
    ASSERT_NE(options, nullptr);
    auto* allocation = options->findChild<QComboBox*>(u"financeReportAllocation"_qs);
    ASSERT_NE(allocation, nullptr);
    const int index = allocation->findText(u"CB 1000 AA"_qs);
    ASSERT_GE(index, 0) << "the company's truck is offered";
    allocation->setCurrentIndex(index);
    emit allocation->activated(index);
    testing::click(options->findChild<QPushButton*>(u"financeReportGenerate"_qs));
    ASSERT_TRUE(eventually([&] { return opener.opened.size() == 1; }, 20000));
    EXPECT_EQ(QFileInfo(opener.opened.first()).fileName(), u"financial_document_register_20260301_20260331.pdf"_qs);
    QFile file(opener.opened.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = testing::squeezed(testing::reportPdfPages(file.readAll()).join(u' '));
    EXPECT_TRUE(text.contains(u"CB1000AA"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"TruckClient"_qs)) << "the document on the truck's work order: " << text.toStdString();
    EXPECT_TRUE(text.contains(u"ExcludedClient"_qs)) << "the excluded document on the truck, for audit";
    EXPECT_FALSE(text.contains(u"AlphaClient"_qs)) << "a document on no work order of the truck";
    EXPECT_FALSE(text.contains(u"ForeignClient"_qs));
}

TEST_F(FinanceReportFlowTest, CancelledPickerOrOptionsWriteNothing)
{
    // Pictures of the picker and of the register's options in every theme and language, each
    // ended with Cancel.
    testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
        ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeLinkReports"_qs) != nullptr; }));
        testing::click(window.findChild<QWidget*>(u"financeLinkReports"_qs));
        QDialog* picker = dialog(u"optionPickerDialog"_qs);
        ASSERT_NE(picker, nullptr);
        const bool bulgarian = suffix.endsWith(u"bg"_qs);
        auto* title = picker->findChild<QLabel*>(u"optionPickerTitle"_qs);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), bulgarian ? u"Финансови отчети"_qs : u"Finance reports"_qs);
        const QList<PickerOption> kinds = financeReportKindOptions(bulgarian ? Language::bulgarian : Language::english);
        ASSERT_EQ(kinds.size(), 5);
        EXPECT_EQ(kinds.first().title, bulgarian ? u"Отчет за приходи и разходи по документи"_qs
                                                 : u"Invoice Revenue & Expense Statement"_qs);
        QCoreApplication::processEvents();
        EXPECT_TRUE(picker->grab().save(QDir(testing::screenshotDir()).filePath(u"finance-report-kinds-"_qs + suffix + u".png"_qs)));
        testing::click(picker->findChild<QWidget*>(u"pickerOption1"_qs));
        QDialog* options = dialog(u"financeReportFilterDialog"_qs);
        ASSERT_NE(options, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(options->grab().save(QDir(testing::screenshotDir()).filePath(u"finance-report-options-"_qs + suffix + u".png"_qs)));
        testing::click(options->findChild<QPushButton*>(u"financeReportCancel"_qs));
        ASSERT_TRUE(eventually([&] { return window.findChild<QDialog*>(u"financeReportFilterDialog"_qs) == nullptr
                                         || !window.findChild<QDialog*>(u"financeReportFilterDialog"_qs)->isVisible(); }));
    });
    testing::click(window.findChild<QWidget*>(u"financeLinkReports"_qs));
    QDialog* picker = dialog(u"optionPickerDialog"_qs);
    ASSERT_NE(picker, nullptr);
    testing::expectTheCancelledPickerLeavesNothing(*picker, window, opener, folder());
}

// A flow's start holds only while the account it began in is the open one, however the account
// changed; a restart may give the new account's container the address of the old one.
TEST_F(FinanceReportFlowTest, AStartHoldsOnlyWhileItsAccountIsStillTheOpenOne)
{
    struct Case {
        const char* change;
        std::function<void(AccountSession&)> apply;
        bool holds;
    };
    std::vector<Case> cases{{"nothing changed", [](AccountSession&) {}, true}};
    for (testing::AccountChange& change : accountChanges())
        cases.push_back({change.change, std::move(change.apply), false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        AccountSession session(*owner->app);
        const ReportFlowContext flow = ownerSessionFlow(session, context());
        const std::optional<ReportFlowStart> start = startReportFlow(screen, flow);
        ASSERT_TRUE(start.has_value());
        EXPECT_TRUE(start->holds(flow));
        c.apply(session);
        EXPECT_EQ(start->holds(flow), c.holds);
    }
}

// Signed out while the kind picker is open: the kind picked then asks for no options, and nothing
// is made, written, opened or said.
TEST_F(FinanceReportFlowTest, AKindPickedAfterSigningOutOpensNothing)
{
    AccountSession session(*owner->app);
    const ReportFlowContext flow = ownerSessionFlow(session, context());
    const FinanceReportEntry& entry = owner->app->read(financeReportEntryPoint);
    QCoro::Task<void> opening = openFinanceReports(screen, flow, entry, ReportPeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)});
    QDialog* picker = dialog(u"optionPickerDialog"_qs);
    ASSERT_NE(picker, nullptr);
    session.follow(std::nullopt);
    testing::click(picker->findChild<QWidget*>(u"pickerOption1"_qs));
    ASSERT_TRUE(eventually([&] { return opening.isReady(); }));
    runTask(std::move(opening));
    EXPECT_EQ(window.findChild<QDialog*>(u"financeReportFilterDialog"_qs), nullptr);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder()));
    EXPECT_EQ(message(), QString());
}

TEST_F(FinanceReportFlowTest, ThePickerAndTheOptionsFillTheWindowBelow600Pixels)
{
    struct Case {
        int width;
        bool fills;
    };
    for (const Case c : {Case{600, false}, Case{599, true}}) {
        SCOPED_TRACE(c.width);
        window.resize(c.width, 900);
        screen->resize(window.size());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_TRUE(eventually([&] {
            auto* link = window.findChild<QWidget*>(u"financeLinkReports"_qs);
            return link && link->isVisible();
        }));
        testing::click(window.findChild<QWidget*>(u"financeLinkReports"_qs));
        QDialog* picker = dialog(u"optionPickerDialog"_qs);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->findChild<QWidget*>(u"optionPickerClose"_qs) != nullptr, c.fills);
        EXPECT_NE(picker->findChild<QWidget*>(u"optionPickerCancel"_qs), nullptr) << "Cancel in both forms";
        testing::click(picker->findChild<QWidget*>(u"pickerOption3"_qs));
        QDialog* options = dialog(u"financeReportFilterDialog"_qs);
        ASSERT_NE(options, nullptr);
        EXPECT_EQ(options->findChild<QWidget*>(u"financeReportClose"_qs) != nullptr, c.fills);
        testing::click(options->findChild<QPushButton*>(u"financeReportCancel"_qs));
        ASSERT_TRUE(eventually([&] {
            auto* open = window.findChild<QDialog*>(u"financeReportFilterDialog"_qs);
            return !open || !open->isVisible();
        }));
    }
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(FinanceReportFlowTest, AFailingStepIsSaidAndReportedOnce)
{
    const QString vat = u"invoice_vat_summary_20260301_20260331.pdf"_qs;
    // No company profile: nothing is written or opened.
    profile.reset();
    QDialog* options = chooseKind(3);
    ASSERT_NE(options, nullptr);
    testing::click(options->findChild<QPushButton*>(u"financeReportGenerate"_qs));
    ASSERT_TRUE(messageShown([](const QString& m) { return m.startsWith(u"Failed to generate financial report: "_qs); }));
    EXPECT_EQ(message(), u"Failed to generate financial report: Company profile not found. Please set up your profile first."_qs);
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder()).filePath(vat)));
    EXPECT_EQ(reportedFinanceReports(), 1);

    // A refusing viewer: the file stays, the refusal is said, nothing is ready.
    profile = CompanyProfile{.id = u"p"_qs, .vatNumber = u"BG123456789"_qs, .companyName = u"Report Freight"_qs};
    opener.refusal = u"no application for PDF"_qs;
    options = chooseKind(3);
    ASSERT_NE(options, nullptr);
    testing::click(options->findChild<QPushButton*>(u"financeReportGenerate"_qs));
    ASSERT_TRUE(messageShown([](const QString& m) { return m == u"Error opening document: no application for PDF"_qs; }));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder()).filePath(vat)));
    EXPECT_EQ(reportedFinanceReports(), 2);
    ASSERT_TRUE(messageShown([](const QString& m) { return m.isEmpty() || m == u"Financial report is ready"_qs; }));
    EXPECT_EQ(message(), QString()) << "nothing is ready when nothing opened";

    // A folder at the private name that others can enter is not written into (reported again
    // once the reporter's window for the same failure has passed).
    clock.advance(AppErrorReporter::kDeduplicationWindow + std::chrono::seconds(1));
    opener.refusal.clear();
    opener.opened.clear();
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
        | QFile::ExeOther));
    options = chooseKind(3);
    ASSERT_NE(options, nullptr);
    testing::click(options->findChild<QPushButton*>(u"financeReportGenerate"_qs));
    ASSERT_TRUE(messageShown([](const QString& m) {
        return m.startsWith(u"Failed to generate financial report: The reports folder is not private: "_qs);
    }));
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(reportedFinanceReports(), 3);
}

} // namespace
} // namespace quorvane
