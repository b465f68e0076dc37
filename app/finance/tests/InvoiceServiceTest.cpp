// The invoice service on the local backend with a fake PDF renderer and the fake exchange-rate
// service: saving with and without a PDF, numbering in the company's mode, building the invoice
// from the editor's values, and saves whose account ended while they waited.

#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/encryption/TestEncryption.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "domain/catalogue/DomainErrors.h"
#include "finance/api/ExchangeRateService.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "finance/tests/FixedInvoicePreferences.h"
#include "testing/FakeHttpServer.h"
#include "testing/LocalTimeZone.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/fakes/ExchangeRateFake.h"

#include <QTimeZone>

#include <ctime>
#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

class FakeRenderer final : public InvoicePdfRenderer {
public:
    QCoro::Task<QByteArray> render(InvoicePdfRequest request) override
    {
        requests.append(request);
        co_return QByteArray("%PDF-1.4 ") + request.invoice.invoiceNumber.toUtf8() + ' ' + request.language.toUtf8();
    }
    QList<InvoicePdfRequest> requests;
};

class InvoiceServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Service Transport"_qs, u"service"_qs, companyId, userId));
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        repository = std::make_unique<InvoiceRepository>(*client, encryption.fields, storage.get());
        preferences.paymentTerms = false;
        service = makeService();
    }

    std::unique_ptr<InvoiceService> makeService()
    {
        return std::make_unique<InvoiceService>(*repository,
            [this]() -> QCoro::Task<std::optional<CompanyProfile>> { co_return profile; }, rates, preferences, &renderer);
    }

    Invoice draft(const QString& number = {}) { return testing::sampleInvoice(number); }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // The answers of the requests a case names are held: a test ends the account meanwhile.
    testing::HeldRequests held;
    std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    testing::FakeHttpServer ratesServer;
    testing::ExchangeRateFake ratesFake{ratesServer};
    ExchangeRateService rates{ExchangeRateSettings{ratesServer.baseUrl(), std::nullopt, std::chrono::seconds(5)},
        testing::systemClock()};
    DocumentSession session;
    std::unique_ptr<CompanyDocumentStorage> storage;
    std::unique_ptr<InvoiceRepository> repository;
    FakeRenderer renderer;
    // Monthly numbering until a test changes it.
    testing::FixedInvoicePreferences preferences;
    std::unique_ptr<InvoiceService> service;
    std::optional<CompanyProfile> profile = CompanyProfile{.id = u"p"_qs, .companyName = u"Service Transport"_qs};
    QString companyId;
    QString userId;
};

TEST_F(InvoiceServiceTest, SaveWithPdfWritesANewInvoiceTwiceAndReplacesTheOldPdf)
{
    QList<Invoice> saved;
    SaveWithPdfOptions options;
    options.onSaved = [&](const Invoice& invoice) { saved.append(invoice); };
    const Invoice stored = runTask(service->saveWithPdf(draft(), u"bg"_qs, u"bank"_qs, options));
    ASSERT_EQ(saved.size(), 2) << "first numbered without a PDF, then with it";
    EXPECT_FALSE(saved[0].fileUrl);
    ASSERT_TRUE(stored.fileUrl);
    EXPECT_EQ(runTask(storage->downloadDocument(*stored.fileUrl)), "%PDF-1.4 " + stored.invoiceNumber.toUtf8() + " bg");
    ASSERT_EQ(renderer.requests.size(), 1);
    EXPECT_TRUE(renderer.requests[0].showAmountInWords) << "an unset preference counts as on";
    EXPECT_FALSE(renderer.requests[0].showPaymentTerms);

    const Invoice again = runTask(service->saveWithPdf(stored, u"en"_qs, u"bank"_qs));
    EXPECT_NE(again.fileUrl, stored.fileUrl);
    EXPECT_THROW(runTask(storage->downloadDocument(*stored.fileUrl)), std::exception) << "the replaced PDF is removed";

    profile.reset();
    QString error;
    options.onError = [&](const QString& message) { error = message; };
    EXPECT_THROW(runTask(service->saveWithPdf(again, u"en"_qs, u"bank"_qs, options)), StateError);
    EXPECT_EQ(error, u"Error generating PDF: Company profile not found. Please set up your profile first."_qs);
}

