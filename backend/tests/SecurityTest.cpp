// Tenant isolation and injection. A member of company B must not read, change or delete a
// single row of company A through any REST or RPC path, and hostile text in any part of a
// request must end in a clear 4xx with nothing changed.
#include "SampleBackend.h"

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;

// What the isolation tests read as a list. Rows here carry a company_id, or are companies
// themselves and are known by their own id. Invoice lines and label assignments are seeded without
// a company_id, so they are checked through their parents instead.
const char *companyTables[] = {"sample_customers", "sample_labels", "sample_trucks", "sample_invoices", "sample_transfers",
                               "sample_invoice_totals", "companies", "company_members"};

// A snapshot of every sample table as the superuser sees it, to prove that nothing changed.
QByteArray snapshot()
{
    // The superuser is not held by row-level security, so a change to a row that the calling user
    // cannot see still shows up.
    auto db = Sample::backend().superuser();
    QByteArray all;
    for (const char *table : {"sample_customers", "sample_labels", "sample_label_assignments", "sample_trucks", "sample_invoices",
                              "sample_invoice_lines", "sample_transfers", "companies", "company_members"}) {
        // Sorting by the row's text makes the result independent of physical order, which an
        // update can alter without changing data. json_agg over no rows is NULL, hence the
        // coalesce to '[]'. Whole rows are aggregated, so even a changed timestamp makes two
        // snapshots differ. The table name is pasted in as text, which works because it comes from
        // the fixed list above.
        const PgResult result = db->exec(QByteArray("SELECT coalesce(json_agg(t ORDER BY t::text), '[]')::text FROM public.") + table + " t");
        all += result.bytes(0, 0);
    }
    return all;
}

TEST(TenantIsolation, readsShowOnlyTheCallersCompany)
{
    auto b = Sample::user(Sample::userB);
    for (const char *table : companyTables) {
        SCOPED_TRACE(table);
        // No filter is sent, so what limits the rows to company B has to be on the server side.
        const TestResponse response = b->get(QByteArray("/rest/v1/") + table);
        ASSERT_EQ(response.status, 200) << response.body.toStdString();
        // An empty list is accepted because the seed gives company B no labels and no transfers.
        for (const auto &row : response.json()) {
            // A row of companies has no company_id; there the tenant is the row's own id.
            const std::string company = row.contains("company_id") ? row.at("company_id").get<std::string>() : row.at("id").get<std::string>();
            EXPECT_EQ(company, Sample::companyB.toStdString());
        }
    }
    // Children reached through parents, embeds included.
    const TestResponse lines = b->get("/rest/v1/sample_invoice_lines?select=description,sample_invoices(company_id)");
    // Comparing the complete array also rules out additional rows: the seed holds five lines, and
    // just one hangs on an invoice of company B.
    EXPECT_EQ(lines.json(), json::parse(R"([{"description":"b line","sample_invoices":{"company_id":"bbbbbbbb-0000-4000-8000-000000000002"}}])"));
    const TestResponse embeds = b->get("/rest/v1/sample_customers?select=name,sample_invoices(invoice_number),sample_label_assignments(*)");
    // A to-many embed without matches must be an empty array, not null and not a missing key.
    EXPECT_EQ(embeds.json(), json::parse(R"([{"name":"Bravo B","sample_invoices":[{"invoice_number":"B-0001"}],"sample_label_assignments":[]}])"));
}

TEST(TenantIsolation, anotherCompanysRowsCannotBeFoundCountedOrEmbedded)
{
    auto b = Sample::user(Sample::userB);
    // A hidden row looks just like one that does not exist: 200 with an empty list, which does not
    // reveal that the id is taken.
    EXPECT_EQ(b->get("/rest/v1/sample_customers?id=eq." + Sample::acme.toLatin1()).body, "[]");
    // This media type asks for exactly one object, so zero visible rows become a 406.
    EXPECT_EQ(b->get("/rest/v1/sample_customers?id=eq." + Sample::acme.toLatin1(), {{"Accept", "application/vnd.pgrst.object+json"}}).status, 406);
    // The total after the slash must be 1, for Bravo B. If company A's five customers were counted
    // as well, it would be at least 6, so the count has to respect the policies too.
    EXPECT_EQ(b->request("HEAD", "/rest/v1/sample_customers", {{"Prefer", "count=exact"}}).header("content-range"), "*/1");
    // An invoice line of B cannot pull A's invoice through a forged embed path either.
    EXPECT_EQ(b->get("/rest/v1/sample_invoice_lines?select=id,sample_invoices!inner(id)&sample_invoices.company_id=eq." + Sample::companyA.toLatin1()).body, "[]");
}

