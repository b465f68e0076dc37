#include "insights/ui/finance/EqualColumnsLayout.h"

#include <QWidget>

#include <algorithm>

namespace quorvane {

namespace {

int itemHeight(const QLayoutItem* item, int width)
{
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

// `room` shared to the pixel by the columns not yet `kept`: each edge where the running share ends,
// rounded down, or rounded half up as Qt's box and grid layouts round it.
void share(QList<int>& widths, const QList<bool>& kept, int room, bool halfUp)
{
    const qint64 sharing = std::count(kept.begin(), kept.end(), false);
    qint64 taken = 0;
    int edge = 0;
    for (qsizetype c = 0; c < widths.size(); ++c) {
        if (kept[c])
            continue;
        ++taken;
        const int next = int(halfUp ? (2 * room * taken + sharing) / (2 * sharing) : room * taken / sharing);
        widths[c] = next - edge;
        edge = next;
    }
}

// The columns' widths in `room`: equal, but for a column whose items need more than that share,
// which keeps the least width they need while the others share what is left. Without room for every
// column's least width they are all equal.
QList<int> columnWidths(const QList<int>& least, int room, bool halfUp)
{
    QList<int> widths(least.size(), 0);
    QList<bool> kept(least.size(), false);
    int needed = 0;
    for (int width : least)
        needed += width;
    if (needed > room) {
        share(widths, kept, room, halfUp);
        return widths;
    }
    for (bool changed = true; changed;) {
        share(widths, kept, room, halfUp);
        changed = false;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            if (!kept[c] && widths[c] < least[c]) {
                kept[c] = true;
                widths[c] = least[c];
                room -= least[c];
                changed = true;
            }
        }
        if (!std::count(kept.begin(), kept.end(), false))
            break;
    }
    return widths;
}

} // namespace

EqualColumnsLayout::EqualColumnsLayout(int columns, int spacing, QWidget* parent)
    : ItemListLayout(parent), m_columns(std::max(1, columns)), m_spacing(spacing), m_rowSpacing(spacing)
{
}

EqualColumnsLayout::EqualColumnsLayout(ColumnsForWidth columnsForWidth, int spacing, QWidget* parent)
    : ItemListLayout(parent), m_columns(1), m_spacing(spacing), m_rowSpacing(spacing),
      m_columnsForWidth(std::move(columnsForWidth))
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

void EqualColumnsLayout::setRowSpacing(int spacing)
{
    if (spacing == m_rowSpacing)
        return;
    m_rowSpacing = spacing;
    invalidate();
}

int EqualColumnsLayout::columnsFor(int width) const
{
    return m_columnsForWidth ? std::max(1, m_columnsForWidth(width)) : m_columns;
}

int EqualColumnsLayout::arrange(const QRect& rect, bool apply) const
{
    const QList<QLayoutItem*> items = shown();
    const int wanted = columnsFor(rect.width());
    if (apply)
        m_placedColumns = wanted;
    const int columns = int(std::min<qsizetype>(wanted, std::max<qsizetype>(1, items.size())));
    const int room = std::max(0, rect.width() - (columns - 1) * m_spacing);
    QList<int> least(columns, 0);
    for (qsizetype i = 0; i < items.size(); ++i)
        least[i % columns] = std::max(least[i % columns], items[i]->minimumSize().width());
    // Columns by the width share the room as Qt's box and grid layouts do, so that a page turning
    // its cards by the width has them to the pixel where those layouts put them.
    const QList<int> widths = columnWidths(least, room, static_cast<bool>(m_columnsForWidth));
    QList<int> lefts(columns, rect.x());
    for (int c = 1; c < columns; ++c)
        lefts[c] = lefts[c - 1] + widths[c - 1] + m_spacing;
    QList<int> heights;
    for (qsizetype first = 0; first < items.size(); first += columns) {
        const qsizetype last = std::min<qsizetype>(first + columns, items.size());
        int height = 0;
        for (qsizetype i = first; i < last; ++i)
            height = std::max(height, itemHeight(items[i], widths[i - first]));
        heights.append(height);
    }
    int needed = 0;
    for (int height : heights)
        needed += height;
    needed += std::max<qsizetype>(0, heights.size() - 1) * m_rowSpacing;
    if (!apply)
        return needed;
    // Less room than the rows need, while the parent has yet to follow a row that grew: the
    // tallest rows give way first, as Qt's own layouts do, rather than run into what lies below.
    for (int short_ = needed - rect.height(); short_ > 0; --short_) {
        int& tallest = *std::max_element(heights.begin(), heights.end());
        if (tallest == 0)
            break;
        --tallest;
    }
    int y = rect.y();
    for (qsizetype row = 0; row < heights.size(); ++row) {
        const qsizetype first = row * columns;
        const qsizetype last = std::min<qsizetype>(first + columns, items.size());
        for (qsizetype i = first; i < last; ++i)
            items[i]->setGeometry(QRect(lefts[i - first], y, widths[i - first], heights[row]));
        y += heights[row] + m_rowSpacing;
    }
    return needed;
}

QSize EqualColumnsLayout::across(int itemWidth) const
{
    const qsizetype shownCount = shown().size();
    // Columns by the width stand in one column where they are narrowest.
    const int fewest = m_columnsForWidth ? 1 : m_columns;
    const int columns = int(std::min<qsizetype>(fewest, std::max<qsizetype>(1, shownCount)));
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
    if (m_columnsForWidth) {
        // The height is the width's to say (heightForWidth): a least height of one column at the
        // narrowest would hold a wide place as high as the narrow one, under a scroll bar.
        QSize least;
        for (const QLayoutItem* item : shown())
            least = least.expandedTo(item->minimumSize());
        const QMargins m = contentsMargins();
        return least.grownBy(m);
    }
    int widest = 0;
    for (const QLayoutItem* item : shown())
        widest = std::max(widest, item->minimumSize().width());
    return across(widest);
}

} // namespace quorvane
