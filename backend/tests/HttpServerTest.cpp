// The HTTP/1.1 layer itself, byte for byte: keep-alive, pipelining, chunked bodies, the gateway
// key check, and the limits and malformed requests that must end in a clear error.
#include "SampleBackend.h"

#include <gtest/gtest.h>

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
