/*
 * Tests the update path in three layers: InstallerService validates, downloads, verifies and
 * launches an installer, AppUpdateController leads it through its phases, and UpdateDialogContent
 * turns a state into what the dialog shows. UpdateFixture joins the service to a local HTTP
 * server, a manual clock, a temporary folder and a fake launcher; ControllerFixture adds the feed
 * and the controller. The release record takes size and digest from kInstaller, so a test provokes
 * a failure by serving something else. Besides the reported failure, the tests look at the folders
 * on disk, the requests made and the launcher's starts.
 */
#include "UpdateTestSupport.h"

#include "core/shell/AppUpdateController.h"
#include "core/shell/InstallerService.h"
#include "core/shell/UpdateDialogModel.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;
using namespace std::chrono_literals;

namespace {

// 19 bytes repeated 3000 times, 57000 in all.
const QByteArray kInstaller = QByteArray("MZ installer bytes ").repeated(3000);

// A release host with an installer on it, a temporary update folder and a fake launcher.
struct UpdateFixture {
    // Members are initialised in the order of declaration. The service is built from the server's
    // address, the clock, the launcher and the temporary folder, so it has to stay last.
    FakeHttpServer server;
    ManualClock clock;
    TempDir temp;
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::shared_ptr<InstallerService> service;

    // Without an argument the release host is the fixture's own server; a test with another server
    // passes that one's address. The parameter hides the method of the same name, hence
    // this->origin().
    explicit UpdateFixture(const QString& origin = {})
        : service(std::make_shared<InstallerService>(ReleaseHost(origin.isEmpty() ? this->origin() : origin), clock,
                                                     launcher, temp.filePath("updates")))
    {
    }
    QString origin() const { return server.baseUrl().toString(); }
    QString path() const { return QStringLiteral("/releases/windows/2.0.0/QuorvaneSetup.exe"); }

    // Valid as it stands for the fixture's server. Other bytes change digest and size together;
    // another host changes only the start of the address, whose last part must stay equal to
    // installerName.
    ReleaseInfo release(const QByteArray& bytes = kInstaller, const QString& host = {}) const
    {
        ReleaseInfo r;
        r.version = QStringLiteral("2.0.0");
        r.downloadUrl = (host.isEmpty() ? origin() : host) + path();
        r.sha256 = sha256Hex(bytes);
        r.size = bytes.size();
        r.installerName = QStringLiteral("QuorvaneSetup.exe");
        return r;
    }
    void serve(HttpAnswer answer) { server.on("GET", path(), std::move(answer)); }

