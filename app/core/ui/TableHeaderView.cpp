/*
 * Draws a data table's headings and keeps a spinner widget over each visible one that is loading.
 * The marks are not kept here: the callbacks in Marks are asked again for each section on every
 * paint and refresh. tableHeaderCellLayout holds the geometry, and both the painting and the
 * spinners take their places from it through layoutOf. Spinners are created, moved and deleted
 * only in refresh, so they stay where they were until its next call.
 */
#include "core/ui/TableHeaderView.h"

#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QSet>
#include <QStyle>
#include <QAbstractItemView>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {
// The heading's spinner while a column's filter values are read: a turning arc.
class HeaderSpinner : public QWidget {
public:
    HeaderSpinner(QColor color, QWidget* parent) : QWidget(parent), m_color(std::move(color))
    {
        // Clicks pass through to the heading beneath, which can still be sorted or resized there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The timer is a child of the spinner, so deleting the spinner ends the ticks.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            // Twelve steps of 30 degrees at 80 ms make one turn in 960 ms.
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_color, 2, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts in sixteenths of a degree, counterclockwise; the negated start angle
        // makes the arc turn clockwise. The inset of 1 keeps the 2 px pen inside the widget.
        painter.drawArc(QRectF(rect()).adjusted(1, 1, -1, -1), -m_angle * 16, 270 * 16);
    }

private:
    QColor m_color;
    int m_angle = 0;
};
} // namespace

// Works in two passes: first whether the label fits, then positions from left to right. At width
// 150, scale 1, filtered and sorted, inner is 110 and remaining 74, so the label shows; a 50 px
// label takes 16 to 66, the filter 70 to 84 and the sort arrow 86 to 100. At width 100 remaining
// is 24: the label goes, and the icons stand at 46 and 62, ending at 76 where the right padding
// begins.
TableHeaderCellLayout tableHeaderCellLayout(double width, double height, double scale, bool filtered, bool sorted,
    bool loading, bool thinHandle, double labelWidth, Qt::Alignment alignment)
{
    TableHeaderCellLayout layout;
    constexpr double handleWidth = 8;
    layout.handle = QRectF(width - handleWidth, (height - 24) / 2, handleWidth, 24);
    const QSizeF bar = thinHandle ? QSizeF(1, 16) : QSizeF(2, 24);
    layout.handleBar = QRectF(layout.handle.center().x() - bar.width() / 2, (height - bar.height()) / 2, bar.width(), bar.height());
    const double padX = 16 * scale;
    const double inner = std::max(0.0, width - handleWidth - 2 * padX);
    const int indicators = int(filtered) + int(sorted) + int(loading);
    const double remaining = inner - indicators * 18 * scale;
    // The 30 px limit and the gaps below stay the same at every scale; padding and icons grow with
    // it.
    const bool showLabel = remaining > 30;
    const double icon = 14 * scale;
    const double middle = height / 2;
    // The space the indicators take with their gaps, so a hidden label pushes them to the end.
    const double gapFilter = showLabel ? 4 : 0;
    // The first indicator stands 4 px after the label, or at no gap without one; each later one
    // follows at 2 px.
    const double gapSort = filtered ? 2 : (showLabel ? 4 : 0);
    const double gapLoading = (filtered || sorted) ? 2 : (showLabel ? 4 : 0);
    const double group = (filtered ? gapFilter + icon : 0) + (sorted ? gapSort + icon : 0) + (loading ? gapLoading + icon : 0);
    double x = padX;
    if (showLabel) {
        // The indicators take their space first and the label gets the rest, so a long label is
        // shortened and never runs under them.
        const double room = std::max(0.0, inner - group);
        const double shown = std::min(labelWidth, room);
        // A right-aligned label fills the room, so its text ends where the indicators begin.
        const double w = (alignment & Qt::AlignRight) || (alignment & Qt::AlignHCenter) ? room : shown;
        layout.label = QRectF(padX, 10 * scale, w, std::max(0.0, height - 20 * scale));
        x = padX + w;
    } else {
        x = padX + std::max(0.0, inner - group);
    }
    // Each call moves x on, so the calls must keep the order filter, sort, loading that the gaps
    // were worked out for.
    const auto place = [&](double gap) {
        x += gap;
        const QRectF r(x, middle - icon / 2, icon, icon);
        x += icon;
        return r;
    };
    if (filtered)
        layout.filter = place(gapFilter);
    if (sorted)
        layout.sort = place(gapSort);
    if (loading)
        layout.loading = place(gapLoading);
    return layout;
}

TableHeaderView::TableHeaderView(Marks marks, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), m_marks(std::move(marks)) {}

double TableHeaderView::scale() const
{
    return m_marks.scale ? m_marks.scale() : 1.0;
}

std::optional<TableHeaderCellLayout> TableHeaderView::layoutOf(int section) const
{
    const std::optional<TableHeaderMark> mark = m_marks.mark ? m_marks.mark(section) : std::nullopt;
    if (!mark)
        return std::nullopt;
    // The extra pixel keeps a label that just fits from being elided.
    return tableHeaderCellLayout(sectionSize(section), height(), scale(), mark->filtered, mark->sorted, mark->loading, m_marks.thinHandle,
        QFontMetricsF(font()).horizontalAdvance(mark->label) + 1, mark->alignment);
}

