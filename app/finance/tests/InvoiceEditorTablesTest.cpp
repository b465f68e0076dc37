// The invoice templates, the users' invoice categories and the invoice attachments as real users
// of two companies: who sees and changes what, the server-owned template columns, the flag toggle
// and the use counter under concurrent calls, and an attachment batch that fails as a whole.

#include "core/backend/RestQuery.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/BackendErrorCode.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

namespace quorvane {
namespace {

using testing::runTask;

// Each test starts with three signed-in clients: two colleagues in one company and one user in
// another. Tests act through these clients, so every result is what that user may see or do, and
// use the seed's direct SQL to check or change rows outside a client's view.
class InvoiceEditorTablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A company has to exist before its members, because signInMember takes the id that
        // createCompany returned.
        companyId = seed.createCompany(u"Editor Transport"_qs);
        userId = seed.signInMember(*client, companyId, u"editor"_qs);
        colleagueId = seed.signInMember(*colleague, companyId, u"colleague"_qs);
        otherCompanyId = seed.createCompany(u"Other Transport"_qs);
        otherUserId = seed.signInMember(*other, otherCompanyId, u"other"_qs);
    }

    // Sends values for server-owned columns on purpose: is_favorite true, usage_count 99 and a
    // 1999 created_at. The first test relies on them being replaced, so they must stay different
    // from what the server sets. Of the flags, only is_default is kept as sent.
    Json createTemplate(BackendClient& c, const char* name, bool isDefault = false)
    {
        const Json rows = runTask(c.from(u"invoice_templates"_qs)
                                      .insert(Json{{"name", name}, {"content", "Pay within 30 days"},
                                          {"is_default", isDefault}, {"is_favorite", true}, {"usage_count", 99},
                                          {"created_at", "1999-01-01T00:00:00Z"}})
                                      .select()
                                      .execute());
        // EXPECT is used because ASSERT cannot be used in a function that returns a value. An
        // empty array still ends the test, since at(0) throws.
        EXPECT_EQ(rows.size(), 1u);
        return rows.at(0);
    }

