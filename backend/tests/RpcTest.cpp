// Procedures through POST /rest/v1/rpc/<name>: named arguments, defaults, argument types,
// every result shape, select= on results, and the errors the client falls back on.
#include "SampleBackend.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;

// One row of the table below: a call made as user A and what must come back. The arguments become
// the JSON request body.
struct RpcCase
{
    const char *name;
    // The procedure name, with a query string if the case needs one, as in
    // sample_customers_page?select=name,rank; the test only puts the path in front.
    QByteArray target;
    json arguments;
    int status;
    // The test calls this without looking whether it is set, and an empty std::function throws, so
    // a new row has to supply one.
    std::function<void(const TestResponse &)> check;
};

class RpcShapeTest : public ::testing::TestWithParam<RpcCase>
{
};

// The status is an EXPECT, so a wrong status still lets the body check run and both show up in one
// report. The trace is set once the response exists and stays in scope for failures raised inside
// the check.
TEST_P(RpcShapeTest, answers)
{
    const RpcCase &c = GetParam();
    auto client = Sample::user(Sample::userA);
    const TestResponse response = client->post("/rest/v1/rpc/" + c.target, c.arguments);
    SCOPED_TRACE(response.body.toStdString());
    EXPECT_EQ(response.status, c.status);
    c.check(response);
}

// nlohmann reads a braced list of pairs that start with a string as an object, so {{"p_a", 1}} is
// sent as {"p_a":1}. A call without arguments uses json::object() because plain {} would be null.
// Checks on r.body pin the exact bytes, while checks on r.json() ignore spacing and key order.
// Sending p_a 1 alone yields 11, so the default of p_b counts as 10.
const RpcCase rpcCases[] = {
    {"scalar", "sample_add", {{"p_a", 1}, {"p_b", 2}}, 200, [](const TestResponse &r) { EXPECT_EQ(r.body, "3"); }},
    {"default argument left out", "sample_add", {{"p_a", 1}}, 200, [](const TestResponse &r) { EXPECT_EQ(r.body, "11"); }},
    {"numbers given as strings are cast", "sample_add", {{"p_a", "4"}, {"p_b", "5"}}, 200, [](const TestResponse &r) { EXPECT_EQ(r.body, "9"); }},
    {"no arguments, JSON object result", "sample_whoami", json::object(), 200,
     [](const TestResponse &r) {
         const json body = r.json();
         // The id in the caller's token has to come out again inside the procedure, and the
         // company below is the one the seed's membership row gives that user.
         EXPECT_EQ(body.at("uid"), Sample::userA.toStdString());
         EXPECT_EQ(body.at("role"), "authenticated");
         EXPECT_EQ(body.at("db_role"), "authenticated");
         EXPECT_EQ(body.at("company"), Sample::companyA.toStdString());
     }},
    {"scalar uuid", "sample_company_id", json::object(), 200,
     [](const TestResponse &r) { EXPECT_EQ(r.body, "\"" + Sample::companyA.toUtf8() + "\""); }},
    {"void answers 204", "sample_touch", {{"p_customer_id", Sample::acme.toStdString()}}, 204,
     [](const TestResponse &r) { EXPECT_TRUE(r.body.isEmpty()); }},
    {"set of rows", "sample_customers_page", {{"p_limit", 2}}, 200,
     [](const TestResponse &r) {
         const json rows = r.json();
         // This has to be an ASSERT: rows is const, and indexing a const nlohmann array past its
         // end is undefined. It leaves only the lambda, which is enough to skip the reads below.
         // Company A has five customers, so two rows show that p_limit took effect.
         ASSERT_EQ(rows.size(), 2u);
         EXPECT_EQ(rows[0].at("name"), "Acme Ltd");
         EXPECT_TRUE(rows[0].contains("tags"));
     }},
    {"set of rows with a text[] argument", "sample_customers_page", {{"p_names", {"Gamma", "Beta Trans"}}}, 200,
     [](const TestResponse &r) { EXPECT_EQ(r.json().size(), 2u); }},
    {"empty set is []", "sample_customers_page", {{"p_names", json::array()}}, 200, [](const TestResponse &r) { EXPECT_EQ(r.body, "[]"); }},
    {"select= on a set result", "sample_customers_page?select=name,rank", {{"p_limit", 1}}, 200,
     [](const TestResponse &r) { EXPECT_EQ(r.body, R"([{"name":"Acme Ltd","rank":1}])"); }},
    {"filters and order on a set result", "sample_customers_page?select=name&rank=lte.2&order=name.desc", json::object(), 200,
     [](const TestResponse &r) { EXPECT_EQ(r.json(), json::parse(R"([{"name":"Beta Trans"},{"name":"Acme Ltd"}])")); }},
    {"table result", "sample_customer_summary", {{"p_customer_id", Sample::beta.toStdString()}}, 200,
     [](const TestResponse &r) {
         // Comparison of JSON values respects their type, so total_count must arrive as the number
         // 1; the string "1" would fail.
         EXPECT_EQ(r.json(), json::parse("[{\"id\":\"" + Sample::beta.toStdString() + "\",\"name\":\"Beta Trans\",\"total_count\":1}]"));
     }},
    {"one table row is an object", "sample_customer_row?select=name", {{"p_customer_id", Sample::beta.toStdString()}}, 200,
     [](const TestResponse &r) { EXPECT_EQ(r.body, R"({"name":"Beta Trans"})"); }},
    {"set of scalars", "sample_names", json::object(), 200,
     [](const TestResponse &r) { EXPECT_EQ(r.json(), json({"Acme Ltd", "Beta Trans", "Delta 50% off", "Gamma", "under_score \"quoted\""})); }},
    {"json, arrays, dates, instants and numerics", "sample_echo",
     {{"p_payload", {{"items", {{{"a", 1}}, {{"b", json::array()}}}}}},
      {"p_ids", {"x", "y,z", "q\"uote"}},
      {"p_day", "2025-03-01"},
      {"p_at", "2025-03-01T10:00:00.5Z"},
      {"p_amount", 40.0}},
     200,
     [](const TestResponse &r) {
         const json body = r.json();
         EXPECT_EQ(body.at("payload"), json::parse(R"({"items":[{"a":1},{"b":[]}]})"));
         // The ids hold a comma and a double quote, both special in a PostgreSQL array literal. If
         // "y,z" were split, four elements would come back instead of three.
         EXPECT_EQ(body.at("ids"), json({"x", "y,z", "q\"uote"}));
         EXPECT_EQ(body.at("count"), 3);
         EXPECT_EQ(body.at("day"), "2025-03-01");
         // The instant goes in with Z and comes out with a numeric offset, and its fraction stays
         // .5 without padding zeros.
         EXPECT_EQ(body.at("at"), "2025-03-01T10:00:00.5+00:00");
         EXPECT_EQ(body.at("amount"), 40.0);
     }},
    {"unknown procedure", "sample_missing_procedure", {{"p_company_id", "x"}, {"p_limit", 1}}, 404,
     [](const TestResponse &r) {
         EXPECT_EQ(r.json().at("code"), "PGRST202");
         // The message lists the names of the arguments sent, without their values. nlohmann
         // objects keep keys sorted, so p_company_id precedes p_limit whatever order the case is
         // written in.
         EXPECT_EQ(r.json().at("message"),
                   "Could not find the function public.sample_missing_procedure(p_company_id, p_limit) in the schema cache");
     }},
    {"argument set that matches nothing", "sample_add", {{"p_a", 1}, {"p_c", 2}}, 404,
     [](const TestResponse &r) { EXPECT_EQ(r.json().at("code"), "PGRST202"); }},
    {"required argument missing", "sample_add", {{"p_b", 1}}, 404, [](const TestResponse &r) { EXPECT_EQ(r.json().at("code"), "PGRST202"); }},
    {"business refusal with a message code", "sample_raise", {{"p_code", "P0001"}, {"p_message", "saved_route_save_first"}}, 400,
     [](const TestResponse &r) {
         // The whole object is compared, so a missing or an additional key fails too. Code and
         // message are the two arguments sent; details and hint come from the procedure.
         EXPECT_EQ(r.json(), json::parse(R"({"code":"P0001","message":"saved_route_save_first","details":"sample detail","hint":"sample hint"})"));
     }},
    {"invalid argument value", "sample_customer_row", {{"p_customer_id", "not-a-uuid"}}, 400,
     [](const TestResponse &r) { EXPECT_EQ(r.json().at("code"), "22P02"); }},
};

