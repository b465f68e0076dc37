// The answers the server writes from the rows themselves, byte for byte against what PostgreSQL's
// json_agg gives for the same rows: first the writer over a table of statements with the edge
// values of every type it writes, then whole reads through /rest/v1.
#include "SampleBackend.h"

#include "db/PgConnection.h"
#include "rest/RowsJson.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvane::backend::testing {
namespace {

using Headers = BackendClient::Headers;

// The statement runs twice per case, once as it stands and once wrapped as a subquery in FROM, so
// it has to be valid in both places: no trailing semicolon, and the same rows in the same order on
// both runs.
struct WrittenCase
{
    const char *name;
    QByteArray statement;
    // Entries that give only a name and a statement get UTC from this initializer.
    QByteArray timeZone = "UTC"; // the session's, which timestamps with a time zone are shown in
};

// In the VALUES lists a cast on the first row is enough: PostgreSQL resolves one type for the
// whole column, so a bare 'NaN' under 1.2300::numeric is a numeric. Some values sit just past a
// limit: 16777217 is 2^24 + 1, the first whole number a float4 cannot hold, so it is stored as
// 16777216. A worked zone: 10:00:00.25+00 shown in Asia/Kolkata becomes 15:30:00.25 with the
// offset +05:30. The types of the columns count too, because the test gathers them to check which
// types the table covers.
const WrittenCase writtenCases[] = {
    {"texts with quotes, backslashes, control characters and unicode",
     "SELECT * FROM (VALUES (E'a\"b'), (E'back\\\\slash'), (E'\\b\\f\\n\\r\\t'), (E'\\x01\\x1f\\x7f'), (''), ('NULL'),"
     " ('кирилица ✓ 🚚'), (NULL)) AS v(t)"},
    {"varchar, char, name and uuid",
     "SELECT 'x\"y'::varchar(10) AS v, 'ab'::char(4) AS c, 'nm'::name AS n, 'A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11'::uuid AS u,"
     " NULL::uuid AS missing"},
    {"integers at their limits",
     "SELECT (-32768)::int2 AS a, 32767::int2 AS b, (-2147483648)::int4 AS c, 2147483647::int4 AS d,"
     " (-9223372036854775808)::int8 AS e, 9223372036854775807::int8 AS f, 0::int8 AS g"},
    {"floats: shortest texts, exponents, minus zero, NaN and the infinities as strings",
     "SELECT * FROM (VALUES (0.1::float8, 0.1::float4), (1e300, 3.4e38), (1e-300, 1e-37), (-0.0, '-0'), (123456789012345678, 16777217),"
     " ('NaN', 'NaN'), ('Infinity', 'Infinity'), ('-Infinity', '-Infinity'), (1.5e-7, 1.5e-7), (NULL, NULL)) AS v(f8, f4)"},
    {"numerics: trailing zeros, large and small, NaN and the infinities",
     "SELECT * FROM (VALUES ('1.2300'::numeric), ('NaN'), ('Infinity'), ('-Infinity'), (1e40::numeric), (-0.000001), (0)) AS v(n)"},
    {"booleans and nulls", "SELECT * FROM (VALUES (true), (false), (NULL::bool)) AS v(b)"},
    {"json as written, jsonb as the database writes it",
     "SELECT * FROM (VALUES ('{ \"a\" :  [1, 2], \"b\":\"x\\\"y\" }'::json, ' {\"b\": 1, \"a\": [true, null]}'::jsonb),"
     " ('null', '\"s\"'), ('12.50', '12.50'), (E'[\\n1]', '[]'), (NULL, NULL)) AS v(j, jb)"},
    {"dates: leap day, BC, the infinities, five-digit years",
     "SELECT * FROM (VALUES ('2024-02-29'::date), ('0044-03-15 BC'), ('infinity'), ('-infinity'), ('12345-06-07'), (NULL)) AS v(d)"},
    {"timestamps: fractions, BC, the infinities, five-digit years",
     "SELECT * FROM (VALUES ('2024-02-29 23:59:59.999999'::timestamp), ('2024-01-01 00:00:00'), ('0001-01-01 00:00:00 BC'),"
     " ('infinity'), ('-infinity'), ('12345-06-07 08:09:10.5')) AS v(t)"},
    {"timestamps with time zone in UTC",
     "SELECT * FROM (VALUES ('2024-02-29 23:59:59.999999+00'::timestamptz), ('2024-01-01 00:00:00+03'), ('0001-01-01 00:00:00+00 BC'),"
     " ('infinity'), ('-infinity'), ('12345-06-07 08:09:10.5+00')) AS v(t)"},
    {"an offset of hours and minutes", "SELECT '2024-06-01 10:00:00.25+00'::timestamptz AS t, '2024-01-01 10:00+00'::timestamptz AS u",
     "Asia/Kolkata"},
    {"a negative offset with minutes, in and out of summer time",
     "SELECT '2024-06-01 10:00+00'::timestamptz AS summer, '2024-01-01 10:00+00'::timestamptz AS winter", "America/St_Johns"},
    {"whole-hour offsets, in and out of summer time, and BC",
     "SELECT '2024-06-01 10:00+00'::timestamptz AS summer, '2024-01-01 10:00+00'::timestamptz AS winter,"
     " '0100-01-01 10:00+00 BC'::timestamptz AS bc", "Europe/Sofia"},
    {"an offset with seconds (local mean time)", "SELECT '1850-01-01 12:00+00'::timestamptz AS t", "Europe/Sofia"},
    {"arrays of texts: quoting, escapes, empty, nulls inside",
     "SELECT * FROM (VALUES (ARRAY['a\"b', E'c\\\\d', '{x}', 'a,b', ' sp ', '', 'NULL', NULL, 'кир', E'tab\\there']),"
     " ('{}'::text[]), (ARRAY[NULL]::text[]), (NULL)) AS v(a)"},
    {"nested and bounded arrays",
     "SELECT '{{1,2},{3,NULL}}'::int[] AS a, '[0:1]={a,b}'::text[] AS b, '[2:3][1:1]={{1},{2}}'::int[] AS c,"
     " '{}'::int[] AS d, '{{\"x y\",NULL},{\"\",z}}'::text[] AS e"},
    {"arrays of every other kind",
     "SELECT ARRAY[1.5, 'NaN', 'Infinity']::numeric[] AS n, ARRAY['Infinity', 0.1, NULL]::float8[] AS f8,"
     " ARRAY[1.25, '-Infinity']::float4[] AS f4, ARRAY[1, -2]::int2[] AS i2, ARRAY[9223372036854775807]::int8[] AS i8,"
     " ARRAY[1, 2]::int4[] AS i4, ARRAY[true, NULL, false]::bool[] AS b,"
     " ARRAY['2024-01-01', '0044-01-01 BC', 'infinity']::date[] AS d,"
     " ARRAY['2024-01-01 10:00+02', 'infinity', NULL]::timestamptz[] AS tz, ARRAY['2024-01-01 10:00:00.5']::timestamp[] AS ts,"
     " ARRAY['{\"a\": \"b\\\"c\"}', '[]', 'null']::jsonb[] AS jb, ARRAY['{ \"a\":1 }', '2']::json[] AS j,"
     " ARRAY['a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11']::uuid[] AS u, ARRAY['x y', 'z']::varchar[] AS v,"
     " ARRAY['ab']::char(3)[] AS c, ARRAY['nm']::name[] AS nm"},
    {"arrays of timestamps with time zone away from UTC",
     "SELECT ARRAY['2024-01-01 10:00+00', '1850-01-01 12:00+00', '0100-01-01 10:00+00 BC']::timestamptz[] AS tz", "Europe/Sofia"},
    {"column names that need escaping, and a name twice",
     "SELECT 1 AS \"a\"\"b\", 2 AS \"back\\slash\", 3 AS \"кир\", 4 AS \"tab\there\", 5 AS a, 6 AS a"},
    {"no rows", "SELECT 1 AS a WHERE false"},
    {"many rows of several columns",
     "SELECT i, md5(i::text) AS t, i % 3 = 0 AS b, CASE WHEN i % 5 = 0 THEN NULL ELSE i * 0.5 END AS n,"
     " ARRAY[i, i + 1] AS a, json_build_object('i', i) AS j FROM generate_series(1, 300) AS i"},
};

// The helpers and the tests share this one session, so a time zone set through setTimeZone governs
// both the rows handed to the writer and the aggregate they are compared with.
class RowsJsonTest : public ::testing::Test
{
protected:
    // gtest constructs the fixture anew for every test, so this call is made once per test and the
    // pointer is released when that test ends.
    std::unique_ptr<PgConnection> db = Sample::backend().superuser();

