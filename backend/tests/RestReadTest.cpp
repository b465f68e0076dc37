// Reads through /rest/v1 against the sample schema, as user A of company A unless a case says
// otherwise: select lists, embeds, filters, logic trees, order, paging, counts and singular
// answers, each compared with the JSON that PostgreSQL renders.
#include "SampleBackend.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <functional>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;
using Headers = BackendClient::Headers;

// Collects one field of each row in the order served, so comparing the result checks the rows,
// their order and their number at once. A row without the key makes at() throw, which fails the
// test, while a null value is kept as null.
json names(const json &rows, const char *key = "name")
{
    json out = json::array();
    for (const auto &row : rows)
        out.push_back(row.at(key));
    return out;
}

struct ReadCase
{
    const char *name;
    // The part after /rest/v1/, already percent-encoded: a blank is %20, a plus sign %2B and a
    // percent sign %25. Nothing is encoded later, so a new case has to escape its own values.
    QByteArray target;
    // Gets the whole answer, status included, so a case can expect 406 or 206 as easily as 200. A
    // check that doesn't look at the status leaves it untested.
    std::function<void(const TestResponse &)> check;
    Headers headers = {};
    // What the case needs of the shared sample rows that another test may have changed.
    std::function<void()> arrange = {};
};

class RestReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(RestReadTest, answers)
{
    const ReadCase &c = GetParam();
    // Calling an empty std::function throws, so cases without preparation are skipped here. The
    // preparation has to run before the request, since it puts back the row that the request is
    // about to read.
    if (c.arrange)
        c.arrange();
    auto client = Sample::user(Sample::userA);
    const TestResponse response = client->get("/rest/v1/" + c.target, c.headers);
    // Adds the served body to the message of a failure inside check, which otherwise would show
    // just the compared values and not, for example, the error the server returned.
    SCOPED_TRACE(response.body.toStdString());
    c.check(response);
}

// Compares order as well as content, so a case that expects several rows needs an order parameter
// in its target. The ASSERT leaves this helper alone on a wrong status: it keeps names() from
// walking an error object, but the calling case goes on with its next line.
void expectRows(const TestResponse &r, const json &expectedNames, const char *key = "name")
{
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(names(r.json(), key), expectedNames);
}