    // Saves a new draft without items and returns its id. The user must be the one signed in on
    // the client, as the id goes along as p_expected_user_id. A fresh p_request_id per call keeps
    // two saves from sharing a request.
    QString saveInvoice(BackendClient& c, const QString& user, const char* number)
    {
        const Json header{{"invoice_number", number}, {"issue_date", "2025-03-01"}, {"due_date", "2025-03-31"},
            {"client_name", "Acme"}, {"status", "draft"}, {"payment_type", "debit"}, {"tax_rate", 20.0},
            {"currency", "EUR"}, {"trip_ids", Json::array()}};
        const Json saved = runTask(c.rpc(u"save_finance_document"_qs,
                                        Json{{"p_kind", "invoice"}, {"p_header", header}, {"p_items", Json::array()},
                                            {"p_request_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                            {"p_id", nullptr}, {"p_expected_updated_at", nullptr},
                                            {"p_expected_user_id", user.toStdString()}, {"p_expected_company_id", nullptr}})
                                       .execute());
        return QString::fromStdString(saved["id"].get<std::string>());
    }

    Json attachment(const QString& invoiceId, const QString& company, const QString& name, qint64 size = 10)
    {
        return Json{{"invoice_id", invoiceId.toStdString()},
            {"file_url", ("storage://invoice_files/" + company + "/invoices/" + invoiceId + "/" + name).toStdString()},
            {"file_name", name.toStdString()}, {"file_type", "pdf"}, {"file_size", size}, {"label", "Contract"}};
    }

    // Declared first, so it is built before the clients and destroyed after them.
    testing::AccountSeed seed;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    std::unique_ptr<BackendClient> colleague = testing::newBackendClient();
    std::unique_ptr<BackendClient> other = testing::newBackendClient();
    QString companyId, userId, colleagueId, otherCompanyId, otherUserId;
};

TEST_F(InvoiceEditorTablesTest, TemplatesBelongToTheirAuthorInOneCompanyAndTheServerOwnsItsColumns)
{
    // The default flag is set here so that the checks below tell a kept value (is_default) from a
    // replaced one (is_favorite), although both were sent as true.
    const Json created = createTemplate(*client, "Bank remarks", true);
    EXPECT_EQ(created["created_by"], userId.toStdString());
    EXPECT_EQ(created["company_id"], companyId.toStdString()) << "the company is filled in";
    EXPECT_EQ(created["is_favorite"], false) << "a new template starts unfavoured";
    EXPECT_EQ(created["usage_count"], 0);
    EXPECT_EQ(created["is_default"], true);
    // The server's exact time cannot be predicted, so the check is only that the year sent was not
    // stored.
    EXPECT_NE(created["created_at"].get<std::string>().substr(0, 4), "1999");
    const QString id = QString::fromStdString(created["id"]);

    // A colleague of the same company and a user of another company see and change nothing.
    for (BackendClient* c : {colleague.get(), other.get()}) {
        // Hidden rows are filtered out, not refused: the count is 0 and the update below succeeds
        // with an empty result. The toggle function differs and reports P0002, no data found.
        EXPECT_EQ(runTask(c->from(u"invoice_templates"_qs).select().countRows()), 0);
        EXPECT_TRUE(runTask(c->from(u"invoice_templates"_qs).update(Json{{"name", "x"}}).eq(u"id"_qs, id)
                                .select(u"id"_qs).execute())
                        .empty());
        EXPECT_EQ(testing::backendErrorCode(c->rpc(u"toggle_invoice_template_flag"_qs,
                                   Json{{"p_template_id", id.toStdString()}, {"p_flag", "is_favorite"}})
                                .execute()),
            u"P0002"_qs);
        // The use and the delete are not checked here. The read after the loop covers both for
        // both users.
        runTask(c->rpc(u"increment_invoice_template_usage"_qs, Json{{"template_id", id.toStdString()}}).execute());
        runTask(c->from(u"invoice_templates"_qs).remove().eq(u"id"_qs, id).execute());
    }
    // Nor may anyone write a template into another company or under another author.
    EXPECT_EQ(testing::backendErrorCode(other->from(u"invoice_templates"_qs)
                            .insert(Json{{"name", "x"}, {"content", "y"}, {"company_id", companyId.toStdString()}})
                            .execute()),
        u"42501"_qs);
    // One read proves two things: the template still exists, so neither delete worked, and the
    // count is still 0, so neither foreign use was counted.
    EXPECT_EQ(seed.value(u"select usage_count::text from public.invoice_templates where id = $1"_qs,
                  nlohmann::json::array({id.toStdString()})),
        u"0"_qs);

    // A use keeps updated_at; an edit moves it.
    runTask(client->rpc(u"increment_invoice_template_usage"_qs, Json{{"template_id", id.toStdString()}}).execute());
    const Json used = runTask(client->from(u"invoice_templates"_qs).select().eq(u"id"_qs, id).execute()).at(0);
    EXPECT_EQ(used["usage_count"], 1);
    EXPECT_EQ(used["updated_at"], created["updated_at"]);
    // A foreign created_by in an update is ignored while the rest of the edit goes through. A
    // foreign company_id, tried further down, fails the whole update with 42501, insufficient
    // privilege.
    const Json edited = runTask(client->from(u"invoice_templates"_qs)
                                    .update(Json{{"content", "Changed"}, {"created_by", otherUserId.toStdString()}})
                                    .eq(u"id"_qs, id)
                                    .select()
                                    .execute())
                            .at(0);
    EXPECT_NE(edited["updated_at"], created["updated_at"]);
    EXPECT_EQ(edited["created_by"], userId.toStdString()) << "the author cannot move";
    EXPECT_EQ(testing::backendErrorCode(client->from(u"invoice_templates"_qs)
                                            .update(Json{{"company_id", otherCompanyId.toStdString()}})
                                            .eq(u"id"_qs, id)
                                            .execute()),
        u"42501"_qs)
        << "nor the company";
}

TEST_F(InvoiceEditorTablesTest, ToggleFlipsOneFlagAndRefusesUnknownFlagsAndRows)
{
    // The template starts with both flags false, even though the helper sends is_favorite as true,
    // so one toggle must give true for is_default and leave the other alone.
    const QString id = QString::fromStdString(createTemplate(*client, "Remarks")["id"]);
    const Json toggled = runTask(client->rpc(u"toggle_invoice_template_flag"_qs,
                                             Json{{"p_template_id", id.toStdString()}, {"p_flag", "is_default"}})
                                     .execute());
    // The function returns the changed row as a single object, so it is read by key without at(0).
    EXPECT_EQ(toggled["is_default"], true);
    EXPECT_EQ(toggled["is_favorite"], false);
    EXPECT_EQ(toggled["id"], id.toStdString());
    // usage_count is a real column but not a flag, so the name is refused with 22023, invalid
    // parameter value, and the counter cannot be changed this way.
    EXPECT_EQ(testing::backendErrorCode(client->rpc(u"toggle_invoice_template_flag"_qs,
                                    Json{{"p_template_id", id.toStdString()}, {"p_flag", "usage_count"}})
                             .execute()),
        u"22023"_qs);
    // A random id gives the same code as a colleague's template in the test above, so a caller
    // cannot tell a missing template from a hidden one.
    EXPECT_EQ(testing::backendErrorCode(client->rpc(u"toggle_invoice_template_flag"_qs,
                                    Json{{"p_template_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                                        {"p_flag", "is_favorite"}})
                             .execute()),
        u"P0002"_qs);
}

TEST_F(InvoiceEditorTablesTest, TwentyConcurrentTogglesAndUsesLoseNothing)
{
    const QString id = QString::fromStdString(createTemplate(*client, "Busy")["id"]);
    // Tasks start at once, so the twenty requests of each kind are in flight together.
    std::vector<QCoro::Task<Json>> calls;
    // The count must stay even for the flag check below. If two toggles both read false and both
    // wrote true, one flip would be lost and 19 would leave the flag true.
    for (int i = 0; i < 20; ++i) {
        BackendClient& c = *client;
        calls.push_back(c.rpc(u"toggle_invoice_template_flag"_qs,
                             Json{{"p_template_id", id.toStdString()}, {"p_flag", "is_favorite"}})
                            .execute());
        calls.push_back(c.rpc(u"increment_invoice_template_usage"_qs, Json{{"template_id", id.toStdString()}}).execute());
    }
    // Every call is awaited before the row is read; otherwise the counter could still be short of
    // 20.
    for (auto& call : calls)
        runTask(std::move(call));
    const Json row = runTask(client->from(u"invoice_templates"_qs).select().eq(u"id"_qs, id).execute()).at(0);
    EXPECT_EQ(row["is_favorite"], false) << "an even number of toggles ends where it started";
    // This is the stricter check: an even number of lost toggles would still end at false, but any
    // lost use shows here.
    EXPECT_EQ(row["usage_count"], 20);
}

TEST_F(InvoiceEditorTablesTest, CategoriesAreTheUsersOwnAndStoredTrimmed)
{
    // No user_id is sent. The upsert below names the user explicitly and still leaves two rows,
    // which shows that the server filled in the caller.
    runTask(client->from(u"user_invoice_categories"_qs).insert(Json::array({Json{{"name", " Fuel "}}, Json{{"name", "Ferry"}}})).execute());
    // The same pair again is no error through the upsert of the conflict target.
    runTask(client->from(u"user_invoice_categories"_qs)
                .upsert(Json{{"user_id", userId.toStdString()}, {"name", "Ferry"}}, u"user_id,name"_qs)
                .execute());
    const Json names = runTask(client->from(u"user_invoice_categories"_qs).select(u"name"_qs).order(u"name"_qs).execute());
    // ASSERT stops the test here, because indexing a const array past its end is undefined.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0]["name"], "Ferry");
    EXPECT_EQ(names[1]["name"], "Fuel");
    // Trimmed, the name is empty, which breaks a check constraint (23514).
    EXPECT_EQ(testing::backendErrorCode(client->from(u"user_invoice_categories"_qs).insert(Json{{"name", "   "}}).execute()), u"23514"_qs);

    for (BackendClient* c : {colleague.get(), other.get()}) {
        EXPECT_EQ(runTask(c->from(u"user_invoice_categories"_qs).select().countRows()), 0);
        runTask(c->from(u"user_invoice_categories"_qs).remove().eq(u"name"_qs, u"Fuel"_qs).execute());
        EXPECT_EQ(testing::backendErrorCode(c->from(u"user_invoice_categories"_qs)
                                .insert(Json{{"user_id", userId.toStdString()}, {"name", "Planted"}})
                                .execute()),
            u"42501"_qs);
    }
    // Fuel and Ferry remain, so the deletes by the other two users matched no row.
    EXPECT_EQ(runTask(client->from(u"user_invoice_categories"_qs).select().countRows()), 2);
}

TEST_F(InvoiceEditorTablesTest, AttachmentsFollowTheirInvoicesCompanyAndABadBatchStoresNothing)
{
    const QString invoiceId = saveInvoice(*client, userId, "E-1");
    // Both companies use the number E-1, and both saves must succeed.
    const QString foreignInvoice = saveInvoice(*other, otherUserId, "E-1");

    Json batch = Json::array({attachment(invoiceId, companyId, u"a.pdf"_qs), attachment(invoiceId, companyId, u"b.pdf"_qs),
        attachment(invoiceId, companyId, u"c.pdf"_qs)});
    // Each row claims the wrong company, so the check below shows the value is replaced and not
    // merely defaulted.
    for (Json& row : batch)
        row["company_id"] = otherCompanyId.toStdString();
    const Json stored = runTask(client->from(u"invoice_custom_attachments"_qs).insert(batch).select().execute());
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]["company_id"], companyId.toStdString()) << "the company is the invoice's";

    // One bad row of four: outside the company folder, a negative size, a path with "..".
    Json escaping = attachment(invoiceId, companyId, u"d.pdf"_qs);
    escaping["file_url"] = ("storage://invoice_files/" + otherCompanyId + "/d.pdf").toStdString();
    Json negative = attachment(invoiceId, companyId, u"d.pdf"_qs, -1);
    Json climbing = attachment(invoiceId, companyId, u"d.pdf"_qs);
    // This path begins with the user's own company folder, so a test of the prefix alone would
    // accept it.
    climbing["file_url"] = ("storage://invoice_files/" + companyId + "/../" + otherCompanyId + "/d.pdf").toStdString();
    for (const Json& bad : {escaping, negative, climbing}) {
        // The bad row comes last, after three valid ones, so the insert has to undo or withhold
        // those as well.
        const Json fourBatch = Json::array({attachment(invoiceId, companyId, u"x.pdf"_qs),
            attachment(invoiceId, companyId, u"y.pdf"_qs), attachment(invoiceId, companyId, u"z.pdf"_qs), bad});
        EXPECT_EQ(testing::backendErrorCode(client->from(u"invoice_custom_attachments"_qs).insert(fourBatch).execute()), u"23514"_qs);
    }
    // Only the first batch counts. Had the valid rows of the three failed batches stayed, there
    // would be 3 + 3 * 3 = 12.
    EXPECT_EQ(runTask(client->from(u"invoice_custom_attachments"_qs).select().eq(u"invoice_id"_qs, invoiceId).countRows()), 3);

    // Another company neither sees them nor attaches to this company's invoice; an attachment of
    // an invoice the caller cannot see is refused.
    EXPECT_EQ(runTask(other->from(u"invoice_custom_attachments"_qs).select().countRows()), 0);
    // The path lies in the caller's own folder, so what is refused is the invoice: 42501, not the
    // 23514 of a bad path.
    EXPECT_EQ(testing::backendErrorCode(other->from(u"invoice_custom_attachments"_qs)
                            .insert(attachment(invoiceId, otherCompanyId, u"e.pdf"_qs))
                            .execute()),
        u"42501"_qs);
    EXPECT_EQ(testing::backendErrorCode(client->from(u"invoice_custom_attachments"_qs)
                            .insert(attachment(foreignInvoice, companyId, u"f.pdf"_qs))
                            .execute()),
        u"42501"_qs);
    // This delete matches nothing; the colleague's count of 3 below confirms it.
    runTask(other->from(u"invoice_custom_attachments"_qs).remove().eq(u"invoice_id"_qs, invoiceId).execute());
    // A colleague of the company shares the invoice's files.
    EXPECT_EQ(runTask(colleague->from(u"invoice_custom_attachments"_qs).select().countRows()), 3);

    // Deleting the invoice takes its attachments with it.
    seed.exec(u"delete from public.invoices where id = $1"_qs, nlohmann::json::array({invoiceId.toStdString()}));
    // Counted by direct SQL, since a client's count would also be 0 if the rows were merely hidden
    // from that user.
    EXPECT_EQ(seed.value(u"select count(*)::text from public.invoice_custom_attachments where invoice_id = $1"_qs,
                  nlohmann::json::array({invoiceId.toStdString()})),
        u"0"_qs);
}

} // namespace
} // namespace quorvane
