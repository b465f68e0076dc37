/*
 * Bridges method calls on the notifier channel to a desktop notification sink and sends clicks
 * back over the same channel. The handler set in the constructor checks the arguments and passes
 * the sink a callback, which leads to reportActivation. That callback may outlive the handler, so
 * it carries a lifetime ticket.
 */
#include "core/shell/DesktopNotifier.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/MethodChannel.h"
#include "core/shell/DesktopRuntime.h"

namespace quorvane {

namespace {

// A missing key and a value that is not a string both give an empty string, so optional fields
// never fail a call.
QString textArgument(const ChannelValue& arguments, const char16_t* key)
{
    const ChannelValue* value = arguments.find(key);
    const QString* text = value ? value->getIf<QString>() : nullptr;
    return text ? *text : QString();
}

// Takes the task by value so that the coroutine's own frame keeps it alive while it is awaited.
QCoro::Task<void> dropAnswer(QCoro::Task<ChannelValue> call)
{
    try {
        co_await std::move(call);
    } catch (const std::exception&) {
        // An application that no longer listens has nothing to open.
    }
}

} // namespace

DesktopNotifierChannelHandler::DesktopNotifierChannelHandler(BinaryMessenger& hostSide, DesktopNotificationSink& sink)
    : m_channel(std::make_unique<MethodChannel>(QString::fromLatin1(DesktopRuntime::notifierChannel), hostSide))
{
    m_channel->setMethodCallHandler([this, &sink](const MethodCall& call, MethodResult result) {
        if (call.method == u"setup") {
            sink.checkAvailable([result](bool available) mutable { result.success(available); });
            return;
        }
        if (call.method != u"notify")
            return result.notImplemented();
        const ChannelValue* title = call.arguments.find(u"title");
        const QString* titleText = title ? title->getIf<QString>() : nullptr;
        // Only a missing or non-string title is refused; an empty one passes.
        if (!titleText)
            return result.error(QStringLiteral("bad_arguments"), QStringLiteral("A title text is expected."));
        DesktopNotification notification{textArgument(call.arguments, u"id"), *titleText,
            textArgument(call.arguments, u"body"), textArgument(call.arguments, u"actionLabel")};
        const QString id = notification.id;
        // The ticket is tested before `this` is used, as a click can come after the handler is
        // gone.
        const auto owner = m_lifetime.ticket();
        sink.show(notification, [this, owner, id] {
            if (owner)
                reportActivation(id);
        });
        // Answers once show returns, without waiting for a click.
        result.success();
    });
}

DesktopNotifierChannelHandler::~DesktopNotifierChannelHandler() = default;

void DesktopNotifierChannelHandler::reportActivation(const QString& id)
{
    auto call = m_channel->invokeMethod(QStringLiteral("activated"), ChannelValue::Map{{"id", id}});
    startOwnedTask(m_lifetime.ticket(), QStringLiteral("desktopNotificationActivated"),
                   [call = std::move(call)]() mutable { return dropAnswer(std::move(call)); });
}

} // namespace quorvane
