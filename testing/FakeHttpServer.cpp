/*
 * Runs a scripted HTTP/1.x server on the loopback address, plain or over TLS, driven by the event
 * loop. Bytes arriving on a socket gather in that connection's buffer; the parser takes whole
 * requests off its front, and each is recorded, announced by a signal, matched against the scripts
 * and answered. A delayed answer holds up later requests on its own connection while other
 * connections go on. Scripts, recorded requests and the fallback are shared by the connections
 * without a lock, and nothing is served while the event loop stands still.
 */
#include "testing/FakeHttpServer.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <utility>

namespace quorvane::testing {

namespace {

// Beyond this a request head is refused instead of buffered forever.
constexpr qsizetype kMaxHeadSize = 1 << 20;

// A status outside the list still gets a phrase, which keeps the status line well formed: 418 goes
// out as "HTTP/1.1 418 Status".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The outcome of reading one request from the front of a buffer.
enum class Parse { NeedMore, Complete, Bad };

// What one parse attempt found. `consumed` counts only after Complete; `headComplete` can be true
// while the body is still short, which is how process() knows that it may answer an Expect header.
struct ParsedRequest {
    HttpRequest request;
    QByteArray version;
    qsizetype consumed = 0;
    bool expectsContinue = false;
    bool headComplete = false;
};

// Decodes a chunked body starting at `from`; `end` is set only on Complete, just past the closing
// empty line. For "4\r\nabcd\r\n0\r\n\r\n" from 0, the size line ends at 1, the data is bytes 3 to
// 6, the next size line starts at 9, and `end` becomes 14.
Parse parseChunked(const QByteArray& buffer, qsizetype from, QByteArray& body, qsizetype& end)
{
    qsizetype position = from;
    body.clear();
    while (true) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", position);
        if (lineEnd < 0)
            return Parse::NeedMore;
        QByteArray sizeText = buffer.mid(position, lineEnd - position);
        // A chunk extension is dropped before the hexadecimal size is read: "1a;x=1" gives 26.
        if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const qlonglong size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::Bad;
        position = lineEnd + 2;
        if (size == 0) {
            // Trailers, then an empty line.
            while (true) {
                const qsizetype trailerEnd = buffer.indexOf("\r\n", position);
                if (trailerEnd < 0)
                    return Parse::NeedMore;
                // A line break right at `position` is the empty line that ends the message;
                // trailer lines before it are skipped and do not reach the request's headers.
                const bool last = trailerEnd == position;
                position = trailerEnd + 2;
                if (last) {
                    end = position;
                    return Parse::Complete;
                }
            }
        }
        if (buffer.size() < position + size + 2)
            return Parse::NeedMore;
        if (buffer.mid(position + size, 2) != "\r\n")
            return Parse::Bad;
        body.append(buffer.constData() + position, qsizetype(size));
        position += size + 2;
    }
}

// Starts over from the front of the buffer on each call and keeps no state between calls, so the
// caller must leave the buffer whole until Complete and then remove `consumed` bytes.
Parse parseRequest(const QByteArray& buffer, ParsedRequest& out)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return buffer.size() > kMaxHeadSize ? Parse::Bad : Parse::NeedMore;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // Lines are split at the line feed alone, so trimming is what takes off the carriage return;
    // without it the version would not compare equal to "HTTP/1.1" in process().
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return Parse::Bad;
    HttpRequest& request = out.request;
    request.method = requestLine[0];
    request.target = requestLine[1];
    out.version = requestLine[2];
    // The path is decoded but the query stays encoded for QUrlQuery: "/a%20b?x=1" has the path "/a
    // b", and scripts must name it in that decoded form.
    const QUrl url = QUrl::fromEncoded(request.target);
    request.path = url.path(QUrl::FullyDecoded);
    request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    request.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon as well as one with an empty name, where the colon stands
        // at 0.
        if (colon <= 0)
            return Parse::Bad;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    out.headComplete = true;
    out.expectsContinue = sameName(request.header("Expect"), "100-continue");

