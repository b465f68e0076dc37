// record_app_diagnostic: signed-in callers only, one row per event id however often it is
// delivered, only the known keys with identifier-shaped values, and no way back out for clients.
#include "SampleBackend.h"

#include "db/PgConnection.h"

#include <gtest/gtest.h>

namespace quorvane::backend::testing {
namespace {

using nlohmann::json;

// A complete, valid event with no context. It names no user: the stored row takes its user from
// the signed-in caller. Tests copy it and change only the keys they are about.
json event(const char *id)
{
    return {{"id", id},
            {"app", "erp"},
            {"release", "1.4.0+27"},
            {"platform", "windows"},
            {"feature", "transport_reports"},
            {"operation", "generate_transport_report"},
            {"category", "database"},
            {"severity", "error"},
            {"occurred_at", "2025-03-01T10:00:00.123Z"}};
}

// Wraps the event as the procedure's argument p_event and returns the raw answer, so that each
// test judges status and body itself.
TestResponse record(BackendClient &client, const json &event)
{
    return client.post("/rest/v1/rpc/record_app_diagnostic", {{"p_event", event}});
}

// The stored row as JSON, without the server's receipt time; null when there is none.
json storedEvent(const char *id)
{
    // Reads as superuser because clients are refused this table. The receipt time is taken out
    // since it differs on each run and would break the comparison of whole rows.
    const PgResult result = Sample::backend().superuser()->exec(
        QByteArray("SELECT to_jsonb(d) - 'received_at' FROM app_diagnostics d WHERE event_id = '") + id + "'");
    // A missing row gives JSON null, on which at() throws, so a test that reads a column also
    // fails when nothing was stored.
    return result.rows() == 0 ? json() : json::parse(result.text(0, 0).toStdString());
}

TEST(AppDiagnostics, aSignedInCallersEventIsStoredOnceHoweverOftenItIsDelivered)
{
    const char *id = "d1a90000-0000-4000-8000-000000000001";
    auto client = Sample::user(Sample::userNobody);
    // The second delivery must look like the first, 204 with an empty body, so a client may send
    // an event again without handling a duplicate.
    for (int delivery = 0; delivery < 2; ++delivery) {
        const TestResponse response = record(*client, event(id));
        EXPECT_EQ(response.status, 204) << response.body.constData();
        EXPECT_TRUE(response.body.isEmpty());
    }
    // Counted separately because storedEvent reads only the first row and would not show a second
    // one.
    EXPECT_EQ(Sample::countRows(QByteArray("SELECT count(*) FROM app_diagnostics WHERE event_id = '") + id + "'"), 1);
    // The whole row is compared, so a new column in the table needs an entry here. The time sent
    // with Z comes back with +00:00, and the context that was not sent is null.
    EXPECT_EQ(storedEvent(id), json::parse(R"({"user_id":"33333333-0000-4000-8000-000000000000",
        "event_id":"d1a90000-0000-4000-8000-000000000001","app":"erp","release":"1.4.0+27","platform":"windows",
        "feature":"transport_reports","operation":"generate_transport_report","category":"database",
        "severity":"error","occurred_at":"2025-03-01T10:00:00.123+00:00","context":null})"));
}

// A context keeps identifier keys (eight at most) with numbers, booleans and
// time-shaped texts; free text is redacted, and anything but an object stores none.
TEST(AppDiagnostics, aContextKeepsNamedFiguresAndNoFreeText)
{
    auto client = Sample::user(Sample::userNobody);
    const struct
    {
        // An id of its own for each case; a repeated id would count as another delivery of the
        // first event.
        const char *id;
        json context;
        // In the second case "bad key!" goes with its value, while "customer" and "nested" keep
        // their keys and lose only their values. Of the nine keys in the third, k9 is left out. An
        // empty object is stored as null, like the array.
        json stored;
    } cases[] = {
        {"d1a90000-0000-4000-8000-000000000011",
         {{"range_start", "2026-10-31T22:00:00.000Z"}, {"range_end", "2026-11-29T22:00:00.000Z"}, {"work_order_count", 16}},
         {{"range_start", "2026-10-31T22:00:00.000Z"}, {"range_end", "2026-11-29T22:00:00.000Z"}, {"work_order_count", 16}}},
        {"d1a90000-0000-4000-8000-000000000012",
         {{"customer", "Acme Ltd"}, {"bad key!", 1}, {"nested", {{"a", 1}}}, {"late", true}},
         {{"customer", "redacted"}, {"nested", "redacted"}, {"late", true}}},
        {"d1a90000-0000-4000-8000-000000000013",
         {{"k1", 1}, {"k2", 2}, {"k3", 3}, {"k4", 4}, {"k5", 5}, {"k6", 6}, {"k7", 7}, {"k8", 8}, {"k9", 9}},
         {{"k1", 1}, {"k2", 2}, {"k3", 3}, {"k4", 4}, {"k5", 5}, {"k6", 6}, {"k7", 7}, {"k8", 8}}},
        {"d1a90000-0000-4000-8000-000000000014", json::array({"range_start"}), nullptr},
        {"d1a90000-0000-4000-8000-000000000015", json::object(), nullptr},
    };
    for (const auto &c : cases) {
        json sent = event(c.id);
        sent["context"] = c.context;
        // Stops at a refused event, since there would be no row to read the context from.
        ASSERT_EQ(record(*client, sent).status, 204) << c.context.dump();
        EXPECT_EQ(storedEvent(c.id).at("context"), c.stored) << c.context.dump();
    }
}

TEST(AppDiagnostics, onlyTheKnownKeysWithIdentifierValuesAreKept)
{
    const char *id = "d1a90000-0000-4000-8000-000000000002";
    json sent = event(id);
    // The next three keys are unknown to the procedure and vanish without an error; the event is
    // still accepted.
    sent["message"] = "invoice 2025030001 for Acme Ltd failed";
    sent["stack"] = "#0 saveInvoice()";
    sent["details"] = {{"customer", "Acme Ltd"}};
    sent["feature"] = "Acme Ltd";                      // free text
    sent["operation"] = {{"invoice", "2025030001"}};   // not a text at all
    sent["category"] = std::string(65, 'c');            // longer than an identifier
    sent["release"] = "1.4.0; DROP TABLE";
    // An unknown severity becomes "error", not "redacted" as in the other fields.
    sent["severity"] = "critical";
    // A key that is absent is stored as null, which keeps it apart from one whose value was
    // redacted.
    sent.erase("platform");
    auto client = Sample::user(Sample::userNobody);
    ASSERT_EQ(record(*client, sent).status, 204);

    const json stored = storedEvent(id);
    EXPECT_EQ(stored.at("feature"), "redacted");
    EXPECT_EQ(stored.at("operation"), "redacted");
    EXPECT_EQ(stored.at("category"), "redacted");
    EXPECT_EQ(stored.at("release"), "redacted");
    EXPECT_EQ(stored.at("severity"), "error");
    EXPECT_EQ(stored.at("platform"), nullptr);
    // One bad value does not cost the event its good ones.
    EXPECT_EQ(stored.at("app"), "erp");
    // Searches the whole row, so the name would also be found in a column that is not checked
    // above.
    EXPECT_EQ(stored.dump().find("Acme"), std::string::npos) << stored.dump();
}

TEST(AppDiagnostics, anonymousCallersAndMalformedEventsAreRefused)
{
    auto anon = Sample::anon();
    const TestResponse refused = record(*anon, event("d1a90000-0000-4000-8000-000000000003"));
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.json().value("code", ""), "42501");
    // The refusal must also leave no row behind.
    EXPECT_TRUE(storedEvent("d1a90000-0000-4000-8000-000000000003").is_null());

