// What one caller may make the server hold, on private instances with small limits: the rows
// and the bytes of one read's answer (as the hosted service's max-rows), and the workers one
// signed-in user's requests may take at once.

#include "SampleBackend.h"

#include "core/Config.h"
#include "testing/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace quorvane::backend::testing {
namespace {

constexpr const char *company = "dddddddd-0000-4000-8000-000000000004";

BackendHarness::Options fixtureOptions(QStringList arguments, int workers = 4)
{
    BackendHarness::Options options;
    options.workers = workers;
    options.extraMigrationDirs = {QDir(quorvane::testing::sourceDir()).filePath(QStringLiteral("backend/tests/fixtures/migrations"))};
    options.serverArguments = std::move(arguments);
    return options;
}

BackendHarness &cappedBackend()
{
    static std::unique_ptr<BackendHarness> instance = [] {
        auto backend = BackendHarness::start(fixtureOptions(
            {QStringLiteral("--rest-max-rows"), QStringLiteral("50"), QStringLiteral("--rest-max-answer-mb"), QStringLiteral("1")}));
        backend->superuser()->execScript(QByteArray("INSERT INTO public.companies (id, name) VALUES ('") + company +
                                   "', 'Capped'); INSERT INTO public.sample_invoices (company_id, invoice_number) "
                                   "SELECT '" + company + "', 'N' || lpad(g::text, 4, '0') FROM generate_series(1, 120) g; "
                                   "INSERT INTO public.sample_invoice_lines (invoice_id, description, sort_order) "
                                   "SELECT id, repeat('x', 50000), 1 FROM public.sample_invoices WHERE invoice_number <= 'N0030'");
        return backend;
    }();
    return *instance;
}

// The calls of sample_wait the database runs now, other than the asking one's.
int runningWaits(PgConnection &database)
{
    const PgResult result = database.exec("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND "
                                          "query LIKE '%sample\\_wait%' AND pid <> pg_backend_pid()");
    return result.rows() > 0 ? result.text(0, 0).toInt() : -1;
}

// Waits (`ms` at most) until `condition` holds; whether it did.
bool heldWithin(const std::function<bool()> &condition, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return condition();
}

std::unique_ptr<BackendClient> serviceOf(BackendHarness &backend)
{
    auto client = std::make_unique<BackendClient>(backend);
    client->setApiKey(backend.serviceKey());
    client->setBearer(backend.serviceKey());
    return client;
}

// Every read names its window in Content-Range; one that names none, or a larger one, gets the
// server's max-rows, and an exact count still tells the whole.
TEST(ReadCaps, aReadGetsAtMostMaxRowsAndContentRangeSaysWhichOnes)
{
    auto client = serviceOf(cappedBackend());
    struct Case {
        const char *name;
        QByteArray target;
        QList<std::pair<QByteArray, QByteArray>> headers;
        int status;
        size_t rows;
        QByteArray contentRange;
    };
    const QByteArray base = "/rest/v1/sample_invoices?select=invoice_number&order=invoice_number";
    const std::vector<Case> cases = {
        {"no limit", base, {}, 200, 50, "0-49/*"},
        {"no limit, exact count", base, {{"Prefer", "count=exact"}}, 206, 50, "0-49/120"},
        {"a larger limit", base + "&limit=200", {}, 200, 50, "0-49/*"},
        {"a larger range", base, {{"Range", "0-99"}}, 200, 50, "0-49/*"},
        {"an open range", base, {{"Range", "60-"}}, 200, 50, "60-109/*"},
        {"a smaller limit past the start", base + "&limit=10&offset=100", {}, 200, 10, "100-109/*"},
        {"the last rows", base + "&offset=100", {{"Prefer", "count=exact"}}, 206, 20, "100-119/120"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TestResponse answer = client->get(c.target, c.headers);
        EXPECT_EQ(answer.status, c.status) << answer.body.left(300).constData();
        ASSERT_TRUE(answer.json().is_array());
        EXPECT_EQ(answer.json().size(), c.rows);
        EXPECT_EQ(answer.header("content-range"), c.contentRange);
    }
    EXPECT_EQ(client->get(base + "&limit=1").json().at(0).at("invoice_number"), "N0001");

    // A procedure's set pages by its own arguments and is not cut; its answer's size is held.
    const TestResponse series = client->post("/rest/v1/rpc/sample_series", {{"p_count", 500}});
    EXPECT_EQ(series.status, 200);
    EXPECT_EQ(series.json().size(), 500u);
    EXPECT_EQ(client->post("/rest/v1/rpc/sample_series?limit=5", {{"p_count", 500}}).json().size(), 5u);
    const TestResponse huge = client->post("/rest/v1/rpc/sample_series", {{"p_count", 400000}});
    EXPECT_EQ(huge.status, 416) << huge.body.left(200).constData();
    EXPECT_EQ(huge.json().value("code", std::string()), "PGRST103");
}

// Thirty lines of 50 KB each come to more than the 1 MiB one answer may hold: the read is refused
// with a clear error, and a narrower one is answered.
TEST(ReadCaps, anAnswerLargerThanTheServerHandsOutIsRefused)
{
    auto client = serviceOf(cappedBackend());
    const TestResponse whole = client->get("/rest/v1/sample_invoice_lines?select=description");
    EXPECT_EQ(whole.status, 416) << whole.body.left(300).constData();
    EXPECT_EQ(whole.json().value("code", std::string()), "PGRST103");
    EXPECT_NE(whole.json().value("details", std::string()).find("larger than 1 MiB"), std::string::npos) << whole.body.constData();
    const TestResponse narrow = client->get("/rest/v1/sample_invoice_lines?select=description&limit=10");
    EXPECT_EQ(narrow.status, 200);
    EXPECT_EQ(narrow.json().size(), 10u);
    const TestResponse columns = client->get("/rest/v1/sample_invoice_lines?select=sort_order");
    EXPECT_EQ(columns.status, 200);
    EXPECT_EQ(columns.json().size(), 30u);
}

// One user's slow requests on many connections take at most their share of the workers; those
// past it wait in the user's queue and are served as the share frees, the one past the queue is
// answered 429 at once, and another user is served meanwhile.
TEST(UserShare, oneUsersRequestsPastTheShareWaitInItsQueueAndOnlyAFullQueueIsRefused)
{
    auto backend = BackendHarness::start(fixtureOptions(
        {QStringLiteral("--max-requests-per-user"), QStringLiteral("2"), QStringLiteral("--max-queued-per-user"), QStringLiteral("1")}));
    const QString hog = Sample::newId();
    const QString other = Sample::newId();
    std::atomic<int> served{0}, refused{0};
    std::atomic<qint64> fastestRefusalMs{1 << 30}, slowestServedMs{0};
    std::vector<std::thread> calls;
    for (int i = 0; i < 4; ++i) {
        calls.emplace_back([&] {
            BackendClient client(*backend);
            client.setBearer(backend->userToken(hog));
            QElapsedTimer clock;
            clock.start();
            const TestResponse answer = client.post("/rest/v1/rpc/sample_wait", {{"p_ms", 1500}});
            if (answer.status == 200) {
                ++served;
                slowestServedMs = std::max<qint64>(slowestServedMs, clock.elapsed());
            } else if (answer.status == 429) {
                ++refused;
                fastestRefusalMs = std::min<qint64>(fastestRefusalMs, clock.elapsed());
                EXPECT_EQ(answer.header("retry-after"), "1");
                EXPECT_EQ(answer.json().value("code", std::string()), "QV429");
            }
        });
    }
    // Two of the user's calls run, a third waits in its queue and the one past it was refused.
    const auto database = backend->superuser();
    EXPECT_TRUE(heldWithin([&] { return refused.load() == 1 && runningWaits(*database) == 2; }, 10000))
        << "refused " << refused.load() << ", running " << runningWaits(*database);
    BackendClient second(*backend);
    second.setBearer(backend->userToken(other));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(second.post("/rest/v1/rpc/sample_add", {{"p_a", 1}}).body, "11");
    const qint64 otherMs = clock.elapsed();
    for (std::thread &call : calls)
        call.join();
    EXPECT_EQ(served.load(), 3) << "two at once, the third after one of them";
    EXPECT_EQ(refused.load(), 1) << "the fourth finds the queue full";
    EXPECT_LT(fastestRefusalMs.load(), 1000) << "the request past the queue waits for nothing";
    EXPECT_GE(slowestServedMs.load(), 2500) << "the queued one waited for a place";
    EXPECT_LT(otherMs, 1000) << "another user is served while the first holds its share";

    // The share is given back: the same user is served again.
    BackendClient again(*backend);
    again.setBearer(backend->userToken(hog));
    EXPECT_EQ(again.post("/rest/v1/rpc/sample_add", {{"p_a", 2}}).body, "12");
}

// A well-behaved client's twenty calls at once, with the server's own share and queue: every one
// is served; and one user's many slow calls never hold every worker, so that another user's call
// is served at once.
TEST(UserShare, twentyParallelCallsOfOneUserAreAllServedAndLeaveWorkersForOthers)
{
    auto backend = BackendHarness::start(fixtureOptions({}, 16));
    const QString user = Sample::newId();
    const QString other = Sample::newId();
    std::atomic<int> served{0};
    std::vector<std::thread> calls;
    for (int i = 0; i < 20; ++i)
        calls.emplace_back([&] {
            BackendClient client(*backend);
            client.setBearer(backend->userToken(user));
            const TestResponse answer = client.post("/rest/v1/rpc/sample_wait", {{"p_ms", 1500}});
            EXPECT_EQ(answer.status, 200) << answer.body.constData();
            served += answer.status == 200 ? 1 : 0;
        });
    // The first user's calls hold their whole share of the workers before the other user calls.
    const auto database = backend->superuser();
    const int share = Config{}.maxRequestsPerUser;
    EXPECT_TRUE(heldWithin([&] { return runningWaits(*database) >= share; }, 10000))
        << "running " << runningWaits(*database) << " of a share of " << share;
    // The other user calls on as many connections as there are workers, which spread them over
    // the workers: one on a worker the first user does not hold answers at once. Had the first
    // user every worker, each would wait for one of their calls to end.
    std::atomic<qint64> fastestOtherMs{1 << 30};
    std::vector<std::thread> others;
    for (int i = 0; i < 16; ++i)
        others.emplace_back([&] {
            BackendClient second(*backend);
            second.setBearer(backend->userToken(other));
            QElapsedTimer clock;
            clock.start();
            EXPECT_EQ(second.post("/rest/v1/rpc/sample_add", {{"p_a", 1}}).body, "11");
            fastestOtherMs = std::min<qint64>(fastestOtherMs, clock.elapsed());
        });
    for (std::thread &call : others)
        call.join();
    EXPECT_LT(fastestOtherMs.load(), 1000) << "the first user holds no more than the share of the workers";
    for (std::thread &call : calls)
        call.join();
    EXPECT_EQ(served.load(), 20);
}

} // namespace
} // namespace quorvane::backend::testing
