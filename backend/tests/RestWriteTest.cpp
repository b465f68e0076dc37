// Writes through /rest/v1 as user C (company C, which only these tests touch): inserts, bulk
// inserts, both upsert resolutions, updates guarded by revisions, deletes, return preferences,
// singular writes that must roll back, and the write errors the client reacts to.
#include "SampleBackend.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;
using Headers = BackendClient::Headers;

// Asks for the written rows in the answer, as an array even when there is one row. Writes that
// match nothing then answer "[]" and are no error.
const Headers representation = {{"Prefer", "return=representation"}};
// Additionally asks for a single object. This also makes the write conditional: if it does not
// touch exactly one row the answer is 406 and the change is undone, which the revision and
// rollback tests below build on.
const Headers object = {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}};

// Gives the plain form without braces, the same text in which the server returns an id, so the two
// can be compared as strings.
QString newRowId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Nothing is removed after a test, so rows stay for the tests that follow. That is why each test
// looks for names or ranks of its own, such as rank 77 or names starting with 'several'; a new
// test has to choose values no other test counts.
class RestWriteTest : public ::testing::Test
{
protected:
    void SetUp() override { client = Sample::user(Sample::userC); }

    // Inserts a customer as user C and returns the stored row as an object, including the columns
    // the server filled in. A failed insert is reported with EXPECT, since ASSERT can't be used in
    // a function that returns a value.
    json insertCustomer(const QString &name, const json &extra = json::object())
    {
        json body = {{"name", name.toStdString()}};
        // Keys in extra are added to the body and replace one of the same name, so {{"rank", 77}}
        // gives a body with both name and rank.
        body.update(extra);
        const TestResponse response = client->post("/rest/v1/sample_customers", body, object);
        EXPECT_EQ(response.status, 201) << response.body.toStdString();
        return response.json();
    }

    // googletest creates a new fixture for each test, so a client, with its login, is never shared
    // between tests.
    std::unique_ptr<BackendClient> client;
};

TEST_F(RestWriteTest, insertOneReturnsTheObjectWithServerDefaultsAndTenant)
{
    const QString id = newRowId();
    const TestResponse response = client->post("/rest/v1/sample_customers?select=*",
                                               {{"id", id.toStdString()}, {"name", "Client chosen id"}}, object);
    ASSERT_EQ(response.status, 201) << response.body.toStdString();
    const json row = response.json();
    EXPECT_TRUE(row.is_object());
    // An id chosen by the client is kept, so a client can refer to a row before the server has
    // answered.
    EXPECT_EQ(row.at("id"), id.toStdString());
    EXPECT_EQ(row.at("company_id"), Sample::companyC.toStdString()); // filled from the membership
    // Neither column is in the request, so these values show that the defaults were applied and
    // that select=* returns the row as stored, not the body as sent.
    EXPECT_EQ(row.at("usage_count"), 0);
    EXPECT_EQ(row.at("is_deleted"), false);
    EXPECT_FALSE(row.at("created_at").is_null());
}

TEST_F(RestWriteTest, insertWithMinimalReturnAnswers201WithoutBody)
{
    const TestResponse response = client->post("/rest/v1/sample_customers", {{"name", "Minimal insert"}},
                                               {{"Prefer", "return=minimal"}});
    EXPECT_EQ(response.status, 201);
    EXPECT_TRUE(response.body.isEmpty());
    // With no body to look at, the table itself has to show that the row was written, and written
    // once.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name = 'Minimal insert'"), 1);
}

TEST_F(RestWriteTest, bulkInsertReturnsRowsInInputOrder)
{
    json rows = json::array();
    // Names run down while ranks run up: the first row is "bulk 19" with rank 0, the last "bulk 0"
    // with rank 19. A result sorted by name would thus fail the check, and rank equals the
    // position in the input.
    for (int i = 0; i < 20; ++i)
        rows.push_back({{"name", "bulk " + std::to_string(19 - i)}, {"rank", i}});
    const TestResponse response = client->post("/rest/v1/sample_customers?select=name,rank", rows, representation);
    ASSERT_EQ(response.status, 201);
    const json back = response.json();
    ASSERT_EQ(back.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(back[i].at("rank"), i);
}

TEST_F(RestWriteTest, bulkInsertWithDifferentKeysIsRefusedAndWritesNothing)
{
    // The second row has a key the first one lacks. The two need one common column list, and
    // filling the gap silently with null or a default would hide a mistake of the caller.
    const json rows = {{{"name", "keys one"}}, {{"name", "keys two"}, {"rank", 1}}};
    const TestResponse response = client->post("/rest/v1/sample_customers", rows);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.json().at("code"), "PGRST102");
    // The first row would be valid by itself, but it must not be stored either.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name LIKE 'keys %'"), 0);
}

