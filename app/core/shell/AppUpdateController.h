#pragma once

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
// moc cannot read the enumeration macros.
#ifndef Q_MOC_RUN
#include "core/shell/AppUpdateTypes.h"
#endif
#include "core/shell/UpdateCancelToken.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class InstallerService;
class ReleaseFeed;

// The self-update state of the application: the release on offer, the download, the verified
// installer and its launch. One per application; the update banner and the update dialog watch
// it.
class AppUpdateController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds defaultCheckInterval{6 * 60 * 60};
    static constexpr std::chrono::seconds resumeCheckInterval{900};

    // `platform`: "windows", "macos" or "linux" check for updates; other platforms never do.
    AppUpdateController(std::shared_ptr<ReleaseFeed> feed, std::shared_ptr<InstallerService> installer, Clock& clock,
                        QString platform = currentPlatform(), QObject* parent = nullptr);
    ~AppUpdateController() override;

    static QString currentPlatform();

    const AppUpdateState& state() const { return m_state; }
    bool isDisposed() const { return m_disposed; }

    // Reads the feed unless a check runs, an installer is being fetched or started (or is
    // there), or the last check started less than `minimumInterval` ago. A newer version than
    // the one on offer replaces it; the same version changes nothing.
    QCoro::Task<void> checkForUpdates(std::chrono::seconds minimumInterval = defaultCheckInterval);

    QCoro::Task<void> startDownload();
    void cancelDownload();
    QCoro::Task<void> install(bool reopen = false);

    // The banner's "Later": hides the banner for this version (not while downloading or
    // installing).
    void dismissBanner();

    // Drops every later result and cancels a running download and installation.
    void dispose();

signals:
    void stateChanged(const quorvane::AppUpdateState& state);

private:
    void publish(AppUpdateState state);
    bool isBusy() const;

    std::shared_ptr<ReleaseFeed> m_feed;
    std::shared_ptr<InstallerService> m_installer;
    Clock& m_clock;
    QString m_platform;
    AppUpdateState m_state;
    std::optional<Instant> m_lastCheckStarted;
    bool m_checking = false;
    bool m_disposed = false;
    std::shared_ptr<UpdateCancelToken> m_download;
    std::shared_ptr<UpdateCancelToken> m_installation;
    AsyncGuard m_guard;
};

} // namespace quorvane
