#pragma once

#include <QString>
#include <QStringView>

namespace quorvane {

// Where the user last was, for a crash report: the pattern of the route on screen
// ("/transport/fleet/trucks/:id"), never the values of its path or its query.
class NavigationTrail {
public:
    virtual ~NavigationTrail() = default;
    virtual void noteRoute(QStringView routePattern) = 0;
};

// Writes a plain-text report into a folder when the process crashes: on SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT, and from std::terminate (an uncaught exception). The report holds the
// version, the time in UTC, the signal (for an exception only its type, never its message), the
// thread, the last route noted and the stack as raw frames (module, file offset); the next start
// gives each frame its function, file and line (CrashReportFolder). The process then ends with the
// signal as it would have without the handler. Everything the handler needs is prepared while
// installing it: at the crash it only formats into fixed buffers and makes system calls that are
// safe in a signal handler (open, write, read, mkdir, clock_gettime).
//
// At most one is installed per process; a second one, and any under AddressSanitizer (whose own
// report names the fault better), stays inactive. A normal run writes nothing, not even the
// folder.
class CrashReporter final : public NavigationTrail {
public:
    // `folder`: where reports go, created at the crash when missing; `version`: the release as the
    // report names it.
    CrashReporter(const QString& folder, const QString& version);
    // Puts back the handlers that were there before.
    ~CrashReporter() override;
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Whether this build can report crashes: not under AddressSanitizer.
    static bool supported();
    bool isActive() const { return m_active; }

    // Kept for the report; longer patterns are cut (at 255 bytes).
    void noteRoute(QStringView routePattern) override;

private:
    bool m_active = false;
};

// The folder of the crash reports inside the application's data folder; the application's name
// must be set.
QString crashReportFolderPath();

} // namespace quorvane