TEST_F(RestWriteTest, bulkInsertIsOneTransaction)
{
    // The first row belongs to the user's own company and the second to another, which the row
    // policies refuse. The acceptable row comes first, so a server that inserted row by row
    // without a transaction would leave it behind.
    const json rows = {{{"name", "atomic ok"}, {"company_id", Sample::companyC.toStdString()}},
                       {{"name", "atomic bad"}, {"company_id", Sample::companyA.toStdString()}}};
    const TestResponse response = client->post("/rest/v1/sample_customers", rows);
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name LIKE 'atomic %'"), 0);
}

TEST_F(RestWriteTest, upsertMergeOnConflictColumnsUpdatesTheExistingRow)
{
    const Headers merge = {{"Prefer", "resolution=merge-duplicates,return=representation"},
                           {"Accept", "application/vnd.pgrst.object+json"}};
    // on_conflict names the columns of the unique key on trucks. The body holds both, so the
    // second post meets the row of the first although neither sends an id.
    const QByteArray target = "/rest/v1/sample_trucks?on_conflict=company_id,plate_number&select=id,plate_number,vehicle_type";
    const json body = {{"company_id", Sample::companyC.toStdString()}, {"plate_number", "UP0001"}, {"vehicle_type", "truck"}};
    const TestResponse first = client->post(target, body, merge);
    ASSERT_EQ(first.status, 201) << first.body.toStdString();
    json changed = body;
    changed["vehicle_type"] = "trailer";
    const TestResponse second = client->post(target, changed, merge);
    // The status is 201 even though the second post changes an existing row, so a client can't
    // tell an insert from an update by it.
    ASSERT_EQ(second.status, 201) << second.body.toStdString();
    // An unchanged id shows that the row was updated in place; deleting and inserting again would
    // break references to it.
    EXPECT_EQ(second.json().at("id"), first.json().at("id"));
    EXPECT_EQ(second.json().at("vehicle_type"), "trailer");
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_trucks WHERE plate_number = 'UP0001'"), 1);
}

TEST_F(RestWriteTest, upsertIgnoreReturnsOnlyInsertedRows)
{
    // No single-object Accept here: the second post returns no row, and a singular request would
    // turn that into an error.
    const Headers ignore = {{"Prefer", "resolution=ignore-duplicates,return=representation"}};
    const QString id = newRowId();
    const QByteArray target = "/rest/v1/sample_customers?on_conflict=id&select=id";
    const TestResponse first = client->post(target, {{"id", id.toStdString()}, {"name", "ignore me"}}, ignore);
    EXPECT_EQ(first.json().size(), 1u);
    const TestResponse second = client->post(target, {{"id", id.toStdString()}, {"name", "ignored"}}, ignore);
    // A skipped duplicate counts as success. The empty list is how the client learns that nothing
    // was inserted.
    EXPECT_EQ(second.status, 201);
    EXPECT_EQ(second.body, "[]");
    // The stored row keeps its first name, so ignoring a duplicate does not write to it.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name = 'ignored'"), 0);
}

TEST_F(RestWriteTest, upsertOnThePrimaryKeyWithoutOnConflict)
{
    const json created = insertCustomer(QStringLiteral("pk upsert"));
    const Headers merge = {{"Prefer", "resolution=merge-duplicates,return=representation"},
                           {"Accept", "application/vnd.pgrst.object+json"}};
    // Without on_conflict the primary key decides, so sending the id of an existing row is enough
    // to update it.
    const TestResponse response = client->post("/rest/v1/sample_customers?select=id,name",
                                               {{"id", created.at("id")}, {"name", "pk upserted"}}, merge);
    ASSERT_EQ(response.status, 201) << response.body.toStdString();
    EXPECT_EQ(response.json().at("name"), "pk upserted");
}

