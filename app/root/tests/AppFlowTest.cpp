// The application as a person meets it, against the real local backend: start-up with Try Again,
// registration with the confirmation e-mail from the outbox, sign-in, and a password reset from
// the e-mailed link.
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/auth/AccountSession.h"
#include "core/auth/PasswordRecoveryListener.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/EngineModule.h"
#include "core/runtime/LocalPreferences.h"
#include "core/runtime/PreferenceStore.h"
#include "core/runtime/SignalWait.h"
#include "core/runtime/InProcessMessenger.h"
#include "core/shell/AppRouter.h"
#include "core/shell/DesktopNotifier.h"
#include "core/shell/DesktopRuntime.h"
#include "domain/tests/catalogue/TripStops.h"
#include "messaging/MessagingProviders.h"
#include "messaging/NotificationTapRouter.h"
#include "core/shell/ShellProviders.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/StartupStatusScreen.h"
#include "core/ui/auth/PasswordRecoveryController.h"
#include "core/ui/auth/ResetPasswordPage.h"
#include "core/util/SofiaTime.h"
#include "harness/BackendClient.h"
#include "harness/BackendHarness.h"
#include "core/ui/MapTileSource.h"
#include "domain/workers/AdvancesGate.h"
#include "finance/api/FinanceProviders.h"
#include "core/shell/AppModules.h"
#include "extraction/ExtractionModule.h"
#include "extraction/api/InvoiceDocumentExtractor.h"
#include "fleet/logic/FleetProviders.h"
#include "partners/api/PlacesProviders.h"
#include "partners/PartnersModule.h"
#include "partners/api/ViesProviders.h"
#include "partners/api/PlacesSettings.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "extraction/api/TripDocumentExtractor.h"
#include "work_orders/import/TripOcrImport.h"
#include "root/AppEntry.h"
#include "root/AppModuleList.h"
#include "root/AppResumeTracker.h"
#include "root/AppRoot.h"
#include "root/AppServices.h"
#include "root/Appearance.h"
#include "root/AuthBridge.h"
#include "root/Bootstrap.h"
#include "root/BootstrapGate.h"
#include "root/MainWindow.h"
#include "settings/api/CompanyProfileRepository.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/PictureViews.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "partners/tests/UrlCapture.h"
#include "testing/PdfReadBack.h"
#include "testing/RecordingNotificationSink.h"
#include "testing/RefusedPort.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"
#include "testing/fakes/FakeServices.h"
#include "testing/fakes/FakeTls.h"
#include "testing/ExpectedWarnings.h"

#include <cstring>

#include <QAction>
#include <QBackingStore>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QUrlQuery>
#include <QPainter>
#include <QWindow>

#include <gtest/gtest.h>


using namespace quorvane;
using quorvane::backend::testing::BackendHarness;
using quorvane::testing::followLink;
using quorvane::testing::outboxLink;
using quorvane::testing::isoInstant;
using quorvane::testing::tripStop;

namespace {

template<typename Predicate>
bool eventually(Predicate predicate, int timeoutMs = 15000)
{
    return QTest::qWaitFor(predicate, timeoutMs);
}

template<typename T = QWidget>
T* find(QWidget* root, const char* name)
{
    const auto all = root->findChildren<T*>(QString::fromLatin1(name));
    for (T* w : all) {
        if (w->isVisible())
            return w;
    }
    return nullptr;
}

// The failed screen, with Try Again offered: no attempt runs.
bool failedAndIdle(QWidget* window)
{
    const auto* status = find<StartupStatusScreen>(window, "startupStatusScreen");
    const auto* tryAgain = find<QPushButton>(window, "startupTryAgain");
    return status && status->state() == StartupStatusScreen::State::failed && tryAgain && tryAgain->isEnabled();
}

void click(QWidget* widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void type(QWidget* root, const char* name, const QString& text)
{
    auto* edit = find<QLineEdit>(root, name);
    ASSERT_NE(edit, nullptr) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The application in a window, with its settings in a folder of its own.
struct App {
    App(const QUrl& url, const QString& anonKey, HostHooks hooks = {})
    {
        quorvane::testing::useSettingsFolder(config.path());
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
        StartupSettings settings;
        settings.backendUrl = url;
        settings.anonKey = anonKey;
        services = std::make_unique<AppServices>(settings, std::make_unique<quorvane::testing::MemoryPreferenceStore>(),
                                                 quorvane::testing::systemClock(), std::move(hooks));
        window = std::make_unique<MainWindow>(*services);
        window->show();
        window->gate()->start();
    }
    ~App()
    {
        window.reset();
        services.reset();
    }
    AppRoot* root() const { return window->gate()->root(); }
    AppRouter& router() const { return *root()->result().router; }

    quorvane::testing::TempDir config;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<MainWindow> window;
};

// Pictures of the real screens for a person to look at, in <build>/screenshots.
void keepPicture(QWidget* window, const QString& name)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    if (build.isEmpty())
        return;
    QDir().mkpath(build + QStringLiteral("/screenshots"));
    EXPECT_TRUE(quorvane::testing::untilStill(window)) << name.toStdString();
    window->grab().save(build + QStringLiteral("/screenshots/") + name + QStringLiteral(".png"));
}

// The fade of a theme switch while it runs (it stays, hidden, once it has ended).
QWidget* runningFade(QWidget* w)
{
    QWidget* fade = w->findChild<QWidget*>(QStringLiteral("themeTransition"));
    return fade && fade->isVisible() ? fade : nullptr;
}

// Waits out the fade of a theme switch, so that a picture shows the new look alone.
void settleTheme(QWidget* w)
{
    ASSERT_TRUE(eventually([&] { return runningFade(w) == nullptr; }));
}

// How far the colour of the page area is from the theme's surface colour (its background).
int distanceFromSurface(QWidget* window, QWidget* page, bool dark)
{
    const QImage picture = window->grab().toImage();
    const QPoint corner = page->mapTo(window, QPoint(4, 4));
    const QColor shown = picture.pixelColor(corner * picture.devicePixelRatio());
    const QColor surface = (dark ? buildDarkTheme() : buildLightTheme()).scheme.surface;
    return std::abs(shown.red() - surface.red()) + std::abs(shown.green() - surface.green())
        + std::abs(shown.blue() - surface.blue());
}

} // namespace

TEST(StartupSettings, TheDocumentReadingStandInIsUsedOnlyWhenAskedFor)
{
    const QByteArray saved = qgetenv("QUORVANE_DOCUMENT_EXTRACTION");
    for (const auto& [value, stub] : {std::pair{"fake", true}, std::pair{"hosted", false}, std::pair{"", false}}) {
        qputenv("QUORVANE_DOCUMENT_EXTRACTION", value);
        AppModules modules;
        registerExtractionModule(modules);
        ProviderContainer app(modules.appOverrides(), quorvane::testing::systemClock());
        ProviderContainer account(app, ProviderScope::account, {});
        EXPECT_EQ(account.read(invoiceDocumentExtractorProvider) != nullptr, stub) << value;
        EXPECT_EQ(account.read(tripDocumentExtractorProvider) != nullptr, stub) << value;
    }
    qputenv("QUORVANE_DOCUMENT_EXTRACTION", saved);
}

// Each outside service's host and key come from the environment, read by the area that uses it.
TEST(StartupSettings, EveryOutsideServiceReadsItsHostAndKeyFromTheEnvironment)
{
    const std::vector<std::pair<const char*, const char*>> values{
        {"QUORVANE_VIES_HOST", "http://127.0.0.1:9001"},
        {"QUORVANE_VIES_TIMEOUT_MS", "750"},
        {"QUORVANE_PLACES_HOST", "http://127.0.0.1:9002"},
        {"QUORVANE_PLACES_KEY", "places-key"},
        {"QUORVANE_TILE_HOST", "http://127.0.0.1:9003"},
        {"QUORVANE_REFDATA_URL", "http://127.0.0.1:9004/refdata"},
        {"QUORVANE_EXCHANGE_RATE_HOST", "http://127.0.0.1:9005"},
        {"QUORVANE_PTV_HOST", "http://127.0.0.1:9006"},
        {"QUORVANE_TOMTOM_KEY", "tomtom-key"},
        {"QUORVANE_HERE_HOST", "http://127.0.0.1:9007"},
        {"QUORVANE_TRAFFIC_BAN_SITE", "http://127.0.0.1:9008"},
        {"QUORVANE_ADVANCES_COMPANY_ID", "company-7"},
    };
    std::vector<std::pair<const char*, QByteArray>> saved;
    for (const auto& [name, value] : values) {
        saved.emplace_back(name, qgetenv(name));
        qputenv(name, value);
    }
    {
        ProviderContainer app({}, quorvane::testing::systemClock());
        EXPECT_EQ(app.read(viesSettingsProvider).host, QUrl(QStringLiteral("http://127.0.0.1:9001")));
        EXPECT_EQ(app.read(viesSettingsProvider).timeout, std::chrono::milliseconds(750));
        EXPECT_EQ(app.read(placesSettingsProvider).host, QUrl(QStringLiteral("http://127.0.0.1:9002")));
        EXPECT_EQ(app.read(placesSettingsProvider).key, QStringLiteral("places-key"));
        EXPECT_EQ(app.read(mapTileSettingsProvider).host, QUrl(QStringLiteral("http://127.0.0.1:9003")));
        EXPECT_EQ(app.read(vehicleReferenceDataUrlProvider), QUrl(QStringLiteral("http://127.0.0.1:9004/refdata")));
        EXPECT_EQ(app.read(exchangeRateSettingsProvider).host, QUrl(QStringLiteral("http://127.0.0.1:9005")));
        EXPECT_EQ(app.read(routingServiceSettingsProvider).ptvHost, QUrl(QStringLiteral("http://127.0.0.1:9006")));
        EXPECT_EQ(app.read(routingServiceSettingsProvider).tomTomKey, QStringLiteral("tomtom-key"));
        EXPECT_EQ(app.read(routingServiceSettingsProvider).hereHost, QUrl(QStringLiteral("http://127.0.0.1:9007")));
        EXPECT_EQ(app.read(trafficBanSiteProvider), QUrl(QStringLiteral("http://127.0.0.1:9008")));
        EXPECT_EQ(app.read(advancesCompanyIdProvider), QStringLiteral("company-7"));
    }
    for (const auto& [name, value] : saved)
        qputenv(name, value);
    // Unset, each keeps its built-in default.
    const QByteArray places = qgetenv("QUORVANE_PLACES_HOST");
    qunsetenv("QUORVANE_PLACES_HOST");
    ProviderContainer app({}, quorvane::testing::systemClock());
    EXPECT_EQ(app.read(placesSettingsProvider).host, PlacesSettings{}.host);
    if (!places.isEmpty())
        qputenv("QUORVANE_PLACES_HOST", places);
}

TEST(AppResumeTracker, OnceForEachReturnFromTheBackground)
{
    using L = AppResumeTracker::Lifecycle;
    AppResumeTracker tracker;
    EXPECT_FALSE(tracker.onLifecycleChange(L::inactive));
    EXPECT_FALSE(tracker.onLifecycleChange(L::resumed)); // a focus loss alone does not count
    EXPECT_FALSE(tracker.onLifecycleChange(L::paused));
    EXPECT_FALSE(tracker.onLifecycleChange(L::hidden));
    EXPECT_FALSE(tracker.onLifecycleChange(L::inactive));
    EXPECT_TRUE(tracker.onLifecycleChange(L::resumed));
    EXPECT_FALSE(tracker.onLifecycleChange(L::resumed));
}

TEST(Appearance, TheSystemPreferenceIsNotTheThemeWeApplied)
{
    const bool before = systemPrefersDark();
    QWidget scope;
    applyAppearance(&scope, before ? ThemeBrightness::light : ThemeBrightness::dark, Language::english);
    EXPECT_EQ(systemPrefersDark(), before);
}

// A page on screen re-reads its colours on a switch of theme as it does when it joins the window:
// told of a change of language (the language itself stays).
TEST(Appearance, ASwitchOfThemeTellsThePagesOnScreenAsAPageJoiningTheWindowIsTold)
{
    QWidget scope;
    applyAppearance(&scope, ThemeBrightness::light, Language::english);
    auto* page = new quorvane::testing::LanguageProbe(&scope);
    applyAppearance(&scope, ThemeBrightness::dark, Language::english);
    EXPECT_EQ(page->changes, 1);
    applyAppearance(&scope, ThemeBrightness::dark, Language::english);
    EXPECT_EQ(page->changes, 1) << "the same theme again tells nothing";
    applyAppearance(&scope, ThemeBrightness::light, Language::english);
    EXPECT_EQ(page->changes, 2);
    EXPECT_EQ(AppStrings::of(page).language(), Language::english);
}

TEST(AppEntry, TheRunningReleaseIsKnownAndTheZonesAreLoaded)
{
    prepareApplication();
    EXPECT_TRUE(timeZonesInitialized());
    const QString version = QCoreApplication::applicationVersion();
    const QString build = qApp->property("buildNumber").toString();
    ASSERT_FALSE(version.isEmpty());
    ASSERT_FALSE(build.isEmpty());

    // The diagnostics look the release up from what the entry point set.
    BackendClient client(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon")},
                         buildBackendHttpClient(nullptr, quorvane::testing::systemClock()), quorvane::testing::systemClock());
    AppErrorReporter reporter(quorvane::testing::systemClock());
    quorvane::testing::runTask(configureDiagnostics(reporter, client));
    EXPECT_EQ(reporter.release(), version + u'+' + build);

    // So does the version label of the navigation.
    AppServices services(StartupSettings{}, std::make_unique<quorvane::testing::MemoryPreferenceStore>(),
                         quorvane::testing::systemClock());
    EXPECT_EQ(services.navigation().versionLabel(), QStringLiteral("v") + version + u'+' + build);
}

TEST(AppMessenger, DoesNothingWithoutTheRoot)
{
    AppMessenger messenger;
    EXPECT_FALSE(messenger.navigate);
    messenger.goTo(QStringLiteral("/finance"));
    messenger.show(QStringLiteral("ignored"));
}

TEST(Startup, BackendDownShowsTryAgainThatReusesTheProcessValues)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Start-up failed: the backend did not respond"));
    const quorvane::testing::RefusedPort stopped;
    App app(stopped.url(), QStringLiteral("anon"));
    BootstrapGate* gate = app.window->gate();
    ASSERT_TRUE(eventually([&] { return failedAndIdle(app.window.get()); }));
    auto* title = find<QLabel>(app.window.get(), "startupStatusTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Unable to connect to Quorvane"));
    click(find<QPushButton>(app.window.get(), "startupTryAgain"));
    EXPECT_EQ(gate->attempts(), 2);
    gate->tryAgain(); // ignored while the retry runs
    EXPECT_EQ(gate->attempts(), 2);
    ASSERT_TRUE(eventually([&] { return failedAndIdle(app.window.get()); }));
    EXPECT_EQ(app.services->authStorageCreations(), 1);
    EXPECT_EQ(app.services->monitorCreations(), 1);
    EXPECT_EQ(app.services->clientCreations(), 1);
    EXPECT_EQ(gate->root(), nullptr);
    EXPECT_TRUE(app.window->updatesEnabled()) << "the failed state is painted";
}

