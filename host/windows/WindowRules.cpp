#include "WindowRules.h"

#include <dwmapi.h>

#include <string_view>

namespace quorvane::win {

namespace {

constexpr DWORD kImmersiveDarkMode = 20;

} // namespace

WindowRect scaledWindowRect(const WindowRect& logical, UINT dpi)
{
    const double scale = dpi / 96.0;
    return {int(logical.x * scale), int(logical.y * scale), int(logical.width * scale), int(logical.height * scale)};
}

UINT monitorDpiAt(POINT point)
{
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    // Looked up at run time: Windows 8.1 brought per-monitor DPI.
    using Query = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    UINT dpi = 96;
    if (shcore) {
        const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
        UINT x = 0;
        UINT y = 0;
        if (query && monitor && SUCCEEDED(query(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x > 0)
            dpi = x;
        FreeLibrary(shcore);
    }
    return dpi;
}

std::optional<bool> darkTitleBarFor(std::optional<DWORD> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

std::optional<DWORD> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD bytes = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &bytes)
        != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void updateTitleBarTheme(HWND window)
{
    const std::optional<bool> dark = darkTitleBarFor(readAppsUseLightTheme());
    if (!dark)
        return;
    const BOOL value = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kImmersiveDarkMode, &value, sizeof(value));
}

bool isThemeChangeMessage(UINT message, LPARAM lParam)
{
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    if (message != WM_SETTINGCHANGE || !lParam)
        return false;
    return std::wstring_view(reinterpret_cast<const wchar_t*>(lParam)) == L"ImmersiveColorSet";
}

} // namespace quorvane::win
