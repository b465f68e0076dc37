#pragma once

#include "ToastXml.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::win {

// Desktop notifications on Windows: toasts of the notification centre where the system has the
// toast runtime, else a balloon of a tray icon. A click on the notification or its button reaches
// `onActivate` once, with the item id, on the thread that made the sink (which runs a message
// loop and has COM in a single-threaded apartment).
class WindowsToastSink {
public:
    using Activation = std::function<void(const std::wstring& itemId)>;

    // The window message of the tray icon, and the one that brings a toast's activation to the thread.
    static constexpr UINT kTrayMessage = WM_APP + 40;
    static constexpr UINT kActivationMessage = WM_APP + 41;
    static constexpr wchar_t kWindowClass[] = L"QuorvaneNotifications";

    explicit WindowsToastSink(Activation onActivate);
    ~WindowsToastSink();
    WindowsToastSink(const WindowsToastSink&) = delete;
    WindowsToastSink& operator=(const WindowsToastSink&) = delete;

    // Whether the toast runtime took the sink's application id; false: balloons.
    bool usesToasts() const;
    // Shows one notification; false when neither a toast nor a balloon could be shown.
    bool show(const ToastContent& content);

private:
    struct Toasts;
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool showBalloon(const ToastContent& content);
    void activate(const std::wstring& itemId);

    Activation m_onActivate;
    HWND m_window = nullptr;
    std::unique_ptr<Toasts> m_toasts;
    bool m_trayIcon = false;
    std::optional<std::wstring> m_balloonItem;
    std::vector<std::wstring> m_pendingToastItems; // ids of shown toasts not activated yet
};

} // namespace quorvane::win
