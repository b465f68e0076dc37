#include "http/HttpConnection.h"

#include "core/Caller.h"
#include "core/ServerServices.h"
#include "http/HttpResponse.h"
#include "http/HttpWorker.h"
#include "http/RequestContext.h"
#include "http/Router.h"
#include "http/WorkerDatabase.h"

#include <QTcpSocket>

namespace quorvane::backend {

namespace {

constexpr int idleTimeoutMs = 120 * 1000;
constexpr qint64 maxChunkLine = 1024;

bool isTokenChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

bool containsToken(const QByteArray &list, QByteArrayView token)
{
    for (const QByteArray &part : list.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, HttpWorker &worker)
    : QObject(&worker)
    , m_socket(socket)
    , m_worker(worker)
{
    m_socket->setParent(this);
    m_request.peer = m_socket->peerAddress();
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::close);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleTimeoutMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &HttpConnection::close);
    m_idleTimer.start();
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection()
{
    m_worker.connectionClosed();
}

void HttpConnection::onReadyRead()
{
    if (m_state == State::Waiting || m_state == State::Closed)
        return;
    m_idleTimer.start();
    process();
}

void HttpConnection::process()
{
    for (;;) {
        bool progressed = false;
        switch (m_state) {
        case State::Head: progressed = readHead(); break;
        case State::Body: progressed = readBody(); break;
        case State::ChunkSize:
        case State::ChunkData:
        case State::ChunkTrailer: progressed = readChunked(); break;
        case State::Waiting:
        case State::Closed: return;
        }
        if (!progressed)
            return;
    }
}

bool HttpConnection::readHead()
{
    const qint64 limit = m_worker.services().config().maxHeaderBytes;
    // Blank lines before a request line are allowed (RFC 9112, 2.2).
    while (m_socket->bytesAvailable() >= 2 && m_socket->peek(2) == "\r\n")
        m_socket->skip(2);
    const qint64 available = m_socket->bytesAvailable();
    if (available == 0)
        return false;
    // Peek rather than read: an upgrade request must stay in the socket for the WebSocket
    // server, which reads the handshake itself.
    const QByteArray data = m_socket->peek(std::min(available, limit + 4));
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) {
        if (data.size() >= limit)
            fail(431, "request head too large");
        return false;
    }

    resetRequest();
    // Every line of the head, the last header line included, ends in CRLF.
    QList<QByteArray> lines = data.left(end + 2).split('\n');
    lines.removeLast();
    for (QByteArray &line : lines) {
        if (!line.endsWith('\r')) {
            fail(400, "malformed request head");
            return false;
        }
        line.chop(1);
    }
    const QByteArray &requestLine = lines.first();
    const QList<QByteArray> parts = requestLine.split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || !parts[1].startsWith('/')) {
        fail(400, "malformed request line");
        return false;
    }
    const QByteArray &version = parts[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        fail(505, "HTTP version not supported");
        return false;
    }
    m_request.method = parts[0];
    m_request.target = parts[1];
    const qsizetype question = m_request.target.indexOf('?');
    m_request.path = question < 0 ? m_request.target : m_request.target.left(question);
    m_request.rawQuery = question < 0 ? QByteArray() : m_request.target.mid(question + 1);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || !isToken(QByteArrayView(line).first(colon))) {
            // Also refuses obsolete line folding (a line starting with a blank).
            fail(400, "malformed header line");
            return false;
        }
        m_request.headers.append({line.left(colon).toLower(), line.mid(colon + 1).trimmed()});
    }

    const QByteArray connection = m_request.header("connection");
    m_keepAlive = version == "HTTP/1.1" ? !containsToken(connection, "close") : containsToken(connection, "keep-alive");
    m_headOnly = m_request.method == "HEAD";

    // A WebSocket upgrade leaves this connection with its request still unread.
    if (containsToken(m_request.header("upgrade"), "websocket") && containsToken(connection, "upgrade")) {
        if (const Router::Upgrade *upgrade = m_worker.router().findUpgrade(m_request.path)) {
            if (upgrade->options.requireApiKey &&
                !CallerResolver::hasValidApiKey(m_request, m_worker.services().config())) {
                m_socket->skip(end + 4);
                m_keepAlive = false;
                writeResponse(HttpResponse::json(401, QByteArray(R"({"message":"Invalid API key"})")));
                m_socket->disconnectFromHost();
                m_state = State::Closed;
                return false;
            }
            QTcpSocket *socket = m_socket;
            disconnect(socket, nullptr, this, nullptr);
            socket->setParent(nullptr);
            m_socket = nullptr;
            m_state = State::Closed;
            m_idleTimer.stop();
            RequestContext context(m_request, m_worker.services(), m_worker.database());
            upgrade->handler(socket, context);
            m_worker.database().afterRequest();
            deleteLater();
            return false;
        }
    }
    m_socket->skip(end + 4);

    const QByteArray transferEncoding = m_request.header("transfer-encoding");
    const bool hasLength = m_request.hasHeader("content-length");
    if (!transferEncoding.isEmpty()) {
        if (hasLength) {
            fail(400, "both Content-Length and Transfer-Encoding");
            return false;
        }
        if (transferEncoding.trimmed().compare("chunked", Qt::CaseInsensitive) != 0) {
            fail(501, "unsupported transfer encoding");
            return false;
        }
        m_state = State::ChunkSize;
    } else if (hasLength) {
        QByteArray lengthText;
        for (const auto &[name, value] : m_request.headers) {
            if (name != "content-length")
                continue;
            if (!lengthText.isEmpty() && value != lengthText) {
                fail(400, "conflicting Content-Length");
                return false;
            }
            lengthText = value;
        }
        bool ok = !lengthText.isEmpty() && lengthText.size() <= 18;
        for (char c : lengthText)
            ok = ok && c >= '0' && c <= '9';
        const qint64 length = ok ? lengthText.toLongLong(&ok) : 0;
        if (!ok) {
            fail(400, "malformed Content-Length");
            return false;
        }
        if (length > m_worker.services().config().maxBodyBytes) {
            fail(413, "request body too large");
            return false;
        }
        m_remaining = length;
        m_state = length > 0 ? State::Body : State::Head;
        if (length > 0)
            m_request.body.reserve(length);
    }
    if (m_state != State::Head && m_request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    if (m_state == State::Head)
        dispatch();
    return true;
}

