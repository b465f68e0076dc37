// The payment records' readers and amount rule, and the payment repository on the local backend,
// also when its account ends while it waits.

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "finance/tests/CompanyStorageSignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "finance/api/InvoicePayments.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "core/tests/auth/EndedWhileWaiting.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quorvane {
namespace {

using testing::runTask;

// Amounts arrive as JSON numbers or as texts holding a number, and both become whole cents. Blanks
// around a text are ignored, so "  7 " gives 700.
TEST(PaymentAmounts, AreCentsOfNumbersAndNumericTexts)
{
    // Half a cent rounds away from zero: -0.005 is -0.5 cents and becomes -1, where cutting off
    // the fraction would give 0.
    const std::pair<Json, qint64> cases[] = {{12, 1200}, {2.5, 250}, {"12.5", 1250}, {-0.005, -1}, {"  7 ", 700}};
    for (const auto& [value, cents] : cases)
        EXPECT_EQ(parsePaymentAmountCents(value), cents) << value.dump();
    // True is refused as well, although a loose conversion would read it as 1.
    for (const Json& bad : {Json(nullptr), Json("twelve"), Json(true), Json::object()}) {
        try {
            parsePaymentAmountCents(bad);
            // Reached only if the bad value was accepted. It ends the whole test, not just this
            // round of the loop.
            FAIL() << bad.dump();
        } catch (const FormatError& error) {
            EXPECT_TRUE(error.message().startsWith(u"Invalid payment amount: "_qs));
        }
    }
    try {
        parsePaymentAmountCents(nullptr);
    } catch (const FormatError& error) {
        EXPECT_EQ(error.message(), u"Invalid payment amount: null"_qs);
    }
}

TEST(PaymentRecords, ReadSummaryAdjustmentsAndMethods)
{
    // This amount is a text, and voided_at is there with null, which has to read as not voided.
    // The reference alone does not make a provider settlement: the same row with method cash is
    // not one.
    const Json row{{"id", "p1"}, {"paid_on", "2025-03-05"}, {"amount", "10.20"}, {"method", "other"},
        {"created_at", "2025-03-05T10:00:00Z"}, {"reference", "EUROWAG_PROVIDER_RECONCILIATION:S-1"}, {"voided_at", nullptr}};
    const InvoicePayment payment = records::fromJson<InvoicePayment>(row);
    EXPECT_EQ(payment.amountCents, 1020);
    EXPECT_EQ(payment.paidOn, QDate(2025, 3, 5));
    EXPECT_TRUE(payment.isActive()) << "voided_at present but null";
    EXPECT_TRUE(payment.isProviderSettlement());
    Json cash = row;
    cash["method"] = "cash";
    EXPECT_FALSE(records::fromJson<InvoicePayment>(cash).isProviderSettlement());
    // A text outside the known methods raises StateError, while a method that is no text at all
    // raises FormatError, as the next test shows.
    cash["method"] = "cheque";
    EXPECT_THROW(records::fromJson<InvoicePayment>(cash), StateError);

    // The sums come in currency units and are kept in cents, so 120 reads as 12000. The note count
    // is a plain number instead, and 1.9 is cut to 1.
    Json summary{{"invoiceTotal", 120}, {"adjustedTotal", 108}, {"paidTotal", 0}, {"balance", 108}, {"overpaid", 0},
        {"unmatchedCurrencyNotes", 1.9}, {"adjustments", nullptr}};
    // The row is valid, so the empty payments list checked below shows that the reader ignores
    // this key rather than failing on it.
    summary["payments"] = Json::array({row});
    const InvoicePaymentSummary s = records::fromJson<InvoicePaymentSummary>(summary);
    EXPECT_EQ(s.unmatchedCurrencyNotes, 1);
    EXPECT_EQ(s.invoiceTotal, 12000);
    EXPECT_TRUE(s.adjustments.isEmpty());
    EXPECT_TRUE(s.payments.isEmpty()) << "the payments are a read of their own";
    summary.erase("invoiceTotal");
    EXPECT_THROW(records::fromJson<InvoicePaymentSummary>(summary), FormatError) << "required although not shown";
    summary["invoiceTotal"] = 1;
    summary["adjustments"] = Json::array({Json{{"id", "n"}, {"number", "CN"}, {"issueDate", "2025-03-01"}, {"amount", 1}, {"kind", "refund"}}});
    EXPECT_THROW(records::fromJson<InvoicePaymentSummary>(summary), StateError);
    // 23:30 at two hours behind UTC is 01:30 UTC on the next day, so the issue date reads as 2
    // March. The text "-1.5" keeps its sign and becomes -150.
    summary["adjustments"] = Json::array({Json{{"id", "n"}, {"number", "CN"}, {"issueDate", "2025-03-01T23:30:00-02:00"},
        {"amount", "-1.5"}, {"kind", "credit"}}});
    const InvoicePaymentSummary adjusted = records::fromJson<InvoicePaymentSummary>(summary);
    ASSERT_EQ(adjusted.adjustments.size(), 1);
    EXPECT_EQ(adjusted.adjustments[0],
        (InvoiceAdjustment{u"n"_qs, u"CN"_qs, QDate(2025, 3, 2), -150, InvoiceAdjustmentKind::credit}));
}

// Each case changes one key of a valid row and compares a single line of text, which is either the
// record as read or the failure's message.
TEST(PaymentRecords, FailuresNameTheKey)
{
    const Json row{{"id", "p1"}, {"paid_on", "2025-03-05"}, {"amount", 10}, {"method", "cash"},
        {"created_at", "2025-03-05T10:00:00Z"}};
    const auto with = [&](const char* key, Json value) {
        Json changed = row;
        // A discarded value asks for the key to be removed. Null cannot play that part, because a
        // key that is present with null is a case of its own.
        if (value.is_discarded())
            changed.erase(key);
        else
            changed[key] = std::move(value);
        return changed;
    };
    const Json gone = Json(Json::value_t::discarded);
    // Days are taken in UTC: 23:30 at -02:00 falls on 6 March and 00:30 at +02:00 on 4 March. A
    // reference or note that is not a text is kept as its JSON text, but an id of that kind counts
    // as missing. A text that cannot be parsed as a date gets a different message from a value
    // that is no text.
    const struct {
        Json row;
        const char* failure; // the message, or what was read
    } cases[] = {
        {row, "p1 2025-03-05 1000 cash - - -"},
        {with("paid_on", "2025-03-05T23:30:00-02:00"), "p1 2025-03-06 1000 cash - - -"},
        {with("paid_on", "2025-03-05T00:30:00+02:00"), "p1 2025-03-04 1000 cash - - -"},
        {with("reference", 5), "p1 2025-03-05 1000 cash 5 - -"},
        {with("note", Json{{"v", 1}}), R"(p1 2025-03-05 1000 cash - {"v":1} -)"},
        {with("voided_at", "2025-03-06T10:00:00Z"), "p1 2025-03-05 1000 cash - - 2025-03-06"},
        {with("id", gone), "id is missing"},
        {with("id", 5), "id is missing"},
        {with("paid_on", "soon"), "paid_on is not a date"},
        {with("paid_on", nullptr), "paid_on is missing"},
        {with("amount", gone), "Invalid payment amount: null"},
        {with("amount", "x"), "Invalid payment amount: x"},
        {with("method", 1), "method is missing"},
        {with("created_at", gone), "created_at is missing"},
        {with("voided_at", 5), "voided_at is missing"},
        {with("voided_at", "later"), "voided_at is not a date"},
    };
    for (const auto& c : cases) {
        std::string read;
        try {
            const InvoicePayment p = records::fromJson<InvoicePayment>(c.row);
            // The columns are id, day, cents, method, reference, note and day of voiding, with a
            // dash for an optional value that is absent.
            read = (p.id + u' ' + p.paidOn.toString(Qt::ISODate) + u' ' + QString::number(p.amountCents) + u' '
                + storedValue(p.method) + u' ' + p.reference.value_or(u"-"_qs) + u' ' + p.note.value_or(u"-"_qs) + u' '
                + (p.voidedAt ? p.voidedAt->toUtc().toDateTime().date().toString(Qt::ISODate) : u"-"_qs)).toStdString();
        } catch (const FormatError& e) {
            read = e.message().toStdString();
        }
        EXPECT_EQ(read, c.failure) << c.row.dump();
    }
    // Complete but for unmatchedCurrencyNotes, so the first case below fails on that key. The
    // later cases give it a valid value in order to get as far as the adjustments.
    const Json summary{{"invoiceTotal", 1}, {"adjustedTotal", 1}, {"paidTotal", 1}, {"balance", 1}, {"overpaid", 1}};
    for (const auto& [json, failure] : std::initializer_list<std::pair<Json, const char*>>{
             {summary, "unmatchedCurrencyNotes is missing"},
             {Json::array(), "The payment summary is not an object"},
             {Json{{"invoiceTotal", 1}, {"adjustedTotal", 1}, {"paidTotal", 1}, {"balance", 1}, {"overpaid", 1},
                  {"unmatchedCurrencyNotes", "2"}}, "unmatchedCurrencyNotes is missing"},
             {Json{{"invoiceTotal", 1}, {"adjustedTotal", 1}, {"paidTotal", 1}, {"balance", 1}, {"overpaid", 1},
                  {"unmatchedCurrencyNotes", 0}, {"adjustments", {1}}}, "An adjustment is not an object"},
             {Json{{"invoiceTotal", 1}, {"adjustedTotal", 1}, {"paidTotal", 1}, {"balance", 1}, {"overpaid", 1},
                  {"unmatchedCurrencyNotes", 0}, {"adjustments", {{{"id", "a"}}}}}, "number is missing"}}) {
        try {
            (void)records::fromJson<InvoicePaymentSummary>(json);
            // Records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << json.dump();
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message().toStdString(), failure) << json.dump();
        }
    }
}

