#include "core/ui/WidePageScaffold.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppTheme.h"
#include "core/ui/AppBackButton.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/SideNavigation.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Between the actions under the title, as on the title's line.
constexpr int kActionSpacing = 6;

} // namespace

WidePageScaffold::WidePageScaffold(Options options, AppRouter* router, NavigationState* navigation, QWidget* parent)
    : QWidget(parent), m_body(options.body)
{
    setObjectName(QStringLiteral("widePageScaffold"));
    // Texts and colours come from where the page is going: it is built before it is placed.
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (router && navigation)
        row->addWidget(new SideNavigation(*router, *navigation, this));
    auto* column = new QVBoxLayout;
    column->setContentsMargins(16, 8, 16, 16);
    row->addLayout(column, 1);

    m_appBar = new QWidget(this);
    m_appBar->setObjectName(QStringLiteral("widePageAppBar"));
    auto* bar = new QVBoxLayout(m_appBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    m_titleRow = new QHBoxLayout;
    bar->addLayout(m_titleRow);
    m_back = leadingBackButton(router, this);
    if (m_back)
        m_titleRow->addWidget(m_back);
    m_title = new QLabel(options.title, this);
    m_title->setObjectName(options.titleObjectName);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(theme.font(TextStyleRole::titleLarge));
    m_titleRow->addWidget(m_title, 1);
    // Both lines belong to the app bar itself, so that an action moving between them keeps its
    // parent and stays shown.
    m_actionsUnderTitle = new FlowLayout(nullptr, kActionSpacing);
    bar->addLayout(m_actionsUnderTitle);
    for (QWidget* action : options.actions) {
        m_actions.append(action);
        m_titleRow->addWidget(action);
    }
    column->addWidget(m_appBar);
    m_appBar->installEventFilter(this);
    placeActions();
    if (m_body)
        column->addWidget(m_body, 1);
}

bool WidePageScaffold::eventFilter(QObject* watched, QEvent* event)
{
    // A new width, or a title or action that changed its size or showed or hid itself.
    if (watched == m_appBar && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeActions();
    return QWidget::eventFilter(watched, event);
}

void WidePageScaffold::placeActions()
{
    const int spacing = std::max(0, m_titleRow->spacing());
    int needed = m_title->sizeHint().width();
    if (m_back && !m_back->isHidden())
        needed += m_back->sizeHint().width() + spacing;
    bool any = false;
    for (const QPointer<QWidget>& action : std::as_const(m_actions))
        if (action && !action->isHidden()) {
            needed += spacing + action->sizeHint().width();
            any = true;
        }
    const bool under = any && needed > m_appBar->width();
    if (under == m_actionsUnder)
        return;
    m_actionsUnder = under;
    for (const QPointer<QWidget>& action : std::as_const(m_actions)) {
        if (!action)
            continue;
        m_titleRow->removeWidget(action);
        m_actionsUnderTitle->removeWidget(action);
        if (under)
            m_actionsUnderTitle->addWidget(action);
        else
            m_titleRow->addWidget(action);
    }
    // Placed at once, not a turn of the event loop later: what is shown after this width is
    // already where it goes.
    m_appBar->layout()->activate();
}

} // namespace quorvane
