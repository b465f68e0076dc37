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

const Headers representation = {{"Prefer", "return=representation"}};
const Headers object = {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}};

QString newRowId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class RestWriteTest : public ::testing::Test
{
protected:
    void SetUp() override { client = Sample::user(Sample::userC); }

    json insertCustomer(const QString &name, const json &extra = json::object())
    {
        json body = {{"name", name.toStdString()}};
        body.update(extra);
        const TestResponse response = client->post("/rest/v1/sample_customers", body, object);
        EXPECT_EQ(response.status, 201) << response.body.toStdString();
        return response.json();
    }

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
    EXPECT_EQ(row.at("id"), id.toStdString());
    EXPECT_EQ(row.at("company_id"), Sample::companyC.toStdString()); // filled from the membership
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
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name = 'Minimal insert'"), 1);
}

TEST_F(RestWriteTest, bulkInsertReturnsRowsInInputOrder)
{
    json rows = json::array();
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
    const json rows = {{{"name", "keys one"}}, {{"name", "keys two"}, {"rank", 1}}};
    const TestResponse response = client->post("/rest/v1/sample_customers", rows);
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.json().at("code"), "PGRST102");
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name LIKE 'keys %'"), 0);
}

TEST_F(RestWriteTest, bulkInsertIsOneTransaction)
{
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
    const QByteArray target = "/rest/v1/sample_trucks?on_conflict=company_id,plate_number&select=id,plate_number,vehicle_type";
    const json body = {{"company_id", Sample::companyC.toStdString()}, {"plate_number", "UP0001"}, {"vehicle_type", "truck"}};
    const TestResponse first = client->post(target, body, merge);
    ASSERT_EQ(first.status, 201) << first.body.toStdString();
    json changed = body;
    changed["vehicle_type"] = "trailer";
    const TestResponse second = client->post(target, changed, merge);
    ASSERT_EQ(second.status, 201) << second.body.toStdString();
    EXPECT_EQ(second.json().at("id"), first.json().at("id"));
    EXPECT_EQ(second.json().at("vehicle_type"), "trailer");
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_trucks WHERE plate_number = 'UP0001'"), 1);
}

TEST_F(RestWriteTest, upsertIgnoreReturnsOnlyInsertedRows)
{
    const Headers ignore = {{"Prefer", "resolution=ignore-duplicates,return=representation"}};
    const QString id = newRowId();
    const QByteArray target = "/rest/v1/sample_customers?on_conflict=id&select=id";
    const TestResponse first = client->post(target, {{"id", id.toStdString()}, {"name", "ignore me"}}, ignore);
    EXPECT_EQ(first.json().size(), 1u);
    const TestResponse second = client->post(target, {{"id", id.toStdString()}, {"name", "ignored"}}, ignore);
    EXPECT_EQ(second.status, 201);
    EXPECT_EQ(second.body, "[]");
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name = 'ignored'"), 0);
}

TEST_F(RestWriteTest, upsertOnThePrimaryKeyWithoutOnConflict)
{
    const json created = insertCustomer(QStringLiteral("pk upsert"));
    const Headers merge = {{"Prefer", "resolution=merge-duplicates,return=representation"},
                           {"Accept", "application/vnd.pgrst.object+json"}};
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
    const QByteArray guard = "/rest/v1/sample_customers?id=eq." + id + "&updated_at=eq." + BackendClient::encode(QString::fromLatin1(served));
    const std::string written = "2030-01-02T03:04:05.123456+00:00";

    const TestResponse first = client->patch(guard, {{"name", "revision 2"}, {"updated_at", written}}, object);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    // The client's own revision is kept by the trigger and served back exactly.
    EXPECT_EQ(first.json().at("updated_at"), written);

    const TestResponse second = client->patch(guard, {{"name", "revision 3"}}, object);
    EXPECT_EQ(second.status, 406);
    EXPECT_EQ(second.json().at("code"), "PGRST116");

    // The served text matches again when it comes back, also as a UTC Z form with milliseconds.
    const TestResponse byZ = client->get("/rest/v1/sample_customers?select=name&updated_at=eq.2030-01-02T03:04:05.123456Z&id=eq." + id);
    EXPECT_EQ(byZ.body, R"([{"name":"revision 2"}])");
}

