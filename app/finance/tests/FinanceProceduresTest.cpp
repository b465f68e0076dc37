// The finance tables and procedures as real users of two companies and a driver: what each may
// see, hear and change, the shared number space, the save procedure's checks and repeats, and the
// payments with their summary.

#include "core/backend/BackendErrors.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/backend/RestQuery.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/BackendErrorCode.h"
#include "db/PgError.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <map>

namespace quorvane {
namespace {

using testing::backendErrorCode;
using testing::runTask;
using testing::waitUntil;

// Returns a fresh random id, so two saves count as separate requests unless a test passes the same
// id to both, as the repeat test does.
QString newRequestId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Defaults for an invoice that saves as it stands. The rate of 20 fixes the totals used below: one
// line of 100 net makes 120. "debit" is the outgoing kind and "credit" the incoming one. The
// `created_at` of 1999 is planted, so that a test can tell the server's stamp from a date the
// client sent.
Json invoiceHeader(const QString& number, const QString& paymentType = u"debit"_qs)
{
    return Json{{"invoice_number", number.toStdString()}, {"issue_date", "2025-03-01"}, {"due_date", "2025-03-31"},
        {"client_name", "Acme"}, {"status", "sent"}, {"payment_type", paymentType.toStdString()},
        {"tax_rate", 20.0}, {"currency", "EUR"}, {"trip_ids", Json::array()}, {"created_at", "1999-01-01T00:00:00"}};
}

// The key for the number differs between the two kinds of note, so the caller passes it. No
// `tax_rate` is sent, yet the tests below count a note line of 10 as 12 and one of 20 as 24, so a
// note without a rate is still taxed at 20 percent.
Json noteHeader(const char* numberKey, const QString& number)
{
    return Json{{numberKey, number.toStdString()}, {"issue_date", "2025-03-02"}, {"due_date", "2025-03-30"},
        {"client_name", "Acme"}, {"reason", "Correction"}, {"currency", "EUR"}};
}

// A note of `kind` ("credit_note" or "debit_note") that names the invoice `original`, with `fields`
// over the defaults.
Json noteNaming(const char* kind, const QString& number, const char* original, const Json& fields = Json::object())
{
    // `kind` is turned into a std::string because comparing two `const char*` would compare
    // addresses, not text.
    Json header = noteHeader(std::string(kind) == "credit_note" ? "credit_note_number" : "debit_note_number", number);
    header["original_invoice_number"] = original;
    // `update` overwrites keys that are already there, so `fields` wins over the defaults and also
    // over the invoice number set just above.
    header.update(fields);
    return header;
}

// One line of a document. A document with several lines passes its own `position` for the later
// ones, since the default is 0.
Json line(double quantity, double price, const char* tripId = nullptr, int position = 0)
{
    Json item{{"position", position}, {"description", "Transport"}, {"quantity", quantity}, {"quantity_type", "count"},
        {"unit_price", price}};
    // Without a trip the key is left out instead of being sent as null. The first test checks that
    // such a line comes back with a null `trip_id`.
    if (tripId)
        item["trip_id"] = tripId;
    return item;
}

// Every test gets its own company and a member signed in to it, so counts by company start from
// nothing and numbers such as "N-1" cannot clash between tests.
class FinanceProceduresTest : public ::testing::Test {
protected:
    // The company comes first because the member is signed in to it by its id.
    void SetUp() override
    {
        companyId = seed.createCompany(u"Finance Transport"_qs);
        userId = seed.signInMember(*client, companyId, u"finance"_qs);
    }

    // Calls the save procedure and hands back the task, so a caller can await it, hold it while
    // starting another, or ask for its error code. Without `id` the call creates a document; with
    // `id` and the last seen `updated_at` it updates one. `userOf` is the user the caller believes
    // is signed in, and a mismatch is refused. The default for `requestId` is evaluated anew on
    // each call, so a repeat has to pass the earlier id itself.
    QCoro::Task<Json> save(BackendClient& c, const QString& userOf, const char* kind, Json header, Json items,
        std::optional<QString> id = std::nullopt, std::optional<QString> expectedUpdatedAt = std::nullopt,
        QString requestId = newRequestId())
    {
        return c.rpc(u"save_finance_document"_qs,
                    Json{{"p_kind", kind}, {"p_header", std::move(header)}, {"p_items", std::move(items)},
                        {"p_request_id", requestId.toStdString()},
                        {"p_id", id ? Json(id->toStdString()) : Json(nullptr)},
                        {"p_expected_updated_at", expectedUpdatedAt ? Json(expectedUpdatedAt->toStdString()) : Json(nullptr)},
                        {"p_expected_user_id", userOf.toStdString()}, {"p_expected_company_id", nullptr}})
            .execute();
    }