TEST_F(RestWriteTest, updateGuardedByRevisionSucceedsOnceThenConflicts)
{
    const json created = insertCustomer(QStringLiteral("revision"));
    const QByteArray id = QByteArray::fromStdString(created.at("id").get<std::string>());
    const QByteArray served = QByteArray::fromStdString(created.at("updated_at").get<std::string>());
    // The revision is the served text of updated_at, unchanged. It has to be encoded because it
    // ends in an offset such as +00:00, and a bare plus sign in a query can be read as a blank.
    const QByteArray guard = "/rest/v1/sample_customers?id=eq." + id + "&updated_at=eq." + BackendClient::encode(QString::fromLatin1(served));
    // Has microseconds other than zero, so a loss of precision anywhere between the request, the
    // column and the answer would show in the comparison.
    const std::string written = "2030-01-02T03:04:05.123456+00:00";

    const TestResponse first = client->patch(guard, {{"name", "revision 2"}, {"updated_at", written}}, object);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // The client's own revision is kept by the trigger and served back exactly.
    EXPECT_EQ(first.json().at("updated_at"), written);

    const TestResponse second = client->patch(guard, {{"name", "revision 3"}}, object);
    // The first update moved updated_at, so the old revision no longer matches a row. Zero rows
    // with a single-object request give 406, which is how the client notices that somebody else
    // wrote first.
    EXPECT_EQ(second.status, 406);
    EXPECT_EQ(second.json().at("code"), "PGRST116");

    // The served text matches again when it comes back, also as a UTC Z form with milliseconds.
    const TestResponse byZ = client->get("/rest/v1/sample_customers?select=name&updated_at=eq.2030-01-02T03:04:05.123456Z&id=eq." + id);
    // The name is still that of the first update, so the refused one changed nothing.
    EXPECT_EQ(byZ.body, R"([{"name":"revision 2"}])");
}

TEST_F(RestWriteTest, updateWithoutARevisionTouchesUpdatedAt)
{
    const json created = insertCustomer(QStringLiteral("touch"));
    const QByteArray id = QByteArray::fromStdString(created.at("id").get<std::string>());
    // Sets the revision far in the past through SQL, so that the touch is visible however quickly
    // the update follows the insert.
    Sample::sql("UPDATE sample_customers SET updated_at = '2000-01-01' WHERE id = '" + id + "'");
    const TestResponse response = client->patch("/rest/v1/sample_customers?id=eq." + id + "&select=updated_at", {{"rank", 3}}, object);
    ASSERT_EQ(response.status, 200);
    // The update sends rank alone. If updated_at stayed as it was, a client holding the old
    // revision would overwrite this change without noticing.
    EXPECT_NE(response.json().at("updated_at"), "2000-01-01T00:00:00+00:00");
}

TEST_F(RestWriteTest, updateGuardedOnANeverWrittenValue)
{
    const json created = insertCustomer(QStringLiteral("null guard"));
    const QByteArray id = QByteArray::fromStdString(created.at("id").get<std::string>());
    // The same guard as with a revision, for a value that was never set: the new row has no rank,
    // so is.null matches once. After 7 is written the filter finds nothing and the second update
    // gets 406 instead of replacing it.
    const TestResponse first = client->patch("/rest/v1/sample_customers?id=eq." + id + "&rank=is.null", {{"rank", 7}}, object);
    EXPECT_EQ(first.status, 200);
    const TestResponse second = client->patch("/rest/v1/sample_customers?id=eq." + id + "&rank=is.null", {{"rank", 8}}, object);
    EXPECT_EQ(second.status, 406);
}

TEST_F(RestWriteTest, singularUpdateOfSeveralRowsRollsBack)
{
    // The rank picks out these two rows in the update below, so no other test may leave a customer
    // with 77.
    insertCustomer(QStringLiteral("several one"), {{"rank", 77}});
    insertCustomer(QStringLiteral("several two"), {{"rank", 77}});
    const TestResponse response = client->patch("/rest/v1/sample_customers?rank=eq.77", {{"name", "changed"}}, object);
    EXPECT_EQ(response.status, 406);
    // The number comes from the rows the update matched, so the statement is carried out before
    // the server can tell that the result isn't singular. The change therefore has to be undone,
    // not merely left unsent.
    EXPECT_EQ(response.json().at("details"), "The result contains 2 rows");
    // Both rows still have their old names; one that was changed would no longer match the
    // pattern.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE rank = 77 AND name LIKE 'several %'"), 2);
}

TEST_F(RestWriteTest, singularDeleteOfSeveralRowsRollsBack)
{
    insertCustomer(QStringLiteral("delete several"), {{"rank", 78}});
    insertCustomer(QStringLiteral("delete several"), {{"rank", 78}});
    const TestResponse response = client->del("/rest/v1/sample_customers?rank=eq.78", object);
    EXPECT_EQ(response.status, 406);
    // The refused delete leaves both rows in place, as with the update.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE rank = 78"), 2);
}

