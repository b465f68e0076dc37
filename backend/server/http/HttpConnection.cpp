#include "http/HttpConnection.h"

#include "core/Caller.h"
#include "core/ServerServices.h"
#include "http/ConnectionBudget.h"
#include "http/HttpResponse.h"
#include "http/HttpWorker.h"
#include "http/RequestContext.h"
#include "http/Router.h"
#include "http/WorkerDatabase.h"

#include "http/WebSocketConnection.h"

#include <QSocketNotifier>
#include <QTcpSocket>

#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include <sched.h>

#include <chrono>

namespace quorvane::backend {

namespace {

constexpr qint64 maxChunkLine = 1024;
// After a request with a body this large, the worker hands freed memory back to the system:
// otherwise every worker thread's heap keeps the high-water mark of the largest body it saw.
constexpr qint64 trimAfterBodyBytes = 1024 * 1024;
// A connection that was answered with an error gets this long to read the answer.
constexpr int lingerMs = 5000;
// The input buffer starts this large (a request head with its token fits) and grows as needed;
// one that grew past the second size is let go once it is empty again.
constexpr qsizetype initialInputBytes = 4096;
constexpr qsizetype keptInputBytes = 64 * 1024;
// A client that keeps its connection sends its next request soon after the answer, as a rule
// within some tens of microseconds: reading for it that long before the thread sleeps in the
// event loop spares both sides a sleep and a wake-up per request. While no other request is
// being handled the processors are mostly idle, and a client woken on one that halted takes
// longer: it is waited for longer then.
constexpr auto nextRequestWait = std::chrono::microseconds(50);
constexpr auto nextRequestWaitWhenQuiet = std::chrono::microseconds(200);
constexpr int awaitedInARow = 8;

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

// Whether a comma-separated field value names token (case-insensitive), read in place.
bool containsToken(QByteArrayView list, QByteArrayView token)
{
    for (;;) {
        const qsizetype comma = list.indexOf(',');
        const QByteArrayView part = comma < 0 ? list : list.first(comma);
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0)
            return true;
        if (comma < 0)
            return false;
        list = list.sliced(comma + 1);
    }
}

// The text of a method, version or header name: for the usual ones a copy of one shared text
// (no allocation), else text of its own; header names in lower case.
QByteArray sharedText(QByteArrayView text, bool headerName = false)
{
    static const QByteArray known[] = {
        "GET", "POST", "PATCH", "PUT", "DELETE", "HEAD", "OPTIONS", "HTTP/1.1", "HTTP/1.0",
        "host", "apikey", "authorization", "accept", "accept-encoding", "accept-language", "accept-profile",
        "content-type", "content-length", "content-profile", "connection", "user-agent", "prefer", "range",
        "range-unit", "expect", "upgrade", "origin", "x-client-info", "x-quorvane-client-build",
        "transfer-encoding", "sec-websocket-key", "sec-websocket-version", "cache-control",
    };
    for (const QByteArray &candidate : known)
        if (candidate.size() == text.size() &&
            (headerName ? text.compare(candidate, Qt::CaseInsensitive) == 0 : text == candidate))
            return candidate;
    return headerName ? text.toByteArray().toLower() : text.toByteArray();
}

// The end of the first CRLF-terminated line in data: the index of its CR, -1 when no line ends
// yet, -2 when a line ends in a bare LF.
qsizetype lineEnd(QByteArrayView data)
{
    const qsizetype lf = data.indexOf('\n');
    if (lf < 0)
        return -1;
    if (lf == 0 || data[lf - 1] != '\r')
        return -2;
    return lf - 1;
}

} // namespace