TEST(Startup, ARefusedRecoveryHandshakeFailsTheAttemptAndTryAgainRecovers)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Start-up failed: Desktop recovery listener registration failed"));
    BackendHarness& backend = BackendHarness::shared();
    int handshakes = 0;
    HostHooks hooks;
    hooks.registerRecoveryListener = [&handshakes]() -> QCoro::Task<void> {
        if (++handshakes == 1)
            throw std::runtime_error("Desktop recovery listener registration failed: missing handler");
        co_return;
    };
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()), std::move(hooks));
    BootstrapGate* gate = app.window->gate();
    ASSERT_TRUE(eventually([&] { return failedAndIdle(app.window.get()); }));
    click(find<QPushButton>(app.window.get(), "startupTryAgain"));
    ASSERT_TRUE(eventually([&] { return gate->root() != nullptr; }));
    EXPECT_EQ(handshakes, 2);
    EXPECT_EQ(app.services->clientCreations(), 1);
    EXPECT_EQ(app.services->authStorageCreations(), 1);
    EXPECT_EQ(app.services->monitorCreations(), 1);
    EXPECT_TRUE(eventually([&] { return find(app.window.get(), "loginPage") != nullptr; }));

    // The data providers' preference store is the device's one store, not a missing override.
    auto openStore = gate->root()->result().container->read(localPreferenceStoreProvider);
    EXPECT_EQ(quorvane::testing::runTask(openStore()), app.services->sharedPreferences());
}

namespace {
// What the start-up logs, for the tests that read its lines.
QStringList debugLines;
QStringList warningLines;
void keepLogLines(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtDebugMsg)
        debugLines << message;
    else if (type == QtWarningMsg)
        warningLines << message;
}

// The start's lines kept for as long as the application that logs them: the diagnostics hook the
// start installs puts back, when its services go, the handler it found, so the test's handler must
// go after them (declared before them), not while they still live.
class KeptLogLines {
public:
    KeptLogLines()
        : m_previous(qInstallMessageHandler(keepLogLines))
    {
        debugLines.clear();
        warningLines.clear();
    }
    ~KeptLogLines() { qInstallMessageHandler(m_previous); }
    KeptLogLines(const KeptLogLines&) = delete;
    KeptLogLines& operator=(const KeptLogLines&) = delete;

private:
    QtMessageHandler m_previous;
};
} // namespace

// An area whose page needs another area's part does not start without it: the start fails with one
// line that names the missing part, and the window shows the failed start, not a page that breaks
// when it opens.
TEST(Startup, AnAreaWithoutTheAreaItNeedsFailsNamingWhatIsMissing)
{
    BackendHarness& backend = BackendHarness::shared();
    HostHooks hooks;
    // The customers page without the work-order area, which gives it the customer's work orders.
    hooks.registerModules = [](AppModules& modules) { registerPartnersModule(modules); };
    const KeptLogLines kept;
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()), std::move(hooks));
    BootstrapGate* gate = app.window->gate();
    const bool failed = eventually([&] { return failedAndIdle(app.window.get()); });
    ASSERT_TRUE(failed);
    EXPECT_EQ(gate->root(), nullptr);
    const QStringList startLines = warningLines.filter(QStringLiteral("Start-up failed"));
    EXPECT_EQ(startLines, QStringList{QStringLiteral("Start-up failed: Provider should be overridden in the app: customerTripsService")})
        << warningLines.join(u'|').toStdString();
}

TEST(Startup, TheAreasRegisterOnceTheSignInScreenIsPainted)
{
    BackendHarness& backend = BackendHarness::shared();
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
    ASSERT_TRUE(eventually([&] { return app.root() != nullptr; }));
    // The offscreen platform paints a window it showed before only when asked: until then only the
    // shell's own screens are there.
    const RouteTable& routes = *app.root()->result().routes;
    EXPECT_TRUE(app.root()->result().pendingAreas);
    EXPECT_EQ(routes.byPath(u"/people/customers"), nullptr);
    const RouteDefinition* login = routes.byPath(u"/login");
    app.window->repaint();
    ASSERT_TRUE(eventually([&] { return !app.root()->result().pendingAreas; }));
    // Their routes, pages and entries are there before anybody signs in; the shell's stay put.
    const RouteDefinition* customers = routes.byPath(u"/people/customers");
    ASSERT_NE(customers, nullptr);
    EXPECT_NE(app.root()->pages().builderFor(*customers), nullptr);
    EXPECT_EQ(routes.byPath(u"/login"), login);
    EXPECT_FALSE(app.services->navigation().entries().profilePath().isEmpty());
}

TEST(Startup, AreasThatFailAfterTheFirstPaintEndInTheFailedScreen)
{
    struct Case {
        const char* name;
        AreaRegistration registerLater;
        QString logged;
    };
    const Case cases[] = {
        {"the module does not load",
         [](AppModules&) { throw EngineUnavailableError(QStringLiteral("The component quorvane_areas could not be loaded: gone")); },
         QStringLiteral("Start-up failed: The component quorvane_areas could not be loaded: gone")},
        {"an area lacks the area it needs", [](AppModules& modules) { registerPartnersModule(modules); },
         QStringLiteral("Start-up failed: Provider should be overridden in the app: customerTripsService")},
    };
    BackendHarness& backend = BackendHarness::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostHooks hooks;
        hooks.registerLaterModules = c.registerLater;
        const KeptLogLines kept;
        App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()), std::move(hooks));
        const bool failed = eventually([&] { return failedAndIdle(app.window.get()); });
        ASSERT_TRUE(failed);
        EXPECT_EQ(app.window->gate()->root(), nullptr);
        EXPECT_EQ(warningLines.filter(QStringLiteral("Start-up failed")), QStringList{c.logged})
            << warningLines.join(u'|').toStdString();
    }
}

namespace {
// A start whose own link never comes until the test lets the source go. The wait is nextSignal's:
// a queued wake-up on the gate's own `destroyed` dies with the gate, and the listener's start would
// stay suspended for ever, its frames leaked.
class SilentLinkSource : public IncomingLinkSource {
public:
    QCoro::Task<std::optional<QString>> initialLink() override
    {
        asked = true;
        auto released = nextSignal(gate.get(), &QObject::destroyed);
        co_await std::move(released);
        answered = true;
        co_return std::nullopt;
    }
    std::unique_ptr<QObject> gate = std::make_unique<QObject>();
    bool asked = false;
    bool answered = false;
};

// The process values of a start on the manual clock whose own link never comes until the test
// lets `links` go: the recovery listener's start waits for it.
struct HeldStart {
    HeldStart()
    {
        quorvane::testing::useSettingsFolder(config.path());
        BackendHarness& backend = BackendHarness::shared();
        HostHooks hooks;
        hooks.links = &links;
        StartupSettings settings;
        settings.backendUrl = QUrl(backend.baseUrl());
        settings.anonKey = QString::fromLatin1(backend.anonKey());
        services = std::make_unique<AppServices>(settings, std::make_unique<quorvane::testing::MemoryPreferenceStore>(),
                                                 clock, std::move(hooks));
    }
    quorvane::testing::TempDir config;
    quorvane::testing::ManualClock clock;
    SilentLinkSource links;
    std::unique_ptr<AppServices> services;
};
} // namespace

