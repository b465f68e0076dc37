// Requests an attacker sends with nothing but the anon key: each must be refused with a clear
// error while the server keeps answering everyone else. The table runs against the shared
// backend; limits that need their own settings (time limits, connection caps, file descriptors)
// run against private instances started with small values.
#include "SampleBackend.h"
#include "testing/RefusedPort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::backend::testing {
namespace {

QByteArray nested(int depth, char open, char close, const QByteArray &inner = "0")
{
    return QByteArray(depth, open) + inner + QByteArray(depth, close);
}

QByteArray deepJson()
{
    return nested(100000, '[', ']');
}

QByteArray embedsNested(int depth)
{
    QByteArray select = "id";
    for (int i = 0; i < depth; ++i)
        select = "sample_invoices(" + select + ")";
    return "id," + select;
}

QByteArray manyEmbeds(int count)
{
    QByteArray select = "id";
    for (int i = 0; i < count; ++i)
        select += ",e" + QByteArray::number(i) + ":sample_invoices(id)";
    return select;
}

void expectAnswering(const BackendHarness &backend)
{
    BackendClient probe(backend);
    probe.setApiKey({});
    const TestResponse health = probe.get("/health");
    EXPECT_EQ(health.status, 200) << "the server stopped answering";
}

struct HostileCase
{
    const char *name;
    QByteArray method;
    QByteArray target;
    QByteArray body;
    BackendClient::Headers headers;
    int status;
    const char *code = nullptr; // the REST error code, when the answer carries one
    bool signedIn = false;      // sent as a member of company A rather than with the anon key only
};

class HostileRequestTest : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileRequestTest, isRefusedAndTheServerStillAnswers)
{
    const HostileCase &c = GetParam();
    BackendClient client(Sample::backend());
    if (c.signedIn)
        client.setBearer(Sample::backend().userToken(Sample::userA));
    BackendClient::Headers headers = c.headers;
    if (!c.body.isEmpty())
        headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    const TestResponse response = client.request(c.method, c.target, headers, c.body);
    EXPECT_EQ(response.status, c.status) << response.body.left(300).constData();
    if (c.code) {
        EXPECT_EQ(response.json().value("code", std::string()), c.code) << response.body.left(300).constData();
    }
    expectAnswering(Sample::backend());
}

const HostileCase hostileCases[] = {
    {"deep JSON in a REST insert", "POST", "/rest/v1/sample_customers", deepJson(), {}, 400, "PGRST102"},
    {"deep JSON in RPC arguments", "POST", "/rest/v1/rpc/sample_echo", R"({"p_payload":)" + deepJson() + "}", {}, 400,
     "PGRST102"},
    {"deep JSON in sign-up metadata", "POST", "/auth/v1/signup",
     R"({"email":"deep@example.test","password":"long enough 1","data":{"a":)" + deepJson() + "}}", {}, 400},
    {"deep JSON in an HTTP broadcast", "POST", "/realtime/v1/api/broadcast",
     R"({"messages":[{"topic":"x","event":"e","payload":)" + deepJson() + "}]}", {}, 400, nullptr, true},
    {"nesting just past the limit", "POST", "/rest/v1/rpc/sample_echo", R"({"p_payload":)" + nested(512, '[', ']') + "}", {},
     400, "PGRST102"},
    {"more JSON values than allowed", "POST", "/rest/v1/rpc/sample_echo",
     R"({"p_payload":[)" + QByteArray("0,").repeated(250000) + "0]}", {}, 400, "PGRST102"},
    {"embeds nested thousands deep", "GET", "/rest/v1/sample_customers?select=" + embedsNested(3000), {}, {}, 400,
     "PGRST100"},
    {"embeds nested past the depth limit", "GET", "/rest/v1/sample_customers?select=" + embedsNested(17), {}, {}, 400,
     "PGRST100"},
    {"more embeds than allowed", "GET", "/rest/v1/sample_customers?select=" + manyEmbeds(21), {}, {}, 400, "PGRST100"},
    {"a few hundred embeds", "GET", "/rest/v1/sample_customers?select=" + manyEmbeds(300), {}, {}, 400, "PGRST100"},
    {"logic tree nested thousands deep", "GET",
     "/rest/v1/sample_customers?or=(" + nested(5000, '(', ')', "rank.eq.1").replace("(", "or(").mid(3) + ")", {}, {}, 400,
     "PGRST100"},
    {"Accept-Profile naming another schema", "GET", "/rest/v1/sample_customers?select=id", {}, {{"Accept-Profile", "auth"}},
     406, "PGRST106"},
    {"Content-Profile naming another schema", "POST", "/rest/v1/rpc/sample_add", R"({"p_a":1})",
     {{"Content-Profile", "storage"}}, 406, "PGRST106"},
};

INSTANTIATE_TEST_SUITE_P(Anonymous, HostileRequestTest, ::testing::ValuesIn(hostileCases), Sample::nameOf<HostileCase>);

TEST(HostileRequestLimits, theLimitsLeaveOrdinaryRequestsAlone)
{
    auto client = Sample::user(Sample::userA);
    const TestResponse within = client->request("POST", "/rest/v1/rpc/sample_echo", {{"Content-Type", "application/json"}},
                                                R"({"p_payload":)" + nested(100, '[', ']') + "}");
    EXPECT_EQ(within.status, 200) << within.body.constData();
    const TestResponse embeds = client->get("/rest/v1/sample_customers?select=" + manyEmbeds(20) + "&limit=1");
    EXPECT_EQ(embeds.status, 200) << embeds.body.left(300).constData();
    const TestResponse publicProfile =
        client->get("/rest/v1/sample_customers?select=id&limit=1", {{"Accept-Profile", "public"}});
    EXPECT_EQ(publicProfile.status, 200);
}

