/*
 * Marks the running installation with named mutexes, so that a later start can tell that one is
 * already there. acquireInstallationGuard derives the first name from the executable's path and
 * adds a second, fixed name only when the process has no package identity. The handles live in the
 * returned guard and UniqueHandle closes them, so the marks last no longer than the guard does.
 */
#include "InstallationGuard.h"

#include "WinText.h"
#include "common/RecoveryRules.h"

namespace quorvane::win {

namespace {

constexpr wchar_t kDirectAppMutex[] = L"Local\\Quorvane.Direct.App";

} // namespace

LONG systemPackageFamilyName(UINT32* length, PWSTR name)
{
    // Looked up at run time: Windows before 8 has no package identity at all.
    using Query = LONG(WINAPI*)(UINT32*, PWSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto query = kernel ? reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetCurrentPackageFamilyName")))
                              : nullptr;
    if (!query)
        return APPMODEL_ERROR_NO_PACKAGE;
    return query(length, name);
}

UniqueHandle& UniqueHandle::operator=(UniqueHandle&& other) noexcept
{
    // Without this check, assigning a handle to itself would close it and then keep the closed
    // value.
    if (this != &other) {
        if (m_handle)
            CloseHandle(m_handle);
        m_handle = other.release();
    }
    return *this;
}

UniqueHandle::~UniqueHandle()
{
    if (m_handle)
        CloseHandle(m_handle);
}

HANDLE UniqueHandle::release()
{
    HANDLE handle = m_handle;
    m_handle = nullptr;
    return handle;
}

std::wstring installationIdentity(std::wstring executablePath)
{
    // Lower-casing first gives "C:\Q\App.exe" and "c:\q\app.exe" the same identity, and so the
    // same mutex name.
    if (!executablePath.empty())
        CharLowerBuffW(executablePath.data(), DWORD(executablePath.size()));
    const std::u16string_view units(reinterpret_cast<const char16_t*>(executablePath.data()), executablePath.size());
    return utf16FromUtf8(common::installationIdentityOfLowered(units));
}

std::wstring recoveryMutexName(const std::wstring& executablePath)
{
    return L"Local\\QuorvaneERP.Recovery." + installationIdentity(executablePath);
}

std::optional<InstallationGuard> acquireInstallationGuard(std::wstring& error, PackageFamilyNameQuery query)
{
    const std::optional<std::wstring> path = getExecutablePath();
    if (!path) {
        error = L"Quorvane could not determine its installation location.";
        return std::nullopt;
    }
    InstallationGuard guard;
    guard.recoveryMutex = UniqueHandle(CreateMutexW(nullptr, FALSE, recoveryMutexName(*path).c_str()));
    if (!guard.recoveryMutex.get()) {
        error = L"Quorvane could not initialize account-recovery delivery.";
        return std::nullopt;
    }
    // Creating a mutex whose name exists still yields a valid handle; only the last error tells
    // the difference, so it is read before another system call can replace it.
    guard.alreadyRunning = GetLastError() == ERROR_ALREADY_EXISTS;

    UINT32 length = 0;
    const LONG package = query(&length, nullptr);
    if (package == APPMODEL_ERROR_NO_PACKAGE) {
        guard.directAppMutex = UniqueHandle(CreateMutexW(nullptr, FALSE, kDirectAppMutex));
        if (!guard.directAppMutex.get()) {
            error = L"Quorvane could not protect this running installation from replacement. Please restart the "
                    L"application.";
            return std::nullopt;
        }
        // As above, the last error belongs to the CreateMutexW call just made.
        guard.otherDirectStartRunning = GetLastError() == ERROR_ALREADY_EXISTS;
    } else if (package == ERROR_INSUFFICIENT_BUFFER) {
        // With no buffer given, this answer already proves that there is a package; the name
        // itself is not needed here.
        guard.packaged = true;
    } else {
        error = L"Quorvane could not determine its installation identity.";
        return std::nullopt;
    }
    return guard;
}

} // namespace quorvane::win