HttpConnection::HttpConnection(int descriptor, HttpWorker &worker, quint64 id)
    : QObject(&worker)
    , m_fd(descriptor)
    , m_readNotifier(new QSocketNotifier(descriptor, QSocketNotifier::Read, this))
    , m_ticket(new ConnectionTicket(worker.budget(), id, this))
    // No further ahead than one head (or a good slice of body) while the connection is busy: a
    // client cannot park data in the server faster than it is consumed.
    , m_readAhead(std::max<qint64>(256 * 1024, worker.services().config().maxHeaderBytes + 8))
    , m_worker(worker)
    , m_id(id)
    , m_nextWait(nextRequestWait)
{
    m_worker.track(m_id, this);
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&peer), &peerSize) == 0)
        m_request.peer = QHostAddress(reinterpret_cast<const sockaddr *>(&peer));
    connect(m_readNotifier, &QSocketNotifier::activated, this, &HttpConnection::onReadable);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &HttpConnection::onTimer);
    waitForNextRequest();
    m_headDeadlineAt = steadyMs() + m_worker.services().config().headTimeoutMs;
    armAt(m_headDeadlineAt);
}

HttpConnection::~HttpConnection()
{
    // A connection ended without close() (the worker stopping) leaves no waiter behind.
    leaveUserQueue();
    if (m_fd >= 0)
        ::close(m_fd);
    m_worker.untrack(m_id);
    releaseBody();
    m_worker.connectionClosed();
}

void HttpConnection::evict()
{
    if (m_heardFrom || m_state == State::Closed)
        return; // it spoke first: heard() told it that its place is gone, and it closes itself
    abort();
}

bool HttpConnection::fill()
{
    for (;;) {
        if (m_inPos > 0 && m_inPos == m_in.size()) {
            m_in.resize(0);
            m_inPos = 0;
        } else if (m_inPos > 0 && m_inPos >= m_in.size() / 2) {
            m_in.remove(0, m_inPos);
            m_inPos = 0;
        }
        const qint64 room = m_readAhead - buffered();
        if (room <= 0) {
            // Read on once consume() has made room.
            m_readNotifier->setEnabled(false);
            return true;
        }
        if (m_in.capacity() - m_in.size() < 1024)
            m_in.reserve(std::max<qsizetype>(initialInputBytes, 2 * m_in.capacity()));
        const qsizetype start = m_in.size();
        const qsizetype want = static_cast<qsizetype>(std::min<qint64>(room, m_in.capacity() - start));
        m_in.resize(start + want);
        const ssize_t n = ::recv(m_fd, m_in.data() + start, static_cast<size_t>(want), 0);
        m_in.resize(start + std::max<ssize_t>(n, 0));
#ifdef TCP_QUICKACK
        if (n > 0) {
            // What was read is acknowledged at once. A client that writes a request in pieces
            // (Qt writes a large body in several) holds back its last small piece of it
            // until what it sent before is acknowledged (Nagle), and a delayed acknowledgement
            // kept every such request waiting 40 ms before it was read whole. Linux falls back
            // to delaying on its own, so it is asked again after each read.
            const int quick = 1;
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &quick, sizeof quick);
        }
#endif
        if (n == want)
            continue; // there may be more
        if (n > 0)
            return true;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (n == 0) {
            // The client is done sending: what it sent in full is still answered, then the
            // connection ends.
            m_readNotifier->setEnabled(false);
            if (m_state != State::Waiting && m_state != State::Closed)
                process();
            if (m_state != State::Closed && m_state != State::Waiting)
                closeWhenSent();
            else if (m_state == State::Waiting)
                m_closeWhenSent = true;
            return false;
        }
        abort(); // reset by the peer, or worse
        return false;
    }
}

void HttpConnection::consume(qint64 count)
{
    m_inPos += static_cast<qsizetype>(count);
    if (m_inPos == m_in.size()) {
        m_inPos = 0;
        if (m_in.capacity() > keptInputBytes)
            m_in = QByteArray();
        else
            m_in.resize(0);
    }
    if (m_fd >= 0 && m_state != State::Closed && !m_readNotifier->isEnabled() && buffered() < m_readAhead)
        m_readNotifier->setEnabled(true);
}

