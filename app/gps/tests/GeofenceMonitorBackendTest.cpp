// The server's geofence monitor on the real local backend, before the RangeGPS and Google fakes,
// on the server's manual clock: a fresh position inside a geofence is an entry (the truck's state
// row changes and is heard over realtime, the arrival link is stamped, the members are notified
// and the recipients e-mailed from the sender's Gmail, whose expired token is refreshed); the same
// position again changes nothing, a stale one is not used, one outside is an exit. Another company
// hears and gets none of it. An AdvanceGPS login's vehicles are placed from its vehicle list.

#include "core/backend/FunctionsClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/backend/RealtimeTokenKeeper.h"
#include "core/encryption/BackendSeal.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "gps/tests/GpsTestCompanies.h"
#include "gps/tests/SealedGmailSeed.h"
#include "testing/FakeHttpServer.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/AdvanceGpsFake.h"
#include "testing/fakes/GoogleOAuthFake.h"
#include "testing/fakes/RangeGpsFake.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using testing::refusal;
using testing::run;
using testing::runTask;
using Google = testing::GoogleOAuthFake;
using Range = testing::RangeGpsFake;

struct MonitorWorld {
    testing::FakeHttpServer server;
    Range range{server};
    testing::AdvanceGpsFake advance{server};
    Google google{server};

    MonitorWorld()
    {
        qputenv("GMAIL_DESKTOP_CLIENT_ID", Google::kClientId);
        qputenv("GMAIL_DESKTOP_CLIENT_SECRET", Google::kClientSecret);
        backend::testing::BackendHarness::Options options;
        options.serverArguments = {u"--range-gps-host"_s, range.host().toString(), u"--advance-gps-host"_s,
            advance.host().toString(), u"--google-host"_s,
            server.baseUrl().toString() + QString::fromLatin1(Google::kPrefix), u"--gmail-timeout-ms"_s, u"3000"_s,
            u"--gps-relay-timeout-ms"_s, u"3000"_s, u"--geofence-monitor-logins-per-company"_s, u"2"_s,
            u"--geofence-monitor-companies-at-once"_s, u"2"_s, u"--geofence-monitor-call-timeout-ms"_s, u"1500"_s};
        backend::testing::BackendHarness::shared(options);
    }
};

MonitorWorld& world()
{
    // Kept to the process's end: the fakes must outlive every test.
    static MonitorWorld* instance = new MonitorWorld;
    return *instance;
}

struct WorldFirst {
    MonitorWorld& fakes = world();
};

struct Companies : WorldFirst, testing::GpsTestCompanies {
    Companies() : GpsTestCompanies(u"Monitor"_s) {}

    // A stored RangeGPS login of the client's company with the fake's credentials, and a link of
    // `truck` to the fake's vehicle 1001.
    void linkVehicle(BackendClient& client, const QString& truck, const char* username = Range::kUser)
    {
        const FunctionResponse answer = runTask(client.functions().invoke(u"manage-geofence-account"_s,
                                                    Json{{"action", "upsert"}, {"provider", "range_gps"}, {"label", "Range"},
                                                        {"username", username}, {"password", Range::kPassword},
                                                        {"is_active", true}}),
            20s);
        const std::string login = answer.data["account"]["id"].get<std::string>();
        ASSERT_EQ(refusal(client.from(u"gps_truck_provider_links"_s)
                              .insert(Json{{"truck_id", truck.toStdString()}, {"provider_account_id", login},
                                  {"provider_vehicle_id", "1001"}, {"is_active", true}})),
            QString());
    }
    // The server's manual clock, in seconds since the epoch.
    qint64 serverNow()
    {
        const Json clock = seed.hooks().service().get("/_standin/clock").json();
        return QDateTime::fromString(QString::fromStdString(clock["now"].get<std::string>()), Qt::ISODateWithMs).toSecsSinceEpoch();
    }
    // The owner's Gmail as connected, its tokens sealed for the server as the application seals them.
    void connectOwnerGmail()
    {
        testing::connectSealedGmail(seed, *owner, ownerId, companyA, fakes.google, u"dispatch@monitor.example"_s);
    }
};