TEST_F(RestWriteTest, bulkUpdateByIdListAndFilters)
{
    const json a = insertCustomer(QStringLiteral("bulk update a"));
    const json b = insertCustomer(QStringLiteral("bulk update b"));
    // Builds the list for an in filter, (first id,second id). Ids hold no commas or quotes, so
    // they need no quoting.
    const QByteArray ids = "(" + QByteArray::fromStdString(a.at("id").get<std::string>()) + "," +
                           QByteArray::fromStdString(b.at("id").get<std::string>()) + ")";
    const TestResponse minimal = client->patch("/rest/v1/sample_customers?id=in." + ids + "&is_deleted=eq.false",
                                               {{"is_deleted", true}}, {{"Prefer", "return=minimal"}});
    EXPECT_EQ(minimal.status, 204);
    // The status alone doesn't show how many rows were hit, so the table is asked for both.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name LIKE 'bulk update %' AND is_deleted"), 2);
    // Leaving out Prefer gives the same result as return=minimal: 204 and no body.
    const TestResponse noPrefer = client->patch("/rest/v1/sample_customers?id=in." + ids, {{"is_deleted", false}});
    EXPECT_EQ(noPrefer.status, 204);
    EXPECT_TRUE(noPrefer.body.isEmpty());
}

TEST_F(RestWriteTest, orOnAWrite)
{
    const json created = insertCustomer(QStringLiteral("or write"));
    const QByteArray id = QByteArray::fromStdString(created.at("id").get<std::string>());
    // In SQL a null rank is neither equal nor unequal to 5, so neq alone would miss the new row;
    // the is.null branch catches it. The written row is returned although its rank of 5 no longer
    // meets the condition.
    const TestResponse response = client->patch("/rest/v1/sample_customers?id=eq." + id + "&or=(rank.is.null,rank.neq.5)&select=rank",
                                                {{"rank", 5}}, representation);
    EXPECT_EQ(response.body, R"([{"rank":5}])");
    const TestResponse again = client->patch("/rest/v1/sample_customers?id=eq." + id + "&or=(rank.is.null,rank.neq.5)&select=rank",
                                             {{"rank", 6}}, representation);
    // With rank 5 neither branch holds, so no row is updated. Without the single-object Accept
    // this is an empty list and not a 406.
    EXPECT_EQ(again.body, "[]");
}

TEST_F(RestWriteTest, deleteAndDeleteReturningAndCascade)
{
    const TestResponse invoice = client->post("/rest/v1/sample_invoices?select=id",
                                              {{"invoice_number", "DEL-1"}}, object);
    ASSERT_EQ(invoice.status, 201) << invoice.body.toStdString();
    const QByteArray id = QByteArray::fromStdString(invoice.json().at("id").get<std::string>());
    // Two lines are posted as one array so that the delete below has more than one dependent row
    // to take along.
    ASSERT_EQ(client->post("/rest/v1/sample_invoice_lines", {{{"invoice_id", id.toStdString()}, {"description", "l1"}},
                                                              {{"invoice_id", id.toStdString()}, {"description", "l2"}}})
                  .status,
              201);
    const TestResponse deleted = client->del("/rest/v1/sample_invoices?id=eq." + id + "&select=id", representation);
    // Returning the deleted row changes the status: 200 with a body here, 204 without one for the
    // plain delete at the end.
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.json(), json::parse("[{\"id\":\"" + id.toStdString() + "\"}]"));
    // The request names the invoice only; the lines go with it through the foreign key. Were they
    // kept, the delete itself would have to fail.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_invoice_lines WHERE invoice_id = '" + id + "'"), 0);

    const json created = insertCustomer(QStringLiteral("plain delete"));
    const TestResponse plain = client->del("/rest/v1/sample_customers?id=eq." + QByteArray::fromStdString(created.at("id").get<std::string>()));
    EXPECT_EQ(plain.status, 204);
}

TEST_F(RestWriteTest, embedsInWriteResponses)
{
    const TestResponse invoice = client->post("/rest/v1/sample_invoices?select=id", {{"invoice_number", "EMB-1"}}, object);
    const QByteArray id = QByteArray::fromStdString(invoice.json().at("id").get<std::string>());
    client->post("/rest/v1/sample_invoice_lines", {{"invoice_id", id.toStdString()}, {"description", "embedded"}});
    // The select works on the answer of a write as it does on a read: the invoice shows its new
    // status, and the line inserted by the earlier request is found for it.
    const TestResponse patched = client->patch("/rest/v1/sample_invoices?id=eq." + id + "&select=*,sample_invoice_lines(description)",
                                               {{"status", "sent"}}, object);
    ASSERT_EQ(patched.status, 200) << patched.body.toStdString();
    EXPECT_EQ(patched.json().at("status"), "sent");
    EXPECT_EQ(patched.json().at("sample_invoice_lines"), json::parse(R"([{"description":"embedded"}])"));

    const TestResponse inserted = client->post("/rest/v1/sample_customers?select=name,sample_label_assignments(label_id,sample_labels(*))",
                                               {{"name", "with empty embed"}}, object);
    // A customer just created has no assignments. The embed must still be there as an empty list,
    // so that the client can handle written and read rows alike.
    EXPECT_EQ(inserted.json(), json::parse(R"({"name":"with empty embed","sample_label_assignments":[]})"));
}

