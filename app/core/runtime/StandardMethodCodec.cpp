#include "core/runtime/StandardMethodCodec.h"

#include "core/runtime/StandardMessageCodec.h"

#include <string>

namespace quorvane {

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall& call)
{
    QByteArray buffer;
    StandardMessageCodec::writeValue(buffer, call.method);
    StandardMessageCodec::writeValue(buffer, call.arguments);
    return buffer;
}

MethodCall StandardMethodCodec::decodeMethodCall(QByteArrayView message)
{
    StandardMessageCodec::Reader reader(message);
    ChannelValue method = reader.readValue();
    if (!method.is<QString>())
        throw ChannelCodecError("a method call must start with the method name");
    MethodCall call{method.get<QString>(), reader.readValue()};
    if (!reader.atEnd())
        throw ChannelCodecError("unexpected bytes after the method call at offset " + std::to_string(reader.position()));
    return call;
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const ChannelValue& result)
{
    QByteArray buffer(1, '\0');
    StandardMessageCodec::writeValue(buffer, result);
    return buffer;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString& code, const std::optional<QString>& message,
                                                    const ChannelValue& details)
{
    QByteArray buffer(1, '\1');
    StandardMessageCodec::writeValue(buffer, code);
    StandardMessageCodec::writeValue(buffer, message ? ChannelValue(*message) : ChannelValue());
    StandardMessageCodec::writeValue(buffer, details);
    return buffer;
}

ChannelValue StandardMethodCodec::decodeEnvelope(QByteArrayView envelope)
{
    if (envelope.isEmpty())
        throw ChannelCodecError("an empty reply is not an envelope");
    StandardMessageCodec::Reader reader(envelope);
    const std::uint8_t kind = reader.readByte();
    if (kind == 0) {
        ChannelValue result = reader.readValue();
        if (!reader.atEnd())
            throw ChannelCodecError("unexpected bytes after the result at offset " + std::to_string(reader.position()));
        return result;
    }
    if (kind != 1)
        throw ChannelCodecError("unknown envelope kind " + std::to_string(kind));
    ChannelValue code = reader.readValue();
    ChannelValue message = reader.readValue();
    ChannelValue details = reader.readValue();
    if (!reader.atEnd()) {
        const ChannelValue stackTrace = reader.readValue();
        if (!stackTrace.isNull() && !stackTrace.is<QString>())
            throw ChannelCodecError("the stack trace of an error envelope must be a string");
    }
    if (!reader.atEnd())
        throw ChannelCodecError("unexpected bytes after the error envelope at offset " + std::to_string(reader.position()));
    if (!code.is<QString>() || !(message.isNull() || message.is<QString>()))
        throw ChannelCodecError("an error envelope needs a string code and a string or null message");
    throw PlatformError(code.get<QString>(),
                        message.isNull() ? std::nullopt : std::optional<QString>(message.get<QString>()),
                        std::move(details));
}

} // namespace quorvane
