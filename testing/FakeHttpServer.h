#pragma once

#include "core/runtime/Json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTcpServer;
class QTcpSocket;

namespace quorvane::testing {

// One request as the fake server received it.
struct HttpRequest {
    QByteArray method;
    QString path;       // decoded, without the query ("/rest/v1/trips")
    QByteArray target;  // as sent ("/rest/v1/trips?select=*&id=eq.5")
    QUrlQuery query;
    QList<std::pair<QByteArray, QByteArray>> headers; // in the order received
    QByteArray body;    // chunked bodies already joined

    // The first header of that name, compared without case; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    // A query parameter, decoded ("eq.5" for id=eq.5).
    QString queryValue(const QString& name) const { return query.queryItemValue(name, QUrl::FullyDecoded); }
    // The body as JSON (throws Json::parse_error when it is not).
    Json json() const { return parseJson(body); }
};

// What the fake server answers to one request.
struct HttpAnswer {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Answer only after this long (a QTimer on the event loop), e.g. to run into a client's deadline.
    std::chrono::milliseconds delay{0};
    // Close the connection without answering.
    bool closeWithoutAnswer = false;

    static HttpAnswer json(const Json& body, int status = 200);
    static HttpAnswer text(const QByteArray& body, int status = 200,
                           const QByteArray& contentType = "text/plain; charset=utf-8");
    static HttpAnswer bytes(const QByteArray& body, const QByteArray& contentType = "application/octet-stream");
    static HttpAnswer empty(int status);
    static HttpAnswer redirect(const QString& location, int status = 302);
    static HttpAnswer closeConnection();

    HttpAnswer withHeader(const QByteArray& name, const QByteArray& value) const;
    HttpAnswer after(std::chrono::milliseconds wait) const;
};

// How a fake server listens: on a free port unless one is given, and over TLS with this
// certificate and key when they are given (the certificate's chain first).
struct FakeServerOptions {
    quint16 port = 0;
    struct Tls {
        QList<QSslCertificate> chain;
        QSslKey key;
    };
    std::optional<Tls> tls;
};

// An HTTP/1.1 server on 127.0.0.1 with a free port, for testing clients of outside services.
//
//     FakeHttpServer server;
//     server.on("GET", "/desktop-release.json", HttpAnswer::json({{"tag_name", "v1.2.0"}}));
//     server.onSequence("POST", "/rest/v1/rpc/next_number", {HttpAnswer::empty(503), HttpAnswer::json(7)});
//     client.setBaseUrl(server.baseUrl());
//     ... run the client ...
//     EXPECT_EQ(server.requestsTo("POST", "/rest/v1/rpc/next_number").size(), 2);
//     EXPECT_EQ(server.lastRequest().header("apikey"), "anon");
//
// It keeps connections alive, reads Content-Length and chunked request bodies, answers requests
// of one connection in order, and records every request. A request without a scripted answer gets
// 404 with a text that names it. Everything runs on the test's event loop.
class FakeHttpServer : public QObject {
    Q_OBJECT
public:
    // Listens at once; throws std::runtime_error when it cannot.
    explicit FakeHttpServer(QObject* parent = nullptr);
    explicit FakeHttpServer(const FakeServerOptions& options, QObject* parent = nullptr);
    ~FakeHttpServer() override;

    // "http://127.0.0.1:<port>" ("https://" over TLS)
    QUrl baseUrl() const;
    // The base URL with a path and an optional query: url("/auth/v1/token?grant_type=password").
    QUrl url(const QString& pathAndQuery) const;
    quint16 port() const;

    // `method` "*" stands for any method; `path` is compared exactly, without the query. A later
    // script for the same method and path replaces the earlier one.
    void on(const QByteArray& method, const QString& path, HttpAnswer answer);
    // One answer per request, in order; the last one repeats (retries, then success).
    void onSequence(const QByteArray& method, const QString& path, QList<HttpAnswer> answers);
    void onRequest(const QByteArray& method, const QString& path, std::function<HttpAnswer(const HttpRequest&)> handler);
    // Every path that starts with `prefix` (an exact script for the path wins only when added later).
    void onPrefix(const QByteArray& method, const QString& prefix, std::function<HttpAnswer(const HttpRequest&)> handler);
    void setFallback(HttpAnswer answer);
    void clearScript();

    const QList<HttpRequest>& requests() const { return m_requests; }
    QList<HttpRequest> requestsTo(const QByteArray& method, const QString& path) const;
    // Throws std::logic_error when nothing was received.
    const HttpRequest& lastRequest() const;
    void clearRequests() { m_requests.clear(); }
    // Runs the event loop until `count` requests were received in all (false after `timeout`).
    bool waitForRequests(qsizetype count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Connections accepted so far (keep-alive shows as fewer connections than requests).
    int connectionCount() const { return m_connectionCount; }
    // Answers kept back by their delay that have still to go: each one leaves the count once it is
    // sent or its connection closed before it went.
    int heldAnswers() const { return m_heldAnswers; }

signals:
    void requestReceived(const quorvane::testing::HttpRequest& request);

private:
    struct Connection;
    struct Script;
    void accept();
    void process(const std::shared_ptr<Connection>& connection);
    HttpAnswer answerFor(const HttpRequest& request);
    void respond(const std::shared_ptr<Connection>& connection, const HttpRequest& request, const HttpAnswer& answer,
                 bool keepAlive);

    QTcpServer* m_server;
    bool m_tls = false;
    QList<std::shared_ptr<Script>> m_scripts;
    HttpAnswer m_fallback;
    QList<HttpRequest> m_requests;
    int m_connectionCount = 0;
    int m_heldAnswers = 0;
};

} // namespace quorvane::testing