TEST_F(RestWriteTest, updateWithoutARevisionTouchesUpdatedAt)
{
    const json created = insertCustomer(QStringLiteral("touch"));
    const QByteArray id = QByteArray::fromStdString(created.at("id").get<std::string>());
    Sample::sql("UPDATE sample_customers SET updated_at = '2000-01-01' WHERE id = '" + id + "'");
    const TestResponse response = client->patch("/rest/v1/sample_customers?id=eq." + id + "&select=updated_at", {{"rank", 3}}, object);
    ASSERT_EQ(response.status, 200);
    EXPECT_NE(response.json().at("updated_at"), "2000-01-01T00:00:00+00:00");
}

TEST_F(RestWriteTest, updateGuardedOnANeverWrittenValue)
{
    const json created = insertCustomer(QStringLiteral("null guard"));
    const QByteArray id = QByteArray::fromStdString(created.at("id").get<std::string>());
    const TestResponse first = client->patch("/rest/v1/sample_customers?id=eq." + id + "&rank=is.null", {{"rank", 7}}, object);
    EXPECT_EQ(first.status, 200);
    const TestResponse second = client->patch("/rest/v1/sample_customers?id=eq." + id + "&rank=is.null", {{"rank", 8}}, object);
    EXPECT_EQ(second.status, 406);
}

TEST_F(RestWriteTest, singularUpdateOfSeveralRowsRollsBack)
{
    insertCustomer(QStringLiteral("several one"), {{"rank", 77}});
    insertCustomer(QStringLiteral("several two"), {{"rank", 77}});
    const TestResponse response = client->patch("/rest/v1/sample_customers?rank=eq.77", {{"name", "changed"}}, object);
    EXPECT_EQ(response.status, 406);
    EXPECT_EQ(response.json().at("details"), "The result contains 2 rows");
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE rank = 77 AND name LIKE 'several %'"), 2);
}

TEST_F(RestWriteTest, singularDeleteOfSeveralRowsRollsBack)
{
    insertCustomer(QStringLiteral("delete several"), {{"rank", 78}});
    insertCustomer(QStringLiteral("delete several"), {{"rank", 78}});
    const TestResponse response = client->del("/rest/v1/sample_customers?rank=eq.78", object);
    EXPECT_EQ(response.status, 406);
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE rank = 78"), 2);
}

TEST_F(RestWriteTest, bulkUpdateByIdListAndFilters)
{
    const json a = insertCustomer(QStringLiteral("bulk update a"));
    const json b = insertCustomer(QStringLiteral("bulk update b"));
    const QByteArray ids = "(" + QByteArray::fromStdString(a.at("id").get<std::string>()) + "," +
                           QByteArray::fromStdString(b.at("id").get<std::string>()) + ")";
    const TestResponse minimal = client->patch("/rest/v1/sample_customers?id=in." + ids + "&is_deleted=eq.false",
                                               {{"is_deleted", true}}, {{"Prefer", "return=minimal"}});
    EXPECT_EQ(minimal.status, 204);
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name LIKE 'bulk update %' AND is_deleted"), 2);
    const TestResponse noPrefer = client->patch("/rest/v1/sample_customers?id=in." + ids, {{"is_deleted", false}});
    EXPECT_EQ(noPrefer.status, 204);
    EXPECT_TRUE(noPrefer.body.isEmpty());
}

TEST_F(RestWriteTest, orOnAWrite)
{
    const json created = insertCustomer(QStringLiteral("or write"));
    const QByteArray id = QByteArray::fromStdString(created.at("id").get<std::string>());
    const TestResponse response = client->patch("/rest/v1/sample_customers?id=eq." + id + "&or=(rank.is.null,rank.neq.5)&select=rank",
                                                {{"rank", 5}}, representation);
    EXPECT_EQ(response.body, R"([{"rank":5}])");
    const TestResponse again = client->patch("/rest/v1/sample_customers?id=eq." + id + "&or=(rank.is.null,rank.neq.5)&select=rank",
                                             {{"rank", 6}}, representation);
    EXPECT_EQ(again.body, "[]");
}