    QStringList downloadFolders() const
    {
        // Also empty when the update folder itself does not exist, so the check holds for
        // downloads refused before anything was created.
        return QDir(service->updateFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // The download's failure, or none when it succeeded.
    std::optional<AppUpdateFailure> downloadFailure(const ReleaseInfo& r, std::shared_ptr<UpdateCancelToken> token = {})
    {
        try {
            // A fresh token takes the place of a missing one, and no progress callback is passed.
            // Only AppUpdateException becomes a value; other exceptions fail the test.
            runTask(service->download(r, token ? token : std::make_shared<UpdateCancelToken>(), {}));
            return std::nullopt;
        } catch (const AppUpdateException& e) {
            return e.failure();
        }
    }
};

} // namespace

TEST(InstallerService, ValidatesTheReleaseBeforeAnything)
{
    UpdateFixture f;
    struct Case {
        const char* label;
        std::function<void(ReleaseInfo&)> change;
    };
    // Each case breaks one thing in a valid record. The false digest has the 64 characters of a
    // SHA-256 in hexadecimal, so only its letters are wrong. The size limit is 512 × 1024 × 1024 =
    // 536870912 bytes, and the case lies one byte above it.
    const Case cases[] = {
        {"address on another host", [&](ReleaseInfo& r) { r.downloadUrl = "http://localhost:1" + f.path(); }},
        {"address with a query", [](ReleaseInfo& r) { r.downloadUrl += "?a=1"; }},
        {"no digest", [](ReleaseInfo& r) { r.sha256.clear(); }},
        {"no name", [](ReleaseInfo& r) { r.installerName.clear(); }},
        {"version not three numbers", [](ReleaseInfo& r) { r.version = "2.0"; }},
        {"name not an exe", [](ReleaseInfo& r) { r.installerName = "QuorvaneSetup.msi"; }},
        {"path of another name", [](ReleaseInfo& r) { r.installerName = "Other.exe"; }},
        {"digest not hexadecimal", [](ReleaseInfo& r) { r.sha256 = QString(64, u'z'); }},
        {"size zero", [](ReleaseInfo& r) { r.size = 0; }},
        {"size above 512 MiB", [](ReleaseInfo& r) { r.size = 536870913; }},
    };
    // The unchanged record has to pass first; otherwise the cases could fail for a reason they all
    // share.
    EXPECT_NO_THROW(f.service->validateRelease(f.release()));
    for (const Case& c : cases) {
        ReleaseInfo r = f.release();
        c.change(r);
        EXPECT_EQ(f.downloadFailure(r), AppUpdateFailure::integrity) << c.label;
    }
    // Neither a request nor a folder: validation comes before both network and disk.
    EXPECT_TRUE(f.server.requests().isEmpty());
    EXPECT_TRUE(f.downloadFolders().isEmpty());
}

TEST(InstallerService, DownloadsAndVerifiesIntoAFolderOfItsOwn)
{
    UpdateFixture f;
    f.serve(HttpAnswer::bytes(kInstaller));
    QList<std::pair<qint64, qint64>> progress;
    const DownloadedInstaller installer = runTask(f.service->download(
        f.release(), std::make_shared<UpdateCancelToken>(), [&](qint64 r, qint64 t) { progress.append({r, t}); }));

    const QFileInfo file(installer.filePath);
    EXPECT_EQ(file.fileName(), "QuorvaneSetup.exe");
    EXPECT_TRUE(file.absolutePath().startsWith(f.service->updateFolder() + "/windows-"));
    EXPECT_TRUE(f.service->ownFolders().contains(file.absolutePath()));
    QFile content(installer.filePath);
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll(), kInstaller);
    EXPECT_FALSE(QFile::exists(file.absolutePath() + "/installer.part"));
    // How many reports come in between depends on how the data arrives, so only the ends are
    // fixed: 0 of 57000 first, 57000 of 57000 last.
    ASSERT_GE(progress.size(), 2);
    EXPECT_EQ(progress.first(), std::make_pair(qint64(0), qint64(kInstaller.size())));
    EXPECT_EQ(progress.last(), std::make_pair(qint64(kInstaller.size()), qint64(kInstaller.size())));
    EXPECT_EQ(f.server.lastRequest().header("Accept"), "application/octet-stream");

