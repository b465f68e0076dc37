/*
 * Checks the REST query builder and its execution without a network: what a chain of calls turns
 * into as URL, method, headers and body, and what a scripted answer turns into as JSON, count or
 * exception. The first two tests stop at `buildRequest()`, which sends nothing. The others queue
 * an answer on the scripted HTTP client, run the query to its end with `runTask` and then look at
 * the result and the recorded request. Answers must be queued before the call that uses them.
 */
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/tests/backend/ScriptedHttpClient.h"
#include "testing/RunTask.h"

#include "core/tests/backend/TestPrinters.h"
#include "testing/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvane {
namespace {

using testing::runTask;
using testing::ScriptedHttpClient;

// `http` is shared between the fixture and `client`: the test scripts answers and reads `requests`
// on the same object that the client sends through. It has to be declared before `client`, which
// receives it on construction.
class RestQueryTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedHttpClient> http = std::make_shared<ScriptedHttpClient>();
    BackendClient client{BackendConfig{QUrl("http://127.0.0.1:54321"), "anon-key"}, http, testing::systemClock()};

    // Compares the encoded form on purpose, since a decoded URL would hide whether a blank or a
    // plus sign was escaped. The base address is cut off by its length, so the literal here must
    // stay equal to the one given to `client`.
    static QString target(const BackendRequest& request)
    {
        // Path and query as they go on the wire, without the base address.
        return QString::fromLatin1(request.url.toEncoded()).mid(QStringLiteral("http://127.0.0.1:54321").size());
    }
};

// One row of the URL table. `build` returns the query unsent, so each row can end its chain at the
// step it is about.
struct UrlCase {
    const char* name;
    std::function<RestQuery(BackendClient&)> build;
    const char* expected;
};