    // Runs `sql` with this test's company as `$1` and returns the value as text, hence the
    // `::text` casts in the queries. The seed reads tables that are closed to the client, such as
    // the one of stored requests. No value gives an empty string, which matches no expected count.
    QString count(const QString& sql)
    {
        return seed.value(sql, nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    }

    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    QString companyId;
    QString userId;
};

TEST_F(FinanceProceduresTest, SaveStoresHeaderAndLinesAndStampsTheServerFields)
{
    // The number and the first trip id carry blanks on purpose: both must come back trimmed. The
    // second line has no trip and takes position 1, which keeps the order of the returned items
    // definite.
    const Json saved = runTask(save(*client, userId, "invoice", invoiceHeader(u" 2025030001 "_qs),
        Json::array({line(2, 100, " T-1 "), line(1, 50, nullptr, 1)})));
    EXPECT_EQ(saved["invoice_number"], "2025030001") << "the number is stored trimmed";
    EXPECT_EQ(saved["issue_date"], "2025-03-01");
    EXPECT_NE(saved["created_at"].get<std::string>().substr(0, 4), "1999") << "the server stamps created_at";
    EXPECT_EQ(saved["user_id"], userId.toStdString());
    ASSERT_EQ(saved["items"].size(), 2u);
    EXPECT_EQ(saved["items"][0]["trip_id"], "T-1");
    EXPECT_TRUE(saved["items"][1]["trip_id"].is_null());
    EXPECT_EQ(saved["items"][0]["quantity_type"], "count");

    // An update replaces the lines and keeps created_at.
    const Json updated = runTask(save(*client, userId, "invoice", invoiceHeader(u"2025030001"_qs),
        Json::array({line(3, 10)}), QString::fromStdString(saved["id"]), QString::fromStdString(saved["updated_at"])));
    EXPECT_EQ(updated["created_at"], saved["created_at"]);
    // The revision has to move on every update, because the stale save below sends the old
    // `updated_at` again and counts on it no longer matching.
    EXPECT_NE(updated["updated_at"], saved["updated_at"]);
    EXPECT_EQ(updated["items"].size(), 1u);
    // Counts the stored rows and not just the answer: the two old lines must be gone, or this
    // would read 3.
    EXPECT_EQ(count(u"select count(*)::text from public.invoice_line_items where company_id = $1"_qs), u"1"_qs);

    // Stale revision, another expected user, unknown header keys and direct inserts are refused.
    EXPECT_EQ(backendErrorCode(save(*client, userId, "invoice", invoiceHeader(u"2025030001"_qs), Json::array(),
                  QString::fromStdString(saved["id"]), QString::fromStdString(saved["updated_at"]))),
        u"40001"_qs);
    // The random id cannot be that of the signed-in user. The refusal has the same code as a stale
    // revision, 40001, PostgreSQL's serialization failure.
    EXPECT_EQ(backendErrorCode(save(*client, QUuid::createUuid().toString(QUuid::WithoutBraces), "invoice",
                  invoiceHeader(u"X-1"_qs), Json::array())),
        u"40001"_qs);
    // A company id in the header is refused with 22023 (invalid parameter value), so a caller
    // cannot steer a document into another company.
    Json foreignKey = invoiceHeader(u"X-2"_qs);
    foreignKey["company_id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    EXPECT_EQ(backendErrorCode(save(*client, userId, "invoice", foreignKey, Json::array())), u"22023"_qs);
    // Members write documents through the procedure alone: a plain insert, or an update of a line,
    // ends in 42501 (insufficient privilege) even for a member of the company.
    EXPECT_EQ(backendErrorCode(client->from(u"invoices"_qs).insert(invoiceHeader(u"X-3"_qs)).execute()), u"42501"_qs);
    EXPECT_EQ(backendErrorCode(client->from(u"invoice_line_items"_qs)
                            .update(Json{{"description", "x"}})
                            .eq(u"invoice_id"_qs, QString::fromStdString(saved["id"]))
                            .execute()),
        u"42501"_qs);
    // A text rate is refused where it is stored.
    Json textRates = invoiceHeader(u"X-4"_qs);
    // The rate is text inside a JSON object, and it fails with 23514, a check constraint's code,
    // where the unknown header key above gave 22023.
    textRates["exchange_rates"] = Json{{"USD", "1.1"}};
    EXPECT_EQ(backendErrorCode(save(*client, userId, "invoice", textRates, Json::array())), u"23514"_qs);
}

TEST_F(FinanceProceduresTest, RepeatedRequestIdAnswersTheStoredDocument)
{
    // One id for both calls below. The second call is otherwise a plain creation of "R-1", which
    // would fail because the number is taken; the shared id is what makes it answer with the first
    // document.
    const QString request = newRequestId();
    const Json first = runTask(save(*client, userId, "invoice", invoiceHeader(u"R-1"_qs), Json::array({line(1, 1)}),
        std::nullopt, std::nullopt, request));
    const Json again = runTask(save(*client, userId, "invoice", invoiceHeader(u"R-1"_qs), Json::array({line(1, 1)}),
        std::nullopt, std::nullopt, request));
    EXPECT_EQ(first["id"], again["id"]);
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_qs), u"1"_qs);
    // The repeat must not leave a second record of the request either.
    EXPECT_EQ(count(u"select count(*)::text from public.finance_document_requests where company_id = $1"_qs), u"1"_qs);
    // Closed to clients.
    EXPECT_EQ(backendErrorCode(client->from(u"finance_document_requests"_qs).select().execute()), u"42501"_qs);
}

// Outgoing invoices and both notes share one space; incoming invoices are per supplier.
TEST_F(FinanceProceduresTest, OutgoingNumbersAreUniqueAcrossKindsAndIncomingAreNot)
{
    // The debit note takes the number first, so the refusals below come from a document of another
    // kind, held in another table.
    runTask(save(*client, userId, "debit_note", noteHeader("debit_note_number", u"N-1"_qs), Json::array()));
    // Caught by hand because the message matters as well as the code: the error names the
    // invoices' constraint even though a debit note holds the number.
    try {
        // The trailing blank shows that the number is trimmed before it is compared; otherwise
        // "N-1 " would pass as a different number.
        runTask(save(*client, userId, "invoice", invoiceHeader(u"N-1 "_qs), Json::array()));
        FAIL() << "a note's number was taken by an invoice";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), u"23505"_qs);
        EXPECT_TRUE(error.message().contains(u"invoices_company_invoice_number_unique"_qs)) << error.message().toStdString();
    }
    EXPECT_EQ(backendErrorCode(save(*client, userId, "credit_note", noteHeader("credit_note_number", u"N-1"_qs), Json::array())),
        u"23505"_qs);
    // Incoming invoices may reuse a number that an outgoing document holds, and may also repeat it
    // among themselves, so both of these saves must succeed.
    runTask(save(*client, userId, "invoice", invoiceHeader(u"N-1"_qs, u"credit"_qs), Json::array()));
    runTask(save(*client, userId, "invoice", invoiceHeader(u"N-1"_qs, u"credit"_qs), Json::array()));
    // The two incoming invoices are all there is: the refused outgoing one left no row behind.
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1"_qs), u"2"_qs);
}