TEST_F(RestWriteTest, deleteAndDeleteReturningAndCascade)
{
    const TestResponse invoice = client->post("/rest/v1/sample_invoices?select=id",
                                              {{"invoice_number", "DEL-1"}}, object);
    ASSERT_EQ(invoice.status, 201) << invoice.body.toStdString();
    const QByteArray id = QByteArray::fromStdString(invoice.json().at("id").get<std::string>());
    ASSERT_EQ(client->post("/rest/v1/sample_invoice_lines", {{{"invoice_id", id.toStdString()}, {"description", "l1"}},
                                                              {{"invoice_id", id.toStdString()}, {"description", "l2"}}})
                  .status,
              201);
    const TestResponse deleted = client->del("/rest/v1/sample_invoices?id=eq." + id + "&select=id", representation);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.json(), json::parse("[{\"id\":\"" + id.toStdString() + "\"}]"));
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
    const TestResponse patched = client->patch("/rest/v1/sample_invoices?id=eq." + id + "&select=*,sample_invoice_lines(description)",
                                               {{"status", "sent"}}, object);
    ASSERT_EQ(patched.status, 200) << patched.body.toStdString();
    EXPECT_EQ(patched.json().at("status"), "sent");
    EXPECT_EQ(patched.json().at("sample_invoice_lines"), json::parse(R"([{"description":"embedded"}])"));

    const TestResponse inserted = client->post("/rest/v1/sample_customers?select=name,sample_label_assignments(label_id,sample_labels(*))",
                                               {{"name", "with empty embed"}}, object);
    EXPECT_EQ(inserted.json(), json::parse(R"({"name":"with empty embed","sample_label_assignments":[]})"));
}

TEST_F(RestWriteTest, unknownColumnInTheBodyIsPgrst204)
{
    const TestResponse response = client->post("/rest/v1/sample_customers", {{"name", "x"}, {"actual_distance", 5}});
    EXPECT_EQ(response.status, 400);
    EXPECT_EQ(response.json(), json::parse(R"({"code":"PGRST204","message":"Could not find the 'actual_distance' column of 'sample_customers' in the schema cache","details":null,"hint":null})"));
}

TEST_F(RestWriteTest, duplicateKeyNamesTheConstraint)
{
    const json body = {{"plate_number", "DUP0001"}};
    ASSERT_EQ(client->post("/rest/v1/sample_trucks", body).status, 201);
    const TestResponse response = client->post("/rest/v1/sample_trucks", body);
    EXPECT_EQ(response.status, 409);
    const json error = response.json();
    EXPECT_EQ(error.at("code"), "23505");
    EXPECT_EQ(error.at("message"), "duplicate key value violates unique constraint \"sample_trucks_company_plate_number_key\"");
    // PostgreSQL withholds the key values from callers under row-level security; the service
    // role, which bypasses it, gets them in details.
    EXPECT_EQ(error.at("details"), nullptr);
    const TestResponse asService = Sample::service()->post(
        "/rest/v1/sample_trucks", {{"plate_number", "DUP0001"}, {"company_id", Sample::companyC.toStdString()}});
    EXPECT_EQ(asService.status, 409);
    EXPECT_EQ(asService.json().at("details"),
              "Key (company_id, plate_number)=(" + Sample::companyC.toStdString() + ", DUP0001) already exists.");
}

TEST_F(RestWriteTest, limitOnUpdateOrDeleteIsRefused)
{
    EXPECT_EQ(client->patch("/rest/v1/sample_customers?rank=eq.1&limit=1", {{"rank", 2}}).status, 400);
    EXPECT_EQ(client->del("/rest/v1/sample_customers?rank=eq.1&limit=1").status, 400);
}

TEST_F(RestWriteTest, jsonValuesAreStoredAsSent)
{
    const json metadata = json::parse(R"({"stops":[{"id":"s1","unknownKey":{"kept":true}}],"n":40.0})");
    const json envelope = R"({"v":"v1","iv":"AAA","ct":"BBB"})";
    const TestResponse response = client->post("/rest/v1/sample_customers?select=metadata,envelope,tags,price",
                                               {{"name", "json"}, {"metadata", metadata}, {"envelope", envelope},
                                                {"tags", {"a", "b,c", "d\"e"}}, {"price", 40.0}},
                                               object);
    ASSERT_EQ(response.status, 201) << response.body.toStdString();
    const json row = response.json();
    EXPECT_EQ(row.at("metadata").at("stops").at(0).at("unknownKey"), json::parse(R"({"kept":true})"));
    EXPECT_EQ(row.at("envelope"), envelope);
    EXPECT_EQ(row.at("tags"), json({"a", "b,c", "d\"e"}));
    EXPECT_NE(response.body.indexOf("\"price\":40.00"), -1);
}

} // namespace
} // namespace quorvane::backend::testing
