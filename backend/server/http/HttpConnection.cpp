#include "http/HttpConnection.h"

#include "core/Caller.h"
#include "core/ServerServices.h"
#include "http/ConnectionBudget.h"
#include "http/HttpResponse.h"
#include "http/HttpWorker.h"
#include "http/RequestContext.h"
#include "http/Router.h"
#include "http/WorkerDatabase.h"

#include <QTcpSocket>

#include <malloc.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <chrono>

namespace quorvane::backend {

namespace {

constexpr qint64 maxChunkLine = 1024;
// After a request with a body this large, the worker hands freed memory back to the system:
// otherwise every worker thread's heap keeps the high-water mark of the largest body it saw.
constexpr qint64 trimAfterBodyBytes = 1024 * 1024;
// A connection that was answered with an error gets this long to read the answer.
constexpr int lingerMs = 5000;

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

// Field values and the request target: no control characters but horizontal tab.
bool hasControl(QByteArrayView text, bool allowTab)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(allowTab && c == '\t')) || u == 0x7f)
            return true;
    }
    return false;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool containsToken(const QByteArray &list, QByteArrayView token)
{
    for (const QByteArray &part : list.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The end of the first CRLF-terminated line in data: the index of its CR, -1 when no line ends
// yet, -2 when a line ends in a bare LF.
qsizetype lineEnd(const QByteArray &data)
{
    const qsizetype lf = data.indexOf('\n');
    if (lf < 0)
        return -1;
    if (lf == 0 || data[lf - 1] != '\r')
        return -2;
    return lf - 1;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, HttpWorker &worker, quint64 id)
    : QObject(&worker)
    , m_socket(socket)
    , m_worker(worker)
    , m_id(id)
{
    m_worker.track(m_id, this);
    m_socket->setParent(this);
    // The socket reads no further ahead than one head (or a good slice of body) while the
    // connection is busy: a client cannot park data in the server faster than it is consumed.
    m_socket->setReadBufferSize(std::max<qint64>(256 * 1024, m_worker.services().config().maxHeaderBytes + 8));
    m_request.peer = m_socket->peerAddress();
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::close);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::onTimer);
    waitForNextRequest();
    m_headDeadlineAt = steadyMs() + m_worker.services().config().headTimeoutMs;
    armAt(m_headDeadlineAt);
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &HttpConnection::onReadyRead, Qt::QueuedConnection);
}

HttpConnection::~HttpConnection()
{
    m_worker.untrack(m_id);
    releaseBody();
    m_worker.connectionClosed();
}

void HttpConnection::evict()
{
    if (m_heardFrom || m_state == State::Closed)
        return; // it spoke first: heard() told it that its place is gone, and it closes itself
    m_socket->abort();
    close();
}

void HttpConnection::waitForNextRequest()
{
    m_state = State::Head;
    m_headStarted = false;
    arm(m_worker.services().config().idleTimeoutMs);
}

qint64 HttpConnection::steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Most requests move the deadline three times (head, answer, idle), and each restart of a Qt
// timer costs a timer id and a walk of the dispatcher's list. The deadline is a time instead:
// the timer is restarted only when it would fire too late for it, and a timer that fires early
// is set again for the rest.
void HttpConnection::arm(int ms)
{
    armAt(steadyMs() + ms);
}

void HttpConnection::armAt(qint64 at)
{
    m_deadlineAt = at;
    if (m_deadline.isActive() && m_timerAt <= at)
        return;
    m_timerAt = at;
    m_deadline.start(static_cast<int>(std::max<qint64>(0, at - steadyMs())));
}

void HttpConnection::disarm()
{
    m_deadlineAt = -1;
}

void HttpConnection::onTimer()
{
    if (m_deadlineAt < 0)
        return;
    if (const qint64 left = m_deadlineAt - steadyMs(); left > 0) {
        m_timerAt = m_deadlineAt;
        m_deadline.start(static_cast<int>(left));
        return;
    }
    m_deadlineAt = -1;
    onDeadline();
}

void HttpConnection::onReadyRead()
{
    if (m_state == State::Waiting || m_state == State::Closed)
        return;
    process();
}

