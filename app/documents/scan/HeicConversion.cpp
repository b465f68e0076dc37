#include "documents/scan/HeicConversion.h"

#include "core/runtime/ChannelErrors.h"
#include "core/runtime/MethodChannel.h"

#include <stdexcept>

namespace quorvane {

HeicToPngConverter heicConverterOverChannel(BinaryMessenger* messenger)
{
    // The one channel object of the converter, made on first use.
    auto channel = std::make_shared<std::unique_ptr<MethodChannel>>();
    return [messenger, channel](QString inputPath) -> QCoro::Task<QByteArray> {
        if (inputPath.isEmpty())
            throw std::invalid_argument("inputPath: Must not be empty");
        if (!messenger)
            throw PlatformError(QStringLiteral("conversion_failed"), QStringLiteral("No HEIC conversion plugin"), {});
        if (!*channel)
            *channel = std::make_unique<MethodChannel>(QStringLiteral("morvelix"), *messenger);
        // The PNG is read back at once into the scan's page: the fastest level that still
        // compresses (its size never leaves memory).
        const ChannelValue::Map arguments{{ChannelValue("inputPath"), ChannelValue(inputPath)},
            {ChannelValue("compressionLevel"), ChannelValue(std::int32_t(kTemporaryPngLevel))},
            {ChannelValue("preserveMetadata"), ChannelValue(true)}};
        QCoro::Task<ChannelValue> calling = (*channel)->invokeMethod(QStringLiteral("convertToBytes"), ChannelValue(arguments));
        const ChannelValue answer = co_await calling;
        const QByteArray* bytes = answer.getIf<QByteArray>();
        if (!bytes)
            throw PlatformError(QStringLiteral("conversion_failed"), QStringLiteral("Platform returned null result"), {});
        co_return *bytes;
    };
}

} // namespace quorvane
