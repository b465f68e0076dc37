/*
 * Shows a count and four figures for a set of work orders in one strip that scrolls sideways. The
 * data passes through three steps: a factory function makes the inputs from local rows or from
 * totals still being fetched, workOrderTotalsBarTexts() turns them into plain texts without
 * touching a widget, and rebuild() makes a new strip from those texts. The order of the four
 * figures is shared between the last two steps, which match them by index. fitHeight() must follow
 * each new strip and each resize, because the bar's height is fixed by hand.
 */
#include "work_orders/lists/ui/WorkOrderTotalsBar.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace totalsBarTexts {
constexpr TextPair carrierPrice{"Carrier price", "Цена на превозвача"};
constexpr TextPair revenueTip{"Supplier price minus carrier price.", "Цена на доставчика минус цена на превозвача."};
constexpr TextPair mixed{"Mixed currencies", "Смесени валути"};
constexpr TextPair filtered{"Totals include all work orders matching the active filters.",
    "Общите суми включват всички транспортни поръчки, отговарящи на активните филтри."};
} // namespace totalsBarTexts

} // namespace

// The totals are summed here from the given trips, so the bar has its figures at once, with no
// loading or failed state.
WorkOrderTotalsBarInputs localTripTotalsBar(const QList<Trip>& trips)
{
    return WorkOrderTotalsBarInputs{.totals = summarizeTripTotals(trips)};
}

WorkOrderTotalsBarInputs localRowTotalsBar(const QList<TripTableRow>& rows, bool selectionMode)
{
    return WorkOrderTotalsBarInputs{.totals = summarizeListRowTotals(rows), .selectionMode = selectionMode};
}

// Maps the three states of a fetch to inputs: loading, a value, or neither, which counts as
// failed. `count` is used while there are no totals, so the number of work orders can be shown
// before the sums arrive or after they fail.
WorkOrderTotalsBarInputs asyncTotalsBar(const AsyncValue<WorkOrderListTotals>& totals, int count, bool selectionMode,
    std::function<void()> onRetry)
{
    WorkOrderTotalsBarInputs inputs;
    inputs.selectionMode = selectionMode;
    // A selection is not the whole filtered list, so the tooltip about the active filters is kept
    // for the other mode.
    inputs.coversFilteredList = !selectionMode;
    // Loading is asked first, so no value is read while a fetch is under way and the figures show
    // "…".
    if (totals.isLoading()) {
        inputs.fallbackCount = count;
        inputs.loading = true;
    } else if (const WorkOrderListTotals* value = totals.valueOrNull()) {
        inputs.totals = *value;
    } else {
        inputs.fallbackCount = count;
        // The retry is handed on in the failed case alone; in the other two it is dropped.
        inputs.onRetry = std::move(onRetry);
    }
    return inputs;
}

// Without a currency the amount is left out altogether, since a sum over different currencies
// means nothing. With one, its code follows the formatted amount after a space.
QString totalsAmountText(double amount, const std::optional<QString>& currency, Language language)
{
    if (!currency)
        return totalsBarTexts::mixed.pick(language);
    return formatMoney(amount) + u' ' + *currency;
}

WorkOrderTotalsBarTexts workOrderTotalsBarTexts(const WorkOrderTotalsBarInputs& inputs, Language language)
{
    using namespace totalsBarTexts;
    WorkOrderTotalsBarTexts texts;
    // Totals bring their own count, which wins over the fallback.
    const int count = inputs.totals ? inputs.totals->count : inputs.fallbackCount;
    if (inputs.selectionMode) {
        // In selection mode the number is part of the label and countValue stays empty, which
        // tells rebuild() to make no value label.
        texts.countLabel = QString::number(count) + commonTexts::selected.pick(language);
    } else {
        texts.countLabel = commonTexts::workOrders.pick(language);
        texts.countValue = QString::number(count);
    }
    // Stands in for all four figures while there are no totals: "…" says they are on their way,
    // "—" that they are not.
    const QString none = inputs.loading ? QString::fromUtf8("…") : QString::fromUtf8("—");
    const std::optional<WorkOrderListTotals>& t = inputs.totals;
    // The `revenue` field is shown as the supplier price, and "Total Revenue" is what remains
    // after the carrier. With revenue 1200 and carrierCost 900 the last three figures are 1200,
    // 900 and 300. rebuild() relies on this order for its icons and for the tooltip of the last
    // one.
    texts.figures = {
        {commonTexts::totalDistance.pick(language), t ? formatKilometres(t->distanceKm, true, language) : none},
        {workOrderSharedTexts::supplierPrice.pick(language), t ? totalsAmountText(t->revenue, t->currency, language) : none},
        {carrierPrice.pick(language), t ? totalsAmountText(t->carrierCost, t->currency, language) : none},
        {commonTexts::totalRevenue.pick(language), t ? totalsAmountText(t->revenue - t->carrierCost, t->currency, language) : none},
    };
    texts.revenueTooltip = revenueTip.pick(language);
    if (inputs.coversFilteredList)
        texts.stripTooltip = filtered.pick(language);
    // No totals and no fetch under way means failure. This text is also what makes rebuild() show
    // the message and the retry button.
    if (!inputs.loading && !t)
        texts.failure = commonTexts::totalsFailed.pick(language);
    return texts;
}

WorkOrderTotalsBar::WorkOrderTotalsBar(WorkOrderTotalsBarInputs inputs, QWidget* parent)
    : QScrollArea(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(u"workOrderTotalsBar"_s);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    rebuild();
}