// A sign-out while a save waits on the backend, for its number, for the check of a typed number or
// for the invoice it stores before its PDF: the service, its repository and the account's storage
// end, then the answer comes. The save ends with OwnerGoneError (the repository's own account
// error where it noticed first) without going on through the ended service: nothing is rendered,
// no failure is reported to the ended screen, and what the backend stored meanwhile stays once.
TEST_F(InvoiceServiceTest, ASaveWhoseAccountEndedWhileItWaitedGoesNoFurther)
{
    const struct {
        const char* what;
        testing::HeldRequest held;
        std::function<QCoro::Task<Invoice>(InvoiceService&, SaveWithPdfOptions)> run;
        const char* stored;
        QString ended;
    } cases[] = {
        {"a new invoice's number", {"POST", u"/rest/v1/rpc/get_next_finance_document_number"_qs},
            [this](InvoiceService& s, SaveWithPdfOptions) { return s.save(draft()); }, "0", u"gone"_qs},
        {"a typed number's check", {"GET", u"/rest/v1/invoices"_qs},
            [this](InvoiceService& s, SaveWithPdfOptions options) {
                return s.saveWithPdf(draft(u"S-END"_qs), u"bg"_qs, u"bank"_qs, std::move(options));
            },
            "0", u"failed: The account ended while its documents were loading."_qs},
        {"a new invoice stored before its PDF", {"POST", u"/rest/v1/rpc/save_finance_document"_qs},
            [this](InvoiceService& s, SaveWithPdfOptions options) {
                return s.saveWithPdf(draft(), u"bg"_qs, u"bank"_qs, std::move(options));
            },
            "1", u"gone"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList reported;
        SaveWithPdfOptions options;
        options.onError = [&reported](const QString& message) { reported.append(message); };
        const QString saving = held.endWhileHeld(c.held, [&] { return testing::awaited(c.run(*service, options)); }, [&] {
            service.reset();
            repository.reset();
            storage.reset();
            session.end();
        });
        EXPECT_EQ(saving, c.ended);
        EXPECT_EQ(held.inFlightWhenEnded, 0);
        EXPECT_TRUE(renderer.requests.isEmpty());
        EXPECT_TRUE(reported.isEmpty()) << reported.join(u'\n').toStdString();
        EXPECT_EQ(seed.value(u"select count(*)::text from public.invoices where company_id = $1"_qs,
                      nlohmann::json::array({companyId.toStdString()})),
            QString::fromLatin1(c.stored)) << "the cases before stored nothing";
        storage = testing::openCompanyStorage(*client, session, userId, companyId);
        repository = std::make_unique<InvoiceRepository>(*client, encryption.fields, storage.get());
        service = makeService();
    }
}

TEST_F(InvoiceServiceTest, NumbersInTheCompanysMode)
{
    preferences.mode = InvoiceNumberingMode::consecutive;
    EXPECT_EQ(runTask(service->save(draft())).invoiceNumber, u"0000000001"_qs);
    preferences.lastUsed = 41;
    EXPECT_EQ(runTask(service->save(draft())).invoiceNumber, u"0000000042"_qs);
    preferences.mode = InvoiceNumberingMode::monthly;
    EXPECT_EQ(runTask(service->save(draft())).invoiceNumber, u"2025030001"_qs);

    // A stored invoice renumbered to another's number is refused before anything is written.
    Invoice first = runTask(service->save(draft(u"S-1"_qs)));
    Invoice second = runTask(service->save(draft(u"S-2"_qs)));
    second.invoiceNumber = u"S-1"_qs;
    EXPECT_THROW(runTask(service->save(second)), DuplicateInvoiceNumberException);
    EXPECT_EQ(runTask(service->save(first)).invoiceNumber, u"S-1"_qs) << "its own number is not taken";
}

TEST_F(InvoiceServiceTest, BuildInvoiceSettlesStatusDueDateAndRates)
{
    const auto values = [] {
        InvoiceBuildValues v;
        v.invoiceNumber = u"B-1"_qs;
        v.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
        v.dueDate = *Instant::parseIso(u"2025-03-10"_qs);
        v.clientName = u"Acme"_qs;
        v.currency = u"BGN"_qs;
        return v;
    };
    // New invoices.
    InvoiceBuildValues incoming = values();
    incoming.paymentType = PaymentType::credit;
    EXPECT_EQ(runTask(service->buildInvoice(incoming, std::nullopt)).status, InvoiceStatus::received);
    incoming.status = InvoiceStatus::paid;
    EXPECT_EQ(runTask(service->buildInvoice(incoming, std::nullopt)).status, InvoiceStatus::paid);
    InvoiceBuildValues proforma = values();
    proforma.isProforma = true;
    proforma.status = InvoiceStatus::sent;
    const Invoice built = runTask(service->buildInvoice(proforma, std::nullopt));
    EXPECT_EQ(built.status, InvoiceStatus::draft);
    EXPECT_EQ(built.exchangeRates->value(u"USD"_qs), 0.56) << "the live BGN rates";
    EXPECT_EQ(built.exchangeRates->value(u"EUR"_qs), 1 / 1.95583) << "the lev's fixed rate";
    EXPECT_TRUE(built.exchangeRateDate);
    InvoiceBuildValues euro = values();
    euro.currency = u"EUR"_qs;
    RateMap euroRates = *builtInExchangeRates(u"EUR"_qs);
    euroRates.insert(u"BGN"_qs, 1.95583);
    EXPECT_EQ(*runTask(service->buildInvoice(euro, std::nullopt)).exchangeRates, euroRates);

    // An edited invoice: the term start moves the due date by calendar days (across the change
    // to summer time on 30 March), unless the due date was changed by hand.
    Invoice stored = runTask(service->buildInvoice(values(), std::nullopt));
    stored.id = u"stored"_qs;
    stored.status = InvoiceStatus::overdue;
    stored.exchangeRates = QMap<QString, double>{{u"EUR"_qs, 0.5}};
    InvoiceBuildValues edit = values();
    edit.id = stored.id;
    edit.status = InvoiceStatus::overdue;
    edit.paymentTerms = u"30 days"_qs;
    // A start held in Bulgarian local time: 30 × 24 h would end at 01:00 of the due day.
    std::optional<testing::LocalTimeZone> sofia(std::in_place, "Europe/Sofia");
    edit.paymentTermStartDate = Instant::fromDateTime(QDateTime(QDate(2099, 3, 1), QTime(0, 0), Qt::LocalTime));
    const Invoice moved = runTask(service->buildInvoice(edit, stored));
    const QDateTime due = moved.dueDate.toDateTime().toLocalTime();
    sofia.reset();
    EXPECT_EQ(due.date(), QDate(2099, 3, 31));
    EXPECT_EQ(due.time(), QTime(0, 0));
    EXPECT_EQ(moved.status, InvoiceStatus::sent) << "overdue, the new due day lies ahead";
    EXPECT_EQ(moved.exchangeRates->value(u"EUR"_qs), 0.5) << "the stored rates while the currency stays";
    edit.dueDate = *Instant::parseIso(u"2099-05-05"_qs);
    EXPECT_EQ(runTask(service->buildInvoice(edit, stored)).dueDate, edit.dueDate) << "changed by hand";
    edit.paymentTermStartDate = *Instant::parseIso(u"2001-01-01"_qs);
    edit.dueDate = values().dueDate;
    EXPECT_EQ(runTask(service->buildInvoice(edit, stored)).status, InvoiceStatus::overdue) << "still past";
    edit.currency = u"USD"_qs;
    const Invoice recurrenced = runTask(service->buildInvoice(edit, stored));
    EXPECT_FALSE(recurrenced.exchangeRates);
    EXPECT_FALSE(recurrenced.exchangeRateDate);
}

// A payment-term start the editor gives (a UTC instant) falls due whole days of the company's
// calendar later, on the Sofia day the invoice stores: counted in UTC, a start in the first hour
// of a summer day fell due a day early past the change to winter time, and one in the last hour
// of a winter day a day late past the change to summer time.
TEST_F(InvoiceServiceTest, ATermStartFallsDueOnTheCompanysDay)
{
    struct Case {
        const char* name;
        const char* start;
        const char* terms;
        const char* storedDays;
    };
    const Case cases[] = {
        {"00:30 on 1 October in Sofia, into winter time", "2026-09-30T21:30:00Z", "30", "2026-10-01 2026-10-31"},
        {"23:30 on 1 March in Sofia, into summer time", "2027-03-01T21:30:00Z", "30 days", "2027-03-01 2027-03-31"},
        {"noon, no change of time", "2027-06-10T09:00:00Z", "15", "2027-06-10 2027-06-25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceBuildValues values;
        values.issueDate = *Instant::parseIso(QString::fromLatin1(c.start));
        values.dueDate = values.issueDate;
        values.paymentTermStartDate = values.issueDate;
        values.paymentTerms = QString::fromLatin1(c.terms);
        values.clientName = u"Acme"_qs;
        values.currency = u"EUR"_qs;
        values.items = draft().items;
        const Invoice saved = runTask(service->save(runTask(service->buildInvoice(values, std::nullopt))));
        EXPECT_EQ(seed.value(u"select payment_term_start_date::text || ' ' || due_date::text from public.invoices where id = $1"_qs,
                      nlohmann::json::array({saved.id->toStdString()})),
            std::optional<QString>(QString::fromLatin1(c.storedDays)));
    }
}

} // namespace
} // namespace quorvane