    // Discard removes only folders of this process.
    f.service->discard(DownloadedInstaller{f.temp.write("elsewhere/QuorvaneSetup.exe", "x"), installer.release});
    // The release in that record is genuine, but the service did not create the folder, so the
    // file has to survive.
    EXPECT_TRUE(f.temp.exists("elsewhere/QuorvaneSetup.exe"));
    f.service->discard(installer);
    EXPECT_FALSE(QFileInfo::exists(file.absolutePath()));
    EXPECT_TRUE(f.service->ownFolders().isEmpty());
}

// Every disagreement with the feed, and the failures of the transfer; nothing of a failed
// download stays on disk.
TEST(InstallerService, FailedDownloadsLeaveNothingBehind)
{
    struct Case {
        const char* label;
        std::function<void(UpdateFixture&)> script;
        AppUpdateFailure failure;
    };
    QByteArray corrupted = kInstaller;
    // Position 100 is 5 places into a repeat (100 = 5 × 19 + 5), where an "s" becomes "X". The
    // length stays 57000, so only the digest can reveal the change.
    corrupted[100] = 'X';
    // An answer that arrives but disagrees with the record is an integrity failure, and so is a
    // 404. A transfer that breaks off, or a redirect that leaves the release host, is a download
    // failure.
    const Case cases[] = {
        {"declared length differs", [](UpdateFixture& f) {
             // The header announces 56999 bytes while the record says 57000.
             f.serve(HttpAnswer::bytes(kInstaller).withHeader("Content-Length", QByteArray::number(kInstaller.size() - 1)));
         }, AppUpdateFailure::integrity},
        {"status other than 200", [](UpdateFixture& f) { f.serve(HttpAnswer::text(kInstaller, 203)); }, AppUpdateFailure::integrity},
        {"not found", [](UpdateFixture& f) { f.serve(HttpAnswer::empty(404)); }, AppUpdateFailure::integrity},
        {"wrong digest", [=](UpdateFixture& f) { f.serve(HttpAnswer::bytes(corrupted)); }, AppUpdateFailure::integrity},
        {"redirect to another host", [](UpdateFixture& f) {
             // Port and path stay the same, so the host name is what makes the target foreign.
             f.serve(HttpAnswer::redirect(QStringLiteral("http://localhost:%1%2").arg(f.server.port()).arg(f.path())));
         }, AppUpdateFailure::download},
        {"connection closed", [](UpdateFixture& f) { f.serve(HttpAnswer::closeConnection()); }, AppUpdateFailure::download},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so that a folder left behind is counted against the case
        // that left it.
        UpdateFixture f;
        c.script(f);
        EXPECT_EQ(f.downloadFailure(f.release()), c.failure) << c.label;
        EXPECT_TRUE(f.downloadFolders().isEmpty()) << c.label;
        EXPECT_TRUE(f.service->ownFolders().isEmpty()) << c.label;
    }

    // A redirect within the release host is followed.
    UpdateFixture f;
    // This path does not end in the installer's name: that rule holds for the address in the
    // release, not for where a redirect leads.
    f.server.on("GET", "/latest", HttpAnswer::bytes(kInstaller));
    f.serve(HttpAnswer::redirect("/latest", 302));
    EXPECT_EQ(f.downloadFailure(f.release()), std::nullopt);
}

TEST(InstallerService, BodyLongerOrShorterThanDeclaredSize)
{
    // Sends 57001 and then 56999 bytes against a record of 57000.
    for (const qsizetype extra : {1, -1}) {
        const QByteArray body = extra > 0 ? kInstaller + 'X' : kInstaller.left(kInstaller.size() - 1);
        // The end of the connection marks the end of the body, so the service has to count the
        // bytes it receives.
        RawHttpServer raw(RawHttpServer::closeDelimited(body));
        // Both the service and the record must name this server. With only one of them changed,
        // validation would refuse the address with the same integrity failure, and the test would
        // pass without a transfer.
        UpdateFixture f(raw.origin());
        EXPECT_EQ(f.downloadFailure(f.release(kInstaller, raw.origin())), AppUpdateFailure::integrity) << extra;
        EXPECT_TRUE(f.downloadFolders().isEmpty());
    }
}

TEST(InstallerService, CancelAndTimeLimits)
{
    {
        UpdateFixture f;
        f.serve(HttpAnswer::bytes(kInstaller).after(60s));
        auto token = std::make_shared<UpdateCancelToken>();
        auto task = f.service->download(f.release(), token, {});
        // Cancelling is only a test of a running download once the request has reached the server.
        // The folder already exists at this point, before any answer.
        ASSERT_TRUE(f.server.waitForRequests(1));
        EXPECT_EQ(f.downloadFolders().size(), 1);
        token->cancel();
        // EXPECT_THROW looks at the type alone, so the inner handler checks the reason and throws
        // the exception on.
        EXPECT_THROW(
            {
                try {
                    // The 2 s are far below the server's 60 s: the cancellation has to end the
                    // task, not the answer.
                    runTask(std::move(task), 2s);
                } catch (const AppUpdateException& e) {
                    EXPECT_EQ(e.failure(), AppUpdateFailure::cancelled);
                    throw;
                }
            },
            AppUpdateException);
        EXPECT_TRUE(f.downloadFolders().isEmpty());
    }
    {
        // No response head within 15 s.
        UpdateFixture f;
        f.serve(HttpAnswer::bytes(kInstaller).after(60s));
        auto task = f.service->download(f.release(), std::make_shared<UpdateCancelToken>(), {});
        ASSERT_TRUE(f.server.waitForRequests(1));
        // The limit is pinned from both sides: open at 14999 ms, even after events were processed,
        // and done at 14999 + 1 = 15000 ms.
        f.clock.advance(14999ms);
        QCoreApplication::processEvents();
        EXPECT_FALSE(task.isReady());
        f.clock.advance(1ms);
        ASSERT_TRUE(task.isReady());
        try {
            runTask(std::move(task));
            FAIL() << "expected a failure";
        } catch (const AppUpdateException& e) {
            EXPECT_EQ(e.failure(), AppUpdateFailure::download);
        }
        EXPECT_TRUE(f.downloadFolders().isEmpty());
    }
    // An already cancelled token starts nothing.
    UpdateFixture f;
    auto cancelled = std::make_shared<UpdateCancelToken>();
    cancelled->cancel();
    EXPECT_EQ(f.downloadFailure(f.release(), cancelled), AppUpdateFailure::cancelled);
    EXPECT_TRUE(f.server.requests().isEmpty());
}

TEST(InstallerService, LaunchReverifiesTheFile)
{
    UpdateFixture f;
    f.serve(HttpAnswer::bytes(kInstaller));
    const DownloadedInstaller installer =
        runTask(f.service->download(f.release(), std::make_shared<UpdateCancelToken>(), {}));

    runTask(f.service->launch(installer, std::make_shared<UpdateCancelToken>()));
    ASSERT_EQ(f.launcher->started.size(), 1);
    EXPECT_EQ(f.launcher->started[0].first, installer.filePath);
    EXPECT_EQ(f.launcher->started[0].second,
              (QStringList{"/NOCLOSEAPPLICATIONS", "/NOFORCECLOSEAPPLICATIONS", "/NORESTART"}));

    // Launches once and returns the reason of the failure, or nothing on success.
    auto failureOf = [&](const DownloadedInstaller& i, std::shared_ptr<UpdateCancelToken> token = {}) {
        try {
            runTask(f.service->launch(i, token ? token : std::make_shared<UpdateCancelToken>()));
            return std::optional<AppUpdateFailure>();
        } catch (const AppUpdateException& e) {
            return std::optional(e.failure());
        }
    };
    auto cancelled = std::make_shared<UpdateCancelToken>();
    cancelled->cancel();
    EXPECT_EQ(failureOf(installer, cancelled), AppUpdateFailure::cancelled);
    f.launcher->fail = true;
    EXPECT_EQ(failureOf(installer), AppUpdateFailure::install);
    f.launcher->fail = false;

    // The same length with other bytes, then a missing file.
    QFile file(installer.filePath);
    // ReadWrite keeps the content, whereas WriteOnly would cut the file to nothing. One byte at
    // position 10 changes from "e" to "Y" and the length stays, so the launch has to check the
    // digest again.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(10);
    file.write("Y");
    file.close();
    EXPECT_EQ(failureOf(installer), AppUpdateFailure::integrity);
    QFile::remove(installer.filePath);
    EXPECT_EQ(failureOf(installer), AppUpdateFailure::integrity);
    // Still the one start from above: the cancelled, failed and refused launches added none.
    EXPECT_EQ(f.launcher->started.size(), 1);

    // Where the platform has no installer, the launch reports the update as unsupported.
    InstallerService unsupported(ReleaseHost(f.origin()), f.clock, std::make_shared<UnavailableInstallerLauncher>(),
                                 f.temp.filePath("other"));
    f.serve(HttpAnswer::bytes(kInstaller));
    // The download works here as elsewhere; the missing platform support shows only at the launch.
    const auto other = runTask(unsupported.download(f.release(), std::make_shared<UpdateCancelToken>(), {}));
    try {
        runTask(unsupported.launch(other, std::make_shared<UpdateCancelToken>()));
        FAIL() << "expected a failure";
    } catch (const AppUpdateException& e) {
        EXPECT_EQ(e.failure(), AppUpdateFailure::unsupported);
    }
}

namespace {

struct ControllerFixture : UpdateFixture {
    std::shared_ptr<FakeFeed> feed = std::make_shared<FakeFeed>();
    // Declared after the feed and built from the base's service and clock, so it is destroyed
    // before them.
    AppUpdateController controller{feed, service, clock, QStringLiteral("linux")};