TEST(Startup, AListenerThatDoesNotStartInFiveSecondsIsLoggedWithItsStackAndLeftRunning)
{
    const KeptLogLines kept;
    HeldStart start;
    quorvane::testing::ManualClock& clock = start.clock;
    SilentLinkSource& links = start.links;
    AppServices& services = *start.services;

    auto attempt = bootstrapApp(services);
    ASSERT_TRUE(eventually([&] { return links.asked; }));
    clock.advance(std::chrono::seconds(5));
    const std::unique_ptr<BootstrapResult> result = quorvane::testing::runTask(std::move(attempt));

    ASSERT_NE(result, nullptr);
    const auto line = std::find_if(debugLines.begin(), debugLines.end(),
                                   [](const QString& l) { return l.startsWith(QStringLiteral("TimeoutError")); });
    ASSERT_NE(line, debugLines.end()) << debugLines.join(u'|').toStdString();
    const QStringList parts = line->split(u'\n');
    EXPECT_EQ(parts.first(),
              QStringLiteral("TimeoutError after 5000 ms: The password-recovery listener did not start in time."));
    ASSERT_GE(parts.size(), 2);
    EXPECT_TRUE(parts[1].startsWith(QStringLiteral("#0 "))) << parts[1].toStdString();
    // The listener's start, left running, ends once its source answers.
    links.gate.reset();
    EXPECT_TRUE(eventually([&] { return links.answered; }));
}

// The connecting screen waits a moment: a start that is through before it goes straight to the
// application; a longer one shows it until the root replaces it.
TEST(Startup, TheConnectingScreenShowsOnlyForAStartThatTakesLonger)
{
    HeldStart start;
    quorvane::testing::ManualClock& clock = start.clock;
    SilentLinkSource& links = start.links;
    AppServices& services = *start.services;
    auto window = std::make_unique<MainWindow>(services);
    window->show();
    BootstrapGate* gate = window->gate();
    gate->start();
    ASSERT_TRUE(eventually([&] { return links.asked; }));
    clock.advance(BootstrapGate::connectingScreenDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(window->findChild<StartupStatusScreen*>(), nullptr);
    EXPECT_FALSE(window->updatesEnabled()) << "the shown window paints nothing before its first screen";

    clock.advance(std::chrono::milliseconds(1));
    const auto* status = find<StartupStatusScreen>(window.get(), "startupStatusScreen");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->state(), StartupStatusScreen::State::connecting);
    EXPECT_TRUE(window->updatesEnabled());
    auto* title = find<QLabel>(window.get(), "startupStatusTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Connecting to Quorvane"));
    EXPECT_EQ(find<QPushButton>(window.get(), "startupTryAgain"), nullptr) << "Try Again shows only once a start failed";

    links.gate.reset();
    ASSERT_TRUE(eventually([&] { return gate->root() != nullptr; }));
    EXPECT_EQ(find<StartupStatusScreen>(window.get(), "startupStatusScreen"), nullptr);
    EXPECT_TRUE(eventually([&] { return find(window.get(), "loginPage") != nullptr; }));
    EXPECT_TRUE(eventually([&] { return window->findChild<StartupStatusScreen*>() == nullptr; }));
}

// A start that is through at once paints the sign-in screen first, and no empty window before it.
TEST(Startup, TheWindowsFirstPaintIsTheApplicationOnAQuickStart)
{
    HeldStart start;
    auto window = std::make_unique<MainWindow>(*start.services);
    window->show();
    BootstrapGate* gate = window->gate();
    gate->start();
    EXPECT_FALSE(window->updatesEnabled());
    ASSERT_TRUE(eventually([&] { return start.links.asked; }));
    start.links.gate.reset();
    ASSERT_TRUE(eventually([&] { return gate->root() != nullptr; }));
    EXPECT_EQ(window->findChild<StartupStatusScreen*>(), nullptr) << "no status screen on a quick start";
    EXPECT_TRUE(window->updatesEnabled());
    EXPECT_TRUE(eventually([&] { return find(window.get(), "loginPage") != nullptr; }));
}

TEST(Accounts, RegisterConfirmSignInAndResetThePasswordFromTheEmailedLink)
{
    BackendHarness& backend = BackendHarness::shared();
    {
        // One e-mail a minute per address is the service's rule; this flow sends two at once.
        quorvane::backend::testing::BackendClient admin(backend);
        admin.setApiKey(backend.serviceKey());
        admin.setBearer(backend.serviceKey());
        const auto answer = admin.post("/_standin/auth/settings", {{"email_rate", {{"limit", 100}, {"window_seconds", 60}}}});
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
    }
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
    QWidget* w = app.window.get();
    ASSERT_TRUE(eventually([&] { return find(w, "loginPage") != nullptr; }));

    // Theme and language switch live and are kept in the preferences.
    auto* preferences = static_cast<quorvane::testing::MemoryPreferenceStore*>(&app.services->preferences());
    find<QToolButton>(w, "themeMenu")->menu()->findChild<QAction*>(QStringLiteral("themeDark"))->trigger();
    EXPECT_TRUE(w->property("quorvaneDarkTheme").toBool());
    EXPECT_NE(runningFade(w), nullptr); // the old look fades out
    EXPECT_EQ(preferences->values.value(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    find<QToolButton>(w, "languageMenu")->menu()->findChild<QAction*>(QStringLiteral("languageBulgarian"))->trigger();
    EXPECT_EQ(find<QLabel>(w, "loginHeading")->text(), QStringLiteral("Вход"));
    EXPECT_EQ(preferences->values.value(QStringLiteral("app_locale")), QStringLiteral("bg"));
    find<QToolButton>(w, "languageMenu")->menu()->findChild<QAction*>(QStringLiteral("languageEnglish"))->trigger();
    find<QToolButton>(w, "themeMenu")->menu()->findChild<QAction*>(QStringLiteral("themeLight"))->trigger();
    EXPECT_FALSE(w->property("quorvaneDarkTheme").toBool());

    // A refused sign-in says why on the sign-in page only: registration opens clean.
    type(w, "loginEmail", QStringLiteral("nobody@firm.bg"));
    type(w, "loginPassword", QStringLiteral("wrong-secret-1"));
    click(find<QPushButton>(w, "loginSignIn"));
    ASSERT_TRUE(eventually([&] { return find(w, "loginTryAgain") != nullptr; }));
    EXPECT_EQ(find<QLabel>(w, "authStatusTitle")->text(), QStringLiteral("The email or password is incorrect."));
    click(find<QPushButton>(w, "loginCreateAccount"));
    ASSERT_TRUE(eventually([&] { return find(w, "registerPage") != nullptr; }));
    EXPECT_EQ(find(w, "registerError"), nullptr);
    click(find<QPushButton>(w, "registerLoginLink"));
    ASSERT_TRUE(eventually([&] { return find(w, "loginPage") != nullptr; }));
    EXPECT_EQ(find(w, "authStatusTitle"), nullptr);

    // Registration: the backend wants the address confirmed first.
    const QString email = QStringLiteral("ana.%1@firm.bg").arg(QDateTime::currentMSecsSinceEpoch());
    click(find<QPushButton>(w, "loginCreateAccount"));
    ASSERT_TRUE(eventually([&] { return find(w, "registerPage") != nullptr; }));
    type(w, "registerFirstName", QStringLiteral("Ana"));
    type(w, "registerLastName", QStringLiteral("Petrova"));
    type(w, "registerEmail", email);
    type(w, "registerPassword", QStringLiteral("first-secret-1"));
    type(w, "registerConfirmPassword", QStringLiteral("first-secret-1"));
    click(find<QPushButton>(w, "registerCreateAccount"));
    ASSERT_TRUE(eventually([&] { return find(w, "registerSuccess") != nullptr; }));
    const QString confirmation = outboxLink(backend, email, QStringLiteral("signup"));
    ASSERT_FALSE(confirmation.isEmpty());
    followLink(backend, confirmation);

    // Sign-in leads on to the signed-in area.
    click(find<QPushButton>(w, "registerGoToLogin"));
    ASSERT_TRUE(eventually([&] { return find(w, "loginPage") != nullptr; }));
    type(w, "loginEmail", email);
    type(w, "loginPassword", QStringLiteral("first-secret-1"));
    click(find<QPushButton>(w, "loginSignIn"));
    ASSERT_TRUE(eventually([&] { return app.router().currentLocation() == QStringLiteral("/onboarding"); }));
    // Without a company the onboarding screen holds the user and offers to join or create one.
    ASSERT_TRUE(eventually([&] {
        QWidget* choice = find(w, "onboardingChoice");
        return choice && choice->isVisible();
    }, 20000));
    // The Finance tab draws the signed-in frame (side navigation and profile) itself.
    app.router().go(QStringLiteral("/finance"));
    ASSERT_TRUE(eventually([&] { return find(w, "financeScreen") != nullptr; }));
    EXPECT_NE(find(w, "sideNavigation"), nullptr);
    EXPECT_TRUE(eventually([&] {
        auto* name = find<QLabel>(w, "sideNavProfileName");
        return name && name->text().contains(QStringLiteral("Ana"));
    })) << (find<QLabel>(w, "sideNavProfileName") ? find<QLabel>(w, "sideNavProfileName")->text().toStdString() : "");
    // Beside the name, the account's own avatar (its picture once the profile has one).
    EXPECT_TRUE(eventually([&] { return qobject_cast<PictureFrame*>(find(w, "sideNavAvatar")) != nullptr; }));
    // A picture of the signed-in application for a person to look at.
    if (const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR"); !build.isEmpty()) {
        QDir().mkpath(build + QStringLiteral("/screenshots"));
        app.window->grab().save(build + QStringLiteral("/screenshots/app-signed-in.png"));
    }
    const int resetsAfterSignIn = app.root()->accountResets();
    EXPECT_GE(resetsAfterSignIn, 1);

    // The messenger reaches the router and the app-wide message host while the root is up.
    AppMessenger& messenger = app.root()->result().container->read(appMessengerProvider);
    messenger.goTo(QStringLiteral("/finance"));
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/finance"));
    messenger.show(QStringLiteral("Saved"));
    auto* snack = find<QLabel>(w, "snackMessageText");
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Saved"));

    // A location without a route shows the router's error.
    app.router().go(QStringLiteral("/no/such/place"));
    const QString noRoute = QStringLiteral("no routes for location: /no/such/place");
    EXPECT_TRUE(eventually([&] {
        auto* routerError = find<QLabel>(w, "notFoundError");
        return routerError && routerError->text() == noRoute;
    }));
    // The page area follows the theme like the navigation beside it.
    for (const bool dark : {true, false}) {
        app.root()->result().themeMode->setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        settleTheme(w);
        auto* notFound = find(w, "notFoundPage");
        ASSERT_NE(notFound, nullptr);
        EXPECT_LT(distanceFromSurface(w, notFound, dark), 24) << (dark ? "dark" : "light");
        for (const char* language : {"en", "bg"}) {
            app.root()->result().locale->setLocale(QString::fromLatin1(language));
            // Qt's own texts and formats follow the window's language.
            EXPECT_EQ(QLocale().name(), QString::fromLatin1(std::strcmp(language, "bg") == 0 ? "bg_BG" : "en_GB"));
            keepPicture(w, QStringLiteral("not-found-%1-%2").arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), QString::fromLatin1(language)));
        }
        app.root()->result().locale->setLocale(QStringLiteral("en"));
    }

    // The profile opens above the current page; Back brings that very page back, and the views
    // that asked to hear of it are told it shows again.
    const QPointer<QWidget> before = app.root()->currentPage();
    app.router().go(QStringLiteral("/finance"));
    ASSERT_TRUE(eventually([&] { return app.root()->currentPage() != before && app.root()->currentPage()->isVisible(); }));
    QWidget* finance = app.root()->currentPage();
    int shownAgain = 0;
    app.root()->result().container->read(pageRouteObserverProvider)
        .subscribe(app.router().current().state.pageKey, finance, [&shownAgain] { ++shownAgain; });
    click(find<QPushButton>(w, "sideNavProfile"));
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/settings/personal"));
    EXPECT_TRUE(eventually([&] { return app.root()->currentPage() != finance; }));
    EXPECT_EQ(shownAgain, 0);
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTest::keySequence(w, QKeySequence::Back);
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/finance"));
    EXPECT_TRUE(eventually([&] { return app.root()->currentPage() == finance; }));
    EXPECT_TRUE(finance->isVisible());
    EXPECT_EQ(shownAgain, 1);

    // Password reset, from a signed-out start.
    AuthBridge& auth = *app.root()->result().auth;
    bool signedOut = false;
    startOwnedTask(app.root(), QStringLiteral("signOut"), [a = &auth, done = &signedOut]() -> QCoro::Task<void> {
        try {
            co_await a->signOut();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "sign-out: " << e.what();
        }
        *done = true;
    });
    ASSERT_TRUE(eventually([&] { return signedOut && app.router().currentLocation() == QStringLiteral("/"); }))
        << signedOut << " " << app.router().currentLocation().toStdString();
    EXPECT_GT(app.root()->accountResets(), resetsAfterSignIn); // the user id became none
    app.router().go(QStringLiteral("/reset-password"));
    ASSERT_TRUE(eventually([&] { return find(w, "resetPasswordPage") != nullptr; }));
    type(w, "resetEmail", email);
    click(find<QPushButton>(w, "resetSendLink"));
    auto* page = app.window->findChild<ResetPasswordPage*>();
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::linkSent; }))
        << enumTextForm(app.root()->result().recovery->state().status).toStdString();
    const QString recovery = outboxLink(backend, email, QStringLiteral("recovery"));
    ASSERT_FALSE(recovery.isEmpty());
    const QByteArray redirect = followLink(backend, recovery);
    ASSERT_TRUE(redirect.startsWith("quorvane://auth/reset-password")) << redirect.toStdString();

    auth.listener().handleLink(QString::fromUtf8(redirect)); // as the second start hands it over
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::newPassword; }));
    ASSERT_TRUE(eventually([&] { return auth.recoveryIntent().isConfirmedFor(auth.currentUserId()); }));
    type(w, "resetNewPassword", QStringLiteral("second-secret-2"));
    type(w, "resetConfirmPassword", QStringLiteral("second-secret-2"));
    click(find<QPushButton>(w, "resetUpdatePassword"));
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::success; }))
        << enumTextForm(app.root()->result().recovery->state().status).toStdString() << " "
        << (app.root()->result().recovery->state().error
                ? enumTextForm(*app.root()->result().recovery->state().error).toStdString()
                : std::string());
    click(find<QPushButton>(w, "resetNoticeAction"));
    ASSERT_TRUE(eventually([&] { return find(w, "loginPage") != nullptr; }));

    type(w, "loginEmail", email);
    type(w, "loginPassword", QStringLiteral("second-secret-2"));
    click(find<QPushButton>(w, "loginSignIn"));
    ASSERT_TRUE(eventually([&] { return app.router().currentLocation() == QStringLiteral("/onboarding"); }));
    // The messenger ends with the root's container: nothing can navigate a router that is gone.
    app.window.reset();
}

