// The job traffic-ban-refresh on a real server and cluster: a good calendar of the fake becomes
// the "en" row; malformed, oversized, failing, stalled and wrongly shaped answers keep the last
// good row; every signed-in user reads the row, anonymous callers and REST writes do not get in.

#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "db/PgResult.h"
#include "testing/fakes/TrafficBanFake.h"

#include <QDate>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

using namespace quorvane::backend::testing;
using quorvane::testing::FakeHttpServer;
using quorvane::testing::TrafficBanFake;
using Json = nlohmann::json;

// The fake answers on its own event loop: the harness's client blocks the test's thread.
class FakeOnThread {
public:
    FakeOnThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_context, [this] {
            server = std::make_unique<FakeHttpServer>();
            fake = std::make_unique<TrafficBanFake>(*server);
        }, Qt::BlockingQueuedConnection);
    }
    ~FakeOnThread()
    {
        QMetaObject::invokeMethod(&m_context, [this] {
            fake.reset();
            server.reset();
        }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    std::unique_ptr<FakeHttpServer> server;
    std::unique_ptr<TrafficBanFake> fake;

private:
    QThread m_thread;
    QObject m_context;
};

class TrafficBanRefresh : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        fakes = new FakeOnThread;
        BackendHarness::Options options;
        options.serverArguments = {QStringLiteral("--traffic-ban-source"),
            TrafficBanFake::calendarUrl(*fakes->server).toString(), QStringLiteral("--traffic-ban-timeout-ms"),
            QStringLiteral("1500")};
        backend = BackendHarness::start(options).release();
        // The server runs the job once at start, on a thread of its own: its row and its requests
        // are taken here, before any case of the suite runs a job of its own.
        QElapsedTimer waited;
        waited.start();
        while (storedRow().empty() && waited.elapsed() < 15000)
            QThread::msleep(20);
        startStored = !storedRow().empty();
        startRequests = fakes->fake->calendarRequests();
    }
    static void TearDownTestSuite()
    {
        delete backend;
        delete fakes;
    }

    Json runJob()
    {
        BackendClient service(*backend);
        service.setApiKey(backend->serviceKey());
        service.setBearer(backend->serviceKey());
        const TestResponse answer = service.post("/_standin/jobs/traffic-ban-refresh", Json::object());
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json()["result"];
    }

    // The stored row as text: fetched_at|valid_from|valid_to|item_count|days; empty without a row.
    std::string row() { return storedRow(); }
    static std::string storedRow()
    {
        auto db = backend->superuser();
        const auto r = db->exec("select fetched_at::text || '|' || valid_from || '|' || valid_to || '|' || item_count || '|' || "
                                "jsonb_array_length(payload -> 'days') || '|' || source_url from public.traffic_ban_cache where language = 'en'");
        return r.rows() == 0 ? std::string() : r.text(0, 0).toStdString();
    }

    static FakeOnThread* fakes;
    static BackendHarness* backend;
    static bool startStored;
    static int startRequests;
};

FakeOnThread* TrafficBanRefresh::fakes = nullptr;
BackendHarness* TrafficBanRefresh::backend = nullptr;
bool TrafficBanRefresh::startStored = false;
int TrafficBanRefresh::startRequests = 0;

