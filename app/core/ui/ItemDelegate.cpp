#include "core/ui/ItemDelegate.h"

#include "core/ui/ItemListView.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace quorvane {

QList<ItemDelegate::Area> ItemDelegate::areas(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {};
}

QRect ItemDelegate::tapRect(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return itemFrame(option, index);
}

bool ItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    for (const Area& area : areas(option, index)) {
        if (!area.rect.contains(event->pos()))
            continue;
        if (area.toolTip.isEmpty())
            break;
        QToolTip::showText(event->globalPos(), area.toolTip, view, area.rect);
        return true;
    }
    // Elsewhere the item's own tooltip, when its model gives one.
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

const ItemListView* ItemDelegate::viewOf(const QStyleOptionViewItem& option)
{
    return qobject_cast<const ItemListView*>(option.widget);
}

int ItemDelegate::swipeOffset(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const ItemListView* view = viewOf(option);
    return view && view->swipedIndex() == index ? view->swipeOffset() : 0;
}

QRect ItemDelegate::paintSwipeGround(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                     const QRect& rect)
{
    const int offset = swipeOffset(option, index);
    if (offset >= 0)
        return rect;
    const AppTheme& theme = themeOf(option.widget);
    painter->fillRect(rect, theme.scheme.error);
    itemPainting::paintIcon(painter, QRect(rect.right() - 40, rect.center().y() - 12, 24, 24), materialIcon::deleteOutline,
                            theme.scheme.onError, 24);
    return rect.translated(offset, 0);
}

int ItemDelegate::itemWidth(const QStyleOptionViewItem& option)
{
    if (const ItemListView* view = viewOf(option))
        return view->itemWidth();
    return option.rect.width();
}

namespace {

// The margins and gap of the item at `index`, as its view lays them out.
QMargins itemShare(const ItemListView* view, const QModelIndex& index)
{
    if (!view)
        return {};
    const QMargins margins = view->itemMargins();
    const bool first = index.row() == 0;
    const bool last = index.model() && index.row() == index.model()->rowCount(index.parent()) - 1;
    return QMargins(margins.left(), first ? margins.top() : 0, margins.right(), last ? margins.bottom() : view->itemGap());
}

} // namespace

QRect ItemDelegate::itemFrame(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    return option.rect.marginsRemoved(itemShare(viewOf(option), index));
}

QSize ItemDelegate::itemSize(const QStyleOptionViewItem& option, const QModelIndex& index, int height)
{
    const QMargins share = itemShare(viewOf(option), index);
    return QSize(itemWidth(option) + share.left() + share.right(), height + share.top() + share.bottom());
}

bool ItemDelegate::isHovered(const QStyleOptionViewItem& option, const QRect& rect)
{
    const ItemListView* view = viewOf(option);
    const std::optional<QPoint> at = view ? view->hoverPoint() : std::nullopt;
    return at && rect.contains(*at);
}

void ItemDelegate::paintIconButton(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, char16_t glyph,
                                   const QColor& color)
{
    if (isHovered(option, rect)) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withAlpha(themeOf(option.widget).scheme.onSurfaceVariant, 0.08));
        painter->drawRoundedRect(QRectF(rect), 6, 6);
        painter->restore();
    }
    // A tool button draws its icon at the small icon size, whatever the pixmap's.
    itemPainting::paintIcon(painter, rect, glyph, color, 16);
}

} // namespace quorvane