// "+" in a query string is a blank in the URL form encoding, as standard clients send it; "%2B"
// is a plus.
TEST(QueryStringDecoding, plusIsABlankAndAnEscapedPlusIsAPlus)
{
    auto client = Sample::user(Sample::userA);
    const TestResponse spaced = client->get("/rest/v1/sample_customers?select=name&name=eq.Beta+Trans");
    ASSERT_EQ(spaced.status, 200);
    EXPECT_EQ(spaced.json(), nlohmann::json::parse(R"([{"name":"Beta Trans"}])"));
    const TestResponse plus = client->get("/rest/v1/sample_customers?select=name&name=eq.Beta%2BTrans");
    ASSERT_EQ(plus.status, 200);
    EXPECT_EQ(plus.json(), nlohmann::json::array());
    // The same decoding everywhere values come from the query: the filter of an update too.
    const TestResponse excluded = client->request("PATCH", "/rest/v1/sample_customers?name=neq.Beta+Trans&rank=eq.2",
                                                  {{"Content-Type", "application/json"}, {"Prefer", "return=representation"}},
                                                  R"({"usage_count":9})");
    ASSERT_EQ(excluded.status, 200) << excluded.body.constData();
    EXPECT_EQ(excluded.json(), nlohmann::json::array());
}

// --- memory ---

qint64 kibFromProc(const QString &file, const QByteArray &field)
{
    QFile status(file);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLongLong();
    return 0;
}

// The server's resident memory, and PostgreSQL's (proportional: shared buffers count once).
struct Memory
{
    qint64 serverKib = 0;
    qint64 databaseKib = 0;
};

Memory memoryOf(const BackendHarness &backend)
{
    Memory memory;
    memory.serverKib = kibFromProc(QStringLiteral("/proc/%1/status").arg(backend.serverPid()), "VmRSS:");
    QFile pidFile(QDir(backend.dataDir()).filePath(QStringLiteral("pg/data/postmaster.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return memory;
    const QByteArray postmaster = pidFile.readLine().trimmed();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (entry.toUtf8() == postmaster || (fields.size() > 1 && fields[1] == postmaster))
            memory.databaseKib += kibFromProc(QStringLiteral("/proc/%1/smaps_rollup").arg(entry), "Pss:");
    }
    return memory;
}

// Sixteen clients at once, each with what used to cost the most memory: a JSON body of 24 MiB (a
// few million tiny values) and a read with 300 embeds. Neither the server nor PostgreSQL may
// grow past a fixed bound while they run, and the server gives back what it took.
TEST(HostileRequestMemory, concurrentLargeBodiesAndEmbedsStayWithinBounds)
{
    constexpr qint64 boundKib = 400 * 1024;
    BackendHarness &backend = Sample::backend();
    const Memory before = memoryOf(backend);
    ASSERT_GT(before.serverKib, 0);

    const QByteArray body = R"({"p_payload":[)" + QByteArray("0,").repeated(12 * 1024 * 1024) + "0]}";
    std::atomic<int> refused{0};
    std::atomic<int> refusedAsAnnounced{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i) {
        clients.emplace_back([&backend, &body, &refused, &refusedAsAnnounced, i] {
            QTcpSocket socket;
            socket.connectToHost(QStringLiteral("127.0.0.1"), backend.port());
            if (!socket.waitForConnected(5000))
                return;
            if (i % 2 == 0) {
                socket.write("POST /rest/v1/rpc/sample_echo HTTP/1.1\r\nHost: t\r\napikey: " + backend.anonKey() +
                             "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                             "\r\n\r\n");
                socket.write(body);
            } else {
                socket.write("GET /rest/v1/sample_customers?select=" + manyEmbeds(300) + " HTTP/1.1\r\nHost: t\r\napikey: " +
                             backend.anonKey() + "\r\n\r\n");
            }
            QByteArray answer;
            while (!answer.contains("\r\n") && socket.waitForReadyRead(60000))
                answer += socket.readAll();
            if (answer.startsWith("HTTP/1.1 413") || answer.startsWith("HTTP/1.1 400"))
                ++refused;
            // An API body past its limit is refused from its announced length, before it is read.
            if (i % 2 == 0 && answer.startsWith("HTTP/1.1 413"))
                ++refusedAsAnnounced;
        });
    }
    Memory peak = before;
    std::thread sampler([&] {
        while (!done) {
            const Memory now = memoryOf(backend);
            peak.serverKib = std::max(peak.serverKib, now.serverKib);
            peak.databaseKib = std::max(peak.databaseKib, now.databaseKib);
            QThread::msleep(20);
        }
    });
    for (auto &client : clients)
        client.join();
    done = true;
    sampler.join();

    EXPECT_EQ(refused.load(), 16);
    EXPECT_EQ(refusedAsAnnounced.load(), 8);
    EXPECT_LT(peak.serverKib - before.serverKib, boundKib) << "server grew by " << peak.serverKib - before.serverKib << " KiB";
    EXPECT_LT(peak.databaseKib - before.databaseKib, boundKib)
        << "PostgreSQL grew by " << peak.databaseKib - before.databaseKib << " KiB";
    expectAnswering(backend);
}


// --- WebSocket ---

// A WebSocket client that writes frames byte for byte, so that a test can send what no
// well-behaved client would.
class RawWebSocket
{
public:
    struct Frame
    {
        int opcode = -1; // -1: nothing arrived, or the socket closed
        QByteArray payload;
    };

    // The server's answer to the upgrade request's head (status line and fields).
    // behind: bytes sent in the same write as the request, before any answer.
    QByteArray open(const BackendHarness &backend, const QByteArray &fields, const QByteArray &behind = {})
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), backend.port());
        if (!m_socket.waitForConnected(5000))
            return {};
        m_socket.write("GET /realtime/v1/websocket?apikey=" + backend.anonKey() + "&vsn=1.0.0 HTTP/1.1\r\nHost: t\r\n" +
                       fields + "\r\n" + behind);
        while (!m_buffer.contains("\r\n\r\n") && m_socket.waitForReadyRead(5000))
            m_buffer += m_socket.readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        const QByteArray head = end < 0 ? m_buffer : m_buffer.left(end);
        m_buffer = end < 0 ? QByteArray() : m_buffer.mid(end + 4);
        return head;
    }
    QByteArray openValid(const BackendHarness &backend)
    {
        return open(backend, "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n");
    }

    static QByteArray frame(const QByteArray &payload, bool masked = true, int opcode = 1, quint64 announced = ~0ULL)
    {
        return rawFrame(quint8(0x80 | opcode), payload, masked, announced);
    }

    // A frame whose first byte (FIN, RSV1-3, opcode) is given as is.
    static QByteArray rawFrame(quint8 head, const QByteArray &payload, bool masked = true, quint64 announced = ~0ULL)
    {
        const quint64 length = announced == ~0ULL ? quint64(payload.size()) : announced;
        QByteArray out(1, char(head));
        const char mask = masked ? char(0x80) : char(0);
        if (length < 126) {
            out += char(mask | char(length));
        } else if (length < 65536) {
            out += char(mask | 126);
            out += char(length >> 8);
            out += char(length & 0xff);
        } else {
            out += char(mask | 127);
            for (int shift = 56; shift >= 0; shift -= 8)
                out += char((length >> shift) & 0xff);
        }
        if (!masked)
            return out + payload;
        const char key[4] = {0x12, 0x34, 0x56, 0x78};
        out += QByteArray(key, 4);
        for (qsizetype i = 0; i < payload.size(); ++i)
            out += char(payload[i] ^ key[i % 4]);
        return out;
    }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
    }

    // The next frame from the server, waiting up to timeoutMs.
    Frame next(int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (m_buffer.size() >= 2) {
                // Server frames are never masked; one that is would not be read as a frame.
                if ((m_buffer[1] & 0x80) != 0)
                    return {};
                const int opcode = m_buffer[0] & 0x0f;
                quint64 length = quint8(m_buffer[1]) & 0x7f;
                qsizetype offset = 2;
                if (length == 126 && m_buffer.size() >= 4) {
                    length = (quint8(m_buffer[2]) << 8) | quint8(m_buffer[3]);
                    offset = 4;
                } else if (length == 127 && m_buffer.size() >= 10) {
                    length = 0;
                    for (int i = 0; i < 8; ++i)
                        length = (length << 8) | quint8(m_buffer[2 + i]);
                    offset = 10;
                }
                if ((length < 126 || offset > 2) && quint64(m_buffer.size()) >= offset + length) {
                    Frame frame{opcode, m_buffer.mid(offset, qsizetype(length))};
                    m_buffer.remove(0, offset + qsizetype(length));
                    return frame;
                }
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || !m_socket.waitForReadyRead(int(left)))
                return {};
            m_buffer += m_socket.readAll();
        }
    }

    // The close code of the next close frame; 0 when the socket ends without one.
    int closeCode(int timeoutMs = 5000)
    {
        for (Frame frame = next(timeoutMs); frame.opcode >= 0; frame = next(timeoutMs))
            if (frame.opcode == 8)
                return frame.payload.size() >= 2 ? (quint8(frame.payload[0]) << 8) | quint8(frame.payload[1]) : 0;
        return 0;
    }

    // Whether the server has closed the connection, waiting up to timeoutMs for it.
    bool closedByServer(int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && clock.elapsed() < timeoutMs) {
            if (m_socket.waitForReadyRead(int(timeoutMs - clock.elapsed())))
                m_buffer += m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

struct HandshakeCase
{
    const char *name;
    QByteArray fields;
};

class HostileHandshakeTest : public ::testing::TestWithParam<HandshakeCase>
{
};

TEST_P(HostileHandshakeTest, isRefusedBeforeTheSocketChangesHands)
{
    // Many at once: a refused hand-over used to leave the worker thread with a socket that
    // another thread had already deleted.
    // The shared server starts on the test's own thread: its process is told to end with the
    // thread that started it (PR_SET_PDEATHSIG counts threads), and a client thread ends at once.
    BackendHarness &backend = Sample::backend();
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 48; ++i) {
        clients.emplace_back([&refused, &backend] {
            RawWebSocket socket;
            if (socket.open(backend, GetParam().fields).startsWith("HTTP/1.1 400"))
                ++refused;
        });
    }
    for (auto &client : clients)
        client.join();
    EXPECT_EQ(refused.load(), 48);
    expectAnswering(Sample::backend());
}