TEST_F(FinanceProceduresTest, TwoClientsRacingForOneNumberStoreItOnce)
{
    // Both users belong to the same company, since the number space is shared within a company.
    auto second = testing::newBackendClient();
    const QString secondUser = seed.signInMember(*second, companyId, u"racer"_qs);
    // Both saves are called before either is awaited, so neither has been seen to finish when the
    // other starts. Awaiting the first at once would test a plain duplicate and not a race.
    auto a = save(*client, userId, "invoice", invoiceHeader(u"2025039999"_qs), Json::array({line(1, 1)}));
    auto b = save(*second, secondUser, "invoice", invoiceHeader(u"2025039999"_qs), Json::array({line(1, 1)}));
    int stored = 0;
    int refused = 0;
    // The loop goes over addresses because a task can be moved but not copied. The try block sits
    // inside it so that a refusal of the first task does not keep the second from being awaited.
    // Which of the two wins is open, so the test counts outcomes.
    for (auto* task : {&a, &b}) {
        try {
            runTask(std::move(*task));
            ++stored;
        } catch (const BackendException& error) {
            EXPECT_EQ(error.code(), u"23505"_qs);
            ++refused;
        }
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(refused, 1);
}

// Saves numbers of both styles, then asks for the next one of each. A monthly number is year,
// month and four digits, so 2025030001 is the first of March 2025; a consecutive number is a plain
// count padded to ten digits.
TEST_F(FinanceProceduresTest, NumberingPeeksInBothModes)
{
    runTask(save(*client, userId, "invoice", invoiceHeader(u"2025030001"_qs), Json::array()));
    runTask(save(*client, userId, "credit_note", noteHeader("credit_note_number", u"2025030002"_qs), Json::array()));
    runTask(save(*client, userId, "debit_note", noteHeader("debit_note_number", u"2025030003"_qs), Json::array()));
    // An incoming invoice with the highest number of the month. If it counted, the next monthly
    // number would be 2025030010 and not 2025030004.
    runTask(save(*client, userId, "invoice", invoiceHeader(u"2025030009"_qs, u"credit"_qs), Json::array()));
    runTask(save(*client, userId, "invoice", invoiceHeader(u"0000000041"_qs), Json::array()));
    // The highest consecutive number sits on a debit note, three above the invoice's 41, so
    // reading invoices alone would give 42 and not 45.
    runTask(save(*client, userId, "debit_note", noteHeader("debit_note_number", u"0000000044"_qs), Json::array()));
    const auto monthly = [&](const char* day) {
        return runTask(client->rpc(u"get_next_finance_document_number"_qs,
                                   Json{{"p_company_id", companyId.toStdString()}, {"p_issue_date", day}})
                           .execute());
    };
    // `minimum` acts as a floor for the last used number: with 44 stored, 0 gives 45 and 100 gives
    // 101.
    const auto consecutive = [&](qint64 minimum) {
        return runTask(client->rpc(u"get_next_consecutive_invoice_number"_qs,
                                   Json{{"p_company_id", companyId.toStdString()}, {"p_minimum_number", minimum}})
                           .execute());
    };
    EXPECT_EQ(monthly("2025-03-15"), "2025030004") << "invoices and both notes share the month; incoming numbers take no part";
    EXPECT_EQ(monthly("2025-03-15"), "2025030004") << "a peek reserves nothing";
    // A month without documents starts at 0001; March has no effect on April.
    EXPECT_EQ(monthly("2025-04-01"), "2025040001");
    EXPECT_EQ(consecutive(0), "0000000045") << "the debit note counts; monthly numbers are not consecutive ones";
    EXPECT_EQ(consecutive(100), "0000000101");

    auto other = testing::newBackendClient();
    seed.signInMember(*other, seed.createCompany(u"Other"_qs), u"other"_qs);
    // The company id is a plain argument, so the procedure has to check that the caller belongs to
    // that company. A member of another one gets 42501.
    EXPECT_EQ(backendErrorCode(other->rpc(u"get_next_finance_document_number"_qs,
                                   Json{{"p_company_id", companyId.toStdString()}, {"p_issue_date", "2025-03-01"}})
                            .execute()),
        u"42501"_qs);
}

TEST_F(FinanceProceduresTest, AnotherCompanyAndADriverSeeCountAndHearNothing)
{
    auto other = testing::newBackendClient();
    const QString otherCompany = seed.createCompany(u"Other Finance"_qs);
    const QString otherUser = seed.signInMember(*other, otherCompany, u"other"_qs);
    auto driver = testing::newBackendClient();
    // The driver belongs to the same company as the finance user, so what stops the driver is the
    // role and not the company. The other user has the role but the wrong company.
    seed.signInMember(*driver, companyId, u"driver"_qs, u"Driver"_qs, u"driver"_qs);

    RealtimeTokenKeeper otherKeeper;
    otherKeeper.start(*other);
    RealtimeTokenKeeper driverKeeper;
    driverKeeper.start(*driver);
    QStringList heardByOther;
    QStringList heardByDriver;
    int joined = 0;
    const QStringList tables{u"invoices"_qs, u"invoice_line_items"_qs, u"credit_notes"_qs, u"debit_notes"_qs};
    // Each listener subscribes to every change of all four tables without a filter, so what it
    // hears is limited by the server and not by the subscription. The callback copies `heard`, a
    // pointer to a list that outlives the loop, and `table`, which changes on each turn.
    for (auto [c, heard] : {std::pair{other.get(), &heardByOther}, std::pair{driver.get(), &heardByDriver}}) {
        auto* channel = c->realtime().channel(u"invoice-count:%1:1"_qs.arg(c == other.get() ? otherUser : u"driver"_qs));
        for (const QString& table : tables)
            channel->onPostgresChanges(u"*"_qs, table, [heard, table](const Json&) { heard->append(table); });
        channel->subscribe([&](RealtimeSubscribeStatus status, const QString&) {
            if (status == RealtimeSubscribeStatus::subscribed)
                ++joined;
        });
    }
    // Both channels must be joined before anything is saved. A change made earlier would go
    // unheard anyway, and the silence checked below would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return joined == 2; }));

    // The other company saves an "S-1" as well further down, and that succeeds: numbers are unique
    // within a company, not across companies.
    const Json saved = runTask(save(*client, userId, "invoice", invoiceHeader(u"S-1"_qs), Json::array({line(1, 5)})));
    runTask(save(*client, userId, "credit_note", noteHeader("credit_note_number", u"S-2"_qs), Json::array()));
    const QString id = QString::fromStdString(saved["id"]);

    // A barrier: the other company's own save reaches it after anything it could have heard of ours.
    runTask(save(*other, otherUser, "invoice", invoiceHeader(u"S-1"_qs), Json::array({line(1, 5)})));
    // Waits for the line item event, the later of the two that the other company's own save
    // causes.
    ASSERT_TRUE(waitUntil([&] { return heardByOther.contains(u"invoice_line_items"_qs); }))
        << heardByOther.join(u',').toStdString();
    // The exact list matters: an event from the finance user's saves would appear as an extra
    // entry.
    EXPECT_EQ(heardByOther, (QStringList{u"invoices"_qs, u"invoice_line_items"_qs}));
    EXPECT_TRUE(heardByDriver.isEmpty());

    // Foreign rows are hidden, not refused. Reading counts 0, an update answers with an empty
    // list, and a delete ends without an error, so a client cannot tell a hidden row from a
    // missing one.
    for (BackendClient* c : {other.get(), driver.get()}) {
        for (const QString& table : tables)
            EXPECT_EQ(runTask(c->from(table).select().eq(u"company_id"_qs, companyId).countRows()), 0) << table.toStdString();
        // `status` is a column that members may change directly, so the empty answer comes from
        // the row being out of reach and not from a missing right to the column.
        const Json changed = runTask(c->from(u"invoices"_qs).update(Json{{"status", "paid"}}).eq(u"id"_qs, id)
                                         .select(u"id"_qs).execute());
        EXPECT_TRUE(changed.empty());
        // The call raises nothing, so it proves nothing by itself; the status read after the loop
        // shows that the row survived.
        runTask(c->from(u"invoices"_qs).remove().eq(u"id"_qs, id).execute());
    }
    EXPECT_EQ(backendErrorCode(driver->rpc(u"get_next_finance_document_number"_qs,
                                    Json{{"p_company_id", companyId.toStdString()}, {"p_issue_date", "2025-03-01"}})
                             .execute()),
        u"42501"_qs);
    // Covers both attempts: an update would have left "paid", and a delete would have left no
    // value at all.
    EXPECT_EQ(seed.value(u"select status from public.invoices where id = $1"_qs, nlohmann::json::array({id.toStdString()})),
        u"sent"_qs);
    // Status, dates, PDF and analytics flag are the direct writes a member may make.
    const Json changed = runTask(client->from(u"invoices"_qs)
                                     .update(Json{{"status", "paid"}, {"exclude_from_analytics", true}})
                                     .eq(u"id"_qs, id).select(u"status"_qs).execute());
    ASSERT_EQ(changed.size(), 1u);
    // The same row and the same member, but a column outside those that may be written directly,
    // so the refusal is about the column.
    EXPECT_EQ(backendErrorCode(client->from(u"invoices"_qs).update(Json{{"client_name", "x"}}).eq(u"id"_qs, id).execute()),
        u"42501"_qs);
}

// What an invoice still owed at the end of a day: its total (120) with its notes issued up to the
// day, less its active payments made up to the day, never below zero; once paid, what the payments
// after the day settled. The payment summary reads the same rule with every note and payment.
TEST_F(FinanceProceduresTest, BalancesAsOfADayCountThePaymentsAndNotesUpToThatDay)
{
    // Each invoice has one line of 100 at 20 percent, so all four start at 120. `status` goes in
    // through the header, which is how D can be paid without a payment.
    const auto invoiceOf = [&](const QString& number, const char* status) {
        Json header = invoiceHeader(number);
        header["status"] = status;
        return QString::fromStdString(runTask(save(*client, userId, "invoice", header, Json::array({line(1, 100)})))["id"]);
    };
    // A new request id for each payment; with a shared one, the later payments would be taken for
    // repeats of the first.
    const auto pay = [&](const QString& id, double amount, const char* day) {
        return runTask(client->rpc(u"record_invoice_payment"_qs,
            Json{{"p_invoice_id", id.toStdString()}, {"p_request_id", newRequestId().toStdString()}, {"p_paid_on", day},
                {"p_amount", amount}, {"p_currency", "EUR"}, {"p_method", "cash"}, {"p_reference", nullptr},
                {"p_note", nullptr}}).execute());
    };
    // `price` is net, so a price of 20 makes a note of 24. The payment type is set to the
    // invoice's own, "debit", because a note of the other type does not count towards the invoice.
    const auto note = [&](const char* kind, const char* number, const char* original, const char* day, double price) {
        const bool credit = std::string(kind) == "credit_note";
        Json header = noteHeader(credit ? "credit_note_number" : "debit_note_number", QString::fromLatin1(number));
        header["original_invoice_number"] = original;
        header["payment_type"] = "debit";
        header["issue_date"] = day;
        runTask(save(*client, userId, kind, header, Json::array({line(1, price)})));
    };
    // A: paid 50 on 5 March, a credit note of 24 on 10 March, 30 more on 20 March (one voided).
    const QString a = invoiceOf(u"AS-1"_qs, "sent");
    pay(a, 50, "2025-03-05");
    note("credit_note", "AS-CN", "AS-1", "2025-03-10", 20);
    pay(a, 30, "2025-03-20");
    // Dated 6 March and voided right after. If it still counted, A would owe 60 on 9 March and not
    // 70.
    const Json voided = pay(a, 10, "2025-03-06");
    runTask(client->rpc(u"void_invoice_payment"_qs, Json{{"p_payment_id", voided["id"]}}).execute());
    // B: a debit note of 12 on 8 March, then paid in full (132) on 25 March.
    const QString b = invoiceOf(u"AS-2"_qs, "sent");
    note("debit_note", "AS-DN", "AS-2", "2025-03-08", 10);
    pay(b, 132, "2025-03-25");
    // C: a credit note larger than what is left once part is paid.
    const QString c = invoiceOf(u"AS-3"_qs, "sent");
    // C owes 20 after this payment. The note that follows is 60 with tax, which would take the
    // balance to 40 below zero, so it stops at 0.
    pay(c, 100, "2025-03-02");
    note("credit_note", "AS-CN2", "AS-3", "2025-03-03", 50);
    // D: marked paid by hand, with no payment to date it.
    const QString d = invoiceOf(u"AS-4"_qs, "paid");

    const auto balances = [&](const char* day) {
        Json arguments{{"p_invoice_ids", Json::array({a.toStdString(), b.toStdString(), c.toStdString(), d.toStdString()})},
            {"p_day", day}};
        // Keyed by invoice id, so the checks do not depend on the order in which the rows arrive.
        std::map<QString, double> owed;
        for (const Json& row : runTask(client->rpc(u"invoice_balances_as_of"_qs, arguments).execute()))
            owed[QString::fromStdString(row["invoice_id"].get<std::string>())] = row["balance"].get<double>();
        return owed;
    };
    // The days sit on and around each event, to show that the day itself is included. A runs 120,
    // then 70 after 50 paid, 46 after the credit note of 24, and 16 after 30 more. B rises from
    // 120 to 132 with its debit note and falls to 0 on the day it is paid. The first day lies
    // before the invoices' issue date and still gives the full 120.
    const struct {
        const char* day;
        double a, b, c, d;
    } cases[] = {
        {"2025-02-28", 120, 120, 120, 0},
        {"2025-03-02", 120, 120, 20, 0},
        {"2025-03-05", 70, 120, 0, 0},
        {"2025-03-09", 70, 132, 0, 0},
        {"2025-03-10", 46, 132, 0, 0},
        {"2025-03-24", 16, 132, 0, 0},
        {"2025-03-25", 16, 0, 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.day);
        std::map<QString, double> owed = balances(row.day);
        EXPECT_EQ(owed[a], row.a);
        EXPECT_EQ(owed[b], row.b);
        EXPECT_EQ(owed[c], row.c) << "never below zero";
        EXPECT_EQ(owed[d], row.d) << "paid without a dated payment";
    }
    // Today's summary is the rule without a day.
    const Json today = runTask(client->rpc(u"invoice_payment_summary"_qs, Json{{"p_invoice_id", a.toStdString()}}).execute());
    // The same 16 as A's last row above, since nothing dated later changes it.
    EXPECT_EQ(today["balance"], 16);
    EXPECT_FALSE(today.contains("paidAfter"));
    // Another company's member reads none of them.
    auto other = testing::newBackendClient();
    // The foreign invoice is left out of the answer without an error, so the result is an empty
    // list.
    seed.signInMember(*other, seed.createCompany(u"Other As Of"_qs), u"other"_qs);
    EXPECT_EQ(runTask(other->rpc(u"invoice_balances_as_of"_qs,
                  Json{{"p_invoice_ids", Json::array({a.toStdString()})}, {"p_day", "2025-03-31"}}).execute()).size(), 0u);
}

// An invoice's total in the summaries, read for many invoices at once, by the rule of
// finance_payable_total over its lines: each line's net (its override, else quantity times
// price) in position order, the tax of the header's override, else of the lines when one carries
// its own (a tax override, or a rate with a source document), else the subtotal at the header's
// rate; the header's total override over all of it; cents rounded half away from zero. Each
// invoice's figure is also checked against finance_payable_total itself.
TEST_F(FinanceProceduresTest, InvoiceTotalsOfManyAtOnceFollowThePayableTotalRule)
{
    // A line with extra keys laid over it, for the overrides and rates that `line` has no
    // parameters for.
    const auto priced = [](double quantity, double price, const Json& fields = Json::object(), int position = 0) {
        Json item = line(quantity, price, nullptr, position);
        item.update(fields);
        return item;
    };
    // Each case isolates one step of the rule. Two lines of 100 and 30.5 give 130.5, and 156.6
    // with 20 percent. Where one line has its own tax, the others keep the header's rate: 7 on the
    // first and 10 on the second bring 150 to 167, and 9 plus 20 bring 200 to 229. A line rate of
    // 9 without a source document is ignored, so 100 becomes 120. In the last case 0.999 becomes
    // 1.1988 before it is rounded to 1.2.
    const struct {
        const char* what;
        Json header;
        Json items;
        double total;
    } cases[] = {
        {"lines at the header's rate", Json::object(), Json::array({priced(2, 50), priced(1, 30.5, Json::object(), 1)}), 156.6},
        {"a line's net override", Json::object(), Json::array({priced(3, 10, {{"net_amount_override", 25}})}), 30},
        {"a line's tax override", Json::object(),
            Json::array({priced(1, 100, {{"tax_amount_override", 7}}), priced(1, 50, Json::object(), 1)}), 167},
        {"a line's own rate with its source document", Json::object(),
            Json::array({priced(1, 100, {{"tax_rate", 9}, {"source_document_number", "S-1"}}), priced(1, 100, Json::object(), 1)}), 229},
        {"a line's rate without a source document", Json::object(), Json::array({priced(1, 100, {{"tax_rate", 9}})}), 120},
        {"the header's tax override", Json{{"tax_amount_override", 5}}, Json::array({priced(1, 100)}), 105},
        {"the header's total override", Json{{"total_amount_override", 99.99}}, Json::array({priced(1, 100)}), 99.99},
        {"a fraction of a cent", Json{{"tax_rate", 0}}, Json::array({priced(1, 0.125)}), 0.13},
        {"thirds at the header's rate", Json::object(), Json::array({priced(3, 0.333)}), 1.2},
    };
    // Keeps each case's name and total under its invoice id, so a row of the batch answer finds
    // its case whatever the order.
    std::map<std::string, std::pair<const char*, double>> expected;
    Json ids = Json::array();
    int n = 0;
    for (const auto& row : cases) {
        Json header = invoiceHeader(u"T-%1"_qs.arg(++n));
        // The case's header keys replace the defaults, so a rate of 0 takes the place of 20.
        header.update(row.header);
        const std::string id = runTask(save(*client, userId, "invoice", header, row.items))["id"];
        expected[id] = {row.what, row.total};
        ids.push_back(id);
    }
    const Json balances = runTask(client->rpc(u"invoice_balances"_qs, Json{{"p_invoice_ids", ids}}).execute());
    // The loop below goes over the returned rows, so an invoice missing from the answer would go
    // unchecked without this comparison of sizes.
    ASSERT_EQ(balances.size(), expected.size()) << balances.dump();
    for (const Json& row : balances) {
        const std::string id = row["invoice_id"].get<std::string>();
        // `at` throws on an unknown id, so a row for an invoice that was not asked for fails the
        // test.
        const auto& [what, total] = expected.at(id);
        SCOPED_TRACE(what);
        EXPECT_EQ(row["balance"].get<double>(), total) << "nothing paid: the balance is the total";
        // Works out the same total a second way, one invoice at a time, from the stored header and
        // lines. An invoice without lines would pass an empty array, not null. The cast to
        // `float8` lets the text be read back as a double.
        const std::optional<QString> rule = seed.value(
            u"select app.to_cents_amount(app.finance_payable_total(i.tax_rate, i.tax_amount_override, "
            "i.total_amount_override, (select coalesce(jsonb_agg(to_jsonb(l)), '[]'::jsonb) from public.invoice_line_items l "
            "where l.invoice_id = i.id)))::float8 from public.invoices i where i.id = $1"_qs,
            nlohmann::json::array({id}));
        ASSERT_TRUE(rule.has_value());
        EXPECT_EQ(rule->toDouble(), total) << "finance_payable_total";
    }
}

TEST_F(FinanceProceduresTest, PaymentsAreRecordedRepeatedVoidedAndSummarised)
{
    Json header = invoiceHeader(u"P-1"_qs);
    // The due date lies far ahead, so no check here deals with an invoice past its due date,
    // whatever day the test runs.
    header["due_date"] = "2099-01-01";
    const Json invoice = runTask(save(*client, userId, "invoice", header, Json::array({line(2, 50)})));
    const QString id = QString::fromStdString(invoice["id"]);
    // The invoice is "P-1" and the note names " p-1 ": the match ignores case and surrounding
    // blanks, or the credit note would not lower the total below.
    runTask(save(*client, userId, "credit_note", noteNaming("credit_note", u"CN-1"_qs, " p-1 ", {{"payment_type", "debit"}}),
        Json::array({line(1, 10)})));
    // A note in another currency cannot be added to an invoice in euros. It is left out of the
    // adjusted total and reported in `unmatchedCurrencyNotes`.
    runTask(save(*client, userId, "debit_note", noteNaming("debit_note", u"DN-1"_qs, "P-1", {{"currency", "USD"}}),
        Json::array({line(1, 10)})));

    const auto summary = [&] {
        return runTask(client->rpc(u"invoice_payment_summary"_qs, Json{{"p_invoice_id", id.toStdString()}}).execute());
    };
    // Returns the task without awaiting it, so the same helper serves payments that must succeed
    // and payments that must be refused.
    const auto record = [&](const QString& request, double amount, const char* currency = "EUR") {
        return client->rpc(u"record_invoice_payment"_qs,
            Json{{"p_invoice_id", id.toStdString()}, {"p_request_id", request.toStdString()}, {"p_paid_on", "2025-03-05"},
                {"p_amount", amount}, {"p_currency", currency}, {"p_method", "cash"}, {"p_reference", "r"}, {"p_note", "n"}})
            .execute();
    };
    Json s = summary();
    EXPECT_EQ(s["invoiceTotal"], 120) << s.dump();
    EXPECT_EQ(s["adjustedTotal"], 108) << "the credit note of 12 lowers it";
    EXPECT_EQ(s["unmatchedCurrencyNotes"], 1);
    ASSERT_EQ(s["adjustments"].size(), 1u);
    EXPECT_EQ(s["adjustments"][0]["kind"], "credit");

    const QString request = newRequestId();
    const Json first = runTask(record(request, 100));
    // The first payment is 100 of the 108 owed. If the repeat were booked, the paid total further
    // down would not be 108.
    EXPECT_EQ(runTask(record(request, 100))["id"], first["id"]) << "a repeat records nothing new";
    // A currency other than the invoice's and an amount of zero are both refused as invalid
    // arguments, although the 8 itself would fit what is left.
    EXPECT_EQ(backendErrorCode(record(newRequestId(), 8, "USD")), u"22023"_qs);
    EXPECT_EQ(backendErrorCode(record(newRequestId(), 0)), u"22023"_qs);
    // 100 and 8 make exactly the adjusted total of 108, not the invoice's own 120, and that is
    // enough to turn the status to "paid".
    runTask(record(newRequestId(), 8));
    s = summary();
    EXPECT_EQ(s["paidTotal"], 108);
    EXPECT_EQ(s["balance"], 0);
    EXPECT_EQ(seed.value(u"select status from public.invoices where id = $1"_qs, nlohmann::json::array({id.toStdString()})),
        u"paid"_qs);

    // Voiding takes the 100 out again: 108 less the remaining 8 leaves 100. The status follows
    // without a separate write.
    runTask(client->rpc(u"void_invoice_payment"_qs, Json{{"p_payment_id", first["id"]}}).execute());
    s = summary();
    EXPECT_EQ(s["balance"], 100);
    EXPECT_EQ(seed.value(u"select status from public.invoices where id = $1"_qs, nlohmann::json::array({id.toStdString()})),
        u"sent"_qs);

    // Not written directly, not seen by another company, not on a pro forma.
    EXPECT_EQ(backendErrorCode(client->from(u"invoice_payments"_qs).update(Json{{"amount", 1}}).eq(u"invoice_id"_qs, id).execute()),
        u"42501"_qs);
    auto other = testing::newBackendClient();
    seed.signInMember(*other, seed.createCompany(u"Other"_qs), u"other"_qs);
    // Reading the table hides foreign payments and counts 0, while the summary below raises P0002
    // (no data found), as if the invoice did not exist.
    EXPECT_EQ(runTask(other->from(u"invoice_payments"_qs).select().countRows()), 0);
    EXPECT_EQ(backendErrorCode(other->rpc(u"invoice_payment_summary"_qs, Json{{"p_invoice_id", id.toStdString()}}).execute()),
        u"P0002"_qs);
    // Many invoices' balances at once read as each one's summary does, and never another company's.
    const Json open = runTask(save(*client, userId, "invoice", invoiceHeader(u"B-1"_qs), Json::array({line(1, 50)})));
    // The request id here is "b1", so the procedure does not insist on a UUID.
    runTask(client->rpc(u"record_invoice_payment"_qs,
        Json{{"p_invoice_id", open["id"]}, {"p_request_id", "b1"}, {"p_paid_on", "2025-03-05"}, {"p_amount", 20},
            {"p_currency", "EUR"}, {"p_method", "cash"}, {"p_reference", nullptr}, {"p_note", nullptr}}).execute());
    // Notes that name it and must not count: a cancelled credit note (24) and a debit note of the
    // other payment type (12).
    runTask(save(*client, userId, "credit_note",
        noteNaming("credit_note", u"CN-B1"_qs, "B-1", {{"payment_type", "debit"}, {"status", "cancelled"}}),
        Json::array({line(1, 20)})));
    runTask(save(*client, userId, "debit_note", noteNaming("debit_note", u"DN-B1"_qs, "B-1", {{"payment_type", "credit"}}),
        Json::array({line(1, 10)})));
    // The last id matches no invoice. It must yield no row and no error, hence two rows for three
    // ids.
    const Json ids{{"p_invoice_ids", Json::array({id.toStdString(), open["id"], "00000000-0000-0000-0000-000000000000"})}};
    Json balances = runTask(client->rpc(u"invoice_balances"_qs, ids).execute());
    ASSERT_EQ(balances.size(), 2u) << balances.dump();
    // Holds the balance and the paid total of each invoice, in that order.
    std::map<std::string, std::pair<double, double>> byId;
    for (const Json& row : balances)
        byId[row["invoice_id"].get<std::string>()] = {row["balance"].get<double>(), row["paid_total"].get<double>()};
    EXPECT_EQ(byId[id.toStdString()], std::make_pair(100.0, 8.0)) << "the voided payment no longer counts";
    EXPECT_EQ(byId[open["id"].get<std::string>()], std::make_pair(40.0, 20.0)) << "60 less 20 paid";
    EXPECT_EQ(runTask(other->rpc(u"invoice_balances"_qs, ids).execute()).size(), 0u);
    // Saving a pro forma is allowed; it is the payment on it that is refused below, with the code
    // for an invalid argument.
    Json proforma = invoiceHeader(u"PF-1"_qs);
    proforma["is_proforma"] = true;
    const Json pf = runTask(save(*client, userId, "invoice", proforma, Json::array({line(1, 1)})));
    EXPECT_EQ(backendErrorCode(client->rpc(u"record_invoice_payment"_qs,
                                    Json{{"p_invoice_id", pf["id"]}, {"p_request_id", "x"}, {"p_paid_on", "2025-03-05"},
                                        {"p_amount", 1}, {"p_currency", "EUR"}, {"p_method", "cash"},
                                        {"p_reference", nullptr}, {"p_note", nullptr}})
                             .execute()),
        u"22023"_qs);
}

// Amounts that are not finite, or beyond a trillion, would turn totals and balances into NaN or
// an overflow for good: every write refuses them with 22023, and the summary stays readable.
TEST_F(FinanceProceduresTest, NonFiniteAndOutOfRangeAmountsAreRefusedEverywhere)
{
    const Json invoice = runTask(save(*client, userId, "invoice", invoiceHeader(u"NF-1"_qs), Json::array({line(1, 100)})));
    const QString id = QString::fromStdString(invoice["id"]);
    // NaN and the infinities are sent as text because JSON has no number for them. The last two
    // are ordinary JSON numbers that are simply too large, so both ways in are covered.
    const std::vector<std::pair<const char*, Json>> unsound = {
        {"NaN", "NaN"}, {"infinity", "Infinity"}, {"minus infinity", "-Infinity"}, {"beyond a trillion", 1e15},
        {"near the float limit", 1e300}};
    for (const auto& [what, amount] : unsound) {
        SCOPED_TRACE(what);
        EXPECT_EQ(backendErrorCode(client->rpc(u"record_invoice_payment"_qs,
                                Json{{"p_invoice_id", id.toStdString()}, {"p_request_id", newRequestId().toStdString()},
                                    {"p_paid_on", "2025-03-05"}, {"p_amount", amount}, {"p_currency", "EUR"},
                                    {"p_method", "cash"}, {"p_reference", nullptr}, {"p_note", nullptr}})
                                .execute()),
            u"22023"_qs);
        // A number of its own for each round, so that the refusal is the amount's and not that of
        // a number already taken.
        Json header = invoiceHeader(u"NF-H-"_qs + newRequestId().left(6));
        header["total_amount_override"] = amount;
        EXPECT_EQ(backendErrorCode(save(*client, userId, "invoice", header, Json::array({line(1, 1)}))), u"22023"_qs) << "header";
        Json item = line(1, 1);
        item["unit_price"] = amount;
        EXPECT_EQ(backendErrorCode(save(*client, userId, "credit_note", noteHeader("credit_note_number", u"NF-C-"_qs + newRequestId().left(6)),
                      Json::array({item}))),
            u"22023"_qs) << "line";
        // Clients change no amount directly; every other writer (the server's own jobs) meets the
        // same refusal in the table.
        const std::string literal = amount.is_string() ? "'" + amount.get<std::string>() + "'" : amount.dump();
        // Updates the existing line as the database's superuser, past the rights that stop a
        // client with 42501, so the refusal has to come from the table itself. The text amounts
        // are quoted in the SQL and the numbers are not.
        try {
            testing::accountBackend().superuser()->exec(
                QByteArray::fromStdString("update public.invoice_line_items set unit_price = " + literal +
                                          " where invoice_id = '" + id.toStdString() + "'"));
            // ADD_FAILURE records the failure and carries on, where FAIL would leave the test
            // before the remaining amounts are tried.
            ADD_FAILURE() << "a direct write was taken";
        } catch (const backend::PgError& error) {
            EXPECT_EQ(error.sqlState(), "22023") << "a direct write";
        }
    }
    // The invoice still reads 120 with nothing paid: none of the refused writes left a trace.
    const Json summary = runTask(client->rpc(u"invoice_payment_summary"_qs, Json{{"p_invoice_id", id.toStdString()}}).execute());
    EXPECT_EQ(summary["paidTotal"], 0) << summary.dump();
    EXPECT_EQ(summary["balance"], 120);
    Json item = line(1, 1);
    // The largest whole quantity below the limit. With a price of 1 and 20 percent tax the total
    // comes to about 1.2 trillion, and the save is still taken, so the limit applies to the
    // amounts written and not to the total worked out from them.
    item["quantity"] = 999999999999.0;
    EXPECT_NO_THROW(runTask(save(*client, userId, "invoice", invoiceHeader(u"NF-BIG"_qs), Json::array({item}))))
        << "a trillion less one is still an amount";
}

// One save carries at most the server's max-document-lines lines (2,000 unless set).
TEST_F(FinanceProceduresTest, ADocumentOfMoreLinesThanTheServerAllowsIsRefused)
{
    Json lines = Json::array();
    // Positions 0 to 1999, exactly the limit, which must still be accepted; the next line added
    // brings the refusal.
    for (int i = 0; i < 2000; ++i)
        lines.push_back(line(1, 1, nullptr, i));
    EXPECT_NO_THROW(runTask(save(*client, userId, "invoice", invoiceHeader(u"L-2000"_qs), lines)));
    lines.push_back(line(1, 1, nullptr, 2000));
    EXPECT_EQ(backendErrorCode(save(*client, userId, "invoice", invoiceHeader(u"L-2001"_qs), lines)), u"22023"_qs);
    // The refusal covers the whole document: no header is stored without its lines.
    EXPECT_EQ(count(u"select count(*)::text from public.invoices where company_id = $1 and invoice_number = 'L-2001'"_qs), u"0"_qs);
}

// A creation header may name its author, the signed-in user, as the note editor's does; another
// user's id is refused as a row naming another company is, and nothing is stored.
TEST_F(FinanceProceduresTest, AHeaderMayNameTheSignedInUserAsAuthorAndNoOtherUser)
{
    // One header to try. A null `code` marks a save that must succeed; otherwise it is the
    // expected error. `userIdValue` is Json so that it can also hold a number or null.
    struct Case {
        const char* what;
        const char* kind;
        const char* numberKey;
        Json userIdValue;
        const char* code;
    };
    const std::string other = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const std::vector<Case> cases = {
        {"credit note by the caller", "credit_note", "credit_note_number", userId.toStdString(), nullptr},
        {"debit note by the caller", "debit_note", "debit_note_number", userId.toStdString(), nullptr},
        {"invoice by the caller", "invoice", "invoice_number", userId.toStdString(), nullptr},
        {"credit note by another user", "credit_note", "credit_note_number", other, "42501"},
        {"invoice by another user", "invoice", "invoice_number", other, "42501"},
        {"author that is no text", "debit_note", "debit_note_number", 7, "42501"},
        {"author left empty", "credit_note", "credit_note_number", nullptr, "42501"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The shared prefix "AU-" lets the closing query find the documents of all the cases.
        const QString number = u"AU-%1"_qs.arg(++n);
        Json header = std::string(c.kind) == "invoice" ? invoiceHeader(number) : noteHeader(c.numberKey, number);
        // Sets the key in every case, also when the value is null. An author given as null is
        // refused, while leaving the key out, as the other tests do, is fine.
        header["user_id"] = c.userIdValue;
        if (!c.code) {
            const Json saved = runTask(save(*client, userId, c.kind, header, Json::array({line(1, 10)})));
            EXPECT_EQ(saved["user_id"], userId.toStdString());
            // An update naming the caller is taken too; the author stays.
            const Json updated = runTask(save(*client, userId, c.kind, header, Json::array(),
                QString::fromStdString(saved["id"]), QString::fromStdString(saved["updated_at"])));
            // The header sent with the update still holds `user_id`, so the key is accepted on an
            // existing document as well as on a new one.
            EXPECT_EQ(updated["user_id"], userId.toStdString());
        } else {
            EXPECT_EQ(backendErrorCode(save(*client, userId, c.kind, header, Json::array({line(1, 10)}))), QString::fromLatin1(c.code));
        }
    }
    // One document of each kind was accepted, and the four refused ones must have left nothing.
    // `union all` is needed because the three rows hold the same user id: a plain `union` would
    // merge them and count 1.
    EXPECT_EQ(count(u"select count(*)::text from (select user_id from public.invoices where company_id = $1 "
                    "and invoice_number like 'AU-%' union all select user_id from public.credit_notes where company_id = $1 "
                    "and credit_note_number like 'AU-%' union all select user_id from public.debit_notes where company_id = $1 "
                    "and debit_note_number like 'AU-%') d"_qs),
        u"3"_qs);
}

} // namespace
} // namespace quorvane