    const qsizetype bodyStart = headEnd + 4;
    // Chunked coding is looked at first, so a Content-Length sent beside it has no effect.
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        qsizetype end = 0;
        const Parse result = parseChunked(buffer, bodyStart, request.body, end);
        if (result == Parse::Complete)
            out.consumed = end;
        return result;
    }
    // Without a Content-Length the body is empty and the request ends at the blank line; whatever
    // follows belongs to the next request.
    qlonglong length = 0;
    if (request.hasHeader("Content-Length")) {
        bool ok = false;
        length = request.header("Content-Length").toLongLong(&ok);
        if (!ok || length < 0)
            return Parse::Bad;
    }
    if (buffer.size() < bodyStart + length)
        return Parse::NeedMore;
    request.body = buffer.mid(bodyStart, qsizetype(length));
    out.consumed = bodyStart + qsizetype(length);
    return Parse::Complete;
}

} // namespace

// ---- HttpRequest / HttpAnswer ---------------------------------------------------------------

QByteArray HttpRequest::header(QByteArrayView name) const
{
    // The first header of that name wins. A missing header and an empty one both give an empty
    // value; hasHeader() tells them apart.
    for (const auto& [headerName, value] : headers) {
        if (sameName(headerName, name))
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(QByteArrayView name) const
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) { return sameName(header.first, name); });
}

HttpAnswer HttpAnswer::json(const Json& body, int status)
{
    return text(dumpJson(body), status, "application/json");
}

HttpAnswer HttpAnswer::text(const QByteArray& body, int status, const QByteArray& contentType)
{
    HttpAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.headers.append({"Content-Type", contentType});
    return answer;
}

HttpAnswer HttpAnswer::bytes(const QByteArray& body, const QByteArray& contentType)
{
    return text(body, 200, contentType);
}

HttpAnswer HttpAnswer::empty(int status)
{
    HttpAnswer answer;
    answer.status = status;
    return answer;
}

HttpAnswer HttpAnswer::redirect(const QString& location, int status)
{
    return empty(status).withHeader("Location", location.toUtf8());
}

// respond() looks at this flag before anything else, so the status, headers and body of such an
// answer are not sent.
HttpAnswer HttpAnswer::closeConnection()
{
    HttpAnswer answer;
    answer.closeWithoutAnswer = true;
    return answer;
}

// Works on a copy, so calls can be chained and a shared answer stays as it was. The header is
// appended, not replaced: the same name given twice is sent twice.
HttpAnswer HttpAnswer::withHeader(const QByteArray& name, const QByteArray& value) const
{
    HttpAnswer answer = *this;
    answer.headers.append({name, value});
    return answer;
}

HttpAnswer HttpAnswer::after(std::chrono::milliseconds wait) const
{
    HttpAnswer answer = *this;
    answer.delay = wait;
    return answer;
}

// ---- FakeHttpServer -------------------------------------------------------------------------

struct FakeHttpServer::Script {
    QByteArray method;
    QString path;
    std::function<HttpAnswer(const HttpRequest&)> handler;
    // With this set, `path` matches as a plain start of text, not by segments: "/api" also takes
    // "/apix".
    bool prefix = false;
};

// Shared by the socket's read handler and a waiting answer, so it can outlive the socket; the
// QPointer turns null once the socket is deleted, and must be tested before use in a delayed step.
struct FakeHttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    bool busy = false;       // an answer is on its way: later requests wait their turn
    bool continueSent = false;
    bool closing = false;
};

FakeHttpServer::FakeHttpServer(QObject* parent) : FakeHttpServer(FakeServerOptions{}, parent) {}

FakeHttpServer::FakeHttpServer(const FakeServerOptions& options, QObject* parent)
    : QObject(parent), m_tls(options.tls.has_value())
{
    // A 404 with an empty body doubles as the mark for "no fallback set": answerFor() puts a text
    // naming the request in its place.
    m_fallback.status = 404;
    if (options.tls) {
        auto* server = new QSslServer(this);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificateChain(options.tls->chain);
        tls.setPrivateKey(options.tls->key);
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        server->setSslConfiguration(tls);
        m_server = server;
        // A TLS connection is pending only once its handshake is done.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::accept);
    } else {
        m_server = new QTcpServer(this);
    }
    if (!m_server->listen(QHostAddress::LocalHost, options.port))
        throw std::runtime_error("the fake HTTP server cannot listen: " + m_server->errorString().toStdString());
    // With TLS both signals lead to accept(), which does no harm because it takes connections
    // until none is pending and a second call finds nothing.
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
}

