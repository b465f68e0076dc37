#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace quorvane::win {

// How the process asks for its package family name (GetCurrentPackageFamilyName's form): tests
// stand in for a packaged installation with their own.
using PackageFamilyNameQuery = LONG (*)(UINT32* length, PWSTR name);

// The system's answer; APPMODEL_ERROR_NO_PACKAGE on a Windows without package identity.
LONG systemPackageFamilyName(UINT32* length, PWSTR name);

// A kernel handle closed when it goes.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : m_handle(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept;
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle();

    HANDLE get() const { return m_handle; }
    HANDLE release();

private:
    HANDLE m_handle = nullptr;
};

// The installation's named mutexes, held while the host runs. Nobody waits on them: their
// existence alone tells a second start of the same installation that one is running.
struct InstallationGuard {
    UniqueHandle recoveryMutex;
    // Only for a direct (not packaged) installation: marks it as running so it is not replaced.
    UniqueHandle directAppMutex;
    // The per-installation mutex existed before this process created it.
    bool alreadyRunning = false;
    // Another direct installation's start held the direct mutex already.
    bool otherDirectStartRunning = false;
    bool packaged = false;
};

// The decimal identity of an executable path: FNV-1a over its UTF-16 units once lower-cased.
std::wstring installationIdentity(std::wstring executablePath);
// "Local\QuorvaneERP.Recovery.<identity>": the per-installation mutex of that executable.
std::wstring recoveryMutexName(const std::wstring& executablePath);

// Takes the mutexes of the running executable's installation; fills `error` with the text to show
// when it cannot.
std::optional<InstallationGuard> acquireInstallationGuard(std::wstring& error,
                                                          PackageFamilyNameQuery query = systemPackageFamilyName);

} // namespace quorvane::win