namespace {

// A confirmed owner of a new company, with a profile of `name` there.
struct SeededOwner {
    QString companyId;
    QString email;
};

SeededOwner seedOwner(quorvane::testing::AccountSeed& seed, const QString& company, const QString& tag, const QString& name)
{
    SeededOwner owner;
    owner.companyId = seed.createCompany(company);
    owner.email = seed.createMember(owner.companyId, tag, name).email;
    return owner;
}

// Types the address and the password into the login page and presses Sign In.
void signInFromLoginPage(QWidget* w, const QString& email)
{
    ASSERT_TRUE(eventually([&] { return find(w, "loginPage") != nullptr; }));
    type(w, "loginEmail", email);
    type(w, "loginPassword", quorvane::testing::kTestPassword);
    click(find<QPushButton>(w, "loginSignIn"));
}

} // namespace

// A finding raised on the server while the member is signed in rings the bell at the foot of the
// side navigation, shows a banner and a desktop notification; opening it from the panel leads to
// the tachograph screen at that finding and marks it read; the desktop notification's first click
// brings the window forward and opens it again, a second click does nothing.
TEST(Notifications, AFindingRaisedWhileSignedInRingsTheBellAndOpensThroughThePanelAndTheDesktop)
{
    quorvane::testing::AccountSeed seed;
    BackendHarness& backend = quorvane::testing::accountBackend();
    const SeededOwner owner = seedOwner(seed, QStringLiteral("Bell Freight"), QStringLiteral("bellapp"), QStringLiteral("Bea"));
    InProcessMessenger messenger;
    quorvane::testing::RecordingNotificationSink sink;
    DesktopNotifierChannelHandler notifier(messenger.hostSide(), sink);
    DesktopRuntime desktop(messenger.appSide(), quorvane::testing::systemClock());
    HostHooks hooks;
    hooks.desktopRuntime = &desktop;
    hooks.setUpDesktopNotifications = [&desktop] { return desktop.setUpDesktopNotifications(); };
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()), std::move(hooks));
    QWidget* w = app.window.get();
    w->resize(1280, 860);
    signInFromLoginPage(w, owner.email);
    ASSERT_TRUE(eventually([&] { return app.router().currentLocation() == QStringLiteral("/dashboard"); }, 20000));
    ASSERT_TRUE(eventually([&] { return find(w, "notificationBell") != nullptr; }));
    const auto badge = [&]() -> QString {
        auto* label = find<QLabel>(w, "notificationBellBadge");
        return label && label->isVisible() ? label->text() : QString();
    };
    EXPECT_TRUE(badge().isEmpty());
    EXPECT_EQ(find<QToolButton>(w, "notificationBell")->toolTip(), QStringLiteral("Notifications"));

    const QString subject = *seed.value(QStringLiteral("insert into public.tacho_subjects (company_id, subject_type, display_name, "
                                                       "driver_card_number) values ($1, 'driver', 'Ivan Petrov', 'CARD-' || "
                                                       "gen_random_uuid()) returning id::text"),
        nlohmann::json::array({owner.companyId.toStdString()}));
    const QString finding = *seed.value(QStringLiteral("insert into public.tacho_compliance_findings (company_id, subject_id, rule_code, "
                                                       "severity, title, period_start, period_end) values ($1, $2, "
                                                       "'EU561_DAILY_DRIVING_10H', 'warning', 'Driving', now() - interval '1 day', "
                                                       "now()) returning id::text"),
        nlohmann::json::array({owner.companyId.toStdString(), subject.toStdString()}));
    // Over realtime, or at the latest with the feed's 60 s re-read.
    ASSERT_TRUE(eventually([&] { return badge() == QStringLiteral("1"); }, 75000));
    ASSERT_TRUE(eventually([&] { return sink.shown.size() == 1; }));
    EXPECT_EQ(sink.shown[0].id, QStringLiteral("tacho:") + finding);
    EXPECT_EQ(sink.shown[0].actionLabel, QStringLiteral("Open"));
    auto* bannerText = find<QLabel>(w, "snackMessageText");
    ASSERT_NE(bannerText, nullptr);
    EXPECT_TRUE(bannerText->text().contains(QStringLiteral("Tachograph"))) << bannerText->text().toStdString();
    keepPicture(w, QStringLiteral("app-notification-banner-and-bell"));

    click(find<QToolButton>(w, "notificationBell"));
    QWidget* entry = nullptr;
    ASSERT_TRUE(eventually([&] { return (entry = find(w, "notificationPanelItem")) != nullptr; }));
    keepPicture(find(w, "notificationPanel"), QStringLiteral("app-notification-panel"));
    click(entry);
    const QString findingRoute = QStringLiteral("/tacho?findingId=") + finding + QStringLiteral("&notificationRequest=");
    ASSERT_TRUE(eventually([&] { return app.router().currentLocation() == findingRoute + QStringLiteral("1"); }, 20000))
        << app.router().currentLocation().toStdString();
    EXPECT_TRUE(eventually([&] { return badge().isEmpty(); }, 20000)) << "opened, the item is read: " << badge().toStdString();
    // The tachograph screen shows that finding first; its owner marks it reviewed there.
    const QByteArray opened = (QStringLiteral("notification-finding-") + finding).toUtf8();
    ASSERT_TRUE(eventually([&] { return find(w, opened.constData()) != nullptr; }, 20000));
    QPushButton* review = nullptr;
    ASSERT_TRUE(eventually([&] {
        for (QPushButton* button : w->findChildren<QPushButton*>(QStringLiteral("markFindingReviewed"))) {
            for (QWidget* up = button; up && quorvane::testing::clickableAtItsCentre(button); up = up->parentWidget()) {
                if (up->property("findingId").toString() == finding)
                    review = button;
            }
        }
        return review != nullptr;
    }, 20000));
    click(review);
    ASSERT_TRUE(eventually([&] {
        return seed.value(QStringLiteral("select (reviewed_at is not null)::text from public.tacho_compliance_findings where id = $1"),
                   nlohmann::json::array({finding.toStdString()})) == QStringLiteral("true");
    }, 20000));

    // The read mark goes out after the navigation, behind the tachograph screen's own loads; the
    // router takes the next open once it is through.
    NotificationTapRouter& router = app.root()->result().account->container()->read(notificationTapRouterProvider);
    ASSERT_TRUE(eventually([&] { return !router.isBusy(); }, 90000));
    EXPECT_EQ(seed.value(QStringLiteral("select count(*)::text from public.notification_reads where item_id = $1"),
                  nlohmann::json::array({(QStringLiteral("tacho:") + finding).toStdString()})),
        QStringLiteral("1"));
    sink.clicks[0]();
    sink.clicks[0]();
    ASSERT_TRUE(eventually([&] { return app.router().currentLocation() == findingRoute + QStringLiteral("2"); }, 20000))
        << app.router().currentLocation().toStdString();
    // Time for a second window to open: none may.
    QTest::qWait(500);
    EXPECT_EQ(app.router().currentLocation(), findingRoute + QStringLiteral("2")) << "a second click opens nothing";

    // A later finding's banner: its Open leads to that finding too, wherever the user is.
    ASSERT_TRUE(eventually([&] { return !router.isBusy(); }, 90000));
    const QString later = *seed.value(QStringLiteral("insert into public.tacho_compliance_findings (company_id, subject_id, rule_code, "
                                                     "severity, title, period_start, period_end) values ($1, $2, "
                                                     "'EU561_WEEKLY_REST', 'warning', 'Weekly rest', now() - interval '2 day', "
                                                     "now()) returning id::text"),
        nlohmann::json::array({owner.companyId.toStdString(), subject.toStdString()}));
    ASSERT_TRUE(eventually([&] { return sink.shown.size() == 2; }, 75000));
    QPushButton* open = nullptr;
    ASSERT_TRUE(eventually([&] {
        open = find<QPushButton>(w, "snackMessageAction");
        return open && open->isVisible() && open->text() == QStringLiteral("Open");
    }));
    click(open);
    ASSERT_TRUE(eventually([&] { return app.router().currentLocation().startsWith(QStringLiteral("/tacho?findingId=") + later); }, 20000))
        << app.router().currentLocation().toStdString();
}