TEST_F(RestWriteTest, unknownColumnInTheBodyIsPgrst204)
{
    const TestResponse response = client->post("/rest/v1/sample_customers", {{"name", "x"}, {"actual_distance", 5}});
    EXPECT_EQ(response.status, 400);
    // The message names the column and the table, and the full object is compared, so its wording
    // and the two nulls are fixed as part of the answer.
    EXPECT_EQ(response.json(), json::parse(R"({"code":"PGRST204","message":"Could not find the 'actual_distance' column of 'sample_customers' in the schema cache","details":null,"hint":null})"));
}

TEST_F(RestWriteTest, duplicateKeyNamesTheConstraint)
{
    const json body = {{"plate_number", "DUP0001"}};
    // The body has no company, which is filled from the membership. The second post gets the same
    // one and so collides on company and plate together.
    ASSERT_EQ(client->post("/rest/v1/sample_trucks", body).status, 201);
    const TestResponse response = client->post("/rest/v1/sample_trucks", body);
    EXPECT_EQ(response.status, 409);
    const json error = response.json();
    // 23505 is PostgreSQL's own code for a unique violation, passed on unchanged, unlike the codes
    // that begin with PGRST.
    EXPECT_EQ(error.at("code"), "23505");
    EXPECT_EQ(error.at("message"), "duplicate key value violates unique constraint \"sample_trucks_company_plate_number_key\"");
    // PostgreSQL withholds the key values from callers under row-level security; the service
    // role, which bypasses it, gets them in details.
    EXPECT_EQ(error.at("details"), nullptr);
    // The service role names the company itself, so that its row meets the one user C has stored.
    const TestResponse asService = Sample::service()->post(
        "/rest/v1/sample_trucks", {{"plate_number", "DUP0001"}, {"company_id", Sample::companyC.toStdString()}});
    EXPECT_EQ(asService.status, 409);
    EXPECT_EQ(asService.json().at("details"),
              "Key (company_id, plate_number)=(" + Sample::companyC.toStdString() + ", DUP0001) already exists.");
}

TEST_F(RestWriteTest, limitOnUpdateOrDeleteIsRefused)
{
    // A refusal is the careful answer here: if the limit were merely ignored, the request would
    // change or delete every matching row, more than the caller asked for.
    EXPECT_EQ(client->patch("/rest/v1/sample_customers?rank=eq.1&limit=1", {{"rank", 2}}).status, 400);
    EXPECT_EQ(client->del("/rest/v1/sample_customers?rank=eq.1&limit=1").status, 400);
}

TEST_F(RestWriteTest, jsonValuesAreStoredAsSent)
{
    const json metadata = json::parse(R"({"stops":[{"id":"s1","unknownKey":{"kept":true}}],"n":40.0})");
    // This is a JSON string whose text happens to look like an object. It must come back as the
    // same string and not as a parsed object.
    const json envelope = R"({"v":"v1","iv":"AAA","ct":"BBB"})";
    const TestResponse response = client->post("/rest/v1/sample_customers?select=metadata,envelope,tags,price",
                                               {{"name", "json"}, {"metadata", metadata}, {"envelope", envelope},
                                                {"tags", {"a", "b,c", "d\"e"}}, {"price", 40.0}},
                                               object);
    ASSERT_EQ(response.status, 201) << response.body.toStdString();
    const json row = response.json();
    EXPECT_EQ(row.at("metadata").at("stops").at(0).at("unknownKey"), json::parse(R"({"kept":true})"));
    EXPECT_EQ(row.at("envelope"), envelope);
    // A comma or a quote inside an element would split or end it if the list were turned into a
    // PostgreSQL array literal without quoting.
    EXPECT_EQ(row.at("tags"), json({"a", "b,c", "d\"e"}));
    // The request sends 40.0 and the column renders it with two decimals. The raw body is searched
    // because a parsed number has no scale.
    EXPECT_NE(response.body.indexOf("\"price\":40.00"), -1);
}

// A one-row insert goes through a statement of its own (its values as parameters, its answer
// written by the server from the returned row); a bulk insert goes through the database's
// aggregate. For each row both must store the same values and give the same answer, byte for
// byte what the database's aggregate gives for the stored row, and the same errors.
struct OneRowCase
{
    const char *name;
    const char *table;   // sample_customers as user C, or the probe table as the service role
    // The select list, placed in the URL as it stands, so characters outside the URL's plain set
    // would have to be encoded here.
    const char *select;
    const char *body;    // one row, without its id
    const char *error;   // the code both inserts fail with; empty: both succeed
};