const HandshakeCase handshakeCases[] = {
    {"no key", "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"},
    {"short key", "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: abc\r\n"},
    {"no version", "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"},
    {"old version",
     "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 8\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Realtime, HostileHandshakeTest, ::testing::ValuesIn(handshakeCases), Sample::nameOf<HandshakeCase>);

QByteArray heartbeat(int ref)
{
    return R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":")" + QByteArray::number(ref) + "\"}";
}

TEST(HostileWebSocket, aDeeplyNestedMessageClosesOnlyItsSocket)
{
    RawWebSocket attacker;
    ASSERT_TRUE(attacker.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    attacker.send(RawWebSocket::frame(R"({"topic":"phoenix","event":"heartbeat","ref":"1","payload":)" + nested(200000, '[', ']') + "}"));
    EXPECT_EQ(attacker.closeCode(), 1002);

    RawWebSocket other;
    ASSERT_TRUE(other.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    other.send(RawWebSocket::frame(heartbeat(2)));
    EXPECT_TRUE(other.next().payload.contains("phx_reply"));
}

TEST(HostileWebSocket, anOversizedFrameIsRefusedAsItIsAnnounced)
{
    RawWebSocket socket;
    ASSERT_TRUE(socket.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    // Only the frame's header goes out: the server must not wait for a gigabyte to refuse it.
    socket.send(RawWebSocket::frame({}, true, 1, 1ULL << 30));
    EXPECT_EQ(socket.closeCode(), 1009);
    expectAnswering(Sample::backend());
}

QByteArray closeFrame(quint16 code, const QByteArray &reason = {})
{
    QByteArray payload(2, '\0');
    payload[0] = char(code >> 8);
    payload[1] = char(code & 0xff);
    return RawWebSocket::rawFrame(0x88, payload + reason);
}

struct BadFrameCase
{
    const char *name;
    QByteArray bytes;
    int closeCode;
};

class HostileFrameTest : public ::testing::TestWithParam<BadFrameCase>
{
};

// A frame that breaks the protocol ends its connection: a close frame with the reason's code,
// then the server closes the socket itself, whatever the client does next.
TEST_P(HostileFrameTest, closesTheConnectionWithItsCode)
{
    RawWebSocket socket;
    ASSERT_TRUE(socket.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    socket.send(GetParam().bytes);
    EXPECT_EQ(socket.closeCode(), GetParam().closeCode);
    EXPECT_TRUE(socket.closedByServer());
}

const QByteArray oneMiB(1024 * 1024, 'a');

const BadFrameCase badFrameCases[] = {
    {"unmasked text frame", RawWebSocket::frame(heartbeat(1), false), 1002},
    {"unmasked ping", RawWebSocket::frame("x", false, 9), 1002},
    {"rsv1 without extension", RawWebSocket::rawFrame(0xc1, heartbeat(1)), 1002},
    {"rsv3 without extension", RawWebSocket::rawFrame(0x91, heartbeat(1)), 1002},
    {"reserved data opcode", RawWebSocket::rawFrame(0x83, "x"), 1002},
    {"reserved control opcode", RawWebSocket::rawFrame(0x8b, "x"), 1002},
    {"fragmented ping", RawWebSocket::rawFrame(0x09, "x"), 1002},
    {"ping over 125 bytes", RawWebSocket::frame(QByteArray(126, 'p'), true, 9), 1002},
    {"close with a one-byte payload", RawWebSocket::rawFrame(0x88, "x"), 1002},
    {"frame announced past the limit", RawWebSocket::frame({}, true, 1, 1024 * 1024 + 1), 1009},
    {"message past the limit across fragments",
     RawWebSocket::rawFrame(0x01, oneMiB.left(700 * 1024)) + RawWebSocket::rawFrame(0x80, {}, true, 400 * 1024), 1009},
    {"invalid utf-8 byte", RawWebSocket::frame("{\"topic\":\"\xff\"}"), 1007},
    {"utf-8 surrogate", RawWebSocket::frame("{\"topic\":\"\xed\xa0\x80\"}"), 1007},
    {"utf-8 overlong slash", RawWebSocket::frame("{\"topic\":\"\xc0\xaf\"}"), 1007},
    {"utf-8 cut short", RawWebSocket::frame("{\"topic\":\"\xe2\x82"), 1007},
    {"continuation without a start", RawWebSocket::rawFrame(0x80, heartbeat(1)), 1002},
    {"new message inside a fragmented one",
     RawWebSocket::rawFrame(0x01, heartbeat(1).left(5)) + RawWebSocket::frame(heartbeat(2)), 1002},
};

INSTANTIATE_TEST_SUITE_P(Realtime, HostileFrameTest, ::testing::ValuesIn(badFrameCases), Sample::nameOf<BadFrameCase>);

TEST(WebSocketFrames, fragmentsInterleavedWithPingsMakeOneMessage)
{
    RawWebSocket socket;
    ASSERT_TRUE(socket.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    const QByteArray text = heartbeat(41);
    // The code point é split across two fragments, and a ping between them.
    const QByteArray message = text.left(text.size() - 1) + ",\"x\":\"\xc3\xa9\"}";
    const qsizetype cut = message.indexOf("\xc3") + 1;
    socket.send(RawWebSocket::rawFrame(0x01, message.left(10)) + RawWebSocket::rawFrame(0x00, message.mid(10, cut - 10)) +
                RawWebSocket::frame("are you there", true, 9) + RawWebSocket::rawFrame(0x80, message.mid(cut)));
    const RawWebSocket::Frame pong = socket.next();
    EXPECT_EQ(pong.opcode, 10);
    EXPECT_EQ(pong.payload, "are you there");
    const RawWebSocket::Frame reply = socket.next();
    EXPECT_EQ(reply.opcode, 1);
    EXPECT_TRUE(reply.payload.contains(R"("ref":"41")")) << reply.payload.constData();

    // An empty ping is answered too, and frames of 16-bit and 64-bit length are read whole, the
    // latter just under the limit and far past what the socket reads ahead.
    const auto padded = [&](qsizetype size) {
        const QByteArray head = text.left(text.size() - 1) + ",\"pad\":\"";
        return head + QByteArray(size - head.size() - 2, 'p') + "\"}";
    };
    socket.send(RawWebSocket::frame({}, true, 9) + RawWebSocket::frame(padded(1000)) +
                RawWebSocket::frame(padded(1024 * 1024)));
    EXPECT_EQ(socket.next().opcode, 10);
    EXPECT_TRUE(socket.next().payload.contains(R"("ref":"41")"));
    EXPECT_TRUE(socket.next().payload.contains(R"("ref":"41")"));
}

TEST(WebSocketFrames, framesSentBehindTheUpgradeRequestAreReadInOrder)
{
    RawWebSocket socket;
    const QByteArray head = socket.open(Sample::backend(),
                                        "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n",
                                        RawWebSocket::frame("first", true, 9) + RawWebSocket::frame(heartbeat(7)) +
                                            RawWebSocket::frame("last", true, 9));
    ASSERT_TRUE(head.startsWith("HTTP/1.1 101")) << head.constData();
    const RawWebSocket::Frame first = socket.next();
    EXPECT_EQ(first.opcode, 10);
    EXPECT_EQ(first.payload, "first");
    EXPECT_TRUE(socket.next().payload.contains(R"("ref":"7")"));
    const RawWebSocket::Frame last = socket.next();
    EXPECT_EQ(last.opcode, 10);
    EXPECT_EQ(last.payload, "last");
}

TEST(WebSocketFrames, aSubscriberReceivesWhatIsPublishedOnItsTopic)
{
    // A live link of company A: its channel is followed without a sign-in.
    const QByteArray token = "raw-frames-" + QByteArray(32, '0');
    Sample::sql("INSERT INTO public.shared_tracking_sessions (company_id, vehicle_id, vehicle_name, gps_provider, share_token) "
                "VALUES (" + Sample::quotedId(Sample::companyA) + ", 'v', 'Truck', 'RangeGPS', '" + token +
                "') ON CONFLICT (share_token) DO NOTHING");
    RawWebSocket socket;
    ASSERT_TRUE(socket.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    socket.send(RawWebSocket::frame(R"({"topic":"realtime:tracking:)" + token + R"(","event":"phx_join","ref":"1","payload":{}})"));
    const RawWebSocket::Frame joined = socket.next();
    EXPECT_EQ(joined.opcode, 1);
    EXPECT_TRUE(joined.payload.contains(R"("status":"ok")")) << joined.payload.constData();

    // Large enough for the server's frame to need a 64-bit length.
    const std::string position(70000, 'x');
    BackendClient publisher(Sample::backend());
    publisher.setBearer(Sample::backend().userToken(Sample::userA));
    const TestResponse published = publisher.post(
        "/realtime/v1/api/broadcast",
        {{"messages", {{{"topic", "tracking:" + token.toStdString()}, {"event", "position"}, {"payload", {{"at", position}}}}}}});
    EXPECT_EQ(published.status, 202) << published.body.constData();
    const RawWebSocket::Frame pushed = socket.next();
    EXPECT_EQ(pushed.opcode, 1);
    EXPECT_TRUE(pushed.payload.contains(R"("event":"position")"));
    EXPECT_TRUE(pushed.payload.contains(QByteArray::fromStdString(position)));
}

TEST(WebSocketFrames, aCloseIsEchoedAndTheServerEndsTheConnection)
{
    RawWebSocket socket;
    ASSERT_TRUE(socket.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    socket.send(closeFrame(1000, "bye"));
    EXPECT_EQ(socket.closeCode(), 1000);
    EXPECT_TRUE(socket.closedByServer());
}

TEST(WebSocketFrames, aServerCloseEndsTheConnectionEvenIfTheClientNeverAnswers)
{
    RawWebSocket socket;
    ASSERT_TRUE(socket.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    socket.send(RawWebSocket::frame("{not json"));
    EXPECT_EQ(socket.closeCode(), 1002);
    EXPECT_TRUE(socket.closedByServer(15000));
}

// Joins each cost the hub a catalog look-up once; a flood of them from one client must not hold
// up the heartbeats of another.
TEST(HostileWebSocket, heartbeatsAreAnsweredWithinASecondDuringAJoinFlood)
{
    RawWebSocket flooder;
    ASSERT_TRUE(flooder.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    RawWebSocket other;
    ASSERT_TRUE(other.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));

    QByteArray joins;
    for (int i = 0; i < 5000; ++i)
        joins += RawWebSocket::frame(R"({"topic":"realtime:flood-)" + QByteArray::number(i) +
                                     R"(","event":"phx_join","ref":"1","payload":{"config":{"postgres_changes":[{"event":"*","schema":"public","table":"no_table_)" +
                                     QByteArray::number(i) + R"("}]}}})");
    flooder.send(joins);
    QElapsedTimer clock;
    clock.start();
    other.send(RawWebSocket::frame(heartbeat(7)));
    // Both sockets read as their frames come, so that the times say when each answer arrived.
    RawWebSocket::Frame reply;
    qint64 heartbeatMs = -1;
    qint64 floodMs = -1;
    int answered = 0;
    while ((heartbeatMs < 0 || answered < 5000) && clock.elapsed() < 30000) {
        while (answered < 5000 && flooder.next(1).opcode >= 0)
            if (++answered == 5000)
                floodMs = clock.elapsed();
        if (heartbeatMs < 0 && (reply = other.next(1)).opcode >= 0)
            heartbeatMs = clock.elapsed();
    }
    EXPECT_TRUE(reply.payload.contains("phx_reply")) << reply.payload.constData();
    EXPECT_EQ(answered, 5000);
    // Within a second; on a machine too busy for that, still before the flood's last answer, which
    // a heartbeat held up behind the flood would follow.
    EXPECT_TRUE(heartbeatMs >= 0 && (heartbeatMs < 1000 || heartbeatMs < floodMs))
        << "the heartbeat took " << heartbeatMs << " ms, the flood's answers " << floodMs << " ms";
}

TEST(HostileWebSocket, oneSocketJoinsNoMoreThanItsShareOfChannels)
{
    // 101 live links of company A, whose channels a viewer may join.
    Sample::sql("INSERT INTO public.shared_tracking_sessions (company_id, vehicle_id, vehicle_name, gps_provider, share_token) "
                "SELECT " + Sample::quotedId(Sample::companyA) + ", 'v', 'Truck', 'RangeGPS', 'cap-' || lpad(i::text, 39, '0') "
                "FROM generate_series(0, 100) i ON CONFLICT (share_token) DO NOTHING");
    RawWebSocket socket;
    ASSERT_TRUE(socket.openValid(Sample::backend()).startsWith("HTTP/1.1 101"));
    QByteArray joins;
    for (int i = 0; i < 101; ++i)
        joins += RawWebSocket::frame(R"({"topic":"realtime:tracking:cap-)" + QByteArray::number(i).rightJustified(39, '0') +
                                     R"(","event":"phx_join","ref":")" + QByteArray::number(i) + R"(","payload":{}})");
    socket.send(joins);
    QByteArray last;
    for (int i = 0; i < 101; ++i)
        last = socket.next().payload;
    EXPECT_TRUE(last.contains("too many channels")) << last.constData();
}

// --- private instances with small limits ---

BackendHarness::Options limitedOptions()
{
    BackendHarness::Options options;
    options.workers = 2;
    options.testHooks = false;
    options.serverArguments = {QStringLiteral("--host"),         QStringLiteral("0.0.0.0"),
                               QStringLiteral("--head-timeout-ms"), QStringLiteral("1000"),
                               QStringLiteral("--body-timeout-ms"), QStringLiteral("1000"),
                               QStringLiteral("--max-connections-per-peer"), QStringLiteral("8"),
                               QStringLiteral("--max-bodies-in-flight-mb"), QStringLiteral("8")};
    return options;
}

BackendHarness &limitedBackend()
{
    static std::unique_ptr<BackendHarness> instance = BackendHarness::start(limitedOptions());
    return *instance;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ServerStartup, testHooksAreOffUnlessAskedForAndAnyAddressIsNeverALink)
{
    BackendHarness &backend = limitedBackend();
    BackendClient service(backend);
    service.setApiKey(backend.serviceKey());
    EXPECT_EQ(service.get("/_standin/clock").status, 404);
    EXPECT_EQ(service.request("POST", "/_standin/sql", {{"Content-Type", "application/json"}}, R"({"sql":"select 1"})").status,
              404);
    EXPECT_EQ(service.request("POST", "/_standin/realtime/drop", {{"Content-Type", "application/json"}}, "{}").status, 404);

    const QByteArray clientEnv = readAll(QDir(backend.dataDir()).filePath(QStringLiteral("client.env")));
    EXPECT_TRUE(clientEnv.contains("QUORVANE_BACKEND_URL='http://127.0.0.1:")) << clientEnv.constData();
    EXPECT_FALSE(clientEnv.contains("0.0.0.0"));
    EXPECT_FALSE(backend.baseUrl().contains(QStringLiteral("0.0.0.0")));
    EXPECT_TRUE(readAll(QDir(backend.dataDir()).filePath(QStringLiteral("server.log"))).contains("warning: listening on 0.0.0.0"));
}

// Sends `head` a byte at a time, every 100 ms, until the server answers or closes; the answer.
QByteArray trickle(const BackendHarness &backend, const QByteArray &bytes, qint64 *elapsedMs)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), backend.port());
    if (!socket.waitForConnected(5000))
        return {};
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    for (qsizetype i = 0; i < bytes.size() * 10 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.write(bytes.mid(i % bytes.size(), 1));
        socket.flush();
        if (socket.waitForReadyRead(100))
            break;
    }
    socket.waitForReadyRead(1000);
    answer += socket.readAll();
    *elapsedMs = clock.elapsed();
    return answer;
}

TEST(SlowClients, aRequestHeadOrBodyTrickledByteByByteMeetsItsDeadline)
{
    BackendHarness &backend = limitedBackend();
    qint64 elapsed = 0;
    const QByteArray head = "GET /health HTTP/1.1\r\nX-Slow: " + QByteArray(200, 'a');
    const QByteArray headAnswer = trickle(backend, head, &elapsed);
    EXPECT_TRUE(headAnswer.startsWith("HTTP/1.1 408")) << headAnswer.constData();
    EXPECT_LT(elapsed, 5000);

    // The body: its head arrives at once, the bytes behind it one by one.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), backend.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("POST /health HTTP/1.1\r\nContent-Length: 500\r\n\r\n");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 500 && !socket.waitForReadyRead(100); ++i) {
        socket.write("a");
        socket.flush();
    }
    EXPECT_TRUE(socket.readAll().startsWith("HTTP/1.1 408"));
    EXPECT_LT(clock.elapsed(), 5000);
    expectAnswering(backend);
}

// A keep-alive connection: between requests it has the idle limit, far longer than the head
// limit; once the next request's first byte arrives, its head must come within the head limit.
TEST(SlowClients, onAKeptConnectionTheIdleWaitIsLongAndTheNextHeadMeetsItsDeadline)
{
    BackendHarness &backend = limitedBackend();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), backend.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    const auto answerOf = [&socket](const QByteArray &request) {
        socket.write(request);
        socket.flush();
        QByteArray answer;
        while (!answer.contains("\r\n\r\n") && socket.waitForReadyRead(3000))
            answer += socket.readAll();
        return answer;
    };
    const QByteArray request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(answerOf(request).startsWith("HTTP/1.1 200"));
    // Idle for longer than the head limit (1 s), well within the idle one: a span in which the
    // server must not close the connection.
    QThread::msleep(1500);
    ASSERT_EQ(socket.state(), QAbstractSocket::ConnectedState);
    ASSERT_TRUE(answerOf(request).startsWith("HTTP/1.1 200")) << "the idle connection was closed at the head limit";

    QElapsedTimer clock;
    clock.start();
    const QByteArray head = "GET /health HTTP/1.1\r\nX-Slow: " + QByteArray(200, 'a');
    QByteArray answer;
    for (qsizetype i = 0; i < head.size() && socket.state() == QAbstractSocket::ConnectedState; ++i) {
        socket.write(head.mid(i, 1));
        socket.flush();
        if (socket.waitForReadyRead(100))
            break;
    }
    socket.waitForReadyRead(1000);
    answer += socket.readAll();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 408")) << answer.constData();
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(BodyBudget, bodiesPastTheBytesInFlightAreRefusedAndTheirBytesComeBack)
{
    BackendHarness &backend = limitedBackend();
    // Three bodies just under the API limit, each sent three quarters of the way: together they
    // pass the 8 MiB the instance may hold at once.
    const QByteArray head = "POST /rest/v1/rpc/sample_echo HTTP/1.1\r\nHost: t\r\napikey: " + backend.anonKey() +
                            "\r\nContent-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(4 * 1024 * 1024 - 1) + "\r\n\r\n";
    const QByteArray part(3 * 1024 * 1024, 'a');
    std::vector<std::unique_ptr<QTcpSocket>> senders;
    for (int i = 0; i < 3; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), backend.port());
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write(head + part);
        while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(2000)) {
        }
        senders.push_back(std::move(socket));
    }
    int busy = 0;
    for (auto &socket : senders) {
        QByteArray answer = socket->readAll();
        while (!answer.contains("\r\n") && socket->waitForReadyRead(3000))
            answer += socket->readAll();
        busy += answer.startsWith("HTTP/1.1 503") ? 1 : 0;
    }
    EXPECT_GE(busy, 1) << "no body was refused past the budget";
    senders.clear();

    // The refused and the timed-out bodies gave their bytes back: a body of the same size is read.
    bool read = false;
    for (int attempt = 0; attempt < 100 && !read; ++attempt) {
        BackendClient client(backend);
        const TestResponse response = client.request("POST", "/rest/v1/rpc/sample_echo",
                                                     {{"Content-Type", "application/json"}}, part);
        read = response.status != 503 && response.status != 0;
        if (!read)
            QThread::msleep(20);
    }
    EXPECT_TRUE(read);
}

