#include "WindowsToastSink.h"

#include <eventtoken.h>
#include <hstring.h>
#include <inspectable.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <algorithm>
#include <type_traits>

namespace quorvane::win {

namespace {

// The few interfaces of the toast runtime that the sink calls, as their binary layout is: the
// compiler's headers do not carry them. Each follows IInspectable's three methods.
struct XmlDocumentIO : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE LoadXml(HSTRING xml) = 0;
};
struct ToastNotifier : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE Show(IInspectable* notification) = 0;
};
struct ToastNotificationFactory : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotification(IInspectable* content, IInspectable** notification) = 0;
};
struct ToastNotificationManagerStatics : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifier(ToastNotifier** notifier) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateToastNotifierWithId(HSTRING id, ToastNotifier** notifier) = 0;
};
struct ToastNotification : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Content(IInspectable** content) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_ExpirationTime(IUnknown* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_ExpirationTime(IUnknown** value) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Dismissed(IUnknown* handler, EventRegistrationToken* token) = 0;
    virtual HRESULT STDMETHODCALLTYPE remove_Dismissed(EventRegistrationToken token) = 0;
    virtual HRESULT STDMETHODCALLTYPE add_Activated(IUnknown* handler, EventRegistrationToken* token) = 0;
};
struct ToastActivatedEventArgs : IInspectable {
    virtual HRESULT STDMETHODCALLTYPE get_Arguments(HSTRING* arguments) = 0;
};

