#include "insights/ui/finance/EqualColumnsLayout.h"

#include <QWidget>

#include <algorithm>

namespace quorvane {

namespace {

int itemHeight(const QLayoutItem* item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

} // namespace

EqualColumnsLayout::EqualColumnsLayout(int columns, int spacing, QWidget* parent)
    : ItemListLayout(parent), m_columns(std::max(1, columns)), m_spacing(spacing)
{
}

void EqualColumnsLayout::setColumns(int columns)
{
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    invalidate();
}

int EqualColumnsLayout::arrange(const QRect& rect, bool apply) const
{
    const QList<QLayoutItem*> items = shown();
    const int columns = int(std::min<qsizetype>(m_columns, std::max<qsizetype>(1, items.size())));
    // The columns share the room to the pixel: what does not divide evenly spreads over them.
    const int room = std::max(0, rect.width() - (columns - 1) * m_spacing);
    const auto columnX = [&](int column) { return rect.x() + column * m_spacing + room * column / columns; };
    int y = rect.y();
    for (qsizetype first = 0; first < items.size(); first += columns) {
        const qsizetype last = std::min<qsizetype>(first + columns, items.size());
        int height = 0;
        for (qsizetype i = first; i < last; ++i) {
            const int column = int(i - first);
            height = std::max(height, itemHeight(items[i], columnX(column + 1) - m_spacing - columnX(column)));
        }
        if (apply)
            for (qsizetype i = first; i < last; ++i) {
                const int column = int(i - first);
                const int x = columnX(column);
                items[i]->setGeometry(QRect(x, y, columnX(column + 1) - m_spacing - x, height));
            }
        y += height + m_spacing;
    }
    return items.isEmpty() ? 0 : y - m_spacing - rect.y();
}

QSize EqualColumnsLayout::across(int itemWidth) const
{
    const qsizetype shownCount = shown().size();
    const int columns = int(std::min<qsizetype>(m_columns, std::max<qsizetype>(1, shownCount)));
    const QMargins m = contentsMargins();
    const int width = columns * itemWidth + (columns - 1) * m_spacing + m.left() + m.right();
    return {width, heightForWidth(width)};
}

QSize EqualColumnsLayout::sizeHint() const
{
    int widest = 0;
    for (const QLayoutItem* item : shown())
        widest = std::max(widest, item->sizeHint().width());
    return across(widest);
}

QSize EqualColumnsLayout::minimumSize() const
{
    int widest = 0;
    for (const QLayoutItem* item : shown())
        widest = std::max(widest, item->minimumSize().width());
    return across(widest);
}

} // namespace quorvane