void HttpConnection::onDeadline()
{
    switch (m_state) {
    case State::Waiting:
        return; // the answer is on its way
    case State::Closed:
        if (m_socket)
            m_socket->abort(); // the client does not read its answer
        close();
        return;
    case State::Head:
        if (!m_headStarted) {
            m_socket->abort(); // idle between requests: nothing to answer
            close();
            return;
        }
        break;
    default:
        break;
    }
    fail(408, "the request did not arrive in time");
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
    const Config &config = m_worker.services().config();
    // Blank lines before a request line are allowed (RFC 9112, 2.2).
    while (m_socket->bytesAvailable() >= 2 && m_socket->peek(2) == "\r\n")
        m_socket->skip(2);
    const qint64 available = m_socket->bytesAvailable();
    if (available == 0)
        return false;
    if (!m_headStarted) {
        m_headStarted = true;
        if (!m_heardFrom) {
            // The first request's head has been timed since the accept.
            m_heardFrom = true;
            if (!m_worker.budget().heard(m_id)) {
                m_socket->abort(); // its place went to a newcomer meanwhile
                close();
                return false;
            }
        } else {
            // Timed from here, though the timer is only set when the head is not complete at
            // once: most heads arrive in one piece.
            m_headDeadlineAt = steadyMs() + config.headTimeoutMs;
        }
    }
    // Peek rather than read: a head that has not fully arrived stays in the socket.
    const QByteArray data = m_socket->peek(std::min(available, config.maxHeaderBytes + 4));
    const qsizetype end = findHeadEnd(data);
    if (end == -2)
        return false;
    if (end < 0) {
        if (data.size() >= config.maxHeaderBytes)
            fail(431, "request head too large");
        else if (m_deadlineAt != m_headDeadlineAt)
            armAt(m_headDeadlineAt);
        return false;
    }

    resetRequest();
    // Every line of the head ends in CRLF (findHeadEnd checked).
    const QByteArrayView head = QByteArrayView(data).first(end + 2);
    const qsizetype firstLineEnd = head.indexOf('\n');
    if (!parseRequestLine(head.first(firstLineEnd - 1)))
        return false;
    if (!parseHeaderFields(head.sliced(firstLineEnd + 1)))
        return false;

    const QByteArray connection = m_request.header("connection");
    m_keepAlive = m_request.version == "HTTP/1.1" ? !containsToken(connection, "close")
                                                   : containsToken(connection, "keep-alive");
    m_headOnly = m_request.method == "HEAD";

    m_socket->skip(end + 4);
    // A WebSocket upgrade leaves this connection, its request read and answered by the
    // handler; frames the client sent behind it stay in the socket.
    if (containsToken(m_request.header("upgrade"), "websocket") && containsToken(connection, "upgrade") &&
        m_worker.router().findUpgrade(m_request.path))
        return upgrade();

    if (!startBody())
        return false;
    if (m_state == State::Head)
        dispatch();
    return true;
}

qsizetype HttpConnection::findHeadEnd(const QByteArray &data)
{
    // Every LF must close a CRLF pair; a head with bare LF line ends is refused as soon as one
    // shows, rather than waited on for a CRLF CRLF that never comes.
    qsizetype from = 0;
    for (;;) {
        const qsizetype lf = data.indexOf('\n', from);
        if (lf < 0)
            return -1;
        if (lf == 0 || data[lf - 1] != '\r') {
            fail(400, "malformed request head");
            return -2;
        }
        if (lf >= 3 && data[lf - 2] == '\n' && data[lf - 3] == '\r')
            return lf - 3;
        from = lf + 1;
    }
}

bool HttpConnection::parseRequestLine(QByteArrayView line)
{
    // Exactly three parts, split at single blanks.
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    const bool three = second > 0 && line.indexOf(' ', second + 1) < 0;
    const QByteArrayView method = three ? line.first(first) : QByteArrayView();
    const QByteArrayView target = three ? line.sliced(first + 1, second - first - 1) : QByteArrayView();
    const QByteArrayView version = three ? line.sliced(second + 1) : QByteArrayView();
    if (!three || !isToken(method) || !target.startsWith('/') || hasControl(target, false)) {
        fail(400, "malformed request line");
        return false;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        fail(505, "HTTP version not supported");
        return false;
    }
    m_request.method = method.toByteArray();
    m_request.target = target.toByteArray();
    m_request.version = version.toByteArray();
    const qsizetype question = m_request.target.indexOf('?');
    m_request.path = question < 0 ? m_request.target : m_request.target.left(question);
    m_request.rawQuery = question < 0 ? QByteArray() : m_request.target.mid(question + 1);
    return true;
}

bool HttpConnection::parseHeaderFields(QByteArrayView fields)
{
    m_request.headers.reserve(fields.count('\n'));
    while (!fields.isEmpty()) {
        const qsizetype lf = fields.indexOf('\n');
        const QByteArrayView line = fields.first(lf - 1); // without its CR
        fields = fields.sliced(lf + 1);
        const qsizetype colon = line.indexOf(':');
        // Also refuses obsolete line folding (a line starting with a blank).
        if (colon <= 0 || !isToken(line.first(colon)) || hasControl(line.sliced(colon + 1), true)) {
            fail(400, "malformed header line");
            return false;
        }
        m_request.headers.append({line.first(colon).toByteArray().toLower(), line.sliced(colon + 1).trimmed().toByteArray()});
    }
    return true;
}

