/*
 * Answers a WebSocket handshake, then turns the socket's bytes into messages and outgoing text
 * into frames. process drives the reading: readHeader checks and consumes a header, readPayload
 * unmasks what has arrived, and finishFrame delivers a finished message or acts on a control
 * frame. A step that lacks bytes returns, and the next readyRead resumes from the frame fields.
 * m_state moves only forward, from Open through Closing to Closed or straight to Closed. Bytes
 * left by setReadAhead must be on the socket before the constructor runs, which takes them over.
 */
#include "http/WebSocketConnection.h"

#include "http/HttpRequest.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <utility>

namespace quorvane::backend {

namespace {

// Opcodes fill the low four bits of a frame's first byte and finalBit is its top bit, so the two
// are combined with OR: a whole text message starts with 0x80 | 0x1 = 0x81.
constexpr quint8 opContinuation = 0x0;
constexpr quint8 opText = 0x1;
constexpr quint8 opBinary = 0x2;
constexpr quint8 opClose = 0x8;
constexpr quint8 opPing = 0x9;
constexpr quint8 opPong = 0xa;
constexpr quint8 finalBit = 0x80;

// 125 is the largest length the second header byte holds by itself. A close frame spends two of
// those bytes on its code, which leaves 123 for the reason.
constexpr qsizetype maxControlPayload = 125;
constexpr qsizetype maxCloseReason = maxControlPayload - 2;
// The socket reads this far ahead of the frame reader, which consumes payload as it arrives.
constexpr qint64 readBufferBytes = 256 * 1024;
// Frames handled in one go before the connection lets the hub's other sockets have a turn.
constexpr int framesPerTurn = 64;

// Where the bytes read ahead of the socket wait between the HTTP connection and this one.
constexpr const char *readAheadProperty = "quorvane.webSocketReadAhead";

// The top bit of the four-bit opcode marks control frames: ping, 0x9, has it, while continuation,
// text and binary, 0x0 to 0x2, do not.
bool isControl(quint8 opcode)
{
    return (opcode & 0x8) != 0;
}

// Codes a peer may send in a close frame: the registered ones but those reserved for local use
// (1004-1006, 1015), and the ranges for libraries and applications.
bool isSendableCloseCode(quint16 code)
{
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1014) || (code >= 3000 && code <= 4999);
}

} // namespace

const char *WebSocketConnection::handshakeFault(const HttpRequest &request)
{
    // The router sends only requests with "Upgrade: websocket" and "Connection: upgrade" here.
    if (request.method != "GET" || request.version != "HTTP/1.1")
        return "a WebSocket handshake is a GET over HTTP/1.1";
    if (request.header("sec-websocket-version").trimmed() != "13")
        return "Sec-WebSocket-Version must be 13";
    // 16 bytes in padded base64 are six groups of four, hence 24 characters. Both the text length
    // and the decoded length are checked, and any character outside the alphabet makes the
    // decoding fail.
    const QByteArray key = request.header("sec-websocket-key").trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(key, QByteArray::AbortOnBase64DecodingErrors);
    if (key.size() != 24 || !decoded || decoded.decoded.size() != 16)
        return "Sec-WebSocket-Key must be 16 bytes in base64";
    return nullptr;
}

// The hash covers the key's text as the client sent it, not the 16 bytes it decodes to, so
// whitespace left around the key would change the answer.
QByteArray WebSocketConnection::acceptFor(const QByteArray &key)
{
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
}

// Decodes each sequence into point and then checks the range. E2 82 AC gives 0x2, then 0x82, then
// 0x20ac, which is at least 0x800 and so accepted; C0 80 gives 0, below 0x80, and is refused.
// Empty input is valid.
bool WebSocketConnection::isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        int extra = 0;
        char32_t point = 0;
        char32_t least = 0; // below this the sequence is an overlong form
        if ((lead & 0xe0) == 0xc0) {
            extra = 1;
            point = lead & 0x1f;
            least = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2;
            point = lead & 0x0f;
            least = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3;
            point = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        // The sequence needs extra + 1 bytes. This check comes before the loop so that a sequence
        // cut off at the end is refused without reading past it.
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            point = (point << 6) | (p[i] & 0x3f);
        }
        if (point < least || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
            return false;
        p += extra + 1;
    }
    return true;
}

void WebSocketConnection::setReadAhead(QTcpSocket *socket, QByteArray bytes)
{
    socket->setProperty(readAheadProperty, bytes);
}

qint64 WebSocketConnection::available() const
{
    return m_readAhead.size() + m_socket->bytesAvailable();
}

