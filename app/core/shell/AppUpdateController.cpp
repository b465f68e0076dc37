/*
 * Runs the self-update as coroutines over one AppUpdateState: a check puts a release on offer, a
 * download turns it into an installer, and an installation launches that file. Each step publishes
 * a whole new state, and its phase decides which step may start next. After a wait, a ticket and
 * m_disposed are tested before members are touched, because the controller may have ended
 * meanwhile. Cancel tokens carry the wish to stop into the running work.
 */
#include "core/shell/AppUpdateController.h"

#include "core/shell/InstallerService.h"
#include "core/shell/ReleaseFeedClient.h"

namespace quorvane {

AppUpdateController::AppUpdateController(std::shared_ptr<ReleaseFeed> feed, std::shared_ptr<InstallerService> installer,
                                         Clock& clock, QString platform, QObject* parent)
    : QObject(parent), m_feed(std::move(feed)), m_installer(std::move(installer)), m_clock(clock),
      m_platform(std::move(platform))
{
}

AppUpdateController::~AppUpdateController()
{
    dispose();
}

QString AppUpdateController::currentPlatform()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QStringLiteral("other");
#endif
}

// The installer test also covers the ready phase, so a newer release cannot replace one whose file
// is already there.
bool AppUpdateController::isBusy() const
{
    return m_state.phase == AppUpdatePhase::downloading || m_state.phase == AppUpdatePhase::installing
           || m_state.phase == AppUpdatePhase::installerOpened || m_state.installer.has_value();
}

QCoro::Task<void> AppUpdateController::checkForUpdates(std::chrono::seconds minimumInterval)
{
    if (m_disposed || m_checking || isBusy())
        co_return;
    if (m_platform != u"windows" && m_platform != u"macos" && m_platform != u"linux")
        co_return;
    const Instant now = m_clock.now();
    if (m_lastCheckStarted
        && now.microsSinceEpoch() - m_lastCheckStarted->microsSinceEpoch()
               < std::chrono::duration_cast<std::chrono::microseconds>(minimumInterval).count())
        co_return;
    // Set before the fetch, so a failed check counts too. With the default of 21600 seconds, a
    // check at 10:00 blocks those until 16:00.
    m_lastCheckStarted = now;
    m_checking = true;

    const auto ticket = m_guard.ticket();
    // The local copy keeps the feed alive during the wait, even if the controller goes.
    auto feed = m_feed;
    std::optional<ReleaseInfo> release;
    try {
        // Tasks are made outside co_await: g++ 12 may destroy temporaries of the awaited
        // expression twice.
        auto fetch = feed->fetchLatest();
        release = co_await std::move(fetch);
    } catch (...) {
        release.reset();
    }
    if (!ticket)
        co_return;
    m_checking = false;
    // Tested again because a download may have started during the wait.
    if (m_disposed || isBusy() || !release)
        co_return;
    // Keeping the state for an equal version also keeps its dismissed flag; a different version
    // starts with a fresh state.
    if (m_state.release && m_state.release->version == release->version)
        co_return;
    AppUpdateState next;
    next.release = std::move(release);
    publish(std::move(next));
}

