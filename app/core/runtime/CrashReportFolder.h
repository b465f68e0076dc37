#pragma once

#include <QString>
#include <QStringList>

namespace quorvane {

// The crash reports of earlier runs (CrashReporter), at the next start. A report written at the
// crash ("crash-<time>-<process>.new", raw frames) gets its final form here,
// "crash-<time>-<process>.txt", each frame named by function, file and line where the module's
// debugging information has them; it stays unannounced until markAnnounced, which removes the raw
// form.
class CrashReportFolder {
public:
    explicit CrashReportFolder(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // Writes the final form of every report that has none yet; answers the final reports not yet
    // announced, oldest first. Nothing when the folder does not exist.
    QStringList unannouncedReports() const;
    // The reports (as unannouncedReports answered them) are not announced again.
    void markAnnounced(const QStringList& reports) const;

private:
    QString m_path;
};

// The text of a report as the crash wrote it with each raw frame replaced by its function, file and
// line (what the module's debugging information names), and the exception type demangled. A frame
// whose module is gone or was replaced since the crash keeps its raw form.
QString resolveCrashReport(const QString& rawReport);

} // namespace quorvane
