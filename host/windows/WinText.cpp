#include "WinText.h"

#include <windows.h>

#include <shellapi.h>

namespace quorvane::win {

std::string utf8FromUtf16(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int length = int(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string result(std::size_t(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, result.data(), bytes, nullptr, nullptr) != bytes)
        return {};
    return result;
}

std::wstring utf16FromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int length = int(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring result(std::size_t(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, result.data(), units);
    return result;
}

std::vector<std::string> getCommandLineArguments()
{
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8FromUtf16(split[i]));
    LocalFree(split);
    return arguments;
}

std::optional<std::wstring> getExecutablePath()
{
    constexpr DWORD capacity = 32768;
    std::wstring path(capacity, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), capacity);
    if (length == 0 || length >= capacity)
        return std::nullopt;
    path.resize(length);
    return path;
}

} // namespace quorvane::win
