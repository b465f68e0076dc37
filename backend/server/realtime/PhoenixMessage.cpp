#include "realtime/PhoenixMessage.h"

namespace quorvane::backend::realtime {

namespace {

// Phoenix clients send refs as strings; numbers are accepted and echoed as given.
bool isRef(const Json &value)
{
    return value.is_null() || value.is_string() || value.is_number_integer();
}

} // namespace

std::optional<PhoenixMessage> PhoenixMessage::parse(const QByteArray &frame, Framing framing, QString *error)
{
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
    if (!topic.is_string() || !event.is_string()) {
        *error = QStringLiteral("topic and event must be strings");
        return std::nullopt;
    }
    if (!isRef(message.ref) || !isRef(message.joinRef)) {
        *error = QStringLiteral("ref and join_ref must be strings or null");
        return std::nullopt;
    }
    if (message.payload.is_null())
        message.payload = Json::object();
    message.topic = QString::fromStdString(topic.get<std::string>());
    message.event = QString::fromStdString(event.get<std::string>());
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
    return QByteArray::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<PhoenixMessage::Framing> PhoenixMessage::framingForVersion(const QString &vsn)
{
    if (vsn.isEmpty() || vsn == QLatin1String("1.0.0"))
        return Framing::Object;
    if (vsn == QLatin1String("2.0.0"))
        return Framing::Array;
    return std::nullopt;
}

} // namespace quorvane::backend::realtime
