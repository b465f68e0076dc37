#include "core/shell/DesktopRuntimeHost.h"

#include "core/runtime/MethodChannel.h"
#include "core/shell/DesktopRuntime.h"
#include "core/shell/RecoveryLinkHandoff.h"

#include <QWidget>

#include <cmath>

namespace quorvane {

namespace {

// A list of two numbers, as the window-size requests carry them.
std::optional<std::pair<double, double>> sizeArgument(const ChannelValue& value)
{
    const auto* list = value.getIf<ChannelValue::List>();
    if (!list || list->size() != 2)
        return std::nullopt;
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

QtDesktopRuntimeHost::QtDesktopRuntimeHost(QWidget* window, RecoveryLinkHandoff* handoff)
    : m_window(window), m_handoff(handoff)
{
}

void QtDesktopRuntimeHost::activateWindow()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool QtDesktopRuntimeHost::markRecoveryReady()
{
    return m_handoff && m_handoff->startAccepting();
}

void QtDesktopRuntimeHost::setWindowTitle(const QString& title)
{
    if (m_window)
        m_window->setWindowTitle(title);
}

void QtDesktopRuntimeHost::setWindowMinimumSize(double width, double height)
{
    if (m_window)
        m_window->setMinimumSize(int(std::lround(width)), int(std::lround(height)));
}

void QtDesktopRuntimeHost::setWindowMaximumSize(double width, double height)
{
    if (!m_window)
        return;
    m_window->setMaximumSize(width < 0 ? QWIDGETSIZE_MAX : int(std::lround(width)),
                             height < 0 ? QWIDGETSIZE_MAX : int(std::lround(height)));
}

DesktopRuntimeChannelHandler::DesktopRuntimeChannelHandler(BinaryMessenger& hostSide, DesktopRuntimeHost& host)
    : m_runtime(std::make_unique<MethodChannel>(QString::fromLatin1(DesktopRuntime::runtimeChannel), hostSide)),
      m_window(std::make_unique<MethodChannel>(QString::fromLatin1(DesktopRuntime::windowChannel), hostSide))
{
    m_runtime->setMethodCallHandler([&host](const MethodCall& call, MethodResult result) {
        if (call.method == u"activateWindow") {
            host.activateWindow();
            result.success();
        } else if (call.method == u"recoveryListenerReady") {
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
        if (!minimum && call.method != u"setWindowMaximumSize")
            return result.notImplemented();
        const auto size = sizeArgument(call.arguments);
        if (!size)
            return result.error(QStringLiteral("bad_arguments"), QStringLiteral("A width and a height are expected."));
        if (minimum)
            host.setWindowMinimumSize(size->first, size->second);
        else
            host.setWindowMaximumSize(size->first, size->second);
        result.success();
    });
}

DesktopRuntimeChannelHandler::~DesktopRuntimeChannelHandler() = default;

} // namespace quorvane
