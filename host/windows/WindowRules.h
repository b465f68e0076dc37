#pragma once

#include <windows.h>

#include <optional>

namespace quorvane::win {

// Where the main window opens, in logical (96 DPI) pixels.
inline constexpr int kMainWindowX = 10;
inline constexpr int kMainWindowY = 10;
inline constexpr int kMainWindowWidth = 1280;
inline constexpr int kMainWindowHeight = 720;

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// A rectangle in logical pixels on a monitor of `dpi`: each value times dpi / 96, truncated.
WindowRect scaledWindowRect(const WindowRect& logical, UINT dpi);
// The DPI of the monitor nearest to a point; 96 where the system cannot tell.
UINT monitorDpiAt(POINT point);

// The title bar follows the app theme: dark exactly when AppsUseLightTheme is 0; an unreadable
// setting leaves the title bar as it is (none).
std::optional<bool> darkTitleBarFor(std::optional<DWORD> appsUseLightTheme);
std::optional<DWORD> readAppsUseLightTheme();
void updateTitleBarTheme(HWND window);
// The messages after which the title bar is brought in line again: a colourisation change, or a
// change of the immersive colour settings.
bool isThemeChangeMessage(UINT message, LPARAM lParam);

} // namespace quorvane::win
