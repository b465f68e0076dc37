// Starts of the probe program as separate processes: the hand-off between two starts of one
// installation and what the start leaves on the machine.
#include "InstallationGuard.h"
#include "TestSupport.h"
#include "WinText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

using namespace quorvane::win;
using namespace quorvane::win::testing;

namespace {

const std::string kLink = "quorvane://auth/reset-password?code=abc";

// The probe is expected in the same folder as the test program; the + 1 keeps the backslash for
// the join.
std::wstring probePath()
{
    std::wstring path = *getExecutablePath();
    path.resize(path.find_last_of(L'\\') + 1);
    return path + L"quorvane_windows_probe.exe";
}

// Binary mode leaves "\r\n" as it was written, which the standard output check relies on. A file
// that does not exist yet reads as empty text, so a report can be polled before the probe has
// created it.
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

// With the defaults a probe sets no ready mark, does not linger and sends no notification; each
// test names only what it changes.
struct ProbeOptions {
    std::wstring arguments; // the command line after the program
    bool ready = false;
    int lingerMs = 0;
    std::wstring executable = probePath();
    bool notify = false;
    std::optional<std::wstring> dataFolder; // else a folder of the test's own
};

// One start of the probe with its own report file, standard output and environment.
class Probe {
public:
    // The child gets a copy of the environment as it stands at CreateProcessW, and the scoped
    // variables are put back when the constructor ends. Several probes can therefore run at once
    // with different settings.
    Probe(const TempFolder& folder, const std::wstring& name, const ProbeOptions& options)
        : m_report(folder / (name + L".txt")), m_output(folder / (name + L".out"))
    {
        ScopedVariable report(L"QUORVANE_PROBE_REPORT", m_report.c_str());
        ScopedVariable readyMark(L"QUORVANE_PROBE_READY", options.ready ? L"1" : nullptr);
        ScopedVariable notification(L"QUORVANE_PROBE_NOTIFY", options.notify ? L"1" : nullptr);
        // The temporary string lives only until the end of this statement, which is enough because
        // ScopedVariable hands the value to Windows inside its constructor.
        ScopedVariable linger(L"QUORVANE_PROBE_LINGER_MS", std::to_wstring(options.lingerMs).c_str());
        ScopedVariable data(L"QUORVANE_DATA_FOLDER", options.dataFolder.value_or(folder / L"data").c_str());
        // The child can write to the file only if the handle is inheritable and CreateProcessW is
        // told to inherit handles; both are set here.
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE output = CreateFileW(m_output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        // The quotes keep a path with spaces in one piece. CreateProcessW may write into the
        // command line, so it gets the string's own buffer, not a constant.
        std::wstring commandLine = L"\"" + options.executable + L"\" " + options.arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(options.executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process)) {
            CloseHandle(process.hThread);
            m_process = process.hProcess;
        }
        // The child has its own inherited handle, so closing this one does not cut off its output.
        CloseHandle(output);
    }
    ~Probe()
    {
        // A probe still lingering is ended here so that it cannot outlive its test and be found as
        // a running start by the next one. The tests declare probes after their TempFolder, so
        // this runs before the folder is removed.
        if (m_process) {
            if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process, 99);
            CloseHandle(m_process);
        }
    }

    bool started() const { return m_process != nullptr; }
    std::string report() const { return readAll(m_report); }
    std::string output() const { return readAll(m_output); }
    bool waitForReport(const std::string& line, DWORD limitMs) const
    {
        const ULONGLONG end = GetTickCount64() + limitMs;
        // The whole report is read again every 20 ms and searched as plain text, so `line` may be
        // just part of a line. The first look comes before the time check, even with a limit of 0.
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
        // A process that was never started also gives -1, because waiting on a null handle fails.
        if (WaitForSingleObject(m_process, limitMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process, &code);
        return long(code);
    }

private:
    std::wstring m_report;
    std::wstring m_output;
    HANDLE m_process = nullptr;
};

} // namespace

TEST(ProbeProcess, SecondStartHandsTheLinkToTheReadyFirst)
{
    TempFolder folder;
    Probe first(folder, L"first", {.ready = true, .lingerMs = 30000, .notify = true});
    ASSERT_TRUE(first.started());
    // The second start must not begin before the mark is set, or it would have to wait for it and
    // might give up.
    ASSERT_TRUE(first.waitForReport("ready", 20000)) << first.report();
    EXPECT_TRUE(contains(first.report(), "window arguments=0 running=0"));
    // No toast runtime under wine: the notification is a tray balloon.
    EXPECT_TRUE(first.waitForReport("notified balloon", 5000)) << first.report();

    Probe second(folder, L"second", {.arguments = L"\"" + utf16FromUtf8(kLink) + L"\""});
    // Exit code 0 without a "window" line means that the second start passed the link on and ended
    // without opening anything.
    EXPECT_EQ(second.exitCode(10000), 0);
    EXPECT_FALSE(contains(second.report(), "window")) << second.report();
    // The line break in the searched text proves that the link ends there, with no stray
    // characters behind it.
    EXPECT_TRUE(first.waitForReport("link " + kLink + "\n", 5000)) << first.report();
    // The link closed the stand-in window.
    EXPECT_EQ(first.exitCode(10000), 0);
}