TEST(ConnectionCaps, oneAddressGetsNoMoreThanItsShareAndAClosedConnectionFreesItsPlace)
{
    BackendHarness &backend = limitedBackend();
    std::vector<std::unique_ptr<BackendClient>> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(std::make_unique<BackendClient>(backend));
        held.back()->setApiKey({});
        ASSERT_EQ(held.back()->get("/health").status, 200);
    }
    {
        BackendClient extra(backend);
        extra.setApiKey({});
        const TestResponse refused = extra.get("/health");
        EXPECT_EQ(refused.status, 503);
        EXPECT_EQ(refused.header("connection"), "close");
    }
    held.pop_back();
    // The server notices the close on its own time; the place is free once it has.
    bool answered = false;
    for (int attempt = 0; attempt < 100 && !answered; ++attempt) {
        BackendClient again(backend);
        again.setApiKey({});
        answered = again.get("/health").status == 200;
        if (!answered)
            QThread::msleep(20);
    }
    EXPECT_TRUE(answered);
}

std::unique_ptr<QTcpSocket> silentConnection(const BackendHarness &backend)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QStringLiteral("127.0.0.1"), backend.port());
    socket->waitForConnected(2000);
    return socket;
}

// Whether the server has accepted the connection of `client`: its own end of it has a socket of
// the server's, where a connection still waiting in the listen queue has none (inode 0). The
// kernel is asked for that one end by its addresses (sock_diag). Reading /proc/net/tcp instead
// misses connections once the machine holds many (the TIME_WAIT ends a full test run leaves):
// QFile reports the end of that sizeless file after its first 8192 lines, and read whole it takes
// longer with every connection of every test running beside this one, up to more than the head
// timeout that closes the connections being looked for.
bool acceptedByServer(const BackendHarness &backend, const QTcpSocket &client)
{
    const QHostAddress local = client.localAddress();
    const QHostAddress peer = client.peerAddress();
    if (local.protocol() != QAbstractSocket::IPv4Protocol || peer.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return false;
    struct
    {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0u;
    // The server's end: its local address is the client's peer.
    request.body.id.idiag_sport = htons(backend.port());
    request.body.id.idiag_dport = htons(client.localPort());
    request.body.id.idiag_src[0] = htonl(peer.toIPv4Address());
    request.body.id.idiag_dst[0] = htonl(local.toIPv4Address());
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool accepted = false;
    if (::sendto(diag, &request, sizeof request, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) ==
        static_cast<ssize_t>(sizeof request)) {
        alignas(nlmsghdr) char answer[8192];
        const ssize_t length = ::recv(diag, answer, sizeof answer, 0);
        const auto *header = reinterpret_cast<const nlmsghdr *>(answer);
        // Not found comes back as an error. A lookup that finds no connection falls back to the
        // listening socket, which is told apart by its port of the other end (none).
        if (length >= static_cast<ssize_t>(NLMSG_LENGTH(sizeof(inet_diag_msg))) && NLMSG_OK(header, length) &&
            header->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            const auto *found = static_cast<const inet_diag_msg *>(NLMSG_DATA(header));
            accepted = ntohs(found->id.idiag_dport) == client.localPort() && found->idiag_inode != 0;
        }
    }
    ::close(diag);
    return accepted;
}

// Waits until the server has accepted every one of `connections`, `ms` at most.
bool acceptedWithin(const BackendHarness &backend, const std::vector<std::unique_ptr<QTcpSocket>> &connections, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    const auto all = [&] {
        return std::all_of(connections.begin(), connections.end(),
                           [&](const auto &connection) { return acceptedByServer(backend, *connection); });
    };
    while (!all() && clock.elapsed() < ms)
        QThread::msleep(5);
    return all();
}

QByteArray healthAnswer(QTcpSocket &socket)
{
    socket.write("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
    QByteArray answer;
    while (!answer.contains("\r\n") && socket.waitForReadyRead(3000))
        answer += socket.readAll();
    return answer;
}

// A private instance that may open 128 files (unless told otherwise), with connection caps far
// above that.
std::unique_ptr<BackendHarness> descriptorLimitedBackend(const QStringList &moreArguments = {}, int openFiles = 128)
{
    BackendHarness::Options options;
    options.workers = 2;
    options.maxOpenFiles = openFiles;
    options.serverArguments = QStringList{QStringLiteral("--max-connections"), QStringLiteral("100000"),
                                          QStringLiteral("--max-connections-per-peer"), QStringLiteral("100000")}
                              + moreArguments;
    return BackendHarness::start(options);
}

std::vector<std::unique_ptr<QTcpSocket>> flood(const BackendHarness &backend, int connections)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < connections; ++i)
        sockets.push_back(silentConnection(backend));
    return sockets;
}

// Waits (`ms` at most) until one connection of the flood is told the server is busy, which it is
// told only once the server's descriptors have run out: the server has run into its limit.
bool toldBusyWithin(const std::vector<std::unique_ptr<QTcpSocket>> &sockets, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        // The last connections are the ones past the limit.
        for (auto socket = sockets.rbegin(); socket != sockets.rend(); ++socket) {
            if (((*socket)->bytesAvailable() > 0 || (*socket)->waitForReadyRead(0)) && (*socket)->peek(12) == "HTTP/1.1 503")
                return true;
        }
        QThread::msleep(5);
    }
    return false;
}