// Joins both sources without consuming anything, so a header split between the read-ahead bytes
// and the socket looks contiguous. The result is shorter than count when less has arrived.
QByteArray WebSocketConnection::peek(qint64 count) const
{
    if (m_readAhead.isEmpty())
        return m_socket->peek(count);
    QByteArray bytes = m_readAhead.left(count);
    if (bytes.size() < count)
        bytes += m_socket->peek(count - bytes.size());
    return bytes;
}

void WebSocketConnection::skip(qint64 count)
{
    const qint64 ahead = std::min<qint64>(count, m_readAhead.size());
    m_readAhead.remove(0, ahead);
    if (count > ahead)
        m_socket->skip(count - ahead);
}

// Bytes taken from m_readAhead are already removed from it, so a socket error after them must not
// hide them: the call then reports those bytes, and returns the error only when nothing was
// copied.
qint64 WebSocketConnection::read(char *into, qint64 count)
{
    const qint64 ahead = std::min<qint64>(count, m_readAhead.size());
    std::memcpy(into, m_readAhead.constData(), static_cast<size_t>(ahead));
    m_readAhead.remove(0, ahead);
    if (count == ahead)
        return ahead;
    const qint64 got = m_socket->read(into + ahead, count - ahead);
    return got < 0 ? (ahead > 0 ? ahead : got) : ahead + got;
}

WebSocketConnection::WebSocketConnection(QTcpSocket *socket, const QByteArray &key, Limits limits, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_limits(limits)
    , m_closeTimer(this)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(readBufferBytes);
    m_readAhead = m_socket->property(readAheadProperty).toByteArray();
    // An invalid QVariant removes the dynamic property, so the bytes now live only in m_readAhead.
    m_socket->setProperty(readAheadProperty, QVariant());
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, this, &WebSocketConnection::abort);
    connect(m_socket, &QTcpSocket::readyRead, this, &WebSocketConnection::process);
    connect(m_socket, &QTcpSocket::disconnected, this, &WebSocketConnection::onSocketDisconnected);
    m_socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Accept: " +
                    acceptFor(key) + "\r\n\r\n");
    // readyRead is not emitted again for bytes that have already been read, so the first pass is
    // queued by hand. Queueing also lets the caller connect to the signals before a message can be
    // emitted.
    m_processQueued = true;
    QMetaObject::invokeMethod(this, &WebSocketConnection::process, Qt::QueuedConnection);
}

WebSocketConnection::~WebSocketConnection()
{
    // The socket, a child, aborts as it is deleted; nothing of that reaches this half-gone object.
    m_socket->disconnect(this);
}

qint64 WebSocketConnection::bytesToWrite() const
{
    return m_socket->bytesToWrite();
}

void WebSocketConnection::sendText(QByteArrayView utf8)
{
    if (m_state == State::Open)
        writeFrame(finalBit | opText, utf8);
}

void WebSocketConnection::close(CloseCode code, const QString &reason)
{
    if (m_state != State::Open)
        return;
    QByteArray text = reason.toUtf8();
    if (text.size() > maxCloseReason) {
        // text[cut] is the first byte to be dropped. If it is a continuation byte, the cut moves
        // back to the start of its character: with a two-byte character at 122 and 123, cut goes
        // from 123 to 122 and the whole character is left out.
        qsizetype cut = maxCloseReason;
        while (cut > 0 && (static_cast<quint8>(text[cut]) & 0xc0) == 0x80)
            --cut; // not inside a character
        text.truncate(cut);
    }
    writeClose(code, text);
    // Frames still arriving are read for the client's close frame, and otherwise dropped.
    m_state = State::Closing;
    // The partial message is freed, but m_messageOpcode stays set so that the remaining
    // continuation frames still pass the order checks in readHeader while the client's close frame
    // is awaited.
    m_message.clear();
    m_closeTimer.start(closeTimeoutMs);
}

void WebSocketConnection::abort()
{
    m_state = State::Closed;
    m_closeTimer.stop();
    m_socket->abort();
}

// Runs until input runs out, the turn is used up or the state becomes Closed. The state is tested
// again after each frame because finishing one can shut the connection down.
void WebSocketConnection::process()
{
    m_processQueued = false;
    int frames = 0;
    while (m_state != State::Closed) {
        if (!m_inFrame) {
            // The limit applies only between frames. The rest is queued because the remaining
            // bytes may already be buffered, and no further readyRead would announce them.
            if (frames == framesPerTurn) {
                if (!m_processQueued) {
                    m_processQueued = true;
                    QMetaObject::invokeMethod(this, &WebSocketConnection::process, Qt::QueuedConnection);
                }
                return;
            }
            if (!readHeader())
                return;
            ++frames;
        }
        if (!readPayload())
            return;
        finishFrame();
    }
}

