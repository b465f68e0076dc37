#pragma once

#include <QListView>
#include <QMargins>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTimer>

#include <optional>

namespace quorvane {

class ItemDelegate;

// A list whose items an ItemDelegate draws, so that a list of thousands costs no widget per item.
// It reports a tap on an item or on one of the item's areas, a long press, and, when asked, a
// swipe towards the start. A swiped item stays where it was let go until springBack(), or until it
// leaves the model.
class ItemListView : public QListView {
    Q_OBJECT
public:
    enum class LongPress { none, contextMenu, held };

    explicit ItemListView(QWidget* parent = nullptr);

    void setItemDelegate(ItemDelegate* delegate);
    ItemDelegate* itemDelegate() const { return m_delegate; }

    // What counts as a long press: the context menu's request, or a press held for half a second.
    void setLongPress(LongPress longPress) { m_longPress = longPress; }
    // From 12 px of drag towards the start the item follows; let go beyond `fraction` of the
    // view's width, it is swiped. 0 (the default) turns swiping off.
    void setSwipeFraction(double fraction) { m_swipeFraction = fraction; }
    QPersistentModelIndex swipedIndex() const { return m_swiped; }
    int swipeOffset() const { return m_swiped.isValid() ? m_swipeOffset : 0; }
    void springBack();
    // Space around the items and between two of them; it scrolls with the items (the room below
    // the last one keeps it clear of a floating button). The delegates lay their items out in it.
    void setItemMargins(const QMargins& margins);
    QMargins itemMargins() const { return m_itemMargins; }
    void setItemGap(int gap);
    int itemGap() const { return m_itemGap; }
    // Makes the view as tall as its items, for a list inside a scrolling page.
    void setFitsContents(bool fits);

    // The width an item is laid out at, within the margins.
    int itemWidth() const;
    // Where the pointer hovers over the items (viewport coordinates), for the delegate's areas.
    std::optional<QPoint> hoverPoint() const { return m_hoverAt; }
    // Where the delegate draws `area` of the item (viewport coordinates); empty when the item has
    // no such area (ItemDelegate::body: the item's tap rect).
    QRect areaRect(const QModelIndex& index, int area) const;
    // The item's area at `point` (viewport coordinates), ItemDelegate::body outside its areas, none
    // outside its tap rect.
    std::optional<int> areaAt(const QModelIndex& index, QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped(const QModelIndex& index, int area);
    void longPressed(const QModelIndex& index, int area);
    void swiped(const QModelIndex& index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;

private:
    QStyleOptionViewItem optionFor(const QModelIndex& index) const;

    ItemDelegate* m_delegate = nullptr;
    LongPress m_longPress = LongPress::none;
    double m_swipeFraction = 0;
    QMargins m_itemMargins;
    int m_itemGap = 0;
    bool m_fitsContents = false;
    std::optional<QPoint> m_pressAt;
    QPersistentModelIndex m_pressed;
    bool m_held = false;
    bool m_swiping = false;
    QPersistentModelIndex m_swiped;
    int m_swipeOffset = 0;
    std::optional<QPoint> m_hoverAt;
    QTimer m_holdTimer;
};

} // namespace quorvane