    auto client = Sample::user(Sample::userNobody);
    // The id "x" is only a filler that the next line removes.
    json noId = event("x");
    noId.erase("id");
    const struct
    {
        json event;
        // An event that is no object and one without an id are both 22023; an id that is present
        // but is no uuid fails as 22P02.
        const char *code;
    } malformed[] = {{json::array(), "22023"}, {noId, "22023"}, {event("not-a-uuid"), "22P02"}};
    for (const auto &c : malformed) {
        const TestResponse response = record(*client, c.event);
        EXPECT_EQ(response.status, 400) << c.event.dump();
        EXPECT_EQ(response.json().value("code", ""), c.code) << response.body.constData();
    }
}

// One user's events of a day stop at max-diagnostics-per-day (500 by default): later ones answer
// as stored and are not; another user's count is their own.
TEST(AppDiagnostics, oneUsersEventsOfADayStopAtTheCap)
{
    // The sample's users record nothing else on its day.
    const QByteArray today = "SELECT count(*) FROM app_diagnostics WHERE user_id = '%1'";
    // Works on a copy of the statement, as replace() changes the array it is called on.
    const auto storedToday = [&](const QString &user) {
        return Sample::countRows(QByteArray(today).replace("%1", user.toLatin1()));
    };
    auto client = Sample::user(Sample::userB);
    // Starts from the rows the user already has, so the test does not depend on an empty table.
    const qint64 before = storedToday(Sample::userB);
    ASSERT_LT(before, 500);
    // Runs past the cap: from 0 rows it sends 503 events, n = 0 to 502, and the last three are
    // answered 204 but not stored.
    for (qint64 n = before; n < 503; ++n) {
        // The number is padded to four digits, so n = 7 gives d1ac0007-... and each event has a
        // new id. Repeated ids would be stored once and never reach the cap.
        const QString id = QStringLiteral("d1ac%1-0000-4000-8000-000000000000").arg(n, 4, 10, QLatin1Char('0'));
        const TestResponse response = record(*client, event(id.toLatin1().constData()));
        ASSERT_EQ(response.status, 204) << n << ": " << response.body.constData();
    }
    EXPECT_EQ(storedToday(Sample::userB), 500);
    auto other = Sample::user(Sample::userNobody);
    // Other tests record as this user too, so only the difference is compared.
    const qint64 others = storedToday(Sample::userNobody);
    // The ids above have decimal digits in this place, so ffff cannot meet one of them.
    EXPECT_EQ(record(*other, event("d1acffff-0000-4000-8000-000000000000")).status, 204);
    EXPECT_EQ(storedToday(Sample::userNobody), others + 1);
}

TEST(AppDiagnostics, clientsCanNeitherReadNorWriteTheStoredEvents)
{
    auto client = Sample::user(Sample::userNobody);
    // Stores a row first, so that the read below has something to hide.
    ASSERT_EQ(record(*client, event("d1a90000-0000-4000-8000-000000000004")).status, 204);
    const TestResponse read = client->get("/rest/v1/app_diagnostics?select=*");
    EXPECT_EQ(read.status, 403) << read.body.constData();
    EXPECT_EQ(read.body.indexOf("d1a90000"), -1);
    // A direct insert would go round the procedure that redacts free text, so the table itself
    // must refuse it.
    const TestResponse write = client->post("/rest/v1/app_diagnostics",
                                            {{"user_id", Sample::userNobody.toStdString()},
                                             {"event_id", "d1a90000-0000-4000-8000-000000000005"},
                                             {"severity", "error"},
                                             {"feature", "planted free text"}});
    EXPECT_EQ(write.status, 403) << write.body.constData();
    EXPECT_TRUE(storedEvent("d1a90000-0000-4000-8000-000000000005").is_null());
}

} // namespace
} // namespace quorvane::backend::testing
