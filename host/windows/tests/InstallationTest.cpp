/*
 * Runs the installation guard, data folder, Temp clean-up and link registration against real
 * mutexes, folders, environment variables and registry keys of the current user. Only the package
 * family query is replaced, by local functions that play a packaged installation or a failing
 * query, so an ordinary test program can go through those paths. Since the state is shared with
 * the rest of the process and the user's account, the tests depend on scopes, resets and deletions
 * to start from a known point.
 */
#include "DataFolder.h"
#include "InstallationGuard.h"
#include "TestSupport.h"
#include "UrlProtocol.h"
#include "WinText.h"

#include <shlobj.h>

#include <gtest/gtest.h>

using namespace quorvane::win;
using namespace quorvane::win::testing;

namespace {

// Follows the two-call pattern of the Windows package query: a null or too small buffer gets the
// needed length and ERROR_INSUFFICIENT_BUFFER, and a second call with enough room gets the name.
// The length counts the terminating zero, so the 30 characters here are reported as 31.
LONG packagedAs(UINT32* length, PWSTR name)
{
    static constexpr wchar_t family[] = L"Quorvane.Desktop_8wekyb3d8bbwe";
    constexpr UINT32 needed = sizeof(family) / sizeof(wchar_t);
    if (!name || *length < needed) {
        *length = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    wcscpy(name, family);
    *length = needed;
    return ERROR_SUCCESS;
}

// This error means neither "buffer too small" nor "no package", so a caller has no ground to go on
// as a direct installation.
LONG unreadablePackage(UINT32*, PWSTR)
{
    return ERROR_ACCESS_DENIED;
}

bool mutexExists(const std::wstring& name)
{
    // Opening instead of creating keeps the check from bringing the mutex into being. The handle
    // is closed at once because an open one would keep the name alive and spoil later checks.
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex)
        CloseHandle(mutex);
    return mutex != nullptr;
}

std::wstring localAppData()
{
    PWSTR path = nullptr;
    SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
    std::wstring folder = path ? path : L"";
    // The path has to be freed whether or not the call succeeded; CoTaskMemFree accepts null.
    CoTaskMemFree(path);
    return folder;
}

// The result of the read is ignored, so an absent variable is meant to come back as an empty
// string, just like an empty one.
std::wstring variable()
{
    std::wstring value;
    readEnvironmentVariable(kDataFolderVariable, value);
    return value;
}

} // namespace

TEST(InstallationGuard, MutexesOfADirectAndAPackagedInstallation)
{
    const std::wstring recovery = recoveryMutexName(*getExecutablePath());
    std::wstring error;
    {
        auto first = acquireInstallationGuard(error);
        ASSERT_TRUE(first);
        EXPECT_FALSE(first->alreadyRunning);
        EXPECT_FALSE(first->packaged);
        EXPECT_TRUE(mutexExists(recovery));
        EXPECT_TRUE(mutexExists(L"Local\\Quorvane.Direct.App"));
        // A second guard in the same process finds the names taken, which stands for a second
        // start while the first is running.
        auto second = acquireInstallationGuard(error);
        ASSERT_TRUE(second);
        EXPECT_TRUE(second->alreadyRunning);
        EXPECT_TRUE(second->otherDirectStartRunning);
    }
    // A named mutex vanishes with its last handle, so both guards must have let go when the scope
    // above ended.
    EXPECT_FALSE(mutexExists(recovery));
    EXPECT_FALSE(mutexExists(L"Local\\Quorvane.Direct.App"));

    auto packaged = acquireInstallationGuard(error, packagedAs);
    ASSERT_TRUE(packaged);
    EXPECT_TRUE(packaged->packaged);
    EXPECT_FALSE(packaged->alreadyRunning);
    // A packaged start must not take the name that direct starts use among themselves.
    EXPECT_FALSE(mutexExists(L"Local\\Quorvane.Direct.App"));
    packaged.reset();

    // When the query fails the guard is refused, with a message, instead of falling back to a
    // direct identity.
    EXPECT_FALSE(acquireInstallationGuard(error, unreadablePackage));
    EXPECT_EQ(error, L"Quorvane could not determine its installation identity.");
}