// The expectations lean on the same few rows. Customers by rank are Acme Ltd with 1, Beta Trans
// with 2, Delta 50% off, under_score "quoted" and Gamma without a rank. Invoices are 2025-0001
// (Acme, sent), 2025_0002 (Beta, draft, credit) and 2025-0003 (no customer). Changing a sample row
// can therefore move the result of many cases, including the counts of 5 and 3.
const ReadCase readCases[] = {
    // Select lists
    {"star", "sample_customers?select=*&id=eq.c0000000-0000-4000-8000-000000000001",
     [](const TestResponse &r) {
         ASSERT_EQ(r.status, 200);
         const json row = r.json().at(0);
         EXPECT_EQ(row.at("name"), "Acme Ltd");
         EXPECT_EQ(row.at("tags"), json({"vip", "eu"}));
         // Compared as parsed JSON, where the order of keys and the blanks play no part.
         EXPECT_EQ(row.at("metadata"), json::parse(R"({"a":[1,2],"z":1})"));
         // text envelopes come back byte for byte; numerics keep their scale; instants carry µs
         EXPECT_EQ(row.at("envelope"), R"({"v":"v1","iv":"x","ct":"y"})");
         // Searched in the raw body because parsing would turn 40.00 into the number 40 and lose
         // the two decimals under test.
         EXPECT_NE(r.body.indexOf("\"price\":40.00"), -1);
         EXPECT_EQ(row.at("created_at"), "2025-03-01T10:00:00.123456+00:00");
         EXPECT_EQ(r.header("content-type"), "application/json; charset=utf-8");
         // Positions count from zero and include both ends, so one row is 0-0. The star stands for
         // a total that was not asked for.
         EXPECT_EQ(r.header("content-range"), "0-0/*");
     }},
    {"column list keeps order", "sample_customers?select=rank,name&id=eq.c0000000-0000-4000-8000-000000000002",
     [](const TestResponse &r) {
         ASSERT_EQ(r.status, 200);
         // The raw text is compared on purpose: nlohmann's json sorts object keys, so a parsed
         // comparison would pass even if name came before rank.
         EXPECT_EQ(r.body, R"([{"rank":2,"name":"Beta Trans"}])");
     }},
    {"blanks in the list", "sample_customers?select=id,%20name,%20invoices:sample_invoices(invoice_number)&id=eq.c0000000-0000-4000-8000-000000000002",
     [](const TestResponse &r) {
         ASSERT_EQ(r.status, 200);
         // The blanks stand before a column and before the alias of an embed. Reading the embed
         // under "invoices" shows that the blank did not become part of the alias.
         EXPECT_EQ(r.json().at(0).at("invoices"), json::parse(R"([{"invoice_number":"2025_0002"}])"));
     }},
    {"alias", "sample_customers?select=label:name&id=eq.c0000000-0000-4000-8000-000000000002",
     [](const TestResponse &r) { EXPECT_EQ(r.body, R"([{"label":"Beta Trans"}])"); }},
    {"json index with alias", "sample_trucks?select=plate_number,second_point:route_polyline->1&order=plate_number",
     [](const TestResponse &r) {
         ASSERT_EQ(r.status, 200);
         // The index counts from zero, so ->1 takes the second point. Trucks for which there is no
         // such element stay in the answer with null.
         EXPECT_EQ(r.json(), json::parse(R"([{"plate_number":"CA1234","second_point":[3,4]},
                                              {"plate_number":"CB5678","second_point":null},
                                              {"plate_number":"TR0001","second_point":null}])"));
     }},

    // Embeds
    {"to-many, all columns", "sample_invoices?select=invoice_number,sample_invoice_lines(*)&id=eq.10000000-0000-4000-8000-000000000001",
     [](const TestResponse &r) {
         ASSERT_EQ(r.status, 200);
         EXPECT_EQ(r.json().at(0).at("sample_invoice_lines").size(), 3u);
     }},
    {"to-many empty is []", "sample_invoices?select=invoice_number,sample_invoice_lines(description)&id=eq.10000000-0000-4000-8000-000000000003",
     [](const TestResponse &r) { EXPECT_EQ(r.body, R"([{"invoice_number":"2025-0003","sample_invoice_lines":[]}])"); }},
    {"to-one by table name, null when absent", "sample_invoices?select=invoice_number,sample_customers(name)&order=invoice_number",
     [](const TestResponse &r) {
         // An embed without !inner never removes its parent: the invoice without a customer stays,
         // with null in place of the object. In the expected order the hyphen sorts before the
         // underscore, so 2025-0003 precedes 2025_0002.
         EXPECT_EQ(r.json(), json::parse(R"([{"invoice_number":"2025-0001","sample_customers":{"name":"Acme Ltd"}},
                                              {"invoice_number":"2025-0003","sample_customers":null},
                                              {"invoice_number":"2025_0002","sample_customers":{"name":"Beta Trans"}}])"));
     }},
    {"to-many then to-one through a junction",
     "sample_customers?select=name,sample_label_assignments(label_id,sample_labels(name))&id=eq.c0000000-0000-4000-8000-000000000002",
     [](const TestResponse &r) {
         // The junction row is an array element because a customer can have many, while the label
         // inside it is a plain object because each assignment points to one.
         EXPECT_EQ(r.json(), json::parse(R"([{"name":"Beta Trans","sample_label_assignments":[
             {"label_id":"1a000000-0000-4000-8000-000000000001","sample_labels":{"name":"Priority"}}]}])"));
     }},
    {"two levels of to-one", "sample_invoice_lines?select=description,sample_invoices(invoice_number,sample_customers(name))&description=eq.first",
     [](const TestResponse &r) {
         EXPECT_EQ(r.json(), json::parse(R"([{"description":"first","sample_invoices":{"invoice_number":"2025-0001","sample_customers":{"name":"Acme Ltd"}}}])"));
     }},
    {"hint by constraint name", "sample_trucks?select=plate_number,trailer:sample_trucks!sample_trucks_trailer_id_fkey(plate_number)&id=eq.70000000-0000-4000-8000-000000000001",
     [](const TestResponse &r) { EXPECT_EQ(r.body, R"([{"plate_number":"CA1234","trailer":{"plate_number":"TR0001"}}])"); }},
    {"self-reference hinted by column", "sample_trucks?select=plate_number,trailer:sample_trucks!trailer_id(plate_number)&order=plate_number",
     [](const TestResponse &r) {
         // Both ends of this relation are the same table, so the column in the hint settles which
         // way it is followed: from a truck to its trailer, giving an object or null and not an
         // array.
         EXPECT_EQ(r.json(), json::parse(R"([{"plate_number":"CA1234","trailer":{"plate_number":"TR0001"}},
                                              {"plate_number":"CB5678","trailer":null},{"plate_number":"TR0001","trailer":null}])"));
     }},
    {"alias:fk_column(...)", "sample_trucks?select=plate_number,trailer:trailer_id(plate_number)&id=eq.70000000-0000-4000-8000-000000000001",
     [](const TestResponse &r) { EXPECT_EQ(r.body, R"([{"plate_number":"CA1234","trailer":{"plate_number":"TR0001"}}])"); }},
    {"two FKs to one table, each by column", "sample_transfers?select=note,from:from_customer_id(name),to:sample_customers!to_customer_id(name)",
     [](const TestResponse &r) {
         // Both foreign keys lead to sample_customers, so the table name alone could not tell them
         // apart. The column does, written either in place of the table or as a hint after it.
         EXPECT_EQ(r.json(), json::parse(R"([{"note":"move","from":{"name":"Acme Ltd"},"to":{"name":"Beta Trans"}}])"));
     }},
    {"page of parents with embeds", "sample_invoices?select=invoice_number,sample_customers(name),lines:sample_invoice_lines(description)&order=invoice_number&limit=2&offset=1",
     [](const TestResponse &r) {
         // limit and offset count invoices, not joined rows. Offset 1 skips 2025-0001 with its
         // three lines as one row, and 2025-0003 takes up a place on the page although it has no
         // lines.
         EXPECT_EQ(r.json(), json::parse(R"([{"invoice_number":"2025-0003","sample_customers":null,"lines":[]},
                                              {"invoice_number":"2025_0002","sample_customers":{"name":"Beta Trans"},"lines":[{"description":"credit line"}]}])"));
         EXPECT_EQ(r.header("content-range"), "1-2/*");
     }},
    {"aliased to-many with its own order",
     "sample_invoices?select=invoice_number,lines:sample_invoice_lines(description,sort_order)&id=eq.10000000-0000-4000-8000-000000000001&lines.order=sort_order.asc.nullslast",
     [](const TestResponse &r) {
         // The order parameter addresses the embed by its alias, lines, and sorts inside the array
         // without touching the order of the invoices.
         EXPECT_EQ(names(r.json().at(0).at("lines"), "description"), json({"first", "second", "unsorted"}));
     }},
    {"!inner with a filter on the embed",
     "sample_invoice_lines?select=description,sample_invoices!inner(payment_type)&sample_invoices.payment_type=eq.credit",
     [](const TestResponse &r) {
         // With !inner the filter on the embed also decides which parents remain. The three lines
         // of 2025-0001 disappear altogether; they don't come back with a null invoice.
         EXPECT_EQ(r.json(), json::parse(R"([{"description":"credit line","sample_invoices":{"payment_type":"credit"}}])"));
     }},
    {"!inner to-many keeps only parents with matches",
     "sample_customers?select=name,sample_invoices!inner(invoice_number)&sample_invoices.status=eq.draft",
     [](const TestResponse &r) { expectRows(r, json({"Beta Trans"})); }},
    {"embed in a single-object read",
     "sample_invoices?select=*,sample_invoice_lines(description)&invoice_number=eq.2025_0002",
     [](const TestResponse &r) {
         // With this Accept type the body is the object itself, so fields are read directly and
         // not through at(0). The filter must match exactly one row, otherwise the answer is a
         // 406.
         ASSERT_EQ(r.status, 200);
         EXPECT_EQ(r.json().at("sample_invoice_lines").size(), 1u);
         EXPECT_EQ(r.header("content-type"), "application/vnd.pgrst.object+json; charset=utf-8");
     },
     {{"Accept", "application/vnd.pgrst.object+json"}}},

    // Filters
    {"eq text with blanks", "sample_customers?select=name&name=eq.Beta%20Trans", [](const TestResponse &r) { expectRows(r, json({"Beta Trans"})); }},
    {"eq boolean and neq", "sample_customers?select=name&is_deleted=eq.false&name=neq.Acme%20Ltd&order=name",
     [](const TestResponse &r) { expectRows(r, json({"Beta Trans", "Delta 50% off", "under_score \"quoted\""})); }},
    {"same column twice", "sample_customers?select=name&rank=gte.2&rank=lt.5&order=rank",
     [](const TestResponse &r) { expectRows(r, json({"Beta Trans", "Delta 50% off"})); }},
    {"gt on a number", "sample_customers?select=name&usage_count=gt.4&order=name", [](const TestResponse &r) { expectRows(r, json({"Acme Ltd", "Beta Trans"})); }},
    {"timestamp with Z and milliseconds", "sample_customers?select=name&created_at=lt.2025-03-02T10:00:00.000Z&order=name",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd"})); }},
    {"timestamp with offset, plus escaped", "sample_customers?select=name&created_at=eq.2025-03-01T12:00:00.123456%2B02:00",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd"})); }},
    // Any write to Acme (the procedures' tests touch it) moves its updated_at to that moment; the
    // seeded instant is written back first (only when it moved: the same value written again is
    // touched to now()).
    {"revision round trip of the served text", "sample_customers?select=name&updated_at=eq.2025-03-01T10:00:00.123456%2B00:00",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd"})); }, {},
     [] {
         // IS DISTINCT FROM counts null as a different value, so a row whose updated_at is null
         // would be set as well, where a plain <> would skip it.
         Sample::sql("UPDATE public.sample_customers SET updated_at = '2025-03-01T10:00:00.123456+00' WHERE id = " +
                     Sample::quotedId(Sample::acme) + " AND updated_at IS DISTINCT FROM '2025-03-01T10:00:00.123456+00'");
     }},
    {"zone-less wall time read as UTC", "sample_customers?select=name&created_at=eq.2025-03-02T10:00:00",
     [](const TestResponse &r) { expectRows(r, json({"Beta Trans"})); }},
    {"date range", "sample_invoices?select=invoice_number&due_date=gte.2025-04-01&due_date=lt.2025-04-15",
     [](const TestResponse &r) { expectRows(r, json({"2025-0001"}), "invoice_number"); }},
    {"like with %", "sample_invoices?select=invoice_number&invoice_number=like.2025-%25&order=invoice_number.desc",
     [](const TestResponse &r) { expectRows(r, json({"2025-0003", "2025-0001"}), "invoice_number"); }},
    {"ilike with * and an escaped _", "sample_invoices?select=invoice_number&invoice_number=ilike.*2025%5C_0*",
     [](const TestResponse &r) { expectRows(r, json({"2025_0002"}), "invoice_number"); }},
    {"ilike with an escaped %", "sample_customers?select=name&name=ilike.*50%5C%25*", [](const TestResponse &r) { expectRows(r, json({"Delta 50% off"})); }},
    {"in, bare values", "sample_invoices?select=invoice_number&status=in.(sent,overdue)&order=invoice_number",
     [](const TestResponse &r) { expectRows(r, json({"2025-0001", "2025-0003"}), "invoice_number"); }},
    {"in, quoted values with a comma and a quote",
     "sample_customers?select=name&name=in.(%22Acme%20Ltd%22,%22under_score%20%5C%22quoted%5C%22%22,%22x,y%22)&order=name",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd", "under_score \"quoted\""})); }},
    {"in on uuids", "sample_customers?select=name&id=in.(c0000000-0000-4000-8000-000000000001,c0000000-0000-4000-8000-000000000003)&order=name",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd", "Gamma"})); }},
    {"is.null", "sample_invoices?select=invoice_number&customer_id=is.null", [](const TestResponse &r) { expectRows(r, json({"2025-0003"}), "invoice_number"); }},
    {"not.is.null", "sample_customers?select=name&merged_into_customer_id=not.is.null", [](const TestResponse &r) { expectRows(r, json({"Gamma"})); }},
    {"cs on text[]", "sample_invoices?select=invoice_number&trip_ids=cs.%7Btrip-2%7D", [](const TestResponse &r) { expectRows(r, json({"2025-0001"}), "invoice_number"); }},
    {"filter on a view column", "sample_invoice_totals?select=invoice_number&due_date=gte.2025-04-01&due_date=lt.2025-05-01&order=invoice_number",
     [](const TestResponse &r) { expectRows(r, json({"2025-0001", "2025_0002"}), "invoice_number"); }},

    // Logic trees
    {"or ANDed with other filters", "sample_trucks?select=plate_number&or=(vehicle_type.eq.truck,vehicle_type.is.null)&order=plate_number",
     [](const TestResponse &r) { expectRows(r, json({"CA1234", "CB5678"}), "plate_number"); }},
    {"or with not.is.null", "sample_customers?select=name&or=(is_deleted.eq.false,merged_into_customer_id.not.is.null)&rank=lte.2&order=name",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd", "Beta Trans"})); }},
    {"and inside or: compound keyset",
     "sample_invoices?select=invoice_number&or=(created_at.lt.2025-03-01T10:00:00.123456%2B00:00,and(created_at.eq.2025-03-01T10:00:00.123456%2B00:00,id.lt.10000000-0000-4000-8000-000000000002))",
     [](const TestResponse &r) { expectRows(r, json({"2025-0001"}), "invoice_number"); }},
    {"quoted ilike values", "sample_customers?select=name&or=(name.ilike.%22%25acme%25%22,name.ilike.%22%25beta%25%22)&order=name",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd", "Beta Trans"})); }},
    {"quoted value with escaped quote and comma",
     "sample_customers?select=name&or=(name.eq.%22under_score%20%5C%22quoted%5C%22%22,name.eq.%22a,b)%22)",
     [](const TestResponse &r) { expectRows(r, json({"under_score \"quoted\""})); }},
    {"deep tree", "sample_customers?select=name&or=(and(or(and(name.eq.%22Acme%20Ltd%22,rank.eq.%221%22),and(name.eq.%22Beta%20Trans%22,rank.eq.%222%22)),or(name.ilike.%22%25a%25%22,name.ilike.%22%25zzz%25%22)))&order=name",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd", "Beta Trans"})); }},
    {"top-level and=", "sample_customers?select=name&and=(rank.gte.1,rank.lte.2)&order=name",
     [](const TestResponse &r) { expectRows(r, json({"Acme Ltd", "Beta Trans"})); }},
    {"not.or", "sample_customers?select=name&not.or=(is_deleted.eq.true,rank.gt.1)", [](const TestResponse &r) { expectRows(r, json({"Acme Ltd"})); }},

    // Order and paging
    {"several keys with null placement", "sample_customers?select=name&order=rank.desc.nullslast,name.asc",
     [](const TestResponse &r) { expectRows(r, json({"under_score \"quoted\"", "Delta 50% off", "Beta Trans", "Acme Ltd", "Gamma"})); }},
    {"desc puts nulls first by default", "sample_customers?select=name&order=rank.desc&limit=1", [](const TestResponse &r) { expectRows(r, json({"Gamma"})); }},
    {"nullsfirst", "sample_customers?select=name&order=rank.asc.nullsfirst&limit=2", [](const TestResponse &r) { expectRows(r, json({"Gamma", "Acme Ltd"})); }},
    {"no direction means asc", "sample_customers?select=name&order=rank&limit=2", [](const TestResponse &r) { expectRows(r, json({"Acme Ltd", "Beta Trans"})); }},
    {"limit and offset", "sample_customers?select=name&order=name&offset=1&limit=2",
     [](const TestResponse &r) {
         // By name the rows are Acme Ltd, Beta Trans, Delta 50% off and so on. Offset 1 passes
         // over Acme Ltd and limit 2 takes the next two.
         expectRows(r, json({"Beta Trans", "Delta 50% off"}));
         // The last position is offset plus rows returned minus one: 1 + 2 - 1 = 2.
         EXPECT_EQ(r.header("content-range"), "1-2/*");
     }},
    {"page past the end is 200 []", "sample_customers?select=name&order=name&offset=500&limit=10",
     [](const TestResponse &r) {
         // An offset beyond the data is no error as long as no total was requested: a client that
         // pages until it gets an empty list relies on this.
         EXPECT_EQ(r.status, 200);
         EXPECT_EQ(r.body, "[]");
         // Without rows there is no first or last position, so a star takes the place of the range
         // too.
         EXPECT_EQ(r.header("content-range"), "*/*");
     }},
    {"Range header", "sample_customers?select=name&order=name",
     [](const TestResponse &r) {
         // The header's range includes both ends, so 1-2 means two rows and gives the same page as
         // offset=1&limit=2.
         expectRows(r, json({"Beta Trans", "Delta 50% off"}));
         EXPECT_EQ(r.header("content-range"), "1-2/*");
     },
     {{"Range-Unit", "items"}, {"Range", "1-2"}}},
    {"Range with exact count is partial", "sample_customers?select=name&order=name",
     [](const TestResponse &r) {
         // Two of five rows are served, and with the exact total known the status says that this
         // is a part. The case before it gets 200 for a similar page because it asks for no count.
         EXPECT_EQ(r.status, 206);
         EXPECT_EQ(r.header("content-range"), "0-1/5");
     },
     {{"Range-Unit", "items"}, {"Range", "0-1"}, {"Prefer", "count=exact"}}},
    {"limit=0 with exact count", "sample_invoices?limit=0",
     [](const TestResponse &r) {
         // The count ignores the limit: no row is returned, yet the total covers the three
         // invoices this user can see.
         EXPECT_EQ(r.body, "[]");
         EXPECT_EQ(r.header("content-range"), "*/3");
     },
     {{"Prefer", "count=exact"}}},
    {"count with !inner counts only matching parents",
     "sample_customers?select=name,sample_invoices!inner(id)&sample_invoices.status=eq.sent",
     [](const TestResponse &r) {
         // One customer has a sent invoice, so the total is 1 and not 5. The status stays 200
         // because the page holds the full result.
         EXPECT_EQ(r.status, 200);
         EXPECT_EQ(r.header("content-range"), "0-0/1");
     },
     {{"Prefer", "count=exact"}}},

    // Single object
    {"object: exactly one row", "sample_customers?select=name&id=eq.c0000000-0000-4000-8000-000000000002",
     [](const TestResponse &r) {
         EXPECT_EQ(r.status, 200);
         // The raw body shows that the row is not wrapped in an array.
         EXPECT_EQ(r.body, R"({"name":"Beta Trans"})");
     },
     {{"Accept", "application/vnd.pgrst.object+json"}}},
    {"object: no row is 406 PGRST116", "sample_customers?select=name&id=eq.c0000000-0000-4000-8000-0000000000ff",
     [](const TestResponse &r) {
         // A missing row is an error for a singular read, not an empty answer, and the details
         // give the number of rows found so that a client can tell none from several.
         EXPECT_EQ(r.status, 406);
         EXPECT_EQ(r.json(), json::parse(R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned",
                                             "details":"The result contains 0 rows","hint":null})"));
     },
     {{"Accept", "application/vnd.pgrst.object+json"}}},
    {"object: several rows is 406", "sample_customers?select=name",
     [](const TestResponse &r) {
         EXPECT_EQ(r.status, 406);
         // The same error as for no row; the number in the details is what differs, here the five
         // customers visible to user A.
         EXPECT_EQ(r.json().at("details"), "The result contains 5 rows");
     },
     {{"Accept", "application/vnd.pgrst.object+json"}}},
};

// The index after the name keeps test names distinct even if two case names come out alike, since
// googletest rejects duplicates. Inserting a case in the middle of the table renames those after
// it.
INSTANTIATE_TEST_SUITE_P(Grammar, RestReadTest, ::testing::ValuesIn(readCases),
                         [](const ::testing::TestParamInfo<ReadCase> &info) { return Sample::nameOf(info) + "_" + std::to_string(info.index); });

TEST(RestHead, countsWithoutBody)
{
    auto client = Sample::user(Sample::userA);
    // Two of the three invoices are debit, so the filter has to apply to the count as well. A HEAD
    // answer has no body, which leaves content-range as the place to read the number.
    const TestResponse response = client->request("HEAD", "/rest/v1/sample_invoices?payment_type=eq.debit", {{"Prefer", "count=exact"}});
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.body.isEmpty());
    // No row is sent, hence the star in front; the total still carries the answer.
    EXPECT_EQ(response.header("content-range"), "*/2");
}

TEST(RestHead, countsScopedByRowLevelSecurity)
{
    auto client = Sample::user(Sample::userB);
    const TestResponse response = client->request("HEAD", "/rest/v1/sample_invoices", {{"Prefer", "count=exact"}});
    // The same table gives user A a total of 3. The request has no company filter, so the smaller
    // number comes from the row policies, which must hold for counts as they do for rows.
    EXPECT_EQ(response.header("content-range"), "*/1");
}

TEST(RestRead, connectivityProbeAsAnonAnswersEmpty)
{
    auto client = Sample::anon();
    // The anonymous key is sent as the bearer token. The table has rows, but none that this role
    // may see, and the answer has to be an empty list with 200 and not a refusal, or a client
    // checking the connection would take the server for unreachable.
    client->setBearer(Sample::backend().anonKey());
    const TestResponse response = client->get("/rest/v1/sample_customers?select=id&limit=1");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "[]");
}

TEST(RestRead, backslashesInAnInListMatchExactlyTheirOwnRows)
{
    // Each value becomes an element of an array literal, where a bare backslash escapes the next
    // character: unescaped, "back\slash" would match "backslash" and a trailing one would leave
    // the literal unterminated.
    const QByteArray run = QUuid::createUuid().toString(QUuid::Id128).left(8).toLatin1();
    const QByteArray c = Sample::companyC.toLatin1();
    Sample::sql("INSERT INTO public.sample_customers (company_id, name) VALUES ('" + c + "', E'" + run + "back\\\\slash'), ('" +
                c + "', '" + run + "backslash'), ('" + c + "', E'" + run + "ends\\\\'), ('" + c + "', '" + run + "ends')");
    auto client = Sample::user(Sample::userC);
    // Both forms ask for the same two values. In the bare form %5C is one backslash that stands
    // for itself; inside quotes a backslash escapes, so it takes %5C%5C to mean one.
    const QByteArray forms[] = {
        "in.(" + run + "back%5Cslash," + run + "ends%5C)",                          // bare
        "in.(%22" + run + "back%5C%5Cslash%22,%22" + run + "ends%5C%5C%22)",        // quoted, \\ for one
    };
    for (const QByteArray &form : forms) {
        SCOPED_TRACE(form.toStdString());
        const TestResponse response = client->get("/rest/v1/sample_customers?select=name&order=name&name=" + form);
        ASSERT_EQ(response.status, 200) << response.body.toStdString();
        // Exactly the two rows with a backslash, without their partners. json::array is spelled
        // out so that the outer list is an array, while the inner pairs of braces become objects.
        EXPECT_EQ(response.json(), json::array({{{"name", run.toStdString() + "back\\slash"}},
                                                {{"name", run.toStdString() + "ends\\"}}}));
    }
    // The prefix consists of hexadecimal digits, so it holds no LIKE wildcard and the pattern
    // matches just the rows of this run.
    Sample::sql("DELETE FROM public.sample_customers WHERE name LIKE '" + run + "%'");
}

TEST(RestRead, keepAliveServesManyRequestsOnOneConnection)
{
    auto client = Sample::user(Sample::userA);
    // On a kept connection an answer whose length is wrong spoils the reading of the next one, so
    // such a mistake shows in a later round even if the first request succeeds. ASSERT stops at
    // the first failure.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(client->get("/rest/v1/sample_customers?select=id&limit=1").status, 200);
}

} // namespace
} // namespace quorvane::backend::testing