// Descriptions become test names, and GoogleTest rejects duplicates, so two of them must not
// differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Shapes, RpcShapeTest, ::testing::ValuesIn(rpcCases),
                         Sample::nameOf<RpcCase>);

TEST(Rpc, aFailingProcedureLeavesNothingBehind)
{
    auto client = Sample::user(Sample::userC);
    const TestResponse response = client->post("/rest/v1/rpc/sample_write_then_fail", {{"p_name", "left behind?"}});
    EXPECT_EQ(response.status, 400);
    // The 400 alone would not show that the insert was rolled back. Counting as superuser finds a
    // surviving row whichever company it belongs to; the name must match the argument above.
    EXPECT_EQ(Sample::countRows("SELECT count(*) FROM sample_customers WHERE name = 'left behind?'"), 0);
}

TEST(Rpc, emptyBodyMeansNoArguments)
{
    auto client = Sample::user(Sample::userA);
    // No body is passed at all, unlike the table's case for this procedure, which posts an empty
    // object; both must give the same answer.
    const TestResponse response = client->request("POST", "/rest/v1/rpc/sample_company_id", {{"Content-Type", "application/json"}});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "\"" + Sample::companyA.toUtf8() + "\"");
}

TEST(Rpc, anonymousCallerSeesNoCompany)
{
    auto client = Sample::anon();
    // A null result is the JSON text null with a body, in contrast to the empty body of a void
    // procedure.
    EXPECT_EQ(client->post("/rest/v1/rpc/sample_company_id", json::object()).body, "null");
}

TEST(Rpc, onlyPostCallsProcedures)
{
    auto client = Sample::user(Sample::userA);
    // The procedure exists and needs no arguments, so the 405 can only be about the method.
    EXPECT_EQ(client->get("/rest/v1/rpc/sample_names").status, 405);
}

} // namespace
} // namespace quorvane::backend::testing