// The probe objects belong to the suite, not to a test: they are created once before its first
// test and dropped after its last. The tests share the table and tell their rows apart by fresh
// ids.
class OneRowInsertTest : public ::testing::TestWithParam<OneRowCase>
{
protected:
    static void SetUpTestSuite()
    {
        // One column for each kind of type whose text or conversion differs: a domain with a
        // check, an enum, a composite, text with a length, a scaled number, times, arrays and
        // plain json. The trigger raises an error with code, message, detail and hint for the
        // short value 'nope'. Only id has to be sent, since the required columns code and flag
        // have defaults.
        Sample::sql(R"SQL(
CREATE DOMAIN public.probe_code AS text CHECK (VALUE <> '');
CREATE TYPE public.probe_state AS ENUM ('open', 'shut');
CREATE TYPE public.probe_pair AS (a int, b text);
CREATE TABLE public.insert_probe (
    id uuid PRIMARY KEY,
    code public.probe_code NOT NULL DEFAULT 'x',
    state public.probe_state,
    pair public.probe_pair,
    short varchar(4),
    fixed char(3),
    amount numeric(6, 2),
    at timestamptz,
    day date,
    span interval,
    counts int[],
    docs jsonb[],
    doc json,
    flag boolean NOT NULL DEFAULT false
);
CREATE FUNCTION public.insert_probe_guard() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF NEW.short = 'nope' THEN
    RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = 'probe refused', DETAIL = 'probe detail', HINT = 'probe hint';
  END IF;
  RETURN NEW;
END
$$;
CREATE TRIGGER insert_probe_guard BEFORE INSERT ON public.insert_probe FOR EACH ROW EXECUTE FUNCTION public.insert_probe_guard();
GRANT ALL ON public.insert_probe TO service_role;
)SQL");
        // The server works from a cached schema, so it has to reload before requests can use the
        // new table.
        reloadSchema();
    }
    static void TearDownTestSuite()
    {
        // The table goes first because its columns use the types and its trigger uses the
        // function; PostgreSQL refuses to drop an object that others depend on.
        Sample::sql("DROP TABLE public.insert_probe; DROP FUNCTION public.insert_probe_guard(); DROP TYPE public.probe_pair;"
                    " DROP TYPE public.probe_state; DROP DOMAIN public.probe_code");
        // Reloaded once more so that the cached schema doesn't keep a table that is gone.
        reloadSchema();
    }
    static void reloadSchema()
    {
        // A failed ASSERT leaves just this helper, so a caller continues after it; the failure is
        // still recorded.
        ASSERT_EQ(Sample::service()->request("POST", "/_standin/schema/reload", {{"Content-Type", "application/json"}}, "{}").status,
                  200);
    }
};

TEST_P(OneRowInsertTest, answersAndStoresAsTheBulkInsert)
{
    const OneRowCase &c = GetParam();
    // The probe table is granted to the service role alone, so its cases can't run as user C.
    const bool probe = std::string_view(c.table) == "insert_probe";
    std::unique_ptr<BackendClient> client = probe ? Sample::service() : Sample::user(Sample::userC);
    const QByteArray target = "/rest/v1/" + QByteArray(c.table) + "?select=" + c.select;
    // Parses the body afresh for each call, so the three rows are equal except for the id, which
    // is set last and would replace one in the body.
    const auto rowWithId = [&](const QString &id) {
        json row = json::parse(c.body);
        row["id"] = id.toStdString();
        return row;
    };
    const QString one = newRowId();
    const QString first = newRowId();
    const QString second = newRowId();
    const TestResponse single = client->post(target, rowWithId(one), representation);
    // An object takes the way of a single row, an array of two that of a bulk insert. Sending the
    // same content both ways within one test is what makes the answers comparable.
    const TestResponse bulk = client->post(target, json::array({rowWithId(first), rowWithId(second)}), representation);
    const QByteArray ids = Sample::quotedId(one) + ", " + Sample::quotedId(first) + ", " + Sample::quotedId(second);

    if (*c.error) {
        // The two ways are compared with each other first, so a difference between them shows even
        // where the expected code is met by one of them.
        EXPECT_EQ(single.status, bulk.status) << single.body.toStdString();
        ASSERT_NE(single.status, 201) << single.body.toStdString();
        EXPECT_EQ(single.json().at("code"), c.error) << single.body.toStdString();
        // details is left out of the comparison: PostgreSQL may quote the refused row there, and
        // the ids of the requests differ.
        for (const char *key : {"code", "message", "hint"})
            EXPECT_EQ(single.json().at(key), bulk.json().at(key)) << key << ": " << bulk.body.toStdString();
        // None of the three ids may be found, which also covers the bulk insert leaving its first
        // row behind.
        EXPECT_EQ(Sample::countRows("SELECT count(*) FROM public." + QByteArray(c.table) + " WHERE id IN (" + ids + ")"), 0);
        return;
    }
    ASSERT_EQ(single.status, 201) << single.body.toStdString();
    ASSERT_EQ(bulk.status, 201) << bulk.body.toStdString();
    // The stored row read back through the database's own aggregate (a read with its count).
    const TestResponse stored = client->get(target + "&id=eq." + one.toLatin1(), {{"Prefer", "count=exact"}});
    // Compares text and not parsed JSON, so blanks, the order of keys, the scale of numbers and
    // the form of timestamps have to agree too.
    EXPECT_EQ(single.body.toStdString(), stored.body.toStdString());
    json mine = single.json().at(0);
    json theirs = bulk.json().at(0);
    // The id and the two times belong to the request and not to the way of inserting, so they are
    // taken out before comparing. Erasing a key that the select list did not return does nothing.
    for (json *row : {&mine, &theirs})
        for (const char *generated : {"id", "created_at", "updated_at"})
            row->erase(generated);
    EXPECT_EQ(mine, theirs);
}

