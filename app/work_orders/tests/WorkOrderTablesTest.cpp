// The work-order tables and procedures against the real local backend, as the REST clients of
// two companies see them: isolation, server-drawn numbers under concurrent writers, the revision
// check, invoice completion, route prices and comment templates.

#include "core/tests/auth/AccountTestBackend.h"
#include "harness/BackendClient.h"
#include "core/models/RecordJson.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <thread>

namespace quorvane {
namespace {

using backend::testing::BackendClient;
using backend::testing::TestResponse;
using nlohmann::json;

// Without this header an insert or a patch answers with a status and no body. Tests that read rows
// back pass it; tests that expect a bare 204 leave it out.
const BackendClient::Headers kReturnRow{{"Prefer", "return=representation"}};

// Gives each test two newly created companies with one member apiece. The number tests rely on
// that: a company that already held work orders this month would not start at 00001.
class WorkOrderTablesTest : public ::testing::Test {
protected:
    // Owns its client, so a Member can be moved but not copied. The ids are kept as QString and
    // turned into std::string wherever they go into JSON.
    struct Member {
        QString companyId;
        QString userId;
        std::unique_ptr<BackendClient> client;
    };

    // The user has to exist before the membership names him and before a token is made for him.
    // Called again with a company that already has a member, it yields a colleague in the same
    // company, which is how the tests tell rules about persons from rules about companies.
    Member member(const QString& companyId)
    {
        Member m;
        m.companyId = companyId;
        m.userId = seed.createUser(testing::uniqueEmail(u"trips"_qs), testing::kTestPassword);
        seed.addMember(companyId, m.userId, u"member"_qs);
        m.client = userClient(m.userId);
        return m;
    }

    // The token belongs to one user, so who is calling is decided by the client a test picks and
    // not by anything in the request body.
    static std::unique_ptr<BackendClient> userClient(const QString& userId)
    {
        auto client = std::make_unique<BackendClient>(testing::accountBackend());
        client->setBearer(testing::accountBackend().userToken(userId));
        return client;
    }

    // Asks for every column, so the values filled in by the server can be checked as well. A
    // refused insert records a failure and yields a null json instead of ending the test, which is
    // why some callers assert is_object() before they read keys.
    static json insertTrip(BackendClient& client, json row)
    {
        const TestResponse answer = client.post("/rest/v1/trips?select=*", row, kReturnRow);
        EXPECT_EQ(answer.status, 201) << answer.body.constData();
        const json rows = answer.json();
        return rows.is_array() && !rows.empty() ? rows[0] : json();
    }

    // The month is taken in Sofia time, not UTC, because the drawn numbers are compared with it.
    // At 22:30 UTC on 31 January it is already 00:30 on 1 February in Sofia, so the prefix is that
    // of February, for example "202602-".
    static QString monthPrefix()
    {
        const QDateTime sofia = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Sofia"));
        return sofia.toString(u"yyyyMM"_qs) + u'-';
    }

    void SetUp() override
    {
        seed.clearFaults();
        a = member(seed.createCompany(u"Trips A"_qs));
        b = member(seed.createCompany(u"Trips B"_qs));
    }
    void TearDown() override { seed.clearFaults(); }