TEST(ProbeProcess, SecondStartsThatOpenTheirOwnWindow)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / L"elsewhere");
    // Same program and file name, only the folder differs, so a different result can come only
    // from the path.
    const std::wstring copy = folder / L"elsewhere\\quorvane_windows_probe.exe";
    ASSERT_TRUE(CopyFileW(probePath().c_str(), copy.c_str(), FALSE));

    Probe first(folder, L"first", {.ready = true, .lingerMs = 60000});
    ASSERT_TRUE(first.waitForReport("ready", 20000)) << first.report();
    struct Case {
        const wchar_t* name;
        std::wstring arguments;
        std::wstring executable;
        std::string window;
    };
    const std::wstring link = L"\"" + utf16FromUtf8(kLink) + L"\"";
    // The first start is ready throughout, yet none of these is handed over: that takes exactly
    // one argument, a valid link and the same installation. Starts from the same path still see
    // running=1.
    const Case cases[] = {
        {L"no-argument", L"", probePath(), "window arguments=0 running=1"},
        {L"two-arguments", link + L" --second", probePath(), "window arguments=2 running=1"},
        {L"invalid-link", L"quorvane://auth/reset-passwords", probePath(), "window arguments=1 running=1"},
        // Another installation folder: another identity, so no running start of its own.
        {L"other-installation", link, copy, "window arguments=1 running=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8FromUtf16(c.name));
        Probe second(folder, c.name, {.arguments = c.arguments, .executable = c.executable});
        EXPECT_EQ(second.exitCode(20000), 0);
        EXPECT_TRUE(contains(second.report(), c.window)) << second.report();
    }
    // Looked at only after the last of the other starts has ended, so a link handed over by any of
    // them would count.
    EXPECT_FALSE(contains(first.report(), "link ")) << first.report();
}

TEST(ProbeProcess, WithoutAReadyWindowTheLinkFailsAfterThreeSeconds)
{
    TempFolder folder;
    // Without `ready` this probe opens its window but never sets the mark, so the test waits for
    // "window" here, not "ready".
    Probe first(folder, L"first", {.lingerMs = 60000});
    ASSERT_TRUE(first.waitForReport("window", 20000)) << first.report();

    // The measured time includes starting the process, so 3000 ms is a firm lower limit, while the
    // upper one leaves room for a slow machine.
    const ULONGLONG begin = GetTickCount64();
    Probe second(folder, L"second", {.arguments = L"\"" + utf16FromUtf8(kLink) + L"\""});
    EXPECT_EQ(second.exitCode(20000), 1);
    const ULONGLONG elapsed = GetTickCount64() - begin;
    EXPECT_GE(elapsed, 3000u);
    EXPECT_LT(elapsed, 9000u);
    // The report joins title and text with "|". The closing line break makes sure that the message
    // ends where expected.
    EXPECT_TRUE(contains(second.report(), "error Quorvane account recovery|The open Quorvane application could not "
                                          "accept the password recovery link. Close Quorvane, then open the link "
                                          "again.\n"))
        << second.report();
    EXPECT_FALSE(contains(second.report(), "window")) << second.report();
}

TEST(ProbeProcess, StandardOutputAndTheDataFolder)
{
    TempFolder folder;
    Probe started(folder, L"started", {});
    EXPECT_EQ(started.exitCode(20000), 0);
    EXPECT_TRUE(contains(started.output(), "[WindowsRunner] COM initialized as STA.\r\n")) << started.output();
    EXPECT_TRUE(contains(started.report(), "folder=" + utf8FromUtf16(folder / L"data"))) << started.report();

    ASSERT_TRUE(writeFile(folder / L"a-file", "x"));
    // A data folder below a file cannot be created, so the start must end with 1 before any window
    // is reported. Only the beginning of the message is compared here.
    Probe refused(folder, L"refused", {.dataFolder = folder / L"a-file\\data"});
    EXPECT_EQ(refused.exitCode(20000), 1);
    EXPECT_TRUE(contains(refused.report(), "error Quorvane startup failed|Quorvane could not create or write its data "
                                           "folder."))
        << refused.report();
    EXPECT_FALSE(contains(refused.report(), "window")) << refused.report();
}

TEST(ProbeProcess, ExecutableResources)
{
    // Loaded as data only: the resources can be read, but no code of the probe runs.
    HMODULE module = LoadLibraryExW(probePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module);
    // This is the id that the registered DefaultIcon value refers to; the minus sign in ",-101"
    // marks a resource id instead of a position.
    EXPECT_TRUE(FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON));
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_TRUE(manifest);
    // Resource data has no terminating zero of its own, so the length must be passed along.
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
    // The returned pointer leads into `block`, so it needs no freeing but is valid only as long as
    // `block` is. A field that cannot be found reads as "<missing>" and fails the comparison with
    // a clear text.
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
