/*
 * Shows a signed-in user's greeting or the sign-in form and keeps both in step with the auth port.
 * The landing page holds one child at a time and swaps it on authViewChanged when the signed-in
 * state flips; other changes of the auth view reach the welcome page through its own connection to
 * that signal. The welcome page builds a wide and a compact layout once and picks one on each
 * resize. The compact one is a passing state: a progress bar stands there while a queued call
 * sends the router elsewhere.
 */
#include "core/ui/auth/WelcomePage.h"

#include "core/auth/ProfileReload.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/SideNavigation.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/auth/AuthScreenPorts.h"
#include "core/ui/auth/LoginPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace welcomePageTexts {
constexpr TextPair welcome{"Welcome ", "Добре дошли, "};
constexpr TextPair hint{"Select an option from the sidebar", "Изберете опция от менюто"};
} // namespace welcomePageTexts
} // namespace

WelcomePage::WelcomePage(PageContext context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("welcomePage"));
    m_stack = new QStackedLayout(this);
    m_wide = new QWidget(this);
    auto* row = new QHBoxLayout(m_wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new SideNavigation(*context.router, *context.navigation, m_wide));
    auto* centre = new QVBoxLayout;
    m_greeting = plainTextLabel(QString(), m_wide);
    m_greeting->setObjectName(QStringLiteral("welcomeGreeting"));
    m_greeting->setAlignment(Qt::AlignCenter);
    m_hint = new QLabel(m_wide);
    m_hint->setObjectName(QStringLiteral("welcomeHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    centre->addStretch(1);
    centre->addWidget(m_greeting);
    centre->addSpacing(24);
    centre->addWidget(m_hint);
    centre->addStretch(1);
    row->addLayout(centre, 1);

    m_compact = new QWidget(this);
    auto* compactLayout = new QVBoxLayout(m_compact);
    auto* progress = new QProgressBar(m_compact);
    // A range of 0 to 0 makes the bar a busy indicator, as there are no steps to count.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(120, 4);
    compactLayout->addWidget(progress, 0, Qt::AlignCenter);
    // The first widget added becomes the current one, so the wide layout stands until a resize
    // chooses.
    m_stack->addWidget(m_wide);
    m_stack->addWidget(m_compact);
    connect(context.auth, &AuthPort::authViewChanged, this, &WelcomePage::retranslate);
    retranslate();
    // The profile is read again once the view has started and drawn, never inside its start.
    if (m_context.account)
        QTimer::singleShot(0, this, [this] { reloadCurrentProfile(*m_context.account); });
}

void WelcomePage::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const AuthView view = m_context.auth->authView();
    m_greeting->setFont(theme.font(TextStyleRole::headlineSmall));
    m_greeting->setVisible(view.is(AuthView::Kind::authenticated));
    const QString name = view.firstName.value_or(strings(commonTexts::user));
    m_greeting->setText(strings(welcomePageTexts::welcome) + name + QLatin1Char('!'));
    m_hint->setFont(theme.font(TextStyleRole::bodyLarge));
    m_hint->setText(strings(welcomePageTexts::hint));
    // The colour is written into the style sheet as text, so it does not follow the theme by
    // itself; changeEvent comes back here on a palette change for that reason.
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
}

void WelcomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool compact = width() < navigationMetrics::compactBreakpoint;
    m_stack->setCurrentWidget(compact ? m_compact : m_wide);
    // A window being dragged sends many resize events. The flag is never reset, so one page asks
    // for the navigation once, even if it grows wide again before the queued call runs.
    if (compact && !m_leaving) {
        m_leaving = true;
        // Queued so that the router does not replace this page inside its own resizeEvent; with
        // `this` as context, the call is dropped if the page goes first.
        QTimer::singleShot(0, this, [this] {
            m_context.router->go(m_context.navigation ? m_context.navigation->entries().homeLocation() : QStringLiteral("/"));
        });
    }
}

void WelcomePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

LandingPage::LandingPage(PageContext context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("landingPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(context.auth, &AuthPort::authViewChanged, this, &LandingPage::rebuild);
    rebuild();
}

void LandingPage::rebuild()
{
    const bool welcome = m_context.auth->authView().is(AuthView::Kind::authenticated);
    // m_showsWelcome starts false, which equals the signed-out state, so m_current must be tested
    // too: without it the first call while signed out would build nothing.
    if (m_current && welcome == m_showsWelcome)
        return;
    m_showsWelcome = welcome;
    // Deleting the old page also takes it out of the layout and ends its signal connections, so
    // the layout holds just the new one afterwards.
    delete m_current;
    m_current = welcome ? static_cast<QWidget*>(new WelcomePage(m_context, this))
                        : static_cast<QWidget*>(new LoginPage(m_context, std::nullopt, this));
    layout()->addWidget(m_current);
}

} // namespace quorvane
