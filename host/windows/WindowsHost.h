#pragma once

#include "InstallationGuard.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvane::win {

// What the main window gets from the start: the arguments for the application and the data folder.
struct HostStart {
    std::vector<std::string> arguments;
    std::wstring dataFolder;
    bool alreadyRunning = false;
};

// Whether the main window came up; when it did not, the error behind it.
struct WindowRun {
    bool created = false;
    HRESULT error = S_OK;
};

// The steps of the start that meet the system or the application, each replaceable: the probe
// program puts a stand-in window in place of the application and records its message boxes.
struct HostSeams {
    PackageFamilyNameQuery packageFamilyName = systemPackageFamilyName;
    std::function<void(const std::wstring& text, const std::wstring& title)> showError;
    std::function<HRESULT()> initializeCom;
    std::function<void()> uninitializeCom;
    std::function<void()> attachConsole;
    // Creates the main window and runs the message loop until it is closed.
    std::function<WindowRun(const HostStart&)> runMainWindow;
};

// The system's own steps; runMainWindow is the caller's to give.
HostSeams systemHostSeams();

// The start on Windows, in order: the installation guard, the hand-off of a recovery link to the
// running installation, COM (single-threaded apartment), the console, the data folder with its
// Temp emptied, the protocol of a direct installation, then the main window. Exit code 0 or 1.
int runWindowsHost(const HostSeams& seams);

// Runs the thread's message loop until WM_QUIT; its exit code.
int runMessageLoop();

} // namespace quorvane::win