    // Uses set_config because SET takes no bound parameters, while a function argument can be one.
    // The final false makes the setting last for the session; with true it would end with the
    // statement's own transaction and the next query would not see it.
    void setTimeZone(const QByteArray &zone)
    {
        PgParams params;
        db->exec("SELECT set_config('TimeZone', " + params.add(zone) + ", false)", params);
    }
    // Naming the subquery's alias as a value passes the whole row to json_agg, which turns column
    // names into keys and keeps a repeated name twice. Over no rows json_agg yields NULL, hence
    // the coalesce to '[]'. The cast to text gives the exact bytes, including the comma, space,
    // newline and space that json_agg puts between rows, so a caller's comparison covers white
    // space as well.
    QByteArray aggregated(const QByteArray &statement)
    {
        return db->exec("SELECT coalesce(json_agg(\"_r\"), '[]')::text FROM (" + statement + ") AS \"_r\"").bytes(0, 0);
    }
};

// Works in two stages: the loop compares the writer with the aggregate and collects the type of
// every column it met, then the catalog is asked which types the tables use, and those the writer
// accepts must be among the collected ones.
TEST_F(RowsJsonTest, writesWhatTheDatabaseAggregateWrites)
{
    // Filled across all the cases and read only after the loop.
    std::set<PgParams::Oid> written;
    for (const WrittenCase &c : writtenCases) {
        SCOPED_TRACE(c.name);
        // Has to come before both queries of the case: the text of a timestamptz is made by the
        // session's zone at the time the query runs.
        setTimeZone(c.timeZone);
        const PgResult rows = db->exec(c.statement);
        // Types come from the result's description and not from its values, so a case without rows
        // still contributes its columns.
        for (int column = 0; column < rows.columns(); ++column)
            written.insert(rows.type(column));
        // The writer sees only result texts, so it has to be told whether dates in them are in ISO
        // form.
        const std::optional<QByteArray> answer = rest::rowsAsJson(rows, db->dateStyleIso());
        // Ends the test on an empty optional, since the next line dereferences it.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->toStdString(), aggregated(c.statement).toStdString());
    }
    setTimeZone("UTC");

    // Every type that the product's and the sample's tables use and that the server writes
    // itself has its edge values above.
    const PgResult used = db->exec(
        "SELECT DISTINCT a.atttypid::int8, format_type(a.atttypid, NULL) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid"
        " JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', 'p')"
        " AND a.attnum > 0 AND NOT a.attisdropped");
    // Keeps the loop below from passing by having nothing to check. The query skips system columns
    // (attnum of zero or less) and dropped ones, which no longer have a type.
    ASSERT_GT(used.rows(), 5);
    for (int row = 0; row < used.rows(); ++row) {
        // The statement casts the oid to int8, which holds the full unsigned 32-bit range, before
        // it is read as an integer and narrowed back.
        const auto type = PgParams::Oid(used.toInt(row, 0));
        // Types the writer refuses need no case. An array type has an oid of its own, so a text[]
        // column is not covered by the text cases: text is 25 and text[] is 1009.
        if (rest::writesAsJson(type)) {
            EXPECT_TRUE(written.count(type)) << "no case of " << used.text(row, 1).toStdString();
        }
    }
}

// An empty optional is how the writer declines. It declines the result as a whole: the statement
// with the plain integer "ok" beside an interval array is refused although the first column alone
// could be written.
TEST_F(RowsJsonTest, leavesOtherTypesAndOtherDateStylesToTheDatabase)
{
    // The quoted "char" in the last statement is PostgreSQL's one-byte internal type, distinct
    // from the char(n) that the writer does accept.
    for (const char *statement : {"SELECT '1 day'::interval AS v", "SELECT '10:00'::time AS v", "SELECT '10:00+02'::timetz AS v",
             "SELECT ROW(1, 'a') AS v", "SELECT '[1,2)'::int4range AS v", "SELECT '10.0.0.1'::inet AS v",
             "SELECT '\\x00ff'::bytea AS v", "SELECT 1 AS ok, ARRAY['1 day'::interval] AS v", "SELECT 'x'::\"char\" AS v"}) {
        SCOPED_TRACE(statement);
        EXPECT_FALSE(rest::rowsAsJson(db->exec(statement)).has_value());
    }
    // The text of dates follows DateStyle; json's form does not.
    const PgResult dated = db->exec("SELECT '2024-02-29'::date AS d");
    // The same result is refused only because the flag says the style is not ISO. With DateStyle
    // 'SQL, DMY' the text would be 29/02/2024, while json needs 2024-02-29.
    EXPECT_FALSE(rest::rowsAsJson(dated, false).has_value());
    // The flag matters only when a column depends on it: an integer and a text are still written.
    EXPECT_TRUE(rest::rowsAsJson(db->exec("SELECT 1 AS n, 'x'::text AS t"), false).has_value());
}

// Whole reads through the server: every table of the schema with a one-column key, as the
// service role (past row-level security, as the superuser's statement sees them), against the
// database's aggregate of the same rows in the same order; and a work order of edge values
// read as its company's user, as a list and as one object.
TEST_F(RowsJsonTest, readsThroughTheServerAnswerAsTheAggregate)
{
    const QString id = Sample::newId();
    // The literals pass through two levels of escaping, C++ and then PostgreSQL's E'' strings: the
    // trip number ends up stored as T-"1 followed by one backslash. The row goes in before the
    // tables are read, so the sweep below may meet it too, and it is deleted at the end of the
    // test.
    Sample::sql("INSERT INTO public.trips (id, company_id, trip_number, customer_name, activities, pricing_configuration,"
                " total_distance, total_duration, tags, assigned_users, created_at, estimated_completion, goods, fuel_cost,"
                " driver_earnings, additional_comments) VALUES (" + Sample::quotedId(id) + ", " + Sample::quotedId(Sample::companyA) +
                ", E'T-\"1\\\\', E'name \"q\" \\\\ \\n\\t\\x01 кир 🚚', '[{\"a\": \"b\\\"c\"}, []]', NULL, 'NaN', 9223372036854775807,"
                " ARRAY['a\"b', NULL, ''], '{}', '0100-01-01 10:00:00.5+00 BC', 'infinity', 'null', '-Infinity', 1e-7, '')");

    std::unique_ptr<BackendClient> service = Sample::service();
    // Takes ordinary tables only, and leaves out composite keys because the reads below order by a
    // single column that must be unique. PostgreSQL arrays start at 1, so conkey[1] is the sole
    // key column.
    const PgResult tables = db->exec(
        "SELECT c.relname, a.attname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
        " JOIN pg_constraint k ON k.conrelid = c.oid AND k.contype = 'p' AND cardinality(k.conkey) = 1"
        " JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.conkey[1]"
        " WHERE n.nspname = 'public' AND c.relkind = 'r' ORDER BY c.relname");
    ASSERT_GT(tables.rows(), 5);
    int withRows = 0;
    for (int row = 0; row < tables.rows(); ++row) {
        const QByteArray table = tables.bytes(row, 0);
        const QByteArray key = tables.bytes(row, 1);
        SCOPED_TRACE(table.toStdString());
        // Ordering by the primary key fixes both the sequence and which 200 rows fall under the
        // limit; without it the server and the direct statement could pick different rows.
        const TestResponse response = service->get("/rest/v1/" + table + "?select=*&order=" + key + ".asc&limit=200");
        ASSERT_EQ(response.status, 200) << response.body.toStdString();
        // The ORDER BY and LIMIT sit inside the subquery, so json_agg receives rows already cut
        // and sorted. Names are quoted here because they are spliced into SQL.
        const QByteArray expected = aggregated("SELECT * FROM public." + quoteIdentifier(table) + " ORDER BY " +
                                               quoteIdentifier(key) + " ASC LIMIT 200");
        EXPECT_EQ(response.body.toStdString(), expected.toStdString());
        // Adds 1 for a table that had rows. Two equal "[]" answers say little about the writer, so
        // the check after the loop asks for at least three tables with content.
        withRows += expected != "[]";
    }
    EXPECT_GE(withRows, 3);

    auto user = Sample::user(Sample::userA);
    // Kept without a semicolon because it is wrapped twice below, by json_agg for the list and by
    // row_to_json for the single object.
    const QByteArray row = "SELECT * FROM public.trips WHERE id = " + Sample::quotedId(id);
    const TestResponse list = user->get("/rest/v1/trips?select=*&id=eq." + id.toLatin1());
    ASSERT_EQ(list.status, 200) << list.body.toStdString();
    EXPECT_EQ(list.body.toStdString(), aggregated(row).toStdString());
    // This Accept value asks for the bare object instead of a list of one, so the expected text
    // comes from row_to_json and has no brackets.
    const TestResponse one = user->get("/rest/v1/trips?id=eq." + id.toLatin1(), {{"Accept", "application/vnd.pgrst.object+json"}});
    ASSERT_EQ(one.status, 200) << one.body.toStdString();
    EXPECT_EQ(one.body.toStdString(), db->exec("SELECT row_to_json(\"_r\")::text FROM (" + row + ") AS \"_r\"").bytes(0, 0).toStdString());
    // Chosen columns under other names, and a json element.
    const TestResponse some = user->get("/rest/v1/trips?select=number:trip_number,tags,first:activities->0&id=eq." + id.toLatin1());
    ASSERT_EQ(some.status, 200) << some.body.toStdString();
    // The aliases in the statement supply the keys number, tags and first, in the order of the
    // select. For the inserted row, element 0 of activities is the object {"a": "b\"c"}.
    EXPECT_EQ(some.body.toStdString(),
              aggregated("SELECT trip_number AS number, tags, activities -> 0 AS first FROM public.trips WHERE id = " +
                         Sample::quotedId(id)).toStdString());
    Sample::sql("DELETE FROM public.trips WHERE id = " + Sample::quotedId(id));
}

// Reads that embed other relations, written by the server with each parent's list of child rows
// beside the same read answered by the database's aggregate (asked with an exact count), byte for
// byte: lists in the middle of the select and alone, ordered, filtered, empty, beside a to-one
// embed, with embeds of their own, two lists, pages, an inner embed, one object, and a user
// under row-level security.
struct EmbeddedCase
{
    const char *name;
    // Path and query string after /rest/v1/, sent as written.
    QByteArray target;
    const char *userId = nullptr; // none: the service role
    // Asks for one object through the Accept header, so the target's filter has to match exactly
    // one parent.
    bool singular = false;
};

// Orders and filters on an embedded list are addressed by its alias when it has one (lines.order)
// and otherwise by the relation's name (sample_invoice_lines.order).
const EmbeddedCase embeddedCases[] = {
    {"every column with every line", "sample_invoices?select=*,sample_invoice_lines(*)&order=invoice_number"},
    {"a list between columns, ordered and filtered, under another name",
     "sample_invoices?select=invoice_number,lines:sample_invoice_lines(description,sort_order),status"
     "&lines.order=sort_order.desc.nullsfirst&lines.sort_order=not.is.null&order=invoice_number"},
    {"the list alone", "sample_invoices?select=sample_invoice_lines(description)&order=invoice_number.desc"},
    {"beside a to-one embed, its rows with an embed of their own",
     "sample_invoices?select=invoice_number,sample_customers(name),sample_invoice_lines(description,sample_invoices(invoice_number))"
     "&order=invoice_number"},
    {"two lists", "sample_customers?select=name,sample_invoices(invoice_number),sample_label_assignments(label_id)&order=name"},
    {"a page of parents", "sample_invoices?select=invoice_number,sample_invoice_lines(description)&order=invoice_number&limit=2&offset=1"},
    {"parents in no order", "sample_invoices?select=id,sample_invoice_lines(description)&sample_invoice_lines.order=description"},
    {"an inner embed", "sample_customers?select=name,sample_invoices!inner(invoice_number)&order=name"},
    {"one object", "sample_invoices?select=*,sample_invoice_lines(description)&invoice_number=eq.2025_0002", nullptr, true},
    {"a user's rows", "sample_customers?select=name,sample_invoices(invoice_number,sample_invoice_lines(vehicle))&order=name",
     "11111111-0000-4000-8000-00000000000a"},
};

// Sends the same target twice with the same client; the only difference between the two requests
// is the Prefer header, so any difference in the bodies comes from the way the answer was made.
TEST_F(RowsJsonTest, embeddedListsAnswerAsTheAggregate)
{
    for (const EmbeddedCase &c : embeddedCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<BackendClient> client = c.userId ? Sample::user(QString::fromLatin1(c.userId)) : Sample::service();
        Headers headers;
        if (c.singular)
            headers.append(std::pair<QByteArray, QByteArray>("Accept", "application/vnd.pgrst.object+json"));
        // Sent before the Prefer header is appended; the order of these lines is what makes this
        // the read without a count.
        const TestResponse written = client->get("/rest/v1/" + c.target, headers);
        // The count also changes the part of Content-Range after the slash, which is why only the
        // part before it is compared. For the page with offset=1 and limit=2, two parents returned
        // give 1-2 on both sides, however many child rows were joined to them.
        headers.append(std::pair<QByteArray, QByteArray>("Prefer", "count=exact"));
        const TestResponse aggregated = client->get("/rest/v1/" + c.target, headers);
        ASSERT_EQ(written.status, 200) << written.body.toStdString();
        // 206 with the count of a page.
        ASSERT_TRUE(aggregated.status == 200 || aggregated.status == 206) << aggregated.body.toStdString();
        // An empty list on both sides would match without testing any embedding.
        EXPECT_NE(written.body, "[]");
        EXPECT_EQ(written.body.toStdString(), aggregated.body.toStdString());
        // The range names the parents, not the joined rows.
        EXPECT_EQ(written.header("content-range").split('/').front(), aggregated.header("content-range").split('/').front());
    }
}

// A column whose type changes while the server runs: the kept statement of the rows fails once
// on its connection and the read is answered by the aggregate's statement, then by rows again.
TEST_F(RowsJsonTest, aColumnAlteredUnderAKeptStatementStillAnswers)
{
    // The server reads as service_role, which needs the grant to select from a table it does not
    // own.
    Sample::sql("CREATE TABLE public.shape_probe (id int PRIMARY KEY, a int); INSERT INTO public.shape_probe VALUES (1, 7);"
                " GRANT SELECT ON public.shape_probe TO service_role");
    std::unique_ptr<BackendClient> service = Sample::service();
    // Makes the server learn of the new table before the first read of it.
    ASSERT_EQ(service->request("POST", "/_standin/schema/reload", {{"Content-Type", "application/json"}}, "{}").status, 200);
    const QByteArray target = "/rest/v1/shape_probe?select=*&order=id.asc";
    // Reads repeatedly so that the statement is already in use on the server's side when the
    // column changes.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(service->get(target).body, R"([{"id":1,"a":7}])");
    // A prepared statement whose result type changes is rejected by PostgreSQL when it is run
    // again, and int to numeric is such a change. The schema is deliberately not reloaded here, so
    // the reads below meet the change unannounced. The value 7.5 could not come from an int
    // column.
    Sample::sql("ALTER TABLE public.shape_probe ALTER a TYPE numeric; UPDATE public.shape_probe SET a = 7.5");
    // The first read can hit the stale statement and the later ones show that reading goes on
    // normally. The checks inside do not stop the test, so the table is still dropped after a
    // failure.
    for (int i = 0; i < 3; ++i) {
        const TestResponse response = service->get(target);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, R"([{"id":1,"a":7.5}])");
    }
    // Dropped before the reload, so that the server's picture of the schema no longer holds the
    // table.
    Sample::sql("DROP TABLE public.shape_probe");
    EXPECT_EQ(service->request("POST", "/_standin/schema/reload", {{"Content-Type", "application/json"}}, "{}").status, 200);
}

} // namespace
} // namespace quorvane::backend::testing
