/*
 * Registers the application for its link scheme under the current user's classes in the registry.
 * registerUrlProtocol passes each value to ensureText, which reads it first and writes only on a
 * difference, so a repeated start with the same path writes nothing.
 */
#include "UrlProtocol.h"

#include <windows.h>

#include <optional>

namespace quorvane::win {

namespace {

constexpr wchar_t kProtocolKey[] = L"Software\\Classes\\quorvane";

std::optional<std::wstring> readText(HKEY key, const wchar_t* name)
{
    DWORD bytes = 0;
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // The first call gives the size in bytes. Text of 8 bytes makes 4 characters plus a spare one,
    // and the surplus zeros are cut off after the second call.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = DWORD(value.size() * sizeof(wchar_t));
    if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

// Writes one text value of HKCU\Software\Classes\quorvane[\subkey] unless it reads as wanted.
bool ensureText(const std::wstring& subkey, const wchar_t* name, const std::wstring& wanted, int& written)
{
    const std::wstring path = subkey.empty() ? std::wstring(kProtocolKey) : std::wstring(kProtocolKey) + L"\\" + subkey;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key,
                        nullptr)
        != ERROR_SUCCESS)
        return false;
    bool ok = true;
    // A missing value reads as an empty optional, which differs even from empty wanted text; so
    // "URL Protocol", whose text is empty, is still written when absent.
    if (readText(key, name) != wanted) {
        ok = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wanted.c_str()),
                            DWORD((wanted.size() + 1) * sizeof(wchar_t)))
            == ERROR_SUCCESS;
        if (ok)
            ++written;
    }
    RegCloseKey(key);
    return ok;
}

} // namespace

ProtocolRegistration registerUrlProtocol(const std::wstring& executablePath)
{
    // The path is quoted, and so is the link, which Windows puts in place of %1.
    const std::wstring quoted = L"\"" + executablePath + L"\"";
    ProtocolRegistration result;
    // The chain stops at the first failure, and valuesWritten then holds what was written up to
    // that point. A null name stands for the key's default value.
    result.ok = ensureText(L"", nullptr, L"URL:Quorvane", result.valuesWritten)
        && ensureText(L"", L"URL Protocol", L"", result.valuesWritten)
        && ensureText(L"DefaultIcon", nullptr, quoted + L",-101", result.valuesWritten)
        && ensureText(L"shell\\open\\command", nullptr, quoted + L" \"%1\"", result.valuesWritten);
    return result;
}

} // namespace quorvane::win