TEST(DataFolder, ChosenCreatedAndProbed)
{
    TempFolder temp;
    ASSERT_TRUE(writeFile(temp / L"a-file", "x"));
    const std::wstring beside = resolveFolderValue(L"quorvane-test-data\\relative", *getExecutablePath());
    const std::wstring direct = localAppData() + L"\\Quorvane\\Direct";
    const std::wstring store = localAppData() + L"\\Quorvane\\Store\\Quorvane.Desktop_8wekyb3d8bbwe";
    const std::wstring refused = L"Quorvane could not create or write its data folder. Check application-data folder "
                                 L"permissions and any explicit QUORVANE_DATA_FOLDER setting, then restart the "
                                 L"application.";
    struct Case {
        const char* name;
        std::optional<std::wstring> value; // none: absent
        PackageFamilyNameQuery package;
        std::wstring folder;   // empty: refused with `error`
        // A default folder is written back to the variable, while an explicit value stays as it
        // was spelled, even a relative one.
        std::wstring variable; // afterwards
        std::wstring error;
    };
    // The "under a file" row needs no special permissions to fail: no folder can be created below
    // something that is a file.
    const Case cases[] = {
        {"absent, direct", std::nullopt, systemPackageFamilyName, direct, direct, L""},
        {"empty, direct", L"", systemPackageFamilyName, direct, direct, L""},
        {"absent, packaged", std::nullopt, packagedAs, store, store, L""},
        {"absent, package unreadable", std::nullopt, unreadablePackage, L"", L"",
         L"Quorvane could not determine its Store package identity."},
        {"absolute", temp / L"absolute\\data", systemPackageFamilyName, temp / L"absolute\\data",
         temp / L"absolute\\data", L""},
        {"relative to the executable", L"quorvane-test-data\\relative", systemPackageFamilyName, beside,
         L"quorvane-test-data\\relative", L""},
        {"under a file", temp / L"a-file\\data", systemPackageFamilyName, L"", temp / L"a-file\\data",
         refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored at the end of each row. Otherwise the default written by one row would look
        // like an explicit setting to whatever runs next.
        ScopedVariable set(kDataFolderVariable, c.value ? c.value->c_str() : nullptr);
        std::wstring error;
        const std::optional<std::wstring> folder = prepareDataFolder(error, c.package);
        if (c.folder.empty()) {
            EXPECT_FALSE(folder);
            EXPECT_EQ(error, c.error);
        } else {
            ASSERT_TRUE(folder) << utf8FromUtf16(error);
            EXPECT_EQ(*folder, c.folder);
            EXPECT_TRUE(std::filesystem::is_directory(*folder));
            // The probe file is gone again.
            for (const auto& entry : std::filesystem::directory_iterator(*folder))
                EXPECT_NE(entry.path().filename().wstring().rfind(L".quorvane-write-probe-", 0), 0u);
        }
        EXPECT_EQ(variable(), c.variable);
    }
    // The relative row creates its folder beside the test program, outside the TempFolder, so it
    // needs its own removal.
    std::filesystem::remove_all(resolveFolderValue(L"quorvane-test-data", *getExecutablePath()));
}

TEST(DataFolder, TempIsEmptiedWithoutFollowingLinks)
{
    TempFolder data;
    const std::wstring temp = data / L"Temp";
    std::filesystem::create_directories(temp + L"\\nested\\deeper");
    ASSERT_TRUE(writeFile(temp + L"\\a.txt", "a"));
    ASSERT_TRUE(writeFile(temp + L"\\nested\\deeper\\b.txt", "b"));
    ASSERT_TRUE(writeFile(temp + L"\\nested\\locked.txt", "c"));
    // Windows refuses to delete a read-only file, so emptying Temp has to deal with the attribute
    // first.
    SetFileAttributesW((temp + L"\\nested\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    std::filesystem::create_directories(data / L"outside");
    ASSERT_TRUE(writeFile(data / L"outside\\keep.txt", "keep"));
    ASSERT_TRUE(writeFile(data / L"beside.txt", "keep"));
    // The link leads out of Temp to a sibling folder. Emptying must remove the link itself;
    // following it would delete keep.txt.
    ASSERT_TRUE(CreateSymbolicLinkW((temp + L"\\link").c_str(), (data / L"outside").c_str(),
                                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
    EXPECT_TRUE(emptyTempFolder(data.path()));
    EXPECT_TRUE(std::filesystem::is_directory(temp));
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    EXPECT_TRUE(exists(data / L"outside\\keep.txt"));
    EXPECT_TRUE(exists(data / L"beside.txt"));

    // No Temp: nothing to do.
    TempFolder without;
    EXPECT_TRUE(emptyTempFolder(without.path()));
}

TEST(UrlProtocol, WrittenOnceUnderTheUsersClasses)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\quorvane");
    const std::wstring exe = L"C:\\Program Files\\Quorvane\\quorvane.exe";
    ProtocolRegistration first = registerUrlProtocol(exe);
    EXPECT_TRUE(first.ok);
    // The four are the key's default text, the empty "URL Protocol" marker, the icon and the open
    // command.
    EXPECT_EQ(first.valuesWritten, 4);

    // The "<missing>" text keeps an absent value apart from one that exists but is empty, as "URL
    // Protocol" should be.
    auto read = [](const wchar_t* subkey, const wchar_t* name) {
        wchar_t value[512] = {};
        DWORD bytes = sizeof(value);
        const LONG result = RegGetValueW(HKEY_CURRENT_USER, subkey, name, RRF_RT_REG_SZ, nullptr, value, &bytes);
        return result == ERROR_SUCCESS ? std::wstring(value) : std::wstring(L"<missing>");
    };
    EXPECT_EQ(read(L"Software\\Classes\\quorvane", nullptr), L"URL:Quorvane");
    EXPECT_EQ(read(L"Software\\Classes\\quorvane", L"URL Protocol"), L"");
    EXPECT_EQ(read(L"Software\\Classes\\quorvane\\DefaultIcon", nullptr),
              L"\"C:\\Program Files\\Quorvane\\quorvane.exe\",-101");
    EXPECT_EQ(read(L"Software\\Classes\\quorvane\\shell\\open\\command", nullptr),
              L"\"C:\\Program Files\\Quorvane\\quorvane.exe\" \"%1\"");

    // Values that already hold the wanted text are not written again, so repeated starts leave the
    // registry alone.
    EXPECT_EQ(registerUrlProtocol(exe).valuesWritten, 0);
    // Moved elsewhere: only the two values that name the executable change.
    EXPECT_EQ(registerUrlProtocol(L"D:\\Quorvane\\quorvane.exe").valuesWritten, 2);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\quorvane");
}