    void offer(const QString& version = QStringLiteral("2.0.0"))
    {
        ReleaseInfo r = release();
        // Address, digest and size remain those of 2.0.0. That is enough here, since a test that
        // offers another version only checks for it and does not download it.
        r.version = version;
        feed->next = r;
    }
    void check(std::chrono::seconds interval = AppUpdateController::defaultCheckInterval)
    {
        runTask(controller.checkForUpdates(interval));
    }
    const AppUpdateState& state() const { return controller.state(); }
};

} // namespace

// Checks come at 0, 10 and 20 minutes, again at 20 minutes with the longer periodic interval, and
// 6 hours after that. The feed is asked at 0, at 20 and at the last one, so its count goes 1, 1,
// 2, 2, 3.
TEST(AppUpdateController, ChecksAtMostAsOftenAsAllowed)
{
    ControllerFixture f;
    f.offer();
    f.check();
    EXPECT_EQ(f.feed->calls, 1);
    ASSERT_TRUE(f.state().release);
    EXPECT_EQ(f.state().phase, AppUpdatePhase::available);

    f.clock.advance(10min);
    f.check(AppUpdateController::resumeCheckInterval); // a resume 10 minutes later
    EXPECT_EQ(f.feed->calls, 1);
    f.clock.advance(10min);
    f.check(AppUpdateController::resumeCheckInterval); // 20 minutes after the last check
    EXPECT_EQ(f.feed->calls, 2);
    f.check(); // the periodic check within 6 hours
    EXPECT_EQ(f.feed->calls, 2);
    f.clock.advance(6h);
    f.check();
    EXPECT_EQ(f.feed->calls, 3);

    // This controller has not checked before, so no interval can hold it back; its platform name
    // is what keeps the feed from being asked.
    AppUpdateController other(f.feed, f.service, f.clock, QStringLiteral("android"));
    runTask(other.checkForUpdates());
    EXPECT_EQ(f.feed->calls, 3);
}

TEST(AppUpdateController, LaterHoldsUntilAnotherVersionAppears)
{
    ControllerFixture f;
    f.offer("2.0.0");
    f.check();
    f.controller.dismissBanner();
    EXPECT_TRUE(f.state().dismissed);

    // Longer than the 6 hours between periodic checks, so this check does reach the feed and the
    // dismissal has to outlast its answer.
    f.clock.advance(7h);
    f.check();
    EXPECT_TRUE(f.state().dismissed); // the same version changes nothing

    f.offer("2.0.1");
    f.clock.advance(7h);
    f.check();
    EXPECT_FALSE(f.state().dismissed);
    EXPECT_EQ(f.state().release->version, "2.0.1");
}

TEST(AppUpdateController, DownloadInstallAndReopen)
{
    ControllerFixture f;
    f.serve(HttpAnswer::bytes(kInstaller));
    f.offer();
    f.check();
    QList<AppUpdatePhase> phases;
    // The state also changes within a phase, so repeats of the last phase are left out. Connecting
    // after the check keeps the first available out of the list.
    QObject::connect(&f.controller, &AppUpdateController::stateChanged, [&](const AppUpdateState& s) {
        if (phases.isEmpty() || phases.last() != s.phase)
            phases.append(s.phase);
    });

    runTask(f.controller.startDownload());
    ASSERT_EQ(f.state().phase, AppUpdatePhase::ready);
    ASSERT_TRUE(f.state().installer);
    // The progress count returns to zero once the installer is there.
    EXPECT_EQ(f.state().receivedBytes, 0);

    // No feed check while an installer is there.
    f.clock.advance(7h);
    // 7 hours exceed the interval, so it is the ready installer that holds the check back.
    f.check();
    EXPECT_EQ(f.feed->calls, 1);

    runTask(f.controller.install());
    EXPECT_EQ(f.state().phase, AppUpdatePhase::installerOpened);
    runTask(f.controller.install()); // without reopen: nothing
    EXPECT_EQ(f.launcher->started.size(), 1);
    runTask(f.controller.install(true));
    EXPECT_EQ(f.launcher->started.size(), 2);
    EXPECT_EQ(phases, (QList<AppUpdatePhase>{AppUpdatePhase::downloading, AppUpdatePhase::ready,
                                             AppUpdatePhase::installing, AppUpdatePhase::installerOpened,
                                             AppUpdatePhase::installing, AppUpdatePhase::installerOpened}));

    // The file changed on disk: back to available with the integrity failure; the folder is gone.
    const QString folder = QFileInfo(f.state().installer->filePath).absolutePath();
    // The folder was noted first, because the failed installation clears the installer from the
    // state.
    QFile::remove(f.state().installer->filePath);
    runTask(f.controller.install(true));
    EXPECT_EQ(f.state().phase, AppUpdatePhase::available);
    EXPECT_FALSE(f.state().installer);
    EXPECT_EQ(f.state().failure, AppUpdateFailure::integrity);
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The release stays, so the user can download it again.
    EXPECT_TRUE(f.state().release);
}

TEST(AppUpdateController, FailuresAndCancel)
{
    ControllerFixture f;
    f.serve(HttpAnswer::empty(500));
    f.offer();
    f.check();
    runTask(f.controller.startDownload());
    EXPECT_EQ(f.state().phase, AppUpdatePhase::available);
    // The server did answer, so a status of 500 counts as integrity, like the 404 in the service's
    // test.
    EXPECT_EQ(f.state().failure, AppUpdateFailure::integrity);

    f.serve(HttpAnswer::bytes(kInstaller).after(60s));
    auto task = f.controller.startDownload();
    // The phase changes within the call to startDownload, before the task is run. The total is
    // taken from the release record, as the answer is still outstanding.
    EXPECT_EQ(f.state().phase, AppUpdatePhase::downloading);
    EXPECT_EQ(f.state().totalBytes, kInstaller.size());
    f.controller.dismissBanner(); // not while downloading
    EXPECT_FALSE(f.state().dismissed);
    f.controller.cancelDownload();
    runTask(std::move(task));
    EXPECT_EQ(f.state().phase, AppUpdatePhase::available);
    // A cancellation by the user leads back to available without being shown as a failure.
    EXPECT_EQ(f.state().failure, std::nullopt);

    // A launch that fails keeps the verified file for another try.
    f.serve(HttpAnswer::bytes(kInstaller));
    runTask(f.controller.startDownload());
    f.launcher->fail = true;
    runTask(f.controller.install());
    // Compare the changed file in the test above: that one is thrown away and the phase falls back
    // to available, while here the file is still good and only the start failed.
    EXPECT_EQ(f.state().phase, AppUpdatePhase::ready);
    EXPECT_EQ(f.state().failure, AppUpdateFailure::install);
    EXPECT_TRUE(QFileInfo::exists(f.state().installer->filePath));
}

TEST(AppUpdateController, DisposalDropsLateResults)
{
    ControllerFixture f;
    f.serve(HttpAnswer::bytes(kInstaller).after(60s));
    f.offer();
    f.check();
    auto task = f.controller.startDownload();
    // Created after the start, so the change to downloading is not counted and any signal would
    // stem from the disposal or later.
    QSignalSpy spy(&f.controller, &AppUpdateController::stateChanged);
    f.controller.dispose();
    // The task still has to end, and without an exception, although nobody is told of its result.
    // The download's folder goes with it.
    runTask(std::move(task));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(f.downloadFolders().isEmpty());
    runTask(f.controller.startDownload());
    f.check();
    EXPECT_EQ(f.feed->calls, 1);
}

// The content is computed from the state, a flag and the strings alone, so each state is put
// together by hand, without a controller. Later states are copies of earlier ones with the
// differing fields set.
TEST(UpdateDialogContent, ShowsWhatEachStateAllows)
{
    ReleaseInfo release;
    release.version = QStringLiteral("2.0.0");
    release.notes = QStringLiteral("Faster start.");
    DownloadedInstaller installer{QStringLiteral("/tmp/x/QuorvaneSetup.exe"), release};
    const auto& en = AppStrings::english();

    AppUpdateState available;
    available.release = release;
    auto c = UpdateDialogContent::build(available, false, en);
    EXPECT_EQ(c.title, "Update Available");
    EXPECT_EQ(c.firstLine, "Version 2.0.0 is now available.");
    EXPECT_EQ(c.notesHeading, "What's New");
    EXPECT_TRUE(c.showDownload && c.showClose && c.closeEnabled && c.dismissible);
    EXPECT_FALSE(c.showCancel || c.showInstall || c.showReopen || c.showBusy || c.showProgress);

    AppUpdateState downloading = available;
    downloading.phase = AppUpdatePhase::downloading;
    downloading.receivedBytes = 1;
    downloading.totalBytes = 3;
    c = UpdateDialogContent::build(downloading, false, en);
    // 1 of 3 bytes is 33.3 percent, shown as 33%.
    EXPECT_EQ(c.progressText, "Downloading update: 33%");
    EXPECT_TRUE(c.showCancel);
    EXPECT_FALSE(c.showClose || c.showDownload || c.dismissible);
    // Without a known total there is no fraction, while the text still gives 0%.
    downloading.totalBytes = 0;
    c = UpdateDialogContent::build(downloading, false, en);
    EXPECT_EQ(c.progressFraction, std::nullopt);
    EXPECT_EQ(c.progressText, "Downloading update: 0%");

    AppUpdateState ready = available;
    ready.phase = AppUpdatePhase::ready;
    ready.installer = installer;
    ready.failure = AppUpdateFailure::install;
    // With the flag set the title speaks of a required update and Close is missing, so the dialog
    // cannot be put off. The Bulgarian strings show that the texts come from the set passed in.
    c = UpdateDialogContent::build(ready, true, AppStrings::bulgarian());
    EXPECT_EQ(c.title, QString::fromUtf8("Необходима е актуализация"));
    EXPECT_EQ(c.statusLine, QString::fromUtf8("Обновяването е изтеглено и проверено."));
    EXPECT_TRUE(c.adviceLine.startsWith(QString::fromUtf8("След като")));
    EXPECT_TRUE(c.failureLine.startsWith(QString::fromUtf8("Инсталаторът не можа")));
    EXPECT_TRUE(c.showInstall);
    EXPECT_FALSE(c.showClose || c.showDownload);

    AppUpdateState installing = ready;
    installing.phase = AppUpdatePhase::installing;
    installing.failure.reset();
    c = UpdateDialogContent::build(installing, false, en);
    // Close stays visible during the installation but is disabled, unlike the required update
    // above, where it is absent.
    EXPECT_TRUE(c.showBusy && c.showClose);
    EXPECT_FALSE(c.closeEnabled || c.dismissible || c.showInstall);

    AppUpdateState opened = ready;
    opened.phase = AppUpdatePhase::installerOpened;
    // A cancellation is no failure to the user, so it gives no failure line even when the state
    // carries it.
    opened.failure = AppUpdateFailure::cancelled;
    c = UpdateDialogContent::build(opened, false, en);
    EXPECT_TRUE(c.showReopen);
    EXPECT_TRUE(c.statusLine.startsWith("Setup has opened."));
    EXPECT_TRUE(c.failureLine.isEmpty());
}