// Whether a new connection gets its /health answered within `ms`, trying again and again.
bool servesAgainWithin(const BackendHarness &backend, qint64 ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTcpSocket check;
        check.connectToHost(QStringLiteral("127.0.0.1"), backend.port());
        if (check.waitForConnected(1000)) {
            check.write("GET /health HTTP/1.1\r\nHost: t\r\n\r\n");
            if (check.waitForReadyRead(1000) && check.readAll().startsWith("HTTP/1.1 200"))
                return true;
        }
    }
    return false;
}

// The server keeps descriptors from connections for its own work, so that a flood of them does
// not use up the rest; it must cope with running out all the same, since its own work may. These
// servers keep none, so that a flood of connections runs into the limit of open files itself.
QStringList noDescriptorHeadroom()
{
    return {QStringLiteral("--descriptor-headroom"), QStringLiteral("0")};
}

// With its file descriptors used up, the server keeps its listening socket and takes new
// connections again once some are closed.
TEST(ConnectionCaps, runningOutOfFileDescriptorsPausesAcceptingOnlyForAWhile)
{
    const auto backend = descriptorLimitedBackend(noDescriptorHeadroom());
    auto sockets = flood(*backend, 200);
    ASSERT_TRUE(toldBusyWithin(sockets, 10000)) << "the flood did not use up the server's descriptors";
    sockets.clear();
    EXPECT_TRUE(servesAgainWithin(*backend, 10000)) << "the server stopped accepting connections";
}

