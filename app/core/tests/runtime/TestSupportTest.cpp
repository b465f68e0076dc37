// The shared test support: the fake HTTP server as clients see it through QNetworkAccessManager,
// the refused port, temporary folders, the guard of the local time zone, and the tests' handler of
// Qt's messages.
#include "testing/ExpectedWarnings.h"
#include "testing/FakeHttpServer.h"
#include "testing/LocalTimeZone.h"
#include "testing/RefusedPort.h"
#include "testing/TempDir.h"

#include <gtest/gtest-spi.h>

#include <QDateTime>
#include <QThread>
#include <QTimeZone>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using quorvane::Json;
using quorvane::testing::FakeHttpServer;
using quorvane::testing::HttpAnswer;
using quorvane::testing::LocalTimeZone;
using quorvane::testing::RefusedPort;
using quorvane::testing::TempDir;

namespace {

// Sends one request and waits for its end; the reply is deleted with the manager.
QNetworkReply* fetch(QNetworkAccessManager& network, QNetworkRequest request, const QByteArray& method = "GET",
                     const QByteArray& body = {})
{
    QNetworkReply* reply = network.sendCustomRequest(request, method, body);
    // A wait that runs out records a failure but does not stop the test: the unfinished reply is
    // still returned, and the caller's checks run on it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) << request.url().toString().toStdString();
    return reply;
}

} // namespace