void TableHeaderView::refresh()
{
    viewport()->update();
    QSet<QString> wanted;
    for (int section = 0; section < count(); ++section) {
        const std::optional<TableHeaderMark> mark = m_marks.mark ? m_marks.mark(section) : std::nullopt;
        // Hidden sections and those no longer loading stay out of `wanted`, so the loop at the end
        // deletes their spinners.
        if (isSectionHidden(section) || !mark || !mark->loading)
            continue;
        // Spinners are keyed by column id, not section number, so one keeps turning when its
        // column moves.
        wanted.insert(mark->columnId);
        const std::optional<TableHeaderCellLayout> cell = layoutOf(section);
        QWidget* spinner = m_spinners.value(mark->columnId);
        if (!spinner) {
            spinner = new HeaderSpinner(themeOf(this).scheme.primary, viewport());
            spinner->setObjectName(u"table-filter-loading-"_qs + mark->columnId);
            m_spinners.insert(mark->columnId, spinner);
        }
        // `loading` is set here because the mark says so; the mark callback must answer the same
        // when layoutOf asks again. The shift turns heading coordinates into viewport ones, with
        // scrolling included.
        spinner->setGeometry(cell->loading->translated(sectionViewportPosition(section), 0).toRect());
        spinner->show();
    }
    for (auto it = m_spinners.begin(); it != m_spinners.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        // erase returns the next entry, so only the branch that keeps a spinner advances the
        // iterator.
        it = m_spinners.erase(it);
    }
}

QRect itemViewCheckRect(const QAbstractItemView& view, const QRect& cell)
{
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = cell;
    // Without this feature the style reserves no place for a box.
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
}

// Draws the ground with the header's style and the box with the table view's style. When the
// parent is no item view, only the ground is drawn.
void TableHeaderView::paintCheckBox(QPainter* painter, const QRect& rect, int logicalIndex, Qt::CheckState state) const
{
    QStyleOptionHeader ground;
    initStyleOption(&ground);
    ground.rect = rect;
    ground.section = logicalIndex;
    style()->drawControl(QStyle::CE_HeaderSection, &ground, painter, this);
    // The header's viewport and the rows' share their left edge: the same column of the same view.
    const auto* view = qobject_cast<const QAbstractItemView*>(parentWidget());
    if (!view)
        return;
    QStyleOptionViewItem box;
    box.initFrom(view->viewport());
    box.rect = itemViewCheckRect(*view, rect);
    box.state |= QStyle::State_Enabled;
    box.state |= state == Qt::Checked ? QStyle::State_On : state == Qt::PartiallyChecked ? QStyle::State_NoChange : QStyle::State_Off;
    // The colour the rows' boxes are given (TableRowDelegate), so both read alike in either theme.
    box.palette.setColor(QPalette::Window, themeOf(this).indicatorPalette().color(QPalette::Window));
    view->style()->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, view);
}

// Asks for a tick box first, so a section that has both a box and a mark is drawn as a box. A
// marked section gets its ground from the style and everything else from here.
void TableHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (const std::optional<Qt::CheckState> state = m_marks.checkBox ? m_marks.checkBox(logicalIndex) : std::nullopt) {
        paintCheckBox(painter, rect, logicalIndex, *state);
        return;
    }
    const std::optional<TableHeaderMark> mark = m_marks.mark ? m_marks.mark(logicalIndex) : std::nullopt;
    if (!mark) {
        if (m_marks.paintUnmarked)
            QHeaderView::paintSection(painter, rect, logicalIndex);
        else {
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = rect;
            option.section = logicalIndex;
            style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        }
        return;
    }
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // The label and the sort arrow are drawn below at their own places, so the option carries
    // neither.
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    const AppTheme& theme = themeOf(this);
    // A section with a mark has a layout, so the dereference holds as long as the callback answers
    // alike both times.
    const TableHeaderCellLayout cell = *layoutOf(logicalIndex);
    const bool active = mark->filtered || mark->sorted || mark->loading;
    const QColor primary = theme.scheme.primary;
    painter->save();
    // The layout counts from the heading's own corner; restore undoes the shift before the next
    // section is painted.
    painter->translate(rect.topLeft());
    if (cell.label) {
        painter->setPen(active ? primary : theme.scheme.onSurfaceVariant);
        painter->setFont(font());
        // Only left and width come from the layout; the full height lets the text centre on the
        // row as the icons do.
        const QRectF labelRect(cell.label->left(), 0, cell.label->width(), rect.height());
        painter->drawText(labelRect, int((mark->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
            QFontMetricsF(font()).elidedText(mark->label, Qt::ElideRight, labelRect.width()));
    }
    // Scale 0.75 gives 10.5, rounded to 11; the floor of 1 keeps a tiny scale from asking for an
    // empty pixmap.
    const int iconSize = std::max(1, int(std::lround(14 * scale())));
    if (cell.filter)
        painter->drawPixmap(cell.filter->topLeft(), materialIconOf(materialIcon::filterList, primary, iconSize).pixmap(iconSize));
    if (cell.sort) {
        painter->drawPixmap(cell.sort->topLeft(),
            materialIconOf(mark->ascending ? materialIcon::arrowUpward : materialIcon::arrowDownward, primary, iconSize).pixmap(iconSize));
    }
    // The loading mark is not painted here, as its spinner is a widget above this surface.
    painter->fillRect(cell.handleBar, theme.scheme.outlineVariant);
    painter->restore();
}

QSize TableHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The 20 x scale matches the label's 10 x scale margins above and below; the base height is
    // only ever raised.
    size.setHeight(std::max(size.height(), int(std::lround(20 * scale() + QFontMetrics(font()).height()))));
    return size;
}

} // namespace quorvane
