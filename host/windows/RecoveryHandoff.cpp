/*
 * Passes a password recovery link from a second start to the installation already running, and
 * receives it there. The sender looks through the top-level windows for a ready one whose process
 * runs the same executable, then sends the link as WM_COPYDATA and waits for an answer. The
 * receiver is a RecoveryWindow, which is found only after markReady has set its property; it
 * checks the payload, calls the handler and answers 1. Both sides depend on the same class name,
 * property name and message identifier.
 */
#include "RecoveryHandoff.h"

#include "WinText.h"
#include "common/RecoveryRules.h"

#include <optional>

namespace quorvane::win {

namespace {

// The search and the send have separate limits, so a second start waits about five seconds at
// worst: 3000 ms looking for a window, then 2000 ms for its answer.
constexpr ULONGLONG kSearchMs = 3000;
constexpr DWORD kRetryMs = 50;
constexpr UINT kSendTimeoutMs = 2000;

constexpr wchar_t kHandoffFailed[] =
    L"The open Quorvane application could not accept the password recovery link. Close Quorvane, then open the "
    L"link again.";

// Travels through EnumWindows as the callback's LPARAM; the callback fills the window and its
// process id together.
struct WindowSearch {
    const std::wstring* ownPath;
    HWND found = nullptr;
    DWORD processId = 0;
};

std::optional<std::wstring> imagePathOf(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return std::nullopt;
    // Goes in as the buffer's size in characters and comes back as the path's length without the
    // terminating zero.
    DWORD length = 32768;
    std::wstring path(length, L'\0');
    const BOOL read = QueryFullProcessImageNameW(process, 0, path.data(), &length);
    CloseHandle(process);
    if (!read)
        return std::nullopt;
    path.resize(length);
    return path;
}

// Returns TRUE to go on to the next window and FALSE to stop at the first match. The cheap tests
// on the window come first, so a process is opened only for a window with the right class and the
// ready mark.
BOOL CALLBACK findRecoveryReadyWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    wchar_t className[129] = {};
    const int classLength = GetClassNameW(window, className, 129);
    // A failed call gives a length of 0, hence an empty name that matches nothing.
    if (std::wstring_view(className, std::size_t(classLength > 0 ? classLength : 0)) != kRecoveryWindowClass)
        return TRUE;
    if (!GetPropW(window, kRecoveryReadyProperty))
        return TRUE;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId == 0 || processId == GetCurrentProcessId())
        return TRUE;
    const std::optional<std::wstring> image = imagePathOf(processId);
    // The whole path must match, ignoring case, so a copy installed in another folder does not
    // receive the link.
    if (!image || CompareStringOrdinal(image->c_str(), int(image->size()), search.ownPath->c_str(),
                                       int(search.ownPath->size()), TRUE) != CSTR_EQUAL)
        return TRUE;
    search.found = window;
    search.processId = processId;
    return FALSE;
}

} // namespace

HandoffResult forwardRecoveryLinkToRunningInstance(const std::vector<std::string>& arguments, bool alreadyRunning,
                                                   std::wstring& error)
{
    if (!alreadyRunning || arguments.size() != 1 || !common::isValidRecoveryLink(arguments.front()))
        return HandoffResult::continueStart;
    const std::optional<std::wstring> ownPath = getExecutablePath();
    if (!ownPath) {
        error = L"Quorvane could not determine its installation location.";
        return HandoffResult::failed;
    }
    const ULONGLONG deadline = GetTickCount64() + kSearchMs;
    WindowSearch search{&*ownPath};
    for (;;) {
        // EnumWindows also returns zero when the callback stops it, so the outcome is read from
        // the search and not from the result.
        EnumWindows(findRecoveryReadyWindow, reinterpret_cast<LPARAM>(&search));
        // Tested after the pass, so the windows are searched at least once.
        if (search.found || GetTickCount64() >= deadline)
            break;
        Sleep(kRetryMs);
    }
    if (!search.found) {
        error = kHandoffFailed;
        return HandoffResult::failed;
    }
    // The receiver brings its own main window forward, which Windows allows it only by our leave.
    AllowSetForegroundWindow(search.processId);
    const std::string& link = arguments.front();
    // The payload counts its terminating zero, which the receiver expects. The local copy is
    // enough because the message is sent and not posted: the system hands the data over during the
    // call.
    std::string payload = link;
    payload.push_back('\0');
    COPYDATASTRUCT data{kRecoveryLinkMessage, DWORD(payload.size()), payload.data()};
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(search.found, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                             SMTO_BLOCK | SMTO_ABORTIFHUNG, kSendTimeoutMs, &answer);
    // A result of 0 means that the send failed or timed out. An answer other than 1 means that the
    // window did not take the link.
    if (sent == 0 || answer != 1) {
        error = kHandoffFailed;
        return HandoffResult::failed;
    }
    return HandoffResult::handedOver;
}

bool acceptsRecoveryMessage(HWND window, const COPYDATASTRUCT* data)
{
    // The pointer is tested before it is read, and the payload is validated again here because
    // another process can send this message.
    return window && GetPropW(window, kRecoveryReadyProperty) && data && data->dwData == kRecoveryLinkMessage
        && common::isValidRecoveryLinkData(data->lpData, data->cbData);
}

RecoveryWindow::RecoveryWindow(LinkHandler onLink) : m_onLink(std::move(onLink))
{
    // A window class can be registered only once per process, so the first result is kept for
    // later instances. If it failed, the window stays null and markReady returns false.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &RecoveryWindow::windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kRecoveryWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (!registered)
        return;
    // Top-level (so that a second start finds it among the top-level windows) and never shown.
    CreateWindowExW(WS_EX_TOOLWINDOW, kRecoveryWindowClass, L"Quorvane", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                    GetModuleHandleW(nullptr), this);
}

RecoveryWindow::~RecoveryWindow()
{
    if (m_window)
        DestroyWindow(m_window);
}

bool RecoveryWindow::markReady()
{
    return m_window && SetPropW(m_window, kRecoveryReadyProperty, reinterpret_cast<HANDLE>(1));
}

LRESULT CALLBACK RecoveryWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The object arrives as the creation parameter and is stored with the window, which also sets
    // m_window; that is why the constructor ignores CreateWindowExW's result. Messages that come
    // before this one find no object and get the default handling.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<RecoveryWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<RecoveryWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!acceptsRecoveryMessage(window, data) || !self->m_onLink)
            return 0;
        // Drops the terminating zero: 40 bytes of data make a link of 39 characters. The handler
        // runs before the answer goes back, so if it takes longer than the sender's 2000 ms, the
        // second start reports a failure.
        self->m_onLink(std::string(static_cast<const char*>(data->lpData), data->cbData - 1));
        return 1;
    }
    case WM_DESTROY:
        // No further link is forwarded here.
        RemovePropW(window, kRecoveryReadyProperty);
        // Messages that follow the destruction no longer reach the object, and its destructor
        // finds null and does not destroy the window twice.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = nullptr;
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace quorvane::win