TEST_F(RestQueryTest, BuildsTheGrammarAndEncodesEveryValue)
{
    // Microseconds since the epoch: 1740823212 s is 2025-03-01 10:00:12 UTC, and the remaining
    // 123456 µs must survive into the URL as ".123456Z".
    const Instant revision = Instant::fromUtcMicros(1740823212123456LL);
    // Filters keep the order of their calls. Two rows are easy to misread: a range includes both
    // ends, so 1000 to 1999 gives offset=1000 and limit 1999 - 1000 + 1 = 1000; and an array
    // filter wraps its items in braces and quotes the one with a blank, so t1 and "a b" become
    // {t1,"a b"} before encoding.
    const std::vector<UrlCase> cases = {
        {"select, filter, order",
            [](BackendClient& c) {
                // An order key given without a direction is ascending.
                return c.from("trucks").select("id,plate_number").eq("company_id", "C1").order("plate_number");
            },
            "/rest/v1/trucks?select=id,plate_number&company_id=eq.C1&order=plate_number.asc"},
        {"blanks outside quotes dropped, embeds and hints kept",
            [](BackendClient& c) {
                // The blank after the comma is only for the reader of the code and must not reach
                // the server, while the "!trailer_id" hint and the parentheses go out unescaped.
                return c.from("trucks").select("*, trailer:trucks!trailer_id(plate_number)");
            },
            "/rest/v1/trucks?select=*,trailer:trucks!trailer_id(plate_number)"},
        {"URL syntax in values is encoded",
            [](BackendClient& c) { return c.from("addresses").eq("company_name", "A & B+C=100% #1"); },
            "/rest/v1/addresses?company_name=eq.A%20%26%20B%2BC%3D100%25%20%231"},
        {"same column twice, numbers and booleans",
            [](BackendClient& c) {
                // A second filter on the same column is added and must not replace the first: the
                // trip has to be neither completed nor cancelled.
                return c.from("trips").neq("status", "completed").neq("status", "cancelled").eq("snapshot_version", 1).eq("is_deleted", false);
            },
            "/rest/v1/trips?status=neq.completed&status=neq.cancelled&snapshot_version=eq.1&is_deleted=eq.false"},
        {"instants in UTC with microseconds",
            [revision](BackendClient& c) { return c.from("trips").eq("updated_at", revision); },
            "/rest/v1/trips?updated_at=eq.2025-03-01T10:00:12.123456Z"},
        {"in list: bare and quoted values",
            [](BackendClient& c) {
                // A value that contains a delimiter of the list is put in quotes, and quotes and
                // backslashes inside it get a backslash. Percent-encoding comes after that: say
                // "hi" first becomes "say \"hi\"" and then %22say%20%5C%22hi%5C%22%22. The commas
                // between the items stay bare, which keeps them apart from the quoted comma in
                // "b,c".
                return c.from("trips").in("id", {"a", "b,c", "say \"hi\"", "back\\slash", ""});
            },
            "/rest/v1/trips?id=in.(a,%22b,c%22,%22say%20%5C%22hi%5C%22%22,%22back%5C%5Cslash%22,%22%22)"},
        {"is null and not is null",
            [](BackendClient& c) { return c.from("trips").isNull("vehicle_identity_id").notNull("truck_id"); },
            "/rest/v1/trips?vehicle_identity_id=is.null&truck_id=not.is.null"},
        {"like keeps wildcards and escapes",
            [](BackendClient& c) {
                // Both wildcards reach the server: "%" is escaped for the URL as %25 and "*" goes
                // as it is. The C++ literal holds one backslash before the underscore, sent as
                // %5C, so the underscore is matched literally.
                return c.from("trips").like("trip_number", "202503-%").ilike("invoice_number", "*2025\\_0*");
            },
            "/rest/v1/trips?trip_number=like.202503-%25&invoice_number=ilike.*2025%5C_0*"},
        {"array containment",
            [](BackendClient& c) { return c.from("invoices").contains("trip_ids", Json::array({"t1", "a b"})); },
            "/rest/v1/invoices?trip_ids=cs.%7Bt1,%22a%20b%22%7D"},
        {"or with a nested and, values with delimiters quoted",
            [](BackendClient& c) {
                // Inside a group a condition is written column.operator.value instead of
                // column=operator.value, and a nested group gets its name in front of the
                // parentheses. "x)y" and "%a,b%" are quoted because a bare parenthesis or comma
                // would end the value early. The "+" of the time offset has to be %2B, since a
                // plus sign in a query may be read as a blank.
                return c.from("invoices").anyOf({
                    RestCondition::lt("created_at", "2025-03-01T10:00:00.123456+00:00"),
                    RestCondition::all({RestCondition::eq("created_at", "2025-03-01T10:00:00.123456+00:00"),
                        RestCondition::lt("id", "x)y")}),
                    RestCondition::notNull("merged_into_customer_id"),
                    RestCondition::ilike("summary", "%a,b%"),
                });
            },
            "/rest/v1/invoices?or=(created_at.lt.2025-03-01T10:00:00.123456%2B00:00,"
            "and(created_at.eq.2025-03-01T10:00:00.123456%2B00:00,id.lt.%22x)y%22),"
            "merged_into_customer_id.not.is.null,summary.ilike.%22%25a,b%25%22)"},
        {"order keys with null placement and an embed's order",
            [](BackendClient& c) {
                // Keys of the main table are joined into one "order" parameter in call order, so
                // "id" breaks ties of "occurred_at". The key with `inTable` goes into a parameter
                // of its own, prefixed with the embed's alias and not with its table name.
                return c.from("audit_events")
                    .select("*,change_preview:audit_event_changes(field_path)")
                    .order("occurred_at", RestOrder::desc().nullsLast())
                    .order("id", RestOrder::desc().nullsLast())
                    .order("sort_order", RestOrder::asc().nullsLast().inTable("change_preview"))
                    .limit(201);
            },
            "/rest/v1/audit_events?select=*,change_preview:audit_event_changes(field_path)"
            "&order=occurred_at.desc.nullslast,id.desc.nullslast"
            "&change_preview.order=sort_order.asc.nullslast&limit=201"},
        {"range as offset and limit",
            [](BackendClient& c) { return c.from("customers").range(1000, 1999); },
            "/rest/v1/customers?offset=1000&limit=1000"},
        {"procedure with a column subset",
            [](BackendClient& c) {
                // The arguments of a procedure do not appear in the URL; only the column choice
                // does.
                return c.rpc("get_work_order_list_page_v3", {{"p_company_id", "C"}}).select("total_count,client_price");
            },
            "/rest/v1/rpc/get_work_order_list_page_v3?select=total_count,client_price"},
        {"upsert conflict target",
            [](BackendClient& c) {
                // Only the conflict column goes into the URL, and it comes after "select" although
                // `upsert` was called first. How a conflict is resolved is sent in the Prefer
                // header, as the merge row of the next test shows.
                return c.from("trip_gps_snapshots")
                    .upsert(Json::object(), "trip_id", RestResolution::ignoreDuplicates)
                    .select("trip_id");
            },
            "/rest/v1/trip_gps_snapshots?select=trip_id&on_conflict=trip_id"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(target(c.build(client).buildRequest()), QString::fromLatin1(c.expected));
    }
}

TEST_F(RestQueryTest, WritesCarryTheirPreferencesAcceptAndBody)
{
    // `prefer`, `accept` and `body` are compared byte for byte, so the order of the parts in a
    // combined Prefer header counts as well.
    struct Case {
        const char* name;
        std::function<RestQuery(BackendClient&)> build;
        QByteArray method;
        QByteArray prefer;
        QByteArray accept;
        QByteArray body;
    };
    // What changes the headers is the end of the chain: `select` after a write asks for the
    // written rows with return=representation, `single` switches Accept to the one-object type,
    // and a write with neither sends no preference. A procedure is the exception, as `select` adds
    // no preference there, and a call without arguments still sends an empty JSON object as its
    // body. A bulk insert has to keep the order of its rows.
    const std::vector<Case> cases = {
        {"insert one, return it",
            [](BackendClient& c) { return c.from("trips").insert({{"id", "T1"}}).select("*").single(); },
            "POST", "return=representation", "application/vnd.pgrst.object+json", R"({"id":"T1"})"},
        {"insert without select: server default",
            [](BackendClient& c) { return c.from("bank_accounts").insert({{"id", "B"}}); },
            "POST", "", "application/json", R"({"id":"B"})"},
        {"bulk insert keeps order",
            [](BackendClient& c) { return c.from("tacho_daily_records").insert(Json::array({{{"n", 2}}, {{"n", 1}}})); },
            "POST", "", "application/json", R"([{"n":2},{"n":1}])"},
        {"upsert merge, return it",
            [](BackendClient& c) {
                // `select` without columns still asks for the rows back. The return preference
                // comes before the resolution, joined by a comma without a blank.
                return c.from("company_profiles").upsert({{"id", "U"}}, "id").select();
            },
            "POST", "return=representation,resolution=merge-duplicates", "application/json", R"({"id":"U"})"},
        {"update with minimal return",
            [](BackendClient& c) {
                // `returning` states the preference outright, where leaving out `select` would
                // send none and leave the choice to the server.
                return c.from("trips").update({{"k", "v"}}).eq("id", "X").returning(RestReturn::Minimal);
            },
            "PATCH", "return=minimal", "application/json", R"({"k":"v"})"},
        {"delete and return",
            [](BackendClient& c) { return c.from("invoices").remove().eq("id", "X").select("id"); },
            "DELETE", "return=representation", "application/json", ""},
        {"exact count without rows",
            [](BackendClient& c) { return c.from("invoices").eq("company_id", "C").count().head(); },
            "HEAD", "count=exact", "application/json", ""},
        {"procedure: arguments in the body, no return preference",
            [](BackendClient& c) { return c.rpc("is_platform_admin").select("x"); },
            "POST", "", "application/json", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BackendRequest request = c.build(client).buildRequest();
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(request.header("Prefer"), c.prefer);
        EXPECT_EQ(request.header("Accept"), c.accept);
        EXPECT_EQ(request.body, c.body);
        // The content type is tied to the body: the DELETE and HEAD rows have no body and must not
        // announce one.
        EXPECT_EQ(request.header("Content-Type"), c.body.isEmpty() ? QByteArray() : QByteArray("application/json"));
    }
}

TEST_F(RestQueryTest, SendsTheKeysAndReadsCountsAndBodies)
{
    // The total stands after the slash in Content-Range. It is 1234 here although the body has a
    // single row, so a count taken from the rows would be noticed.
    http->answer(206, R"([{"id":"a"}])", {{"Content-Range", "0-0/1234"}});
    const RestResult result = runTask(client.from("trips").select("id").count().limit(1).executeResult());
    EXPECT_EQ(result.data, Json::parse(R"([{"id":"a"}])"));
    EXPECT_EQ(result.count, 1234);
    ASSERT_EQ(http->requests.size(), 1);
    EXPECT_EQ(http->requests[0].header("apikey"), "anon-key");
    // With no signed-in user the anon key serves twice, as the API key and as the bearer token.
    EXPECT_EQ(http->requests[0].header("Authorization"), "Bearer anon-key");

    // An answer without rows has "*" in place of the range, and the total of 17 must be read all
    // the same.
    http->answer(200, {}, {{"Content-Range", "*/17"}});
    EXPECT_EQ(runTask(client.from("workers").countRows()), 17);
    EXPECT_EQ(http->requests.last().method, "HEAD");

    // A success without a body becomes JSON null and is not a decoding error.
    http->answer(204);
    EXPECT_TRUE(runTask(client.rpc("record_app_diagnostic", {{"p_event", Json::object()}}).execute()).is_null());
}

TEST_F(RestQueryTest, SingleAndMaybeSingleFollowTheRowCount)
{
    http->answer(200, "[]");
    EXPECT_TRUE(runTask(client.from("profiles").select("*").eq("id", "U").maybeSingle().execute()).is_null());
    // For a read, `maybeSingle` asks for an ordinary array and leaves the row count to the client:
    // no row gives null, one row is unwrapped, several rows are an error.
    EXPECT_EQ(http->requests.last().header("Accept"), "application/json");

    http->answer(200, R"([{"id":"U"}])");
    EXPECT_EQ(runTask(client.from("profiles").maybeSingle().execute()), Json::parse(R"({"id":"U"})"));

    // The server answers 200 here. The client itself raises the error, with the code and status
    // that the server uses for a failed one-object request, so callers can handle both alike.
    http->answer(200, R"([{"id":"U"},{"id":"V"}])");
    try {
        runTask(client.from("profiles").maybeSingle().execute());
        FAIL() << "several rows must not pass as one";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), "PGRST116");
        EXPECT_EQ(error.httpStatus(), 406);
    }

    // The answer to a one-object request that matched no row. With `single` the server does the
    // counting, and its error is passed on to the caller.
    const QByteArray noRows =
        R"({"code":"PGRST116","message":"JSON object requested, multiple (or no) rows returned","details":"The result contains 0 rows","hint":null})";
    http->answer(406, noRows);
    try {
        runTask(client.from("trips").select("*").eq("id", "X").single().execute());
        FAIL() << "an exact read of no row must fail";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.code(), "PGRST116");
        EXPECT_EQ(error.detailsText(), "The result contains 0 rows");
        // A JSON null for the hint becomes an absent hint.
        EXPECT_FALSE(error.hint().has_value());
    }

    // A guarded write that matched nothing is "none" for an at-most-one write.
    http->answer(406, noRows);
    // This is the same 406 answer that made `single` throw above. A write with `maybeSingle` does
    // request one object, unlike a read, so "no row" arrives as an error and has to be turned into
    // null.
    EXPECT_TRUE(runTask(client.from("trips").update({{"a", 1}}).eq("id", "X").select().maybeSingle().execute()).is_null());
    EXPECT_EQ(http->requests.last().header("Accept"), "application/vnd.pgrst.object+json");
}

