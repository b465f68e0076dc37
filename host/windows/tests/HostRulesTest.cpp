/*
 * Checks the host's calculations by value, mostly through tables of inputs and expected results.
 * The tests themselves create no window, mutex or folder: paths, DPI values and messages are
 * passed in as plain arguments, so the results do not depend on the machine's settings.
 */
#include "DataFolder.h"
#include "InstallationGuard.h"
#include "WinText.h"
#include "WindowRules.h"

#include <gtest/gtest.h>

using namespace quorvane::win;

TEST(HostRules, Utf8FromUtf16)
{
    struct Case {
        std::wstring text;
        std::string utf8;
    };
    // One unpaired surrogate makes the whole result empty, so "a" and "b" around it are lost too.
    // A proper pair becomes a single four-byte sequence.
    const Case cases[] = {
        {L"quorvane://auth/reset-password", "quorvane://auth/reset-password"},
        {L"", ""},
        {L"\u0416\u00e9", "\xD0\x96\xC3\xA9"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::wstring(L"a") + wchar_t(0xD800) + L"b", ""}, // an unpaired high surrogate
        {std::wstring(1, wchar_t(0xDC00)), ""},            // an unpaired low surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8FromUtf16(c.text), c.utf8);
        // Only non-empty results are converted back: the unpaired surrogates and the empty text
        // all give "", from which the input cannot be recovered.
        if (!c.utf8.empty()) {
            EXPECT_EQ(utf16FromUtf8(c.utf8), c.text);
        }
    }
}

TEST(HostRules, InstallationIdentityIgnoresLetterCase)
{
    // ASCII: the same as the byte-wise hash of the lower-cased text ("a" is a known value).
    EXPECT_EQ(installationIdentity(L"A"), std::to_wstring(0xaf63dc4c8601ec8cULL));
    EXPECT_EQ(installationIdentity(L"C:\\Program Files\\Quorvane\\Quorvane.exe"),
              installationIdentity(L"c:\\PROGRAM FILES\\quorvane\\QUORVANE.EXE"));
    // Folding must reach beyond ASCII: U+00C4 and U+00E4 are the two cases of one letter.
    EXPECT_EQ(installationIdentity(L"C:\\\u00c4rger\\quorvane.exe"), installationIdentity(L"c:\\\u00e4rger\\quorvane.exe"));
    EXPECT_NE(installationIdentity(L"C:\\Quorvane\\quorvane.exe"), installationIdentity(L"C:\\Quorvane2\\quorvane.exe"));
    // The mutex name is a fixed prefix plus the identity in decimal, so two spellings of one path
    // lead to the same mutex.
    EXPECT_EQ(recoveryMutexName(L"A"), L"Local\\QuorvaneERP.Recovery." + std::to_wstring(0xaf63dc4c8601ec8cULL));
}

TEST(HostRules, DataFolderValues)
{
    struct Case {
        std::wstring value;
        bool absolute;
        std::wstring resolved; // against C:\Apps\Quorvane\quorvane.exe, for a relative value
    };
    // A drive letter counts as absolute only with a separator after it. "C:data" is joined to the
    // executable's folder, while "\data" takes only its drive. Parent steps such as ".." stay in
    // the result as written.
    const Case cases[] = {
        {L"D:\\Data\\Quorvane", true, L""},
        {L"d:/data", true, L""},
        {L"\\\\server\\share\\quorvane", true, L""},
        {L"\\\\?\\C:\\data", true, L""},
        {L"C:data", false, L"C:\\Apps\\Quorvane\\data"},
        {L"\\data", false, L"C:\\data"},
        {L"data", false, L"C:\\Apps\\Quorvane\\data"},
        {L"..\\shared\\data", false, L"C:\\Apps\\Quorvane\\..\\shared\\data"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAbsoluteFolderValue(c.value), c.absolute) << utf8FromUtf16(c.value);
        if (!c.absolute) {
            EXPECT_EQ(resolveFolderValue(c.value, L"C:\\Apps\\Quorvane\\quorvane.exe"), c.resolved)
                << utf8FromUtf16(c.value);
        }
    }
    // Trailing separators of the executable's folder are dropped before the join.
    EXPECT_EQ(resolveFolderValue(L"data", L"C:\\Apps\\\\quorvane.exe"), L"C:\\Apps\\data");
    // An executable in the drive's root must still give "C:\data"; without the separator, "C:data"
    // would mean the drive's current folder.
    EXPECT_EQ(resolveFolderValue(L"data", L"C:\\quorvane.exe"), L"C:\\data");
}

TEST(HostRules, ScaledWindowRect)
{
    struct Case {
        UINT dpi;
        WindowRect rect;
    };
    const WindowRect logical{kMainWindowX, kMainWindowY, kMainWindowWidth, kMainWindowHeight};
    // Fractions are cut off, not rounded: at 120 DPI the position is 10 * 120 / 96 = 12.5,
    // expected as 12, and at 168 DPI it is 17.5, expected as 17.
    const Case cases[] = {
        {96, {10, 10, 1280, 720}},
        {120, {12, 12, 1600, 900}},
        {144, {15, 15, 1920, 1080}},
        {168, {17, 17, 2240, 1260}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scaledWindowRect(logical, c.dpi), c.rect) << c.dpi;
}

TEST(HostRules, TitleBarTheme)
{
    EXPECT_EQ(darkTitleBarFor(DWORD(0)), true);
    EXPECT_EQ(darkTitleBarFor(DWORD(1)), false);
    // Only 0 means dark; any other number shown here means light. A missing value gives no
    // decision at all instead of a default.
    EXPECT_EQ(darkTitleBarFor(DWORD(2)), false);
    EXPECT_EQ(darkTitleBarFor(std::nullopt), std::nullopt);

    const wchar_t colourSet[] = L"ImmersiveColorSet";
    const wchar_t other[] = L"Environment";
    EXPECT_TRUE(isThemeChangeMessage(WM_DWMCOLORIZATIONCOLORCHANGED, 0));
    // For this message lParam points to the name of the changed section, so the text decides. It
    // can also be zero, which has to be ruled out before the text is read.
    EXPECT_TRUE(isThemeChangeMessage(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(colourSet)));
    EXPECT_FALSE(isThemeChangeMessage(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(other)));
    EXPECT_FALSE(isThemeChangeMessage(WM_SETTINGCHANGE, 0));
    EXPECT_FALSE(isThemeChangeMessage(WM_COMMAND, 0));
}