// Opens connections that each have a request answered and stay open, until one is refused
// (`connections` at most): unlike silent ones, they keep their place, so that the flood fills
// every place for sure. Whether one was refused.
bool answeredFlood(const BackendHarness &backend, int connections, std::vector<std::unique_ptr<QTcpSocket>> &sockets)
{
    for (int i = 0; i < connections; ++i) {
        sockets.push_back(silentConnection(backend));
        if (healthAnswer(*sockets.back()).startsWith("HTTP/1.1 503"))
            return true;
    }
    return false;
}

// Some requests start a thread of their own, and a thread needs a descriptor as it starts (Qt ends
// the process when it gets none): a flood of connections must leave the server the descriptors
// for that work, whether its limit of open files holds the whole headroom the server keeps or
// only part of it. The traffic-ban refresh makes its outside call on a thread of its own; the
// source refuses, which is as good as any answer here, since the thread starts before the call.
TEST(ConnectionCaps, aFloodLeavesTheDescriptorsForTheThreadsOfARequest)
{
    struct Case
    {
        int openFiles;
        int connections;
    };
    for (const Case &flooded : {Case{128, 200}, Case{512, 500}}) {
        SCOPED_TRACE(flooded.openFiles);
        const quorvane::testing::RefusedPort source;
        const auto backend = descriptorLimitedBackend({QStringLiteral("--traffic-ban-source"), source.url().toString()},
                                                      flooded.openFiles);
        // Opened and signed in before the flood, as a client that is already working holds it.
        BackendClient operatorClient(*backend);
        operatorClient.setApiKey(backend->serviceKey());
        operatorClient.setBearer(backend->serviceKey());
        ASSERT_EQ(operatorClient.get("/_standin/jobs").status, 200);
        // The server refreshes once at start too, on its job's thread: the flood comes after that
        // run, so that it meets only the thread of the request.
        const QString log = QDir(backend->dataDir()).filePath(QStringLiteral("server.log"));
        QElapsedTimer started;
        started.start();
        while (!readAll(log).contains("the calendar was not refreshed") && started.elapsed() < 10000)
            QThread::msleep(20);
        ASSERT_TRUE(readAll(log).contains("the calendar was not refreshed")) << "the refresh at start did not end";

        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        ASSERT_TRUE(answeredFlood(*backend, flooded.connections, sockets)) << "the flood did not fill the server";
        TestResponse refresh;
        try {
            refresh = operatorClient.post("/_standin/jobs/traffic-ban-refresh", nlohmann::json::object());
        } catch (const std::runtime_error &error) {
            ADD_FAILURE() << "the request that starts a thread got no answer: " << error.what();
        }
        ASSERT_EQ(refresh.status, 200) << refresh.body.toStdString();
        EXPECT_EQ(refresh.json()["result"]["status"], "kept") << refresh.body.toStdString();

        sockets.clear();
        EXPECT_TRUE(servesAgainWithin(*backend, 10000)) << "the server did not serve again once the flood ended";
    }
}

