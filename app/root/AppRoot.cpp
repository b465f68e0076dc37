#include "root/AppRoot.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/backend/BackendClient.h"
#include "core/backend/ConnectionMonitor.h"
#include "domain/workers/AdvancesGate.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppRouter.h"
#include "core/shell/RouterRefreshNotifier.h"
#include "core/shell/ShellProviders.h"
#include "core/shell/ThemeModeController.h"
#include "core/ui/ConnectionBanner.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationState.h"
#include "core/ui/NavigationWidgets.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/UpdateBannerHost.h"
#include "core/ui/auth/PasswordRecoveryController.h"
#include "partners/ui/AddressBookScreen.h"
#include "partners/ui/CustomersScreen.h"
#include "people/ui/PeopleHubScreen.h"
#include "people/ui/WorkersScreen.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "root/AppServices.h"
#include "root/Appearance.h"
#include "root/AuthBridge.h"
#include "root/Bootstrap.h"
#include "fleet/ui/FleetScreens.h"
#include "fleet/ui/TruckAssignmentPanel.h"
#include "root/CoreScreens.h"
#include "root/NotFoundPage.h"
#include "settings/ui/PictureViews.h"
#include "settings/ui/SettingsPages.h"
#include "team/data/MembershipWatch.h"
#include "team/ui/TeamPages.h"

#include <QEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace quorvane {

namespace {
// The area the pages are shown in paints the theme's surface itself: a page that draws no
// background of its own (the not-found page, a plain form) then follows the theme like the
// navigation beside it, whatever palette the window kept from before a switch.
class PageArea final : public QWidget {
public:
    PageArea() { setObjectName(QStringLiteral("pageArea")); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), themeOf(this).scheme.surface); }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::LanguageChange)
            update();
        QWidget::changeEvent(event);
    }
};
} // namespace

