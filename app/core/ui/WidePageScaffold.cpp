#include "core/ui/WidePageScaffold.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppTheme.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/NavigationWidgets.h"
#include "core/ui/ThemeAccess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {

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

    auto* appBar = new QHBoxLayout;
    m_back = leadingBackButton(router, this);
    if (m_back)
        appBar->addWidget(m_back);
    m_title = new QLabel(options.title, this);
    m_title->setObjectName(options.titleObjectName);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(theme.font(TextStyleRole::titleLarge));
    appBar->addWidget(m_title, 1);
    for (QWidget* action : options.actions)
        appBar->addWidget(action);
    column->addLayout(appBar);
    if (m_body)
        column->addWidget(m_body, 1);
}

} // namespace quorvane
