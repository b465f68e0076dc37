#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>

class QPainter;

namespace quorvane {

class ItemListView;

// The base of the delegates that draw an ItemListView's items: an item may have areas of its own
// (the buttons and links drawn in it), each with where it is drawn and its tooltip (elsewhere the
// model's tooltip shows). A tap outside them but inside the item's tap rect is a tap on the item
// itself.
class ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The item itself, outside its areas.
    static constexpr int body = 0;

    struct Area {
        int id;
        QRect rect;
        QString toolTip;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    // The areas that take taps in the item drawn at `option.rect`; an area that is drawn but does
    // nothing (a greyed-out action) is not among them.
    virtual QList<Area> areas(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The part of the item that takes taps: by default its frame.
    virtual QRect tapRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    // The view that draws the item (for its swipe), or none.
    static const ItemListView* viewOf(const QStyleOptionViewItem& option);
    // How far the item is swiped towards the start (0 or less).
    static int swipeOffset(const QStyleOptionViewItem& option, const QModelIndex& index);
    // Under an item that is being swiped: `rect` in the error colour with a bin at its end. The item
    // is then drawn at the returned rectangle, moved with the swipe.
    static QRect paintSwipeGround(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                  const QRect& rect);
    // The width the view gives its items (the viewport's within the view's item margins).
    static int itemWidth(const QStyleOptionViewItem& option);
    // Where the item itself stands in `option.rect`: without the view's item margins (the top one
    // above the first item only, the bottom one below the last) and without the gap below it.
    static QRect itemFrame(const QStyleOptionViewItem& option, const QModelIndex& index);
    // The size hint of an item `height` tall: the view's width and its share of margins and gaps.
    static QSize itemSize(const QStyleOptionViewItem& option, const QModelIndex& index, int height);
    // Whether the pointer hovers over `rect` of the item.
    static bool isHovered(const QStyleOptionViewItem& option, const QRect& rect);
    // A flat icon button as iconToolButton makes it: the glyph on a faint ground while hovered.
    static void paintIconButton(QPainter* painter, const QStyleOptionViewItem& option, const QRect& rect, char16_t glyph,
                                const QColor& color);
};

} // namespace quorvane
