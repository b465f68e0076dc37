/*
 * Shows the stops of a work order as numbered rows with the leg to the next stop between them,
 * under a heading with the completed count and the route total. buildTimeline makes the empty
 * frame, fillTimeline then brings it to a given trip, and placeStop either puts new texts into an
 * existing row or builds another. Rows within the first screenful are placed at once, the others
 * are queued for later turns. The widgets are kept in m_parts, which the queued work checks before
 * it touches anything. The line joining the numbers is painted by the container, so it has to be
 * told of every new number circle.
 */
#include "work_orders/detail/ui/TripDetailPanelParts.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/PlannedRouteBreakdown.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/detail/ui/DetailBlocks.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/ui/RouteEstimateTile.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <memory>

namespace quorvane {

namespace {

using tripDetailParts::barButton;
using tripDetailParts::kStopsBuiltAtOnce;
using tripDetailParts::mutedLabel;
using tripDetailParts::weightedLabel;

namespace timelineTexts {
constexpr TextPair timeline{"Activity Timeline", "Хронология на дейности"};
} // namespace timelineTexts

// Used for both the ring and the check mark of a completed stop; it does not change with the
// theme.
const QColor kCompletedGreen(0x4C, 0xAF, 0x50);

// The stop timeline, which draws the line between the stop numbers itself: two widgets less a stop
// than a rule in every row and every leg.
class TimelineRail : public QWidget {
public:
    // The colour is fixed at construction, so another theme needs another rail.
    TimelineRail(QColor color, QWidget* parent) : QWidget(parent), m_color(color) {}
    // Fills up with empty marks until `index` exists, so a mark may arrive before those ahead of
    // it. With 4 marks and index 5, two are added and the second becomes this one.
    void setMark(qsizetype index, QWidget* mark)
    {
        while (m_marks.size() <= index)
            m_marks.append(nullptr);
        m_marks[index] = mark;
    }
    // Only shortens the list. Without it the marks of dropped stops would stay in the list until
    // their widgets are deleted.
    void keepMarks(qsizetype count)
    {
        if (m_marks.size() > count)
            m_marks.resize(count);
    }

protected:
    // Joins neighbouring circles with a bar 2 wide. A circle from 0 to 31 and the next one
    // starting at 120 give a bar that starts at 32 and is 88 high, ending just above the second.
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        QPainter painter(this);
        for (qsizetype i = 0; i + 1 < m_marks.size(); ++i) {
            const QWidget* from = m_marks[i];
            const QWidget* to = m_marks[i + 1];
            // A stop still waiting to be built has no mark, and one whose widget was deleted reads
            // as null; both leave a gap in the line.
            if (!from || !to || from->isHidden() || to->isHidden())
                continue;
            // The circles sit deeper down, inside the rows, so their positions are mapped to the
            // rail before they are compared.
            const QRect a(from->mapTo(this, QPoint()), from->size());
            const QRect b(to->mapTo(this, QPoint()), to->size());
            if (b.top() > a.bottom() + 1)
                painter.fillRect(QRect(a.center().x(), a.bottom() + 1, 2, b.top() - a.bottom() - 1), m_color);
        }
    }

private:
    QColor m_color;
    // Guarded pointers, because the circles belong to rows that are retired and deleted
    // independently of the rail.
    QList<QPointer<QWidget>> m_marks;
};

// The stop's number in a ring of its accent colour; a style sheet cannot round a button this small.
class StopNumberButton : public QAbstractButton {
public:
    StopNumberButton(int number, QColor accent, QWidget* parent)
        : QAbstractButton(parent)
        , m_accent(accent)
    {
        setText(QString::number(number));
        setFixedSize(32, 32);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // Paints the whole button itself, without the style's frame. The number is drawn with the
    // ring's pen and so has the same colour.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = m_accent;
        // Stop circles are disabled while their toggle is pending, and the fading makes that
        // visible.
        if (!isEnabled())
            color.setAlphaF(0.45);
        painter.setPen(QPen(color, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide lies half outside its outline, so the ellipse is drawn 1 inside the edge,
        // 30 across in a button of 32; otherwise the ring would be cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        painter.setFont(bold);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_accent;
};

} // namespace

// Makes the frame alone: heading, count and the slot for the route total. m_parts must exist
// already, and fillTimeline has to follow to give the count its text and add the stops. Heading
// and slot go into the layout first, so rows appended later land below them.
QWidget* TripDetailPanel::buildTimeline(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* block = new TimelineRail(themeOf(this).scheme.outlineVariant, parent);
    block->setObjectName(u"detailTimeline"_qs);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_parts->count = detailTextLabel(QString(), block);
    m_parts->count->setObjectName(u"detailTimelineCount"_qs);
    layout->addWidget(detailSectionHeading(u"detailTimelineHeading"_qs, strings(timelineTexts::timeline), m_parts->count, block));
    // The route total, when there is one, with the gap under it.
    m_parts->totalSlot = new QWidget(block);
    auto* slot = new QVBoxLayout(m_parts->totalSlot);
    slot->setContentsMargins(0, 0, 0, 8);
    slot->setSpacing(0);
    // The gap of 8 is a margin inside the slot, so hiding the slot takes the gap away as well.
    m_parts->totalSlot->hide();
    layout->addWidget(m_parts->totalSlot);
    m_parts->timeline = block;
    m_parts->timelineLayout = layout;
    return block;
}

// Can run again on a timeline already shown, where it reuses what fits. `used` is the height taken
// so far and grows with each part measured here; `available` is the height up to the fold. The
// trip is shared because queued stops read it after this call has returned.
void TripDetailPanel::fillTimeline(const std::shared_ptr<const Trip>& trip, int& used, int available)
{
    const Trip& shown = *trip;
    const AppStrings& strings = AppStrings::of(this);
    BodyParts& parts = *m_parts;
    auto* block = static_cast<TimelineRail*>(parts.timeline.data());
    int completed = 0;
    for (const TripActivity& stop : shown.activities)
        completed += stop.isCompleted ? 1 : 0;
    const int count = int(shown.activities.size());
    setLabelText(parts.count, QStringLiteral("%1/%2").arg(completed).arg(count));
    parts.count->setToolTip(strings.language() == Language::english
            ? QStringLiteral("%1 of %2 stops completed").arg(completed).arg(count)
            : QString::fromUtf8("Изпълнени спирки: %1 от %2").arg(completed).arg(count));
    // The largest int as `available` means there is no fold: every stop is placed now and no
    // height is added up.
    const bool measure = available != std::numeric_limits<int>::max();
    if (measure)
        used += parts.count->parentWidget()->sizeHint().height();
    // Four stops give three legs. The list is shared with the queued stops, as the trip is.
    auto legs = std::make_shared<QList<RouteLegSummary>>();
    for (int i = 0; i + 1 < count; ++i)
        legs->append(legSummaryBetween(shown.activities.at(i), shown.activities.at(i + 1)));
    // Unlike the rows, the total is not rebound: the old card goes and a new one is built if one
    // is still due.
    if (parts.total)
        retireLater(parts.total);
    // With two stops the total would only repeat the single leg, so it takes at least three.
    const RouteLegSummary total = count >= 3 ? sumRouteLegSummaries(*legs) : RouteLegSummary{};
    if (count >= 3 && !isEmptyLegSummary(total)) {
        QWidget* card = buildLegCard(total, std::nullopt, parts.totalSlot);
        card->setObjectName(u"detailRouteTotal"_qs);
        parts.totalSlot->layout()->addWidget(card);
        parts.total = card;
        if (card->isHidden())
            card->setVisible(true);
        parts.totalSlot->setVisible(true);
        if (measure)
            used += card->sizeHint().height() + 8;
    } else {
        parts.totalSlot->setVisible(false);
    }
    // Stops the work order no longer has.
    while (int(parts.rows.size()) > count) {
        // `gone` refers into the vector, so both its widgets are retired before the entry is
        // popped.
        StopRowParts& gone = parts.rows.back();
        for (QWidget* part : {gone.row.data(), gone.leg.data()})
            if (part)
                retireLater(part);
        parts.rows.pop_back();
    }
    // Entries added here have no row yet, which makes placeStop build one.
    parts.rows.resize(size_t(count));
    block->keepMarks(count);
    QPointer<TimelineRail> rail(block);
    // Size hints answer from one line of text, short of the laid-out height: one stop more than
    // they say reaches the fold.
    bool pastFold = false;
    for (int i = 0; i < count; ++i) {
        // With 500 available, nothing used before and stops of 100 each, stops 0 to 4 bring the
        // height to 500. Stop 5 finds the fold reached but is still placed, and stops from 6 on
        // are queued. The first four are placed whatever their height.
        if (!measure || i < kStopsBuiltAtOnce || !pastFold) {
            // Compared before this stop's height is added, so the stop that crosses the fold does
            // not itself set the flag.
            pastFold = used >= available;
            used += placeStop(shown, *legs, i, measure);
            continue;
        }
        // Below the fold a stop of the earlier content waits hidden, so that it never shows (or
        // offers its buttons for) what it was built for.
        for (QWidget* part : {parts.rows[size_t(i)].row.data(), parts.rows[size_t(i)].leg.data()})
            if (part)
                part->hide();
        // By its turn the body may have been replaced. The part then finds its rail gone, or no
        // longer the current timeline, and does nothing. It does not measure, since heights matter
        // just for finding the fold.
        m_pendingParts.push_back([this, rail, trip, legs, i] {
            if (rail && m_parts && m_parts->timeline == rail)
                placeStop(*trip, *legs, i, false);
        });
    }
}

// One digit for each condition that adds or removes a widget or fixes something at build time. A
// completed loading stop with a time and a company, quick edits allowed, no completion buttons and
// another stop after it gives "111100". Whatever else buildStopRow takes from the stop has to be
// refreshed in rebindStopRow, or a reused row would show the earlier stop's value.
QString TripDetailPanel::stopRowShape(const Trip& shown, int index) const
{
    const TripActivity& stop = shown.activities.at(index);
    const bool showDateEdit = m_setup.allowQuickEdits
        && (stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading);
    QString shape;
    for (const bool flag : {stop.isCompleted, stop.isCompleted && stopCompletionTime(stop).has_value(),
             stop.companyName && !stop.companyName->isEmpty(), showDateEdit, m_setup.showStopCompletionButtons,
             index + 1 >= shown.activities.size()})
        shape += flag ? u'1' : u'0';
    return shape;
}

// Needs an entry for `i` in the rows and, unless the stop is the last, a leg at `i`. Rows are
// placed in rising order, both directly and from the queue, and the appending below relies on
// that.
int TripDetailPanel::placeStop(const Trip& shown, const QList<RouteLegSummary>& legs, int i, bool measure)
{
    BodyParts& parts = *m_parts;
    auto* block = static_cast<TimelineRail*>(parts.timeline.data());
    QVBoxLayout* layout = parts.timelineLayout;
    StopRowParts& current = parts.rows[size_t(i)];
    const QString shape = stopRowShape(shown, i);
    // The row pointer turns null if its widget was deleted, so a matching shape alone is not
    // enough for reuse.
    if (current.row && current.shape == shape) {
        rebindStopRow(current, shown, legs, i);
    } else {
        // The old row's place is looked up before the row is retired, so that its replacement goes
        // in at the same place among the stops.
        int at = current.row ? layout->indexOf(current.row) : -1;
        for (QWidget* part : {current.row.data(), current.leg.data()})
            if (part)
                retireLater(part);
        StopRowParts built = buildStopRow(shown, i, block);
        built.shape = shape;
        // The last stop has no leg after it. That it is last is part of the shape, so a stop added
        // behind it has this row built anew, with a leg.
        if (i + 1 < shown.activities.size()) {
            auto* legBlock = new QWidget(block);
            legBlock->setObjectName(u"detailLegBlock"_qs);
            auto* legLayout = new QHBoxLayout(legBlock);
            // The timeline draws the line through here; the card stands where the stop texts start.
            legLayout->setContentsMargins(44, 0, 0, 0);
            legLayout->setSpacing(0);
            QWidget* card = buildLegCard(legs.at(i), i + 1, legBlock);
            card->setObjectName(QStringLiteral("detailLeg-%1").arg(i + 1));
            // Kept so that a later rebind can give the tile new figures without building the card
            // again.
            built.legEstimate = card->findChild<RouteEstimateTile*>();
            legLayout->addWidget(card, 1);
            built.leg = legBlock;
        }
        // A stop without an earlier row goes to the end, behind the stops already placed.
        if (at < 0)
            at = layout->count();
        layout->insertWidget(at, built.row);
        if (built.leg)
            layout->insertWidget(at + 1, built.leg);
        // The rail still points at the replaced circle, so it is given the new one; a reused row
        // keeps its circle and needs no call.
        block->setMark(i, built.circle);
        current = built;
    }
    // A part added to a shown timeline, or hidden while it waited, stays hidden until shown; in a
    // hidden one this only lets it show with the timeline.
    for (QWidget* part : {current.row.data(), current.leg.data()})
        if (part && part->isHidden())
            part->setVisible(true);
    if (!measure)
        return 0;
    // The last stop counts its row alone.
    return current.row->sizeHint().height() + (current.leg ? current.leg->sizeHint().height() : 0);
}

// Expects a row whose shape matches the stop. It changes texts, enabled states and the leg's
// figures, but adds and removes nothing. Parts the shape left out are null and are skipped.
void TripDetailPanel::rebindStopRow(StopRowParts& row, const Trip& shown, const QList<RouteLegSummary>& legs, int index)
{
    const AppStrings& strings = AppStrings::of(this);
    const TripActivity& stop = shown.activities.at(index);
    const bool pending = m_state->pendingStopToggles().contains(index);
    setLabelText(row.type, stopKindLabel(stop.type, strings.language()));
    if (row.when)
        if (const auto at = stopCompletionTime(stop))
            setLabelText(row.when, formatDetailDateTime(*at, strings.language()));
    if (row.company)
        setLabelText(row.company, stop.companyName.value_or(QString()));
    setLabelText(row.address, stop.address);
    setLabelText(row.schedule, stopScheduleText(stop, strings.language()));
    // Colour, tooltip and click direction of the circle depend on completion, which is part of the
    // shape, so only the pending toggle needs refreshing here.
    row.circle->setEnabled(!pending);
    if (row.completion)
        row.completion->setEnabled(!pending);
    if (row.dateEdit) {
        // Loading and unloading stops can share a shape, so a reused pencil may still carry the
        // other kind's tooltip.
        row.dateEdit->setToolTip(strings(stop.type == TripActivityType::loading ? workOrderSharedTexts::editLoadingDate : workOrderSharedTexts::editUnloadingDate));
        row.dateEdit->setEnabled(m_state->quickEditsEnabled());
    }
    if (row.legEstimate && index < legs.size()) {
        const RouteLegSummary& leg = legs.at(index);
        row.legEstimate->setEstimate({leg.distanceMeters, leg.drivingSeconds, leg.tollEuro});
    }
}

// Serves both a single leg, with its number, and the route total, which passes none.
QWidget* TripDetailPanel::buildLegCard(const RouteLegSummary& leg, std::optional<int> number, QWidget* parent)
{
    // The card keeps the place's name; the estimate tile inside it draws the leg or the total.
    auto* card = new QWidget(parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new RouteEstimateTile({leg.distanceMeters, leg.drivingSeconds, leg.tollEuro}, number, card));
    return card;
}

// Builds the row without its leg and leaves `leg`, `legEstimate` and `shape` for placeStop to fill
// in. Optional widgets stay null in the parts returned.
TripDetailPanel::StopRowParts TripDetailPanel::buildStopRow(const Trip& shown, int index, QWidget* parent)
{
    StopRowParts parts;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const TripActivity& stop = shown.activities.at(index);
    const bool completed = stop.isCompleted;
    const bool pending = m_state->pendingStopToggles().contains(index);
    const bool showDateEdit = m_setup.allowQuickEdits
        && (stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading);
    const QColor accent = completed ? kCompletedGreen : theme.scheme.primary;

    auto* row = new QWidget(parent);
    parts.row = row;
    row->setObjectName(QStringLiteral("activity-row-%1").arg(index));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(12);
    auto* lead = new QVBoxLayout;
    // The circle starts 6 lower when the top line also holds the date pencil.
    lead->setContentsMargins(0, showDateEdit ? 6 : 0, 0, 0);
    lead->setSpacing(0);
    // People see numbers from 1, object names count from 0: the first stop shows "1" and is named
    // "activity-number-0".
    auto* circle = new StopNumberButton(index + 1, accent, row);
    parts.circle = circle;
    circle->setObjectName(QStringLiteral("activity-number-%1").arg(index));
    circle->setAccessibleName(strings(workOrderSharedTexts::activity) + QString::number(index + 1));
    circle->setToolTip(strings(completed ? detailTexts::markIncomplete : workOrderSharedTexts::markAsCompleted));
    circle->setEnabled(!pending);
    QPointer<WorkOrderDetailState> state(m_state.get());
    // Shared by the circle and the completion button. Index and target value are copied into the
    // task, and the state is held weakly in case it is gone when the task starts.
    const auto toggle = [this, state, index](bool to) {
        startOwnedTask(this, u"detailStopToggle"_qs, [state, index, to]() -> QCoro::Task<void> {
            if (state)
                co_await state->toggleStopCompleted(index, to);
        });
    };
    // The click asks for the opposite of what the row was built with. This holds for a reused row
    // because a change of completion gives another shape and so a new row.
    connect(circle, &QAbstractButton::clicked, this, [toggle, completed] { toggle(!completed); });
    lead->addWidget(circle, 0, Qt::AlignHCenter);
    lead->addStretch();
    layout->addLayout(lead);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    QLabel* type = detailTextLabel(stopKindLabel(stop.type, strings.language()), row);
    type->setObjectName(QStringLiteral("activity-type-%1").arg(index));
    parts.type = type;
    type->setProperty("detail", completed ? u"struck"_qs : u"w600"_qs);
    top->addWidget(type);
    if (completed) {
        auto* check = plainTextLabel(row);
        check->setPixmap(detailIcon(materialIcon::checkCircle, kCompletedGreen, 16).pixmap(16, 16));
        top->addWidget(check);
        // A completed stop may have no known time and then shows the check mark alone, which is
        // why the shape has a separate digit for the time.
        if (const auto at = stopCompletionTime(stop)) {
            QLabel* when = detailTextLabel(formatDetailDateTime(*at, strings.language()), row);
            when->setObjectName(QStringLiteral("activity-completed-at-%1").arg(index));
            parts.when = when;
            when->setProperty("detail", u"done"_qs);
            top->addWidget(when);
        }
    }
    top->addStretch();
    if (showDateEdit) {
        parts.dateEdit = quickEditButton(QStringLiteral("activity-date-edit-%1").arg(index),
            strings(stop.type == TripActivityType::loading ? workOrderSharedTexts::editLoadingDate : workOrderSharedTexts::editUnloadingDate),
            WorkOrderQuickEditSection::appointment, index, row);
        top->addWidget(parts.dateEdit);
    }
    column->addLayout(top);
    // No label is made for a missing or empty company, so the address moves up without a blank
    // line.
    if (stop.companyName && !stop.companyName->isEmpty()) {
        QLabel* company = weightedLabel(*stop.companyName, 600, row);
        company->setObjectName(QStringLiteral("activity-company-%1").arg(index));
        parts.company = company;
        column->addWidget(company);
    }
    QLabel* address = detailTextLabel(stop.address, row);
    address->setObjectName(QStringLiteral("activity-address-%1").arg(index));
    parts.address = address;
    address->setWordWrap(true);
    column->addWidget(address);
    QLabel* schedule = mutedLabel(stopScheduleText(stop, strings.language()), theme, row);
    schedule->setObjectName(QStringLiteral("activity-schedule-%1").arg(index));
    parts.schedule = schedule;
    schedule->setWordWrap(true);
    column->addWidget(schedule);
    if (m_setup.showStopCompletionButtons) {
        QPushButton* button = completed
            ? barButton(QStringLiteral("activity-completion-%1").arg(index), materialIcon::undo, strings(detailTexts::markIncomplete), "text",
                  !pending, theme, row)
            : barButton(QStringLiteral("activity-completion-%1").arg(index), materialIcon::check, strings(workOrderSharedTexts::markAsCompleted), "filled",
                  !pending, theme, row);
        // barButton leaves the width policy at Ignored, which suits a bar that shares out its
        // width. Here the button should be no wider than its hint, so the policy is replaced after
        // the call.
        button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        button->setMinimumHeight(44);
        connect(button, &QPushButton::clicked, this, [toggle, completed] { toggle(!completed); });
        column->addWidget(button, 0, Qt::AlignLeft);
        // Kept so that a rebind can disable this button together with the circle while a toggle is
        // pending.
        parts.completion = button;
    }
    layout->addLayout(column, 1);
    return parts;
}

} // namespace quorvane
