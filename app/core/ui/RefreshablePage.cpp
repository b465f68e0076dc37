/*
 * Wraps content in a pull-to-refresh scaffold and adds F5 as a second way to start the same
 * refresh. Key events go to the focused widget, so the page installs itself as event filter on its
 * whole widget tree and keeps extending that tree as children are added. Both triggers end in the
 * scaffold, which also answers isRefreshing(). The bordered card below is independent of this and
 * paints its own frame.
 */
#include "core/ui/RefreshablePage.h"

#include "core/ui/CompactPageScaffold.h"
#include "core/ui/ThemeAccess.h"

#include <QChildEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

RefreshablePage::RefreshablePage(std::function<QCoro::Task<>()> refresh, QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("refreshablePage"));
    setFocusPolicy(Qt::StrongFocus);
    CompactPageScaffold::Options options;
    options.body = content;
    options.showBackButton = false;
    options.onRefresh = std::move(refresh);
    m_scaffold = new CompactPageScaffold(std::move(options), nullptr, nullptr, this);
    // Only the pull and its indicator of the scaffold: the page sits inside a page of its own.
    if (QWidget* bar = m_scaffold->findChild<QWidget*>(QStringLiteral("compactPageAppBar")))
        bar->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scaffold);
    // Comes last, so that the walk covers the scaffold and the content already inside it, as well
    // as the page itself.
    watch(this);
}

bool RefreshablePage::isRefreshing() const
{
    return m_scaffold->isRefreshing();
}

void RefreshablePage::watch(QObject* object)
{
    // Watching an object twice is harmless, because Qt moves an already installed filter instead
    // of adding a second one. Widgets placed in a layout are children of the widget that holds the
    // layout, so skipping non-widget children does not lose them.
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

void RefreshablePage::childEvent(QChildEvent* event)
{
    if (event->added() && event->child()->isWidgetType())
        watch(event->child());
    QWidget::childEvent(event);
}

bool RefreshablePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject* added = static_cast<QChildEvent*>(event)->child();
        // Follows widgets added deeper in the tree after construction. The event is not consumed,
        // so the watched widget still gets its own childEvent.
        if (added->isWidgetType())
            watch(added);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F5) {
            // A repeat from a held key starts nothing but is still consumed, so it does not reach
            // the focused widget either.
            if (!key->isAutoRepeat())
                m_scaffold->triggerRefresh();
            key->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

PanelCard::PanelCard(QWidget* content, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("panelCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    // The layout makes the card the content's parent; a null content leaves an empty frame.
    if (content)
        layout->addWidget(content);
}

QColor PanelCard::borderColor() const
{
    return themeOf(this).scheme.outlineVariant;
}

void PanelCard::paintEvent(QPaintEvent*)
{
    // Painted, so that a change of theme reaches the border without a style sheet of its own.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(borderColor(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace quorvane
