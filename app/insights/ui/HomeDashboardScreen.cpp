/*
 * Builds the dashboard in two layers. The screen settles which account and scope apply, then wraps
 * a body of cards in the compact or the wide scaffold. It replaces that whole form when the width
 * crosses the breakpoint or when the account, the scope, the language or the palette changes. The
 * body makes the cards and asks for fresh data by invalidating the account's dashboard entries, on
 * its tick and through the route observer. followAccount has to run before build, because build
 * hands the context and scope it sets to the new body.
 */
#include "insights/ui/HomeDashboardScreen.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/EncryptionProviders.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/PageClock.h"
#include "core/shell/ShellProviders.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/RefreshablePage.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WidePageScaffold.h"
#include "insights/home/HomeDashboardTick.h"
#include "insights/ui/HomeDashboardCards.h"
#include "insights/ui/HomeRecordCards.h"
#include "insights/ui/MaintenanceSummaryCard.h"
#include "insights/ui/finance/EqualColumnsLayout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

namespace quorvane {

namespace homeDashboardTexts {
inline constexpr TextPair title{"Dashboard", "Табло"};
inline constexpr TextPair intro{"Create documents, finish outstanding work, and pick up where you left off.",
    "Създавайте документи, довършвайте задачи и продължете работата си."};
inline constexpr TextPair needsAttention{"Needs attention", "За преглед"};
} // namespace homeDashboardTexts

// Measured on the whole body, its margins included.
inline constexpr int kWideBodyWidth = 850;

// Lays out the cards from top to bottom, then connects the sources of a reload. The scope may be
// empty; the cards are built all the same and the key is not loaded.
HomeDashboardBody::HomeDashboardBody(PageContext context, std::optional<HomeScope> scope, bool compactWindow,
    QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("homeDashboardBody"));
    const AppStrings& strings = AppStrings::of(parent);
    const int spacing = compactWindow ? 8 : 16;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(spacing, spacing, spacing, spacing);
    column->setSpacing(spacing);
    auto* intro = plainTextLabel(strings(homeDashboardTexts::intro), this);
    intro->setObjectName(QStringLiteral("homeDashboardIntro"));
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addWidget(new HomeQuickActionsCard(m_context, scope, this));
    auto* heading = plainTextLabel(strings(homeDashboardTexts::needsAttention), this);
    heading->setObjectName(QStringLiteral("homeNeedsAttention"));
    heading->setFont(themeOf(parent).font(TextStyleRole::titleLarge));
    column->addWidget(heading);
    // The pairs take their columns from the width they are given, in the same pass: a body built
    // while the page shows is never drawn with the pairs of the width it had before.
    const int margins = 2 * spacing;
    // The layout is asked with the width inside the body's margins, so they are added back before
    // comparing. With a spacing of 16 the margins are 32: a width of 818 gives 850 and two
    // columns, 817 gives 849 and one.
    const auto pairs = [spacing, margins](std::initializer_list<QWidget*> cards) {
        auto* pair = new EqualColumnsLayout([margins](int width) { return width + margins >= kWideBodyWidth ? 2 : 1; }, spacing);
        for (QWidget* card : cards) {
            pair->addWidget(card);
            // Keeps the shorter card of a pair at its own height instead of stretching it to its
            // neighbour's.
            pair->setAlignment(card, Qt::AlignTop);
        }
        return pair;
    };
    m_queues = pairs({new HomeQueueCard(m_context, scope, HomeQueueCategory::drafts, this),
        new HomeQueueCard(m_context, scope, HomeQueueCategory::missingPaperwork, this)});
    column->addLayout(m_queues);
    m_operations = pairs({new ExpiringDocumentsCard(m_context, compactWindow, this), new MaintenanceSummaryCard(m_context, this)});
    column->addLayout(m_operations);
    column->addWidget(new RecentRecordsCard(m_context, scope, this));
    // Takes up the spare height of a tall window, so the cards stay together at the top.
    column->addStretch(1);

    AppRouter* router = m_context.router;
    m_pageKey = router ? router->current().state.pageKey : QString();
    QPointer<AppRouter> routerGuard(router);
    const QString pageKey = m_pageKey;
    // Visible means: the router's current page is this one (nothing pushed over it).
    Clock& clock = pageClock(m_context);
    // The check holds a guarded pointer and a copy of the key. Without a router, or once it has
    // been destroyed, the page counts as visible and the tick is not held back.
    m_tick = new HomeDashboardTick(clock,
        [routerGuard, pageKey] { return !routerGuard || routerGuard->current().state.pageKey == pageKey; }, this);
    connect(m_tick, &HomeDashboardTick::reloadDue, this, &HomeDashboardBody::reload);
    if (m_context.app) {
        AppLifecycle& lifecycle = m_context.app->read(appLifecycleProvider);
        // The present state is set by hand because the signal connected next reports later changes
        // alone.
        m_tick->setInForeground(lifecycle.inForeground());
        connect(&lifecycle, &AppLifecycle::changed, m_tick, &HomeDashboardTick::setInForeground);
        // Registered under this object as the key, which the destructor uses to remove it again.
        m_context.app->read(pageRouteObserverProvider).subscribe(m_pageKey, this, [this] { reload(); });
    }
    // The company key is wanted by the screens opened from here; it is loaded while the dashboard
    // shows, once the profile has a company.
    if (m_context.account && scope) {
        CompanyKeyLoader& loader = m_context.account->read(companyKeyLoaderProvider);
        // The lambda holds the loader by reference, so the account's container must stay alive
        // while the task uses it.
        startOwnedTask(this, QStringLiteral("homeCompanyKey"), [&loader] { return preloadCompanyKey(loader); });
    }
}