// The job's report, asked through the test hook while the fakes answer on this event loop.
Json runMonitor()
{
    return testing::runBackendJob(u"geofence-monitor"_s);
}

TEST(GeofenceMonitorBackend, EntriesExitsStaleAndUnchangedPositionsOnTheServersClock)
{
    Companies c;
    MonitorWorld& fakes = c.fakes;
    // Positions are dated by the server's clock.
    const qint64 kNow = c.serverNow();
    c.linkVehicle(*c.owner, c.truckA);
    c.linkVehicle(*c.ownerB, c.truckB);
    c.connectOwnerGmail();

    Json depot{{"name", "Sofia depot"}, {"type", "circle"}, {"coordinates", Json::array({Json{{"lat", 42.6977}, {"lng", 23.3219}}})},
        {"radius", 500},
        {"alert_settings", Json{{"alertOnEnter", true}, {"alertOnExit", false}, {"emailNotification", true},
                               {"emailSenderUserId", c.ownerId.toStdString()},
                               {"notifyEmails", Json::array({"ops@example.com", "OPS@example.com"})}}}};
    const std::string depotId = run(c.owner->from(u"geofences"_s).insert(depot).select(u"id"_s).single())["id"];
    // A yard around the same point for another truck only, and a switched-off one.
    Json yard{{"name", "Yard"}, {"type", "polygon"}, {"assigned_truck_ids", Json::array({c.truckA2.toStdString()})},
        {"coordinates", Json::array({Json{{"lat", 42.69}, {"lng", 23.31}}, Json{{"lat", 42.71}, {"lng", 23.31}},
                            Json{{"lat", 42.70}, {"lng", 23.34}}})}};
    ASSERT_EQ(refusal(c.owner->from(u"geofences"_s).insert(yard)), QString());
    Json off = depot;
    off["name"] = "Off";
    off["is_active"] = false;
    off.erase("alert_settings");
    ASSERT_EQ(refusal(c.owner->from(u"geofences"_s).insert(off)), QString());
    // Company B has a circle of its own at the same place.
    Json depotB = off;
    depotB["name"] = "B depot";
    depotB["is_active"] = true;
    const std::string depotBId = run(c.ownerB->from(u"geofences"_s).insert(depotB).select(u"id"_s).single())["id"];
    const QString trip = *c.seed.value(u"insert into public.trips (company_id, trip_number, status, truck_plate_number, activities) "
                                       u"values ($1, 'W-1', 'active', 'CA1234AB', '[]') returning id::text"_s,
        Json::array({c.companyA.toStdString()}));
    ASSERT_EQ(refusal(c.owner->from(u"trip_geofence_links"_s)
                          .insert(Json{{"trip_id", trip.toStdString()}, {"geofence_id", depotId}, {"truck_id", c.truckA.toStdString()},
                              {"activity_type", "loading"}, {"activity_index", 0}})),
        QString());

    // Both owners listen to their company's truck states.
    QStringList heardA, heardB;
    int joined = 0;
    RealtimeTokenKeeper keepers[2];
    keepers[0].start(*c.owner);
    keepers[1].start(*c.ownerB);
    for (auto [client, heard] : {std::pair{c.owner.get(), &heardA}, std::pair{c.ownerB.get(), &heardB}}) {
        RealtimeChannel* channel = client->realtime().channel(u"truck-geofence-state"_s);
        channel->onPostgresChanges(u"*"_s, u"truck_geofence_state"_s,
            [heard](const Json& change) { heard->append(QString::fromStdString(change.dump())); });
        channel->subscribe([&joined](RealtimeSubscribeStatus status, const QString&) {
            if (status == RealtimeSubscribeStatus::subscribed)
                ++joined;
        });
    }
    ASSERT_TRUE(testing::waitUntil([&] { return joined == 2; }));

    // The owner's access token has expired: the first send is refused and sent again after a refresh.
    fakes.google.expireAccessTokens();
    const QString sealedBefore = *c.seed.value(u"select sealed from public.gmail_sender_seals where user_id = $1"_s,
        Json::array({c.ownerId.toStdString()}));
    const auto at = [kNow](qint64 secondsBefore) { return kNow - secondsBefore; };
    const auto state = [&](const QString& truck) {
        return c.seed.value(u"select array_to_string(inside_geofence_ids, ',') from public.truck_geofence_state where truck_id = $1"_s,
            Json::array({truck.toStdString()}));
    };
    struct Step {
        const char* name;
        double lat;
        double lng;
        qint64 secondsBefore;
        Json expected; // the report's counts that must hold
        std::optional<QString> insideA;
    };
    const Step steps[] = {
        {"an entry", 42.6980, 23.3220, 60, Json{{"changed", 2}, {"entries", 2}, {"stamped", 1}, {"emailed", 1}, {"email_failed", 0}},
            QString::fromStdString(depotId)},
        {"the same place again", 42.6981, 23.3221, 30, Json{{"changed", 0}, {"entries", 0}, {"emailed", 0}},
            QString::fromStdString(depotId)},
        {"a stale position outside", 42.0, 24.0, 11 * 60, Json{{"stale", 2}, {"changed", 0}, {"exits", 0}},
            QString::fromStdString(depotId)},
        {"an exit (no e-mail asked for)", 42.0, 24.0, 10, Json{{"changed", 2}, {"exits", 2}, {"emailed", 0}}, u""_s},
        // Back at the stop: the work order's arrival stays the first one, told of once.
        {"an entry again", 42.6980, 23.3220, 5, Json{{"changed", 2}, {"entries", 2}, {"stamped", 0}, {"emailed", 0}},
            QString::fromStdString(depotId)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The fake answers both logins' requests with the same vehicle 1001.
        const auto answer = Range::positionsAnswer({{u"1001"_s, step.lat, step.lng, at(step.secondsBefore)}});
        fakes.range.queuePositions({answer, answer});
        const Json report = runMonitor();
        EXPECT_EQ(report["logins"], 2) << report.dump();
        EXPECT_EQ(report["login_failures"], 0) << report.dump();
        for (const auto& [key, value] : step.expected.items())
            EXPECT_EQ(report[key], value) << key << " in " << report.dump();
        EXPECT_EQ(state(c.truckA), step.insideA);
    }
    // Company B's truck was at the same places: it entered, left and entered only its own circle.
    EXPECT_EQ(state(c.truckB), QString::fromStdString(depotBId));

    EXPECT_EQ(c.seed.value(u"select triggered_at = to_timestamp($2) from public.trip_geofence_links where trip_id = $1"_s,
                  Json::array({trip.toStdString(), at(60)})),
        u"t"_s);
    QList<Google::ReceivedMail> mails;
    for (const QString& raw : fakes.google.sentMessages())
        mails.append(Google::decodeMail(QByteArray::fromBase64(raw.toLatin1(), QByteArray::Base64UrlEncoding)));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0].to, u"ops@example.com"_s);
    EXPECT_EQ(mails[0].subject, u"CA1234AB entered Sofia depot / CA1234AB влезе в Sofia depot"_s);
    EXPECT_NE(c.seed.value(u"select sealed from public.gmail_sender_seals where user_id = $1"_s, Json::array({c.ownerId.toStdString()})),
        sealedBefore);
    // The members of A are told of the entry (the exit asks for no alert); B's owner of B's own.
    EXPECT_EQ(c.seed.value(u"select count(*) from public.notifications where company_id = $1 and kind = 'geofence_alert' "
                           u"and data ->> 'event_type' = 'enter'"_s,
                  Json::array({c.companyA.toStdString()})),
        u"2"_s); // the owner and the member; the driver gets none
    EXPECT_EQ(c.seed.value(u"select string_agg(data ->> 'geofence_name' || ':' || (data ->> 'event_type'), ',') "
                           u"from public.notifications where company_id = $1"_s,
                  Json::array({c.companyB.toStdString()})),
        u"B depot:enter,B depot:exit,B depot:enter"_s); // a geofence of no work order tells of every entry
    // Each owner hears the three changes of its own truck, none of the other's.
    ASSERT_TRUE(testing::waitUntil([&] { return heardA.size() >= 3 && heardB.size() >= 3; }))
        << heardA.join(u',').toStdString() << heardB.join(u',').toStdString();
    EXPECT_EQ(heardA.size(), 3);
    EXPECT_EQ(heardB.size(), 3);
    for (const QString& change : heardA)
        EXPECT_FALSE(change.contains(c.truckB) || change.contains(QString::fromStdString(depotBId))) << change.toStdString();
    for (const QString& change : heardB)
        EXPECT_FALSE(change.contains(c.truckA) || change.contains(QString::fromStdString(depotId))) << change.toStdString();
}

