// The HTTP/1.1 layer itself, byte for byte: keep-alive, pipelining, chunked bodies, the gateway
// key check, and the limits and malformed requests that must end in a clear error.
#include "SampleBackend.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace quorvane::backend::testing {
namespace {

class HttpServerTest : public ::testing::Test
{
protected:
    void SetUp() override { client = std::make_unique<BackendClient>(Sample::backend()); }
    QByteArray key() const { return Sample::backend().anonKey(); }
    std::unique_ptr<BackendClient> client;
};

TEST_F(HttpServerTest, healthNeedsNoKeyAndUnknownRoutesAre404)
{
    client->setApiKey({});
    EXPECT_EQ(client->get("/health").body, R"({"status":"ok"})");
    const TestResponse unknown = client->get("/nowhere");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body, R"({"message":"no Route matched with those values"})");
}

TEST_F(HttpServerTest, apiKeyMayComeAsQueryParameter)
{
    client->setApiKey({});
    EXPECT_EQ(client->get("/rest/v1/sample_customers?select=id&apikey=" + key()).status, 200);
}

TEST_F(HttpServerTest, pipelinedRequestsAreAnsweredInOrder)
{
    const QByteArray one = "GET /rest/v1/rpc/x HTTP/1.1\r\nHost: t\r\napikey: " + key() + "\r\n\r\n";
    const QByteArray two = "GET /health HTTP/1.1\r\nHost: t\r\n\r\n";
    const TestResponse first = client->raw(one + two + one);
    EXPECT_EQ(first.status, 405);
    EXPECT_EQ(client->raw({}).status, 200);
    EXPECT_EQ(client->raw({}).status, 405);
    EXPECT_TRUE(client->connected());
}

TEST_F(HttpServerTest, chunkedBodyIsJoined)
{
    Sample::backend();
    const QByteArray body = R"({"p_a":20,"p_b":22})";
    const QByteArray request = "POST /rest/v1/rpc/sample_add HTTP/1.1\r\nHost: t\r\napikey: " + key() +
                               "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" +
                               QByteArray::number(7, 16) + "\r\n" + body.left(7) + "\r\n" +
                               QByteArray::number(body.size() - 7, 16) + ";ext=1\r\n" + body.mid(7) + "\r\n0\r\n\r\n";
    const TestResponse response = client->raw(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "42");
}

