/*
 * Paints table cells in three layers: the row's ground, the cell's content, then the marks that
 * lie on top. Each layer reads the row's state from the model through the extra roles, so no row
 * state is kept here between calls. paint() runs the three in order; a column's own delegate can
 * reach this one through of() and call the layers itself, ground first and marks last.
 */
#include "core/ui/TableRowDelegate.h"

#include "core/ui/ThemeAccess.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

TableRowDelegate::TableRowDelegate(Look look, QObject* parent) : QStyledItemDelegate(parent), m_look(std::move(look)) {}

void TableRowDelegate::paintRowGround(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Skips the ground alone: paintRowMarks() does not ask this flag, so bar, outline and divider
    // still appear over the model's own backgrounds.
    if (!m_look.paintBackgrounds)
        return;
    const AppTheme& theme = themeOf(themeSource(option));
    const QColor primary = theme.scheme.primary;
    QColor background;
    // The first match wins, so a row both selected and highlighted gets the selection tint, and
    // either state hides the row's own colour. Stripes come last and need dividers off; rows count
    // from 0, so rows 1, 3 and 5 are tinted. A role left unanswered reads as false or as an
    // invalid colour and falls through.
    if (index.data(tableRowRoles::selected).toBool())
        background = withAlpha(theme.scheme.primaryContainer.isValid() ? theme.scheme.primaryContainer : primary, 26 / 255.0);
    else if (index.data(tableRowRoles::highlighted).toBool())
        background = withAlpha(primary, 20 / 255.0);
    else if (const QColor own = index.data(tableRowRoles::background).value<QColor>(); own.isValid())
        background = own;
    else if (!m_look.showRowDividers && index.row() % 2 == 1)
        background = m_look.stripeColor.isValid() ? m_look.stripeColor : withAlpha(primary, 13 / 255.0);
    if (background.isValid())
        painter->fillRect(option.rect, background);
}

void TableRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintRowGround(painter, option, index);
    paintCellContent(painter, option, index);
    paintRowMarks(painter, option, index);
}

void TableRowDelegate::paintCellContent(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const AppTheme& theme = themeOf(themeSource(option));
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // A row's tick box is drawn with the view's palette, whose dark window colour gives it no
    // visible edge; it takes the colour check boxes are given (the light one is the theme's own).
    if (opt.features & QStyleOptionViewItem::HasCheckIndicator)
        opt.palette.setColor(QPalette::Window, theme.indicatorPalette().color(QPalette::Window));
    const QString second = index.data(tableRowRoles::secondLine).toString();
    if (second.isEmpty()) {
        QStyledItemDelegate::paint(painter, opt, index);
    } else {
        const QString first = opt.text;
        // With the text taken out, the style still draws the tick box and the rest of the item;
        // both lines are then drawn over it by hand.
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // Where the style puts a one-line cell's text, unless the table pads its cells itself.
        const int pad = m_look.horizontalPadding ? int(std::lround(m_look.horizontalPadding()))
                                                 : style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
        const QRect text = option.rect.adjusted(pad, 2, -pad, -2);
        const Qt::Alignment horizontal = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
        QFont small = option.font;
        // pixelSize() is -1 for a font sized in points, so the shrink follows the unit in use: 13
        // px becomes 11 px, 9 pt becomes 7.5 pt. The floor of 1 keeps the size positive.
        if (small.pixelSize() > 0)
            small.setPixelSize(std::max(1, small.pixelSize() - 2));
        else
            small.setPointSizeF(std::max(1.0, small.pointSizeF() - 1.5));
        small.setBold(false);
        small.setWeight(QFont::Normal);
        const QFontMetrics big(opt.font);
        const QFontMetrics little(small);
        // Centres the two lines and their 2 px gap as one block. A 48 px cell leaves 44 px here;
        // with line heights of 16 and 13 the spare 13 px halve to 6, so the first line starts 6 px
        // down and the second 18 px below that.
        const int top = text.top() + (text.height() - big.height() - 2 - little.height()) / 2;
        painter->save();
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(foreground.isValid() ? foreground.value<QColor>() : opt.palette.color(QPalette::Text));
        painter->setFont(opt.font);
        painter->drawText(QRect(text.left(), top, text.width(), big.height()), int(horizontal | Qt::AlignVCenter),
            big.elidedText(first, Qt::ElideRight, text.width()));
        painter->setPen(theme.scheme.onSurfaceVariant);
        painter->setFont(small);
        painter->drawText(QRect(text.left(), top + big.height() + 2, text.width(), little.height()), int(horizontal | Qt::AlignVCenter),
            little.elidedText(second, Qt::ElideRight, text.width()));
        painter->restore();
    }
}

void TableRowDelegate::paintRowMarks(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QColor primary = themeOf(themeSource(option)).scheme.primary;
    const bool selected = index.data(tableRowRoles::selected).toBool();
    const bool highlighted = index.data(tableRowRoles::highlighted).toBool();
    painter->save();
    // The divider goes first so that the start bar and the outline cover it where they meet.
    if (m_look.showRowDividers)
        painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
            themeOf(themeSource(option)).scheme.outlineVariant);
    if (selected && index.column() == 0)
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), 3, option.rect.height()), primary);
    if (highlighted) {
        const QRect r = option.rect;
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), primary);
        // bottom() is the last pixel row inside the rectangle, so the line starts one above it to
        // stay in the cell: with top 0 and height 40 it fills rows 38 and 39.
        painter->fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), primary);
        if (index.column() == 0)
            painter->fillRect(QRect(r.left(), r.top(), 2, r.height()), primary);
        if (index.column() == lastShownColumn(option.widget))
            painter->fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), primary);
    }
    painter->restore();
}

// Asks for the view-wide delegate, not the column's, and so finds this one even from a cell that a
// column's own delegate paints. The class has no Q_OBJECT, hence dynamic_cast.
const TableRowDelegate* TableRowDelegate::of(const QStyleOptionViewItem& option)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    return view ? dynamic_cast<const TableRowDelegate*>(view->itemDelegate()) : nullptr;
}

const QWidget* TableRowDelegate::themeSource(const QStyleOptionViewItem& option) const
{
    return m_look.themeSource ? m_look.themeSource : option.widget;
}

// Walks back over hidden columns: with five columns and the fifth hidden it returns 3. Without a
// table view or a model it returns -1, which matches no cell, so no closing edge is drawn.
int TableRowDelegate::lastShownColumn(const QWidget* widget)
{
    const auto* view = qobject_cast<const QTableView*>(widget);
    if (!view || !view->model())
        return -1;
    for (int column = view->model()->columnCount() - 1; column > 0; --column) {
        if (!view->isColumnHidden(column))
            return column;
    }
    return 0;
}

} // namespace quorvane