TEST_F(RestQueryTest, ErrorAnswersBecomeTypedExceptions)
{
    // `details` is a plain text while `hint` is optional, so a null in the answer shows up
    // differently: as an empty text for the first and as no value for the second.
    struct Case {
        int status;
        QByteArray body;
        QString code;
        QString message;
        QString details;
        std::optional<QString> hint;
    };
    // The first two bodies are error objects whose fields are taken over. The other two have none,
    // so the HTTP status serves as the code: the 503 without a body gets the message "HTTP 503",
    // and the 502 with an HTML page passes the page text on as its message.
    const std::vector<Case> cases = {
        {409,
            R"({"code":"23505","message":"duplicate key value violates unique constraint \"trucks_company_plate_number_key\"","details":"Key (company_id, plate_number)=(c, p) already exists.","hint":null})",
            "23505", "duplicate key value violates unique constraint \"trucks_company_plate_number_key\"",
            "Key (company_id, plate_number)=(c, p) already exists.", std::nullopt},
        {404, R"({"code":"PGRST202","message":"Could not find the function","details":null,"hint":"Perhaps you meant x"})",
            "PGRST202", "Could not find the function", "", QString("Perhaps you meant x")},
        {503, "", "503", "HTTP 503", "", std::nullopt},
        {502, "<html>bad gateway</html>", "502", "<html>bad gateway</html>", "", std::nullopt},
    };
    // The decoded answer and the body left to the caller fail alike.
    const std::vector<std::pair<const char*, std::function<void()>>> reads = {
        {"execute", [&] { runTask(client.from("trucks").select().execute()); }},
        {"executeBody", [&] { runTask(client.from("trucks").select().executeBody()); }},
    };
    for (const auto& [name, read] : reads) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(c.status));
            // Queued inside the inner loop because each read uses up one answer.
            http->answer(c.status, c.body);
            try {
                read();
                // `ADD_FAILURE` records the failure and goes on, so the remaining combinations of
                // read and answer still run; `FAIL` would leave the test here.
                ADD_FAILURE() << "an error answer must throw";
            } catch (const BackendException& error) {
                EXPECT_EQ(error.code(), c.code);
                EXPECT_EQ(error.message(), c.message);
                EXPECT_EQ(error.detailsText(), c.details);
                EXPECT_EQ(error.hint(), c.hint);
                EXPECT_EQ(error.httpStatus(), c.status);
            }
        }
    }
}

TEST_F(RestQueryTest, ABodyLeftToTheCallerDecodesAsTheAnswerWould)
{
    // The 40.0 is the point of this body: it must not turn into 40, neither in the raw bytes nor
    // after decoding and dumping.
    const QByteArray rows = R"([{"id":"a","n":40.0}])";
    http->answer(200, rows);
    const QByteArray body = runTask(client.from("trips").select("id,n").executeBody());
    EXPECT_EQ(body, rows);
    EXPECT_EQ(dumpJson(rest::decodeBody(body, 200)), R"([{"id":"a","n":40.0}])");
    // With status 204 an empty body is a valid answer and decodes to null.
    EXPECT_TRUE(rest::decodeBody(QByteArray(), 204).is_null());
    try {
        // The text breaks off after "id":, so parsing fails. The status passed in is only carried
        // along into the exception, which therefore reports 200 for an answer that succeeded over
        // HTTP but could not be read.
        rest::decodeBody("[{\"id\":", 200);
        ADD_FAILURE() << "a body that is not JSON must fail";
    } catch (const BackendException& error) {
        EXPECT_EQ(error.message(), "The backend answered with a body that is not JSON");
        EXPECT_EQ(error.httpStatus(), 200);
    }
}

} // namespace
} // namespace quorvane
