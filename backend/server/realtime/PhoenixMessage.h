#pragma once

#include "core/JsonLimits.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvane::backend::realtime {

using Json = nlohmann::ordered_json;

// One message of the Phoenix channels protocol. Serializer 1.0.0 frames it as an object
// {topic, event, payload, ref, join_ref}; 2.0.0 as an array [join_ref, ref, topic, event, payload].
// ref and join_ref are strings or null.
struct PhoenixMessage
{
    enum class Framing { Object, Array };

    QString topic;
    QString event;
    Json payload = Json::object();
    Json ref;     // null when absent
    Json joinRef; // null when absent

    // Parses one text frame. On failure returns nothing and sets error.
    static std::optional<PhoenixMessage> parse(const QByteArray &frame, Framing framing, QString *error,
                                               const JsonLimits &limits = {});
    // Parses one binary frame of serializer 2.0.0, which sends a client's broadcast as
    // [kind 3][join_ref, ref, topic, event and metadata lengths, one byte each][payload encoding]
    // followed by those texts and the payload. Another kind or a short frame returns nothing and
    // sets error; a payload that is not JSON (the binary encoding included) returns the message,
    // to be answered, and sets error too.
    static std::optional<PhoenixMessage> parseBinary(const QByteArray &frame, QString *error,
                                                     const JsonLimits &limits = {});
    QByteArray serialize(Framing framing) const;

    // The framing a socket asked for with its "vsn" parameter; none for a version we do not speak.
    static std::optional<Framing> framingForVersion(const QString &vsn);
};

} // namespace quorvane::backend::realtime
