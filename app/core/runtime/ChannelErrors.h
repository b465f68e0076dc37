#pragma once

#include "core/runtime/ChannelValue.h"

#include <optional>
#include <stdexcept>

namespace quorvane {

// Bytes on a channel that are not a valid message of the standard codec.
class ChannelCodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The other side answered a method call with an error envelope.
class PlatformError : public std::runtime_error {
public:
    PlatformError(QString code, std::optional<QString> message, ChannelValue details)
        : std::runtime_error(("PlatformError(" + code + ", " + message.value_or(QStringLiteral("null")) + ")").toStdString()),
          m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details))
    {
    }
    const QString& code() const { return m_code; }
    const std::optional<QString>& message() const { return m_message; }
    const ChannelValue& details() const { return m_details; }

private:
    QString m_code;
    std::optional<QString> m_message;
    ChannelValue m_details;
};

// Nobody on the other side handles the method (or the channel): the empty reply.
class MethodNotImplementedError : public std::runtime_error {
public:
    MethodNotImplementedError(const QString& method, const QString& channel)
        : std::runtime_error(("No implementation found for method " + method + " on channel " + channel).toStdString())
    {
    }
};

} // namespace quorvane
