/*
 * Builds a page as a column of app bar, body and optional navigation bar, with a floating button
 * placed by hand over the body. The constructor takes the widgets of the options into its own
 * widget tree. One event filter has two jobs: it cuts the title anew when its label is resized
 * and, if there is a refresh to run, it tracks left-button drags over the body. A long enough pull
 * calls triggerRefresh, which starts runRefresh; m_refreshing keeps a second run out until the
 * first has ended.
 */
#include "core/ui/CompactPageScaffold.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/AppBackButton.h"
#include "core/ui/NavigationWidgets.h"
#include "core/ui/ThemeAccess.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
constexpr int appBarHeight = 56;
constexpr int floatingMargin = 16;
} // namespace

// m_title reads m_options.title, not the moved-from parameter, so m_options has to stay declared
// before m_title.
CompactPageScaffold::CompactPageScaffold(Options options, AppRouter* router, NavigationState* navigation,
                                         QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_router(router), m_title(m_options.title)
{
    setObjectName(QStringLiteral("compactPageScaffold"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* appBar = new QWidget(this);
    appBar->setObjectName(QStringLiteral("compactPageAppBar"));
    appBar->setFixedHeight(appBarHeight);
    auto* bar = new QHBoxLayout(appBar);
    bar->setContentsMargins(4, 0, 8, 0);
    bar->setSpacing(4);
    // showBackButton false means never any back button, whatever onBack says.
    if (m_options.showBackButton) {
        if (m_options.onBack)
            m_back = new AppBackButton(m_options.onBack, appBar);
        else
            m_back = leadingBackButton(m_router, appBar);
    }
    if (m_back)
        bar->addWidget(m_back);
    else
        bar->addSpacing(12);
    m_titleLabel = new QLabel(appBar);
    m_titleLabel->setObjectName(QStringLiteral("compactPageTitle"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setWordWrap(false);
    // The label asks for no width of its own. Otherwise the text cut by updateTitle would feed
    // back into the layout.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_titleLabel->installEventFilter(this);
    bar->addWidget(m_titleLabel, 1);
    for (QWidget* action : m_options.actions) {
        action->setParent(appBar);
        bar->addWidget(action);
    }
    column->addWidget(appBar);

    m_bodyArea = new QWidget(this);
    m_bodyArea->setObjectName(QStringLiteral("compactPageBody"));
    auto* bodyLayout = new QVBoxLayout(m_bodyArea);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_refreshIndicator = new QProgressBar(m_bodyArea);
    m_refreshIndicator->setObjectName(QStringLiteral("pullToRefreshIndicator"));
    m_refreshIndicator->setRange(0, 0);
    m_refreshIndicator->setTextVisible(false);
    m_refreshIndicator->setFixedHeight(4);
    m_refreshIndicator->hide();
    bodyLayout->addWidget(m_refreshIndicator);
    if (m_options.body) {
        m_options.body->setParent(m_bodyArea);
        bodyLayout->addWidget(m_options.body, 1);
        if (m_options.onRefresh)
            watchForPulls(m_options.body);
    } else {
        bodyLayout->addStretch(1);
    }
    column->addWidget(m_bodyArea, 1);

    if (m_options.showNavigation && m_router && navigation) {
        m_navigationBar = new MainNavigationBar(*m_router, *navigation, this);
        column->addWidget(m_navigationBar);
    }
    // The button is in no layout: placeFloatingButton sets its position on each resize of the
    // page.
    if (m_options.floatingButton) {
        m_options.floatingButton->setParent(this);
        m_options.floatingButton->raise();
        m_options.floatingButton->show();
    }
    updateTitle();
}

void CompactPageScaffold::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    updateTitle();
}

void CompactPageScaffold::updateTitle()
{
    QFont font = themeOf(this).font(TextStyleRole::titleLarge);
    font.setWeight(QFont::DemiBold);
    m_titleLabel->setFont(font);
    // One line, cut with an ellipsis: the label never wraps and never widens the page.
    const int available = std::max(0, m_titleLabel->width());
    m_titleLabel->setText(QFontMetrics(font).elidedText(m_title, Qt::ElideRight, available));
    m_titleLabel->setToolTip(m_title);
}

bool CompactPageScaffold::triggerRefresh()
{
    if (!m_options.onRefresh || m_refreshing)
        return false;
    // Set before the task starts: a refresh that ended at once would otherwise have its reset
    // overwritten here, which would block all later ones.
    m_refreshing = true;
    m_refreshIndicator->show();
    startOwnedTask(this, QStringLiteral("pageRefresh"), [this] { return runRefresh(); });
    return true;
}

QCoro::Task<> CompactPageScaffold::runRefresh()
{
    // The page can be destroyed while the refresh is awaited, so members are touched afterwards
    // only if self is still set.
    QPointer<CompactPageScaffold> self(this);
    // The refresh reports its own failures (the list shows its error view); the indicator must
    // stop either way.
    try {
        co_await m_options.onRefresh();
    } catch (...) {
    }
    if (!self)
        co_return;
    // Cleared before the signal, so that a slot of refreshFinished may start the next refresh.
    m_refreshing = false;
    m_refreshIndicator->hide();
    emit refreshFinished();
}

// Mouse events go first to the widget under the pointer, so the filter is put on the whole widget
// tree of the body. A repeated install does no harm, as Qt keeps a filter once per object.
void CompactPageScaffold::watchForPulls(QObject* object)
{
    object->installEventFilter(this);
    for (QObject* child : object->children()) {
        if (child->isWidgetType())
            watchForPulls(child);
    }
}

// Climbs from the watched widget towards the body area; the nearest scroll area decides. A body
// without one counts as at its top, and so does one whose content fits.
bool CompactPageScaffold::bodyAtTop(QObject* watched) const
{
    for (QObject* o = watched; o && o != m_bodyArea; o = o->parent()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(o)) {
            const QScrollBar* bar = area->verticalScrollBar();
            return !bar || bar->value() <= bar->minimum();
        }
    }
    return true;
}

bool CompactPageScaffold::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_titleLabel) {
        if (event->type() == QEvent::Resize)
            updateTitle();
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* added = static_cast<QChildEvent*>(event)->child(); added && added->isWidgetType())
            watchForPulls(added);
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Global coordinates are kept because the moves that follow may come from other watched
        // widgets with their own origins.
        if (mouse->button() == Qt::LeftButton && bodyAtTop(watched))
            m_pullStart = mouse->globalPosition().toPoint();
        break;
    }
    case QEvent::MouseMove:
        if (m_pullStart) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // After a press at y 200 the refresh starts at y 280: 280 - 200 reaches the distance
            // of 80.
            if (mouse->globalPosition().toPoint().y() - m_pullStart->y() >= pullToRefreshDistance) {
                // Disarmed first, so that one drag starts at most one refresh.
                m_pullStart.reset();
                triggerRefresh();
            }
        }
        break;
    case QEvent::MouseButtonRelease:
        m_pullStart.reset();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CompactPageScaffold::placeFloatingButton()
{
    QWidget* button = m_options.floatingButton;
    if (!button)
        return;
    button->adjustSize();
    const QRect area = m_bodyArea->geometry();
    // QRect::right is the last pixel inside, hence the + 1. With a body 400 px wide at x 0 and a
    // button of 56 px, 399 - 16 - 56 + 1 = 328: the button ends at 384, 16 px from the edge.
    button->move(area.right() - floatingMargin - button->width() + 1,
                 area.bottom() - floatingMargin - button->height() + 1);
    button->raise();
}

void CompactPageScaffold::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateTitle();
    // Qt hands a resize to the layout before the widget, so the body area already has its new
    // geometry.
    placeFloatingButton();
}

void CompactPageScaffold::changeEvent(QEvent* event)
{
    // The title's font is set by hand, and a new font also changes where the text is cut.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        updateTitle();
    QWidget::changeEvent(event);
}

void CompactPageScaffold::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), themeOf(this).scheme.surface);
}

} // namespace quorvane