void HttpConnection::send(QByteArrayView head, QByteArrayView body)
{
    if (m_fd < 0)
        return;
    // With nothing queued before it, the answer goes to the kernel at once, head and body in one
    // call; whatever the kernel does not take now waits for the socket to be writable.
    qsizetype sent = 0;
    const qsizetype total = head.size() + body.size();
    if (m_out.isEmpty()) {
        iovec parts[2] = {{const_cast<char *>(head.data()), static_cast<size_t>(head.size())},
                          {const_cast<char *>(body.data()), static_cast<size_t>(body.size())}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = body.isEmpty() ? 1 : 2;
        ssize_t n;
        do {
            n = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            abort(); // the client is gone
            return;
        }
        sent = std::max<ssize_t>(n, 0);
    }
    if (sent == total)
        return;
    if (sent < head.size()) {
        m_out.append(head.sliced(sent));
        m_out.append(body);
    } else {
        m_out.append(body.sliced(sent - head.size()));
    }
    if (!m_writeNotifier) {
        m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
        connect(m_writeNotifier, &QSocketNotifier::activated, this, &HttpConnection::onWritable);
    }
    m_writeNotifier->setEnabled(true);
}

void HttpConnection::onWritable()
{
    while (!m_out.isEmpty()) {
        const ssize_t n = ::send(m_fd, m_out.constData(), static_cast<size_t>(m_out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            abort();
            return;
        }
        m_out.remove(0, n);
    }
    m_out = QByteArray();
    m_writeNotifier->setEnabled(false);
    if (m_closeWhenSent && m_state != State::Waiting)
        close();
}

void HttpConnection::closeWhenSent()
{
    if (m_fd < 0)
        return;
    m_state = State::Closed;
    m_readNotifier->setEnabled(false);
    m_closeWhenSent = true;
    if (m_out.isEmpty())
        close();
}

void HttpConnection::abort()
{
    m_out = QByteArray();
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

void HttpConnection::onReadable()
{
    if (m_state == State::Head && !m_headStarted && m_answeredAt.time_since_epoch().count() != 0)
        m_followsQuickly = std::chrono::steady_clock::now() - m_answeredAt < m_nextWait;
    if (!fill())
        return;
    int awaited = 0;
    for (;;) {
        if (m_state == State::Waiting || m_state == State::Closed)
            return;
        process();
        if (!awaitNextRequest(awaited))
            return;
    }
}

bool HttpConnection::awaitNextRequest(int &awaited)
{
    // A client whose last request did not follow within the wait is not waited for, until it
    // sends one that does; and after a few awaited requests in a row the event loop runs, so that
    // the worker's other connections and its queued work are never kept waiting long.
    if (!m_followsQuickly || awaited >= awaitedInARow || m_state != State::Head || buffered() > 0 || m_fd < 0 ||
        m_closeWhenSent || !m_out.isEmpty())
        return false;
    ++awaited;
    m_nextWait = m_worker.budget().requestsInHand() == 0 ? nextRequestWaitWhenQuiet : nextRequestWait;
    const auto until = std::chrono::steady_clock::now() + m_nextWait;
    do {
        // Gives the processor to whatever waits for it, the client among them: on a busy
        // machine it often runs on this same one.
        sched_yield();
        if (!fill())
            return false;
        if (buffered() > 0)
            return true;
    } while (std::chrono::steady_clock::now() < until);
    m_followsQuickly = false;
    return false;
}

void HttpConnection::onDeadline()
{
    switch (m_state) {
    case State::Waiting:
        return; // the answer is on its way
    case State::Closed:
        abort(); // the client does not read its answer
        return;
    case State::Head:
        if (!m_headStarted) {
            abort(); // idle between requests: nothing to answer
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
    while (buffered() >= 2 && unread().first(2) == "\r\n")
        consume(2);
    const qint64 available = buffered();
    if (available == 0)
        return false;
    if (!m_headStarted) {
        m_headStarted = true;
        if (!m_heardFrom) {
            // The first request's head has been timed since the accept.
            m_heardFrom = true;
            if (!m_worker.budget().heard(m_id)) {
                abort(); // its place went to a newcomer meanwhile
                return false;
            }
        } else {
            // Timed from here, though the timer is only set when the head is not complete at
            // once: most heads arrive in one piece.
            m_headDeadlineAt = steadyMs() + config.headTimeoutMs;
        }
    }
    // A head that has not fully arrived stays in the buffer.
    const QByteArrayView data = unread().first(std::min(available, config.maxHeaderBytes + 4));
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
    const QByteArrayView head = data.first(end + 2);
    const qsizetype firstLineEnd = head.indexOf('\n');
    if (!parseRequestLine(head.first(firstLineEnd - 1)))
        return false;
    if (!parseHeaderFields(head.sliced(firstLineEnd + 1)))
        return false;

    const QByteArray connection = m_request.header("connection");
    m_keepAlive = m_request.version == "HTTP/1.1" ? !containsToken(connection, "close")
                                                   : containsToken(connection, "keep-alive");
    m_headOnly = m_request.method == "HEAD";

    consume(end + 4);
    // A WebSocket upgrade leaves this connection, its request read and answered by the
    // handler; frames the client sent behind it go with the socket.
    if (containsToken(m_request.header("upgrade"), "websocket") && containsToken(connection, "upgrade") &&
        m_worker.router().findUpgrade(m_request.path))
        return upgrade();

    if (!startBody())
        return false;
    if (m_state == State::Head)
        dispatch();
    return true;
}

qsizetype HttpConnection::findHeadEnd(QByteArrayView data)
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
    m_request.method = sharedText(method);
    m_request.target = target.toByteArray();
    m_request.version = sharedText(version);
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
        m_request.headers.append({sharedText(line.first(colon), true), line.sliced(colon + 1).trimmed().toByteArray()});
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
            send("HTTP/1.1 100 Continue\r\n\r\n");
    }
    return true;
}

bool HttpConnection::upgrade()
{
    const Router::Upgrade *upgrade = m_worker.router().findUpgrade(m_request.path);
    if (upgrade->options.requireApiKey && !CallerResolver::hasValidApiKey(m_request, m_worker.services().config())) {
        m_keepAlive = false;
        writeResponse(HttpResponse::json(401, QByteArray(R"({"message":"Invalid API key"})")));
        arm(lingerMs);
        closeWhenSent();
        return false;
    }
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    auto *socket = new QTcpSocket;
    if (!socket->setSocketDescriptor(m_fd)) {
        delete socket;
        close();
        return false;
    }
    m_fd = -1;
    // The place in the budget follows the socket, wherever the handler takes it.
    m_ticket->setParent(socket);
    m_ticket = nullptr;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!m_out.isEmpty())
        socket->write(m_out);
    m_out = QByteArray();
    if (buffered() > 0)
        WebSocketConnection::setReadAhead(socket, unread().toByteArray());
    m_in = QByteArray();
    m_inPos = 0;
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
    m_request.body += unread().first(count);
    consume(count);
    return true;
}

bool HttpConnection::readBody()
{
    const qint64 take = std::min(m_remaining, buffered());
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
        const QByteArrayView peeked = unread().first(std::min(buffered(), maxChunkLine + 2));
        const qsizetype end = lineEnd(peeked);
        if (end == -2 || (end == -1 && peeked.size() >= maxChunkLine + 2)) {
            fail(400, "malformed chunk");
            return false;
        }
        if (end == -1)
            return false;
        const QByteArray line = peeked.first(end).toByteArray();
        consume(end + 2);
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
        const qint64 take = std::min(m_remaining, buffered());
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
    const QByteArrayView peeked = unread().first(std::min(buffered(), limit - m_remaining + 2));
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
    consume(end + 2);
    m_remaining += end + 2;
    if (end == 0)
        dispatch();
    return true;
}

namespace {

// A request counted as being handled, from the end of its head until its answer is made.
struct InHand
{
    ConnectionBudget &budget;
    explicit InHand(ConnectionBudget &b) : budget(b) { budget.requestStarted(); }
    ~InHand() { budget.requestEnded(); }
};

} // namespace

void HttpConnection::dispatch()
{
    m_state = State::Waiting;
    disarm();
    HttpResponse response;
    {
        InHand inHand(m_worker.budget());
        RequestContext context(m_request, m_worker.services(), m_worker.database());
        // A signed-in user's requests take at most their share of the workers; the rest wait in
        // the user's queue, holding no worker, and only a full queue is answered at once.
        const CallerResolver::Result &resolved = context.callerResult();
        const QString user = resolved.caller && resolved.caller->role == Caller::Role::Authenticated
                                 ? resolved.caller->userId : QString();
        if (user.isEmpty()) {
            response = m_worker.router().dispatch(context);
        } else {
            // Posted while the budget holds the queue's lock, before which close() cannot take this
            // connection out of it: the connection is still there. A posted call dies with it.
            const auto admission = m_worker.budget().admitUserRequest(user, m_id, [this] {
                QMetaObject::invokeMethod(this, [this] { resumeQueued(); }, Qt::QueuedConnection);
            });
            switch (admission) {
            case ConnectionBudget::UserAdmission::started:
                response = routeAsUser(context, user);
                break;
            case ConnectionBudget::UserAdmission::queued:
                m_queuedUser = user;
                return;
            case ConnectionBudget::UserAdmission::refused:
                response = HttpResponse::json(429, nlohmann::json{{"code", "QV429"},
                                                                  {"message", "Too many requests of this user at once"},
                                                                  {"details", nullptr},
                                                                  {"hint", "Send it again in a moment"}});
                response.setHeader("Retry-After", "1");
                break;
            }
        }
    }
    answer(std::move(response));
}

HttpResponse HttpConnection::routeAsUser(RequestContext &context, const QString &user)
{
    // The user's place is given back however the request ends.
    struct Place
    {
        ConnectionBudget &budget;
        const QString &user;
        ~Place() { budget.endUserRequest(user); }
    } place{m_worker.budget(), user};
    return m_worker.router().dispatch(context);
}

void HttpConnection::resumeQueued()
{
    if (!m_queuedUser || m_state != State::Waiting || !m_worker.budget().takeHandedPlace(m_id))
        return;
    const QString user = *std::exchange(m_queuedUser, std::nullopt);
    HttpResponse response;
    {
        InHand inHand(m_worker.budget());
        RequestContext context(m_request, m_worker.services(), m_worker.database());
        response = routeAsUser(context, user);
    }
    answer(std::move(response));
    // A pipelined request that came meanwhile is read now.
    process();
}

void HttpConnection::answer(HttpResponse response)
{
    m_worker.database().afterRequest();
    const qint64 bodySize = m_request.body.size();
    m_request.body = QByteArray();
    releaseBody();
    // What a large request or answer took (the body, the database's rows, the JSON built from
    // them) goes back to the system rather than staying with this thread's heap.
    if (bodySize >= trimAfterBodyBytes || response.body.size() >= trimAfterBodyBytes)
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
    if (m_fd < 0 || m_state == State::Closed)
        return;
    if (response.dropConnection) {
        abort();
        return;
    }
    if (response.closeConnection)
        m_keepAlive = false;
    writeResponse(response);
    if (m_fd < 0)
        return; // the client went away meanwhile
    m_answeredAt = std::chrono::steady_clock::now();
    if (!m_keepAlive || m_closeWhenSent) {
        arm(lingerMs);
        closeWhenSent();
        return;
    }
    waitForNextRequest();
}

void HttpConnection::writeResponse(const HttpResponse &response)
{
    const HttpResponse::Wire out = response.wire(m_keepAlive, m_headOnly);
    send(out.head, out.body);
}

void HttpConnection::fail(int status, const QByteArray &message)
{
    releaseBody();
    m_keepAlive = false;
    nlohmann::json body = {{"message", message.toStdString()}};
    writeResponse(HttpResponse::json(status, body));
    if (m_fd < 0)
        return; // the client went away meanwhile
    arm(lingerMs);
    closeWhenSent();
}

void HttpConnection::leaveUserQueue()
{
    if (!m_queuedUser)
        return;
    // A request still waiting for its place goes out of the queue; a place already handed to it
    // goes to the next one.
    const QString user = *std::exchange(m_queuedUser, std::nullopt);
    if (m_worker.budget().leaveUserQueue(user, m_id))
        m_worker.budget().endUserRequest(user);
}

void HttpConnection::close()
{
    leaveUserQueue();
    m_state = State::Closed;
    disarm();
    m_deadline.stop();
    releaseBody();
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(false);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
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
