/*
 * Paints the cells of one table column from fleet entries and handles the assignment button inside
 * them. Painting, clicks and tooltips take the same path: the row id read from the index goes
 * through the lookup to an entry, and fleetTableCell turns entry and column into content. Where
 * either step yields nothing, the shared row delegate or the base class takes over. The button is
 * a painted rectangle and no widget, so all three handlers must use the same rectangle
 * calculation.
 */
#include "fleet/ui/FleetTableCellDelegate.h"

#include "core/shell/AppStrings.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TableRowDelegate.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetTableColumns.h"
#include "people/api/PrimaryAssignment.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace quorvane {

namespace {

constexpr int kPadding = 6;
constexpr int kButtonSize = 22;

// Without a widget there are no strings to ask, so English is used.
Language languageOf(const QWidget* widget)
{
    return widget ? AppStrings::of(widget).language() : Language::english;
}

// pixelSize() is -1 for a font set in points, so the unit in use decides which size is scaled.
// Pixel sizes are cut to whole numbers, 14 px times 0.85 giving 11, and kept at 1 or more because
// Qt rejects a pixel size of zero.
QFont scaled(QFont font, double factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(font.pixelSize() * factor)));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

} // namespace

FleetTableCellDelegate::FleetTableCellDelegate(QString column, EntryLookup lookup, QObject* parent)
    : QStyledItemDelegate(parent), m_column(std::move(column)), m_lookup(std::move(lookup))
{
}

// QRect::right() is the last pixel inside the cell, hence the + 1. A cell 200 wide and 40 high at
// the origin has right 199 and centre y 19, so the button covers x 172 to 193 and y 8 to 29,
// leaving 6 px free at the end.
QRect FleetTableCellDelegate::assignButtonRect(const QRect& cell)
{
    return QRect(cell.right() - kPadding - kButtonSize + 1, cell.center().y() - kButtonSize / 2, kButtonSize, kButtonSize);
}

void FleetTableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FleetTableEntry* entry = m_lookup(index.data(GenericTable::rowIdRole).toString());
    const std::optional<FleetTableCell> cell = entry ? fleetTableCell(*entry, m_column, languageOf(option.widget)) : std::nullopt;
    const TableRowDelegate* rows = TableRowDelegate::of(option);
    if (!cell) {
        // Nothing of its own to show: the cell as the table's other cells are.
        if (rows)
            rows->paint(painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The row's background (selection, alternation) without its plain text.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The text has to be cleared after initStyleOption, which fills it from the model; otherwise
    // the style would draw it beneath the cell's own text.
    background.text.clear();
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
    // The row's ground and marks as the table's other cells show them: its stripe, a ticked row's
    // tint and start bar.
    if (rows)
        rows->paintRowGround(painter, option, index);

    const AppTheme& theme = themeOf(option.widget);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = selected ? option.palette.color(QPalette::HighlightedText) : option.palette.color(QPalette::Text);
    const QColor muted = selected ? text : theme.scheme.onSurfaceVariant;
    QRect area = option.rect.adjusted(kPadding, 2, -kPadding, -2);
    painter->save();
    if (cell->assignButton) {
        const QRect button = assignButtonRect(option.rect);
        materialIconOf(materialIcon::personAdd, theme.scheme.primary, 20).paint(painter, button);
        // Text stops short of the button, so a long value is elided rather than drawn under it.
        area.setRight(button.left() - 4);
    }
    if (cell->caption.isEmpty()) {
        QFont font = option.font;
        if (cell->emphasised)
            font.setWeight(QFont::DemiBold);
        if (cell->small)
            font = scaled(font, 0.85);
        painter->setFont(font);
        painter->setPen(cell->small ? muted : text);
        // The type sits in the column less 32 px, as the other cells leave room for their controls.
        if (cell->small)
            area.setWidth(std::max(0, option.rect.width() - 32));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(font).elidedText(cell->value, Qt::ElideRight, area.width()));
    } else {
        const QFont valueFont = option.font;
        const QFont captionFont = scaled(option.font, 0.8);
        const QFontMetrics valueMetrics(valueFont);
        const QFontMetrics captionMetrics(captionFont);
        const QRect captionBounds = captionMetrics.boundingRect(QRect(0, 0, area.width(), 2 * captionMetrics.lineSpacing()),
            Qt::TextWordWrap, cell->caption);
        // The caption counts for two lines at most, then the pair is centred vertically. With a 17
        // px value, a 13 px caption and an area 44 px high, the height is 30 and the text starts 7
        // px down; a pair taller than the area starts at its top.
        const int height = valueMetrics.height() + std::min(captionBounds.height(), 2 * captionMetrics.lineSpacing());
        const int top = area.top() + std::max(0, (area.height() - height) / 2);
        painter->setFont(valueFont);
        painter->setPen(text);
        painter->drawText(QRect(area.left(), top, area.width(), valueMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            valueMetrics.elidedText(cell->value, Qt::ElideRight, area.width()));
        painter->setFont(captionFont);
        painter->setPen(cell->captionIsError && !selected ? theme.scheme.error : muted);
        // A caption that needs more height than the cell has is cut here instead of running into
        // the next row; the restore below lifts the clip before the row marks are drawn.
        painter->setClipRect(area);
        painter->drawText(QRect(area.left(), top + valueMetrics.height(), area.width(), 2 * captionMetrics.lineSpacing()),
            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cell->caption);
    }
    painter->restore();
    if (rows)
        rows->paintRowMarks(painter, option, index);
}

bool FleetTableCellDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QString id = index.data(GenericTable::rowIdRole).toString();
        const FleetTableEntry* entry = m_lookup(id);
        // Just the button flag is used here, so the language makes no difference.
        const std::optional<FleetTableCell> cell = entry ? fleetTableCell(*entry, m_column, Language::english) : std::nullopt;
        if (cell && cell->assignButton && mouse->button() == Qt::LeftButton
            && assignButtonRect(option.rect).contains(mouse->position().toPoint())) {
            emit assignRequested(id);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool FleetTableCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
    const QModelIndex& index)
{
    if (event && event->type() == QEvent::ToolTip) {
        const FleetTableEntry* entry = m_lookup(index.data(GenericTable::rowIdRole).toString());
        const Language language = languageOf(view);
        const std::optional<FleetTableCell> cell = entry ? fleetTableCell(*entry, m_column, language) : std::nullopt;
        QString tip;
        // The button's tip wins over the caption. A cell exists only if the entry was found, so
        // the entry can be read without another null check.
        if (cell && cell->assignButton && assignButtonRect(option.rect).contains(event->pos()))
            tip = primaryAssignmentLabel(entry->truck, std::nullopt).pick(language);
        else if (cell && !cell->caption.isEmpty())
            tip = cell->caption;
        if (!tip.isEmpty()) {
            QToolTip::showText(event->globalPos(), tip, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace quorvane