// Returns false both when bytes are missing and when the connection was failed; process stops in
// either case. The header is only peeked at until it is complete, so a partial one is examined
// again from its first byte when more arrives.
bool WebSocketConnection::readHeader()
{
    const qint64 available = this->available();
    if (available < 2)
        return false;
    // 14 bytes is the longest client header: 2 fixed, 8 of extended length and 4 of mask.
    const QByteArray head = peek(std::min<qint64>(available, 14));
    const auto first = static_cast<quint8>(head[0]);
    const auto second = static_cast<quint8>(head[1]);
    const quint8 opcode = first & 0x0f;
    const bool final = (first & finalBit) != 0;
    const quint8 shortLength = second & 0x7f;

    // Everything the first two bytes say is judged before waiting for the rest of the header.
    if ((second & 0x80) == 0) {
        fail(ProtocolError, "client frames must be masked");
        return false;
    }
    if ((first & 0x70) != 0) {
        fail(ProtocolError, "reserved bits set without an extension");
        return false;
    }
    if (opcode > opBinary && opcode != opClose && opcode != opPing && opcode != opPong) {
        fail(ProtocolError, "reserved opcode");
        return false;
    }
    // Control frames may arrive between the fragments of a message, so they are exempt from the
    // order checks below and leave m_messageOpcode alone.
    if (isControl(opcode)) {
        if (!final) {
            fail(ProtocolError, "control frames must not be fragmented");
            return false;
        }
        if (shortLength > maxControlPayload) {
            fail(ProtocolError, "control frames carry at most 125 bytes");
            return false;
        }
    } else if (opcode == opContinuation && m_messageOpcode == 0) {
        fail(ProtocolError, "a continuation frame without a message to continue");
        return false;
    } else if (opcode != opContinuation && m_messageOpcode != 0) {
        fail(ProtocolError, "a new message before the fragmented one ended");
        return false;
    }

    // A second byte of 126 or 127 announces a length in the next 2 or 8 bytes, highest byte first.
    // A 300-byte frame has 126, 0x01, 0x2c: (1 << 8) | 0x2c = 300, with a header of 2 + 2 + 4 = 8
    // bytes.
    const int lengthBytes = shortLength == 126 ? 2 : shortLength == 127 ? 8 : 0;
    const qsizetype headerSize = 2 + lengthBytes + 4;
    if (head.size() < headerSize)
        return false;
    quint64 length = shortLength;
    if (lengthBytes > 0) {
        length = 0;
        for (int i = 0; i < lengthBytes; ++i)
            length = (length << 8) | static_cast<quint8>(head[2 + i]);
    }
    // With the top bit excluded, adding the size of m_message below cannot wrap around 64 bits,
    // and the length fits a signed type.
    if ((length >> 63) != 0) {
        fail(ProtocolError, "a frame length must not use the top bit");
        return false;
    }
    if (!isControl(opcode)) {
        // Refused as announced: nothing of a frame past a limit is read.
        if (length > static_cast<quint64>(m_limits.maxFrameBytes)) {
            fail(TooBig, "frame too large");
            return false;
        }
        if (static_cast<quint64>(m_message.size()) + length > static_cast<quint64>(m_limits.maxMessageBytes)) {
            fail(TooBig, "message too large");
            return false;
        }
    }

    std::memcpy(m_mask, head.constData() + 2 + lengthBytes, 4);
    // The header is consumed only here, after every check, and m_inFrame makes later calls of
    // process go straight to the payload.
    skip(headerSize);
    m_inFrame = true;
    m_opcode = opcode;
    m_final = final;
    m_remaining = length;
    m_maskOffset = 0;
    if (isControl(opcode)) {
        m_control.clear();
    } else if (opcode != opContinuation) {
        m_messageOpcode = opcode;
        m_message.clear();
    }
    return true;
}

// Takes what has arrived and returns false if the frame is still short; m_remaining and
// m_maskOffset carry the position to the next call. The buffer grows by received bytes, not by the
// announced length. An empty payload is complete at once.
bool WebSocketConnection::readPayload()
{
    const bool control = isControl(m_opcode);
    while (m_remaining > 0) {
        const qint64 available = this->available();
        if (available <= 0)
            return false;
        const auto take = static_cast<qint64>(std::min<quint64>(m_remaining, static_cast<quint64>(available)));
        // Once closing, data payloads are discarded, but control payloads are still collected
        // because one of them may be the client's close frame.
        if (!control && m_state != State::Open) {
            skip(take);
        } else {
            QByteArray &target = control ? m_control : m_message;
            const qsizetype start = target.size();
            target.resize(start + take);
            const qint64 got = read(target.data() + start, take);
            if (got <= 0) {
                target.truncate(start);
                return false;
            }
            target.truncate(start + got);
            char *bytes = target.data() + start;
            // The mask repeats every four bytes across the whole frame, not per read: after a
            // first read of 5 bytes, the next byte uses m_mask[5 % 4], that is m_mask[1].
            for (qint64 i = 0; i < got; ++i)
                bytes[i] ^= m_mask[(m_maskOffset + static_cast<quint64>(i)) % 4];
            m_remaining -= static_cast<quint64>(got);
            m_maskOffset += static_cast<quint64>(got);
            continue;
        }
        m_remaining -= static_cast<quint64>(take);
        m_maskOffset += static_cast<quint64>(take);
    }
    return true;
}