// An AdvanceGPS login's vehicles report their place and time in the vehicle list: a fresh one
// inside a geofence is an entry of the linked truck, a stale one is not used.
TEST(GeofenceMonitorBackend, AdvanceGpsVehiclesArePlacedFromTheirVehicleList)
{
    Companies c;
    MonitorWorld& fakes = c.fakes;
    const qint64 kNow = c.serverNow();
    const FunctionResponse answer = runTask(c.owner->functions().invoke(u"manage-geofence-account"_s,
                                                Json{{"action", "upsert"}, {"provider", "advance_gps"}, {"label", "Advance"},
                                                    {"username", testing::AdvanceGpsFake::kUser},
                                                    {"password", testing::AdvanceGpsFake::kPassword}, {"is_active", true}}),
        20s);
    const std::string login = answer.data["account"]["id"].get<std::string>();
    const Json link = run(c.owner->from(u"gps_truck_provider_links"_s)
                              .insert(Json{{"truck_id", c.truckA.toStdString()}, {"provider_account_id", login},
                                  {"provider_vehicle_id", "V-1"}, {"is_active", true}})
                              .select(u"id"_s)
                              .single());
    Json yard{{"name", "Plovdiv yard"}, {"type", "circle"}, {"coordinates", Json::array({Json{{"lat", 42.1354}, {"lng", 24.7453}}})},
        {"radius", 400}, {"alert_settings", Json{{"alertOnEnter", false}, {"alertOnExit", false}}}};
    const std::string yardId = run(c.owner->from(u"geofences"_s).insert(yard).select(u"id"_s).single())["id"];
    const auto state = [&] {
        return c.seed.value(u"select array_to_string(inside_geofence_ids, ',') from public.truck_geofence_state where truck_id = $1"_s,
            Json::array({c.truckA.toStdString()}));
    };

    fakes.advance.setVehicleReport(u"V-1"_s, 42.1356, 24.7455, kNow - 11 * 60);
    Json report = runMonitor();
    EXPECT_EQ(report["login_failures"], 0) << report.dump();
    EXPECT_GE(report["stale"].get<int>(), 1) << report.dump();
    EXPECT_EQ(state(), std::nullopt) << "an 11-minute-old place is not used";

    fakes.advance.setVehicleReport(u"V-1"_s, 42.1356, 24.7455, kNow - 60);
    report = runMonitor();
    EXPECT_EQ(report["login_failures"], 0) << report.dump();
    EXPECT_GE(report["entries"].get<int>(), 1) << report.dump();
    EXPECT_EQ(state(), QString::fromStdString(yardId));
    const QList<QUrlQuery> lists = fakes.advance.requestsOf(u"api_get_users"_s);
    EXPECT_TRUE(std::any_of(lists.cbegin(), lists.cend(), [](const QUrlQuery& query) {
        return query.queryItemValue(u"fields"_s, QUrl::FullyDecoded).contains(u"LAST REPORT UTC"_s);
    }));

    // The link switched off again: the next runs leave this login alone.
    run(c.owner->from(u"gps_truck_provider_links"_s)
            .update(Json{{"is_active", false}})
            .eq(u"id"_s, QString::fromStdString(link["id"].get<std::string>())));
}

