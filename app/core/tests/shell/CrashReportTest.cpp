#include "core/runtime/CrashReportFolder.h"
#include "core/runtime/CrashReporter.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

constexpr char plantedSecret[] = "PLANTED-7f3a9c";

struct ChildRun {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QString output;
};

// Runs the crashing helper beside this test with `mode`, reports going to `folder`.
ChildRun runChild(const QString& folder, const QString& mode)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/core_crash_child"));
    child.setArguments({folder, mode, QString::fromLatin1(plantedSecret)});
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start();
    EXPECT_TRUE(child.waitForFinished(60000)) << child.errorString().toStdString();
    return {child.exitStatus(), child.exitCode(), QString::fromLocal8Bit(child.readAll())};
}

// The line of the helper's source that the `// crash: <mode>` comment ends.
int markedLine(const QString& mode)
{
    QFile source(quorvane::testing::sourceDir() + QStringLiteral("/app/core/tests/shell/CrashChild.cpp"));
    if (!source.open(QIODevice::ReadOnly))
        return -1;
    const QStringList lines = QString::fromUtf8(source.readAll()).split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].endsWith(QStringLiteral("// crash: ") + mode))
            return i + 1;
    }
    return -1;
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct CrashCase {
    const char* mode;
    int signal;
    const char* signalLine;
    const char* function;
};

} // namespace

// Each kind of crash leaves one report; the next start gives its frames files and lines. It holds
// the version, the signal, the crashing function with its file and line and the route last shown,
// and none of the values the process held (the path's id, the query, the exception's message).
TEST(CrashReport, EachCrashLeavesOneReportWithItsStackAndNoValues)
{
    if (!CrashReporter::supported())
        GTEST_SKIP() << "under AddressSanitizer the sanitizer reports crashes";
    const CrashCase cases[] = {
        {"null-write", SIGSEGV, "Signal: SIGSEGV (invalid memory access)", "crashByNullWrite()"},
        {"abort", SIGABRT, "Signal: SIGABRT (abort)", "crashByAbort()"},
        {"throw", SIGABRT, "Signal: std::terminate (uncaught exception)", "crashByThrow("},
    };
    for (const CrashCase& crash : cases) {
        SCOPED_TRACE(crash.mode);
        quorvane::testing::TempDir temp;
        const QString folder = temp.path() + QStringLiteral("/data/crash-reports");
        const ChildRun run = runChild(folder, QString::fromLatin1(crash.mode));
        // The process still ends with its signal.
        EXPECT_EQ(run.status, QProcess::CrashExit) << run.output.toStdString();
        EXPECT_EQ(run.exitCode, crash.signal);

        const QStringList raw = QDir(folder).entryList({QStringLiteral("*.new")}, QDir::Files);
        ASSERT_EQ(raw.size(), 1) << run.output.toStdString();
        EXPECT_FALSE(readAll(folder + u'/' + raw.first()).contains(QLatin1String(plantedSecret)));

        const CrashReportFolder reports(folder);
        const QStringList found = reports.unannouncedReports();
        ASSERT_EQ(found.size(), 1);
        EXPECT_TRUE(found.first().endsWith(raw.first().chopped(4) + QStringLiteral(".txt")));
        const QString report = readAll(found.first());
        SCOPED_TRACE(report.toStdString());
        EXPECT_TRUE(report.startsWith(QStringLiteral("Quorvane crash report\nVersion: " QUORVANE_APP_VERSION "\n")));
        EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("\nTime \\(UTC\\): \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\n"))));
        EXPECT_TRUE(report.contains(QLatin1String(crash.signalLine)));
        EXPECT_TRUE(report.contains(QStringLiteral("\nThread: main\n")));
        EXPECT_TRUE(report.contains(QStringLiteral("\nLast navigation: /transport/fleet/trucks/:id\n")));
        const QRegularExpression frame(QStringLiteral("\n#\\d+ [^\n]*%1[^\n]* at [^ \n]*/CrashChild\\.cpp:%2 ")
                                           .arg(QRegularExpression::escape(QLatin1String(crash.function)))
                                           .arg(markedLine(QLatin1String(crash.mode))));
        EXPECT_TRUE(report.contains(frame));
        EXPECT_FALSE(report.contains(QLatin1String(plantedSecret)));
        if (crash.mode == std::string("throw")) {
            EXPECT_TRUE(report.contains(QStringLiteral("\nException type: std::runtime_error\n")));
        }

        // Once announced, the report is not offered again; it stays in the folder.
        reports.markAnnounced(found);
        EXPECT_TRUE(reports.unannouncedReports().isEmpty());
        EXPECT_TRUE(QFile::exists(found.first()));
    }
}

// A run that ends normally writes nothing, not even the folder; the next start finds nothing.
TEST(CrashReport, ANormalRunWritesNothing)
{
    quorvane::testing::TempDir temp;
    const QString folder = temp.path() + QStringLiteral("/data/crash-reports");
    const ChildRun run = runChild(folder, QStringLiteral("normal"));
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, CrashReporter::supported() ? 0 : 3) << run.output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp.path() + QStringLiteral("/data")));
    EXPECT_TRUE(CrashReportFolder(folder).unannouncedReports().isEmpty());
}

// A frame whose module was replaced since the crash keeps its raw form instead of naming another
// build's lines; a line that is no frame is kept as it is.
TEST(CrashReport, ResolvingKeepsWhatItCannotName)
{
    const QString raw = QStringLiteral("Quorvane crash report\nStack:\n"
                                       "#0 0x00007f0000001000 pc offset=0x1000 inode=1 in %1\n"
                                       "#1 0x00007f0000002000 ret\n")
                            .arg(QCoreApplication::applicationFilePath());
    EXPECT_EQ(resolveCrashReport(raw), raw);
}
