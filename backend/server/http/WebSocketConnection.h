#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

class QTcpSocket;

namespace quorvane::backend {

struct HttpRequest;

// The server end of one WebSocket connection (RFC 6455) over a socket whose upgrade request the
// HTTP connection has already read: the handshake's answer, then frames read as they arrive.
//
// Everything a client sends is checked as soon as the bytes that say it are in: unmasked frames,
// reserved bits and opcodes, fragmented or oversized control frames, broken fragmentation and
// lengths past the frame or message limit end the connection with a close frame of the matching
// code, and nothing past a limit is ever buffered. Text messages must be valid UTF-8. Pings are
// answered; a close is echoed and the socket closed. Outgoing frames are unmasked text.
class WebSocketConnection : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        qint64 maxFrameBytes = 1024 * 1024;
        qint64 maxMessageBytes = 1024 * 1024;
    };

    // Close codes this server sends.
    enum CloseCode : quint16 {
        Normal = 1000,
        GoingAway = 1001,
        ProtocolError = 1002,
        UnsupportedData = 1003,
        InvalidPayload = 1007,
        TooBig = 1009,
        InternalError = 1011,
    };

    // After sending a close frame the server waits this long for the client's, then drops the
    // socket; a client that never reads cannot hold it either.
    static constexpr int closeTimeoutMs = 2000;

    // Why request is not a WebSocket opening handshake (RFC 6455, 4.2.1); none when it is.
    static const char *handshakeFault(const HttpRequest &request);
    // The Sec-WebSocket-Accept value for a Sec-WebSocket-Key.
    static QByteArray acceptFor(const QByteArray &key);
    // Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past
    // U+10FFFF).
    static bool isValidUtf8(QByteArrayView bytes);

    // Bytes the client sent behind its upgrade request that were read from the socket already:
    // kept with the socket and read before anything the socket itself holds.
    static void setReadAhead(QTcpSocket *socket, QByteArray bytes);

    // Takes the socket (on this thread, with no parent) and answers the handshake whose
    // Sec-WebSocket-Key is key with 101. Frames already buffered behind the request are read on
    // the next turn of the event loop, once the caller has connected to the signals.
    WebSocketConnection(QTcpSocket *socket, const QByteArray &key, Limits limits, QObject *parent = nullptr);
    ~WebSocketConnection() override;

    // Open until either side starts the close handshake or the socket fails.
    bool isOpen() const { return m_state == State::Open; }
    qint64 bytesToWrite() const;

    // Sends one text message in a single frame; nothing once the connection is no longer open.
    void sendText(QByteArrayView utf8);
    // Starts the close handshake: a close frame, then the socket is closed when the client
    // answers or after closeTimeoutMs.
    void close(CloseCode code, const QString &reason = {});
    // Drops the socket at once.
    void abort();

signals:
    void textReceived(const QByteArray &utf8);
    void binaryReceived(const QByteArray &data);
    // The socket is closed; emitted once.
    void disconnected();

private:
    enum class State { Open, Closing, Closed };

    void process();
    // The socket's input, behind what was read ahead of it.
    qint64 available() const;
    QByteArray peek(qint64 count) const;
    void skip(qint64 count);
    qint64 read(char *into, qint64 count);
    bool readHeader();
    bool readPayload();
    void finishFrame();
    void finishControlFrame();
    // Fails the connection: a close frame with code, then the socket is closed without waiting.
    void fail(CloseCode code, const char *reason);
    void shutDown();
    void writeFrame(quint8 head, QByteArrayView payload);
    void writeClose(quint16 code, QByteArrayView reason);
    void onSocketDisconnected();

    QTcpSocket *m_socket;
    QByteArray m_readAhead;
    Limits m_limits;
    State m_state = State::Open;
    QTimer m_closeTimer;
    bool m_processQueued = false;
    bool m_disconnectedSent = false;

    // The frame being read, once its header is in.
    bool m_inFrame = false;
    quint8 m_opcode = 0;
    bool m_final = false;
    quint64 m_remaining = 0;
    char m_mask[4] = {};
    quint64 m_maskOffset = 0;
    QByteArray m_control; // the payload of a control frame

    // The data message being assembled from its frames; no message while m_messageOpcode is 0.
    quint8 m_messageOpcode = 0;
    QByteArray m_message;
};

} // namespace quorvane::backend