// Each test signs in to a new company on the local backend, so records from one test cannot
// disturb the sums of another.
class InvoicePaymentRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString userId;
        // A failed assertion here is fatal, and the test framework then skips the body, which
        // could do nothing without a signed-in account.
        ASSERT_TRUE(testing::signInToNewCompany(seed, *client, encryption.service, u"Payments Transport"_qs, u"payments"_qs, companyId, userId));
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    // The answers of the requests a case names are held: a test ends the account meanwhile.
    testing::HeldRequests held;
    // The client sends through the transport of held, so held has to be declared above it: members
    // are built in the order of declaration and destroyed in reverse.
    std::unique_ptr<BackendClient> client = testing::newBackendClient(held.http());
    QString companyId;
};

TEST_F(InvoicePaymentRepositoryTest, RecordedRepeatedVoidedAndSummarised)
{
    InvoiceRepository invoices(*client, encryption.fields);
    const Invoice invoice = testing::sampleInvoice(u"PAY-1"_qs, 3, 33.335, u"2099-03-31"_qs);
    const Invoice stored = runTask(invoices.createInvoice(invoice));

    InvoicePaymentRepository payments(*client, encryption.fields);
    // A payment of zero is refused with ArgumentError. The two payments counted further down show
    // that it left no row.
    EXPECT_THROW(runTask(payments.recordPayment(0, u"EUR"_qs, *stored.id, InvoicePaymentMethod::cash, {}, QDate(2025, 3, 5), {}, u"r0"_qs)),
        ArgumentError);
    // Made once and used for two calls. The plain form is needed because QUuid puts braces around
    // its text by default.
    const QString request = QUuid::createUuid().toString(QUuid::WithoutBraces);
    runTask(payments.recordPayment(5000, u"EUR"_qs, *stored.id, InvoicePaymentMethod::bankTransfer, u" first "_qs,
        QDate(2025, 3, 5), u""_qs, request));
    // Repeats the call above word for word, request id included, as a client does when it never
    // saw the answer.
    runTask(payments.recordPayment(5000, u"EUR"_qs, *stored.id, InvoicePaymentMethod::bankTransfer, u" first "_qs,
        QDate(2025, 3, 5), u""_qs, request));
    runTask(payments.recordPayment(1000, u"EUR"_qs, *stored.id, InvoicePaymentMethod::cash, {}, QDate(2025, 3, 5), u"R"_qs,
        QUuid::createUuid().toString(QUuid::WithoutBraces)));
    EXPECT_TRUE(seed.value(u"select reference from public.invoice_payments where request_id = $1"_qs,
                    nlohmann::json::array({request.toStdString()}))->startsWith(u"{"_qs)) << "an empty reference is an envelope too";

    InvoicePaymentSummary summary = runTask(payments.fetchSummary(*stored.id));
    // The SQL total agrees with payableTotal rounded to the cent: 100.005 + 20 % -> 120.006 -> 120.01.
    EXPECT_EQ(summary.invoiceTotal, qint64(std::llround(stored.payableTotal() * 100)));
    // Three calls went through but two payments exist. Had the repeat been booked, the paid total
    // would be 11000 instead of 6000.
    ASSERT_EQ(summary.payments.size(), 2) << "the repeat recorded nothing";
    EXPECT_EQ(summary.payments[0].amountCents, 1000) << "the same day: newest created first";
    // The note was sent with blanks on both sides and comes back trimmed and decrypted.
    EXPECT_EQ(summary.payments[1].note, u"first"_qs);
    EXPECT_EQ(summary.paidTotal, 6000);

    // Voids the payment of 1000. It stays in the list at the same place, marked as voided, and
    // drops out of the paid total, leaving 5000.
    runTask(payments.voidPayment(summary.payments[0].id));
    summary = runTask(payments.fetchSummary(*stored.id));
    EXPECT_EQ(summary.paidTotal, 5000);
    EXPECT_FALSE(summary.payments[0].isActive());
    EXPECT_EQ(summary.balance, summary.adjustedTotal - 5000);
}

