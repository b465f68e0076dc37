#pragma once

#include "core/ui/ItemListLayout.h"

namespace quorvane {

// Its items in rows of `columns`, in the order added: every column as wide as the others, every item
// of a row as high as the highest of them, `spacing` apart both ways. A grid layout would hand a
// width short of the items' wishes out by those wishes, so the card with the longest texts took the
// widest column; here the least width is that of the widest item in every column.
class EqualColumnsLayout : public ItemListLayout {
public:
    explicit EqualColumnsLayout(int columns, int spacing, QWidget* parent = nullptr);

    void setColumns(int columns);

    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect& rect, bool apply) const override;
    QSize across(int itemWidth) const;
    int m_columns;
    int m_spacing;
};

} // namespace quorvane
