#include "Win32DesktopRuntimeHost.h"

#include "RecoveryHandoff.h"

namespace quorvane::win {

void Win32DesktopRuntimeHost::activateWindow()
{
    if (!m_mainWindow)
        return;
    if (IsIconic(m_mainWindow))
        ShowWindow(m_mainWindow, SW_RESTORE);
    else
        ShowWindow(m_mainWindow, SW_SHOW);
    SetForegroundWindow(m_mainWindow);
}

bool Win32DesktopRuntimeHost::markRecoveryReady()
{
    return m_recovery.markReady();
}

} // namespace quorvane::win
