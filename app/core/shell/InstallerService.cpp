/*
 * Fetches an installer into a fresh folder, proves it matches the release's size and SHA-256, and
 * later proves it again before starting it. download wraps downloadInto: the inner coroutine does
 * the work and throws, the outer one removes the folder and turns each error into an
 * AppUpdateFailure. A successful download leaves its folder in m_ownFolders, and discard deletes
 * only folders listed there. The caller passes the returned DownloadedInstaller to launch or
 * discard.
 */
#include "core/shell/InstallerService.h"

#include "core/util/PrivateFiles.h"

#include "core/shell/InstallerLauncher.h"
#include "core/shell/ReleaseFeedClient.h"
#include "core/shell/UpdateHttp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <coroutine>

namespace quorvane {

namespace {

// Marked noreturn so that the compiler knows that code after a call is reached only when the check
// passed.
[[noreturn]] void fail(AppUpdateFailure failure)
{
    throw AppUpdateException(failure);
}

// Lets the event loop run between two blocks of a long computation on its thread.
struct EventLoopYield {
    bool await_ready() const noexcept { return false; }
    // A zero-length timer puts the resumption behind events already waiting. The thread must run
    // an event loop, or the coroutine would never continue.
    void await_suspend(std::coroutine_handle<> handle) const { QTimer::singleShot(0, [handle] { handle.resume(); }); }
    void await_resume() const noexcept {}
};

// The file's SHA-256 in lower-case hexadecimal, streamed in blocks.
QCoro::Task<QByteArray> fileDigest(QString path)
{
    QFile file(path);
    // A file that cannot be opened or read cannot be verified, so both cases count as an integrity
    // failure.
    if (!file.open(QIODevice::ReadOnly))
        fail(AppUpdateFailure::integrity);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 sinceYield = 0;
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            fail(AppUpdateFailure::integrity);
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
        sinceYield += read;
        // Blocks are 1 MiB and the pause comes every 16 MiB: with full blocks, a 40 MiB file
        // yields twice, after 16 and 32 MiB, which keeps the thread responsive.
        if (sinceYield >= (16 << 20)) {
            sinceYield = 0;
            co_await EventLoopYield{};
        }
    }
    co_return hash.result().toHex();
}

} // namespace

InstallerService::InstallerService(ReleaseHost host, Clock& clock, std::shared_ptr<InstallerLauncher> launcher,
                                   QString updateFolder)
    : m_host(std::move(host)), m_clock(clock), m_launcher(std::move(launcher)), m_updateFolder(std::move(updateFolder))
{
}

InstallerService::~InstallerService() = default;

const QStringList& InstallerService::installerArguments()
{
    static const QStringList arguments{QStringLiteral("/NOCLOSEAPPLICATIONS"), QStringLiteral("/NOFORCECLOSEAPPLICATIONS"),
                                       QStringLiteral("/NORESTART")};
    return arguments;
}

void InstallerService::validateRelease(const ReleaseInfo& release) const
{
    // The emptiness tests come first and the chain stops at the first failure. The version must be
    // a valid tag without a leading v, and the address must agree with both the version and the
    // installer name.
    const bool valid = !release.sha256.isEmpty() && !release.installerName.isEmpty()
                       && isValidReleaseTag(release.version) && !release.version.startsWith(u'v')
                       && isValidInstallerName(release.installerName)
                       && isValidInstallerUrl(m_host, release.downloadUrl, release.version, release.installerName)
                       && isValidSha256(release.sha256) && isValidInstallerSize(release.size);
    if (!valid)
        fail(AppUpdateFailure::integrity);
}

QCoro::Task<DownloadedInstaller> InstallerService::download(ReleaseInfo release,
                                                            std::shared_ptr<UpdateCancelToken> cancel, Progress progress)
{
    // Checked before anything is created, so these early failures need no clean-up.
    validateRelease(release);
    if (cancel->isCancelled())
        fail(AppUpdateFailure::cancelled);
    // Filled in by downloadInto as soon as the folder exists, so the clean-up below knows what to
    // remove even when the download throws midway.
    QString folder;
    std::optional<AppUpdateFailure> failure;
    try {
        // Tasks are made outside co_await: g++ 12 may destroy temporaries of the awaited
        // expression twice.
        auto inner = downloadInto(release, cancel, progress, folder);
        co_return co_await std::move(inner);
    } catch (const AppUpdateException& e) {
        failure = e.failure();
    } catch (...) {
        // Errors without an update failure of their own, such as a full disk, count as cancelled
        // if the caller had cancelled, and otherwise as a failed download.
        failure = cancel->isCancelled() ? AppUpdateFailure::cancelled : AppUpdateFailure::download;
    }
    // The partial file was closed with the download's frame; nothing of it may stay.
    if (!folder.isEmpty()) {
        QDir(folder).removeRecursively();
        m_ownFolders.remove(folder);
    }
    // Every path to this point went through a catch block, so a failure is set.
    fail(*failure);
}

