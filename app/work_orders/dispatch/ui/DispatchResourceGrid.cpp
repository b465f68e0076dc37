/*
 * Shows the dispatch rows as a scrolling grid, a compact list or an empty state, depending on the
 * rows and the window's width. The grid scrolls by hand: the header and the row list are children
 * of a viewport, and place() moves them to match two scroll bars. Scrolling, the wheel and a
 * resize of the viewport lead to place(), which also has syncRows() make the rows near the view
 * and remove the others. The widgets themselves come from a parts object, while sizes, positions
 * and lifetimes are settled here. New data, or a resize that crosses the width limit, builds the
 * body again from nothing.
 */
#include "work_orders/dispatch/ui/DispatchResourceGrid.h"

#include "core/ui/CompactBlocks.h"
#include "core/ui/FreshContent.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quorvane {

namespace {

QLabel* plain(const QString& text, const QString& name)
{
    auto* label = plainTextLabel(text);
    label->setObjectName(name);
    label->setMargin(8);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The selector names the box, so the labels inside it, which are QFrames too, do not get its
// border.
void styleGridBox(QWidget* box, const AppTheme& theme)
{
    box->setStyleSheet(u"QFrame#dispatch-grid-box { background: %1; border: 1px solid %2; border-radius: 10px; }"_qs.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
}

} // namespace

// The strip is returned without a parent; rebuild() puts it into the header, which then owns it.
// Fixed label widths with no spacing or margins keep each heading above its column of cells.
QWidget* DispatchGridParts::dayHeader(const QList<QDate>& days)
{
    auto* strip = new QWidget;
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const QDate& day : days) {
        QLabel* label = plain(day.toString(u"ddd dd.MM"_qs), u"dispatch-day-header"_qs);
        label->setFixedWidth(kDispatchDayColumnWidth);
        row->addWidget(label);
    }
    // Takes up spare width, so that the columns stay at the left at their fixed width.
    row->addStretch(1);
    return strip;
}

QWidget* DispatchGridParts::cornerHeader()
{
    return plain(QString(), u"dispatch-corner"_qs);
}

QWidget* DispatchGridParts::dayCells(const DispatchResourceRow& row, int)
{
    auto* strip = new QWidget;
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const DispatchDayCell& cell : row.cells) {
        QLabel* label = plain(cell.workOrderIds.join(u'\n'), u"dispatch-day-cell"_qs);
        label->setFixedWidth(kDispatchDayColumnWidth);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    return strip;
}

QWidget* DispatchGridParts::resourceCell(const DispatchResourceRow& row, int)
{
    return plain(row.resourceId, u"dispatch-resource"_qs);
}

QWidget* DispatchGridParts::compactList()
{
    return plain(QString(), u"dispatch-compact-list"_qs);
}

QWidget* DispatchGridParts::emptyState()
{
    return plain(QString(), u"dispatch-empty"_qs);
}

// Nothing to do here: dayCells() above makes the labels of all days at once.
void DispatchGridParts::showDays(QWidget*, int, int) {}

// Without parts of its own, the grid falls back to the plain labels above.
DispatchResourceGrid::DispatchResourceGrid(std::unique_ptr<DispatchGridParts> parts, QWidget* parent)
    : QWidget(parent), m_parts(parts ? std::move(parts) : std::make_unique<DispatchGridParts>())
{
    setObjectName(u"dispatch-resource-grid"_qs);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

DispatchResourceGrid::~DispatchResourceGrid() = default;

// Never below 1, so small fonts do not shrink the rows: 21 px gives 1.5, and 12 px gives 1 rather
// than 0.86.
double DispatchResourceGrid::textScale() const
{
    // The application's body text is 14 px at scale 1.
    return std::max(1.0, QFontInfo(font()).pixelSize() / 14.0);
}

// The body is built again even when the data is the same, and its new scroll bars start at 0.
void DispatchResourceGrid::setData(QList<QDate> days, QList<DispatchResourceRow> rows)
{
    m_days = std::move(days);
    m_rows = std::move(rows);
    rebuild();
}

void DispatchResourceGrid::rebuild()
{
    // Deleting the body takes the viewport, the scroll bars, the header and every live row with
    // it, so the pointers and lists that refer to them are cleared right after. It happens at
    // once, unlike the removal in syncRows(), so it must not run while one of those widgets is
    // handling an event.
    delete m_body;
    m_body = nullptr;
    m_pinned.clear();
    m_live.clear();
    m_offsets.clear();
    m_header = m_list = m_viewport = nullptr;
    m_horizontal = m_vertical = nullptr;
    const int screenWidth = window() ? window()->width() : width();
    // Rows are tested before the width, so a narrow window without rows shows the empty state and
    // not an empty list.
    if (m_rows.isEmpty())
        m_mode = u"empty"_qs;
    else if (screenWidth < 600)
        m_mode = u"compact"_qs;
    else
        m_mode = u"grid"_qs;
    if (m_mode != u"grid"_qs) {
        m_body = m_mode == u"empty"_qs ? m_parts->emptyState() : m_parts->compactList();
        layout()->addWidget(m_body);
        // Shown as placed, as the grid is: the narrow board's list, shown on the next turn, left
        // a frame of the board with neither grid nor list.
        showInLayoutNow({m_body});
        return;
    }
    const double scale = textScale();
    m_heights.clear();
    // m_heights, and m_offsets below, run parallel to m_rows: the same index means the same row in
    // all three.
    for (const DispatchResourceRow& row : m_rows)
        m_heights.append(dispatchRowHeight(row, scale));
    const double screenHeight = screen() ? screen()->size().height() : 1000;
    m_gridHeight = int(std::ceil(dispatchGridHeight(m_heights, screenHeight)));
    const int contentWidth = dispatchGridContentWidth(int(m_days.size()));

    auto* box = new QFrame(this);
    m_body = box;
    m_body->setObjectName(u"dispatch-grid-box"_qs);
    styleGridBox(m_body, themeOf(this));
    auto* grid = new QGridLayout(m_body);
    constexpr int kBorder = 1;
    grid->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    grid->setSpacing(0);
    m_viewport = new QWidget(m_body);
    m_viewport->setObjectName(u"dispatch-grid-viewport"_qs);
    // Resizes and wheel turns of the viewport are handled in eventFilter().
    m_viewport->installEventFilter(this);
    grid->addWidget(m_viewport, 0, 0);
    m_vertical = new QScrollBar(Qt::Vertical, m_body);
    m_vertical->setObjectName(u"dispatch-grid-vertical"_qs);
    grid->addWidget(m_vertical, 0, 1);
    m_horizontal = new QScrollBar(Qt::Horizontal, m_body);
    m_horizontal->setObjectName(u"dispatch-grid-horizontal"_qs);
    grid->addWidget(m_horizontal, 1, 0);
    // The grid's height is that of its header and rows: the box's frame, the margin inside it and
    // the horizontal scroll bar below the rows come on top, else the last row is cut and scrolls.
    box->ensurePolished();
    // The box is polished first so that its style sheet is applied before the frame width is read.
    // With a frame 1 wide, 2 * (1 + 1) = 4 is added to the grid's height, plus the scroll bar.
    box->setFixedHeight(m_gridHeight + 2 * (box->frameWidth() + kBorder) + m_horizontal->sizeHint().height());

    // The header and the list are in no layout, as a layout would undo the moves that place()
    // makes.
    m_header = new QWidget(m_viewport);
    m_header->setObjectName(u"dispatch-header-row"_qs);
    m_header->setGeometry(0, 0, contentWidth, kDispatchHeaderHeight);
    QWidget* strip = m_parts->dayHeader(m_days);
    strip->setParent(m_header);
    strip->setGeometry(kDispatchResourceColumnWidth, 0, contentWidth - kDispatchResourceColumnWidth, kDispatchHeaderHeight);
    QWidget* corner = m_parts->cornerHeader();
    corner->setParent(m_header);
    corner->setGeometry(0, 0, kDispatchResourceColumnWidth, kDispatchHeaderHeight);
    // The day headings slide beneath the corner while scrolling, so it needs a ground of its own.
    corner->setAutoFillBackground(true);
    m_pinned.append(corner);

    double total = 0;
    for (double h : m_heights)
        total += h;
    m_list = new QWidget(m_viewport);
    m_list->setObjectName(u"dispatch-resource-list"_qs);
    // The fractional heights are summed before rounding up, so the last row is not cut: 100.5 and
    // 200 make 301, plus the space at the bottom.
    m_list->setGeometry(0, kDispatchHeaderHeight, contentWidth, int(std::ceil(total)) + kDispatchBottomSpace);
    double y = 0;
    for (double h : std::as_const(m_heights)) {
        // Each offset is the sum of the heights before it: rows of 80, 120 and 60 start at 0, 80
        // and 200. syncRows() searches them and needs them ascending.
        m_offsets.append(y);
        y += h;
    }
    // The list was made later and would lie on top; raised, the header covers the rows that scroll
    // up beneath it.
    m_header->raise();
    connect(m_horizontal, &QScrollBar::valueChanged, this, [this] { place(); });
    connect(m_vertical, &QScrollBar::valueChanged, this, [this] { place(); });
    layout()->addWidget(m_body);
    // Shown as placed, on this turn: the layout would show it on the next, and a frame drawn
    // meanwhile showed the board without its grid.
    showInLayoutNow({m_body});
    place();
}

void DispatchResourceGrid::changeEvent(QEvent* event)
{
    // The box's ground is set in a style sheet, which a switch of theme does not reach.
    if (event->type() == QEvent::PaletteChange && m_mode == u"grid"_qs && m_body)
        styleGridBox(m_body, themeOf(this));
    QWidget::changeEvent(event);
}

void DispatchResourceGrid::place()
{
    // There is nothing to place in the empty and compact modes, where rebuild() leaves these null.
    if (!m_viewport || !m_header || !m_list)
        return;
    const int viewWidth = m_viewport->width();
    const int viewHeight = m_viewport->height() - kDispatchHeaderHeight;
    // The bar runs over what does not fit: content 1565 wide in a view of 1000 gives 0 to 565, and
    // content that fits gives 0. A smaller range can pull the value back, which signals and runs
    // place() again from inside, so the values are read after the ranges are set.
    m_horizontal->setRange(0, std::max(0, m_header->width() - viewWidth));
    m_horizontal->setPageStep(std::max(1, viewWidth));
    m_vertical->setRange(0, std::max(0, m_list->height() - viewHeight));
    m_vertical->setPageStep(std::max(1, viewHeight));
    // syncRows() runs before the moves below, since it adds to m_pinned and m_live and new rows
    // must be placed in the same pass. At y 300 in a view 400 high it is asked for 100 to 900.
    const int x = m_horizontal->value();
    const int y = m_vertical->value();
    // Half a view beyond each edge is kept, so that a small scroll makes nothing.
    syncRows(y - viewHeight / 2, y + viewHeight + viewHeight / 2);
    m_header->move(-x, 0);
    m_list->move(-x, kDispatchHeaderHeight - y);
    // The resource column stays at the left edge while the days scroll.
    for (QWidget* pinned : std::as_const(m_pinned)) {
        // The parents have moved by -x, so a child at +x stands still at the viewport's left edge.
        // Raising it keeps it above day cells made after it.
        pinned->move(x, pinned->y());
        pinned->raise();
    }
    // Without days the upper bound of the clamps would be -1, below the lower one, which
    // std::clamp does not allow.
    if (!m_days.isEmpty()) {
        const int dayWidth = std::max(1, viewWidth - kDispatchResourceColumnWidth);
        // The resource column does not scroll, so x counts from the first day's left edge. With
        // columns 200 wide, x 450 and 600 of room, days 2 to 5 are in sight, both ends included.
        const int firstDay = std::clamp(x / kDispatchDayColumnWidth, 0, int(m_days.size()) - 1);
        const int lastDay = std::clamp((x + dayWidth) / kDispatchDayColumnWidth, firstDay, int(m_days.size()) - 1);
        for (const LiveRow& live : std::as_const(m_live))
            m_parts->showDays(live.cells, firstDay, lastDay);
    }
}

void DispatchResourceGrid::syncRows(int top, int bottom)
{
    // The rows whose span meets [top, bottom]: offsets ascend, so a binary search finds the first.
    const auto firstAfter = std::upper_bound(m_offsets.cbegin(), m_offsets.cend(), double(std::max(0, top)));
    // The search finds the first row that starts after `top`, and the one before it holds `top`.
    // With offsets 0, 80 and 200 and top 100, that is index 2 and so row 1; a bottom of 200 does
    // not bring in row 2.
    int first = std::max(0, int(firstAfter - m_offsets.cbegin()) - 1);
    int last = first;
    while (last + 1 < m_offsets.size() && m_offsets[last + 1] < bottom)
        ++last;
    if (m_offsets.isEmpty())
        return;
    for (auto it = m_live.begin(); it != m_live.end();) {
        if (it.key() < first || it.key() > last) {
            // Dropped from the pinned list before it is deleted, else place() would move a widget
            // that is gone.
            m_pinned.removeOne(it->resource);
            // Later: the row may be the one an event is being delivered to right now.
            it->cells->hide();
            it->resource->hide();
            it->cells->deleteLater();
            it->resource->deleteLater();
            it = m_live.erase(it);
        } else {
            ++it;
        }
    }
    const int contentWidth = dispatchGridContentWidth(int(m_days.size()));
    for (int i = first; i <= last; ++i) {
        if (m_live.contains(i))
            continue;
        const int h = int(std::round(m_heights[i]));
        const int rowY = int(m_offsets[i]);
        QWidget* cells = m_parts->dayCells(m_rows[i], h);
        // The parts return widgets without a parent, and setParent() leaves a widget hidden, hence
        // the show() after placing it.
        cells->setParent(m_list);
        cells->setGeometry(kDispatchResourceColumnWidth, rowY, contentWidth - kDispatchResourceColumnWidth, h);
        cells->show();
        QWidget* resource = m_parts->resourceCell(m_rows[i], h);
        resource->setParent(m_list);
        resource->setGeometry(0, rowY, kDispatchResourceColumnWidth, h);
        // The row's day cells pass beneath the resource cell as they scroll sideways, so it paints
        // its own ground.
        resource->setAutoFillBackground(true);
        resource->show();
        // The cell starts at x 0; place() shifts it to the current scroll position right after
        // this pass.
        m_pinned.append(resource);
        m_live.insert(i, LiveRow{cells, resource});
    }
}

bool DispatchResourceGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport) {
        if (event->type() == QEvent::Resize) {
            place();
        } else if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint delta = wheel->angleDelta();
            const bool sideways = std::abs(delta.x()) > std::abs(delta.y()) || (wheel->modifiers() & Qt::ShiftModifier);
            QScrollBar* bar = sideways ? m_horizontal : m_vertical;
            // With Shift held, a plain wheel still reports its turn in y, so that value is used
            // for the sideways move.
            const int step = sideways && delta.x() == 0 ? delta.y() : (sideways ? delta.x() : delta.y());
            // A usual notch reports 120 and so moves 60 pixels; a positive turn scrolls back
            // towards the start. setValue() keeps to the range and, if the value changes, runs
            // place().
            bar->setValue(bar->value() - step / 2);
            // The turn counts as handled even when the bar is at its end, so the viewport's own
            // handling does not follow.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DispatchResourceGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int screenWidth = window() ? window()->width() : width();
    const bool wantGrid = !m_rows.isEmpty() && screenWidth >= 600;
    // Only a change between the grid and the other modes needs a new body: going from 700 to 590
    // rebuilds, from 590 to 500 does not. Within the grid, the viewport's own resize leads to
    // place().
    if (wantGrid != (m_mode == u"grid"_qs))
        rebuild();
}

} // namespace quorvane