FakeHttpServer::~FakeHttpServer() = default;

QUrl FakeHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(port()));
}

QUrl FakeHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

quint16 FakeHttpServer::port() const
{
    return m_server->serverPort();
}

void FakeHttpServer::on(const QByteArray& method, const QString& path, HttpAnswer answer)
{
    onRequest(method, path, [answer = std::move(answer)](const HttpRequest&) { return answer; });
}

void FakeHttpServer::onSequence(const QByteArray& method, const QString& path, QList<HttpAnswer> answers)
{
    if (answers.isEmpty())
        throw std::invalid_argument("onSequence needs at least one answer");
    auto next = std::make_shared<qsizetype>(0);
    onRequest(method, path, [answers = std::move(answers), next](const HttpRequest&) {
        // The last answer repeats once the list is used up: with A and B, the first request gets
        // A, the second and later ones B. The counter sits behind a pointer because a lambda's
        // captured copies are const.
        const HttpAnswer& answer = answers[std::min(*next, answers.size() - 1)];
        ++*next;
        return answer;
    });
}

void FakeHttpServer::onRequest(const QByteArray& method, const QString& path,
                               std::function<HttpAnswer(const HttpRequest&)> handler)
{
    // Replaces an exact or prefix script of the same method and path alike. The new one goes to
    // the end of the list, and that position matters because answerFor() searches from the end.
    m_scripts.removeIf([&](const auto& script) { return script->method == method && script->path == path; });
    m_scripts.append(std::make_shared<Script>(Script{method, path, std::move(handler)}));
}

void FakeHttpServer::onPrefix(const QByteArray& method, const QString& prefix,
                              std::function<HttpAnswer(const HttpRequest&)> handler)
{
    m_scripts.removeIf([&](const auto& script) { return script->method == method && script->path == prefix; });
    m_scripts.append(std::make_shared<Script>(Script{method, prefix, std::move(handler), true}));
}

void FakeHttpServer::setFallback(HttpAnswer answer)
{
    m_fallback = std::move(answer);
}

void FakeHttpServer::clearScript()
{
    m_scripts.clear();
}

QList<HttpRequest> FakeHttpServer::requestsTo(const QByteArray& method, const QString& path) const
{
    QList<HttpRequest> matching;
    for (const auto& request : m_requests) {
        if ((method == "*" || request.method == method) && request.path == path)
            matching.append(request);
    }
    return matching;
}

// The reference points into the list of recorded requests, so copy it before letting the event
// loop run: another arriving request may move the list's storage.
const HttpRequest& FakeHttpServer::lastRequest() const
{
    if (m_requests.isEmpty())
        throw std::logic_error("the fake HTTP server has received no request");
    return m_requests.last();
}

bool FakeHttpServer::waitForRequests(qsizetype count, std::chrono::milliseconds timeout)
{
    // Keeps the event loop turning while it waits, which lets the server work on this same thread.
    // `count` is compared with the whole recorded list, not with the requests since this call.
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, int(timeout.count()));
}

void FakeHttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_connectionCount;
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        socket->setParent(this);
        // One read may bring part of a request or several at once, so the bytes are only appended
        // here and process() decides what is complete.
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
            connection->buffer.append(connection->socket->readAll());
            process(connection);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Within one method the newest matching script wins, whether exact or prefix: a prefix "/a" added