TEST(TenantIsolation, writesToAnotherCompanyChangeNothing)
{
    auto b = Sample::user(Sample::userB);
    const QByteArray before = snapshot();
    const QByteArray acme = Sample::acme.toLatin1();

    // The update matches no visible row, which is a success with nothing to do and not an error.
    // Asking for the representation gives 200 and a list of the changed rows, here empty.
    const TestResponse patch = b->patch("/rest/v1/sample_customers?id=eq." + acme, {{"name", "hijacked"}}, {{"Prefer", "return=representation"}});
    EXPECT_EQ(patch.status, 200);
    EXPECT_EQ(patch.body, "[]");

    // The 204 looks the same whether rows were deleted or not; the snapshot at the end decides
    // that.
    EXPECT_EQ(b->del("/rest/v1/sample_customers?id=eq." + acme).status, 204);
    EXPECT_EQ(b->del("/rest/v1/sample_invoice_lines?description=eq.first").status, 204);

    // An insert has no hidden row to skip, so here the policy has to raise an error. 42501 is
    // PostgreSQL's insufficient_privilege.
    const TestResponse insert = b->post("/rest/v1/sample_customers", {{"name", "planted"}, {"company_id", Sample::companyA.toStdString()}});
    EXPECT_EQ(insert.status, 403);
    EXPECT_EQ(insert.json().at("code"), "42501");

    // The body names no company, so the refusal has to follow from the customer and label it
    // points to. The seed already holds this pair, yet the answer must be 403 and not a complaint
    // about a duplicate.
    const TestResponse assign = b->post("/rest/v1/sample_label_assignments",
                                        {{"customer_id", Sample::acme.toStdString()}, {"label_id", Sample::labelPriority.toStdString()}});
    EXPECT_EQ(assign.status, 403);

    // The new row claims the caller's own company, so its company_id is acceptable by itself. The
    // id belongs to Acme Ltd, however, so the merge would have to overwrite a row of company A.
    const TestResponse upsert = b->post("/rest/v1/sample_customers?on_conflict=id",
                                        {{"id", Sample::acme.toStdString()}, {"name", "merged over"}, {"company_id", Sample::companyB.toStdString()}},
                                        {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_GE(upsert.status, 400);
    EXPECT_LT(upsert.status, 500);

    const TestResponse line = b->post("/rest/v1/sample_invoice_lines",
                                      {{"invoice_id", Sample::invoice1.toStdString()}, {"description", "planted line"}});
    EXPECT_EQ(line.status, 403);

    // Through procedures: they run as the caller, so the same policies hold.
    EXPECT_EQ(b->post("/rest/v1/rpc/sample_touch", {{"p_customer_id", Sample::acme.toStdString()}}).status, 204);
    // A procedure that returns a single row still answers with an object when it finds nothing
    // visible; its name is then null.
    EXPECT_EQ(b->post("/rest/v1/rpc/sample_customer_row", {{"p_customer_id", Sample::acme.toStdString()}}).json().at("name"), nullptr);
    const TestResponse page = b->post("/rest/v1/rpc/sample_customers_page", json::object());
    EXPECT_EQ(page.json().size(), 1u);
    EXPECT_EQ(page.json().at(0).at("name"), "Bravo B");

    // Must stay behind the last write, since several calls above report success and only this
    // comparison shows that they had no effect.
    EXPECT_EQ(snapshot(), before);
}

TEST(TenantIsolation, callersWithoutACompanySeeAndWriteNothing)
{
    const QByteArray before = snapshot();
    // The elements of an initializer list are const and a unique_ptr cannot be copied, so the loop
    // has to bind by reference. The two callers differ: one is not signed in, the other is but
    // belongs to no company.
    for (const auto &client : {Sample::anon(), Sample::user(Sample::userNobody)}) {
        for (const char *table : companyTables)
            EXPECT_EQ(client->get(QByteArray("/rest/v1/") + table).body, "[]") << table;
        // A lower bound covers both callers, as an anonymous insert gets 401 and a signed-in one
        // that a policy refuses gets 403.
        EXPECT_GE(client->post("/rest/v1/sample_customers", {{"name", "nobody"}, {"company_id", Sample::companyA.toStdString()}}).status, 401);
        // Neither this nor the delete below has a filter, so they aim at the whole table and the
        // policies alone decide that no row is touched.
        EXPECT_EQ(client->patch("/rest/v1/sample_customers", {{"name", "nobody"}}).status, 204);
        EXPECT_EQ(client->del("/rest/v1/sample_customers").status, 204);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST(TenantIsolation, anonymousInsertIsRefusedWith401)
{
    auto client = Sample::anon();
    const TestResponse response = client->post("/rest/v1/sample_customers", {{"name", "anon"}, {"company_id", Sample::companyA.toStdString()}});
    // The SQLSTATE is the same 42501 as for a signed-in user; the status is what tells the client
    // that signing in might help.
    EXPECT_EQ(response.status, 401);
    EXPECT_EQ(response.json().at("code"), "42501");
}

TEST(TenantIsolation, serviceRoleSeesEveryCompany)
{
    auto client = Sample::service();
    // The seed has three invoices in company A and one in company B, so four cannot be reached
    // from one company's seeded rows. A minimum is used, so additional invoices do not break the
    // test.
    EXPECT_GE(client->get("/rest/v1/sample_invoices?select=id&company_id=in.(" + Sample::companyA.toLatin1() + "," +
                          Sample::companyB.toLatin1() + ")")
                  .json()
                  .size(),
              4u);
}

// One request with hostile text in a single place. The target is handed to the client as written,
// so characters that need percent-encoding must already have it; GET cases leave the body empty.
struct InjectionCase
{
    const char *name;
    QByteArray method;
    QByteArray target;
    QByteArray body;
};

class InjectionTest : public ::testing::TestWithParam<InjectionCase>
{
};

TEST_P(InjectionTest, failsWithA4xxAndChangesNothing)
{
    const InjectionCase &c = GetParam();
    const QByteArray before = snapshot();
    // User A owns the company that holds most of the sample rows, so a statement that slipped
    // through would have data to change.
    auto client = Sample::user(Sample::userA);
    const TestResponse response = client->request(c.method, c.target, {{"Content-Type", "application/json"}}, c.body);
    SCOPED_TRACE(response.body.toStdString());
    EXPECT_GE(response.status, 400);
    EXPECT_LT(response.status, 500);
    // The refusal must also be a JSON object with a message. contains() is false for JSON that is
    // not an object, so an array or a bare string fails here too.
    EXPECT_TRUE(response.json().contains("message"));
    EXPECT_EQ(snapshot(), before);
}

// Percent-decoded this reads ;DROP TABLE sample_customers;-- and ends in an SQL comment that would
// swallow the rest of a statement. It is a macro because the cases join it to neighbouring string
// literals at compile time, which a variable could not do.
#define DROP "%3BDROP%20TABLE%20sample_customers%3B--"

// Text in a name, an operator or the structure of a query has to be refused as such. Values fail
// for another reason: 1'; and what follows is no uuid, and "1); DROP ..." is no number for p_a,
// although "4" is accepted there. JSON bodies are not URL-decoded, so they carry the SQL as plain
// text, with \" standing for a quote that could close an identifier.
const InjectionCase injectionCases[] = {
    {"relation", "GET", "/rest/v1/sample_customers" DROP, {}},
    {"select column", "GET", "/rest/v1/sample_customers?select=name" DROP, {}},
    {"select quoted column", "GET", "/rest/v1/sample_customers?select=%22name%22%22" DROP "%22", {}},
    {"select alias", "GET", "/rest/v1/sample_customers?select=x%22)" DROP ":name", {}},
    {"select json index", "GET", "/rest/v1/sample_trucks?select=route_polyline->1" DROP, {}},
    {"embed name", "GET", "/rest/v1/sample_customers?select=*,sample_invoices" DROP "(*)", {}},
    {"embed hint", "GET", "/rest/v1/sample_trucks?select=*,sample_trucks!trailer_id" DROP "(*)", {}},
    {"filter column", "GET", "/rest/v1/sample_customers?name" DROP "=eq.x", {}},
    {"filter operator", "GET", "/rest/v1/sample_customers?name=eq" DROP ".x", {}},
    {"filter value on a uuid", "GET", "/rest/v1/sample_customers?id=eq.1'" DROP, {}},
    {"in list value", "GET", "/rest/v1/sample_customers?id=in.(1')" DROP ")", {}},
    {"embedded filter path", "GET", "/rest/v1/sample_customers?x" DROP ".name=eq.1", {}},
    {"order column", "GET", "/rest/v1/sample_customers?order=name" DROP, {}},
    {"order direction", "GET", "/rest/v1/sample_customers?order=name.desc" DROP, {}},
    {"logic tree column", "GET", "/rest/v1/sample_customers?or=(name" DROP ".eq.x,rank.eq.1)", {}},
    {"logic tree structure", "GET", "/rest/v1/sample_customers?or=(name.eq.x))" DROP "--", {}},
    {"limit", "GET", "/rest/v1/sample_customers?limit=1" DROP, {}},
    {"on_conflict", "POST", "/rest/v1/sample_customers?on_conflict=id)" DROP, R"({"name":"x"})"},
    {"body column", "POST", "/rest/v1/sample_customers", R"({"name\" text); DROP TABLE sample_customers;--":"x"})"},
    {"update body column", "PATCH", "/rest/v1/sample_customers?id=eq.c0000000-0000-4000-8000-000000000001", R"({"name = 'x'; --":"y"})"},
    {"rpc name", "POST", "/rest/v1/rpc/sample_add" DROP, R"({"p_a":1})"},
    {"rpc argument name", "POST", "/rest/v1/rpc/sample_add", R"({"p_a := 1); DROP TABLE sample_customers; --":1})"},
    {"rpc argument value", "POST", "/rest/v1/rpc/sample_add", R"({"p_a":"1); DROP TABLE sample_customers; --"})"},
    {"rpc select", "POST", "/rest/v1/rpc/sample_customers_page?select=name" DROP, R"({})"},
};

INSTANTIATE_TEST_SUITE_P(EveryPart, InjectionTest, ::testing::ValuesIn(injectionCases),
                         Sample::nameOf<InjectionCase>);

TEST(Injection, hostileTextInAFilterValueIsJustText)
{
    // Values are bound parameters: on a text column the text is compared, not run.
    const QByteArray before = snapshot();
    auto client = Sample::user(Sample::userA);
    // Three ways to pass a value: a plain comparison, a logic tree and an in list. In the latter
    // two, %22 puts double quotes around the value so that its own punctuation is not taken as
    // syntax.
    for (const QByteArray &target : {QByteArray("/rest/v1/sample_customers?name=eq.x'" DROP),
                                    QByteArray("/rest/v1/sample_customers?or=(name.eq.%22x'" DROP "%22,name.ilike.*'--*)"),
                                    QByteArray("/rest/v1/sample_customers?name=in.(%22')" DROP "%22)")}) {
        const TestResponse response = client->get(target);
        EXPECT_EQ(response.status, 200) << target.toStdString();
        // No seeded name contains such text, so an empty list is the correct result of a
        // comparison that really ran.
        EXPECT_EQ(response.body, "[]");
    }
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace quorvane::backend::testing