void WebSocketConnection::finishFrame()
{
    m_inFrame = false;
    if (isControl(m_opcode)) {
        finishControlFrame();
        return;
    }
    if (!m_final)
        return;
    // The message's type comes from its first frame, since a final continuation frame has opcode
    // 0. The message is moved out and the fields reset before the signal, so a slot that calls
    // close cannot clear the data it is being given.
    const quint8 opcode = m_messageOpcode;
    m_messageOpcode = 0;
    const QByteArray message = std::exchange(m_message, QByteArray());
    if (m_state != State::Open)
        return;
    if (opcode == opText) {
        // Checked on the assembled message, because a fragment may end in the middle of a
        // character.
        if (!isValidUtf8(message)) {
            fail(InvalidPayload, "text must be valid UTF-8");
            return;
        }
        emit textReceived(message);
    } else {
        emit binaryReceived(message);
    }
}

void WebSocketConnection::finishControlFrame()
{
    if (m_opcode == opPing) {
        if (m_state == State::Open)
            writeFrame(finalBit | opPong, m_control);
        return;
    }
    if (m_opcode == opPong)
        return;
    // A close: echoed with its code when the client started the handshake, the end of it when
    // the server did.
    quint16 code = 0;
    if (m_control.size() == 1) {
        fail(ProtocolError, "a close code takes two bytes");
        return;
    }
    if (m_control.size() >= 2) {
        // The code is sent high byte first: 0x03 0xe8 is 3 * 256 + 232 = 1000.
        code = static_cast<quint16>((static_cast<quint8>(m_control[0]) << 8) | static_cast<quint8>(m_control[1]));
        if (!isSendableCloseCode(code)) {
            fail(ProtocolError, "invalid close code");
            return;
        }
        if (!isValidUtf8(QByteArrayView(m_control).sliced(2))) {
            fail(InvalidPayload, "a close reason must be valid UTF-8");
            return;
        }
    }
    if (m_state == State::Open)
        writeClose(code, {});
    shutDown();
}

// A close frame is sent only from Open; in Closing the server's own has already gone out, and a
// second must not follow it.
void WebSocketConnection::fail(CloseCode code, const char *reason)
{
    if (m_state == State::Open)
        writeClose(code, reason);
    shutDown();
}

// The timer starts before disconnectFromHost, so that a socket which disconnects during that call
// stops it again in onSocketDisconnected. disconnectFromHost lets pending output drain, whereas
// the timeout aborts.
void WebSocketConnection::shutDown()
{
    m_state = State::Closed;
    m_message.clear();
    m_closeTimer.start(closeTimeoutMs); // for the close frame to go out; a client that reads nothing is dropped
    m_socket->disconnectFromHost();
}

void WebSocketConnection::writeClose(quint16 code, QByteArrayView reason)
{
    if (code == 0) {
        writeFrame(finalBit | opClose, {});
        return;
    }
    QByteArray payload(2, Qt::Uninitialized);
    payload[0] = static_cast<char>(code >> 8);
    payload[1] = static_cast<char>(code & 0xff);
    payload += reason;
    writeFrame(finalBit | opClose, payload);
}

// Picks the shortest length form: 125 fits the second byte, 300 becomes 126, 1, 44, and 65536
// takes 127 and eight bytes. The mask bit stays clear, as server frames are unmasked. The longest
// header is 10 bytes.
void WebSocketConnection::writeFrame(quint8 head, QByteArrayView payload)
{
    const auto length = static_cast<quint64>(payload.size());
    QByteArray header;
    header.reserve(10);
    header += static_cast<char>(head);
    if (length < 126) {
        header += static_cast<char>(length);
    } else if (length < 65536) {
        header += static_cast<char>(126);
        header += static_cast<char>(length >> 8);
        header += static_cast<char>(length & 0xff);
    } else {
        header += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8)
            header += static_cast<char>((length >> shift) & 0xff);
    }
    m_socket->write(header);
    m_socket->write(payload.data(), payload.size());
}

// Also reached when the peer vanishes without a close frame, so the state is set here as well.
void WebSocketConnection::onSocketDisconnected()
{
    m_state = State::Closed;
    m_closeTimer.stop();
    if (!m_disconnectedSent) {
        m_disconnectedSent = true;
        emit disconnected();
    }
}

} // namespace quorvane::backend
