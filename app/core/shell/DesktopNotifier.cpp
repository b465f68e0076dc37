#include "core/shell/DesktopNotifier.h"

#include "core/runtime/MethodChannel.h"
#include "core/shell/DesktopRuntime.h"

namespace quorvane {

DesktopNotifierChannelHandler::DesktopNotifierChannelHandler(BinaryMessenger& hostSide, DesktopNotificationSink& sink)
    : m_channel(std::make_unique<MethodChannel>(QString::fromLatin1(DesktopRuntime::notifierChannel), hostSide))
{
    m_channel->setMethodCallHandler([&sink](const MethodCall& call, MethodResult result) {
        if (call.method == u"setup") {
            sink.checkAvailable([result](bool available) mutable { result.success(available); });
            return;
        }
        if (call.method != u"notify")
            return result.notImplemented();
        const ChannelValue* title = call.arguments.find(u"title");
        const ChannelValue* body = call.arguments.find(u"body");
        const QString* titleText = title ? title->getIf<QString>() : nullptr;
        if (!titleText)
            return result.error(QStringLiteral("bad_arguments"), QStringLiteral("A title text is expected."));
        const QString* bodyText = body ? body->getIf<QString>() : nullptr;
        sink.show(*titleText, bodyText ? *bodyText : QString());
        result.success();
    });
}

DesktopNotifierChannelHandler::~DesktopNotifierChannelHandler() = default;

} // namespace quorvane
