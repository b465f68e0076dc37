/*
 * Checks the XML text built for a toast, and the tray balloon that stands in where toasts are not
 * available. The balloon test drives the sink through messages sent to its hidden window and
 * collects the item ids given to the callback in a vector.
 */
#include "ToastXml.h"
#include "WindowsToastSink.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <vector>

using namespace quorvane::win;

TEST(Toast, XmlEscapesEveryText)
{
    struct Case {
        ToastContent content;
        std::wstring xml;
    };
    // The second case puts markup characters into title, body and item id. The Cyrillic label must
    // pass unchanged, and the control character 0x01 comes out as a space.
    const Case cases[] = {
        {{L"Trip 12", L"Loading in Plovdiv", L"Open", L"wo-12"},
         L"<toast launch=\"wo-12\" activationType=\"foreground\"><visual><binding template=\"ToastGeneric\">"
         L"<text>Trip 12</text><text>Loading in Plovdiv</text></binding></visual><actions>"
         L"<action content=\"Open\" arguments=\"wo-12\" activationType=\"foreground\"/></actions></toast>"},
        {{L"<b>&\"'", L"a > b\x01", L"\u041e\u0442\u0432\u043e\u0440\u0438", L"\" onclick=\"x"},
         L"<toast launch=\"&quot; onclick=&quot;x\" activationType=\"foreground\"><visual><binding template=\"ToastGeneric\">"
         L"<text>&lt;b&gt;&amp;&quot;&apos;</text><text>a &gt; b </text></binding></visual><actions>"
         L"<action content=\"\u041e\u0442\u0432\u043e\u0440\u0438\" arguments=\"&quot; onclick=&quot;x\" "
         L"activationType=\"foreground\"/></actions></toast>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toastXml(c.content), c.xml);
}

// Without the toast runtime (as under wine) a tray balloon stands in; its click opens the item once.
TEST(Toast, BalloonClickActivatesOnce)
{
    std::vector<std::wstring> activated;
    WindowsToastSink sink([&activated](const std::wstring& itemId) { activated.push_back(itemId); });
    if (sink.usesToasts())
        GTEST_SKIP() << "this system shows toasts, not balloons";
    ASSERT_TRUE(sink.show({L"Trip 12", L"Loading in Plovdiv", L"Open", L"wo-12"}));
    // A message-only window is not found among the top-level windows, so the search starts at
    // HWND_MESSAGE.
    HWND window = FindWindowExW(HWND_MESSAGE, nullptr, WindowsToastSink::kWindowClass, nullptr);
    ASSERT_TRUE(window);
    // SendMessageW returns once the window has handled the message, so no message loop is needed
    // before the check. The event is in the low word of lParam, the icon id 1 in the high word.
    SendMessageW(window, WindowsToastSink::kTrayMessage, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
    SendMessageW(window, WindowsToastSink::kTrayMessage, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
    EXPECT_EQ(activated, std::vector<std::wstring>{L"wo-12"});

    // A balloon that timed out opens nothing on a later click.
    ASSERT_TRUE(sink.show({L"Trip 13", L"", L"Open", L"wo-13"}));
    SendMessageW(window, WindowsToastSink::kTrayMessage, 0, MAKELPARAM(NIN_BALLOONTIMEOUT, 1));
    SendMessageW(window, WindowsToastSink::kTrayMessage, 0, MAKELPARAM(NIN_BALLOONUSERCLICK, 1));
    // Still one entry: the timeout has dropped wo-13 before the click.
    EXPECT_EQ(activated, std::vector<std::wstring>{L"wo-12"});
}
