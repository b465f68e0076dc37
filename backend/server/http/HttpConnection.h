#pragma once

#include "http/HttpRequest.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace quorvane::backend {

class HttpWorker;
struct HttpResponse;

// One client connection on a worker thread: a strict HTTP/1.1 parser (request line, headers,
// Content-Length or chunked bodies, size limits), keep-alive, pipelined requests in order, and
// the hand-over of WebSocket upgrades.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(QTcpSocket *socket, HttpWorker &worker);
    ~HttpConnection() override;

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkTrailer, Waiting, Closed };

    void onReadyRead();
    void process();
    bool readHead();
    bool readBody();
    bool readChunked();
    void dispatch();
    void finishAndWrite(HttpResponse response);
    void writeResponse(const HttpResponse &response);
    void fail(int status, const QByteArray &message);
    void close();
    void resetRequest();

    QTcpSocket *m_socket;
    HttpWorker &m_worker;
    State m_state = State::Head;
    HttpRequest m_request;
    qint64 m_remaining = 0;
    bool m_keepAlive = true;
    bool m_headOnly = false;
    QTimer m_idleTimer;
};

} // namespace quorvane::backend