QCoro::Task<DownloadedInstaller> InstallerService::downloadInto(const ReleaseInfo& release,
                                                                std::shared_ptr<UpdateCancelToken> cancel,
                                                                const Progress& progress, QString& folder)
{
    UpdateHttpClient client;
    // One abort signal joins two causes, the caller's cancellation and the overall limit. The
    // caller's own token is never fired from here, so a time-out is not mistaken for a
    // cancellation.
    auto abort = std::make_shared<UpdateCancelToken>();
    bool overallFired = false;
    // The limit of 900000 ms is 15 minutes for the whole transfer. The callback refers to a local
    // flag, so the timer must be stopped before this frame ends.
    TimerHandle overall = m_clock.startTimer(overallLimit, [abort, &overallFired] {
        overallFired = true;
        abort->cancel();
    });
    const int cancelSubscription = cancel->subscribe([abort] { abort->cancel(); });
    // On every way out: stop the timer, fire the abort signal and close the client.
    const auto finish = qScopeGuard([&] {
        overall.cancel();
        cancel->unsubscribe(cancelSubscription);
        abort->cancel();
        client.close();
    });

    // The installer is started from here: under the shared temporary folder only the user's own
    // closed folder will do, or another local user could swap the file before it starts.
    QString updates = m_updateFolder;
    try {
        if (updates.isEmpty())
            updates = privateTemporaryFolder(QStringLiteral("quorvane-updates"));
    } catch (const PrivateFolderError&) {
        throw StateError(QStringLiteral("Could not create the update folder."));
    }
    if (!QDir().mkpath(updates))
        throw StateError(QStringLiteral("Could not create the update folder."));
    // Qt replaces the X characters with a unique suffix, so downloads do not share a folder.
    QTemporaryDir created(updates + QStringLiteral("/windows-XXXXXX"));
    if (!created.isValid())
        throw StateError(QStringLiteral("Could not create a download folder."));
    // The folder must outlive this function, since the finished installer stays in it. Removal is
    // left to download on failure and to discard later.
    created.setAutoRemove(false);
    folder = created.path();
    m_ownFolders.insert(folder);

    QFile part(folder + QStringLiteral("/installer.part"));
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw StateError(QStringLiteral("Could not open the download file."));

    UpdateHeaders headers;
    headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/octet-stream")});
    const QUrl url(release.downloadUrl, QUrl::StrictMode);
    auto fetch = fetchFollowingUpdateRedirects(client, m_host, url, abort, headers, m_clock, headLimit);
    auto response = co_await std::move(fetch);
    // A missing content length is accepted, because the received bytes are counted below; a stated
    // one must match exactly.
    if (response->status() != 200 || (response->contentLength() && *response->contentLength() != release.size)) {
        response->discard();
        fail(AppUpdateFailure::integrity);
    }

    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (progress)
        progress(0, release.size);
    qint64 received = 0;
    // Each wait for a chunk has its own 30-second limit, so a stalled transfer ends well before
    // the overall one.
    while (auto chunk = co_await response->nextChunk(gapLimit)) {
        if (cancel->isCancelled())
            fail(AppUpdateFailure::cancelled);
        if (overallFired)
            fail(AppUpdateFailure::download);
        received += chunk->size();
        // Tested before writing, so the file never grows past the promised size: with 100 bytes
        // expected and 60 received, a chunk of 50 makes 110 and fails unwritten.
        if (received > release.size)
            fail(AppUpdateFailure::integrity);
        digest.addData(*chunk);
        if (part.write(*chunk) != chunk->size())
            throw StateError(QStringLiteral("Could not write the download file."));
        if (progress)
            progress(received, release.size);
    }
    if (cancel->isCancelled())
        fail(AppUpdateFailure::cancelled);
    // Catches a transfer that ended early as well as wrong content. The expected digest is
    // lower-cased because toHex gives lower-case digits.
    if (received != release.size || digest.result().toHex() != release.sha256.toLower().toLatin1())
        fail(AppUpdateFailure::integrity);
    // Writes are buffered, so a disk error may show only here.
    if (!part.flush())
        throw StateError(QStringLiteral("Could not write the download file."));
    // Closed before renaming, as Windows generally refuses to rename an open file. Only a verified
    // file ever gets the installer's name.
    part.close();
    const QString target = folder + u'/' + release.installerName;
    if (!QFile::rename(part.fileName(), target))
        throw StateError(QStringLiteral("Could not name the installer."));
    co_return DownloadedInstaller{target, release};
}

QCoro::Task<void> InstallerService::launch(DownloadedInstaller installer, std::shared_ptr<UpdateCancelToken> cancel)
{
    try {
        validateRelease(installer.release);
        const QFileInfo info(installer.filePath);
        // These cheap checks come before the digest, so a missing, linked or wrongly sized file is
        // refused without reading it.
        if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() != installer.release.size)
            fail(AppUpdateFailure::integrity);
        auto hashing = fileDigest(installer.filePath);
        const QByteArray digest = co_await std::move(hashing);
        if (digest != installer.release.sha256.toLower().toLatin1())
            fail(AppUpdateFailure::integrity);
        // The last point at which cancelling has an effect, since the process is detached
        // afterwards. Unlike in download, the token may be null here.
        if (cancel && cancel->isCancelled())
            fail(AppUpdateFailure::cancelled);
        m_launcher->startDetached(installer.filePath, installerArguments());
    } catch (const AppUpdateException&) {
        throw;
    } catch (...) {
        // A StateError from the launcher becomes an install failure, while its unsupported failure
        // has passed through the clause above unchanged.
        fail(AppUpdateFailure::install);
    }
}

void InstallerService::discard(const DownloadedInstaller& installer)
{
    const QString folder = QFileInfo(installer.filePath).absolutePath();
    // A path outside this service's own folders is left alone, and so is a folder already
    // discarded, which makes a second call harmless.
    if (!m_ownFolders.contains(folder))
        return;
    QDir dir(folder);
    if (dir.exists())
        dir.removeRecursively();
    m_ownFolders.remove(folder);
}

} // namespace quorvane
