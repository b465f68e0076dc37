/*
 * Writes HTTP/1.1 requests as plain bytes to one blocking socket and parses the answers by hand.
 * The verb helpers go through request(), which adds the stored credentials, while raw() sends its
 * bytes untouched; both end in exchange(), which connects on demand. The socket and the read
 * buffer are shared state that belongs together: bytes left in the buffer are the start of the
 * next answer on that same connection, so they are dropped whenever the connection is.
 */
#include "harness/BackendClient.h"

#include "harness/BackendHarness.h"

#include <QTcpSocket>
#include <QUrl>

#include <stdexcept>

namespace quorvane::backend::testing {

namespace {

// Limits each single wait on the socket, not a whole exchange, so an answer that trickles in may
// take longer in total.
constexpr int timeoutMs = 60000;

} // namespace

QByteArray TestResponse::header(const QByteArray &name) const
{
    // exchange() stores names in lower case, so only the argument needs folding. The first match
    // wins, and an absent header looks like an empty one; hasHeader() tells them apart.
    const QByteArray lower = name.toLower();
    for (const auto &[key, value] : headers)
        if (key == lower)
            return value;
    return {};
}

bool TestResponse::hasHeader(const QByteArray &name) const
{
    const QByteArray lower = name.toLower();
    for (const auto &header : headers)
        if (header.first == lower)
            return true;
    return false;
}

nlohmann::json TestResponse::json() const
{
    return nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

BackendClient::BackendClient(const BackendHarness &backend)
    : BackendClient(QStringLiteral("127.0.0.1"), backend.port(), backend.anonKey())
{
}

BackendClient::BackendClient(QString host, quint16 port, QByteArray apiKey)
    : m_host(std::move(host))
    , m_port(port)
    , m_apiKey(std::move(apiKey))
{
}

BackendClient::~BackendClient() = default;

QByteArray BackendClient::encode(const QString &text)
{
    // The percent sign is encoded too, so text must pass through here only once: "a b" becomes
    // "a%20b", and a second pass would give "a%2520b".
    return QUrl::toPercentEncoding(text, "=&,.():*!-_~");
}

void BackendClient::ensureConnected()
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        return;
    // A socket that lost its connection is replaced, not reopened, so no state of the old one
    // carries over.
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(m_host, m_port);
    if (!m_socket->waitForConnected(timeoutMs))
        throw std::runtime_error("cannot connect to the backend");
}

TestResponse BackendClient::request(const QByteArray &method, const QByteArray &target, const Headers &headers,
                                    const QByteArray &body)
{
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: " + m_host.toLatin1() + "\r\n";
    if (!m_apiKey.isEmpty())
        out += "apikey: " + m_apiKey + "\r\n";
    if (!m_bearer.isEmpty())
        out += "Authorization: Bearer " + m_bearer + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    // For these methods an empty body is announced as Content-Length: 0, which tells the server
    // not to expect one.
    if (!body.isEmpty() || method == "POST" || method == "PATCH" || method == "PUT")
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return exchange(out, method == "HEAD");
}

TestResponse BackendClient::get(const QByteArray &target, const Headers &headers)
{
    return request("GET", target, headers);
}

TestResponse BackendClient::post(const QByteArray &target, const nlohmann::json &body, const Headers &headers)
{
    // The caller's list is const, so the type is added to a copy. A Content-Type already in it is
    // kept, and both are sent.
    Headers all = headers;
    all.emplaceBack("Content-Type", "application/json");
    return request("POST", target, all, QByteArray::fromStdString(body.dump()));
}

TestResponse BackendClient::patch(const QByteArray &target, const nlohmann::json &body, const Headers &headers)
{
    Headers all = headers;
    all.emplaceBack("Content-Type", "application/json");
    return request("PATCH", target, all, QByteArray::fromStdString(body.dump()));
}

TestResponse BackendClient::del(const QByteArray &target, const Headers &headers)
{
    return request("DELETE", target, headers);
}

TestResponse BackendClient::raw(const QByteArray &bytes, bool headRequest)
{
    return exchange(bytes, headRequest);
}

bool BackendClient::connected() const
{
    if (!m_socket)
        return false;
    // A closed connection shows as end of stream once pending data is read.
    m_socket->waitForReadyRead(50);
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

TestResponse BackendClient::exchange(const QByteArray &bytes, bool headRequest)
{
    // This must come before ensureConnected(), after which the state no longer shows that the old
    // connection was lost and its leftover bytes are stale.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        m_buffer.clear();
    ensureConnected();
    if (!bytes.isEmpty()) {
        m_socket->write(bytes);
        if (!m_socket->waitForBytesWritten(timeoutMs))
            throw std::runtime_error("cannot send to the backend");
    }

    QByteArray &buffer = m_buffer;
    auto fill = [&]() {
        // A failed wait may still leave bytes that arrived before the close, so only a wait that
        // fails with nothing to read counts as the end. A timeout and a close look alike here.
        if (!m_socket->waitForReadyRead(timeoutMs) && m_socket->bytesAvailable() == 0)
            return false;
        buffer += m_socket->readAll();
        return true;
    };
    qsizetype headEnd = -1;
    // The buffer is searched before the socket is read, so a pipelined answer that already arrived
    // is taken without waiting.
    while ((headEnd = buffer.indexOf("\r\n\r\n")) < 0) {
        if (!fill())
            throw std::runtime_error("the backend closed the connection without an answer");
    }
    TestResponse response;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> statusParts = lines.first().trimmed().split(' ');
    // "HTTP/1.1 404 Not Found" gives 404. A line without a second word gives 0, which counts as
    // bodyless below.
    response.status = statusParts.value(1).toInt();
    bool close = false;
    qint64 length = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        response.headers.append({name, value});
        if (name == "content-length")
            length = value.toLongLong();
        if (name == "connection" && value.toLower().contains("close"))
            close = true;
    }
    buffer.remove(0, headEnd + 4);
    // These answers carry no body even when they state a length, as a HEAD answer may; waiting for
    // one would stall until the timeout.
    const bool bodyless = headRequest || response.status < 200 || response.status == 204 || response.status == 304;
    if (!bodyless) {
        if (length >= 0) {
            while (buffer.size() < length)
                if (!fill())
                    throw std::runtime_error("the backend closed the connection in the middle of a body");
            // With a length of 5 and "helloHTTP/1.1 200" in the buffer, "hello" is the body and
            // the rest stays for the next call.
            response.body = buffer.left(length);
            buffer.remove(0, length);
        } else {
            // Without a length the body runs until the stream ends, so the connection cannot serve
            // another answer.
            while (fill()) {
            }
            response.body = buffer;
            buffer.clear();
            close = true;
        }
    }
    if (close) {
        m_socket.reset();
        buffer.clear();
    }
    return response;
}

} // namespace quorvane::backend::testing