// Rebuilds on each call, even with equal inputs, so widgets inside the strip must not be held on
// to across it.
void WorkOrderTotalsBar::setInputs(WorkOrderTotalsBarInputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

void WorkOrderTotalsBar::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const WorkOrderTotalsBarTexts texts = workOrderTotalsBarTexts(m_inputs, strings.language());
    auto* strip = new QWidget;
    strip->setObjectName(u"workOrderTotalsStrip"_s);
    strip->setStyleSheet(u"#workOrderTotalsStrip { border-bottom: 1px solid %1; }"_s.arg(cssColor(theme.scheme.outlineVariant)));
    // Set on the bar and not on the strip: a chip without a tooltip of its own passes the request
    // up to its parents, so this text appears over all chips but the revenue one. An empty text
    // removes an earlier one.
    setToolTip(texts.stripTooltip);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(0);
    int index = 0;
    // Adds one chip, with a divider before it unless it is the first. `index` counts the chips
    // across calls and numbers their object names, from 0 for the count to 4 for the revenue.
    const auto chip = [&](char16_t glyph, const QString& label, const QString& value, const QString& tip) {
        if (index > 0) {
            row->addSpacing(12);
            auto* divider = new QFrame(strip);
            divider->setFixedSize(1, 18);
            divider->setStyleSheet(u"background: %1;"_s.arg(cssColor(theme.scheme.outlineVariant)));
            row->addWidget(divider);
            row->addSpacing(12);
        }
        auto* box = new QWidget(strip);
        box->setObjectName(u"workOrderTotalsChip%1"_s.arg(index++));
        box->setToolTip(tip);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        auto* icon = plainTextLabel(box);
        icon->setPixmap(materialIconOf(glyph, theme.scheme.onSurfaceVariant, 15).pixmap(15, 15));
        line->addWidget(icon);
        auto* name = new QLabel(label, box);
        name->setObjectName(u"workOrderTotalsLabel"_s);
        name->setTextFormat(Qt::PlainText);
        QFont medium = name->font();
        medium.setWeight(QFont::Medium);
        name->setFont(medium);
        line->addWidget(name);
        if (!value.isEmpty()) {
            auto* shown = new QLabel(value, box);
            shown->setObjectName(u"workOrderTotalsValue"_s);
            shown->setTextFormat(Qt::PlainText);
            QFont bold = shown->font();
            bold.setWeight(QFont::Bold);
            shown->setFont(bold);
            line->addWidget(shown);
        }
        row->addWidget(box);
    };
    chip(m_inputs.selectionMode ? materialIcon::checkCircle : materialIcon::list, texts.countLabel, texts.countValue, {});
    // One icon for each figure, in the order of texts.figures; a fifth figure would need a fifth
    // icon here, or the loop would read past the end.
    const char16_t glyphs[] = {materialIcon::directions, materialIcon::business, materialIcon::localShipping, materialIcon::payments};
    // Index 3 is the revenue, the one figure whose calculation needs explaining.
    for (int i = 0; i < texts.figures.size(); ++i)
        chip(glyphs[i], texts.figures[i].first, texts.figures[i].second, i == 3 ? texts.revenueTooltip : QString());
    if (m_inputs.loading) {
        row->addSpacing(12);
        QProgressBar* spinner = busySpinner(u"workOrderTotalsSpinner"_s, 14, strip);
        spinner->setAccessibleName(strings(workOrderSharedTexts::loadingData));
        row->addWidget(spinner);
    } else if (!texts.failure.isEmpty()) {
        row->addSpacing(12);
        auto* failure = new QLabel(texts.failure, strip);
        failure->setObjectName(u"workOrderTotalsFailure"_s);
        failure->setTextFormat(Qt::PlainText);
        row->addWidget(failure);
        if (m_inputs.onRetry) {
            auto* again = new QPushButton(strings(commonTexts::retry), strip);
            again->setObjectName(u"workOrderTotalsRetry"_s);
            again->setFlat(true);
            // The click reads the retry from m_inputs at that moment, not from a copy made with
            // the button.
            connect(again, &QPushButton::clicked, this, [this] {
                if (m_inputs.onRetry)
                    m_inputs.onRetry();
            });
            row->addWidget(again);
        }
    }
    // Keeps the chips together at the left when the bar is wider than they are.
    row->addStretch();
    // Comes after the strip has its layout and content. The scroll area takes ownership of the new
    // strip and deletes the one it held before.
    setWidget(strip);
    fitHeight();
}

void WorkOrderTotalsBar::fitHeight()
{
    // The strip's own height, and the scroll bar's below it while the strip is wider than the bar:
    // the bar would otherwise be drawn over the strip's text.
    const QWidget* strip = widget();
    // A resize can arrive before the first strip is set.
    if (!strip)
        return;
    // The strip shrinks with the bar down to its least width, so scrolling starts below that, not
    // below its preferred width. The vertical scroll bar is off, so the height set next cannot
    // change this width and resizing settles.
    const bool scrolls = strip->minimumSizeHint().width() > viewport()->width();
    // With a strip 30 high and a scroll bar of 14, the bar is 34 high without scrolling and 48
    // with it.
    setFixedHeight(strip->sizeHint().height() + 4 + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0));
}

void WorkOrderTotalsBar::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitHeight();
}

// Waits for the event loop before it replaces the strip. No flag is needed against the bar's own
// changes here, because rebuild() sets style sheets on the strip and its children, not on the bar.
void WorkOrderTotalsBar::changeEvent(QEvent* event)
{
    QScrollArea::changeEvent(event);
    // The strip is drawn in the theme's colours when it is made: a switch of theme makes it again,
    // as a change of language does.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

} // namespace quorvane
