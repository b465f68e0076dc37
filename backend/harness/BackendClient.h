#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

class QTcpSocket;

namespace quorvane::backend::testing {

class BackendHarness;

// One HTTP answer as the test saw it.
struct TestResponse
{
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers; // names lower-cased
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    nlohmann::json json() const; // discarded (is_discarded()) when the body is not JSON
};

// A small blocking HTTP/1.1 client over one keep-alive connection, for tests that must control
// every byte of a request and read every byte of the answer. Sends the anon key as apikey and,
// unless a bearer is set, nothing else.
class BackendClient
{
public:
    explicit BackendClient(const BackendHarness &backend);
    BackendClient(QString host, quint16 port, QByteArray apiKey);
    ~BackendClient();
    BackendClient(const BackendClient &) = delete;
    BackendClient &operator=(const BackendClient &) = delete;

    void setApiKey(QByteArray key) { m_apiKey = std::move(key); }
    void setBearer(QByteArray token) { m_bearer = std::move(token); } // empty: no Authorization

    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // target is the raw path and query, already percent-encoded where needed (see encode()).
    TestResponse request(const QByteArray &method, const QByteArray &target, const Headers &headers = {},
                         const QByteArray &body = {});
    TestResponse get(const QByteArray &target, const Headers &headers = {});
    TestResponse post(const QByteArray &target, const nlohmann::json &body, const Headers &headers = {});
    TestResponse patch(const QByteArray &target, const nlohmann::json &body, const Headers &headers = {});
    TestResponse del(const QByteArray &target, const Headers &headers = {});

    // Writes raw bytes and reads one answer: for tests of the HTTP parser itself. With no
    // bytes it reads the next answer of requests already sent (pipelining).
    TestResponse raw(const QByteArray &bytes, bool headRequest = false);
    // True while the server keeps the connection open.
    bool connected() const;

    // Percent-encodes everything but unreserved characters and the ones that the query grammar
    // uses as syntax: = & , . ( ) : * ! - _ ~.
    static QByteArray encode(const QString &text);

private:
    TestResponse exchange(const QByteArray &bytes, bool headRequest);
    void ensureConnected();

    QString m_host;
    quint16 m_port;
    QByteArray m_apiKey;
    QByteArray m_bearer;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_buffer; // bytes read past the last answer (pipelined answers)
};

} // namespace quorvane::backend::testing