TEST_F(HttpServerTest, expectContinueGetsAnInterimAnswer)
{
    const QByteArray body = R"({"p_a":1})";
    const TestResponse interim = client->raw("POST /rest/v1/rpc/sample_add HTTP/1.1\r\nHost: t\r\napikey: " + key() +
                                             "\r\nExpect: 100-continue\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
    EXPECT_EQ(interim.status, 100);
    const TestResponse final = client->raw(body);
    EXPECT_EQ(final.status, 200);
    EXPECT_EQ(final.body, "11");
}

TEST_F(HttpServerTest, connectionCloseAndHttp10AreHonoured)
{
    const TestResponse closing = client->raw("GET /health HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(closing.header("connection"), "close");
    EXPECT_FALSE(client->connected());
    const TestResponse old = client->raw("GET /health HTTP/1.0\r\n\r\n");
    EXPECT_EQ(old.status, 200);
    EXPECT_EQ(old.header("connection"), "close");
}

TEST_F(HttpServerTest, unknownHeadersAndTheClientBuildTagAreAccepted)
{
    const TestResponse response = client->get("/rest/v1/sample_customers?select=id&limit=1",
                                              {{"x-quorvane-client-build", "2026-09-17-connection-hardening-v2"},
                                               {"X-Client-Info", "test"}, {"Accept-Encoding", "gzip"}});
    EXPECT_EQ(response.status, 200);
    EXPECT_TRUE(response.header("content-encoding").isEmpty());
}

// A plain socket, for what the harness's client does not do: a small receive window, a read
// that waits, a client that stops sending.
class PlainSocket
{
public:
    explicit PlainSocket(int receiveBuffer = 0)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(Sample::backend().port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~PlainSocket() { ::close(m_fd); }

    bool connected() const { return m_connected; }
    bool sendAll(const QByteArray &bytes)
    {
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    void stopSending() { ::shutdown(m_fd, SHUT_WR); }
    // What arrives next; empty when the server closed or nothing came for timeoutMs.
    QByteArray readSome(int timeoutMs = 5000)
    {
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) <= 0)
            return {};
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        return n > 0 ? QByteArray(chunk, n) : QByteArray();
    }
    // Reads until `count` answers have come (or nothing more does).
    QByteArray readAnswers(int count)
    {
        QByteArray answers;
        qsizetype seen = 0;
        while (seen < count) {
            const QByteArray more = readSome();
            if (more.isEmpty())
                break;
            // An answer's status line may straddle two reads: count from just before the new part.
            const qsizetype from = std::max<qsizetype>(0, answers.size() - 8);
            answers += more;
            seen += QByteArrayView(answers).sliced(from).count("HTTP/1.1 ");
        }
        return answers;
    }
    QByteArray readUntilClosed()
    {
        QByteArray all;
        for (QByteArray more = readSome(); !more.isEmpty(); more = readSome())
            all += more;
        return all;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// The database sessions open as the role the server logs in with.
int authenticatorSessions(const BackendHarness &backend)
{
    return backend.superuser()
        ->exec("SELECT count(*) FROM pg_stat_activity WHERE usename = 'authenticator' AND backend_type = 'client backend'")
        .text(0, 0)
        .toInt();
}

TEST(HttpServerWorkers, eachHasItsDatabaseSessionBeforeItsFirstRequest)
{
    BackendHarnessOptions options;
    options.workers = 3;
    auto backend = BackendHarness::start(options);
    const int sessions = authenticatorSessions(*backend);
    EXPECT_GE(sessions, options.workers);
    // A new connection goes to the next idle worker: each of them answers its first read with the
    // session it already has.
    for (int i = 0; i < options.workers; ++i) {
        BackendClient client(*backend);
        client.setBearer(backend->anonKey());
        EXPECT_EQ(client.get("/rest/v1/profiles?select=id&limit=1").status, 200);
    }
    EXPECT_EQ(authenticatorSessions(*backend), sessions);
}

TEST(HttpConnectionIo, aClientThatStopsSendingGetsEveryAnswerItAskedForAndThenTheEnd)
{
    PlainSocket socket;
    ASSERT_TRUE(socket.connected());
    const QByteArray health = "GET /health HTTP/1.1\r\nHost: t\r\n\r\n";
    ASSERT_TRUE(socket.sendAll(health + health + "GET /nowhere HTTP/1.1\r\nHost: t\r\n\r\n" + "GET /hea"));
    socket.stopSending();
    const QByteArray answers = socket.readUntilClosed();
    EXPECT_EQ(answers.count("HTTP/1.1 200 OK"), 2) << answers.constData();
    EXPECT_EQ(answers.count("HTTP/1.1 404"), 1);
    EXPECT_TRUE(answers.endsWith(R"({"message":"no Route matched with those values"})")) << answers.constData();
}

TEST(HttpConnectionIo, eachRequestIsAnsweredHoweverSoonAfterItsAnswerItComesAndACloseEndsTheConnection)
{
    // After an answer the worker reads for the next request a short while before its event loop
    // sleeps: requests at once, after the wait, in parts across it, and a client that stops.
    struct Step
    {
        int pauseUs;       // after the last answer
        int splitAt;       // the head's first part, the rest after restUs; 0 sends it whole
        int restUs;
    };
    // Pauses around both waits: the short one while other requests are handled, the longer one
    // while none is.
    const Step steps[] = {{0, 0, 0},   {0, 0, 0},    {5000, 0, 0},  {0, 0, 0},     {20, 0, 0},
                          {0, 10, 0},  {0, 10, 3000}, {3000, 12, 20}, {200, 0, 0},  {0, 0, 0},
                          {120, 0, 0}, {0, 10, 150},  {400, 0, 0},   {0, 0, 0},     {250, 16, 180}};
    PlainSocket socket;
    ASSERT_TRUE(socket.connected());
    const QByteArray health = "GET /health HTTP/1.1\r\nHost: t\r\n\r\n";
    int index = 0;
    for (const Step &step : steps) {
        std::this_thread::sleep_for(std::chrono::microseconds(step.pauseUs));
        if (step.splitAt > 0) {
            ASSERT_TRUE(socket.sendAll(health.left(step.splitAt)));
            std::this_thread::sleep_for(std::chrono::microseconds(step.restUs));
            ASSERT_TRUE(socket.sendAll(health.mid(step.splitAt)));
        } else {
            ASSERT_TRUE(socket.sendAll(health));
        }
        const QByteArray answer = socket.readAnswers(1);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK")) << "step " << index << ": " << answer.constData();
        EXPECT_TRUE(answer.endsWith(R"({"status":"ok"})")) << "step " << index;
        ++index;
    }
    socket.stopSending();
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(socket.readUntilClosed(), QByteArray());
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(2));
}

TEST(HttpConnectionIo, manyPipelinedRequestsToAClientThatReadsLateAllArriveInOrder)
{
    // More requests than the server reads ahead, and more answers than the socket's buffers
    // take: the server stops reading, queues what the kernel does not take, and goes on as the
    // client reads.
    PlainSocket socket(4096);
    ASSERT_TRUE(socket.connected());
    const int count = 12000;
    QByteArray requests;
    for (int i = 0; i < count; ++i)
        requests += i % 3 == 2 ? QByteArray("GET /nowhere-" + QByteArray::number(i) + " HTTP/1.1\r\nHost: t\r\n\r\n")
                               : QByteArray("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    std::thread writer([&] { socket.sendAll(requests); });
    // The client's lateness: a span in which it reads nothing while the answers pile up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const QByteArray answers = socket.readAnswers(count);
    writer.join();
    ASSERT_EQ(answers.count("HTTP/1.1 "), count);
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        at = answers.indexOf("HTTP/1.1 ", at);
        const QByteArray status = answers.mid(at + 9, 3);
        if (status != (i % 3 == 2 ? "404" : "200")) {
            ADD_FAILURE() << "answer " << i << " is " << status.constData();
            break;
        }
        ++at;
    }
}

TEST(HttpConnectionIo, whileAnAnswerWaitsTheConnectionReadsAheadOnlySoFarAndThenGoesOn)
{
    // The first answer is held back; what the client sends meanwhile is more than the server
    // reads ahead of it, so reading stops and must start again once the held answer is out.
    BackendClient service(QStringLiteral("127.0.0.1"), Sample::backend().port(), Sample::backend().serviceKey());
    ASSERT_EQ(service.post("/_standin/faults", nlohmann::json{{"kind", "delay"}, {"path", "/health"}, {"delay_ms", 300}}).status, 201);
    PlainSocket socket;
    ASSERT_TRUE(socket.connected());
    const int count = 20000; // about 700 KB of requests
    QByteArray requests;
    for (int i = 0; i < count; ++i)
        requests += "GET /health HTTP/1.1\r\nHost: t\r\n\r\n";
    std::thread writer([&] { socket.sendAll(requests); });
    const QByteArray answers = socket.readAnswers(count);
    socket.stopSending();
    writer.join();
    service.request("DELETE", "/_standin/faults");
    EXPECT_EQ(answers.count("HTTP/1.1 200 OK"), count);
}

struct MalformedCase
{
    const char *name;
    QByteArray request;
    int status;
};

class MalformedRequestTest : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(MalformedRequestTest, isRefusedAndTheConnectionClosed)
{
    BackendClient client(Sample::backend());
    const TestResponse response = client.raw(GetParam().request);
    EXPECT_EQ(response.status, GetParam().status);
    EXPECT_EQ(response.header("connection"), "close");
    EXPECT_FALSE(client.connected());
}

const MalformedCase malformedCases[] = {
    {"garbage request line", "HELLO\r\n\r\n", 400},
    {"relative target", "GET nowhere HTTP/1.1\r\n\r\n", 400},
    {"unknown version", "GET / HTTP/2.0\r\n\r\n", 505},
    {"bare LF lines", "GET / HTTP/1.1\nHost: t\n\n\r\n\r\n", 400},
    {"header without colon", "GET / HTTP/1.1\r\nHost t\r\n\r\n", 400},
    {"obsolete folding", "GET / HTTP/1.1\r\nHost: t\r\n  folded\r\n\r\n", 400},
    {"length and chunked", "POST /health HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
    {"two different lengths", "POST /health HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
    {"negative length", "POST /health HTTP/1.1\r\nContent-Length: -3\r\n\r\n", 400},
    {"unknown transfer coding", "POST /health HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
    {"body too large", "POST /health HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n", 413},
    {"bad chunk size", "POST /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
    {"head too large", "GET / HTTP/1.1\r\nX-Big: " + QByteArray(70 * 1024, 'a') + "\r\n\r\n", 431},
    {"bare LF head without a CRLF blank line", "GET /health HTTP/1.1\nHost: t\n\n", 400},
    {"CR inside a header value", "GET /health HTTP/1.1\r\nX-A: one\rtwo\r\n\r\n", 400},
    {"control character in the target", "GET /health\x01 HTTP/1.1\r\n\r\n", 400},
    {"chunk size line past the limit", "POST /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2;" + QByteArray(2000, 'x') + "\r\nab\r\n0\r\n\r\n", 400},
    {"chunk size with 0x", "POST /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0x2\r\nab\r\n0\r\n\r\n", 400},
    {"chunk size with a sign", "POST /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n+2\r\nab\r\n0\r\n\r\n", 400},
    {"chunk size with a leading blank", "POST /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n 2\r\nab\r\n0\r\n\r\n", 400},
    {"chunk size line ending in bare LF", "POST /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\nab\r\n0\r\n\r\n", 400},
    {"second Transfer-Encoding field", "POST /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n0\r\n\r\n", 400},
    {"API body over its limit", "POST /rest/v1/rpc/sample_echo HTTP/1.1\r\nContent-Length: " + QByteArray::number(5 * 1024 * 1024) + "\r\n\r\n", 413},
};

INSTANTIATE_TEST_SUITE_P(Limits, MalformedRequestTest, ::testing::ValuesIn(malformedCases),
                         Sample::nameOf<MalformedCase>);

} // namespace
} // namespace quorvane::backend::testing
