// The Windows start-up with a stand-in main window where the Qt application would be: the guard,
// the hand-off, COM, the data folder and the protocol run as in the product, and what a person
// would see is written to a report instead.
//
// Environment:
//   QUORVANE_PROBE_REPORT    file that gets one line per event (UTF-8), appended
//   QUORVANE_PROBE_READY=1   the application declares itself ready for recovery links
//   QUORVANE_PROBE_NOTIFY=1  one desktop notification once the window is up
//   QUORVANE_PROBE_LINGER_MS how long the stand-in window stays open (closed at once without it);
//                            a received link closes it too
#include "DataFolder.h"
#include "RecoveryHandoff.h"
#include "WinText.h"
#include "Win32DesktopRuntimeHost.h"
#include "WindowsToastSink.h"
#include "WindowRules.h"
#include "WindowsHost.h"

#include <windows.h>

#include <cstdio>
#include <string>

using namespace quorvane::win;

namespace {

std::wstring environment(const wchar_t* name)
{
    std::wstring value;
    readEnvironmentVariable(name, value);
    return value;
}

void report(const std::string& line)
{
    const std::wstring path = environment(L"QUORVANE_PROBE_REPORT");
    if (path.empty())
        return;
    if (FILE* file = _wfopen(path.c_str(), L"ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

constexpr wchar_t kStandInClass[] = L"QuorvaneProbeMainWindow";
constexpr UINT_PTR kLingerTimer = 1;

LRESULT CALLBACK standInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (isThemeChangeMessage(message, lParam)) {
        updateTitleBarTheme(window);
        return 0;
    }
    switch (message) {
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: the rectangle the system suggests.
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kLingerTimer)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

WindowRun runStandInWindow(const HostStart& start)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = standInProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(101));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kStandInClass;
    if (!RegisterClassExW(&windowClass))
        return {false, HRESULT_FROM_WIN32(GetLastError())};
    const WindowRect logical{kMainWindowX, kMainWindowY, kMainWindowWidth, kMainWindowHeight};
    const WindowRect rect = scaledWindowRect(logical, monitorDpiAt(POINT{logical.x, logical.y}));
    HWND window = CreateWindowExW(0, kStandInClass, L"Quorvane", WS_OVERLAPPEDWINDOW, rect.x, rect.y, rect.width,
                                  rect.height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return {false, HRESULT_FROM_WIN32(GetLastError())};
    updateTitleBarTheme(window);

    Win32DesktopRuntimeHost* runtime = nullptr;
    RecoveryWindow recovery([&runtime, window](const std::string& link) {
        report("link " + link);
        runtime->activateWindow();
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    Win32DesktopRuntimeHost host(window, recovery);
    runtime = &host;
    report("window arguments=" + std::to_string(start.arguments.size()) + " running=" + (start.alreadyRunning ? "1" : "0")
           + " folder=" + utf8FromUtf16(start.dataFolder));
    if (environment(L"QUORVANE_PROBE_READY") == L"1")
        report(host.markRecoveryReady() ? "ready" : "not-ready");
    WindowsToastSink notifications([&host](const std::wstring& itemId) {
        report("activated " + utf8FromUtf16(itemId));
        host.activateWindow();
    });
    if (environment(L"QUORVANE_PROBE_NOTIFY") == L"1") {
        const bool shown = notifications.show({L"Quorvane", L"Probe notification", L"Open", L"probe-item"});
        report(std::string("notified ") + (!shown ? "none" : notifications.usesToasts() ? "toast" : "balloon"));
    }
    const std::wstring linger = environment(L"QUORVANE_PROBE_LINGER_MS");
    SetTimer(window, kLingerTimer, linger.empty() ? 0 : UINT(std::wcstoul(linger.c_str(), nullptr, 10)), nullptr);
    runMessageLoop();
    return {true, S_OK};
}

} // namespace

int main()
{
    HostSeams seams = systemHostSeams();
    seams.showError = [](const std::wstring& text, const std::wstring& title) {
        report("error " + utf8FromUtf16(title) + "|" + utf8FromUtf16(text));
    };
    seams.runMainWindow = runStandInWindow;
    const int code = runWindowsHost(seams);
    report("exit " + std::to_string(code));
    return code;
}
