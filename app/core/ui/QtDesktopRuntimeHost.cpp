/*
 * Passes runtime requests on to a Qt window and a recovery hand-off, either of which may be null.
 * The QPointer clears itself when the window is destroyed, so late calls do nothing, while the
 * hand-off is a raw pointer that must outlive the host.
 */
#include "core/ui/QtDesktopRuntimeHost.h"

#include "core/shell/RecoveryLinkHandoff.h"

#include <QWidget>

#include <cmath>

namespace quorvane {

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
    // Showing alone may leave the window behind others; raise() lifts it and activateWindow() asks
    // for keyboard focus.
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
    // A negative side means no limit on that side: (-1, 600.5) gives QWIDGETSIZE_MAX by 601.
    m_window->setMaximumSize(width < 0 ? QWIDGETSIZE_MAX : int(std::lround(width)),
                             height < 0 ? QWIDGETSIZE_MAX : int(std::lround(height)));
}

} // namespace quorvane