QCoro::Task<void> AppUpdateController::startDownload()
{
    if (m_disposed || !m_state.release || m_state.phase == AppUpdatePhase::downloading
        || m_state.phase == AppUpdatePhase::installing || m_state.installer)
        co_return;
    auto token = std::make_shared<UpdateCancelToken>();
    m_download = token;
    // Copied because publish() replaces m_state while this release is still needed.
    const ReleaseInfo release = *m_state.release;
    {
        AppUpdateState next;
        next.release = release;
        next.phase = AppUpdatePhase::downloading;
        next.totalBytes = release.size;
        // Published before the wait, so a second call finds the downloading phase and returns.
        publish(std::move(next));
    }

    const auto ticket = m_guard.ticket();
    auto installer = m_installer;
    const auto alive = [this, ticket] { return bool(ticket) && !m_disposed; };
    const InstallerService::Progress onProgress = [this, ticket, release](qint64 received, qint64 total) {
        if (!ticket || m_disposed)
            return;
        AppUpdateState next;
        next.release = release;
        next.phase = AppUpdatePhase::downloading;
        next.receivedBytes = received;
        next.totalBytes = total;
        publish(std::move(next));
    };
    try {
        auto download = installer->download(release, token, onProgress);
        DownloadedInstaller downloaded = co_await std::move(download);
        if (!alive()) {
            // No state will hold the file now, so it is discarded through the local pointer.
            installer->discard(downloaded);
            co_return;
        }
        AppUpdateState next;
        next.release = release;
        next.phase = AppUpdatePhase::ready;
        next.installer = std::move(downloaded);
        publish(std::move(next));
    } catch (const AppUpdateException& e) {
        if (alive()) {
            AppUpdateState next;
            next.release = release;
            next.phase = AppUpdatePhase::available;
            // A cancelled download goes back to available without a failure; another failure is
            // kept in the state. Either way the release stays and can be downloaded again.
            if (e.failure() != AppUpdateFailure::cancelled)
                next.failure = e.failure();
            publish(std::move(next));
        }
    }
    // The comparison leaves a newer download's token in place.
    if (ticket && m_download == token)
        m_download.reset();
}

// Signals only; the phase changes when startDownload() receives the outcome.
void AppUpdateController::cancelDownload()
{
    // The token may be released by the download it ends.
    if (const auto token = m_download)
        token->cancel();
}

QCoro::Task<void> AppUpdateController::install(bool reopen)
{
    if (m_disposed || !m_state.installer)
        co_return;
    // From installerOpened a launch needs `reopen`; from ready it does not.
    if (m_state.phase != AppUpdatePhase::ready && !(m_state.phase == AppUpdatePhase::installerOpened && reopen))
        co_return;
    auto token = std::make_shared<UpdateCancelToken>();
    m_installation = token;
    const DownloadedInstaller downloaded = *m_state.installer;
    const auto release = m_state.release;
    auto stateWith = [&](AppUpdatePhase phase) {
        AppUpdateState next;
        next.release = release;
        next.phase = phase;
        next.installer = downloaded;
        return next;
    };
    publish(stateWith(AppUpdatePhase::installing));

    const auto ticket = m_guard.ticket();
    auto installer = m_installer;
    const auto alive = [this, ticket] { return bool(ticket) && !m_disposed; };
    try {
        auto launch = installer->launch(downloaded, token);
        co_await std::move(launch);
        if (alive())
            publish(stateWith(AppUpdatePhase::installerOpened));
    } catch (const AppUpdateException& e) {
        // A file that fails the integrity check is dropped, so the state returns to available and
        // needs a new download. Other failures return to ready with the file kept for another try.
        if (e.failure() == AppUpdateFailure::integrity) {
            installer->discard(downloaded);
            if (alive()) {
                AppUpdateState next;
                next.release = release;
                next.failure = AppUpdateFailure::integrity;
                publish(std::move(next));
            }
        } else if (alive()) {
            AppUpdateState next = stateWith(AppUpdatePhase::ready);
            next.failure = e.failure();
            publish(std::move(next));
        }
    }
    if (ticket && m_installation == token)
        m_installation.reset();
}

// Keeps the release, so a later check that finds the same version does not show the banner again.
void AppUpdateController::dismissBanner()
{
    if (m_state.phase == AppUpdatePhase::downloading || m_state.phase == AppUpdatePhase::installing)
        return;
    AppUpdateState next = m_state;
    next.receivedBytes = 0;
    next.totalBytes = 0;
    next.dismissed = true;
    publish(std::move(next));
}

void AppUpdateController::dispose()
{
    if (m_disposed)
        return;
    // Set before the tokens are cancelled, so a result that arrives during cancel() is already
    // ignored.
    m_disposed = true;
    if (const auto token = m_download)
        token->cancel();
    if (const auto token = m_installation)
        token->cancel();
}

void AppUpdateController::publish(AppUpdateState state)
{
    // An equal state sends no signal, as when the banner is dismissed twice.
    if (state == m_state)
        return;
    m_state = std::move(state);
    emit stateChanged(m_state);
}

} // namespace quorvane
