/*
 * Arranges child widgets in equal columns without a QLayout. One routine, arrange, both measures
 * and places, so the height reported to a parent layout and the height really used come from the
 * same arithmetic. Setting items or resizing places them; height queries measure without moving
 * anything.
 */
#include "fleet/ui/FlowGrid.h"

#include "fleet/logic/VehicleSummaryTexts.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace quorvane {

FlowGrid::FlowGrid(std::function<int(int)> columnsFor, int gapAcross, int gapDown, QWidget* parent)
    : QWidget(parent), m_columnsFor(std::move(columnsFor)), m_gapAcross(gapAcross), m_gapDown(gapDown)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowGrid::setItems(const QList<QWidget*>& items)
{
    // An item that is also in the new list survives; the others are hidden now and deleted later.
    for (QWidget* item : m_items) {
        if (!items.contains(item)) {
            item->hide();
            item->deleteLater();
        }
    }
    m_items = items;
    for (QWidget* item : m_items) {
        // setParent hides a widget when the parent changes, so show has to follow it.
        item->setParent(this);
        item->show();
    }
    arrange(width(), true);
    updateGeometry();
}

// Walks the items line by line, adding each finished line's height and the gap to y. With two
// columns, a 12 px gap and five items whose lines are 40, 60 and 30 px high, the lines start at 0,
// 52 and 124 and the result is 154. No items or no width gives 0.
int FlowGrid::arrange(int width, bool place) const
{
    if (m_items.isEmpty() || width <= 0)
        return 0;
    const int columns = std::max(1, m_columnsFor(width));
    const double itemWidth = flowItemWidth(width, columns, m_gapAcross);
    int y = 0;
    int lineHeight = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        const int column = i % columns;
        if (column == 0 && i > 0) {
            y += lineHeight + m_gapDown;
            lineHeight = 0;
        }
        // Items of one line share the tallest one's height.
        if (column == 0) {
            for (int j = i; j < std::min<int>(i + columns, int(m_items.size())); ++j) {
                QWidget* item = m_items[j];
                const int h = item->hasHeightForWidth() ? item->heightForWidth(int(itemWidth)) : item->sizeHint().height();
                lineHeight = std::max(lineHeight, h);
            }
        }
        if (place)
            m_items[i]->setGeometry(int(std::round(column * (itemWidth + m_gapAcross))), y, int(itemWidth), lineHeight);
    }
    return y + lineHeight;
}

int FlowGrid::heightForWidth(int width) const
{
    return arrange(width, false);
}

QSize FlowGrid::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 600;
    return QSize(width, heightForWidth(width));
}

QSize FlowGrid::minimumSizeHint() const
{
    return QSize(0, 0);
}

void FlowGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height follows the width: a layout that sized this grid for another width (or before it
    // had one) is asked again.
    if (arrange(event->size().width(), true) != event->size().height())
        updateGeometry();
}

} // namespace quorvane