// A company with more logins than one pass asks, each answering slowly, beside a company with one
// quick login: the slow company's logins are cut at their deadline and capped per pass (the one
// left out is asked in the next pass), and the other company's entry is seen at once, its login
// asked before the first slow call ends.
TEST(GeofenceMonitorBackend, OneCompanysManySlowLoginsDelayNoOtherCompanysEvents)
{
    Companies c;
    MonitorWorld& fakes = c.fakes;
    const qint64 kNow = c.serverNow();
    // Only this test's companies are watched.
    c.seed.exec(u"update public.gps_truck_provider_links set is_active = false where company_id <> all($1::uuid[])"_s,
        Json::array({u"{%1,%2}"_s.arg(c.companyA, c.companyB).toStdString()}));
    const QString trucksA[] = {c.truckA, c.truckA2, c.truck(c.companyA, u"CA7777AB"_s)};
    const char* slow[] = {"slow-range-1", "slow-range-2", "slow-range-3"};
    for (int i = 0; i < 3; ++i) {
        c.linkVehicle(*c.owner, trucksA[i], slow[i]);
        fakes.range.answerPositionsOf(QString::fromLatin1(slow[i]),
            Range::positionsAnswer({{u"1001"_s, 42.6980, 23.3220, kNow - 30}}).after(5s));
    }
    c.linkVehicle(*c.ownerB, c.truckB);
    Json depotB{{"name", "B depot"}, {"type", "circle"}, {"coordinates", Json::array({Json{{"lat", 42.6977}, {"lng", 23.3219}}})},
        {"radius", 500}};
    const std::string depotBId = run(c.ownerB->from(u"geofences"_s).insert(depotB).select(u"id"_s).single())["id"];
    const auto quick = Range::positionsAnswer({{u"1001"_s, 42.6980, 23.3220, kNow - 30}});
    fakes.range.queuePositions({quick, quick});

    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    const Json report = runMonitor();
    const qint64 took = QDateTime::currentMSecsSinceEpoch() - started;
    EXPECT_EQ(report["logins"], 3) << report.dump();
    EXPECT_EQ(report["logins_later"], 1) << report.dump();
    EXPECT_EQ(report["login_failures"], 2) << report.dump();
    EXPECT_EQ(report["entries"], 1) << report.dump();
    EXPECT_LT(took, 4500) << "two slow calls of 1.5 s at most, beside the quick company";
    const QList<qint64> askedB = fakes.range.positionRequestsOf(QString::fromLatin1(Range::kUser));
    ASSERT_FALSE(askedB.isEmpty());
    EXPECT_LT(askedB.last() - started, 1400) << "the quick company waits for no slow call";
    EXPECT_EQ(c.seed.value(u"select array_to_string(inside_geofence_ids, ',') from public.truck_geofence_state where truck_id = $1"_s,
                  Json::array({c.truckB.toStdString()})),
        QString::fromStdString(depotBId));
    int askedA = 0;
    for (const char* user : slow)
        askedA += int(fakes.range.positionRequestsOf(QString::fromLatin1(user)).size());
    EXPECT_EQ(askedA, 2) << "two of the company's three logins in one pass";

    // The next pass takes the login left out.
    runMonitor();
    for (const char* user : slow)
        EXPECT_FALSE(fakes.range.positionRequestsOf(QString::fromLatin1(user)).isEmpty()) << user;
    c.seed.exec(u"update public.gps_truck_provider_links set is_active = false where company_id = any($1::uuid[])"_s,
        Json::array({u"{%1,%2}"_s.arg(c.companyA, c.companyB).toStdString()}));
}

} // namespace
} // namespace quorvane
