/*
 * Translates between WebSocket frames and PhoenixMessage values. Text and binary input go through
 * the JSON limits before the parser sees them, and problems are reported through the error
 * pointer, which stays untouched on success. parseBinary() can hand back a message and an error
 * together, so its callers have to look at both. The framing that framingForVersion() picks for a
 * socket decides how parse() reads the envelope and serialize() writes it.
 */
#include "realtime/PhoenixMessage.h"

namespace quorvane::backend::realtime {

namespace {

// Phoenix clients send refs as strings; numbers are accepted and echoed as given.
bool isRef(const Json &value)
{
    return value.is_null() || value.is_string() || value.is_number_integer();
}

} // namespace

std::optional<PhoenixMessage> PhoenixMessage::parse(const QByteArray &frame, Framing framing, QString *error,
                                                    const JsonLimits &limits)
{
    if (QString tooLarge = jsonLimitError(frame, limits); !tooLarge.isEmpty()) {
        *error = std::move(tooLarge);
        return std::nullopt;
    }
    // With exceptions turned off, malformed input yields a discarded value instead of a throw.
    const Json json = Json::parse(frame.constBegin(), frame.constEnd(), nullptr, false);
    if (json.is_discarded()) {
        *error = QStringLiteral("message is not JSON");
        return std::nullopt;
    }
    PhoenixMessage message;
    Json topic;
    Json event;
    if (framing == Framing::Object) {
        if (!json.is_object()) {
            *error = QStringLiteral("message must be a JSON object");
            return std::nullopt;
        }
        // The fallbacks apply to missing keys only. An explicit null comes through as null, which
        // the string check below refuses for topic and event.
        topic = json.value("topic", Json());
        event = json.value("event", Json());
        message.payload = json.value("payload", Json::object());
        message.ref = json.value("ref", Json());
        message.joinRef = json.value("join_ref", Json());
    } else {
        if (!json.is_array() || json.size() != 5) {
            *error = QStringLiteral("message must be an array [join_ref, ref, topic, event, payload]");
            return std::nullopt;
        }
        message.joinRef = json[0];
        message.ref = json[1];
        topic = json[2];
        event = json[3];
        message.payload = json[4];
    }
    // This has to come before get<std::string>(), which throws on any other type.
    if (!topic.is_string() || !event.is_string()) {
        *error = QStringLiteral("topic and event must be strings");
        return std::nullopt;
    }
    if (!isRef(message.ref) || !isRef(message.joinRef)) {
        *error = QStringLiteral("ref and join_ref must be strings or null");
        return std::nullopt;
    }
    // An explicit null payload becomes {} in both framings; other non-object values pass through
    // unchanged.
    if (message.payload.is_null())
        message.payload = Json::object();
    message.topic = QString::fromStdString(topic.get<std::string>());
    message.event = QString::fromStdString(event.get<std::string>());
    return message;
}

std::optional<PhoenixMessage> PhoenixMessage::parseBinary(const QByteArray &frame, QString *error, const JsonLimits &limits)
{
    constexpr char userBroadcastPush = 3;
    constexpr char jsonEncoding = 1;
    constexpr qsizetype headerBytes = 7;
    if (frame.isEmpty() || frame.at(0) != userBroadcastPush) {
        *error = QStringLiteral("binary frames carry broadcasts only");
        return std::nullopt;
    }
    if (frame.size() < headerBytes) {
        *error = QStringLiteral("binary frame too short");
        return std::nullopt;
    }
    // Going through unsigned char keeps lengths above 127 positive: byte 0xC8 is 200, not -56
    // where char is signed.
    const auto lengthAt = [&](int index) { return static_cast<qsizetype>(static_cast<unsigned char>(frame.at(index))); };
    const qsizetype lengths[] = {lengthAt(1), lengthAt(2), lengthAt(3), lengthAt(4), lengthAt(5)};
    QByteArrayView texts[5];
    // Lengths 1, 1, 20, 5, 0 move the offset from 7 to 34, where the payload begins.
    qsizetype offset = headerBytes;
    for (int i = 0; i < 5; ++i) {
        // The offset never passes the frame's end, so the difference cannot go negative. The
        // metadata text, the fifth, is measured and stepped over but not used.
        if (frame.size() - offset < lengths[i]) {
            *error = QStringLiteral("binary frame too short");
            return std::nullopt;
        }
        texts[i] = QByteArrayView(frame).sliced(offset, lengths[i]);
        offset += lengths[i];
    }
    PhoenixMessage message;
    // A zero length stands for an absent ref and becomes null, as in the text framings.
    message.joinRef = texts[0].isEmpty() ? Json() : Json(texts[0].toByteArray().toStdString());
    message.ref = texts[1].isEmpty() ? Json() : Json(texts[1].toByteArray().toStdString());
    message.topic = QString::fromUtf8(texts[2]);
    message.event = QStringLiteral("broadcast");
    message.payload = Json::object();
    message.payload["type"] = "broadcast";
    message.payload["event"] = texts[3].toByteArray().toStdString();
    // Past the header the message can be answered, so a payload we cannot relay is an error
    // reply rather than the end of the socket.
    if (frame.at(6) != jsonEncoding) {
        *error = QStringLiteral("binary broadcast payloads are not supported; send JSON");
        return message;
    }
    const QByteArrayView body = QByteArrayView(frame).sliced(offset);
    // Unlike the other payload errors, one over the limits returns no message at all.
    if (QString tooLarge = jsonLimitError(body, limits); !tooLarge.isEmpty()) {
        *error = std::move(tooLarge);
        return std::nullopt;
    }
    Json userPayload = Json::parse(body.begin(), body.end(), nullptr, false);
    if (userPayload.is_discarded()) {
        *error = QStringLiteral("broadcast payload is not JSON");
        // The "payload" key stays absent from the message returned here.
        return message;
    }
    message.payload["payload"] = std::move(userPayload);
    return message;
}

QByteArray PhoenixMessage::serialize(Framing framing) const
{
    Json json;
    if (framing == Framing::Object) {
        json = Json::object();
        json["topic"] = topic.toStdString();
        json["event"] = event.toStdString();
        json["payload"] = payload;
        json["ref"] = ref;
        json["join_ref"] = joinRef;
    } else {
        json = Json::array({joinRef, ref, topic.toStdString(), event.toStdString(), payload});
    }
    // Strings may hold bytes that are not valid UTF-8, since parseBinary() copies refs and the
    // event name unchecked. By default dump() throws on them; here they are replaced.
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<PhoenixMessage::Framing> PhoenixMessage::framingForVersion(const QString &vsn)
{
    // A socket that names no version gets the object framing.
    if (vsn.isEmpty() || vsn == QLatin1String("1.0.0"))
        return Framing::Object;
    if (vsn == QLatin1String("2.0.0"))
        return Framing::Array;
    return std::nullopt;
}

} // namespace quorvane::backend::realtime