// Connections that never send a byte hold their place no longer than a head may take, and
// when every place is taken the oldest of them gives its place to a newcomer; connections that
// have spoken keep theirs.
TEST(ConnectionCaps, silentConnectionsGoFirstAndNoLaterThanTheHeadTimeout)
{
    BackendHarness::Options options;
    options.workers = 2;
    options.serverArguments = {QStringLiteral("--max-connections"), QStringLiteral("8"),
                               QStringLiteral("--max-connections-per-peer"), QStringLiteral("100"),
                               QStringLiteral("--head-timeout-ms"), QStringLiteral("1500"),
                               QStringLiteral("--idle-timeout-ms"), QStringLiteral("60000")};
    const auto backend = BackendHarness::start(options);

    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 8; ++i)
        silent.push_back(silentConnection(*backend));
    // Every place is taken before the next one comes.
    ASSERT_TRUE(acceptedWithin(*backend, silent, 5000)) << "the server did not accept the eight silent connections";
    auto talker = silentConnection(*backend);
    EXPECT_TRUE(healthAnswer(*talker).startsWith("HTTP/1.1 200")) << "silent connections locked a client out";
    EXPECT_TRUE(silent.front()->state() == QAbstractSocket::UnconnectedState || silent.front()->waitForDisconnected(2000))
        << "the oldest silent connection kept its place";
    for (size_t i = 1; i < silent.size(); ++i)
        EXPECT_EQ(silent[i]->state(), QAbstractSocket::ConnectedState) << i;

    // Past the head timeout from their accept, the silent ones are gone; the talker stays.
    QElapsedTimer clock;
    clock.start();
    for (size_t i = 1; i < silent.size(); ++i)
        EXPECT_TRUE(silent[i]->state() == QAbstractSocket::UnconnectedState || silent[i]->waitForDisconnected(4000)) << i;
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_EQ(talker->state(), QAbstractSocket::ConnectedState);

    // Places held by connections that have spoken are not taken from them.
    std::vector<std::unique_ptr<QTcpSocket>> speakers;
    for (int i = 0; i < 7; ++i) {
        speakers.push_back(silentConnection(*backend));
        ASSERT_TRUE(healthAnswer(*speakers.back()).startsWith("HTTP/1.1 200")) << i;
    }
    auto late = silentConnection(*backend);
    EXPECT_TRUE(healthAnswer(*late).startsWith("HTTP/1.1 503"));
    EXPECT_TRUE(healthAnswer(*talker).startsWith("HTTP/1.1 200"));
}

