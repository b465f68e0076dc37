/*
 * Sends real WM_COPYDATA messages to a RecoveryWindow in the test's own process, checking both the
 * answer and the links that reach its callback, then drives Win32DesktopRuntimeHost against a
 * plain window. Sender and windows share one thread, so SendMessageW calls the window procedure
 * directly and no message loop is needed. The ready mark links the two tests: links are refused
 * before it is set, and it can no longer be set once the recovery window is destroyed.
 */
#include "RecoveryHandoff.h"
#include "Win32DesktopRuntimeHost.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvane::win;

namespace {

LRESULT sendPayload(HWND window, ULONG_PTR id, std::string payload)
{
    // The size counts only the string's own characters, not the terminator that std::string keeps
    // behind them, so a row that wants a zero byte has to append one.
    COPYDATASTRUCT data{id, DWORD(payload.size()), payload.data()};
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

HWND plainWindow()
{
    return CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace

TEST(RecoveryWindow, AcceptsOnlyValidLinksOnceReady)
{
    std::vector<std::string> received;
    RecoveryWindow window([&received](const std::string& link) { received.push_back(link); });
    ASSERT_TRUE(window.handle());
    const std::string link = "quorvane://auth/reset-password?code=abc";

    struct Case {
        const char* name;
        bool ready;
        ULONG_PTR id;
        std::string payload;
        LRESULT answer;
    };
    // The rows share one window and the mark stays set once made, so the row without it must come
    // first. The long row is 39 + 16384 + 1 = 16424 bytes.
    const Case cases[] = {
        {"before the ready mark", false, kRecoveryLinkMessage, link + '\0', 0},
        {"other dwData", true, 0x403, link + '\0', 0},
        {"no zero byte", true, kRecoveryLinkMessage, link, 0},
        {"invalid link", true, kRecoveryLinkMessage, "quorvane://auth/reset-passwords" + std::string(1, '\0'), 0},
        {"above 16385 bytes", true, kRecoveryLinkMessage, link + std::string(16384, 'a') + '\0', 0},
        {"valid", true, kRecoveryLinkMessage, link + '\0', 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ready) {
            ASSERT_TRUE(window.markReady());
        }
        received.clear();
        EXPECT_EQ(sendPayload(window.handle(), c.id, c.payload), c.answer);
        EXPECT_EQ(received, c.answer ? std::vector<std::string>{link} : std::vector<std::string>{});
    }
    // The mark is set by now, so these two refusals come from the null data pointer alone.
    EXPECT_FALSE(acceptsRecoveryMessage(window.handle(), nullptr));
    EXPECT_EQ(SendMessageW(window.handle(), WM_COPYDATA, 0, 0), 0);

    wchar_t className[64] = {};
    GetClassNameW(window.handle(), className, 64);
    EXPECT_STREQ(className, L"QUORVANE_ERP_WIN32_WINDOW");
    EXPECT_FALSE(IsWindowVisible(window.handle()));
}

TEST(Win32DesktopRuntimeHost, ActivatesTheMainWindowAndMarksRecoveryReady)
{
    HWND main = plainWindow();
    ASSERT_TRUE(main);
    RecoveryWindow recovery([](const std::string&) {});
    Win32DesktopRuntimeHost host(main, recovery);

    // Hidden: shown.
    host.activateWindow();
    EXPECT_TRUE(IsWindowVisible(main));
    // Minimised: restored.
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(main));
    host.activateWindow();
    EXPECT_FALSE(IsIconic(main));
    EXPECT_TRUE(IsWindowVisible(main));

    EXPECT_TRUE(host.markRecoveryReady());
    // The property holds the plain number 1 cast to a handle, so there is nothing to close.
    EXPECT_EQ(GetPropW(recovery.handle(), kRecoveryReadyProperty), reinterpret_cast<HANDLE>(1));
    EXPECT_TRUE(host.markRecoveryReady()); // again: just set again
    // Once its window is gone the mark cannot be set, which the channel answers with its error.
    DestroyWindow(recovery.handle());
    EXPECT_FALSE(recovery.handle());
    EXPECT_FALSE(host.markRecoveryReady());
    DestroyWindow(main);
}
