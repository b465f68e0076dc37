/*
 * Chooses, creates and probes the folder for the user's data, and clears its Temp subfolder.
 * prepareDataFolder takes the folder from the environment variable, or else builds one below
 * LocalAppData from the package identity; it proves the folder writable and then stores a default
 * choice back into the environment. A relative configured value is first joined to the
 * executable's folder. Deletion is a separate path, in which emptyFolder and removeEntry call each
 * other down the tree. Failures come back as false or as an empty optional with a text to show.
 */
#include "DataFolder.h"

#include "WinText.h"

#include <shlobj.h>

#include <filesystem>
#include <system_error>

namespace quorvane::win {

namespace {

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool isDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

std::optional<std::wstring> localAppDataFolder()
{
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(result) && path)
        folder = std::wstring(path);
    // The buffer is to be freed whether or not the call succeeded; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return folder;
}

// Second half of a two-call query: the caller has already asked without a buffer, and only
// ERROR_INSUFFICIENT_BUFFER with a non-zero length means that there is a name to fetch.
std::optional<std::wstring> packageFamilyName(PackageFamilyNameQuery query, LONG firstAnswer, UINT32 length)
{
    if (firstAnswer != ERROR_INSUFFICIENT_BUFFER || length == 0)
        return std::nullopt;
    std::wstring name(length, L'\0');
    if (query(&length, name.data()) != ERROR_SUCCESS)
        return std::nullopt;
    // The length includes the terminating zero. Cutting at the first zero keeps it out of the
    // name, which becomes part of a path.
    name.resize(wcsnlen(name.c_str(), name.size()));
    if (name.empty())
        return std::nullopt;
    return name;
}

// Declared ahead because the two functions recurse into each other.
bool removeEntry(const std::wstring& path, DWORD attributes);

bool emptyFolder(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    // A listing without a match counts as emptied; any other failure to open it means that the
    // contents could not be removed.
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool all = true;
    do {
        const std::wstring_view name(entry.cFileName);
        if (name == L"." || name == L"..")
            continue;
        // The call stands to the left of && so that it runs even after an earlier failure: one
        // entry in use does not stop the removal of the rest.
        all = removeEntry(folder + L"\\" + entry.cFileName, entry.dwFileAttributes) && all;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return all;
}

bool removeEntry(const std::wstring& path, DWORD attributes)
{
    const bool directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
    // A link is removed itself; what it points to is never entered.
    const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    // DeleteFileW refuses a read-only file, so the attribute goes first. A failure here is not
    // checked, as it shows in the deletion that follows.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    if (directory) {
        // A link counts as emptied without being listed. RemoveDirectoryW is tried even when
        // emptying failed, but the result is then false in any case.
        const bool emptied = link || emptyFolder(path);
        return RemoveDirectoryW(path.c_str()) && emptied;
    }
    return DeleteFileW(path.c_str());
}

} // namespace

bool readEnvironmentVariable(const wchar_t* name, std::wstring& value)
{
    value.clear();
    // A return of 0 can mean an empty value as well as a failure, so the last error is reset
    // before each call to tell them apart.
    SetLastError(0);
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) {
        const DWORD error = GetLastError();
        return error == ERROR_ENVVAR_NOT_FOUND || error == 0;
    }
    std::wstring buffer(size, L'\0');
    SetLastError(0);
    const DWORD length = GetEnvironmentVariableW(name, buffer.data(), size);
    // An empty value: some systems give its size as 1, for the terminating zero alone.
    if (length == 0 && GetLastError() == 0)
        return true;
    // On success the length leaves out the terminating zero: "abc" gives a size of 4, then a
    // length of 3. A length that reaches the size means that the value grew between the two calls
    // and did not fit the buffer.
    if (length == 0 || length >= size)
        return false;
    buffer.resize(length);
    value = std::move(buffer);
    return true;
}

bool isAbsoluteFolderValue(std::wstring_view value)
{
    // Once a drive letter and colon are seen, the third character alone decides: "C:/data" is
    // absolute, while "C:" and "C:data" are not and never reach the test for a root name.
    if (value.size() >= 2 && isDriveLetter(value[0]) && value[1] == L':')
        return value.size() >= 3 && isSeparator(value[2]);
    // A root name without a drive: a UNC server ("\\\\server\\share") or a device prefix ("\\\\?\\", "\\\\.\\").
    return value.size() >= 3 && isSeparator(value[0]) && isSeparator(value[1]) && !isSeparator(value[2]);
}