TEST(FakeHttpServer, ServesScriptedAnswersAndRecordsRequests)
{
    FakeHttpServer server;
    EXPECT_EQ(server.baseUrl().host(), "127.0.0.1");
    EXPECT_GT(server.port(), 0);
    // The body read back below must keep the order of the keys, tag_name before size, and the
    // fraction of the double: 40.0, not 40.
    server.on("GET", "/desktop-release.json", HttpAnswer::json({{"tag_name", "v1.2.0"}, {"size", 40.0}}));
    server.on("POST", "/rest/v1/trips", HttpAnswer::json(Json::array(), 201).withHeader("Content-Range", "0-0/0"));
    // The star stands for the method: the PATCH sent below reaches this handler and gets "PATCH
    // x=1" back.
    server.onRequest("*", "/echo", [](const auto& request) { return HttpAnswer::text(request.method + " " + request.body); });

    QNetworkAccessManager network;
    // %2B is an encoded plus sign. The recorded target keeps it as sent, while queryValue("v")
    // gives the decoded 1+2.
    QNetworkReply* release = fetch(network, QNetworkRequest(server.url("/desktop-release.json?platform=windows&v=1%2B2")));
    EXPECT_EQ(release->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(release->readAll(), R"({"tag_name":"v1.2.0","size":40.0})");
    EXPECT_EQ(release->header(QNetworkRequest::ContentTypeHeader).toString(), "application/json");

    QNetworkRequest insert(server.url("/rest/v1/trips"));
    insert.setRawHeader("apikey", "anon");
    insert.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* created = fetch(network, insert, "POST", R"({"id":5})");
    EXPECT_EQ(created->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    EXPECT_EQ(created->rawHeader("Content-Range"), "0-0/0");

    EXPECT_EQ(fetch(network, QNetworkRequest(server.url("/echo")), "PATCH", "x=1")->readAll(), "PATCH x=1");
    // A request nobody scripted still gets an answer, a 404 that names its method and path, so a
    // wrong address in a test shows up as text instead of a wait that runs out.
    QNetworkReply* unscripted = fetch(network, QNetworkRequest(server.url("/nowhere")), "DELETE");
    EXPECT_EQ(unscripted->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    EXPECT_EQ(unscripted->readAll(), "no scripted answer for DELETE /nowhere");

    // The unscripted DELETE is recorded like the three scripted requests, which makes four. The
    // test stops here on another count, since the lines below index into the list.
    ASSERT_EQ(server.requests().size(), 4);
    const auto& first = server.requests()[0];
    EXPECT_EQ(first.method, "GET");
    EXPECT_EQ(first.path, "/desktop-release.json");
    EXPECT_EQ(first.queryValue("platform"), "windows");
    EXPECT_EQ(first.queryValue("v"), "1+2");
    EXPECT_EQ(first.target, "/desktop-release.json?platform=windows&v=1%2B2");
    const auto inserts = server.requestsTo("POST", "/rest/v1/trips");
    ASSERT_EQ(inserts.size(), 1);
    // Sent as apikey and asked for as APIKEY: the look-up of a header ignores case.
    EXPECT_EQ(inserts[0].header("APIKEY"), "anon");
    EXPECT_EQ(inserts[0].json(), Json({{"id", 5}}));
    EXPECT_EQ(server.lastRequest().method, "DELETE");
    EXPECT_LE(server.connectionCount(), 2) << "QNetworkAccessManager reuses kept-alive connections";
}

TEST(FakeHttpServer, SequencesRedirectsDelaysAndDroppedConnections)
{
    FakeHttpServer server;
    server.onSequence("GET", "/flaky", {HttpAnswer::empty(503), HttpAnswer::empty(502), HttpAnswer::text("ok")});
    server.on("GET", "/old", HttpAnswer::redirect(server.url("/new").toString(), 301));
    server.on("GET", "/new", HttpAnswer::text("moved here"));
    server.on("GET", "/slow", HttpAnswer::text("late").after(300ms));
    server.on("GET", "/hangup", HttpAnswer::closeConnection());

    QNetworkAccessManager network;
    std::vector<int> statuses;
    // One request more than the sequence has answers: the fourth gets the last answer again, so
    // the statuses are 503, 502, 200, 200.
    for (int i = 0; i < 4; ++i)
        statuses.push_back(fetch(network, QNetworkRequest(server.url("/flaky")))->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    EXPECT_EQ(statuses, (std::vector<int>{503, 502, 200, 200}));

    QNetworkRequest redirected(server.url("/old"));
    redirected.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    EXPECT_EQ(fetch(network, redirected)->readAll(), "moved here");
    // The client itself went on to /new, once; the server did not answer /old with the other
    // page's text.
    EXPECT_EQ(server.requestsTo("GET", "/new").size(), 1);

    QNetworkRequest impatient(server.url("/slow"));
    // The limit of 50 ms ends well before the answer's delay of 300 ms, so the client cancels. The
    // next request to the same path sets no limit and must still get its answer, whatever became
    // of the cancelled one.
    impatient.setTransferTimeout(50);
    EXPECT_EQ(fetch(network, impatient)->error(), QNetworkReply::OperationCanceledError);
    EXPECT_EQ(fetch(network, QNetworkRequest(server.url("/slow")))->readAll(), "late");

    QNetworkRequest hangup(server.url("/hangup"));
    // With an expiry of 0 the manager does not keep this connection for later requests.
    hangup.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute, 0);
    EXPECT_NE(fetch(network, hangup)->error(), QNetworkReply::NoError);
    // At least one, not exactly one: QNetworkAccessManager may send a request again when its
    // connection closes without an answer.
    EXPECT_GE(server.requestsTo("GET", "/hangup").size(), 1);
}

TEST(FakeHttpServer, ReadsChunkedAndPipelinedRequestsOnOneConnection)
{
    FakeHttpServer server;
    server.onRequest("POST", "/upload", [](const auto& request) { return HttpAnswer::text("got " + request.body); });
    // The first answer is delayed and the second is not, so a server that sent answers as soon as
    // they were ready would put 2 before 1.
    server.on("GET", "/first", HttpAnswer::text("1").after(100ms));
    server.on("GET", "/second", HttpAnswer::text("2"));

    // A plain socket lets the test choose where the bytes are split and send a second request
    // before the first is answered.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // The chunked body arrives in pieces; then two requests in one write must be answered in order.
    socket.write("POST /upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n");
    socket.flush();
    // Only the first chunk is there, without the closing chunk of size 0, so no request is
    // complete and this wait has to run out.
    EXPECT_FALSE(server.waitForRequests(1, 100ms));
    // The second chunk has 5 bytes, "pedia", after the 4 of "Wiki". The extension after the
    // semicolon and the trailer line are not part of the body, which is therefore "Wikipedia".
    socket.write("5;ext=1\r\npedia\r\n0\r\nX-Trailer: y\r\n\r\n");
    socket.write("GET /first HTTP/1.1\r\nHost: x\r\n\r\nGET /second HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QByteArray received;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        received += socket.readAll();
        // Either sign ends the wait: the connection closed, as the second GET asks, or the last
        // answer's body at the end of what was received.
        return socket.state() == QAbstractSocket::UnconnectedState || received.endsWith("\r\n\r\n2");
    }, 5000));
    // Takes in what may have arrived after the last read inside the wait.
    received += socket.readAll();
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(server.requests()[0].body, "Wikipedia");
    const qsizetype got = received.indexOf("got Wikipedia");
    // The blank line that ends the headers is part of the pattern, so that a digit inside a header
    // is not taken for a body.
    const qsizetype one = received.indexOf("\r\n\r\n1");
    const qsizetype two = received.indexOf("\r\n\r\n2");
    // indexOf() gives -1 for a missing answer. With the first index at least 0 and the others
    // rising from it, all three answers are present and in order.
    EXPECT_TRUE(got >= 0 && one > got && two > one) << received.constData();
    EXPECT_TRUE(received.contains("Connection: close"));
    EXPECT_EQ(server.connectionCount(), 1);

    QTcpSocket bad;
    bad.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(bad.waitForConnected(5000));
    // A request line without a path and a version must be refused with an answer, not left waiting
    // for more.
    bad.write("NONSENSE\r\n\r\n");
    QByteArray refusal;
    EXPECT_TRUE(QTest::qWaitFor([&] { refusal += bad.readAll(); return refusal.contains("400 Bad Request"); }, 5000));
}

// A delayed answer counts as held from its request until it is sent, or until its client hangs
// up first (then it never goes): a test can wait for the late answers it provoked to be gone.
TEST(FakeHttpServer, CountsHeldAnswersUntilTheyGoOrTheirClientHangsUp)
{
    FakeHttpServer server;
    // A full second leaves time to see the answer counted as held before it goes out.
    server.on("GET", "/late", HttpAnswer::text("late").after(1s));
    server.on("GET", "/never", HttpAnswer::text("never").after(60s));
    EXPECT_EQ(server.heldAnswers(), 0);

    struct Case {
        const char* path;
        // True when the client drops the connection during the delay, false when it stays for the
        // answer.
        bool hangUp;
    };
    const Case cases[] = {
        {"/late", false},
        {"/never", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        // Both cases use one server and its record keeps growing, so the wait is for one more than
        // before: 1 request in the first case, 2 in the second.
        const qsizetype before = server.requests().size();
        socket.write("GET " + QByteArray(c.path) + " HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(server.waitForRequests(before + 1));
        EXPECT_EQ(server.heldAnswers(), 1) << "held while its delay runs";
        if (c.hangUp) {
            // abort() drops the connection at once, while the answer still has most of its minute
            // to run.
            socket.abort();
        } else {
            QByteArray received;
            EXPECT_TRUE(QTest::qWaitFor([&] {
                received += socket.readAll();
                return received.endsWith("\r\n\r\nlate");
            }, 5000)) << received.constData();
        }
        // Well before the held minute: the answer that lost its client is not waited for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.heldAnswers() == 0; }, 5000));
    }
}

// A stopped server: every connection is refused, and while the port is held no other socket can
// take it, however it binds.
TEST(RefusedPort, RefusesConnectionsAndKeepsThePortFromOtherSockets)
{
    const RefusedPort refused;
    QNetworkAccessManager network;
    QNetworkReply* reply = fetch(network, QNetworkRequest(refused.url(QStringLiteral("/rest/v1/x"))), "HEAD");
    // This exact error matters: a port that merely stayed silent would end in a time-out, not in a
    // refusal.
    EXPECT_EQ(reply->error(), QNetworkReply::ConnectionRefusedError) << reply->errorString().toStdString();

    // The address Any takes in the loopback address too, so a listener there could also receive
    // what is sent to this port.
    for (const QHostAddress& address : {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::Any)}) {
        QTcpServer listener;
        EXPECT_FALSE(listener.listen(address, refused.port())) << "a listener on " << address.toString().toStdString();
    }
    // ShareAddress and ReuseAddressHint ask the system to let sockets share an address, so a port
    // that holds against a default bind could still give way to them.
    for (const QAbstractSocket::BindMode mode : {QAbstractSocket::DefaultForPlatform, QAbstractSocket::ShareAddress,
             QAbstractSocket::ReuseAddressHint, QAbstractSocket::DontShareAddress}) {
        QTcpSocket other;
        EXPECT_FALSE(other.bind(QHostAddress::LocalHost, refused.port(), mode)) << "bound with mode " << mode.toInt();
    }
}

TEST(TempDir, WritesReadsAndCleansUp)
{
    // Declared outside the block, because the path is needed after the folder's guard is gone.
    QString root;
    {
        TempDir dir;
        root = dir.path();
        // write() makes the missing folders nested/folder on the way and returns the full path of
        // the file.
        const QString written = dir.write("nested/folder/a.txt", "hello");
        EXPECT_EQ(written, dir.filePath("nested/folder/a.txt"));
        EXPECT_TRUE(dir.exists("nested/folder/a.txt"));
        EXPECT_EQ(dir.read("nested/folder/a.txt"), "hello");
        // A missing file throws instead of reading as empty, so a mistyped name cannot pass for a
        // file without content.
        EXPECT_THROW(dir.read("missing.txt"), std::runtime_error);
    }
    EXPECT_FALSE(QFileInfo::exists(root));
}

// Local time follows the zone while the guard lives; TZ is then as it was before, set to the same
// name or unset, so that a test that changed it leaves the next one in the zone it found.
TEST(LocalTimeZone, HoldsTheZoneThenPutsBackTheOneBefore)
{
    // qgetenv() gives an empty array for an unset variable as well as for an empty one, so whether
    // TZ was set has to be kept apart from its value.
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray was = qgetenv("TZ");
    // Noon in UTC is 14:00 in Sofia and 21:00 in Tokyo. The day is in January, when Sofia is two
    // hours ahead; in summer it would be three.
    const QDateTime noon(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
    const struct {
        const char* name;
        // No value means TZ is unset before the guard; a value, even an empty one, means it is set
        // to that.
        std::optional<QByteArray> before;
    } cases[] = {{"unset", std::nullopt}, {"Tokyo", QByteArray("Asia/Tokyo")}, {"empty", QByteArray()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before)
            qputenv("TZ", *c.before);
        else
            qunsetenv("TZ");
        // Changing the variable is not enough: tzset() makes the C library take the zone from it
        // again.
        tzset();
        {
            const LocalTimeZone sofia("Europe/Sofia");
            EXPECT_EQ(qgetenv("TZ"), "Europe/Sofia");
            EXPECT_EQ(noon.toLocalTime().time(), QTime(14, 0));
        }
        EXPECT_EQ(qEnvironmentVariableIsSet("TZ"), c.before.has_value());
        EXPECT_EQ(qgetenv("TZ"), c.before.value_or(QByteArray()));
    }
    // The cases above look at the variable alone after the guard; this part checks that local time
    // itself has gone back too.
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    {
        const LocalTimeZone sofia("Europe/Sofia");
    }
    EXPECT_EQ(noon.toLocalTime().time(), QTime(21, 0)) << "local time follows the zone put back";
    // The environment belongs to the whole process, so the zone found at the start is put back for
    // the tests that follow.
    if (wasSet)
        qputenv("TZ", was);
    else
        qunsetenv("TZ");
    tzset();
}

// A warning or critical message fails the running test with its text, from whichever thread it
// comes; a system warning of the list passes, and so does one the test expects, while an expected
// one that never came fails.
TEST(TestMessages, AWarningFailsTheTestUnlessTheSystemSaysItOrTheTestExpectsIt)
{
    // The macro catches the failure the message causes and passes only if there is exactly one,
    // with this text in it; the outer test stays green.
    EXPECT_NONFATAL_FAILURE(qWarning("a layout that does not fit"), "Qt warning: a layout that does not fit");
    EXPECT_NONFATAL_FAILURE(qCritical("a broken connection"), "Qt critical: a broken connection");
    // The plain macro sees failures of the calling thread alone. This one is reported from the
    // worker, so the form for all threads is needed, and the worker must have finished before the
    // statement ends.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
        {
            QThread* other = QThread::create([] { qWarning("from a worker"); });
            other->start();
            other->wait();
            delete other;
        },
        "Qt warning: from a worker");
    qDebug("a debug line is only printed");
    qInfo("so is an information");
    // No expectation is declared here: the message has to pass by its text alone.
    qWarning("This plugin does not support raise()");
    {
        // The start of the message is enough: "Saving failed:" also covers the words about the
        // disk. The guard has to be alive when the warning comes.
        const quorvane::testing::ExpectedWarning expected(QStringLiteral("Saving failed:"));
        qWarning("Saving failed: the disk is full");
    }
    // The guard reports a warning that never came when it is destroyed, so it is made and dropped
    // inside the macro's own block, where that failure can be caught.
    EXPECT_NONFATAL_FAILURE(
        { const quorvane::testing::ExpectedWarning expected(QStringLiteral("never said")); },
        "the expected warning did not come: never said");
}