// A page taken off the stack waits for its deferred deletion; a window that ends before that turn
// of the loop ends the page first, while the account it reads as it goes (the work-order editor's
// route draft) is still there.
TEST(Accounts, AWorkOrderEditorLeftJustBeforeTheWindowClosesEndsBeforeItsAccount)
{
    quorvane::testing::AccountSeed seed;
    BackendHarness& backend = quorvane::testing::accountBackend();
    const SeededOwner owner = seedOwner(seed, QStringLiteral("Closing Freight"), QStringLiteral("closing"), QStringLiteral("Cleo"));
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
    QWidget* w = app.window.get();
    signInFromLoginPage(w, owner.email);
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }, 20000))
        << app.router().currentLocation().toStdString();
    app.router().push(QStringLiteral("/transport/work-orders/add-trip"));
    QPointer<QWidget> editor;
    ASSERT_TRUE(eventually([&] { return (editor = find(w, "work-order-editor")) != nullptr && editor->isVisible(); }, 20000));
    ASSERT_TRUE(app.router().pop());
    // The navigation runs on the next turn of the loop; the deletion it asks for is left waiting.
    for (int turn = 0; turn < 100 && editor && editor->isVisible(); ++turn)
        QCoreApplication::processEvents();
    ASSERT_FALSE(editor.isNull()) << "taken off and deleted already: nothing left to show";
    ASSERT_FALSE(editor->isVisible());
    app.window.reset();
    EXPECT_TRUE(editor.isNull());
}


// A member of a company lands on the dashboard after signing in, and every entry of the side
// navigation, the bottom bar and the More menu opens its screen or is disabled, never the
// not-found page.
TEST(Accounts, AMemberLandsOnTheDashboardAndEveryEntryOpensAScreenOrIsDisabled)
{
    quorvane::testing::AccountSeed seed;
    BackendHarness& backend = quorvane::testing::accountBackend();
    const SeededOwner owner = seedOwner(seed, QStringLiteral("Landing Freight"), QStringLiteral("landing"), QStringLiteral("Lara"));
    const QString& companyId = owner.companyId;
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
    QWidget* w = app.window.get();
    signInFromLoginPage(w, owner.email);
    ASSERT_TRUE(eventually([&] { return app.router().currentLocation() == QStringLiteral("/dashboard"); }, 20000))
        << app.router().currentLocation().toStdString();
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }))
        << (app.root()->currentPage() ? app.root()->currentPage()->objectName().toStdString() : "none");
    EXPECT_EQ(find(w, "notFoundPage"), nullptr);
    keepPicture(w, QStringLiteral("app-dashboard-after-sign-in"));
    // The finance document list is on its way before Invoicing is opened.
    ASSERT_TRUE(eventually([&] {
        ProviderContainer* account = app.root()->result().account->container();
        return account && account->exists(financeDocumentListProvider)
            && !account->read(financeDocumentListProvider).state().isLoading
            && !account->read(financeDocumentListProvider).state().error;
    })) << [&] {
        ProviderContainer* account = app.root()->result().account->container();
        if (!account || !account->exists(financeDocumentListProvider))
            return std::string(account ? "no list" : "no account");
        return account->read(financeDocumentListProvider).state().error.value_or(QStringLiteral("loading")).toStdString();
    }();

    // Add Worker opens one form however often it is pressed, and the totals are read again when it
    // closes.
    const auto workersTotal = [&] {
        auto* button = find<QPushButton>(w, "homeActionWorker");
        auto* total = button ? button->findChild<QLabel*>(QStringLiteral("homeActionTotal")) : nullptr;
        return total ? total->text() : QString();
    };
    ASSERT_TRUE(eventually([&] { return workersTotal() == QStringLiteral("Total workers: 0"); })) << workersTotal().toStdString();
    auto* addWorker = find<QPushButton>(w, "homeActionWorker");
    ASSERT_TRUE(addWorker->isEnabled());
    click(addWorker);
    ASSERT_TRUE(eventually([&] { return find(w, "workerFormDialog") != nullptr; }));
    EXPECT_FALSE(addWorker->isEnabled());
    click(addWorker);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->findChildren<QDialog*>(QStringLiteral("workerFormDialog")).size(), 1);
    seed.exec(QStringLiteral("insert into public.workers (company_id, name) values ($1, 'Added Elsewhere')"),
        nlohmann::json::array({companyId.toStdString()}));
    find<QDialog>(w, "workerFormDialog")->reject();
    EXPECT_TRUE(eventually([&] { return workersTotal() == QStringLiteral("Total workers: 1"); })) << workersTotal().toStdString();
    EXPECT_TRUE(eventually([&] { return addWorker->isEnabled(); }));

    const auto checkEntries = [&](const std::vector<NavigationDestination>& entries, bool wide) {
        for (const NavigationDestination& entry : entries) {
            if (entry.path.isEmpty() || entry.shownWhile)
                continue;
            SCOPED_TRACE(entry.objectName);
            app.router().go(QStringLiteral("/dashboard"));
            ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }));
            QWidget* item = nullptr;
            for (auto* candidate : w->findChildren<QPushButton*>(QString::fromLatin1(entry.objectName)))
                if (candidate->isVisible())
                    item = candidate;
            ASSERT_NE(item, nullptr) << (wide ? "side" : "bottom");
            if (!item->isEnabled()) {
                EXPECT_EQ(item->toolTip(), QStringLiteral("Not available yet"));
                continue;
            }
            click(static_cast<QPushButton*>(item));
            EXPECT_TRUE(eventually([&] { return app.router().currentLocation() != QStringLiteral("/dashboard")
                                             || entry.path == QStringLiteral("/dashboard"); }));
            QCoreApplication::processEvents();
            EXPECT_EQ(find(w, "notFoundPage"), nullptr) << app.router().currentLocation().toStdString();
        }
    };
    const NavigationEntries& entries = app.services->navigation().entries();
    std::vector<NavigationDestination> side = entries.destinations(NavigationPlace::side);
    side.push_back(*entries.sideFooter());
    checkEntries(side, true);
    // The Finance tab is built: its entry opens it.
    app.router().go(QStringLiteral("/dashboard"));
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }));
    auto* finance = find<QPushButton>(w, "sideNavFinance");
    ASSERT_NE(finance, nullptr);
    EXPECT_TRUE(finance->isEnabled());
    click(finance);
    EXPECT_TRUE(eventually([&] { return find(w, "financeScreen") != nullptr; }));
    // The document scanner is found from the menu, not only through a work order's photos.
    app.router().go(QStringLiteral("/dashboard"));
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }));
    ASSERT_NE(find<QPushButton>(w, "sideNavCmrCrop"), nullptr);
    click(find<QPushButton>(w, "sideNavCmrCrop"));
    EXPECT_TRUE(eventually([&] { return find(w, "cmrScanScreen") != nullptr; }));
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/cmr-crop"));
    app.router().go(QStringLiteral("/dashboard"));
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }));
    keepPicture(w, QStringLiteral("navigation-disabled-entries-light-en"));

    app.window->resize(599, 800);
    checkEntries(bottomBarTabs(entries), false);
    app.router().go(QStringLiteral("/dashboard"));
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardCompact") != nullptr; })) << app.router().currentLocation().toStdString();
    for (auto* more : w->findChildren<QPushButton*>(QStringLiteral("navTabMore")))
        if (more->isVisible())
            click(more);
    ASSERT_TRUE(eventually([&] { return find(w, "moreMenu") != nullptr; }));
    EXPECT_EQ(find<QLabel>(w, "moreMenuSubtitle")->text(), QStringLiteral("Profile, People, Tachograph and settings live here."));
    for (const NavigationDestination& entry : entries.destinations(NavigationPlace::more)) {
        if (entry.shownWhile)
            continue;
        auto* row = find<QPushButton>(w, entry.objectName);
        ASSERT_NE(row, nullptr) << entry.objectName;
        if (!row->isEnabled()) {
            EXPECT_EQ(row->toolTip(), QStringLiteral("Not available yet")) << entry.objectName;
        }
    }
    EXPECT_TRUE(find<QPushButton>(w, "moreMenuTacho")->isEnabled()) << "the tachograph page is built";
    EXPECT_TRUE(find<QPushButton>(w, "moreMenuPeople")->isEnabled());
    EXPECT_TRUE(find<QPushButton>(w, "moreMenuCmrCrop")->isEnabled()) << "the scanner is in the More menu too";
    keepPicture(w, QStringLiteral("navigation-more-menu-disabled-light-en"));
    // An entry closes the sheet and opens its screen.
    click(find<QPushButton>(w, "moreMenuPeople"));
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/people"));
    ASSERT_TRUE(eventually([&] { return find(w, "moreMenu") == nullptr; }));

    // The people pages keep the navigation: the bottom bar when narrow, the side navigation when wide.
    for (const int width : {599, 1280}) {
        app.window->resize(width, 800);
        for (const char* location : {"/people", "/people/workers"}) {
            app.router().go(QString::fromLatin1(location));
            ASSERT_TRUE(eventually([&] { return find(w, "navigationShell") != nullptr; })) << location;
            EXPECT_NE(find(w, width < 600 ? "mainNavigationBar" : "sideNavigation"), nullptr) << location << " " << width;
            for (const bool dark : {false, true}) {
                app.root()->result().themeMode->setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
                settleTheme(w);
                for (const char* language : {"en", "bg"}) {
                    app.root()->result().locale->setLocale(QString::fromLatin1(language));
                    QCoreApplication::processEvents();
                    keepPicture(w, QStringLiteral("%1-navigation-%2-%3-%4")
                                       .arg(QString::fromLatin1(location + 1).replace(u'/', u'-'), QString::number(width),
                                           dark ? QStringLiteral("dark") : QStringLiteral("light"), QString::fromLatin1(language)));
                }
            }
            app.root()->result().locale->setLocale(QStringLiteral("en"));
            app.root()->result().themeMode->setThemeMode(ThemeMode::light);
            settleTheme(w);
        }
    }
    // Pushed from the dashboard, the workers list has a way back.
    app.router().go(QStringLiteral("/dashboard"));
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }));
    ASSERT_TRUE(eventually([&] { return workersTotal() == QStringLiteral("Total workers: 1"); })) << workersTotal().toStdString();
    app.router().push(QStringLiteral("/people/workers"));
    ASSERT_TRUE(eventually([&] { return find(w, "navigationShell") != nullptr && app.router().canPop(); }));
    app.router().pop();
    app.router().push(QStringLiteral("/people"));
    ASSERT_TRUE(eventually([&] { return find(w, "peopleHubBack") != nullptr; }));
    click(find<QToolButton>(w, "peopleHubBack"));
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/dashboard"));
    app.router().push(QStringLiteral("/people/workers"));
    ASSERT_TRUE(eventually([&] { return find(w, "workersBack") != nullptr; }));
    // A worker added meanwhile is counted as soon as the dashboard shows again.
    seed.exec(QStringLiteral("insert into public.workers (company_id, name) values ($1, 'Added While Away')"),
        nlohmann::json::array({companyId.toStdString()}));
    app.router().pop();
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/dashboard"));
    EXPECT_TRUE(eventually([&] { return workersTotal() == QStringLiteral("Total workers: 2"); })) << workersTotal().toStdString();

    // "View All" of a queue pushes the whole queue with the navigation; Back returns.
    for (const char* button : {"homeQueueDraftsViewAll", "homeQueueMissingPaperworkViewAll"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }));
        QPushButton* viewAll = nullptr;
        ASSERT_TRUE(eventually([&] {
            viewAll = find<QPushButton>(w, button);
            return viewAll && viewAll->isVisible();
        }));
        ASSERT_TRUE(viewAll->isEnabled());
        click(viewAll);
        ASSERT_TRUE(eventually([&] { return find(w, "homeQueueEmpty") != nullptr; }));
        EXPECT_TRUE(app.router().currentLocation().startsWith(QStringLiteral("/dashboard/queue/")));
        EXPECT_NE(find(w, "navigationShell"), nullptr);
        EXPECT_EQ(find<QLabel>(w, "homeQueueRange")->text(), QStringLiteral("0–0 of 0"));
        keepPicture(w, QStringLiteral("app-%1-light-en").arg(QString::fromLatin1(button)));
        click(find<QToolButton>(w, "homeQueueBack"));
        EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/dashboard"));
    }

    // A minimised window is in the background.
    AppLifecycle& lifecycle = app.root()->result().container->read(appLifecycleProvider);
    EXPECT_TRUE(lifecycle.inForeground());
    app.root()->onLifecycleChange(AppResumeTracker::Lifecycle::hidden);
    EXPECT_FALSE(lifecycle.inForeground());
    app.root()->onLifecycleChange(AppResumeTracker::Lifecycle::resumed);
    EXPECT_TRUE(lifecycle.inForeground());
}


