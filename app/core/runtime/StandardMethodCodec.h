#pragma once

// Method calls and their replies over the standard message codec.
//   call:    the method name (a string value), then the arguments (one value)
//   success: byte 0, then the result value
//   error:   byte 1, then the code (string), the message (string or null), the details (any value);
//            a peer may add a stack trace (string or null), which is read and ignored
//   not implemented: the empty reply

#include "core/runtime/ChannelErrors.h"
#include "core/runtime/ChannelValue.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace quorvane {

struct MethodCall {
    QString method;
    ChannelValue arguments;
};

class StandardMethodCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall& call);
    // Throws ChannelCodecError when the bytes are not a method call.
    static MethodCall decodeMethodCall(QByteArrayView message);

    static QByteArray encodeSuccessEnvelope(const ChannelValue& result);
    static QByteArray encodeErrorEnvelope(const QString& code, const std::optional<QString>& message = std::nullopt,
                                          const ChannelValue& details = {});
    // The result of a success envelope; throws PlatformError for an error envelope and
    // ChannelCodecError for anything else (the empty reply included: the caller knows the method).
    static ChannelValue decodeEnvelope(QByteArrayView envelope);
};

} // namespace quorvane