constexpr GUID kManagerStaticsId = {0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
constexpr GUID kNotificationFactoryId = {0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
constexpr GUID kXmlDocumentId = {0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
constexpr GUID kXmlDocumentIOId = {0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
constexpr GUID kActivatedArgsId = {0xe3bf92f3, 0xc197, 0x436f, {0x82, 0x65, 0x06, 0x25, 0x82, 0x4f, 0x8d, 0xac}};
// TypedEventHandler<ToastNotification, Object>, the type of the Activated event.
constexpr GUID kActivatedHandlerId = {0xab54de2d, 0x97d9, 0x5528, {0xb6, 0xad, 0x10, 0x5a, 0xfe, 0x15, 0x65, 0x30}};
constexpr GUID kAgileObjectId = {0x94ea2b94, 0xe9cc, 0x49e0, {0xc0, 0xff, 0xee, 0x64, 0xca, 0x8f, 0x5b, 0x90}};

// The runtime's functions, looked up so that the program still starts on a Windows without them.
struct Runtime {
    HRESULT(WINAPI* getFactory)(HSTRING, REFIID, void**) = nullptr;
    HRESULT(WINAPI* activate)(HSTRING, IInspectable**) = nullptr;
    HRESULT(WINAPI* createString)(PCWSTR, UINT32, HSTRING*) = nullptr;
    HRESULT(WINAPI* deleteString)(HSTRING) = nullptr;
    PCWSTR(WINAPI* rawBuffer)(HSTRING, UINT32*) = nullptr;

    static const Runtime* load()
    {
        static const Runtime runtime = [] {
            Runtime r;
            if (HMODULE combase = LoadLibraryW(L"combase.dll")) {
                auto find = [combase](auto& slot, const char* name) {
                    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(
                        reinterpret_cast<void*>(GetProcAddress(combase, name)));
                };
                find(r.getFactory, "RoGetActivationFactory");
                find(r.activate, "RoActivateInstance");
                find(r.createString, "WindowsCreateString");
                find(r.deleteString, "WindowsDeleteString");
                find(r.rawBuffer, "WindowsGetStringRawBuffer");
            }
            return r;
        }();
        const bool complete = runtime.getFactory && runtime.activate && runtime.createString && runtime.deleteString
            && runtime.rawBuffer;
        return complete ? &runtime : nullptr;
    }
};

// An HSTRING made from a text, deleted when it goes.
class RuntimeString {
public:
    RuntimeString(const Runtime& runtime, const std::wstring& text) : m_runtime(runtime)
    {
        if (FAILED(runtime.createString(text.c_str(), UINT32(text.size()), &m_string)))
            m_string = nullptr;
    }
    ~RuntimeString()
    {
        if (m_string)
            m_runtime.deleteString(m_string);
    }
    RuntimeString(const RuntimeString&) = delete;
    RuntimeString& operator=(const RuntimeString&) = delete;
    HSTRING get() const { return m_string; }

private:
    const Runtime& m_runtime;
    HSTRING m_string = nullptr;
};

template<typename T>
void release(T*& pointer)
{
    if (pointer)
        pointer->Release();
    pointer = nullptr;
}

// Receives a toast's activation on a thread of the runtime and posts its arguments to the sink's
// window, whose thread hands them on.
class ActivatedHandler final : public IUnknown {
public:
    explicit ActivatedHandler(HWND window) : m_window(window) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        if (IsEqualGUID(id, IID_IUnknown) || IsEqualGUID(id, kActivatedHandlerId) || IsEqualGUID(id, kAgileObjectId)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_references); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&m_references);
        if (left == 0)
            delete this;
        return ULONG(left);
    }
    // The delegate's one method, after IUnknown's.
    virtual HRESULT STDMETHODCALLTYPE Invoke(IInspectable* /*sender*/, IInspectable* arguments)
    {
        const Runtime* runtime = Runtime::load();
        ToastActivatedEventArgs* activated = nullptr;
        if (!runtime || !arguments || FAILED(arguments->QueryInterface(kActivatedArgsId, reinterpret_cast<void**>(&activated))))
            return S_OK;
        HSTRING text = nullptr;
        if (SUCCEEDED(activated->get_Arguments(&text)) && text) {
            UINT32 length = 0;
            const PCWSTR raw = runtime->rawBuffer(text, &length);
            auto* itemId = new std::wstring(raw, length);
            if (!PostMessageW(m_window, WindowsToastSink::kActivationMessage, 0, reinterpret_cast<LPARAM>(itemId)))
                delete itemId;
            runtime->deleteString(text);
        }
        activated->Release();
        return S_OK;
    }

private:
    // Not virtual: the delegate's binary layout is IUnknown's three methods and Invoke, nothing more.
    ~ActivatedHandler() = default;
    HWND m_window;
    LONG m_references = 1;
};

} // namespace

struct WindowsToastSink::Toasts {
    const Runtime* runtime = nullptr;
    ToastNotifier* notifier = nullptr;
    ToastNotificationFactory* factory = nullptr;

    ~Toasts()
    {
        release(factory);
        release(notifier);
    }

    bool start()
    {
        runtime = Runtime::load();
        if (!runtime)
            return false;
        ToastNotificationManagerStatics* manager = nullptr;
        {
            RuntimeString name(*runtime, L"Windows.UI.Notifications.ToastNotificationManager");
            if (!name.get() || FAILED(runtime->getFactory(name.get(), kManagerStaticsId, reinterpret_cast<void**>(&manager))))
                return false;
        }
        RuntimeString id(*runtime, kAppUserModelId);
        const HRESULT made = id.get() ? manager->CreateToastNotifierWithId(id.get(), &notifier) : E_FAIL;
        release(manager);
        if (FAILED(made) || !notifier)
            return false;
        RuntimeString name(*runtime, L"Windows.UI.Notifications.ToastNotification");
        return name.get()
            && SUCCEEDED(runtime->getFactory(name.get(), kNotificationFactoryId, reinterpret_cast<void**>(&factory)));
    }

    bool show(const ToastContent& content, HWND window)
    {
        IInspectable* document = nullptr;
        {
            RuntimeString name(*runtime, L"Windows.Data.Xml.Dom.XmlDocument");
            if (!name.get() || FAILED(runtime->activate(name.get(), &document)))
                return false;
        }
        XmlDocumentIO* io = nullptr;
        IInspectable* xml = nullptr;
        IInspectable* notification = nullptr;
        bool shown = false;
        if (SUCCEEDED(document->QueryInterface(kXmlDocumentIOId, reinterpret_cast<void**>(&io)))
            && SUCCEEDED(document->QueryInterface(kXmlDocumentId, reinterpret_cast<void**>(&xml)))) {
            RuntimeString text(*runtime, toastXml(content));
            if (text.get() && SUCCEEDED(io->LoadXml(text.get()))
                && SUCCEEDED(factory->CreateToastNotification(xml, &notification)) && notification) {
                auto* handler = new ActivatedHandler(window);
                EventRegistrationToken token{};
                static_cast<ToastNotification*>(notification)->add_Activated(handler, &token);
                handler->Release();
                shown = SUCCEEDED(notifier->Show(notification));
            }
        }
        release(notification);
        release(xml);
        release(io);
        release(document);
        return shown;
    }
};

WindowsToastSink::WindowsToastSink(Activation onActivate) : m_onActivate(std::move(onActivate))
{
    // The taskbar and the notification centre group the process under this id.
    SetCurrentProcessExplicitAppUserModelID(kAppUserModelId);
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &WindowsToastSink::windowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    if (registered)
        CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), this);
    auto toasts = std::make_unique<Toasts>();
    if (m_window && toasts->start())
        m_toasts = std::move(toasts);
}