namespace {

// A work order of two stops, Plovdiv to Burgas, straight through the account's repository.
Trip createWorkOrder(ProviderContainer& account, const QString& number)
{
    TripSaveValues values;
    TripActivity loading = tripStop(TripActivityType::loading, QStringLiteral("Plovdiv"), isoInstant("2026-12-21T08:00:00Z"),
        42.14, 24.75, QStringLiteral("load"));
    loading.timeType = TimeType::fixed;
    TripActivity unloading = tripStop(TripActivityType::unloading, QStringLiteral("Burgas"),
        isoInstant("2026-12-22T08:00:00Z"), 42.50, 27.47, QStringLiteral("unload"));
    unloading.timeType = TimeType::fixed;
    // Goods loaded at the first stop and unloaded at the second, as a dispatcher fills them in.
    Goods pallets;
    pallets.id = QStringLiteral("pallets");
    pallets.quantity = 33;
    pallets.type = GoodsType::palletized;
    pallets.subType = GoodsSubType::euroPallet;
    pallets.weight = 12.5;
    pallets.weightUnit = WeightUnit::t;
    pallets.length = 120;
    pallets.width = 80;
    pallets.height = 100;
    pallets.cbm = 31.7;
    pallets.loadingMeters = 13.6;
    pallets.additionalInfo = QStringLiteral("Keep dry");
    // Only a count and a weight: the other cells print "-".
    Goods barrels;
    barrels.id = QStringLiteral("barrels");
    barrels.quantity = 4;
    barrels.type = GoodsType::palletized;
    barrels.subType = GoodsSubType::barrels;
    barrels.weight = 12000;
    barrels.weightUnit = WeightUnit::kg;
    loading.assignedGoodsIds = QList<QString>{pallets.id, barrels.id};
    values.stops = {loading, unloading};
    values.goods = QList<Goods>{pallets, barrels};
    values.customerName = QStringLiteral("Thracian Foods");
    values.typedTruckPlate = QStringLiteral("PB 4821 KT");
    values.trailerPlateNumber = QStringLiteral("PB 0912 EE");
    values.driverName = QStringLiteral("Stoyan Kolev");
    values.clientPrice = 950;
    return quorvane::testing::runTask(account.read(tripsRepositoryProvider).createTripWithNumber(values, number));
}

// The text of the PDF the application handed to the desktop as the `index`th file it opened.
QString openedPdfText(const quorvane::testing::UrlCapture& desktop, qsizetype index, const quorvane::testing::TempDir& temp)
{
    if (desktop.opened.size() <= index)
        return {};
    QFile file(desktop.opened[index].toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return quorvane::testing::pdfToText(file.readAll(), temp);
}

// Waits for `done` and keeps every message the window showed meanwhile, for a failure to name.
template<typename Predicate>
::testing::AssertionResult waitShowing(QWidget* root, Predicate done, int timeoutMs = 30000)
{
    QStringList said;
    const bool reached = QTest::qWaitFor([&] {
        for (QLabel* text : root->findChildren<QLabel*>(QStringLiteral("snackMessageText")))
            if (text->isVisible() && !said.contains(text->text()))
                said.append(text->text());
        return done();
    }, timeoutMs);
    if (reached)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "messages shown: " << said.join(QStringLiteral(" | ")).toStdString();
}

// Clicks the entry `name` of the visible menu `menuName` where it is drawn.
void clickMenuEntry(const char* menuName, const char* name)
{
    QMenu* menu = quorvane::testing::eventuallyShown<QMenu>(QString::fromLatin1(menuName), 15000);
    ASSERT_NE(menu, nullptr) << menuName;
    QAction* entry = menu->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(entry, nullptr) << name;
    ASSERT_TRUE(entry->isEnabled()) << name;
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
}

} // namespace

// Every work-order document a user asks for, from the screens of the application as it is composed
// (every area's module, the signed-in account's own container, the real backend): the editor's
// Generate PDF, the driver sheet's two PDFs, the detail menu's Generate PDF. Each PDF is rendered,
// stored and opened, and carries the work order.
TEST(WorkOrderDocuments, EveryPdfOfTheEditorTheDriverSheetAndTheDetailMenu)
{
    quorvane::testing::AccountSeed seed;
    BackendHarness& backend = quorvane::testing::accountBackend();
    const SeededOwner owner = seedOwner(seed, QStringLiteral("Thracian Haulage"), QStringLiteral("documents"), QStringLiteral("Desislava"));
    quorvane::testing::UrlCapture desktop({QStringLiteral("file")});
    quorvane::testing::TempDir temp;
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
    QWidget* w = app.window.get();
    app.window->resize(1440, 900);
    signInFromLoginPage(w, owner.email);
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }, 20000));
    ProviderContainer* account = nullptr;
    ASSERT_TRUE(eventually([&] { return (account = app.root()->result().account->container()) != nullptr; }))
        << app.root()->result().account->userId().value_or(QStringLiteral("none")).toStdString();
    // The company details the documents print, as the settings screen stores them from a VAT number.
    const VatCheck confirmed = [](QString country, QString number) -> QCoro::Task<VatCheckResult> {
        VatCheckResult result;
        result.valid = true;
        result.companyName = QStringLiteral("Thracian Haulage Ltd");
        result.street = QStringLiteral("12 Tsar Boris III Blvd");
        result.countryCode = country;
        result.vatNumber = number;
        co_return result;
    };
    // The account's key is made while the dashboard loads; the first save waits for it.
    QString notSaved;
    ASSERT_TRUE(eventually([&] {
        try {
            quorvane::testing::runTask(account->read(companyProfileRepositoryProvider)
                                           .createFromVat(QStringLiteral("BG204676177"), std::nullopt, std::nullopt, confirmed));
            return true;
        } catch (const std::exception& error) {
            notSaved = QString::fromUtf8(error.what());
            return false;
        }
    })) << notSaved.toStdString();
    const Trip trip = createWorkOrder(*account, QStringLiteral("TH-7"));
    const auto pdfLink = [&] {
        return seed.value(QStringLiteral("select pdf_url from public.trips where id = $1"), nlohmann::json::array({trip.id.toStdString()}))
            .value_or(QString());
    };

    // The editor's Generate PDF saves, renders, stores and opens the transport order.
    app.router().go(QStringLiteral("/transport/work-orders/edit-trip/") + trip.id);
    // Loaded: the number field shows the work order's number.
    QPushButton* generate = nullptr;
    ASSERT_TRUE(eventually([&] {
        QWidget* numberField = find(w, "work-order-number-field");
        QLineEdit* number = numberField ? numberField->findChild<QLineEdit*>() : nullptr;
        generate = find<QPushButton>(w, "work-order-generate-pdf");
        return number && number->text() == QStringLiteral("TH-7") && generate && generate->isEnabled();
    }, 20000));
    click(generate);
    ASSERT_TRUE(waitShowing(w, [&] { return desktop.opened.size() == 1; }));
    const QString order = openedPdfText(desktop, 0, temp);
    EXPECT_TRUE(order.contains(QStringLiteral("TH-7")) && order.contains(QStringLiteral("Thracian Haulage Ltd"))) << order.toStdString();
    EXPECT_FALSE(pdfLink().isEmpty());

    // The driver sheet's "Share Bulgarian and English PDFs" writes both into the chosen folder.
    quorvane::testing::TempDir shared;
    // The page declares no meta-object of its own: found by its name.
    auto* editor = dynamic_cast<TripEditorPage*>(find(w, "work-order-editor"));
    ASSERT_NE(editor, nullptr);
    editor->setShareFolderChooser([&](QWidget*) { return std::optional<QString>(shared.path()); });
    QPushButton* instructions = nullptr;
    ASSERT_TRUE(eventually([&] {
        instructions = find<QPushButton>(w, "work-order-copy-instructions");
        return instructions && instructions->isEnabled();
    }));
    click(instructions);
    QPushButton* sharePdfs = nullptr;
    ASSERT_TRUE(eventually([&] { return (sharePdfs = find<QPushButton>(w, "driver-share-pdfs")) != nullptr; }, 20000));
    EXPECT_EQ(sharePdfs->text(), QStringLiteral("Share Bulgarian and English PDFs"));
    click(sharePdfs);
    ASSERT_TRUE(waitShowing(w, [&] { return desktop.opened.size() == 2; }));
    const QStringList written = QDir(shared.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    ASSERT_EQ(written.size(), 2) << written.join(QStringLiteral(", ")).toStdString();
    for (const QString& name : written) {
        QFile file(QDir(shared.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = quorvane::testing::pdfToText(file.readAll(), temp);
        EXPECT_TRUE(text.contains(QStringLiteral("TH-7"))) << name.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("Keep dry")), 2) << "both stops list their goods: " << text.toStdString();
        // The weight's unit in the document's language.
        EXPECT_EQ(text.count(name.endsWith(QStringLiteral("_BG.pdf")) ? QString::fromUtf8("12000 кг") : QStringLiteral("12000 kg")), 2)
            << text.toStdString();
        EXPECT_TRUE(text.contains(name.endsWith(QStringLiteral("_BG.pdf")) ? QStringLiteral("Инструкции за шофьора") : QStringLiteral("Driver Instructions")))
            << name.toStdString();
    }

    // The detail beside the list: its menu's Generate PDF renders and opens the order again.
    app.router().go(QStringLiteral("/transport/work-orders"));
    QTableView* table = nullptr;
    ASSERT_TRUE(eventually([&] {
        table = find<QTableView>(w, "workOrderListTable");
        return table && table->model() && table->model()->rowCount() == 1;
    }, 20000));
    const QModelIndex cell = table->model()->index(0, 1);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(cell).center());
    QToolButton* more = nullptr;
    ASSERT_TRUE(eventually([&] { return (more = find<QToolButton>(w, "detailMore")) != nullptr; }, 20000));
    click(more);
    clickMenuEntry("detailMoreMenu", "pdf");
    ASSERT_TRUE(waitShowing(w, [&] { return desktop.opened.size() == 3; }));
    EXPECT_TRUE(openedPdfText(desktop, 2, temp).contains(QStringLiteral("TH-7")));
}