AppRoot::AppRoot(AppServices& services, std::unique_ptr<BootstrapResult> result, QWidget* parent)
    : QWidget(parent), m_services(services), m_result(std::move(result))
{
    setObjectName(QStringLiteral("appRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pageArea = new PageArea;
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_updateHost = new UpdateBannerHost(m_result->update, services.selfUpdateSupported(), m_pageArea,
                                        services.clock(), this);
    layout->addWidget(m_updateHost);
    m_banner = new ConnectionBanner(services.connectionMonitor(), services.clock(), m_pageArea);

    registerCoreScreens(m_pages,
                        AuthScreenContext{*m_result->router, *m_result->auth, *m_result->themeMode, *m_result->locale,
                                          *m_result->recovery, services.navigation(), services.clock()});
    m_opener = std::make_unique<DesktopSystemOpener>();
    // The address book reads the signed-in account's container when the page is built.
    m_pages.registerPage(QStringLiteral("/people/addresses"), [this](const RouterState& state) -> QWidget* {
        ProviderContainer* signedIn = m_result->account->container();
        if (!signedIn)
            return new NotFoundPage(*m_result->router, state.location.toString());
        return new AddressBookScreen({signedIn, m_opener.get(), m_result->router.get(), &m_services.navigation()});
    });
    // The customers page, with the fleet's connections panel for the company's own trucks.
    m_pages.registerPage(QStringLiteral("/people/customers"), [this](const RouterState& state) -> QWidget* {
        ProviderContainer* signedIn = m_result->account->container();
        if (!signedIn)
            return new NotFoundPage(*m_result->router, state.location.toString());
        CustomersScreenServices services;
        services.account = signedIn;
        services.opener = m_opener.get();
        services.router = m_result->router.get();
        services.navigation = &m_services.navigation();
        services.openTruckAssignment = [signedIn](QWidget* context, const CustomerTruck& truck) {
            if (!truck.truckId)
                return;
            startOwnedTask(context, QStringLiteral("truckConnections"), [signedIn, context, truck] {
                return TruckAssignmentPanel::open(*signedIn, *truck.truckId, truck.plateNumber, context);
            });
        };
        return new CustomersScreen(std::move(services));
    });
    // The people hub and the workers screen, with the system's link opener and file chooser.
    const auto peopleContext = [this](ProviderContainer* signedIn) {
        PeopleUiContext context;
        context.account = signedIn;
        context.router = m_result->router.get();
        context.opener = m_opener.get();
        context.chooser = signedIn->read(attachmentChooserProvider);
        QPointer<AppRouter> router(m_result->router.get());
        context.push = [router](const QString& location) {
            if (router)
                router->push(location);
        };
        return context;
    };
    m_pages.registerPage(QStringLiteral("/people"), [this, peopleContext](const RouterState& state) -> QWidget* {
        ProviderContainer* signedIn = m_result->account->container();
        if (!signedIn)
            return new NotFoundPage(*m_result->router, state.location.toString());
        return new PeopleHubScreen(peopleContext(signedIn));
    });
    m_pages.registerPage(QStringLiteral("/people/workers"), [this, peopleContext](const RouterState& state) -> QWidget* {
        ProviderContainer* signedIn = m_result->account->container();
        if (!signedIn)
            return new NotFoundPage(*m_result->router, state.location.toString());
        return new WorkersScreen(peopleContext(signedIn));
    });
    ProviderContainer* container = m_result->container.get();
    AccountSession* account = m_result->account.get();
    registerTeamPages(m_pages, [this, container, account] {
        TeamPagesContext context;
        context.account = account->container();
        context.app = container;
        QPointer<AppRouter> router(m_result->router.get());
        context.navigate = [router](const QString& location) {
            if (router)
                router->go(location);
        };
        AuthBridge* auth = m_result->auth.get();
        context.signOut = [this, auth] { startOwnedTask(this, QStringLiteral("onboardingSignOut"), [auth] { return auth->signOut(); }); };
        context.showMessage = [](const QString& text) { showAppSnackBar(text); };
        return context;
    });
    registerSettingsPages(m_pages, [this, account] {
        SettingsScreenContext context;
        context.account = account->container();
        context.themeMode = m_result->themeMode;
        context.locale = m_result->locale;
        QPointer<AppRouter> router(m_result->router.get());
        context.navigate = [router](const QString& location, bool push) {
            if (!router)
                return;
            if (push)
                router->push(location);
            else
                router->go(location);
        };
        AuthBridge* auth = m_result->auth.get();
        context.signOut = [this, auth] { startOwnedTask(this, QStringLiteral("settingsSignOut"), [auth] { return auth->signOut(); }); };
        return context;
    });
    registerFleetScreens(m_pages, FleetScreenContext{account, m_result->router.get()});
    // The account session replaces the account's container when the signed-in user changes (the
    // key and the caches end with it); a reset for the same user (a recovery) starts that user's
    // account afresh as well.
    m_resetHooks.push_back([this, account] {
        if (account->userId() && account->userId() == m_result->auth->currentUserId())
            account->restart();
    });
    if (ConnectionMonitor* monitor = services.connectionMonitor()) {
        m_lastConnectionStatus = monitor->snapshot().status;
        connect(monitor, &ConnectionMonitor::snapshotChanged, this, &AppRoot::onConnectionChanged);
    }

    AppRouter& router = *m_result->router;
    connect(&router, &AppRouter::navigated, this, &AppRoot::showResolution);
    // Back (Alt+Left) returns from a pushed page.
    auto* back = new QShortcut(QKeySequence::Back, this);
    back->setObjectName(QStringLiteral("backShortcut"));
    connect(back, &QShortcut::activated, &router, &AppRouter::pop);
    connect(m_result->auth.get(), &AuthPort::authViewChanged, this, &AppRoot::onAuthChanged);
    connect(m_result->themeMode, &ThemeModeController::modeChanged, this, &AppRoot::applyPreferences);
    connect(m_result->locale, &AppLocaleController::localeChanged, this, &AppRoot::applyPreferences);

    AppMessenger& messenger = container->read(appMessengerProvider);
    QPointer<AppRouter> routerGuard(&router);
    messenger.navigate = [routerGuard](const QString& location) {
        if (routerGuard)
            routerGuard->go(location);
    };
    messenger.showMessage = [](const QString& text) { showAppSnackBar(text); };

    // The side navigation shows the profile's name, which follows the signed-in account.
    connect(account, &AccountSession::accountChanged, this, &AppRoot::followAccount);
    followAccount();

    m_lastSeenUserId = m_result->auth->currentUserId();
    onAuthChanged();
    router.refresh();
    showResolution(router.current());
    if (ConnectionMonitor* monitor = services.connectionMonitor())
        startOwnedTask(this, QStringLiteral("connectionCheck"), [monitor] { return monitor->checkNow(false); });
}

AppRoot::~AppRoot()
{
    // First, while every screen and container still exists: what awaits a backend reply resumes
    // now with the aborted error instead of after its owner went.
    if (BackendClient* client = m_services.backendClient())
        client->abortInFlight();
    m_profileSubscription.reset();
    m_advancesSubscription.reset();
    m_services.navigation().setAvatarView({});
    AppMessenger& messenger = m_result->container->read(appMessengerProvider);
    messenger.navigate = nullptr;
    messenger.showMessage = nullptr;
    for (const StackedPage& page : m_pageStack)
        delete page.widget;
    m_pageStack.clear();
    m_page = nullptr;
    if (m_result->notifier)
        m_result->notifier->dispose();
}

void AppRoot::applyPreferences()
{
    QWidget* scope = window();
    const ThemeMode mode = m_result->themeMode->mode();
    applyAppearance(scope, effectiveBrightness(mode, systemPrefersDark()), m_result->locale->language());
    if (!m_messages && scope) {
        m_messages = new MessageHost(scope, m_services.clock());
        MessageHost::setAppHost(m_messages);
    }
}

void AppRoot::showResolution(const RouteResolution& resolution)
{
    const RouteChange change = m_result->router->lastChange();
    if (change == RouteChange::popped && m_pageStack.size() > 1) {
        // The covered page was kept alive: it comes back as it was left.
        QWidget* popped = m_pageStack.back().widget;
        m_pageStack.pop_back();
        m_pageArea->layout()->removeWidget(popped);
        popped->hide();
        popped->deleteLater();
        m_page = m_pageStack.back().widget;
        m_pageKey = m_pageStack.back().key;
        m_page->show();
        showOnTop(m_page);
        return;
    }
    if (change == RouteChange::replaced && !resolution.isError() && resolution.state.pageKey == m_pageKey && m_page
        && m_pageStack.size() == 1)
        return;
    QWidget* next = buildPage(resolution);
    if (change == RouteChange::pushed && m_page) {
        m_page->hide();
    } else {
        for (const StackedPage& page : m_pageStack) {
            m_pageArea->layout()->removeWidget(page.widget);
            page.widget->hide();
            page.widget->deleteLater();
        }
        m_pageStack.clear();
    }
    m_page = next;
    m_pageKey = resolution.isError() ? QString() : resolution.state.pageKey;
    m_pageStack.push_back({next, m_pageKey});
    m_pageArea->layout()->addWidget(next);
    refreshFromScope(next);
    showOnTop(next);
}

QWidget* AppRoot::buildPage(const RouteResolution& resolution)
{
    const PageRegistry::Builder* builder = resolution.isError() ? nullptr : m_pages.builderFor(*resolution.route);
    if (builder) {
        QWidget* built = (*builder)(resolution.state);
        // The settings screen sits inside the signed-in navigation, as the area screens do.
        if (resolution.state.location.toString().startsWith(QLatin1String("/settings")) && m_result->auth->hasSession())
            built = new NavigationShell(*m_result->router, m_services.navigation(), built);
        return built;
    }
    // A route whose area has no screen yet has no router error: it names the location.
    QWidget* page = new NotFoundPage(*m_result->router, resolution.error.value_or(resolution.state.location.toString()));
    // A signed-in user keeps the navigation around the screens that are not there yet.
    if (m_result->auth->hasSession())
        page = new NavigationShell(*m_result->router, m_services.navigation(), page);
    return page;
}

void AppRoot::showOnTop(QWidget* page)
{
    m_banner->raise();
    if (m_messages)
        m_messages->raise();
    emit pageShown(page);
}

void AppRoot::onAuthChanged()
{
    AuthBridge& auth = *m_result->auth;
    const std::optional<QString> userId = auth.currentUserId();
    if (!m_firstAuthEvent && (auth.isRecoveryPending() || userId != m_lastSeenUserId)) {
        resetAccountState();
        m_lastSeenUserId = userId;
    }
    m_firstAuthEvent = false;
    updateNavigationAccount();
    if (m_result->notifier && !m_result->notifier->isDisposed())
        m_result->notifier->notify();
}

void AppRoot::onConnectionChanged(const ConnectionSnapshot& snapshot)
{
    const AppConnectionStatus previous = std::exchange(m_lastConnectionStatus, snapshot.status);
    const bool wasDown = previous == AppConnectionStatus::noConnection
        || previous == AppConnectionStatus::serverUnavailable || previous == AppConnectionStatus::checking;
    // Data read while the backend was away may be stale: the account's providers load again.
    if (snapshot.status == AppConnectionStatus::restored && wasDown && m_result->auth->hasSession()) {
        ++m_reconnectRefreshes;
        m_result->account->reload();
    }
}

void AppRoot::updateNavigationAccount()
{
    const bool signedIn = m_result->auth->authView().is(AuthView::Kind::authenticated);
    std::optional<QString> name;
    ProviderContainer* account = m_result->account->container();
    if (signedIn && account) {
        try {
            const std::optional<UserProfile>& profile = account->read(currentProfileProvider);
            if (profile && !profile->name.trimmed().isEmpty())
                name = profile->name;
        } catch (const std::exception&) {
            // No profile yet: the navigation says "User".
        }
    }
    m_services.navigation().setAccount(signedIn, name);
}

void AppRoot::followAccount()
{
    m_profileSubscription.reset();
    m_advancesSubscription.reset();
    m_membershipWatch.reset();
    if (ProviderContainer* account = m_result->account->container()) {
        QPointer<AppRouter> router(m_result->router.get());
        m_membershipWatch = followOwnMembership(*account, [router](const QString& location) {
            if (router)
                router->go(location);
        });
        // The header's avatar reads this account; it is replaced as soon as the account changes.
        m_services.navigation().setAvatarView(
            [account](int size, QWidget* parent) -> QWidget* { return newProfileAvatar(*account, size, parent); });
        try {
            m_profileSubscription = account->listen(currentProfileProvider, [this] { updateNavigationAccount(); });
        } catch (const std::exception& error) {
            qWarning("profile: %s", error.what());
        }
        // Both menus offer Advances only while the membership opens the gate. The gate is read
        // again once the change that invalidated it has run its course, not inside it.
        m_advancesSubscription = account->listen(advancesMenuVisibleProvider, [this] {
            QMetaObject::invokeMethod(this, &AppRoot::updateAdvances, Qt::QueuedConnection);
        });
    } else {
        m_services.navigation().setAvatarView({});
    }
    updateNavigationAccount();
    updateAdvances();
}

void AppRoot::updateAdvances()
{
    ProviderContainer* account = m_result->account->container();
    m_services.navigation().setAdvancesVisible(account && account->read(advancesMenuVisibleProvider));
}

void AppRoot::resetAccountState()
{
    ++m_accountResets;
    for (const auto& hook : m_resetHooks)
        hook();
}

void AppRoot::onLifecycleChange(AppResumeTracker::Lifecycle state)
{
    if (!m_resumeTracker.onLifecycleChange(state))
        return;
    if (ConnectionMonitor* monitor = m_services.connectionMonitor())
        startOwnedTask(this, QStringLiteral("connectionCheck"), [monitor] { return monitor->checkNow(false); });
    m_updateHost->onResumed();
}

} // namespace quorvane
