#pragma once

#include "core/runtime/Clock.h"
#include "core/shell/AppUpdateTypes.h"
#include "core/shell/ReleaseHost.h"
#include "core/shell/UpdateCancelToken.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InstallerLauncher;

// Downloads an offered installer into a folder of its own, verifies its size and SHA-256 digest
// against the feed while it streams to disk, re-verifies it before starting it, and removes what
// failed. Every failure is an AppUpdateException.
class InstallerService {
public:
    using Progress = std::function<void(qint64 received, qint64 total)>;

    static constexpr std::chrono::milliseconds headLimit{15000};
    static constexpr std::chrono::milliseconds gapLimit{30000};
    static constexpr std::chrono::milliseconds overallLimit{900000};

    // `updateFolder`: where the per-download folders go; the user's private "quorvane-updates"
    // folder under the system's temporary folder when empty.
    InstallerService(ReleaseHost host, Clock& clock, std::shared_ptr<InstallerLauncher> launcher,
                     QString updateFolder = {});
    virtual ~InstallerService();

    // The switches the installer is started with: it neither closes nor restarts applications.
    static const QStringList& installerArguments();

    // Throws AppUpdateException(integrity) unless the release names a valid installer on the
    // release host.
    void validateRelease(const ReleaseInfo& release) const;

    virtual QCoro::Task<DownloadedInstaller> download(ReleaseInfo release, std::shared_ptr<UpdateCancelToken> cancel,
                                                      Progress progress);
    // Re-verifies the file (size and digest) and starts it detached.
    virtual QCoro::Task<void> launch(DownloadedInstaller installer, std::shared_ptr<UpdateCancelToken> cancel);
    // Deletes the installer's folder when this process created it.
    virtual void discard(const DownloadedInstaller& installer);

    const QString& updateFolder() const { return m_updateFolder; }
    // The per-download folders this process created and still keeps.
    const QSet<QString>& ownFolders() const { return m_ownFolders; }

private:
    QCoro::Task<DownloadedInstaller> downloadInto(const ReleaseInfo& release, std::shared_ptr<UpdateCancelToken> cancel,
                                                  const Progress& progress, QString& folder);

    ReleaseHost m_host;
    Clock& m_clock;
    std::shared_ptr<InstallerLauncher> m_launcher;
    QString m_updateFolder;
    QSet<QString> m_ownFolders;
};

} // namespace quorvane
