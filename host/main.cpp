// The `quorvane` executable: one running start per installation (a second start hands a
// password-recovery link to the first and ends), the main window with the start-up sequence, and
// the host side of the desktop runtime channel.
#include "core/auth/PasswordRecoveryListener.h"
#include "core/runtime/Clock.h"
#include "core/runtime/CrashReportFolder.h"
#include "core/runtime/CrashReporter.h"
#include "core/runtime/InProcessMessenger.h"
#include "BackingStoreWarmUp.h"
#include "HostPlugins.h"
#include "LazyPluginChannel.h"
#include "core/runtime/PreferenceStore.h"
#include "core/runtime/ProcessorPlacement.h"
#include "core/runtime/TaskOutcome.h"
#include "core/shell/AppRouter.h"
#include "FreedesktopNotificationSink.h"
#include "core/shell/DesktopNotifier.h"
#include "core/shell/DesktopRuntime.h"
#include "core/shell/DesktopRuntimeHost.h"
#include "core/shell/LocalSocketRecoveryHandoff.h"
#include "core/shell/RecoveryLink.h"
#include "core/shell/ThemeModeController.h"
#include "core/ui/AppFonts.h"
#include "core/util/SofiaTime.h"
#include "core/ui/PreparedMaterialIcons.h"
#include "core/ui/CrashReportNotice.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/auth/AppLogo.h"
#include "core/ui/auth/LoginPage.h"
#include "core/ui/QtDesktopRuntimeHost.h"
#include "root/AppEntry.h"
#include "root/AppRoot.h"
#include "root/AppServices.h"
#include "root/Appearance.h"
#include "root/Bootstrap.h"
#include "root/BootstrapGate.h"
#include "root/MainWindow.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QEventLoop>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <future>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// With QUORVANE_STARTUP_PROBE set, prints the time from the start of main to the first paint of
// the sign-in screen and ends the program: the start-up measurement.
class StartupProbe : public QObject {
public:
    explicit StartupProbe(const QElapsedTimer& sinceMain) : m_sinceMain(sinceMain) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("loginSignIn")) {
            m_done = true;
            std::printf("startup-first-paint-ms %lld epoch-ms %lld\n", static_cast<long long>(m_sinceMain.elapsed()),
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    const QElapsedTimer& m_sinceMain;
    bool m_done = false;
};

// The links of this installation: the one this start was given, then every one a second start
// hands over.
class HandoffLinkSource : public quorvane::IncomingLinkSource {
public:
    HandoffLinkSource(quorvane::RecoveryLinkHandoff& handoff, std::optional<QString> initial)
        : m_initial(std::move(initial))
    {
        connect(&handoff, &quorvane::RecoveryLinkHandoff::linkReceived, this, &IncomingLinkSource::linkReceived);
    }
    QCoro::Task<std::optional<QString>> initialLink() override { co_return std::exchange(m_initial, std::nullopt); }

private:
    std::optional<QString> m_initial;
};

// The task's value (or its failure, rethrown) once it ended; the event loop runs meanwhile.
template<typename T>
T runToEnd(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<quorvane::TaskOutcome<T>>();
    QEventLoop loop;
    auto driver = quorvane::settle(std::move(task), outcome, [&loop](quorvane::TaskOutcome<T>&) { loop.quit(); });
    if (!outcome->done)
        loop.exec();
    return outcome->take();
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceMain;
    sinceMain.start();
#if defined(__GLIBC__)
    // The heap grows 4 MiB at a time instead of 128 KiB: the start-up's thirty or so extensions of
    // it (each a system call that holds the address space against the page faults of every thread
    // while the window, the fonts' worker and the network start) become three. Up to that much freed
    // memory at the heap's top stays with the process.
    mallopt(M_TOP_PAD, 4 * 1024 * 1024);
#endif
    // fontconfig reads its configuration and the system's fonts, and takes the application's fonts,
    // while the application object is made; the first text needs them. (Their folder is found from
    // the executable's, as the application object finds it.) The time-zone table is read meanwhile
    // too, on a thread of its own: prepareApplication below finds it read (or waits for the read).
    const QString fontDirectory = quorvane::defaultFontDirectory(
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
    quorvane::startFontConfiguration(fontDirectory);
    std::future<void> timeZonesRead = quorvane::startOffThisProcessor([] { quorvane::ensureTimeZonesInitialized(); });
    QApplication application(argc, argv);
    // The fonts load while the window is made and the start-up runs; the gate waits for them
    // before it shows the first text. The same worker then draws the sign-in screen's icons in the
    // theme it opens in, which is known once the preferences are open (below), well before.
    const qreal ratio = application.devicePixelRatio();
    std::promise<quorvane::ThemeBrightness> openingTheme;
    quorvane::startLoadingAppFonts(fontDirectory, [ratio, theme = openingTheme.get_future().share()] {
        try {
            quorvane::prepareMaterialIcons(quorvane::signInScreenIcons(theme.get()), ratio);
        } catch (const std::future_error&) {
            // The start ended before it knew: nothing to draw for.
        }
    });
    QApplication::setDesktopFileName(QStringLiteral("quorvane"));
    // The session bus is connected while the window is made: the stored session's read from the
    // keychain, the desktop notifications and the accessibility bridge wait for it otherwise,
    // and without a bus in the environment the attempt to start one takes milliseconds.
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });

    using namespace quorvane;
    Clock& clock = SystemClock::instance();
    LocalSocketRecoveryHandoff handoff(LocalSocketRecoveryHandoff::identityOfThisExecutable(), clock);
    prepareApplication();
    // A crash from here on leaves a report in the data folder, which the next start announces.
    CrashReporter crashReporter(crashReportFolderPath(),
                                versionLabelText(QCoreApplication::applicationVersion(),
                                                 application.property("buildNumber").toString()));
    const QStringList arguments = QApplication::arguments().mid(1);

    // The sign-in page's logo is read while the fonts load and the window is made.
    startReadingAppLogo();

    std::optional<QString> initialLink;
    if (arguments.size() == 1 && isValidRecoveryLink(arguments.first().toUtf8()))
        initialLink = arguments.first();
    HandoffLinkSource links(handoff, initialLink);

    InProcessMessenger messenger;
    DesktopRuntime runtime(messenger.appSide(), clock);
    HostHooks hooks;
    hooks.links = &links;
    hooks.platformMessenger = &messenger.appSide();
    hooks.requestWindowSetup = [&runtime] { runtime.requestWindowSetup(); };
    hooks.registerRecoveryListener = [&runtime] { return runtime.registerRecoveryListener(); };
    hooks.setUpDesktopNotifications = [&runtime] { return runtime.setUpDesktopNotifications(); };
    hooks.desktopRuntime = &runtime;
    auto preferences = std::make_unique<SettingsPreferenceStore>();
    openingTheme.set_value(effectiveBrightness(storedThemeMode(*preferences), systemPrefersDark()));
    AppServices services(StartupSettings::fromEnvironment(), std::move(preferences), clock, std::move(hooks));
    // Before the window, which may show the crash notice's button until it closes.
    DesktopSystemOpener crashFolderOpener;
    const CrashReportFolder crashReports(crashReportFolderPath());
    MainWindow window(services);
    // The native window (not yet mapped) and its pixel buffer are made while the rest is set up:
    // the display server clears its copy of the buffer meanwhile, instead of while the start-up
    // waits on its first answer from it.
    window.winId();
    const BackingStoreWarmUp warmUp(window);
    QtDesktopRuntimeHost host(&window, &handoff);
    // The HEIC conversion plugin beside the runtime's handler, made on its channel's first call; the
    // window owns it.
    new LazyPluginChannel(messenger.hostSide(), QStringLiteral("morvelix"), createHeicConversionPlugin, &window);
    DesktopRuntimeChannelHandler channel(messenger.hostSide(), host);
    FreedesktopNotificationSink notifications(QStringLiteral("Quorvane"));
    DesktopNotifierChannelHandler notifierChannel(messenger.hostSide(), notifications);

    // Once the application is on screen: the crash report follows its navigation, and the reports
    // of an earlier crash are announced, with the folder opened on request.
    QObject::connect(window.gate(), &BootstrapGate::rootShown, &window,
                     [&crashReporter, &crashReports, &crashFolderOpener](AppRoot* root) {
                         root->result().router->setNavigationTrail(&crashReporter);
                         announceCrashReports(root, crashReports, crashFolderOpener);
                     });

    QObject::connect(&handoff, &RecoveryLinkHandoff::activationRequested, &window, [&host] { host.activateWindow(); });

    StartupProbe probe(sinceMain);
    if (qEnvironmentVariableIsSet("QUORVANE_STARTUP_PROBE"))
        application.installEventFilter(&probe);

    // Whether another start of this installation runs is known before the start-up begins or
    // anything shows.
    const RecoveryLinkHandoff::Guard guard = handoff.acquire();
    if (guard.alreadyRunning) {
        const RecoveryLinkHandoff::Outcome outcome = runToEnd(handoff.forward(arguments, true));
        if (outcome.result == RecoveryLinkHandoff::Result::handedOver) {
            finishLoadingAppFonts();
            return 0;
        }
        if (outcome.result == RecoveryLinkHandoff::Result::failed) {
            std::fprintf(stderr, "%s\n", qPrintable(outcome.error));
            finishLoadingAppFonts();
            return 1;
        }
    }

    // The start-up's first requests (the backend's reachability, the stored session) go out before
    // the window is shown, and are under way while it is mapped and first painted.
    window.gate()->start();
    window.show();
    const int exitCode = QApplication::exec();
    finishLoadingAppFonts();
    // A measured start counts once the areas left for after the first paint loaded too.
    if (qEnvironmentVariableIsSet("QUORVANE_STARTUP_PROBE")) {
        const AppRoot* root = window.gate()->root();
        if (!root || root->result().pendingAreas) {
            std::fprintf(stderr, "The start did not reach the application with its areas.\n");
            return 1;
        }
    }
    return exitCode;
}