// Held at its descriptor limit, the server waits for a descriptor instead of retrying the
// accept in a loop, refuses the connections it cannot serve at once rather than leaving them
// to time out, and serves again as soon as descriptors are free.
TEST(ConnectionCaps, atTheDescriptorLimitTheServerNeitherSpinsNorLeavesClientsHanging)
{
    const auto backend = descriptorLimitedBackend(noDescriptorHeadroom());
    auto sockets = flood(*backend, 200);
    ASSERT_TRUE(toldBusyWithin(sockets, 10000)) << "the flood did not use up the server's descriptors";
    const qint64 before = backend->serverCpuMs();
    // A span in which a server that retried the accept in a loop would spend its CPU.
    QThread::msleep(2000);
    const qint64 used = backend->serverCpuMs() - before;
    EXPECT_LT(used, 400) << "the server used " << used << " ms of CPU in 2 s while out of descriptors";

    // A newcomer is told at once that the server is busy.
    auto newcomer = silentConnection(*backend);
    EXPECT_TRUE(healthAnswer(*newcomer).startsWith("HTTP/1.1 503"));

    sockets.clear();
    EXPECT_TRUE(servesAgainWithin(*backend, 5000)) << "the server did not serve again once descriptors were free";
}

} // namespace
} // namespace quorvane::backend::testing
