/*
 * Shows one day of a resource row in the wide grid, and the strip that holds such days side by
 * side. A day with bookings gets child cards in a layout, while an empty day paints an icon and a
 * word itself. Hovering fades a tint over the cell, and a drop goes to the board context's
 * callback with the cell's row. The strip shares one constant copy of the row with its cells, and
 * makes or removes cells as it is told which days are in sight.
 */
#include "work_orders/dispatch/ui/DispatchDayCellView.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"
#include "work_orders/dispatch/DispatchAssignment.h"
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "work_orders/dispatch/ui/DispatchDayCellViewParts.h"
#include "work_orders/dispatch/ui/DispatchPainting.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorvane {

namespace {

using dispatchDayCellViewParts::addDayEntries;

// The day is written as its midnight: resource r1 on 5 March 2027 gives
// dispatch-cell-r1-2027-03-05T00:00:00.000.
QString cellKey(const DispatchResourceRow& row, QDate day)
{
    return u"dispatch-cell-"_qs + row.resourceId + u'-' + day.toString(Qt::ISODate) + u"T00:00:00.000"_qs;
}

} // namespace

DispatchDayCellView::DispatchDayCellView(DispatchBoardContextPtr context, std::shared_ptr<const DispatchResourceRow> row,
    int cellIndex, int height, double textScale, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_row(std::move(row)), m_index(cellIndex)
{
    // cell() indexes the row without a check, so cellIndex must lie within its cells; showDays()
    // keeps to that.
    const DispatchDayCell& day = cell();
    setObjectName(cellKey(*m_row, day.day));
    setFixedSize(kWidth, height);
    // Settled once, when the cell is made. Without a clock no cell counts as today.
    m_today = m_context->clock && day.day == sofiaCalendarDay(m_context->clock->now());
    // paintEvent() makes the same test, so a cell has either child cards or the painted word,
    // never both.
    if (!day.occupying.isEmpty() || !day.unloading.isEmpty()) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(6, 9, 6, 9);
        column->setSpacing(8);
        addDayEntries(column, m_context, *m_row, day, textScale);
        column->addStretch(1);
    }
}

bool DispatchDayCellView::acceptsBooking(const DispatchBooking& booking) const
{
    return dispatchCellAccepts(booking, *m_row, m_context->inFlight);
}

void DispatchDayCellView::setDropHover(bool hover)
{
    // A repeated call with the same state must not restart the fade.
    if (hover == m_hover)
        return;
    m_hover = hover;
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setDuration(120);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_tint = value.toDouble();
            update();
        });
    }
    m_animation->stop();
    // The fade starts from the tint reached so far: leaving at 0.4 runs from 0.4 to 0 and does not
    // jump to 1 first.
    m_animation->setStartValue(m_tint);
    m_animation->setEndValue(hover ? 1.0 : 0.0);
    m_animation->start();
    // The word and icon follow m_hover at once, without waiting for the animation's first step.
    update();
}

void DispatchDayCellView::dropBooking(const DispatchBooking& booking)
{
    if (m_context->drop)
        m_context->drop(booking, *m_row);
}

void DispatchDayCellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme& theme = themeOf(this);
    const AppPalette& palette = AppPalette::of(this);
    const double rest = m_today ? 0.12 : 0.0;
    // Blends from the resting alpha to 0.32. Halfway through the fade, today has 0.12 + 0.20 * 0.5
    // = 0.22 and another day 0.16; both end at 0.32.
    const double alpha = rest + (0.32 - rest) * m_tint;
    painter.fillRect(rect(), theme.scheme.surface);
    if (alpha > 0)
        painter.fillRect(rect(), withAlpha(palette.infoTint, alpha));
    painter.setPen(theme.scheme.outlineVariant);
    // Drawing just the right and top edges leaves a single line between neighbouring cells.
    painter.drawLine(width() - 1, 0, width() - 1, height());
    painter.drawLine(0, 0, width(), 0);
    const DispatchDayCell& day = cell();
    if (!day.occupying.isEmpty() || !day.unloading.isEmpty())
        return;
    const AppStrings& strings = AppStrings::of(this);
    const bool hover = m_hover;
    const QColor color = hover ? theme.scheme.primary : palette.neutral400;
    const QString word = strings(hover ? dispatchTexts::dropToAssign : dispatchTexts::available);
    const QFont font = dispatchFont(this->font(), hover ? QFont::Bold : QFont::Normal);
    const int textWidth = QFontMetrics(font).horizontalAdvance(word);
    // Icon, gap and word are centred as one block: a word 49 wide makes 75, so in a cell 195 wide
    // the icon starts at 60 and the word at 86.
    const int total = 20 + 6 + textWidth;
    const int x = (width() - total) / 2;
    const int y = height() / 2 - 10;
    dispatchPaintIcon(painter, QPoint(x, y), hover ? materialIcon::addCircle : materialIcon::moreHoriz, 20, color);
    // The 2 extra pixels keep a rounded-down text width from wrapping the word. The rectangle's
    // height may be 0, as dispatchPaintLines() reads only its top left and width.
    dispatchPaintLines(painter, QRect(x + 26, y + (20 - QFontMetrics(font).height()) / 2, textWidth + 2, 0), word, font, color, 1);
}

DispatchRowCells::DispatchRowCells(DispatchBoardContextPtr context, const DispatchResourceRow& row, int height,
    double textScale, QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_row(std::make_shared<const DispatchResourceRow>(row))
    , m_height(height)
    , m_scale(textScale)
{
    setObjectName(u"dispatch-row-cells-"_qs + row.resourceId);
    // The strip is as wide as all its days from the start, although it holds no cells before
    // showDays(): seven days take 1365.
    setFixedSize(int(row.cells.size()) * DispatchDayCellView::kWidth, height);
}

// Both ends are included. After showDays(0, 3), a call with 2 and 5 removes days 0 and 1, keeps 2
// and 3 and makes 4 and 5.
void DispatchRowCells::showDays(int first, int last)
{
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it.key() < first || it.key() > last) {
            // Later: a card of it may be the one delivering the event that scrolled it away.
            it.value()->hide();
            it.value()->deleteLater();
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    // The range may reach past either end of the row; it is cut here.
    for (int i = std::max(0, first); i <= last && i < m_row->cells.size(); ++i) {
        if (m_cells.contains(i))
            continue;
        auto* cell = new DispatchDayCellView(m_context, m_row, i, m_height, m_scale, this);
        cell->move(i * DispatchDayCellView::kWidth, 0);
        // A child added to a parent that is already visible stays hidden until it is shown.
        cell->show();
        m_cells.insert(i, cell);
    }
}

} // namespace quorvane