TEST_F(TrafficBanRefresh, StoresAGoodCalendarAndKeepsItThroughBadAnswers)
{
    // The refresh at start (taken before the suite's cases), then a known state.
    ASSERT_TRUE(startStored) << "the refresh at start stored nothing";
    EXPECT_EQ(startRequests, 1);
    backend->superuser()->exec("delete from public.traffic_ban_cache");
    fakes->fake->setScenario(TrafficBanFake::Scenario::serverError);
    EXPECT_EQ(runJob()["status"], "kept");
    EXPECT_EQ(row(), "") << "no row is made from a failure";

    const QDate start(2026, 12, 19);
    fakes->fake->setStartDay(start);
    fakes->fake->setScenario(TrafficBanFake::Scenario::calendar);
    const Json sample = TrafficBanFake::sampleCalendar(start, fakes->server->baseUrl().toString());
    // Served as set here, whatever calendar another case of the suite left on the fake.
    fakes->fake->setCalendar(sample);
    int entries = 0;
    for (const Json& day : sample["days"])
        entries += int(day["restrictions"].size());
    const Json stored = runJob();
    EXPECT_EQ(stored["status"], "stored") << stored.dump();
    EXPECT_EQ(stored["item_count"], entries);
    const std::string good = row();
    const std::string tail = "|2026-12-19|2027-01-01|" + std::to_string(entries) + "|14|" +
        TrafficBanFake::calendarUrl(*fakes->server).toString().toStdString();
    ASSERT_TRUE(good.ends_with(tail)) << good;
    {
        auto db = backend->superuser();
        EXPECT_EQ(db->exec("select payload from public.traffic_ban_cache").text(0, 0).toStdString(),
            db->exec(("select '" + sample.dump() + "'::jsonb::text").c_str()).text(0, 0).toStdString())
            << "stored as data, as fetched";
    }

    const struct {
        TrafficBanFake::Scenario scenario;
        const char* reason;
    } bad[] = {
        {TrafficBanFake::Scenario::malformed, "not valid JSON"},
        {TrafficBanFake::Scenario::oversized, "larger than"},
        {TrafficBanFake::Scenario::serverError, "HTTP 503"},
        {TrafficBanFake::Scenario::stall, "did not answer"},
        {TrafficBanFake::Scenario::notAnObject, "not a JSON object"},
    };
    for (const auto& c : bad) {
        fakes->fake->setScenario(c.scenario);
        const Json report = runJob();
        EXPECT_EQ(report["status"], "kept") << c.reason;
        EXPECT_NE(report.value("error", std::string()).find(c.reason), std::string::npos) << report.dump();
        EXPECT_EQ(row(), good) << c.reason;
    }

    // Shapes the application could not read are refused as well.
    const Json shapes[] = {
        Json{{"days", Json::array()}},
        Json{{"days", Json::array({Json{{"date", "soon"}, {"restrictions", Json::array()}}})}},
        Json{{"days", Json::array({Json{{"date", "2026-12-20"}, {"restrictions", "none"}}})}},
        Json{{"days", Json::array({Json{{"date", "2026-12-20"}, {"restrictions", Json::array({1})}}})}},
        Json{{"days", Json::array({"2026-12-20"})}},
        Json{{"days", "2026-12-20"}},
    };
    for (const Json& shape : shapes) {
        fakes->fake->setCalendar(shape);
        EXPECT_EQ(runJob()["status"], "kept") << shape.dump();
        EXPECT_EQ(row(), good) << shape.dump();
    }
}

TEST_F(TrafficBanRefresh, SignedInUsersReadAndNobodyWritesThroughRest)
{
    fakes->fake->setCalendar(TrafficBanFake::sampleCalendar(QDate(2026, 12, 19), u"http://127.0.0.1"_qs));
    ASSERT_EQ(runJob()["status"], "stored");
    BackendClient user(*backend);
    user.setBearer(backend->userToken(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    const TestResponse read = user.get("/rest/v1/traffic_ban_cache?select=language,item_count&language=eq.en");
    ASSERT_EQ(read.status, 200) << read.body.toStdString();
    EXPECT_EQ(read.json().size(), 1u);
    BackendClient anon(*backend);
    const TestResponse anonRead = anon.get("/rest/v1/traffic_ban_cache?select=language");
    EXPECT_TRUE(anonRead.status >= 400 || anonRead.json().empty()) << anonRead.body.toStdString();
    const Json forged{{"language", "de"}, {"payload", Json{{"days", Json::array()}}}};
    EXPECT_GE(user.post("/rest/v1/traffic_ban_cache", forged).status, 400);
    EXPECT_GE(user.patch("/rest/v1/traffic_ban_cache?language=eq.en", Json{{"item_count", 0}}).status, 400);
    auto db = backend->superuser();
    EXPECT_EQ(db->exec("select count(*) from public.traffic_ban_cache where language = 'de'").text(0, 0), u"0"_qs);
}

} // namespace
