/*
 * Calls runWindowsHost once per row with HostSeams filled by lambdas, and checks the exit code,
 * the messages shown and which steps ran. The data folder is the real step among them: it is
 * prepared in a TempFolder named through the environment variable. Together the rows show that a
 * COM failure ends the start before the main window is tried.
 */
#include "DataFolder.h"
#include "TestSupport.h"
#include "WindowsHost.h"

#include <gtest/gtest.h>

using namespace quorvane::win;
using namespace quorvane::win::testing;

// The start's order and what it shows, with COM and the main window stood in for.
TEST(WindowsHost, ComAndWindowOutcomes)
{
    TempFolder folder;
    ScopedVariable data(kDataFolderVariable, folder.path().c_str());
    const std::wstring startFailed = L"Quorvane startup failed";
    struct Case {
        const char* name;
        HRESULT com;
        WindowRun window;
        int exitCode;
        std::wstring shown; // empty: no message box
        bool windowRuns;
        // True only where the main window ran to its end; a start that fails exits without this
        // call.
        bool uninitialized;
    };
    // S_FALSE means that COM was already initialised on this thread. It counts as success and
    // still needs its matching uninitialise call.
    const Case cases[] = {
        {"STA", S_OK, {true, S_OK}, 0, L"", true, true},
        {"STA before", S_FALSE, {true, S_OK}, 0, L"", true, true},
        {"another apartment", RPC_E_CHANGED_MODE, {true, S_OK}, 1,
         L"Quorvane could not initialize Windows components because the main thread is not using a single-threaded "
         L"COM apartment. Please restart the application.",
         false, false},
        {"other COM failure", E_OUTOFMEMORY, {true, S_OK}, 1, L"Quorvane could not start (error 0x8007000E).", false,
         false},
        {"no main window", S_OK, {false, HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY)}, 1,
         L"Quorvane could not start (error 0x80070008).", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::wstring> shown;
        bool windowRan = false;
        bool uninitialized = false;
        HostStart seen;
        HostSeams seams;
        seams.showError = [&](const std::wstring& text, const std::wstring& title) {
            // Checked inside the lambda, so it applies only to rows that show a message.
            EXPECT_EQ(title, startFailed);
            shown.push_back(text);
        };
        seams.initializeCom = [&c] { return c.com; };
        seams.uninitializeCom = [&uninitialized] { uninitialized = true; };
        seams.attachConsole = [] {};
        seams.runMainWindow = [&](const HostStart& start) {
            windowRan = true;
            seen = start;
            return c.window;
        };
        EXPECT_EQ(runWindowsHost(seams), c.exitCode);
        EXPECT_EQ(shown, c.shown.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.shown});
        EXPECT_EQ(windowRan, c.windowRuns);
        EXPECT_EQ(uninitialized, c.uninitialized);
        // `seen` is filled only by the window lambda; in the other rows it still holds its
        // defaults.
        if (windowRan) {
            EXPECT_EQ(seen.dataFolder, folder.path());
            EXPECT_FALSE(seen.alreadyRunning);
        }
    }
}