std::wstring resolveFolderValue(const std::wstring& value, const std::wstring& executablePath)
{
    std::wstring folder = executablePath;
    // Cuts the file name off, then the trailing separators: "C:\Apps\Q\q.exe" becomes "C:\Apps\Q".
    // For "C:\q.exe" the separator after the colon stays, since "C:" alone would mean the drive's
    // current folder.
    while (!folder.empty() && !isSeparator(folder.back()))
        folder.pop_back();
    while (folder.size() > 1 && isSeparator(folder.back()) && folder[folder.size() - 2] != L':')
        folder.pop_back();
    return (std::filesystem::path(folder) / std::filesystem::path(value)).wstring();
}

bool probeWritableFolder(const std::wstring& folder)
{
    if (folder.empty())
        return false;
    std::error_code failure;
    // create_directories also returns false for a folder that already exists, so the error code is
    // checked and not the result.
    std::filesystem::create_directories(std::filesystem::path(folder), failure);
    if (failure || !std::filesystem::is_directory(std::filesystem::path(folder), failure))
        return false;
    const std::wstring probe = folder + L"\\.quorvane-write-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-"
        + std::to_wstring(GetTickCount64());
    // CREATE_NEW never opens an existing file, so the probe cannot overwrite anything. The file
    // goes when its handle closes, also after a failed write.
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const char zero = 0;
    DWORD written = 0;
    const bool wrote = WriteFile(file, &zero, 1, &written, nullptr) && written == 1;
    CloseHandle(file);
    return wrote;
}

std::optional<std::wstring> prepareDataFolder(std::wstring& error, PackageFamilyNameQuery query)
{
    std::wstring configured;
    if (!readEnvironmentVariable(kDataFolderVariable, configured)) {
        error = L"Quorvane could not read the data folder configuration.";
        return std::nullopt;
    }
    std::wstring folder;
    if (!configured.empty()) {
        if (isAbsoluteFolderValue(configured)) {
            folder = configured;
        } else {
            const std::optional<std::wstring> executable = getExecutablePath();
            if (!executable) {
                error = L"Quorvane could not determine its installation location.";
                return std::nullopt;
            }
            folder = resolveFolderValue(configured, *executable);
        }
    } else {
        const std::optional<std::wstring> appData = localAppDataFolder();
        if (!appData) {
            error = L"Quorvane could not locate your writable application data.";
            return std::nullopt;
        }
        folder = *appData + L"\\Quorvane";
        UINT32 length = 0;
        // Asked without a buffer, the query only tells whether there is a package and how long its
        // name is; packageFamilyName then fetches the name.
        const LONG answer = query(&length, nullptr);
        if (answer == APPMODEL_ERROR_NO_PACKAGE) {
            folder += L"\\Direct";
        } else if (const std::optional<std::wstring> family = packageFamilyName(query, answer, length)) {
            folder += L"\\Store\\" + *family;
        } else {
            error = L"Quorvane could not determine its Store package identity.";
            return std::nullopt;
        }
    }
    if (!probeWritableFolder(folder)) {
        error = L"Quorvane could not create or write its data folder. Check application-data folder permissions and "
                L"any explicit QUORVANE_DATA_FOLDER setting, then restart the application.";
        return std::nullopt;
    }
    // Set only after the probe, so that a folder that failed it is not passed on. A configured
    // value stays in the environment as it was given, even a relative one.
    if (configured.empty() && !SetEnvironmentVariableW(kDataFolderVariable, folder.c_str())) {
        error = L"Quorvane could not configure its writable data folder.";
        return std::nullopt;
    }
    return folder;
}

bool emptyTempFolder(const std::wstring& dataFolder)
{
    const std::wstring temp = dataFolder + L"\\Temp";
    const DWORD attributes = GetFileAttributesW(temp.c_str());
    // A Temp whose attributes cannot be read, as when it does not exist, counts as nothing to
    // empty.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    // A Temp that is itself a link or a file is left alone: nothing outside the folder is touched.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return emptyFolder(temp);
}

} // namespace quorvane::win