bool HttpConnection::readBody()
{
    const qint64 take = std::min(m_remaining, m_socket->bytesAvailable());
    if (take <= 0)
        return false;
    m_request.body += m_socket->read(take);
    m_remaining -= take;
    if (m_remaining == 0)
        dispatch();
    return true;
}

bool HttpConnection::readChunked()
{
    if (m_state == State::ChunkSize) {
        if (!m_socket->canReadLine()) {
            if (m_socket->bytesAvailable() > maxChunkLine)
                fail(400, "malformed chunk");
            return false;
        }
        QByteArray line = m_socket->readLine(maxChunkLine).trimmed();
        if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
            line.truncate(semicolon);
        bool ok = !line.isEmpty() && line.size() <= 15;
        const qint64 size = ok ? line.trimmed().toLongLong(&ok, 16) : 0;
        if (!ok || size < 0) {
            fail(400, "malformed chunk");
            return false;
        }
        if (m_request.body.size() + size > m_worker.services().config().maxBodyBytes) {
            fail(413, "request body too large");
            return false;
        }
        m_remaining = size + 2; // the chunk and its CRLF
        m_state = size == 0 ? State::ChunkTrailer : State::ChunkData;
        return true;
    }
    if (m_state == State::ChunkData) {
        const qint64 take = std::min(m_remaining, m_socket->bytesAvailable());
        if (take <= 0)
            return false;
        m_request.body += m_socket->read(take);
        m_remaining -= take;
        if (m_remaining == 0) {
            if (!m_request.body.endsWith("\r\n")) {
                fail(400, "malformed chunk");
                return false;
            }
            m_request.body.chop(2);
            m_state = State::ChunkSize;
        }
        return true;
    }
    // Trailer fields are read and ignored, up to the blank line.
    if (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > m_worker.services().config().maxHeaderBytes)
            fail(431, "trailer too large");
        return false;
    }
    const QByteArray line = m_socket->readLine(m_worker.services().config().maxHeaderBytes);
    if (line == "\r\n" || line == "\n")
        dispatch();
    return true;
}

void HttpConnection::dispatch()
{
    m_state = State::Waiting;
    m_idleTimer.stop();
    HttpResponse response;
    {
        RequestContext context(m_request, m_worker.services(), m_worker.database());
        response = m_worker.router().dispatch(context);
    }
    m_worker.database().afterRequest();
    if (response.delayMs > 0) {
        QTimer::singleShot(response.delayMs, this, [this, response = std::move(response)]() mutable {
            response.delayMs = 0;
            finishAndWrite(std::move(response));
            process();
        });
        return;
    }
    finishAndWrite(std::move(response));
}

void HttpConnection::finishAndWrite(HttpResponse response)
{
    if (!m_socket)
        return;
    if (response.dropConnection) {
        m_socket->abort();
        close();
        return;
    }
    if (response.closeConnection)
        m_keepAlive = false;
    writeResponse(response);
    if (!m_keepAlive) {
        m_state = State::Closed;
        m_socket->disconnectFromHost();
        return;
    }
    m_state = State::Head;
    m_idleTimer.start();
}

void HttpConnection::writeResponse(const HttpResponse &response)
{
    QByteArray out;
    out.reserve(256 + response.body.size());
    out += "HTTP/1.1 ";
    out += QByteArray::number(response.status);
    out += ' ';
    out += HttpResponse::reasonPhrase(response.status);
    out += "\r\n";
    for (const auto &[name, value] : response.headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    const bool bodyless = response.status < 200 || response.status == 204 || response.status == 304;
    if (!bodyless) {
        out += "Content-Length: ";
        out += QByteArray::number(response.body.size());
        out += "\r\n";
    }
    if (!m_keepAlive)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!bodyless && !m_headOnly)
        out += response.body;
    m_socket->write(out);
    // Out now rather than on the next event-loop round: the client is waiting for it.
    m_socket->flush();
}

void HttpConnection::fail(int status, const QByteArray &message)
{
    m_keepAlive = false;
    nlohmann::json body = {{"message", message.toStdString()}};
    writeResponse(HttpResponse::json(status, body));
    m_state = State::Closed;
    m_socket->disconnectFromHost();
}

void HttpConnection::close()
{
    m_state = State::Closed;
    m_idleTimer.stop();
    deleteLater();
}

void HttpConnection::resetRequest()
{
    const QHostAddress peer = m_request.peer;
    m_request = HttpRequest();
    m_request.peer = peer;
    m_remaining = 0;
}

} // namespace quorvane::backend
