#include "WindowsHost.h"

#include "DataFolder.h"
#include "RecoveryHandoff.h"
#include "UrlProtocol.h"
#include "WinText.h"

#include <io.h>
#include <objbase.h>

#include <cstdio>
#include <iostream>

namespace quorvane::win {

namespace {

constexpr wchar_t kStartupFailed[] = L"Quorvane startup failed";

void printLine(std::FILE* stream, const char* line)
{
    std::fprintf(stream, "%s\n", line);
    std::fflush(stream);
}

// A console for a debugger's session started without one.
void createAndAttachConsole()
{
    if (!AllocConsole())
        return;
    if (!std::freopen("CONOUT$", "w", stdout))
        _dup2(_fileno(stdout), 1);
    if (!std::freopen("CONOUT$", "w", stderr))
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

std::wstring startFailedText(HRESULT error)
{
    wchar_t text[80];
    swprintf(text, 80, L"Quorvane could not start (error 0x%08lX).", static_cast<unsigned long>(error));
    return text;
}

} // namespace

HostSeams systemHostSeams()
{
    HostSeams seams;
    seams.showError = [](const std::wstring& text, const std::wstring& title) {
        MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    };
    seams.initializeCom = [] { return CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); };
    seams.uninitializeCom = [] { CoUninitialize(); };
    seams.attachConsole = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
            createAndAttachConsole();
    };
    return seams;
}

int runWindowsHost(const HostSeams& seams)
{
    std::wstring error;
    const std::optional<InstallationGuard> guard = acquireInstallationGuard(error, seams.packageFamilyName);
    if (!guard) {
        seams.showError(error, kStartupFailed);
        return 1;
    }
    HostStart start;
    start.arguments = getCommandLineArguments();
    start.alreadyRunning = guard->alreadyRunning;
    switch (forwardRecoveryLinkToRunningInstance(start.arguments, guard->alreadyRunning, error)) {
    case HandoffResult::handedOver:
        return 0;
    case HandoffResult::failed:
        seams.showError(error, L"Quorvane account recovery");
        return 1;
    case HandoffResult::continueStart:
        break;
    }

    // File dialogs, drag and drop and notifications need a single-threaded apartment.
    const HRESULT com = seams.initializeCom();
    const bool comStarted = SUCCEEDED(com);
    seams.attachConsole();
    if (com == S_OK) {
        printLine(stdout, "[WindowsRunner] COM initialized as STA.");
    } else if (com == S_FALSE) {
        printLine(stdout, "[WindowsRunner] COM was already initialized as STA.");
    } else if (com == RPC_E_CHANGED_MODE) {
        printLine(stderr, "[WindowsRunner] COM is already initialized in a non-STA mode.");
        seams.showError(L"Quorvane could not initialize Windows components because the main thread is not using a "
                        L"single-threaded COM apartment. Please restart the application.",
                        kStartupFailed);
        return 1;
    } else if (FAILED(com)) {
        std::fprintf(stderr, "[WindowsRunner] CoInitializeEx failed. HRESULT=%ld\n", static_cast<long>(com));
        std::fflush(stderr);
        seams.showError(startFailedText(com), kStartupFailed);
        return 1;
    }

    const std::optional<std::wstring> folder = prepareDataFolder(error, seams.packageFamilyName);
    if (!folder) {
        seams.showError(error, kStartupFailed);
        if (comStarted)
            seams.uninitializeCom();
        return 1;
    }
    start.dataFolder = *folder;
    // Another start of this installation, or of another direct one, may be using the files.
    if (!guard->alreadyRunning && !guard->otherDirectStartRunning && !emptyTempFolder(start.dataFolder))
        printLine(stderr, "[WindowsRunner] Some files in the data folder's Temp are in use and stay.");

    // A packaged installation declares the protocol in its manifest instead.
    if (!guard->packaged) {
        const std::optional<std::wstring> executable = getExecutablePath();
        if (!executable || !registerUrlProtocol(*executable).ok)
            printLine(stderr, "[WindowsRunner] The quorvane:// protocol could not be registered for this user.");
    }

    const WindowRun run = seams.runMainWindow(start);
    if (!run.created) {
        seams.showError(startFailedText(run.error), kStartupFailed);
        return 1;
    }
    if (comStarted)
        seams.uninitializeCom();
    return 0;
}

int runMessageLoop()
{
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
        if (got == -1)
            return 1;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

} // namespace quorvane::win