// A sign-out while the summary is read (its payments' rows on their way) or a payment is recorded:
// the repository ends, then the answer comes. The caller still gets the summary with its payments
// decrypted, and the recording ends as it would have; nothing reads the ended repository (the
// sanitizer build sees it).
TEST_F(InvoicePaymentRepositoryTest, ReadsAndRecordingsWhoseAccountEndedWhileTheyWaitedStillAnswer)
{
    InvoiceRepository invoices(*client, encryption.fields);
    const Invoice stored = runTask(invoices.createInvoice(testing::sampleInvoice(u"PAY-E"_qs, 1, 100, u"2099-03-31"_qs)));
    const QString invoiceId = *stored.id;
    // The order matters: the second case reads back the payment the first one recorded, so its
    // answer of 2500 with the note kept needs the first to have run.
    const struct {
        const char* what;
        testing::HeldRequest held;
        // The lambdas are coroutines that capture by reference, and a coroutine reaches its
        // captures through the lambda object. Keeping them in this array keeps those objects alive
        // until the answer is in.
        std::function<QCoro::Task<QString>(InvoicePaymentRepository&)> run;
        QString answer;
    } cases[] = {
        {"a payment recorded", {"POST", u"/rest/v1/rpc/record_invoice_payment"_qs},
            [&](InvoicePaymentRepository& r) -> QCoro::Task<QString> {
                co_await r.recordPayment(2500, u"EUR"_qs, invoiceId, InvoicePaymentMethod::cash, u" kept "_qs,
                    QDate(2025, 3, 5), {}, QUuid::createUuid().toString(QUuid::WithoutBraces));
                co_return u"recorded"_qs;
            },
            u"recorded"_qs},
        {"the summary, at its payments", {"GET", u"/rest/v1/invoice_payments"_qs},
            [&](InvoicePaymentRepository& r) -> QCoro::Task<QString> {
                const InvoicePaymentSummary summary = co_await r.fetchSummary(invoiceId);
                QStringList notes;
                for (const InvoicePayment& payment : summary.payments)
                    notes.append(payment.note.value_or(QString()) + u' ' + QString::number(payment.amountCents));
                co_return QString::number(summary.paidTotal) + u": "_qs + notes.join(u',');
            },
            u"2500: kept 2500"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Held by pointer so that the second callback can destroy the repository while its request
        // is still waiting. A new one is made for each case.
        auto payments = std::make_unique<InvoicePaymentRepository>(*client, encryption.fields);
        EXPECT_EQ(held.endWhileHeld(c.held, [&] { return c.run(*payments); }, [&] { payments.reset(); }), c.answer);
        EXPECT_EQ(held.inFlightWhenEnded, 0);
    }
}

// The summary procedure's amount payable against payableTotal over one table of documents.
TEST_F(InvoicePaymentRepositoryTest, SqlPayableTotalsAgreeWithTheClientRules)
{
    InvoiceRepository invoices(*client, encryption.fields);
    InvoicePaymentRepository payments(*client, encryption.fields);
    InvoiceLineItem plain;
    plain.description = u"a"_qs;
    plain.quantity = 2;
    plain.unitPrice = 45.5;
    // The base line comes to 2 x 45.5 = 91, and each variant changes one rule: a fixed tax of 3.3,
    // a tax rate of its own with a source document, or a fixed net amount.
    InvoiceLineItem own = plain;
    own.taxAmountOverride = 3.3;
    InvoiceLineItem sourced = plain;
    sourced.sourceDocumentNumber = u"FUEL-1"_qs;
    sourced.taxRate = 9;
    InvoiceLineItem net = plain;
    // The amount has a fraction below a cent. Three such lines make 37.035, so a difference in
    // when the two sides round can show up in the total.
    net.netAmountOverride = 12.345;
    struct Case {
        QList<InvoiceLineItem> items;
        std::optional<double> taxOverride;
        std::optional<double> totalOverride;
    };
    // The optional tells an override of 0.0, which means no tax at all, from an absent one, where
    // the tax is worked out from the lines.
    const Case cases[] = {{{}, std::nullopt, std::nullopt}, {{plain, plain}, std::nullopt, std::nullopt},
        {{own, plain}, std::nullopt, std::nullopt}, {{sourced, plain, net}, std::nullopt, std::nullopt},
        {{own, plain}, 0.0, std::nullopt}, {{plain}, std::nullopt, 99.99}, {{net, net, net}, std::nullopt, std::nullopt}};
    int n = 0;
    for (const Case& c : cases) {
        Invoice invoice;
        // The counter gives every document its own number and also names the case in a failure
        // message.
        invoice.invoiceNumber = u"T-%1"_qs.arg(++n);
        invoice.issueDate = *Instant::parseIso(u"2025-03-01"_qs);
        invoice.dueDate = invoice.issueDate;
        invoice.clientName = u"Acme"_qs;
        invoice.taxRate = 20;
        invoice.currency = u"EUR"_qs;
        invoice.items = c.items;
        // The lines are copies of the templates above and would share one position, so each gets
        // its index in this document.
        for (qsizetype i = 0; i < invoice.items.size(); ++i)
            invoice.items[i].position = i;
        invoice.taxAmountOverride = c.taxOverride;
        invoice.totalAmountOverride = c.totalOverride;
        const Invoice stored = runTask(invoices.createInvoice(invoice));
        EXPECT_EQ(runTask(payments.fetchSummary(*stored.id)).invoiceTotal, qint64(std::llround(stored.payableTotal() * 100)))
            << "case " << n;
    }
}

} // namespace
} // namespace quorvane
