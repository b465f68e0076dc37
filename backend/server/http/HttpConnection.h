#pragma once

#include "http/HttpRequest.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

class QSocketNotifier;

namespace quorvane::backend {

class HttpWorker;
class RequestContext;
struct HttpResponse;

// One client connection on a worker thread: a strict HTTP/1.1 parser (request line, headers,
// Content-Length or chunked bodies, size limits), keep-alive, pipelined requests in order, and
// the hand-over of WebSocket upgrades.
//
// Time limits are per request, not per read: a connection waiting for its next request gets the
// idle limit; from the first byte of a request its whole head must arrive within the head limit,
// and then its whole body within the body limit. A byte now and then does not extend either.
// The first request's head limit runs from the accept: a connection that never says anything
// holds its place no longer than one that sends a slow head.
//
// The socket is read and written on its descriptor, into and out of the connection's own
// buffers: a request costs one read and one write, and its head is parsed where it was read.
// After an answer, the next request of a client that sends it at once is read before the thread
// sleeps in the event loop.
// Only a WebSocket upgrade turns the descriptor into a QTcpSocket, for the handler that takes it.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    // Takes the connected, non-blocking descriptor and the connection's place `id` in the
    // budget: both are given back when the connection ends.
    HttpConnection(int descriptor, HttpWorker &worker, quint64 id);
    ~HttpConnection() override;

    // Closes a connection that gave its place in the budget to a newcomer before it sent a byte.
    void evict();

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkTrailer, Waiting, Closed };

    // What the head says about the body that follows it.
    enum class Framing { None, Length, Chunked };

    void onReadable();
    // After an answer, reads for the next request a short while before the event loop sleeps;
    // true when some of it came.
    bool awaitNextRequest(int &awaited);
    void onWritable();
    // Reads what the kernel holds, up to the read-ahead limit; false when the connection ended.
    bool fill();
    qint64 buffered() const { return m_in.size() - m_inPos; }
    QByteArrayView unread() const { return QByteArrayView(m_in).sliced(m_inPos); }
    void consume(qint64 count);
    // The answer's bytes, sent at once where the kernel takes them, the rest queued.
    void send(QByteArrayView head, QByteArrayView body = {});
    // Closes once everything queued is sent (or at the linger deadline).
    void closeWhenSent();
    // Closes at once, dropping whatever is queued.
    void abort();
    void onTimer();
    void onDeadline();
    static qint64 steadyMs();
    void arm(int ms);
    void armAt(qint64 at);
    void disarm();
    void process();

    // The head, in three steps: find its end, then the request line, then the header fields.
    bool readHead();
    qsizetype findHeadEnd(QByteArrayView data);
    bool parseRequestLine(QByteArrayView line);
    bool parseHeaderFields(QByteArrayView fields); // the lines after the request line, each ending in CRLF
    // The body's framing from the header fields; false after answering an error.
    bool startBody();
    bool upgrade();

    bool readBody();
    bool readChunked();
    bool takeBodyBytes(qint64 count);
    void dispatch();
    // Routes the request with a place of `user`'s share, given back when it ends.
    HttpResponse routeAsUser(RequestContext &context, const QString &user);
    // The queued request got its place: it is handled now.
    void resumeQueued();
    // Out of the user's queue, if the current request waits in it.
    void leaveUserQueue();
    // What follows every handled request: the database and the body given back, then the answer.
    void answer(HttpResponse response);
    void finishAndWrite(HttpResponse response);
    void writeResponse(const HttpResponse &response);
    void fail(int status, const QByteArray &message);
    void close();
    void resetRequest();
    void releaseBody();
    void waitForNextRequest();

    int m_fd;
    QSocketNotifier *m_readNotifier;
    QSocketNotifier *m_writeNotifier = nullptr; // only while answers wait for the kernel
    QObject *m_ticket;                          // the place in the budget
    QByteArray m_in;                            // read, and not yet taken from m_inPos on
    qsizetype m_inPos = 0;
    qint64 m_readAhead;                         // at most this much unread input is held
    QByteArray m_out;                           // answers the kernel has not taken yet
    bool m_closeWhenSent = false;
    HttpWorker &m_worker;
    State m_state = State::Head;
    HttpRequest m_request;
    qint64 m_remaining = 0;
    qint64 m_bodyLimit = 0;
    qint64 m_bodyReserved = 0; // bytes of this request's body counted in the shared budget
    bool m_keepAlive = true;
    bool m_headOnly = false;
    bool m_headStarted = false; // the current request's first byte has arrived
    bool m_heardFrom = false;   // any byte has arrived since the accept
    quint64 m_id;               // in the connection budget
    std::optional<QString> m_queuedUser; // the user whose queue the current request waits in
    QTimer m_deadline;
    qint64 m_deadlineAt = -1;     // when onDeadline() is due (steadyMs()), -1 when nothing is
    qint64 m_timerAt = -1;        // when m_deadline fires, while it runs
    qint64 m_headDeadlineAt = -1; // the current head's deadline; the timer is set for it only
                                  // when the head arrives in parts
    std::chrono::steady_clock::time_point m_answeredAt; // of the last answer
    bool m_followsQuickly = true; // the client's last request came soon after the answer before it
    std::chrono::microseconds m_nextWait; // how long the last wait for a next request was
};

} // namespace quorvane::backend
