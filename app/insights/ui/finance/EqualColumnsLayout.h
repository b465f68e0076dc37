#pragma once

#include "core/ui/ItemListLayout.h"

#include <functional>

namespace quorvane {

// Its items in rows of `columns`, in the order added: every column as wide as the others, every item
// of a row as high as the highest of them, `spacing` apart both ways. A grid layout would hand a
// width short of the items' wishes out by those wishes, so the card with the longest texts took the
// widest column; here the least width is that of the widest item in every column. Only a column
// whose items cannot shrink to an equal share (columns by the width may stand narrower than that
// least width) keeps what they need, and the others share the rest.
class EqualColumnsLayout : public ItemListLayout {
public:
    // The number of columns for the width the items are placed in.
    using ColumnsForWidth = std::function<int(int width)>;

    explicit EqualColumnsLayout(int columns, int spacing, QWidget* parent = nullptr);
    // The columns follow every width the layout is placed in or measured at: a layout shown for
    // the first time is measured and placed with the columns of its width, never with those of the
    // width it had before.
    EqualColumnsLayout(ColumnsForWidth columnsForWidth, int spacing, QWidget* parent = nullptr);

    void setColumns(int columns);
    // The rows `spacing` apart, the columns still the spacing given when made.
    void setRowSpacing(int spacing);
    // The columns of the last placement; none before the first.
    int columns() const { return m_placedColumns; }

    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const override;
    QSize across(int itemWidth) const;
    int columnsFor(int width) const;
    int m_columns;
    int m_spacing;
    int m_rowSpacing;
    ColumnsForWidth m_columnsForWidth;
    mutable int m_placedColumns = 0;
};

} // namespace quorvane