// A column whose type changes while the server runs: a kept insert statement whose returned row
// changed type fails on its connection before it writes anything, and the insert goes through the
// aggregate's statement; the statement prepared again returns a type the server does not write,
// which it writes as text; every request stores its row once.
TEST_F(OneRowInsertTest, aColumnAlteredUnderAKeptStatementStillInsertsOnce)
{
    Sample::sql("CREATE TABLE public.insert_shape_probe (id int PRIMARY KEY, a int, b text);"
                " GRANT ALL ON public.insert_shape_probe TO service_role");
    reloadSchema();
    std::unique_ptr<BackendClient> service = Sample::service();
    const QByteArray target = "/rest/v1/insert_shape_probe?select=*";
    // The value of a is pasted in as JSON text, so the caller passes null for a null and includes
    // the quotes for a string.
    const auto answer = [](int id, const char *a) {
        return "[{\"id\":" + QByteArray::number(id) + ",\"a\":" + a + ",\"b\":\"x\"}]";
    };
    // Runs on through all the loops, giving each insert a primary key of its own and, at the end,
    // the number of rows expected.
    int id = 0;
    for (; id < 8; ++id)
        ASSERT_EQ(service->post(target, {{"id", id}, {"b", "x"}}, representation).body, answer(id, "null"));
    // The schema is not reloaded between the alterations, so the server meets each new type with
    // what it already holds. The second one needs USING because PostgreSQL has no cast from
    // numeric to interval; the values are null anyway.
    for (const char *alteration : {"ALTER a TYPE numeric", "ALTER a TYPE interval USING NULL"}) {
        Sample::sql("ALTER TABLE public.insert_shape_probe " + QByteArray(alteration));
        // The end is fixed when the loop starts, so each alteration is followed by eight inserts:
        // ids 8 to 15 after the first and 16 to 23 after the second.
        for (const int end = id + 8; id < end; ++id) {
            const TestResponse response = service->post(target, {{"id", id}, {"b", "x"}}, representation);
            EXPECT_EQ(response.status, 201);
            EXPECT_EQ(response.body, answer(id, "null")) << alteration;
        }
    }
    reloadSchema();
    // After the reload the column also accepts a real value, sent and returned as text. The id is
    // 24 here.
    EXPECT_EQ(service->post(target, {{"id", id}, {"a", "1 day"}, {"b", "x"}}, representation).body, answer(id, "\"1 day\""));
    // Ids 0 to 24 make 25 rows, so an insert that was tried again after a failure neither lost its
    // row nor stored another.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM public.insert_shape_probe"), id + 1);
    Sample::sql("DROP TABLE public.insert_shape_probe");
    reloadSchema();
}