namespace {

// Points the application's outside-service clients at in-process fakes for one test, and puts the
// earlier settings back afterwards (the process's other tests read them too).
struct FakesInEnvironment {
    FakesInEnvironment()
    {
        const QString ca = folder.write(QStringLiteral("fakes-ca.pem"), quorvane::testing::fakeCaPem());
        for (const auto& [name, value] : fakes.clientSettings(ca)) {
            earlier.append({name, qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt});
            qputenv(name.constData(), value);
        }
    }
    ~FakesInEnvironment()
    {
        for (const auto& [name, value] : earlier) {
            if (value)
                qputenv(name.constData(), *value);
            else
                qunsetenv(name.constData());
        }
    }
    quorvane::testing::TempDir folder;
    quorvane::testing::FakeServices fakes;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> earlier;
};

// Opens the company page of the settings and waits for it to show the stored company's name.
void expectCompanyPage(App& app, const QString& companyName)
{
    QWidget* w = app.window.get();
    app.router().go(QStringLiteral("/settings/company"));
    EXPECT_TRUE(eventually([&] {
        auto* name = find<QLabel>(w, "companyName");
        return name && name->text() == companyName;
    }, 20000)) << "loading: " << (find(w, "companyProfileLoading") != nullptr) << ", asks for the VAT number: "
               << (find(w, "companySetupCard") != nullptr);
    EXPECT_EQ(find(w, "companySetupCard"), nullptr);
}

} // namespace

// A new user creates the company from its VAT number on the onboarding screen: the company page
// shows the company's details at once, and again after the application starts anew, without asking
// for the number a second time.
TEST(Accounts, ACompanyMadeFromItsVatNumberKeepsItsDetailsAfterARestart)
{
    FakesInEnvironment outside;
    quorvane::testing::AccountSeed seed;
    BackendHarness& backend = quorvane::testing::accountBackend();
    const QString email = quorvane::testing::uniqueEmail(QStringLiteral("vat-onboarding"));
    const QString userId = seed.createUser(email, quorvane::testing::kTestPassword);
    const QString vat = QStringLiteral("BG3%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
    const QString viesName = QStringLiteral("ТРАНСПОРТ ДЕМО ЕООД");
    {
        App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
        QWidget* w = app.window.get();
        app.window->resize(1440, 900);
        signInFromLoginPage(w, email);
        ASSERT_TRUE(eventually([&] {
            QWidget* choice = find(w, "onboardingChoice");
            return choice && choice->isVisible();
        }, 20000));
        type(w, "onboardingVat", vat);
        click(find<QPushButton>(w, "onboardingCreate"));
        ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }, 30000))
            << app.router().currentLocation().toStdString();
        expectCompanyPage(app, viesName);
        keepPicture(w, QStringLiteral("company-after-onboarding"));
    }
    EXPECT_EQ(seed.value(QStringLiteral("select company_name from public.company_profiles where id = $1"),
                  nlohmann::json::array({userId.toStdString()})),
        viesName) << "the company details stored for the documents";
    // A new start of the application: the user signs in again.
    App again(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
    again.window->resize(1440, 900);
    signInFromLoginPage(again.window.get(), email);
    ASSERT_TRUE(eventually([&] { return find(again.window.get(), "homeDashboardScreen") != nullptr; }, 20000))
        << again.router().currentLocation().toStdString();
    expectCompanyPage(again, viesName);
}

// A session already open when the start-up runs (a new window of the same process) opens its
// account with every area: they register before the root is made.
TEST(Accounts, ASessionOpenAtTheStartGetsEveryAreaBeforeTheRootShows)
{
    quorvane::testing::AccountSeed seed;
    BackendHarness& backend = quorvane::testing::accountBackend();
    const SeededOwner owner = seedOwner(seed, QStringLiteral("Restart Freight"), QStringLiteral("areas-at-start"), QStringLiteral("Rita"));
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
    signInFromLoginPage(app.window.get(), owner.email);
    ASSERT_TRUE(eventually([&] { return find(app.window.get(), "homeDashboardScreen") != nullptr; }, 20000));

    app.window.reset();
    app.window = std::make_unique<MainWindow>(*app.services);
    app.window->show();
    app.window->gate()->start();
    ASSERT_TRUE(eventually([&] { return app.root() != nullptr; }));
    EXPECT_FALSE(app.root()->result().pendingAreas);
    EXPECT_TRUE(eventually([&] { return find(app.window.get(), "homeDashboardScreen") != nullptr; }, 20000))
        << app.router().currentLocation().toStdString();
}

// The GPS entry of the navigation opens the GPS dashboard, which sends a company without any GPS
// account to the connect page once the first load ended.
TEST(GpsArea, TheGpsEntryOpensTheDashboardWhichOffersTheConnectionToACompanyWithoutAccounts)
{
    quorvane::testing::AccountSeed seed;
    BackendHarness& backend = quorvane::testing::accountBackend();
    const SeededOwner owner = seedOwner(seed, QStringLiteral("Entry Freight"), QStringLiteral("gps-entry"), QStringLiteral("Gina"));
    App app(QUrl(backend.baseUrl()), QString::fromLatin1(backend.anonKey()));
    QWidget* w = app.window.get();
    signInFromLoginPage(w, owner.email);
    ASSERT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }, 20000));
    QStringList visited;
    QObject::connect(&app.router(), &AppRouter::navigated, w, [&] { visited << app.router().currentLocation(); });
    click(find<QPushButton>(w, "sideNavGps"));
    ASSERT_TRUE(eventually([&] { return find(w, "gpsConnectPage") != nullptr; }, 20000)) << visited.join(u' ').toStdString();
    EXPECT_EQ(visited.value(0), QStringLiteral("/gps/dashboard"));
    EXPECT_EQ(app.router().currentLocation(), QStringLiteral("/gps"));
    EXPECT_EQ(find(w, "notFoundPage"), nullptr);
}

namespace {

// Asks the window to close through its native window, the way the window system's close request
// (the title bar's button, Alt+F4) reaches it; true when it closed.
bool closeTheWindow(QWidget* window)
{
    return window->windowHandle()->close();
}

// The "Unsaved Changes" questions on screen.
QList<QDialog*> unsavedQuestions(QWidget* window)
{
    QList<QDialog*> shown;
    for (QDialog* dialog : window->findChildren<QDialog*>(QStringLiteral("unsavedChangesDialog")))
        if (dialog->isVisible())
            shown.append(dialog);
    return shown;
}

// Answers the one question on screen with the button `name`.
void answerUnsavedQuestion(QWidget* window, const char* name)
{
    const QList<QDialog*> shown = unsavedQuestions(window);
    ASSERT_EQ(shown.size(), 1);
    const QPointer<QDialog> question = shown.front();
    click(question->findChild<QPushButton*>(QString::fromLatin1(name)));
    ASSERT_TRUE(eventually([&] { return !question || !question->isVisible(); }));
}

// A picture of the window with the dialog `over` it drawn where it shows, as a person sees both.
void keepPictureWithDialog(QWidget* window, QWidget* over, const QString& name)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR");
    if (build.isEmpty())
        return;
    QDir().mkpath(build + QStringLiteral("/screenshots"));
    EXPECT_TRUE(quorvane::testing::untilStill(window)) << name.toStdString();
    EXPECT_TRUE(quorvane::testing::untilStill(over)) << name.toStdString();
    QPixmap picture = window->grab();
    {
        QPainter painter(&picture);
        painter.drawPixmap(over->geometry().topLeft() - window->geometry().topLeft(), over->grab());
    }
    EXPECT_TRUE(picture.save(build + QStringLiteral("/screenshots/") + name + QStringLiteral(".png")));
}

// A signed-in owner of a new company in the application's window, with work orders of the given
// numbers stored through the account's repository.
struct SignedInWithWorkOrders {
    SignedInWithWorkOrders(const QString& tag, const QStringList& numbers)
        : owner(seedOwner(seed, QStringLiteral("Closing Freight"), tag, QStringLiteral("Kalina"))),
          app(QUrl(quorvane::testing::accountBackend().baseUrl()), QString::fromLatin1(quorvane::testing::accountBackend().anonKey()))
    {
        w = app.window.get();
        app.window->resize(1440, 900);
        signInFromLoginPage(w, owner.email);
        EXPECT_TRUE(eventually([&] { return find(w, "homeDashboardScreen") != nullptr; }, 20000));
        ProviderContainer* account = nullptr;
        EXPECT_TRUE(eventually([&] { return (account = app.root()->result().account->container()) != nullptr; }));
        if (!account)
            return;
        for (const QString& number : numbers)
            trips.append(createWorkOrder(*account, number));
    }

    // Opens the editor of the `index`th work order; true once it has loaded.
    bool openEditor(qsizetype index)
    {
        app.router().go(QStringLiteral("/transport/work-orders/edit-trip/") + trips.value(index).id);
        return eventually([&] {
            QLineEdit* shown = number();
            return shown && shown->text() == trips.value(index).tripNumber && guard() && !guard()->isBusy();
        }, 20000);
    }

    // The editor's number field as it shows now (the editor builds its fields again as it fills).
    QLineEdit* number() const
    {
        QWidget* field = find(w, "work-order-number-field");
        return field ? field->findChild<QLineEdit*>() : nullptr;
    }

    // Types `text` over what the number field holds.
    void typeNumber(const QString& text)
    {
        QLineEdit* edit = number();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    UnsavedChangesGuard* guard() const
    {
        auto* page = dynamic_cast<TripEditorPage*>(find(w, "work-order-editor"));
        return page ? page->guard() : nullptr;
    }

    // The number the work order `index` has on the server.
    std::optional<QString> storedNumber(qsizetype index)
    {
        return seed.value(QStringLiteral("select trip_number from public.trips where id = $1"),
                          nlohmann::json::array({trips.value(index).id.toStdString()}));
    }

    quorvane::testing::AccountSeed seed;
    SeededOwner owner;
    App app;
    QWidget* w = nullptr;
    QList<Trip> trips;
};

} // namespace

// Closing the window while the work-order editor holds a changed number asks first, as leaving the
// editor any other way does. Keep editing leaves the window and the typed text as they were, in
// each theme and language; a second close while the question is open asks nothing more; discard
// closes the window and the server keeps the stored number.
TEST(ClosingTheWindow, WithUnsavedChangesAsksAndKeepEditingKeepsTheWindowAndDiscardClosesIt)
{
    SignedInWithWorkOrders s(QStringLiteral("close-discard"), {QStringLiteral("CL-1")});
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(s.openEditor(0));
    s.typeNumber(QStringLiteral("CL-1X"));
    ASSERT_TRUE(eventually([&] { return s.number() && s.number()->text() == u"CL-1X"; }));

    const struct {
        bool dark;
        const char* language;
        QString title;
    } looks[] = {
        {false, "en", QStringLiteral("Unsaved Changes")},
        {false, "bg", QString::fromUtf8("Незапазени промени")},
        {true, "en", QStringLiteral("Unsaved Changes")},
        {true, "bg", QString::fromUtf8("Незапазени промени")},
    };
    for (const auto& look : looks) {
        const QString shot = QStringLiteral("close-unsaved-work-order-%1-%2")
                                 .arg(look.dark ? QStringLiteral("dark") : QStringLiteral("light"), QString::fromLatin1(look.language));
        SCOPED_TRACE(shot.toStdString());
        s.app.root()->result().themeMode->setThemeMode(look.dark ? ThemeMode::dark : ThemeMode::light);
        settleTheme(s.w);
        s.app.root()->result().locale->setLocale(QString::fromLatin1(look.language));
        EXPECT_FALSE(closeTheWindow(s.w));
        EXPECT_TRUE(s.w->isVisible());
        ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1; }));
        QDialog* question = unsavedQuestions(s.w).front();
        EXPECT_EQ(question->findChild<QLabel*>(QStringLiteral("unsavedChangesTitle"))->text(), look.title);
        keepPictureWithDialog(s.w, question, shot);
        // Another close while the question is open: refused, and still the one question.
        EXPECT_FALSE(closeTheWindow(s.w));
        EXPECT_FALSE(s.w->close());
        QCoreApplication::processEvents();
        EXPECT_EQ(unsavedQuestions(s.w).size(), 1);

        answerUnsavedQuestion(s.w, "unsavedKeepEditing");
        ASSERT_TRUE(eventually([&] { return !s.guard()->isDeciding(); }));
        EXPECT_TRUE(s.w->isVisible());
        EXPECT_EQ(s.app.router().currentLocation(), QStringLiteral("/transport/work-orders/edit-trip/") + s.trips[0].id);
        ASSERT_NE(s.number(), nullptr);
        EXPECT_EQ(s.number()->text(), QStringLiteral("CL-1X"));
    }
    s.app.root()->result().locale->setLocale(QStringLiteral("en"));
    s.app.root()->result().themeMode->setThemeMode(ThemeMode::light);
    settleTheme(s.w);

    // The question that the editor's own back opened is the one a close meets: none more.
    auto* page = dynamic_cast<TripEditorPage*>(find(s.w, "work-order-editor"));
    ASSERT_NE(page, nullptr);
    page->requestLeave();
    ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1; }));
    EXPECT_FALSE(closeTheWindow(s.w));
    QCoreApplication::processEvents();
    EXPECT_EQ(unsavedQuestions(s.w).size(), 1);
    answerUnsavedQuestion(s.w, "unsavedKeepEditing");
    ASSERT_TRUE(eventually([&] { return !s.guard()->isDeciding(); }));
    EXPECT_TRUE(s.w->isVisible());

    EXPECT_FALSE(closeTheWindow(s.w));
    ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1; }));
    answerUnsavedQuestion(s.w, "unsavedDiscard");
    EXPECT_TRUE(eventually([&] { return !s.w->isVisible(); }));
    EXPECT_EQ(s.storedNumber(0), QStringLiteral("CL-1"));
}

