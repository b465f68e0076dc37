/*
 * The host's end of the channels that DesktopRuntime calls: it unpacks each request, checks its
 * arguments and passes it to a DesktopRuntimeHost. Each branch gives exactly one answer: success,
 * an error with a code, or not implemented. Arguments are checked before the host is touched, so a
 * malformed request changes nothing.
 */
#include "core/shell/DesktopRuntimeHost.h"

#include "core/runtime/MethodChannel.h"
#include "core/shell/DesktopRuntime.h"

namespace quorvane {

namespace {

// A list of two numbers, as the window-size requests carry them.
std::optional<std::pair<double, double>> sizeArgument(const ChannelValue& value)
{
    const auto* list = value.getIf<ChannelValue::List>();
    if (!list || list->size() != 2)
        return std::nullopt;
    // Whole numbers may arrive as integers, so both forms are accepted: a list of 1024 and 768.0
    // gives the pair 1024.0, 768.0. Anything else makes the whole size invalid.
    auto number = [](const ChannelValue& v) -> std::optional<double> {
        if (const auto* d = v.getIf<double>())
            return *d;
        if (const auto i = v.toInt())
            return double(*i);
        return std::nullopt;
    };
    const auto w = number((*list)[0]);
    const auto h = number((*list)[1]);
    if (!w || !h)
        return std::nullopt;
    return std::pair{*w, *h};
}

} // namespace

DesktopRuntimeChannelHandler::DesktopRuntimeChannelHandler(BinaryMessenger& hostSide, DesktopRuntimeHost& host)
    : m_runtime(std::make_unique<MethodChannel>(QString::fromLatin1(DesktopRuntime::runtimeChannel), hostSide)),
      m_window(std::make_unique<MethodChannel>(QString::fromLatin1(DesktopRuntime::windowChannel), hostSide))
{
    // Both handlers hold the host by reference, so it must outlive this object.
    m_runtime->setMethodCallHandler([&host](const MethodCall& call, MethodResult result) {
        if (call.method == u"activateWindow") {
            host.activateWindow();
            result.success();
        } else if (call.method == u"recoveryListenerReady") {
            // A false result becomes an error answer, which lets the application tell a failed
            // registration from a missing method.
            if (host.markRecoveryReady())
                result.success();
            else
                result.error(QStringLiteral("recovery_registration_failed"),
                             QStringLiteral("Could not initialize Windows recovery delivery."));
        } else {
            result.notImplemented();
        }
    });
    m_window->setMethodCallHandler([&host](const MethodCall& call, MethodResult result) {
        if (call.method == u"setWindowTitle") {
            const auto* title = call.arguments.getIf<QString>();
            if (!title)
                return result.error(QStringLiteral("bad_arguments"), QStringLiteral("A title text is expected."));
            host.setWindowTitle(*title);
            return result.success();
        }
        const bool minimum = call.method == u"setWindowMinimumSize";
        // Past this check the method is one of the two size requests, so a false minimum can only
        // mean the maximum.
        if (!minimum && call.method != u"setWindowMaximumSize")
            return result.notImplemented();
        const auto size = sizeArgument(call.arguments);
        if (!size)
            return result.error(QStringLiteral("bad_arguments"), QStringLiteral("A width and a height are expected."));
        // Values are passed on without a range check, because a negative maximum has a meaning of
        // its own.
        if (minimum)
            host.setWindowMinimumSize(size->first, size->second);
        else
            host.setWindowMaximumSize(size->first, size->second);
        result.success();
    });
}

// Defined where MethodChannel is complete, as the unique_ptr members require.
DesktopRuntimeChannelHandler::~DesktopRuntimeChannelHandler() = default;

} // namespace quorvane