bool HttpConnection::startBody()
{
    const Config &config = m_worker.services().config();
    m_bodyLimit = m_worker.router().allowsLargeBody(m_request.path) ? config.maxBodyBytes : config.maxApiBodyBytes;
    int transferEncodings = 0;
    QByteArray lengthText;
    bool hasLength = false;
    for (const auto &[name, value] : m_request.headers) {
        if (name == "transfer-encoding") {
            ++transferEncodings;
        } else if (name == "content-length") {
            if (hasLength && value != lengthText) {
                fail(400, "conflicting Content-Length");
                return false;
            }
            hasLength = true;
            lengthText = value;
        }
    }
    if (transferEncodings > 0) {
        // One field only: a second one is how a request is smuggled past a proxy that reads
        // the other.
        if (transferEncodings > 1) {
            fail(400, "repeated Transfer-Encoding");
            return false;
        }
        if (hasLength) {
            fail(400, "both Content-Length and Transfer-Encoding");
            return false;
        }
        if (m_request.header("transfer-encoding").compare("chunked", Qt::CaseInsensitive) != 0) {
            fail(501, "unsupported transfer encoding");
            return false;
        }
        m_state = State::ChunkSize;
    } else if (hasLength) {
        bool ok = !lengthText.isEmpty() && lengthText.size() <= 18;
        for (char c : lengthText)
            ok = ok && c >= '0' && c <= '9';
        const qint64 length = ok ? lengthText.toLongLong(&ok) : 0;
        if (!ok) {
            fail(400, "malformed Content-Length");
            return false;
        }
        if (length > m_bodyLimit) {
            fail(413, "request body too large");
            return false;
        }
        // Nothing is set aside for the declared length: the body grows as its bytes arrive.
        m_remaining = length;
        m_state = length > 0 ? State::Body : State::Head;
    }
    if (m_state != State::Head) {
        arm(config.bodyTimeoutMs);
        if (m_request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    return true;
}

bool HttpConnection::upgrade()
{
    const Router::Upgrade *upgrade = m_worker.router().findUpgrade(m_request.path);
    if (upgrade->options.requireApiKey && !CallerResolver::hasValidApiKey(m_request, m_worker.services().config())) {
        m_keepAlive = false;
        writeResponse(HttpResponse::json(401, QByteArray(R"({"message":"Invalid API key"})")));
        m_socket->disconnectFromHost();
        m_state = State::Closed;
        arm(lingerMs);
        return false;
    }
    QTcpSocket *socket = m_socket;
    disconnect(socket, nullptr, this, nullptr);
    socket->setParent(nullptr);
    m_socket = nullptr;
    m_state = State::Closed;
    disarm();
    m_deadline.stop();
    // Handed over from the event loop, not from inside the socket's own readyRead: the handler
    // may move the socket to another thread, where it can be gone before the socket's code
    // that emitted readyRead here has finished with it.
    QMetaObject::invokeMethod(
        this,
        [this, socket, upgrade] {
            RequestContext context(m_request, m_worker.services(), m_worker.database());
            upgrade->handler(socket, context);
            m_worker.database().afterRequest();
            deleteLater();
        },
        Qt::QueuedConnection);
    return false;
}

bool HttpConnection::takeBodyBytes(qint64 count)
{
    if (!m_worker.budget().tryReserveBody(count)) {
        fail(503, "the server is busy; try again");
        return false;
    }
    m_bodyReserved += count;
    m_request.body += m_socket->read(count);
    return true;
}

bool HttpConnection::readBody()
{
    const qint64 take = std::min(m_remaining, m_socket->bytesAvailable());
    if (take <= 0)
        return false;
    if (!takeBodyBytes(take))
        return false;
    m_remaining -= take;
    if (m_remaining == 0)
        dispatch();
    return true;
}

bool HttpConnection::readChunked()
{
    if (m_state == State::ChunkSize) {
        const QByteArray peeked = m_socket->peek(std::min(m_socket->bytesAvailable(), maxChunkLine + 2));
        const qsizetype end = lineEnd(peeked);
        if (end == -2 || (end == -1 && peeked.size() >= maxChunkLine + 2)) {
            fail(400, "malformed chunk");
            return false;
        }
        if (end == -1)
            return false;
        const QByteArray line = peeked.left(end);
        m_socket->skip(end + 2);
        // chunk-size = 1*HEXDIG, then nothing or chunk extensions: no sign, no "0x", no blanks
        // in front.
        qsizetype digits = 0;
        while (digits < line.size() && isHexDigit(line[digits]))
            ++digits;
        qsizetype significant = 0;
        for (qsizetype i = 0; i < digits; ++i)
            if (significant > 0 || line[i] != '0')
                ++significant;
        QByteArrayView rest = QByteArrayView(line).sliced(digits);
        while (!rest.isEmpty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest = rest.sliced(1);
        if (digits == 0 || significant > 15 || (!rest.isEmpty() && rest.front() != ';') || hasControl(rest, true)) {
            fail(400, "malformed chunk");
            return false;
        }
        const qint64 size = line.left(digits).toLongLong(nullptr, 16);
        if (m_request.body.size() + size > m_bodyLimit) {
            fail(413, "request body too large");
            return false;
        }
        m_remaining = size == 0 ? 0 : size + 2; // the chunk and its CRLF; the trailer counts its bytes
        m_state = size == 0 ? State::ChunkTrailer : State::ChunkData;
        return true;
    }
    if (m_state == State::ChunkData) {
        const qint64 take = std::min(m_remaining, m_socket->bytesAvailable());
        if (take <= 0)
            return false;
        if (!takeBodyBytes(take))
            return false;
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
    // Trailer fields are read and ignored, up to the blank line; all of them together count
    // against the head limit.
    const qint64 limit = m_worker.services().config().maxHeaderBytes;
    const QByteArray peeked = m_socket->peek(std::min(m_socket->bytesAvailable(), limit - m_remaining + 2));
    const qsizetype end = lineEnd(peeked);
    if (end == -2) {
        fail(400, "malformed trailer");
        return false;
    }
    if (end == -1) {
        if (m_remaining + peeked.size() >= limit + 2)
            fail(431, "trailer too large");
        return false;
    }
    m_socket->skip(end + 2);
    m_remaining += end + 2;
    if (end == 0)
        dispatch();
    return true;
}

void HttpConnection::dispatch()
{
    m_state = State::Waiting;
    disarm();
    HttpResponse response;
    {
        RequestContext context(m_request, m_worker.services(), m_worker.database());
        response = m_worker.router().dispatch(context);
    }
    m_worker.database().afterRequest();
    const qint64 bodySize = m_request.body.size();
    m_request.body = QByteArray();
    releaseBody();
    if (bodySize >= trimAfterBodyBytes)
        ::malloc_trim(0);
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
        arm(lingerMs);
        return;
    }
    waitForNextRequest();
}

void HttpConnection::writeResponse(const HttpResponse &response)
{
    const HttpResponse::Wire out = response.wire(m_keepAlive, m_headOnly);
    const qsizetype total = out.head.size() + out.body.size();
    // With nothing queued before it, the answer goes to the kernel at once, head and body in one
    // call, without a copy into the socket's buffer and the bookkeeping of a buffered write;
    // whatever the kernel does not take now (or an error, which the socket then reports itself)
    // goes the buffered way.
    qsizetype sent = 0;
    if (m_socket->bytesToWrite() == 0 && m_socket->state() == QAbstractSocket::ConnectedState) {
        iovec parts[2] = {{const_cast<char *>(out.head.constData()), static_cast<size_t>(out.head.size())},
                          {const_cast<char *>(out.body.constData()), static_cast<size_t>(out.body.size())}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = out.body.isEmpty() ? 1 : 2;
        const ssize_t n = ::sendmsg(static_cast<int>(m_socket->socketDescriptor()), &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent = n;
    }
    if (sent == total)
        return;
    if (sent < out.head.size()) {
        m_socket->write(out.head.constData() + sent, out.head.size() - sent);
        m_socket->write(out.body);
    } else {
        m_socket->write(out.body.constData() + (sent - out.head.size()), out.body.size() - (sent - out.head.size()));
    }
    // Out now rather than on the next event-loop round: the client is waiting for it.
    m_socket->flush();
}

void HttpConnection::fail(int status, const QByteArray &message)
{
    releaseBody();
    m_keepAlive = false;
    nlohmann::json body = {{"message", message.toStdString()}};
    writeResponse(HttpResponse::json(status, body));
    m_state = State::Closed;
    m_socket->disconnectFromHost();
    arm(lingerMs);
}

void HttpConnection::close()
{
    m_state = State::Closed;
    disarm();
    m_deadline.stop();
    releaseBody();
    deleteLater();
}

void HttpConnection::releaseBody()
{
    m_worker.budget().releaseBody(m_bodyReserved);
    m_bodyReserved = 0;
}

void HttpConnection::resetRequest()
{
    const QHostAddress peer = m_request.peer;
    m_request = HttpRequest();
    m_request.peer = peer;
    m_remaining = 0;
}

} // namespace quorvane::backend
