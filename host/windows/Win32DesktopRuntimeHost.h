#pragma once

#include <windows.h>

namespace quorvane::win {

class RecoveryWindow;

// What the host does for the desktop runtime channel on Windows: the main window brought to the
// front, and the recovery window marked ready for links a second start hands over.
class Win32DesktopRuntimeHost {
public:
    Win32DesktopRuntimeHost(HWND mainWindow, RecoveryWindow& recovery) : m_mainWindow(mainWindow), m_recovery(recovery) {}

    // Restores the main window when it is minimised, else shows it; then brings it to the front.
    void activateWindow();
    // False when the ready mark cannot be set (the channel then answers with its error).
    bool markRecoveryReady();

private:
    HWND m_mainWindow;
    RecoveryWindow& m_recovery;
};

} // namespace quorvane::win