WindowsToastSink::~WindowsToastSink()
{
    if (m_trayIcon) {
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = m_window;
        icon.uID = 1;
        Shell_NotifyIconW(NIM_DELETE, &icon);
    }
    m_toasts.reset();
    if (m_window)
        DestroyWindow(m_window);
}

bool WindowsToastSink::usesToasts() const
{
    return m_toasts != nullptr;
}

bool WindowsToastSink::show(const ToastContent& content)
{
    if (!m_window)
        return false;
    if (m_toasts && m_toasts->show(content, m_window)) {
        m_pendingToastItems.push_back(content.itemId);
        return true;
    }
    return showBalloon(content);
}

bool WindowsToastSink::showBalloon(const ToastContent& content)
{
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = m_window;
    icon.uID = 1;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = kTrayMessage;
    icon.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    if (!icon.hIcon)
        icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wcsncpy(icon.szTip, L"Quorvane", ARRAYSIZE(icon.szTip) - 1);
    if (!m_trayIcon) {
        if (!Shell_NotifyIconW(NIM_ADD, &icon))
            return false;
        icon.uVersion = NOTIFYICON_VERSION_4;
        Shell_NotifyIconW(NIM_SETVERSION, &icon);
        m_trayIcon = true;
    }
    icon.uFlags = NIF_INFO;
    icon.dwInfoFlags = NIIF_INFO;
    wcsncpy(icon.szInfoTitle, content.title.c_str(), ARRAYSIZE(icon.szInfoTitle) - 1);
    wcsncpy(icon.szInfo, content.body.c_str(), ARRAYSIZE(icon.szInfo) - 1);
    if (!Shell_NotifyIconW(NIM_MODIFY, &icon))
        return false;
    m_balloonItem = content.itemId;
    return true;
}

void WindowsToastSink::activate(const std::wstring& itemId)
{
    if (m_onActivate)
        m_onActivate(itemId);
}

LRESULT CALLBACK WindowsToastSink::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<WindowsToastSink*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return DefWindowProcW(window, message, wParam, lParam);
    }
    auto* self = reinterpret_cast<WindowsToastSink*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kActivationMessage) {
        std::unique_ptr<std::wstring> itemId(reinterpret_cast<std::wstring*>(lParam));
        if (!self || !itemId)
            return 0;
        // A toast's click and its button both activate it; only the first one counts.
        auto& pending = self->m_pendingToastItems;
        const auto at = std::find(pending.begin(), pending.end(), *itemId);
        if (at == pending.end())
            return 0;
        pending.erase(at);
        self->activate(*itemId);
        return 0;
    }
    if (self && message == kTrayMessage) {
        // NOTIFYICON_VERSION_4: the event in the low word of lParam.
        if (LOWORD(lParam) == NIN_BALLOONUSERCLICK && self->m_balloonItem) {
            const std::wstring itemId = *self->m_balloonItem;
            self->m_balloonItem.reset();
            self->activate(itemId);
        } else if (LOWORD(lParam) == NIN_BALLOONTIMEOUT) {
            self->m_balloonItem.reset();
        }
        return 0;
    }
    if (self && message == WM_DESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->m_window = nullptr;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace quorvane::win
