#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvane::win {

// The hidden window of a running installation that receives links from a second start.
inline constexpr wchar_t kRecoveryWindowClass[] = L"QUORVANE_ERP_WIN32_WINDOW";
// Set on it (value 1) once the application can take a link.
inline constexpr wchar_t kRecoveryReadyProperty[] = L"QuorvaneERP.PasswordRecoveryReady";
// dwData of the WM_COPYDATA that carries a link.
inline constexpr ULONG_PTR kRecoveryLinkMessage = 0x402;

enum class HandoffResult { continueStart, handedOver, failed };

// A second start of a running installation with exactly one valid recovery link as its argument
// hands the link to that installation's ready window and ends; otherwise it starts on. Waits up to
// 3000 ms for a ready window, then fails with the text in `error`.
HandoffResult forwardRecoveryLinkToRunningInstance(const std::vector<std::string>& arguments, bool alreadyRunning,
                                                   std::wstring& error);

// Whether a WM_COPYDATA that reached `window` is a link this installation takes: the window is
// ready, the message carries the link identifier and the payload is a valid link with its zero byte.
bool acceptsRecoveryMessage(HWND window, const COPYDATASTRUCT* data);

// The receiving end: a hidden top-level window of the class above, on the thread that creates it.
// Each accepted link reaches `onLink` on that thread; the ready mark goes with the window.
class RecoveryWindow {
public:
    using LinkHandler = std::function<void(const std::string& link)>;

    explicit RecoveryWindow(LinkHandler onLink);
    ~RecoveryWindow();
    RecoveryWindow(const RecoveryWindow&) = delete;
    RecoveryWindow& operator=(const RecoveryWindow&) = delete;

    HWND handle() const { return m_window; }
    // Marks the window as ready for links; false when the mark cannot be set.
    bool markReady();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    LinkHandler m_onLink;
    HWND m_window = nullptr;
};

} // namespace quorvane::win