    testing::AccountSeed seed;
    Member a;
    Member b;
};

// Company a stores a customer and a work order, then b tries every path to them. Reads and
// filtered writes answer with an empty list, because the row simply does not match for b; writes
// that name a's company or customer are refused with 42501, insufficient privilege.
TEST_F(WorkOrderTablesTest, AnotherCompanyNeitherReadsCountsChangesNorPointsAtTheRows)
{
    // Called on the spot so that the result can be const. The status check is an EXPECT because
    // ASSERT macros return void and cannot stand in a lambda that returns a value.
    const json customer = [&] {
        const TestResponse r = a.client->post("/rest/v1/customers?select=id", {{"name", "Acme"}}, kReturnRow);
        EXPECT_EQ(r.status, 201) << r.body.constData();
        return r.json()[0];
    }();
    // Names b's user as the author on purpose; the checks below expect the caller's id in its
    // place.
    const json trip = insertTrip(*a.client, {{"truck_plate_number", "{\"v\":1}"}, {"customer_id", customer["id"]},
                                             {"activities", json::array()}, {"created_by", b.userId.toStdString()}});
    ASSERT_TRUE(trip.is_object());
    EXPECT_EQ(trip["company_id"], a.companyId.toStdString());
    EXPECT_EQ(trip["created_by"], a.userId.toStdString()) << "the author is the caller, not what was written";
    EXPECT_EQ(trip["last_modified_by"], a.userId.toStdString());
    const QByteArray byId = "/rest/v1/trips?id=eq." + QByteArray::fromStdString(trip["id"].get<std::string>());

    EXPECT_EQ(b.client->get("/rest/v1/trips?select=id").json(), json::array());
    EXPECT_EQ(b.client->get("/rest/v1/trips_dashboard?select=id").json(), json::array());
    // An exact count could give away how many rows exist even when none are returned. The total is
    // the part of Content-Range after the slash, so "/0" means that b counts nothing.
    const TestResponse count = b.client->request("HEAD", "/rest/v1/trips?select=*", {{"Prefer", "count=exact"}});
    EXPECT_TRUE(count.header("content-range").endsWith("/0")) << count.header("content-range").constData();
    // A patch or delete that matches no row is no error. Only the returned representation, an
    // empty list, shows that nothing was touched.
    EXPECT_EQ(b.client->patch(byId + "&select=id", {{"status", "cancelled"}}, kReturnRow).json(), json::array());
    EXPECT_EQ(b.client->del(byId, kReturnRow).json(), json::array());
    // Read back as a, to prove that neither the patch nor the delete got through. The insert named
    // no status, so "active" is also what a new work order starts with.
    EXPECT_EQ(a.client->get(byId + "&select=status").json(), json::array({{{"status", "active"}}}));

    // Writing into the other company, or pointing at its customer, is refused.
    EXPECT_EQ(b.client->post("/rest/v1/trips", {{"company_id", a.companyId.toStdString()}, {"truck_plate_number", ""}}).json()["code"],
        "42501");
    // This row names no company, so the reference to a's customer alone has to bring the refusal.
    EXPECT_EQ(b.client->post("/rest/v1/trips", {{"customer_id", customer["id"]}, {"truck_plate_number", ""}}).json()["code"],
        "42501");
}

// The sender is kept inside the JSON settings, here under the camel-case key. A caller may name
// himself or leave the stored sender alone; he may not put another person there.
TEST_F(WorkOrderTablesTest, NotificationSenderIsTheCallerOrUnchanged)
{
    const json settings = {{"enabled", true}, {"emailSenderUserId", a.userId.toStdString()}};
    const json trip = insertTrip(*a.client, {{"truck_plate_number", ""}, {"arrival_geofence_settings", settings}});
    const QByteArray byId = "/rest/v1/trips?id=eq." + QByteArray::fromStdString(trip["id"].get<std::string>());

    // A member of the same company, so the refusals below cannot come from the isolation between
    // companies.
    Member colleague = member(a.companyId);
    // A colleague saves the work order with the sender as it was: allowed.
    EXPECT_EQ(colleague.client->patch(byId, {{"status", "in_progress"}, {"arrival_geofence_settings", settings}}).status, 204);
    // Naming someone else as the sender is not.
    const json other = {{"enabled", true}, {"emailSenderUserId", a.userId.toStdString()}};
    // The stored sender is compared setting by setting. Here a is already the sender for arrivals,
    // but the predictive_eta_settings were never written, so naming a there counts as a new
    // sender.
    EXPECT_EQ(colleague.client->patch(byId, {{"predictive_eta_settings", other}}).json()["code"], "42501");
    // An insert has no earlier value to leave unchanged, so the very settings that passed in the
    // patch above are refused here.
    EXPECT_EQ(colleague.client->post("/rest/v1/trips", {{"truck_plate_number", ""}, {"arrival_geofence_settings", settings}})
                  .json()["code"],
        "42501");
    // The colleague's status patch is the one change that went through after the insert, so the
    // row names him as its last editor.
    EXPECT_EQ(a.client->get(byId + "&select=last_modified_by").json()[0]["last_modified_by"], colleague.userId.toStdString());
}

// The same rule on the settings as the application stores them: its records write snake-case keys.
TEST_F(WorkOrderTablesTest, StoredNotificationSenderIsTheCallerOrUnchanged)
{
    // Built by the application's own record and passed on through its text, so the test sends the
    // keys that records::toJson() writes and not a hand-made copy of them.
    const auto arrival = [](const QString& sender) {
        TripArrivalGeofenceSettings settings;
        settings.enabled = true;
        settings.emailNotification = true;
        settings.emailSenderUserId = sender;
        return json::parse(records::toJson(settings).dump());
    };
    const auto eta = [](const QString& sender) {
        TripPredictiveEtaSettings settings;
        settings.enabled = true;
        settings.emailNotification = true;
        settings.emailSenderUserId = sender;
        return json::parse(records::toJson(settings).dump());
    };
    // Guards the cases below: if the record wrote another key, they would send settings without a
    // recognisable sender and prove nothing.
    ASSERT_EQ(arrival(a.userId)["email_sender_user_id"], a.userId.toStdString());
    const json trip = insertTrip(*a.client, {{"truck_plate_number", ""}, {"arrival_geofence_settings", arrival(a.userId)}});
    const QByteArray byId = "/rest/v1/trips?id=eq." + QByteArray::fromStdString(trip["id"].get<std::string>());

    Member colleague = member(a.companyId);
    // A status of 0 marks a case that must be refused; then the error code is compared instead of
    // the status.
    struct Case {
        const char* what;
        json row;
        int status;
        const char* code;
    };
    // The cases run in order against one row and build on each other. The second stores the
    // colleague as the sender of the predictive settings, so in the third a is neither the caller
    // nor the sender already stored.
    const Case cases[] = {
        {"the sender as it was", {{"status", "in_progress"}, {"arrival_geofence_settings", arrival(a.userId)}}, 204, ""},
        {"the colleague names himself", {{"predictive_eta_settings", eta(colleague.userId)}}, 204, ""},
        {"the colleague names another member", {{"predictive_eta_settings", eta(a.userId)}}, 0, "42501"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TestResponse response = colleague.client->patch(byId, c.row);
        if (c.status)
            EXPECT_EQ(response.status, c.status) << response.body.constData();
        else
            EXPECT_EQ(response.json()["code"], c.code) << response.body.constData();
    }
    EXPECT_EQ(colleague.client->post("/rest/v1/trips", {{"truck_plate_number", ""}, {"arrival_geofence_settings", arrival(a.userId)}})
                  .json()["code"],
        "42501");
}

// A plate key written through trips_dashboard is read back through trips, so both names lead to
// the same row. A write of the status through the dashboard is refused, although the same user may
// change it through trips.
TEST_F(WorkOrderTablesTest, DashboardRelationTakesOnlyThePlateKey)
{
    const json trip = insertTrip(*a.client, {{"truck_plate_number", "{\"envelope\":1}"}});
    // Holds just the query part, because it is appended to the paths of both relations.
    const QByteArray byId = "?id=eq." + QByteArray::fromStdString(trip["id"].get<std::string>());
    EXPECT_EQ(a.client->patch("/rest/v1/trips_dashboard" + byId, {{"truck_plate_dashboard_key", "CB1234AB"}}).status, 204);
    EXPECT_EQ(a.client->get("/rest/v1/trips" + byId + "&select=truck_plate_dashboard_key").json()[0]["truck_plate_dashboard_key"],
        "CB1234AB");
    EXPECT_EQ(a.client->patch("/rest/v1/trips_dashboard" + byId, {{"status", "cancelled"}}).json()["code"], "42501");
}

// Eight threads insert at once and must get 00001 to 00008 between them, in any order. The steps
// after that depend on those eight numbers being used up.
TEST_F(WorkOrderTablesTest, EightConcurrentWritersDrawDistinctNumbersWithoutGapAndRollbackUsesNone)
{
    const QString prefix = monthPrefix();
    constexpr int kWriters = 8;
    // Sized before the threads start and never resized, so each thread can write its own slot
    // without a lock. A failed insert leaves its slot empty, which makes the comparison of the
    // sets fail.
    std::vector<std::string> numbers(kWriters);
    std::vector<std::thread> writers;
    // Fetched once before the threads start; each thread then builds a client of its own.
    const QByteArray token = testing::accountBackend().userToken(a.userId);
    const auto& harness = testing::accountBackend();
    for (int i = 0; i < kWriters; ++i) {
        writers.emplace_back([&, i] {
            BackendClient client(harness);
            client.setBearer(token);
            const TestResponse r = client.post("/rest/v1/trips?select=trip_number", {{"truck_plate_number", ""}}, kReturnRow);
            if (r.status == 201)
                numbers[i] = r.json()[0]["trip_number"].get<std::string>();
        });
    }
    for (auto& writer : writers)
        writer.join();
    // Sets, because the order in which the writers finish is not fixed. A number drawn twice would
    // collapse into one entry and a gap would bring in a number that is not expected, so equality
    // proves both distinctness and no gap.
    QSet<QString> drawn;
    for (const auto& number : numbers)
        drawn.insert(QString::fromStdString(number));
    QSet<QString> expected;
    // Five digits padded with zeros: i = 1 gives the prefix followed by 00001, i = 8 gives 00008.
    for (int i = 1; i <= kWriters; ++i)
        expected.insert(prefix + QString::number(i).rightJustified(5, u'0'));
    EXPECT_EQ(drawn, expected);

    // A statement that fails after drawing a number rolls it back with its rows.
    const TestResponse failed = a.client->post("/rest/v1/trips",
        json::array({{{"truck_plate_number", ""}}, {{"truck_plate_number", nullptr}}}));
    // Of the two rows sent, the first is valid and the second has a null plate, so the whole
    // statement fails. The division reduces the status to its class, as in 400 / 100 = 4.
    EXPECT_EQ(failed.status / 100, 4) << failed.body.constData();
    // 00008 was the last number drawn, so 00009 shows that the failed statement left no gap.
    EXPECT_EQ(insertTrip(*a.client, {{"truck_plate_number", ""}})["trip_number"], (prefix + u"00009"_qs).toStdString());

    // Another company numbers on its own.
    EXPECT_EQ(insertTrip(*b.client, {{"truck_plate_number", ""}})["trip_number"], (prefix + u"00001"_qs).toStdString());
}

// A number typed by hand moves the server's count on when its ending is numeric; an ending such as
// ABC is stored but does not disturb it.
TEST_F(WorkOrderTablesTest, TypedNumbersCountAsIntegersAndClashByConstraint)
{
    const QString prefix = monthPrefix();
    insertTrip(*a.client, {{"truck_plate_number", ""}, {"trip_number", (prefix + u"99999"_qs).toStdString()}});
    insertTrip(*a.client, {{"truck_plate_number", ""}, {"trip_number", (prefix + u"ABC"_qs).toStdString()}});
    // The count goes on from 99999 and grows to six digits instead of wrapping or being cut.
    EXPECT_EQ(insertTrip(*a.client, {{"truck_plate_number", ""}})["trip_number"], (prefix + u"100000"_qs).toStdString());
    // The second draw is the telling one. Compared as text, "99999" sorts after "100000", so a
    // maximum over text would give 100000 again; compared as integers it gives 100001.
    EXPECT_EQ(insertTrip(*a.client, {{"truck_plate_number", ""}})["trip_number"], (prefix + u"100001"_qs).toStdString());

    const TestResponse clash = a.client->post("/rest/v1/trips",
        {{"truck_plate_number", ""}, {"trip_number", (prefix + u"99999"_qs).toStdString()}});
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(clash.json()["code"], "23505");
    // The constraint's name is part of what is checked, since it tells a clash of numbers from
    // other unique violations, which carry the same code 23505.
    EXPECT_NE(clash.json()["message"].get<std::string>().find("trips_company_trip_number_unique"), std::string::npos);
    // The same number in another company is no clash.
    EXPECT_EQ(b.client->post("/rest/v1/trips", {{"truck_plate_number", ""}, {"trip_number", (prefix + u"99999"_qs).toStdString()}})
                  .status,
        201);
}

// The revision check is a filter on updated_at: a writer sends the time he read, and the patch
// matches only while the row still carries it.
TEST_F(WorkOrderTablesTest, RevisionFilterLetsOneOfTwoWritersThroughAndKeepsWrittenTimes)
{
    const json trip = insertTrip(*a.client, {{"truck_plate_number", ""}});
    const std::string revision = trip["updated_at"];
    // The timestamp has to be encoded, because a plus sign in its zone offset would be read as a
    // space in a query string and the filter would then not match.
    const QByteArray filter = "/rest/v1/trips?select=updated_at&id=eq." + QByteArray::fromStdString(trip["id"].get<std::string>()) +
                              "&updated_at=eq." + BackendClient::encode(QString::fromStdString(revision));
    Member colleague = member(a.companyId);
    // This write sets updated_at itself, so the revision both writers read is gone afterwards. The
    // colleague's patch with the same filter then matches no row and gets an empty list, not an
    // error.
    const json first = a.client->patch(filter, {{"status", "in_progress"}, {"updated_at", "2026-12-17T10:11:12.123456Z"}},
                                       kReturnRow).json();
    const json second = colleague.client->patch(filter, {{"status", "cancelled"}}, kReturnRow).json();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(second, json::array());
    // Looks just for the seconds and microseconds, because the zone may be written differently in
    // the answer. Microseconds cut to milliseconds would fail here.
    EXPECT_NE(first[0]["updated_at"].get<std::string>().find("12.123456"), std::string::npos) << first.dump();
}

TEST_F(WorkOrderTablesTest, InvoiceCompletionMarksEveryStopAndRefusesAnotherCompany)
{
    // One open stop and one completed earlier with its own time, so the test sees both what
    // completion fills in and what it must leave alone.
    const json stops = json::array({
        {{"type", "loading"}, {"address", "Sofia"}, {"isCompleted", false}, {"routePointsToNext", json::array()}},
        {{"type", "unloading"}, {"address", "Varna"}, {"isCompleted", true}, {"completed_at", "2026-12-01T08:00:00.000Z"}},
    });
    const json trip = insertTrip(*a.client, {{"truck_plate_number", ""}, {"activities", stops}});
    // Same company and same stops, but not named in the call; its status is checked at the end.
    const json other = insertTrip(*a.client, {{"truck_plate_number", ""}, {"activities", stops}});
    // The second entry is no id at all. One row in the answer shows that it is passed over without
    // failing the call.
    const json call = {{"p_company_id", a.companyId.toStdString()}, {"p_trip_ids", json::array({trip["id"], "not-an-id"})}};

    // The body is the one that succeeds for a right after this, so the refusal depends on the
    // caller alone.
    EXPECT_EQ(b.client->post("/rest/v1/rpc/complete_invoice_work_orders", call).json()["code"], "42501");
    const TestResponse done = a.client->post("/rest/v1/rpc/complete_invoice_work_orders", call);
    ASSERT_EQ(done.status, 200) << done.body.constData();
    const json rows = done.json();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["id"], trip["id"]);
    EXPECT_EQ(rows[0]["status"], "completed");
    ASSERT_EQ(rows[0]["activities"].size(), 2u);
    const json& first = rows[0]["activities"][0];
    // Completion adds its two fields to the stop and keeps the rest, including keys such as
    // routePointsToNext.
    EXPECT_EQ(first["isCompleted"], true);
    EXPECT_TRUE(first["completed_at"].is_string());
    EXPECT_EQ(first["address"], "Sofia");
    EXPECT_EQ(first["routePointsToNext"], json::array());
    // A stop that was already completed keeps its earlier time and is not stamped again.
    EXPECT_EQ(rows[0]["activities"][1]["completed_at"], "2026-12-01T08:00:00.000Z");
    EXPECT_EQ(a.client->get("/rest/v1/trips?select=status&id=eq." + QByteArray::fromStdString(other["id"].get<std::string>()))
                  .json()[0]["status"],
        "active");
}

TEST_F(WorkOrderTablesTest, RoutePricesStayInTheCompanyAndNameTheRecorder)
{
    const json customer = a.client->post("/rest/v1/customers?select=id", {{"name", "Acme"}}, kReturnRow).json()[0];
    // Names b's user as the recorder, which the server replaces with the caller. The row names a's
    // customer but no company, and b is refused with this same body further down.
    const json row = {{"customer_id", customer["id"]}, {"counterparty_role", "carrier"}, {"origin_address", "Sofia"},
        {"destination_address", "Varna"}, {"route_addresses", json::array({"Sofia", "Varna"})}, {"price", 450.5},
        {"currency", "EUR"}, {"pricing_type", "rateBased"}, {"user_id", b.userId.toStdString()}};
    const TestResponse stored = a.client->post("/rest/v1/route_price_history?select=*", row, kReturnRow);
    ASSERT_EQ(stored.status, 201) << stored.body.constData();
    EXPECT_EQ(stored.json()[0]["user_id"], a.userId.toStdString());
    EXPECT_EQ(stored.json()[0]["route_addresses"], json::array({"Sofia", "Varna"}));
    EXPECT_EQ(b.client->get("/rest/v1/route_price_history?select=id").json(), json::array());
    EXPECT_EQ(b.client->post("/rest/v1/route_price_history", row).json()["code"], "42501");
    // Differs from the stored row in the role alone, so the check violation 23514 can be put down
    // to "broker".
    json badRole = row;
    badRole["counterparty_role"] = "broker";
    EXPECT_EQ(a.client->post("/rest/v1/route_price_history", badRole).json()["code"], "23514");
}

TEST_F(WorkOrderTablesTest, CommentTemplatesServerFieldsOwnersAndAtomicUse)
{
    // Mixes fields the writer decides with fields he does not: the count, the favourite mark, the
    // author and the creation time are sent with values that must not survive.
    const json written = {{"name", "ADR"}, {"content", "<p>Hazard</p>"}, {"category", "dangerousGoods"}, {"is_default", true},
        {"company_id", a.companyId.toStdString()}, {"usage_count", 99}, {"is_favorite", true},
        {"created_by", b.userId.toStdString()}, {"created_at", "2000-01-01T00:00:00Z"}};
    const TestResponse stored = a.client->post("/rest/v1/comment_templates?select=*", written, kReturnRow);
    ASSERT_EQ(stored.status, 201) << stored.body.constData();
    const json tpl = stored.json()[0];
    EXPECT_EQ(tpl["usage_count"], 0);
    EXPECT_EQ(tpl["is_favorite"], false);
    EXPECT_EQ(tpl["created_by"], a.userId.toStdString());
    // The exact time is unknown to the test, so it is enough that the year sent was not kept.
    EXPECT_NE(tpl["created_at"].get<std::string>().substr(0, 4), "2000");

    // A colleague sees the company's template; the other company does not.
    Member colleague = member(a.companyId);
    EXPECT_EQ(colleague.client->get("/rest/v1/comment_templates?select=id").json().size(), 1u);
    EXPECT_EQ(b.client->get("/rest/v1/comment_templates?select=id").json(), json::array());
    const json call = {{"template_id", tpl["id"]}};
    // Counting a use of a template b cannot see is answered with success. That it had no effect
    // shows below, where the count is 4 and not 5.
    EXPECT_EQ(b.client->post("/rest/v1/rpc/increment_template_usage", call).status / 100, 2);

    // Counting uses is atomic and is no change: the default template stays the one edited last.
    std::vector<std::thread> users;
    // Four clients count at the same moment. If the count were read and then written back, two of
    // them could both read 1 and both write 2, and a use would be lost.
    const QByteArray token = testing::accountBackend().userToken(colleague.userId);
    const auto& harness = testing::accountBackend();
    for (int i = 0; i < 4; ++i)
        users.emplace_back([&] {
            BackendClient client(harness);
            client.setBearer(token);
            client.post("/rest/v1/rpc/increment_template_usage", call);
        });
    for (auto& user : users)
        user.join();
    const json after = a.client->get("/rest/v1/comment_templates?select=usage_count,updated_at").json()[0];
    EXPECT_EQ(after["usage_count"], 4);
    // Compared with the value from the insert: had counting touched updated_at, a much used
    // template would pass for a recently edited one.
    EXPECT_EQ(after["updated_at"], tpl["updated_at"]);

    // A template without a company is its author's alone.
    const TestResponse own = colleague.client->post("/rest/v1/comment_templates?select=company_id,created_by",
        {{"name", "Mine"}, {"content", "x"}}, kReturnRow);
    ASSERT_EQ(own.status, 201) << own.body.constData();
    EXPECT_TRUE(own.json()[0]["company_id"].is_null());
    // Even a colleague in the same company does not see it: a gets ADR alone, while its author
    // gets both.
    EXPECT_EQ(a.client->get("/rest/v1/comment_templates?select=name").json(), json::array({{{"name", "ADR"}}}));
    EXPECT_EQ(colleague.client->get("/rest/v1/comment_templates?select=name&order=name").json().size(), 2u);
}

// Work orders, route prices and templates leave a trail in their company only; an envelope and
// the plain plate key never reach it, a use of a template is no event, an own template none.
TEST_F(WorkOrderTablesTest, WorkOrdersRoutePricesAndTemplatesJoinTheAuditTrail)
{
    const char* envelope = R"({"v":1,"iv":"AAAAAAAAAAAAAAAA","ct":"c2VjcmV0"})";
    const json trip = insertTrip(*a.client, {{"trip_number", "AUD-1"}, {"customer_name", envelope},
        {"truck_plate_number", envelope}, {"truck_plate_dashboard_key", "CB1234AB"}, {"status", "active"}});
    ASSERT_TRUE(trip.is_object());
    ASSERT_EQ(a.client->patch(("/rest/v1/trips?id=eq." + trip["id"].get<std::string>()).c_str(), {{"status", "completed"}}).status / 100, 2);
    const json customer = a.client->post("/rest/v1/customers?select=id", {{"name", "Acme"}}, kReturnRow).json()[0];
    a.client->post("/rest/v1/route_price_history", {{"customer_id", customer["id"]}, {"origin_address", "Sofia"},
        {"destination_address", "Varna"}, {"price", 450.5}});
    const json tpl = a.client->post("/rest/v1/comment_templates?select=id", {{"name", "ADR"}, {"content", "x"},
        {"company_id", a.companyId.toStdString()}}, kReturnRow).json()[0];
    a.client->post("/rest/v1/rpc/increment_template_usage", {{"template_id", tpl["id"]}});
    a.client->post("/rest/v1/comment_templates", {{"name", "Mine"}, {"content", "x"}});

    // Each event carries its changes as pairs of field path and new value in sort order. The
    // checks below go by position, so the order by time, and by type for equal times, is needed.
    json events = seed.rows(u"select entity_type, action, target_label, parent_entity_type, "
                                  "(select json_agg(json_build_array(c.field_path, c.new_value) order by c.sort_order) "
                                  " from public.audit_event_changes c where c.event_id = e.id) as changes "
                                  "from public.audit_events e where e.company_id = $1 and e.feature = 'work_orders' "
                                  "order by e.occurred_at, e.entity_type"_qs,
        json::array({a.companyId.toStdString()}));
    // Four events: the work order created and updated, the route price and the company's template.
    // The counted use and the template without a company add none, and an ASSERT is used because
    // the checks below index into the list.
    ASSERT_EQ(events.size(), 4u) << events.dump();
    for (json& event : events) {
        // The changes may arrive as JSON text instead of an array; parsing brings both to one
        // form.
        if (event["changes"].is_string())
            event["changes"] = json::parse(event["changes"].get<std::string>());
    }
    EXPECT_EQ(events[0]["entity_type"], "trip");
    EXPECT_EQ(events[0]["action"], "create");
    EXPECT_EQ(events[0]["target_label"], "AUD-1");
    for (const json& change : events[0]["changes"]) {
        const std::string field = change[0];
        // These fields are recorded as changed, but with a marker in place of the new value.
        if (field == "customer_name" || field == "truck_plate_number" || field == "truck_plate_dashboard_key") {
            EXPECT_EQ(change[1], json({{"redacted", true}})) << field;
        }
    }
    // The loop above would also pass if the field were missing from the changes, so its presence
    // is checked separately.
    EXPECT_NE(events[0]["changes"].dump().find("truck_plate_dashboard_key"), std::string::npos);
    EXPECT_EQ(events[0]["changes"].dump().find("CB1234AB"), std::string::npos);
    EXPECT_EQ(events[1]["action"], "update");
    // An update lists just the field that changed, with its new value.
    EXPECT_EQ(events[1]["changes"], json::array({json::array({"status", "completed"})}));
    EXPECT_EQ(events[2]["entity_type"], "route_price");
    EXPECT_EQ(events[2]["parent_entity_type"], "customer");
    EXPECT_EQ(events[3]["entity_type"], "comment_template");
    EXPECT_EQ(events[3]["target_label"], "ADR");
    const auto trailOf = u"select count(*)::text from public.audit_events where company_id = $1 and feature = 'work_orders'"_qs;
    // The count is cast to text in the query and compared as a string. Company b did nothing here,
    // so an event under its id would be a's work in the wrong trail.
    EXPECT_EQ(seed.value(trailOf, json::array({b.companyId.toStdString()})), u"0"_qs);
}

} // namespace
} // namespace quorvane
