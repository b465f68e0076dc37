/*
 * Places a label and a figure either side by side or one under the other, depending on the width
 * at hand. oneLine makes that choice and arrange carries it out, both for measuring and for
 * placing, so the height reported for a width is the one the placement uses. The size hints build
 * on the same helpers, which count an absent or empty item as zero.
 */
#include "insights/ui/finance/FigureLineLayout.h"

#include <QWidget>

#include <algorithm>

namespace quorvane {

namespace {

int partHeight(const QLayoutItem* item, int width)
{
    if (!item || item->isEmpty())
        return 0;
    return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

int partWidth(const QLayoutItem* item)
{
    return item && !item->isEmpty() ? item->sizeHint().width() : 0;
}

} // namespace

FigureLineLayout::FigureLineLayout(QWidget* parent, int spacing) : ItemListLayout(parent), m_spacing(spacing) {}

// Two steps are needed: addChildLayout makes this layout the parent, addItem gives the nested one
// its place as label or figure.
void FigureLineLayout::addLayout(QLayout* layout)
{
    addChildLayout(layout);
    addItem(layout);
}

// An item that exists but is empty, such as a hidden widget, is returned as null, so it takes
// neither room nor spacing.
QLayoutItem* FigureLineLayout::part(int index) const
{
    QLayoutItem* item = itemAt(index);
    return item && !item->isEmpty() ? item : nullptr;
}

bool FigureLineLayout::oneLine(int width) const
{
    const QLayoutItem* label = part(0);
    const QLayoutItem* figure = part(1);
    if (!label || !figure)
        return true;
    // Beside the figure the label may take a second line, not a third: a label of three short
    // lines beside an amount reads worse than the amount under it.
    const int room = width - m_spacing - partWidth(figure);
    // With a width of 200, spacing 6 and a figure of 80, the label has 114: if it is 15 high on
    // one line, it may be 30 high there, but 45 sends the figure below.
    return room >= label->minimumSize().width() && partHeight(label, room) <= 2 * partHeight(label, partWidth(label));
}

int FigureLineLayout::arrange(const QRect& rect, bool apply) const
{
    QLayoutItem* label = part(0);
    QLayoutItem* figure = part(1);
    const int figureWidth = std::min(partWidth(figure), rect.width());
    const int figureHeight = partHeight(figure, figureWidth);
    if (oneLine(rect.width())) {
        const int labelWidth = figure ? rect.width() - m_spacing - figureWidth : rect.width();
        const int height = std::max(partHeight(label, labelWidth), figureHeight);
        if (apply && label)
            label->setGeometry(QRect(rect.x(), rect.y(), labelWidth, height));
        // QRect::right() is x + width - 1, so the added 1 makes the figure end flush with the
        // rectangle's edge.
        if (apply && figure)
            figure->setGeometry(QRect(rect.right() + 1 - figureWidth, rect.y(), figureWidth, height));
        return height;
    }
    const int labelHeight = partHeight(label, rect.width());
    if (apply) {
        // No null checks here: oneLine returns true when either part is absent, so both exist in
        // the stacked case.
        label->setGeometry(QRect(rect.x(), rect.y(), rect.width(), labelHeight));
        figure->setGeometry(QRect(rect.right() + 1 - figureWidth, rect.y() + labelHeight + m_spacing, figureWidth, figureHeight));
    }
    return labelHeight + m_spacing + figureHeight;
}

QSize FigureLineLayout::sizeHint() const
{
    const QLayoutItem* label = part(0);
    const QLayoutItem* figure = part(1);
    const int width = partWidth(label) + (label && figure ? m_spacing : 0) + partWidth(figure);
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

QSize FigureLineLayout::minimumSize() const
{
    const QLayoutItem* label = part(0);
    const QLayoutItem* figure = part(1);
    // The larger of the two widths, not their sum, since the parts can stand under each other.
    const int width = std::max(label ? label->minimumSize().width() : 0, partWidth(figure));
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), heightForWidth(width + m.left() + m.right())};
}

} // namespace quorvane