// The observer holds a callback that captures this body, so it has to be removed before the body
// is gone.
HomeDashboardBody::~HomeDashboardBody()
{
    if (m_context.app)
        m_context.app->read(pageRouteObserverProvider).unsubscribe(this);
}

// Fetches nothing itself: it marks the account's dashboard data as stale, and the cards follow
// through their own providers. Without an account it does nothing.
void HomeDashboardBody::reload()
{
    if (m_context.account)
        invalidateHomeDashboard(*m_context.account);
}

// Asking the first pair is enough: both pairs use the same width rule and sit in the same column.
bool HomeDashboardBody::isWide() const
{
    return m_queues->columns() > 1;
}

// -------------------------------------------------------------------------------------------------
HomeDashboardScreen::HomeDashboardScreen(PageContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("homeDashboardScreen"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Right after a sign-in the account's container may open after this page was built: the page
    // waits in its loading state and follows the session.
    if (AccountSession* session = m_context.session) {
        // The cards are built again at once: they must not read the container that just ended (a
        // new one may even take its address).
        connect(session, &AccountSession::accountChanged, this, [this, session] {
            // The account comes first, since build passes on the context and the scope set by it.
            // A null container is accepted and leaves the scope empty.
            followAccount(session->container());
            build(m_compact);
        });
        // An account already given in the context is kept; the session's container fills in when
        // there is none.
        if (!m_context.account)
            m_context.account = session->container();
    }
    followAccount(m_context.account);
    // Starts as the wide page; the first resize event switches to the compact one if the window is
    // narrow.
    build(false);
}

HomeDashboardScreen::~HomeDashboardScreen() = default;

// Moves the screen to another account, or to none: it sets the context, the scope and the profile
// subscription together, but leaves the rebuild to the caller.
void HomeDashboardScreen::followAccount(ProviderContainer* account)
{
    // The old subscription goes first, so no change in the previous account can reach the callback
    // once the context points elsewhere.
    m_profile.reset();
    m_context.account = account;
    m_scope = account ? homeScopeOf(*account) : std::nullopt;
    if (!account)
        return;
    // Another company or user: every card reads the new scope's entries.
    m_profile = account->listen(currentProfileProvider, [this] {
        // A profile can change without its company or user changing; comparing scopes keeps the
        // cards in that case. The new scope is stored before the rebuild is scheduled, so a second
        // notification with the same scope asks for nothing.
        if (m_context.account && homeScopeOf(*m_context.account) != m_scope) {
            m_scope = homeScopeOf(*m_context.account);
            scheduleRebuild();
        }
    });
}

// The pending flag folds several requests into one build, for example when language and palette
// change together. The delay also keeps the cards from being deleted in the middle of the
// notification that asked for the rebuild.
void HomeDashboardScreen::scheduleRebuild()
{
    runOnceNextTurn(this, m_rebuildPending, [this] { build(m_compact); });
}

// Replaces the whole form; the scroll position and other state of the old widgets are not carried
// over.
void HomeDashboardScreen::build(bool compact)
{
    m_compact = compact;
    m_built = true;
    // Deleted at once and before the new body exists, so two bodies do not follow the account side
    // by side. On the first build the pointer is null and nothing happens.
    delete m_form;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* body = new HomeDashboardBody(m_context, m_scope, compact, this);
    m_body = body;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("homeDashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes over the body here, so the body is deleted along with the form that
    // holds the area.
    scroll->setWidget(body);
    // Copied as a pointer into the handlers below, which thus serve the account this form was
    // built for. A change of account has to replace the form, as the session handler does.
    ProviderContainer* account = m_context.account;
    auto* refresh = iconToolButton(QStringLiteral("homeDashboardRefresh"), materialIcon::refresh, theme.scheme.onSurface,
        strings(commonTexts::refresh), nullptr);
    connect(refresh, &QToolButton::clicked, this, [account] {
        if (account)
            invalidateHomeDashboard(*account);
    });
    // Nothing is awaited in here, so the pull is over as soon as refreshHomePage returns.
    const auto pull = [account]() -> QCoro::Task<> {
        if (account)
            refreshHomePage(*account);
        co_return;
    };
    QWidget* form;
    if (compact) {
        CompactPageScaffold::Options options;
        options.body = scroll;
        options.showNavigation = true;
        options.title = strings(homeDashboardTexts::title);
        options.showBackButton = false;
        options.actions = {refresh};
        options.onRefresh = pull;
        form = new CompactPageScaffold(std::move(options), m_context.router, m_context.navigation, this);
    } else {
        // The wide scaffold takes the scroll area already wrapped for pulling, while the compact
        // one gets the handler through its options.
        auto* refreshable = new RefreshablePage(pull, scroll, this);
        form = new WidePageScaffold({refreshable, strings(homeDashboardTexts::title), QStringLiteral("homeDashboardTitle"), {refresh}},
            m_context.router, m_context.navigation, this);
    }
    form->setObjectName(compact ? u"homeDashboardCompact"_qs : u"homeDashboardWide"_qs);
    m_form = form;
    m_layout->addWidget(form);
    // A child added to a parent that is already visible does not appear with it, so a rebuilt form
    // is shown explicitly.
    form->show();
}

void HomeDashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A width equal to the breakpoint is wide. Resizing within one mode rebuilds nothing and is
    // left to the layouts.
    const bool compact = event->size().width() < navigationMetrics::compactBreakpoint;
    if (compact != m_compact)
        build(compact);
}

void HomeDashboardScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and colours are read while building, so a new language or palette needs a new form.
    // The flag ignores events that arrive before the first build.
    if (m_built && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        scheduleRebuild();
}

} // namespace quorvane
