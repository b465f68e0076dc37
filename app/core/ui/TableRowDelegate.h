#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

namespace quorvane {

// What a table's model may answer for each cell, beside the display roles: whether its row is
// selected (the start bar) or highlighted (the outline), the row's own tint, and a second line.
namespace tableRowRoles {
inline constexpr int selected = Qt::UserRole + 2;
inline constexpr int highlighted = Qt::UserRole + 3;
inline constexpr int background = Qt::UserRole + 4;
inline constexpr int secondLine = Qt::UserRole + 5;
} // namespace tableRowRoles

// The rows of a data table: the selection colour with its bar at the start, the highlight with
// its outline, a row's own tint, the stripes of odd rows or a divider under each, and cells of two
// lines (the second smaller, in the secondary colour).
class TableRowDelegate : public QStyledItemDelegate {
public:
    struct Look {
        bool showRowDividers = false;
        QColor stripeColor; // invalid: the primary colour at about 5 %
        // Off where the model paints its own backgrounds (its BackgroundRole).
        bool paintBackgrounds = true;
        const QWidget* themeSource = nullptr;
        // The side padding of two-line cells (none: where the style puts one-line text).
        std::function<double()> horizontalPadding;
    };
    explicit TableRowDelegate(Look look, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The row's ground under a cell (selection, highlight, own tint or stripe) and its marks over
    // it (divider, start bar, outline): for a column's own delegate, so its cells stand in the row
    // as the others do.
    void paintRowGround(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintRowMarks(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The cell itself between the two (its text or second line, its tick box), as this delegate
    // draws it: for a column's own delegate that lays the row's ground its own way.
    void paintCellContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The row delegate of the view a cell is painted in, which it keeps for the columns without
    // their own; none outside a data table.
    static const TableRowDelegate* of(const QStyleOptionViewItem& option);

private:
    const QWidget* themeSource(const QStyleOptionViewItem& option) const;
    static int lastShownColumn(const QWidget* widget);
    Look m_look;
};

} // namespace quorvane
