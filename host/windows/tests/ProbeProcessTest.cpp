// Starts of the probe program as separate processes: the hand-off between two starts of one
// installation and what the start leaves on the machine.
#include "InstallationGuard.h"
#include "TestSupport.h"
#include "WinText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace quorvane::win;
using namespace quorvane::win::testing;

namespace {

const std::string kLink = "quorvane://auth/reset-password?code=abc";

std::wstring probePath()
{
    std::wstring path = *getExecutablePath();
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"quorvane_windows_probe.exe";
}

std::string readAll(const std::wstring& path)
{
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One start of the probe with its own report file and environment.
class Probe {
public:
    Probe(const TempFolder& folder, const std::wstring& name, const std::wstring& commandLineTail, bool ready,
          int lingerMs, const std::wstring& executable = probePath(), bool notify = false)
        : m_report(folder / (name + L".txt"))
    {
        ScopedVariable report(L"QUORVANE_PROBE_REPORT", m_report.c_str());
        ScopedVariable readyMark(L"QUORVANE_PROBE_READY", ready ? L"1" : nullptr);
        ScopedVariable notification(L"QUORVANE_PROBE_NOTIFY", notify ? L"1" : nullptr);
        ScopedVariable linger(L"QUORVANE_PROBE_LINGER_MS", std::to_wstring(lingerMs).c_str());
        ScopedVariable data(L"QUORVANE_DATA_FOLDER", (folder / L"data").c_str());
        std::wstring commandLine = L"\"" + executable + L"\" " + commandLineTail;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            CloseHandle(process.hThread);
            m_process = process.hProcess;
        }
    }
    ~Probe()
    {
        if (m_process) {
            if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process, 99);
            CloseHandle(m_process);
        }
    }

    bool started() const { return m_process != nullptr; }
    std::string report() const { return readAll(m_report); }
    bool waitForReport(const std::string& line, DWORD limitMs) const
    {
        const ULONGLONG end = GetTickCount64() + limitMs;
        while (!contains(report(), line)) {
            if (GetTickCount64() > end)
                return false;
            Sleep(20);
        }
        return true;
    }
    // The exit code, or -1 when the process still runs after `limitMs`.
    long exitCode(DWORD limitMs) const
    {
        if (WaitForSingleObject(m_process, limitMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return long(code);
    }

private:
    std::wstring m_report;
    HANDLE m_process = nullptr;
};

} // namespace

TEST(ProbeProcess, SecondStartHandsTheLinkToTheReadyFirst)
{
    TempFolder folder;
    Probe first(folder, L"first", L"", true, 30000, probePath(), true);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForReport("ready", 20000)) << first.report();
    EXPECT_TRUE(contains(first.report(), "window arguments=0 running=0"));
    // No toast runtime under wine: the notification is a tray balloon.
    EXPECT_TRUE(first.waitForReport("notified balloon", 5000)) << first.report();

    Probe second(folder, L"second", L"\"" + utf16FromUtf8(kLink) + L"\"", false, 0);
    EXPECT_EQ(second.exitCode(10000), 0);
    EXPECT_FALSE(contains(second.report(), "window")) << second.report();
    EXPECT_TRUE(first.waitForReport("link " + kLink + "\n", 5000)) << first.report();
    // The link closed the stand-in window.
    EXPECT_EQ(first.exitCode(10000), 0);
}

TEST(ProbeProcess, SecondStartsThatOpenTheirOwnWindow)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / L"elsewhere");
    const std::wstring copy = folder / L"elsewhere\\quorvane_windows_probe.exe";
    ASSERT_TRUE(CopyFileW(probePath().c_str(), copy.c_str(), FALSE));

    Probe first(folder, L"first", L"", true, 60000);
    ASSERT_TRUE(first.waitForReport("ready", 20000)) << first.report();
    struct Case {
        const wchar_t* name;
        std::wstring arguments;
        std::wstring executable;
        std::string window;
    };
    const std::wstring link = L"\"" + utf16FromUtf8(kLink) + L"\"";
    const Case cases[] = {
        {L"no-argument", L"", probePath(), "window arguments=0 running=1"},
        {L"two-arguments", link + L" --second", probePath(), "window arguments=2 running=1"},
        {L"invalid-link", L"quorvane://auth/reset-passwords", probePath(), "window arguments=1 running=1"},
        // Another installation folder: another identity, so no running start of its own.
        {L"other-installation", link, copy, "window arguments=1 running=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8FromUtf16(c.name));
        Probe second(folder, c.name, c.arguments, false, 0, c.executable);
        EXPECT_EQ(second.exitCode(20000), 0);
        EXPECT_TRUE(contains(second.report(), c.window)) << second.report();
    }
    EXPECT_FALSE(contains(first.report(), "link ")) << first.report();
}

TEST(ProbeProcess, WithoutAReadyWindowTheLinkFailsAfterThreeSeconds)
{
    TempFolder folder;
    Probe first(folder, L"first", L"", false, 60000);
    ASSERT_TRUE(first.waitForReport("window", 20000)) << first.report();

    const ULONGLONG begin = GetTickCount64();
    Probe second(folder, L"second", L"\"" + utf16FromUtf8(kLink) + L"\"", false, 0);
    EXPECT_EQ(second.exitCode(20000), 1);
    const ULONGLONG elapsed = GetTickCount64() - begin;
    EXPECT_GE(elapsed, 3000u);
    EXPECT_LT(elapsed, 9000u);
    EXPECT_TRUE(contains(second.report(), "error Quorvane account recovery|The open Quorvane application could not "
                                          "accept the password recovery link. Close Quorvane, then open the link "
                                          "again.\n"))
        << second.report();
    EXPECT_FALSE(contains(second.report(), "window")) << second.report();
}

TEST(ProbeProcess, StartFailsWhereTheDataFolderCannotBeMade)
{
    TempFolder folder;
    ASSERT_TRUE(writeFile(folder / L"a-file", "x"));
    ScopedVariable data(L"QUORVANE_DATA_FOLDER", (folder / L"a-file\\data").c_str());
    const std::wstring report = folder / L"report.txt";
    ScopedVariable reportTo(L"QUORVANE_PROBE_REPORT", report.c_str());
    std::wstring commandLine = L"\"" + probePath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(probePath().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, 20000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(contains(readAll(report), "error Quorvane startup failed|Quorvane could not create or write its data "
                                          "folder."))
        << readAll(report);
}

TEST(ProbeProcess, ExecutableResources)
{
    HMODULE module = LoadLibraryExW(probePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module);
    EXPECT_TRUE(FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON));
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_TRUE(manifest);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_TRUE(contains(text, part)) << part;
    FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(probePath().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::string block(size, '\0');
    ASSERT_TRUE(GetFileVersionInfoW(probePath().c_str(), 0, size, block.data()));
    auto field = [&block](const wchar_t* name) {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
            return std::string("<missing>");
        return utf8FromUtf16(value);
    };
    EXPECT_EQ(field(L"FileDescription"), "Quorvane");
    EXPECT_EQ(field(L"ProductName"), "quorvane");
    EXPECT_EQ(field(L"InternalName"), "quorvane");
    EXPECT_EQ(field(L"ProductVersion"), QUORVANE_VERSION);
    EXPECT_EQ(field(L"FileVersion"), QUORVANE_VERSION);
}