// An empty error means that both inserts must succeed; otherwise it is the code both must return.
// Some bodies are meant to be converted, not kept: the price 12.345 is rounded to the column's
// scale, and in the tags the number 7 and true become text. The composite literal needs the raw
// string delimiter j because its body contains a closing parenthesis followed by a quote, which
// would end a plain one. Case names must stay distinct, as no index is added to them.
INSTANTIATE_TEST_SUITE_P(
    Rows, OneRowInsertTest,
    ::testing::Values(
        OneRowCase{"text and number", "sample_customers", "*", R"({"name":"one row","rank":7})", ""},
        OneRowCase{"defaults for the columns left out", "sample_customers", "*", R"({"name":"defaults"})", ""},
        OneRowCase{"nulls", "sample_customers", "*", R"({"name":"nulls","rank":null,"metadata":null,"price":null,"envelope":null})", ""},
        OneRowCase{"numbers from text and rounded to the column", "sample_customers", "name,rank,price",
                   R"({"name":"numbers","rank":"12","price":12.345})", ""},
        OneRowCase{"json column given a string, a number and nested values", "sample_customers", "metadata,envelope",
                   R"({"name":"json","metadata":"just text","envelope":{"k":[1,{"a":null}]}})", ""},
        OneRowCase{"json column given a number", "sample_customers", "metadata", R"({"name":"json number","metadata":40.5})", ""},
        OneRowCase{"array column from a list, an empty list and text", "sample_customers", "tags",
                   R"({"name":"arrays","tags":["x",null,"y z","q\"\\",7,true]})", ""},
        OneRowCase{"empty array", "sample_customers", "tags", R"({"name":"empty array","tags":[]})", ""},
        OneRowCase{"array from its literal", "sample_customers", "tags", R"({"name":"array literal","tags":"{a,\"b c\"}"})", ""},
        OneRowCase{"escapes and other scripts", "sample_customers", "name",
                   R"({"name":"Ünï \"q\" \\ \n\t \u0001 ☃ 𝄞"})", ""},
        OneRowCase{"timestamp with offset and a boolean", "sample_customers", "name,created_at,is_deleted",
                   R"({"name":"times","created_at":"2026-03-01T10:00:00+02:00","is_deleted":true})", ""},
        OneRowCase{"renamed columns and a json element", "sample_customers", "label:name,first:metadata->0",
                   R"({"name":"aliases","metadata":[5,6]})", ""},
        OneRowCase{"domain, enum, sized text and others", "insert_probe", "short,fixed,amount,at,day,flag",
                   R"({"code":"c1","state":"open","short":"abcd","fixed":"ab","amount":"1234.5","at":"2026-01-01 00:00:00+00","day":"2026-02-03","span":"1 day","flag":"t"})",
                   ""},
        OneRowCase{"composite column", "insert_probe", "id", R"({"pair":{"a":1,"b":"x"}})", ""},
        OneRowCase{"composite column from its literal", "insert_probe", "id", R"j({"pair":"(2,y)"})j", ""},
        OneRowCase{"array of json", "insert_probe", "docs,counts", R"({"docs":[{"a":1},"s"],"counts":[1,2,null]})", ""},
        OneRowCase{"json (not jsonb) column", "insert_probe", "doc", R"({"doc":{"b":1,"a":[true,null]}})", ""},
        OneRowCase{"enum column in the answer", "insert_probe", "*", R"({"state":"shut"})", ""},
        OneRowCase{"no values but the id", "insert_probe", "id,flag", R"({})", ""},
        // Errors: the same for both.
        OneRowCase{"text that is no number", "sample_customers", "*", R"({"name":"bad","rank":"abc"})", "22P02"},
        OneRowCase{"null into a required column", "sample_customers", "*", R"({"name":null})", "23502"},
        OneRowCase{"null into a required column of a domain", "insert_probe", "id", R"({"code":null})", "23502"},
        OneRowCase{"a value the domain's check refuses", "insert_probe", "id", R"({"code":""})", "23514"},
        OneRowCase{"not one of the enum's values", "insert_probe", "id", R"({"state":"ajar"})", "22P02"},
        OneRowCase{"too long for the column", "insert_probe", "id", R"({"short":"abcde"})", "22001"},
        OneRowCase{"number too large for the column", "insert_probe", "id", R"({"amount":123456})", "22003"},
        OneRowCase{"nested arrays of different lengths", "insert_probe", "id", R"({"counts":[[1,2],[3]]})", "22P02"},
        OneRowCase{"a character the database does not store", "sample_customers", "*", R"({"name":"a\u0000b"})", "22P05"},
        OneRowCase{"a trigger that refuses", "insert_probe", "id", R"({"short":"nope"})", "P0001"},
        OneRowCase{"another company's row", "sample_customers", "*",
                   R"({"name":"not ours","company_id":"aaaaaaaa-0000-4000-8000-000000000001"})", "42501"},
        OneRowCase{"unknown column in the select", "sample_customers", "nope", R"({"name":"x"})", "42703"}),
    Sample::nameOf<OneRowCase>);

} // namespace
} // namespace quorvane::backend::testing
