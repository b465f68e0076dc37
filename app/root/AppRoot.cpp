#include "root/AppRoot.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/backend/BackendClient.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/RouterRefreshNotifier.h"
#include "core/shell/ShellExtensions.h"
#include "core/shell/ShellProviders.h"
#include "core/shell/ThemeModeController.h"
#include "core/ui/ConnectionBanner.h"
#include "core/ui/FormWheelGuard.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/NavigationState.h"
#include "core/ui/SideNavigation.h"
#include "core/ui/SystemAttachmentChooser.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/UpdateBannerHost.h"
#include "core/ui/auth/PasswordRecoveryController.h"
#include "root/AppServices.h"
#include "root/Appearance.h"
#include "root/AuthBridge.h"
#include "root/Bootstrap.h"
#include "root/NotFoundPage.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPainter>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <exception>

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

// Calls `then` once, right after the first paint of anything inside `root` (a queued call, which
// runs once the paint that asked for it is through), or after `fallback` when nothing of it paints
// (a window started minimised or off screen).
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget* root, Clock& clock, std::chrono::milliseconds fallback, std::function<void()> then)
        : QObject(root), m_root(root), m_then(std::move(then))
    {
        qApp->installEventFilter(this);
        m_fallback = clock.startTimer(fallback, [this] { run(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (watched == m_root || m_root->isAncestorOf(static_cast<QWidget*>(watched)))) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void run()
    {
        qApp->removeEventFilter(this);
        m_fallback.cancel();
        if (auto then = std::exchange(m_then, {}))
            then();
    }

    QWidget* m_root;
    std::function<void()> m_then;
    TimerHandle m_fallback;
};

AppRoot::AppRoot(AppServices& services, std::unique_ptr<BootstrapResult> result, QWidget* parent)
    : QWidget(parent), m_services(services), m_result(std::move(result)), m_pages(*m_result->routes)
{
    setObjectName(QStringLiteral("appRoot"));
    // The wheel over a form scrolls it and leaves its combo boxes and spin boxes as they are.
    new FormWheelGuard(this);
    // No dialog grows past its screen, whatever text it shows.
    new DialogScreenFit(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pageArea = new PageArea;
    auto* pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_updateHost = new UpdateBannerHost(m_result->update, services.selfUpdateSupported(), m_pageArea,
                                        services.clock(), this);
    layout->addWidget(m_updateHost);
    m_banner = new ConnectionBanner(services.connectionMonitor(), services.clock(), m_pageArea);

    m_opener = std::make_unique<DesktopSystemOpener>();
    m_chooser = systemAttachmentChooser();
    installPages();
    // The areas left for later register once the first screen is painted (or before a session
    // opens, whichever comes first).
    new AfterFirstPaint(this, services.clock(), std::chrono::milliseconds(300), [this] { ensureAreas(); });
    // One availability test for every menu and dashboard entry: a location counts when the page
    // it leads to has a registered screen.
    m_services.navigation().setAvailability([this](const QString& location) {
        const RouteResolution target = m_result->router->resolve(location);
        return !target.isError() && target.route && m_pages.builderFor(*target.route) != nullptr;
    });
    ProviderContainer* container = m_result->container.get();
    AccountSession* account = m_result->account.get();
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
    connect(&router, &AppRouter::navigated, this, &AppRoot::onNavigated);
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

    // The modules' widgets at the foot of the side navigation (the notification bell) are made with
    // the context of the moment.
    m_services.navigation().setContextSource([this] { return pageContext(); });

    // The side navigation shows the profile's name, which follows the signed-in account.
    connect(account, &AccountSession::accountChanged, this, &AppRoot::followAccount);
    followAccount();

    m_lastSeenUserId = m_result->auth->currentUserId();
    onAuthChanged();
    // The first page shows at once; whatever the redirects queued is taken over by it.
    router.refresh();
    m_pending = {};
    m_pending.replaceAll = true;
    m_pending.pushes.push_back(router.current());
    showPendingNavigation();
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
    m_ruleSubscriptions.clear();
    m_companySubscription.reset();
    {
        // Nobody is told: the menus still alive (a page popped but not yet deleted) would build
        // widgets inside a window that is being destroyed.
        const QSignalBlocker quiet(&m_services.navigation());
        m_services.navigation().setAvatarView({});
        m_services.navigation().setAvailability({});
        m_services.navigation().setContextSource({});
    }
    AppMessenger& messenger = m_result->container->read(appMessengerProvider);
    messenger.navigate = nullptr;
    messenger.showMessage = nullptr;
    for (const StackedPage& page : m_pageStack)
        delete page.widget;
    m_pageStack.clear();
    // A page taken off the stack in the window's last turn of the loop would otherwise go with the
    // page area, after the account it reads as it goes (the editor's route draft).
    for (const QPointer<QWidget>& page : std::exchange(m_retiredPages, {}))
        delete page.data();
    m_page = nullptr;
    if (m_result->notifier)
        m_result->notifier->dispose();
}

void AppRoot::applyPreferences()
{
    QWidget* scope = window();
    const ThemeMode mode = m_result->themeMode->mode();
    m_componentTexts.apply(m_result->locale->language());
    applyAppearance(scope, effectiveBrightness(mode, systemPrefersDark()), m_result->locale->language());
    if (!m_messages && scope) {
        m_messages = new MessageHost(scope, m_services.clock());
        MessageHost::setAppHost(m_messages);
    }
}

void AppRoot::onNavigated(const RouteResolution& resolution)
{
    // Only noted here: the navigation usually comes from a handler of the page it leaves (a card,
    // a Back button, a dialog that closes its page), which still runs. The pages change once the
    // event that asked for it has returned, after every navigation it made.
    PendingNavigation& pending = m_pending;
    switch (m_result->router->lastChange()) {
    case RouteChange::replaced:
        pending.replaceAll = true;
        pending.pops = 0;
        pending.pushes.clear();
        pending.pushes.push_back(resolution);
        break;
    case RouteChange::pushed:
        pending.pushes.push_back(resolution);
        break;
    case RouteChange::popped:
        // A page pushed by the same event is never built; otherwise a shown one goes.
        if (!pending.pushes.empty())
            pending.pushes.pop_back();
        else
            ++pending.pops;
        break;
    }
    if (!std::exchange(m_navigationQueued, true))
        QMetaObject::invokeMethod(this, &AppRoot::showPendingNavigation, Qt::QueuedConnection);
}

void AppRoot::showPendingNavigation()
{
    m_navigationQueued = false;
    // Taken out first: a page whose construction navigates queues its own change.
    PendingNavigation pending = std::exchange(m_pending, {});
    // The same page again as the only one (a refresh that leads where it was) stays as it is.
    std::size_t firstPush = 0;
    if (pending.replaceAll && m_pageStack.size() == 1 && !pending.pushes.front().isError()
        && pending.pushes.front().state.pageKey == m_pageKey) {
        pending.replaceAll = false;
        firstPush = 1;
    }
    // A pop never takes the bottom page: the router keeps one.
    const std::size_t retire = pending.replaceAll
        ? m_pageStack.size()
        : std::min<std::size_t>(pending.pops, m_pageStack.empty() ? 0 : m_pageStack.size() - 1);
    if (retire == 0 && firstPush == pending.pushes.size())
        return;
    for (std::size_t i = 0; i < retire; ++i) {
        QWidget* gone = m_pageStack.back().widget;
        m_pageStack.pop_back();
        m_pageArea->layout()->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
        keepRetired(gone);
    }
    if (firstPush == pending.pushes.size()) {
        // The covered page was kept alive: it comes back as it was left.
        m_page = m_pageStack.empty() ? nullptr : m_pageStack.back().widget;
        m_pageKey = m_pageStack.empty() ? QString() : m_pageStack.back().key;
        m_pageWaitsForAccount = false;
        if (m_page) {
            m_page->show();
            showOnTop();
        }
        return;
    }
    if (!m_pageStack.empty())
        m_pageStack.back().widget->hide();
    for (std::size_t i = firstPush; i < pending.pushes.size(); ++i) {
        const RouteResolution& resolution = pending.pushes[i];
        QWidget* next = buildPage(resolution);
        const QString key = resolution.isError() ? QString() : resolution.state.pageKey;
        m_pageStack.push_back({next, key});
        m_pageArea->layout()->addWidget(next);
        // Pages pushed under the last one by the same event wait covered, as if each had been shown.
        if (i + 1 < pending.pushes.size())
            next->hide();
        refreshFromScope(next);
    }
    m_page = m_pageStack.back().widget;
    m_pageKey = m_pageStack.back().key;
    showOnTop();
}

PageContext AppRoot::pageContext()
{
    PageContext context;
    context.account = m_result->account->container();
    context.opener = m_opener.get();
    context.router = m_result->router.get();
    context.navigation = &m_services.navigation();
    context.chooser = m_chooser;
    context.app = m_result->container.get();
    context.session = m_result->account.get();
    context.auth = m_result->auth.get();
    context.recovery = m_result->recovery.get();
    context.themeMode = m_result->themeMode;
    context.locale = m_result->locale;
    context.clock = &m_services.clock();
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
    context.signOut = [this, auth] { startOwnedTask(this, QStringLiteral("pageSignOut"), [auth] { return auth->signOut(); }); };
    context.showMessage = [](const QString& text) { showAppSnackBar(text); };
    return context;
}

QWidget* AppRoot::buildPage(const RouteResolution& resolution)
{
    const PageRegistry::Builder* builder = resolution.isError() ? nullptr : m_pages.builderFor(*resolution.route);
    m_pageWaitsForAccount = false;
    // Made before it joins the page area: what the page reads while it is made is in the
    // window's language, not the English of a widget outside every scope.
    const AppStrings::BuildingIn building(m_pageArea);
    if (builder) {
        // A page that cannot be built now (an account page without an account) names the location;
        // it is built once the account opens.
        if (QWidget* built = (*builder)(resolution.state))
            return built;
        m_pageWaitsForAccount = m_result->auth->hasSession() && !m_result->account->container();
        return new NotFoundPage(*m_result->router, resolution.state.location.toString());
    }
    // A route whose area has no screen yet has no router error: it names the location.
    QWidget* page = new NotFoundPage(*m_result->router, resolution.error.value_or(resolution.state.location.toString()));
    // A signed-in user keeps the navigation around the screens that are not there yet.
    if (m_result->auth->hasSession())
        page = new NavigationShell(*m_result->router, m_services.navigation(), page);
    return page;
}

void AppRoot::showOnTop()
{
    m_banner->raise();
    if (m_messages)
        m_messages->raise();
}

void AppRoot::installPages()
{
    // Every registered area's pages; a page that asks for it sits inside the signed-in navigation
    // while a session is open.
    m_result->modules->installPages(m_pages, [this] { return pageContext(); },
        [this](QWidget* page, AppModules::PageFrame frame) -> QWidget* {
            if (frame == AppModules::PageFrame::navigation && m_result->auth->hasSession())
                return new NavigationShell(*m_result->router, m_services.navigation(), page);
            return page;
        });
}

bool AppRoot::ensureAreas()
{
    try {
        m_result->completeAreas();
        // Also when the start-up's own follower of the sign-in registered them; the pages installed
        // before stay as they are.
        installPages();
        return true;
    } catch (const std::exception& error) {
        emit startFailed(QString::fromUtf8(error.what()));
    } catch (...) {
        emit startFailed(QString());
    }
    return false;
}

void AppRoot::onAuthChanged()
{
    AuthBridge& auth = *m_result->auth;
    if (auth.hasSession() && !ensureAreas())
        return;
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
    // Data read while the backend was away may be stale: the account's data is read again, into
    // the same objects, so that the open screens, the document session and the key stay.
    if (snapshot.status == AppConnectionStatus::restored && wasDown && m_result->auth->hasSession()) {
        ++m_reconnectRefreshes;
        m_result->account->refresh();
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
    m_ruleSubscriptions.clear();
    m_companySubscription.reset();
    m_accountFeeds.clear();
    if (ProviderContainer* account = m_result->account->container()) {
        if (!ensureAreas())
            return;
        m_accountFeeds = m_result->modules->startAccountFeeds(*account);
        // Leaving a company replaces every object made for it: the pages built with them are
        // rebuilt with the new ones.
        m_pagesCompany = account->read(profileCompanyIdProvider);
        m_companySubscription = account->listen(profileCompanyIdProvider, [this, account] {
            const std::optional<QString> company = account->read(profileCompanyIdProvider);
            if (const std::optional<QString> left = std::exchange(m_pagesCompany, company); left && left != company)
                retirePages();
        });
        // The header's avatar reads this account; it is replaced as soon as the account changes.
        NavigationState::AvatarView avatar;
        if (const std::shared_ptr<ShellExtensions> shell = account->read(shellExtensionsPoint))
            avatar = [shell, account](int size, QWidget* parent) { return shell->profileAvatar(*account, size, parent); };
        m_services.navigation().setAvatarView(std::move(avatar));
        try {
            m_profileSubscription = account->listen(currentProfileProvider, [this] { updateNavigationAccount(); });
        } catch (const std::exception& error) {
            qWarning("profile: %s", error.what());
        }
        // The entries the modules show by a rule of the account follow it. A rule is read again
        // once the change that invalidated it has run its course, not inside it.
        for (const Provider<bool>* rule : m_services.navigation().entries().visibilityRules())
            m_ruleSubscriptions.push_back(account->listen(*rule, [this] {
                QMetaObject::invokeMethod(this, &AppRoot::updateShownEntries, Qt::QueuedConnection);
            }));
    } else {
        m_services.navigation().setAvatarView({});
    }
    updateNavigationAccount();
    updateShownEntries();
    // Not inside the account's change: the page is replaced once that has run its course.
    if (m_pageWaitsForAccount)
        QMetaObject::invokeMethod(this, &AppRoot::rebuildPageThatWaitedForAccount, Qt::QueuedConnection);
}

void AppRoot::rebuildPageThatWaitedForAccount()
{
    // A navigation not shown yet comes first: the page it leaves on top decides.
    if (m_navigationQueued) {
        QMetaObject::invokeMethod(this, &AppRoot::rebuildPageThatWaitedForAccount, Qt::QueuedConnection);
        return;
    }
    if (!m_pageWaitsForAccount || !m_result->account->container() || m_pageStack.empty())
        return;
    QWidget* waiting = m_pageStack.back().widget;
    QWidget* next = buildPage(m_result->router->current());
    m_pageArea->layout()->removeWidget(waiting);
    waiting->hide();
    waiting->deleteLater();
    keepRetired(waiting);
    m_page = next;
    m_pageStack.back().widget = next;
    m_pageArea->layout()->addWidget(next);
    refreshFromScope(next);
    showOnTop();
}

void AppRoot::keepRetired(QWidget* page)
{
    std::erase_if(m_retiredPages, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
    m_retiredPages.emplace_back(page);
}

void AppRoot::retirePages()
{
    // Gone at once, before an event of theirs can reach the objects that were just replaced: the
    // change comes from a profile load that ended, never from inside a page's own handler. The
    // route's page is built again with the new objects once the change has run its course,
    // unless a navigation built one meanwhile.
    const std::vector<StackedPage> stale = std::exchange(m_pageStack, {});
    m_page = nullptr;
    m_pageKey.clear();
    for (const StackedPage& page : stale) {
        m_pageArea->layout()->removeWidget(page.widget);
        delete page.widget;
    }
    QMetaObject::invokeMethod(this, [this] {
        if (!m_pageStack.empty())
            return;
        // The router's current page, shown now or by the navigation already queued.
        m_pending = {};
        m_pending.replaceAll = true;
        m_pending.pushes.push_back(m_result->router->current());
        if (!m_navigationQueued)
            showPendingNavigation();
    }, Qt::QueuedConnection);
}

void AppRoot::updateShownEntries()
{
    ProviderContainer* account = m_result->account->container();
    NavigationState& navigation = m_services.navigation();
    for (const Provider<bool>* rule : navigation.entries().visibilityRules())
        navigation.setRuleOpen(rule, account && account->read(*rule));
}

void AppRoot::resetAccountState()
{
    ++m_accountResets;
    for (const auto& hook : m_resetHooks)
        hook();
    m_result->modules->runAccountResetHooks();
}

void AppRoot::onLifecycleChange(AppResumeTracker::Lifecycle state)
{
    AppLifecycle& lifecycle = m_result->container->read(appLifecycleProvider);
    lifecycle.setInForeground(state == AppResumeTracker::Lifecycle::resumed || state == AppResumeTracker::Lifecycle::inactive);
    if (state == AppResumeTracker::Lifecycle::resumed)
        lifecycle.noteResumed();
    if (!m_resumeTracker.onLifecycleChange(state))
        return;
    if (ConnectionMonitor* monitor = m_services.connectionMonitor())
        startOwnedTask(this, QStringLiteral("connectionCheck"), [monitor] { return monitor->checkNow(false); });
    m_updateHost->onResumed();
}

} // namespace quorvane