// Save from the question closes the window only once the save went through: a number another
// work order already has is refused by the server and the window stays with the editor; with a
// free number the save stores it and the window closes.
TEST(ClosingTheWindow, SaveFromTheQuestionClosesOnlyAfterTheSaveSucceeded)
{
    SignedInWithWorkOrders s(QStringLiteral("close-save"), {QStringLiteral("CS-1"), QStringLiteral("CS-2")});
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(s.openEditor(1));
    s.typeNumber(QStringLiteral("CS-1"));

    EXPECT_FALSE(closeTheWindow(s.w));
    ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1; }));
    answerUnsavedQuestion(s.w, "unsavedSave");
    // The editor's save ends: it shows the server's refusal and takes input again.
    ASSERT_TRUE(eventually([&] { return s.guard() && !s.guard()->isDeciding() && !s.guard()->isBusy(); }, 20000));
    EXPECT_TRUE(s.w->isVisible());
    EXPECT_EQ(s.app.router().currentLocation(), QStringLiteral("/transport/work-orders/edit-trip/") + s.trips[1].id);
    EXPECT_EQ(s.storedNumber(1), QStringLiteral("CS-2"));

    s.typeNumber(QStringLiteral("CS-3"));
    EXPECT_FALSE(closeTheWindow(s.w));
    ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1; }));
    answerUnsavedQuestion(s.w, "unsavedSave");
    EXPECT_TRUE(eventually([&] { return !s.w->isVisible(); }, 20000));
    EXPECT_EQ(s.storedNumber(1), QStringLiteral("CS-3"));
}

// Nothing to lose, nothing asked: the window closes at once from the dashboard and from an editor
// without changes. An editor busy with its own save or load refuses the close of its unsaved
// changes without a question, as it refuses a navigation, and asks again once it is done.
TEST(ClosingTheWindow, WithNothingUnsavedItClosesAtOnceAndABusyEditorRefusesWithoutAsking)
{
    {
        SignedInWithWorkOrders s(QStringLiteral("close-dashboard"), {});
        ASSERT_FALSE(::testing::Test::HasFailure());
        EXPECT_TRUE(closeTheWindow(s.w));
        EXPECT_FALSE(s.w->isVisible());
    }
    SignedInWithWorkOrders s(QStringLiteral("close-clean"), {QStringLiteral("CC-1")});
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(s.openEditor(0));

    s.typeNumber(QStringLiteral("CC-1X"));
    s.guard()->setBusy(true);
    EXPECT_FALSE(closeTheWindow(s.w));
    // What the refused close starts runs from the loop: it shows no question.
    QCoreApplication::processEvents();
    EXPECT_TRUE(s.w->isVisible());
    EXPECT_TRUE(unsavedQuestions(s.w).isEmpty());
    s.guard()->setBusy(false);
    EXPECT_FALSE(closeTheWindow(s.w));
    ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1; }));
    answerUnsavedQuestion(s.w, "unsavedKeepEditing");
    ASSERT_TRUE(eventually([&] { return !s.guard()->isDeciding(); }));

    // Typed back as stored: nothing unsaved.
    s.typeNumber(QStringLiteral("CC-1"));
    ASSERT_TRUE(s.guard()->mayClose());
    EXPECT_TRUE(closeTheWindow(s.w));
    EXPECT_FALSE(s.w->isVisible());
    EXPECT_TRUE(unsavedQuestions(s.w).isEmpty());
}

// An invoice half typed into the new-invoice editor is asked about as well: the window stays
// until the changes are discarded, and no invoice is stored.
TEST(ClosingTheWindow, AHalfTypedInvoiceIsAskedAboutBeforeTheWindowCloses)
{
    SignedInWithWorkOrders s(QStringLiteral("close-invoice"), {});
    ASSERT_FALSE(::testing::Test::HasFailure());
    s.app.router().go(QStringLiteral("/finance/invoicing/editor"));
    QLineEdit* client = nullptr;
    ASSERT_TRUE(eventually([&] {
        client = find<QLineEdit>(s.w, "invoiceClientNameField");
        auto* guard = find<UnsavedChangesGuard>(s.w, "unsavedChangesGuard");
        return client && guard && !guard->isBusy();
    }, 20000));
    client->setFocus();
    QTest::keyClicks(client, QStringLiteral("Rhodope Timber"));

    EXPECT_FALSE(closeTheWindow(s.w));
    ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1; }));
    EXPECT_TRUE(s.w->isVisible());
    answerUnsavedQuestion(s.w, "unsavedDiscard");
    EXPECT_TRUE(eventually([&] { return !s.w->isVisible(); }));
    EXPECT_EQ(s.seed.value(QStringLiteral("select count(*)::text from public.invoices where company_id = $1"),
                           nlohmann::json::array({s.owner.companyId.toStdString()})),
              QStringLiteral("0"));
}

// An invoice opened from a changed work order's editor stands above it: closing the window asks
// about the invoice in view first and, once it is left, about the work order shown again below
// it; the window closes after both were discarded, and neither was stored.
TEST(ClosingTheWindow, TheEditorOnTopIsAskedFirstThenTheOneBelowIt)
{
    SignedInWithWorkOrders s(QStringLiteral("close-stacked"), {QStringLiteral("ST-1")});
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_TRUE(s.openEditor(0));
    s.typeNumber(QStringLiteral("ST-1X"));
    QPushButton* invoice = nullptr;
    ASSERT_TRUE(eventually([&] {
        invoice = find<QPushButton>(s.w, "work-order-generate-invoice");
        return invoice && invoice->isEnabled();
    }));
    click(invoice);
    // The form shows once the invoice's preparation from the work order ended.
    QLineEdit* client = nullptr;
    ASSERT_TRUE(eventually([&] {
        auto* page = find(s.w, "invoiceEditorPage");
        auto* guard = page ? page->findChild<UnsavedChangesGuard*>(QStringLiteral("unsavedChangesGuard")) : nullptr;
        client = find<QLineEdit>(s.w, "invoiceClientNameField");
        return guard && guard->isVisible() && !guard->isBusy() && client;
    }, 20000));
    client->setFocus();
    client->selectAll();
    QTest::keyClicks(client, QStringLiteral("Rhodope Timber"));

    EXPECT_FALSE(closeTheWindow(s.w));
    ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1; }));
    EXPECT_NE(find(s.w, "invoiceEditorPage"), nullptr) << "asked over the invoice";
    answerUnsavedQuestion(s.w, "unsavedDiscard");
    ASSERT_TRUE(eventually([&] { return unsavedQuestions(s.w).size() == 1 || !s.w->isVisible(); }));
    EXPECT_TRUE(s.w->isVisible()) << "the work order below is asked about too";
    EXPECT_EQ(find(s.w, "invoiceEditorPage"), nullptr);
    ASSERT_NE(s.number(), nullptr) << "asked over the work order";
    EXPECT_EQ(s.number()->text(), QStringLiteral("ST-1X"));
    answerUnsavedQuestion(s.w, "unsavedDiscard");
    EXPECT_TRUE(eventually([&] { return !s.w->isVisible(); }));
    EXPECT_EQ(s.storedNumber(0), QStringLiteral("ST-1"));
    EXPECT_EQ(s.seed.value(QStringLiteral("select count(*)::text from public.invoices where company_id = $1"),
                           nlohmann::json::array({s.owner.companyId.toStdString()})),
              QStringLiteral("0"));
}

namespace {
// The paints each widget under `window` gets while it lives.
class PaintTally : public QObject {
public:
    explicit PaintTally(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintTally() override { qApp->removeEventFilter(this); }

    QHash<const QObject*, int> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (watched == m_window || m_window->isAncestorOf(static_cast<QWidget*>(watched))))
            ++paints[watched];
        return false;
    }

private:
    QWidget* m_window;
};
} // namespace

// A switch of theme on a full window draws each of its widgets once: not on each frame of the
// fade, not first as it was and again as the page built itself anew for the new look, and not
// again as the fade ends. What the window shows then is what its widgets draw.
TEST(Appearance, ASwitchOfThemeDrawsEachWidgetOfTheWindowOnce)
{
    SignedInWithWorkOrders s(QStringLiteral("paints"), {QStringLiteral("PT-1"), QStringLiteral("PT-2")});
    ASSERT_TRUE(quorvane::testing::untilLaidOut(s.w));
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "to dark" : "to light");
        PaintTally tally(s.w);
        s.app.root()->result().themeMode->setThemeMode(dark ? ThemeMode::dark : ThemeMode::light);
        QWidget* fade = runningFade(s.w);
        ASSERT_NE(fade, nullptr);
        settleTheme(s.w);
        ASSERT_TRUE(quorvane::testing::untilLaidOut(s.w));
        EXPECT_GT(tally.paints.value(fade), 2) << "the fade ran its frames";
        QStringList again;
        for (const QWidget* widget : s.w->findChildren<QWidget*>()) {
            if (widget->isVisible() && tally.paints.value(widget) > 1)
                again << QStringLiteral("%1 %2: %3 times")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                             .arg(tally.paints.value(widget));
        }
        EXPECT_TRUE(again.isEmpty()) << again.join(u'\n').toStdString();
        // The fade left without the widgets drawing again: what the window holds on screen is
        // what they draw.
        const QImage onScreen = static_cast<const QImage*>(s.w->backingStore()->paintDevice())->convertToFormat(QImage::Format_RGB32);
        const QImage drawn = s.w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(onScreen.size(), drawn.size());
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            differing += std::memcmp(onScreen.constScanLine(y), drawn.constScanLine(y), std::size_t(drawn.width()) * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows of the window that show other than what its widgets draw";
        EXPECT_EQ(s.w->property("quorvaneDarkTheme").toBool(), dark);
    }
}