// after an exact "/a/b" also answers "/a/b".
HttpAnswer FakeHttpServer::answerFor(const HttpRequest& request)
{
    // A script for the very method wins over one for any method.
    for (const QByteArray& method : {request.method, QByteArray("*")}) {
        for (auto it = m_scripts.crbegin(); it != m_scripts.crend(); ++it) {
            const bool matches = (*it)->prefix ? request.path.startsWith((*it)->path) : (*it)->path == request.path;
            if ((*it)->method == method && matches) {
                const auto script = *it; // the handler may change the script
                return script->handler(request);
            }
        }
    }
    if (m_fallback.status == 404 && m_fallback.body.isEmpty() && !m_fallback.closeWithoutAnswer)
        return HttpAnswer::text("no scripted answer for " + request.method + ' ' + request.path.toUtf8(), 404);
    return m_fallback;
}

// Answers the buffered requests in order until the buffer runs dry, a request is incomplete, an
// answer is delayed or the connection is closing. It is entered again on new bytes and after a
// delayed answer.
void FakeHttpServer::process(const std::shared_ptr<Connection>& connection)
{
    while (connection->socket && !connection->busy && !connection->closing && !connection->buffer.isEmpty()) {
        ParsedRequest parsed;
        const Parse result = parseRequest(connection->buffer, parsed);
        if (result == Parse::Bad) {
            connection->closing = true;
            connection->socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            connection->socket->disconnectFromHost();
            return;
        }
        if (result == Parse::NeedMore) {
            // The same head is parsed again on each read while the body comes in; the flag keeps
            // the interim answer to one per request.
            if (parsed.headComplete && parsed.expectsContinue && !connection->continueSent) {
                connection->continueSent = true;
                connection->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            return;
        }
        connection->buffer.remove(0, parsed.consumed);
        connection->continueSent = false;

        const HttpRequest& request = parsed.request;
        const QByteArray connectionHeader = request.header("Connection").toLower();
        // HTTP/1.1 keeps the connection unless told to close; an older version such as HTTP/1.0
        // closes unless it asks for keep-alive.
        const bool keepAlive = parsed.version == "HTTP/1.1" ? !connectionHeader.contains("close")
                                                            : connectionHeader.contains("keep-alive");
        // Recorded and announced before the answer is chosen, so a directly connected slot can
        // still script the answer to this very request.
        m_requests.append(request);
        emit requestReceived(request);
        const HttpAnswer answer = answerFor(request);
        if (answer.delay.count() > 0) {
            connection->busy = true;
            // Counted until it goes, or until the client hangs up and the socket (the timer's
            // context) takes the answer with it.
            ++m_heldAnswers;
            auto held = std::make_shared<bool>(true);
            // Both the timer and the socket's destruction call this, and the shared flag lets only
            // the first of them lower the count.
            const auto release = [this, held] {
                if (std::exchange(*held, false))
                    --m_heldAnswers;
            };
            connect(connection->socket.data(), &QObject::destroyed, this, release);
            QTimer::singleShot(answer.delay, connection->socket, [this, connection, request, answer, keepAlive, release] {
                // Busy must be cleared before process() runs, or its loop would stop at once and
                // requests already buffered would wait for more bytes. Responding first keeps the
                // answers in request order.
                release();
                connection->busy = false;
                respond(connection, request, answer, keepAlive);
                process(connection);
            });
            return;
        }
        respond(connection, request, answer, keepAlive);
    }
}

void FakeHttpServer::respond(const std::shared_ptr<Connection>& connection, const HttpRequest& request,
                             const HttpAnswer& answer, bool keepAlive)
{
    QTcpSocket* socket = connection->socket;
    if (!socket)
        return;
    if (answer.closeWithoutAnswer) {
        connection->closing = true;
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : answer.headers) {
        // A Content-Length given by the script stands, so a test can announce a length other than
        // the body's.
        hasLength = hasLength || sameName(name, "Content-Length");
        head += name + ": " + value + "\r\n";
    }
    if (!hasLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    // A HEAD answer still announces the body's length but leaves out the body itself.
    if (request.method != "HEAD")
        socket->write(answer.body);
    // disconnectFromHost() sends what is already written before it closes, so the answer is not
    // cut off; `closing` stops process() from taking further requests meanwhile.
    if (!keepAlive) {
        connection->closing = true;
        socket->disconnectFromHost();
    }
}

} // namespace quorvane::testing
