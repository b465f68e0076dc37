#include "core/ui/ItemListView.h"

#include "core/ui/ItemDelegate.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHoverEvent>
#include <QMouseEvent>

namespace quorvane {

namespace {
// Movement up to this is still a tap (and keeps a long press going); beyond it towards the start a
// swipe begins.
constexpr int kItemSlop = 12;
constexpr int kItemHoldMs = 500;
} // namespace

ItemListView::ItemListView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    // The items draw themselves over the page's background.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_Hover);
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kItemHoldMs);
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        if (!m_pressed.isValid() || m_swiping || !m_pressAt)
            return;
        m_held = true;
        if (const std::optional<int> area = areaAt(m_pressed, *m_pressAt))
            emit longPressed(m_pressed, *area);
    });
}

void ItemListView::setItemDelegate(ItemDelegate* delegate)
{
    m_delegate = delegate;
    QListView::setItemDelegate(delegate);
}

void ItemListView::springBack()
{
    m_swiped = QPersistentModelIndex();
    m_swipeOffset = 0;
    viewport()->update();
}

void ItemListView::setItemMargins(const QMargins& margins)
{
    m_itemMargins = margins;
    scheduleDelayedItemsLayout();
}

void ItemListView::setItemGap(int gap)
{
    m_itemGap = gap;
    scheduleDelayedItemsLayout();
}

void ItemListView::setFitsContents(bool fits)
{
    m_fitsContents = fits;
    setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, fits ? QSizePolicy::Fixed : QSizePolicy::Expanding);
    updateGeometry();
}

int ItemListView::itemWidth() const
{
    return std::max(0, viewport()->width() - m_itemMargins.left() - m_itemMargins.right());
}

QStyleOptionViewItem ItemListView::optionFor(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // Only an item under the pointer is asked where it was hit.
    option.state |= QStyle::State_MouseOver;
    option.index = index;
    return option;
}

QRect ItemListView::areaRect(const QModelIndex& index, int area) const
{
    if (!m_delegate || !index.isValid())
        return {};
    const QStyleOptionViewItem option = optionFor(index);
    if (area == ItemDelegate::body)
        return m_delegate->tapRect(option, index);
    for (const ItemDelegate::Area& candidate : m_delegate->areas(option, index))
        if (candidate.id == area)
            return candidate.rect;
    return {};
}

std::optional<int> ItemListView::areaAt(const QModelIndex& index, QPoint point) const
{
    if (!m_delegate || !index.isValid())
        return std::nullopt;
    const QStyleOptionViewItem option = optionFor(index);
    for (const ItemDelegate::Area& area : m_delegate->areas(option, index))
        if (area.rect.contains(point))
            return area.id;
    if (m_delegate->tapRect(option, index).contains(point))
        return ItemDelegate::body;
    return std::nullopt;
}

QSize ItemListView::sizeHint() const
{
    QSize hint = QListView::sizeHint();
    if (m_fitsContents)
        hint.setHeight(contentsSize().height() + 2 * frameWidth());
    return hint;
}

QSize ItemListView::minimumSizeHint() const
{
    return m_fitsContents ? sizeHint() : QListView::minimumSizeHint();
}

void ItemListView::updateGeometries()
{
    QListView::updateGeometries();
    if (m_fitsContents)
        updateGeometry();
}

void ItemListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    // A changed item may need another height; the list lays its items out only when told.
    scheduleDelayedItemsLayout();
}

void ItemListView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        m_pressAt = at;
        m_pressed = indexAt(at);
        m_held = false;
        m_swiping = false;
        if (m_longPress == LongPress::held && m_pressed.isValid())
            m_holdTimer.start();
    }
    QListView::mousePressEvent(event);
}

void ItemListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
        const QPoint at = event->position().toPoint();
        const int dx = at.x() - m_pressAt->x();
        if ((at - *m_pressAt).manhattanLength() > kItemSlop)
            m_holdTimer.stop();
        if (m_swipeFraction > 0 && m_pressed.isValid() && !m_held && (m_swiping || dx < -kItemSlop)) {
            m_swiping = true;
            m_swiped = m_pressed;
            m_swipeOffset = std::min(0, dx);
            viewport()->update();
            return;
        }
    }
    QListView::mouseMoveEvent(event);
}

void ItemListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QListView::mouseReleaseEvent(event);
    m_holdTimer.stop();
    const std::optional<QPoint> pressAt = std::exchange(m_pressAt, std::nullopt);
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    const bool held = std::exchange(m_held, false);
    if (std::exchange(m_swiping, false)) {
        if (m_swiped.isValid() && -m_swipeOffset > viewport()->width() * m_swipeFraction)
            emit swiped(m_swiped);
        else
            springBack();
        return;
    }
    QListView::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    if (held || !pressAt || !pressed.isValid() || (at - *pressAt).manhattanLength() > kItemSlop || indexAt(at) != pressed)
        return;
    if (const std::optional<int> area = areaAt(pressed, at))
        emit tapped(pressed, *area);
}

void ItemListView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_longPress != LongPress::contextMenu)
        return QListView::contextMenuEvent(event);
    event->accept();
    const QModelIndex index = indexAt(event->pos());
    if (const std::optional<int> area = areaAt(index, event->pos()))
        emit longPressed(index, *area);
}

bool ItemListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hoverAt = static_cast<QHoverEvent*>(event)->position().toPoint();
        viewport()->update();
        break;
    case QEvent::HoverLeave:
        m_hoverAt.reset();
        viewport()->update();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void ItemListView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // The delegates read texts, fonts and colours as they draw: the items are measured again.
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        scheduleDelayedItemsLayout();
        viewport()->update();
        break;
    default:
        break;
    }
}

} // namespace quorvane
