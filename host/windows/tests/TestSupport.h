/*
 * Gives the tests a folder and an environment variable that undo themselves at the end of a scope,
 * plus two small file functions. Scopes unwind in reverse order, so a variable that names a
 * TempFolder should be declared after it and is then restored before the folder goes.
 */
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace quorvane::win::testing {

// A folder of its own under the temporary folder, removed with everything inside when it goes.
class TempFolder {
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        static int counter = 0;
        // The process id separates test programs running side by side, and the counter separates
        // folders made within the same clock tick.
        m_path = std::wstring(base) + L"quorvane-test-" + std::to_wstring(GetCurrentProcessId()) + L"-"
            + std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        // The overload with an error code does not throw when, say, a file is still open; an
        // exception leaving a destructor would end the program.
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& path() const { return m_path; }
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// Sets an environment variable of this process for a scope; none (nullptr) removes it.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const wchar_t* value) : m_name(name)
    {
        // Windows limits a variable to 32767 characters, so this holds any value with its
        // terminating zero.
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(name, old, 32768);
        m_had = length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        m_old.assign(old, length);
        SetEnvironmentVariableW(name, value);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(m_name.c_str(), m_had ? m_old.c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::wstring m_name;
    std::wstring m_old;
    bool m_had = false;
};

inline bool writeFile(const std::wstring& path, const std::string& content)
{
    // Replaces an existing file, but does not create missing folders. No sharing is allowed while
    // it is being written.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), DWORD(content.size()), &written, nullptr) && written == content.size();
    CloseHandle(file);
    return ok;
}

inline bool exists(const std::wstring& path)
{
    // True for folders as well as files.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace quorvane::win::testing
