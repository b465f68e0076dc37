/*
 * Shows count, distance and money totals for the loaded orders, or for the selected ones as soon
 * as a selection exists. All state changes lead to redraw, which works out the effective selection
 * and picks the source: loaded orders are summed here, while selection totals come from an
 * asynchronous provider with loading and error states. The open function puts the panel in a
 * bottom sheet and returns it without waiting for the sheet to close.
 */
#include "work_orders/ui/LoadedOrdersSummaryPanel.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/lists/WorkOrderSelectionActions.h"
#include "work_orders/lists/WorkOrderSelectionTotals.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace summaryTexts {
constexpr TextPair title{"Loaded orders summary", "Обобщение на заредените заявки"};
constexpr TextPair selected{" selected", " избрани"};
constexpr TextPair workOrders{"Work Orders", "Заявки"};
constexpr TextPair distance{"Total Distance", "Общо разстояние"};
constexpr TextPair supplierPrice{"Supplier price", "Цена на доставчика"};
constexpr TextPair carrierPrice{"Carrier price", "Цена на превозвача"};
constexpr TextPair totalRevenue{"Total Revenue", "Общи приходи"};
constexpr TextPair mixed{"Mixed currencies", "Смесени валути"};
constexpr TextPair couldNotLoad{"Could not load totals.", "Обобщенията не можаха да бъдат заредени."};
constexpr TextPair retry{"Retry", "Опитай отново"};
constexpr TextPair loading{"Loading data...", "Зареждане на данни..."};
} // namespace summaryTexts

// Without a common currency the amount has no meaning as one sum, so the mixed-currencies text
// replaces the number entirely.
QString amountText(double amount, const std::optional<QString>& currency, const AppStrings& strings)
{
    return currency ? formatMoney(amount) + u' ' + *currency : strings(summaryTexts::mixed);
}

// Kilometres cut to two decimals, without trailing zeros.
QString kilometresText(double km)
{
    // Cuts instead of rounding: 12.349 becomes 12.34, not 12.35.
    QString number = QString::number(std::trunc(km * 100) / 100, 'f', 2);
    // The fixed two decimals guarantee a point that stops this loop, so zeros of the whole number
    // survive: "100.00" is cut to "100." and then to "100", while "12.50" becomes "12.5".
    while (number.endsWith(u'0'))
        number.chop(1);
    if (number.endsWith(u'.'))
        number.chop(1);
    return number + u" km"_s;
}

// Builds the text block for both cases, one total per line.
QString totalsLines(const WorkOrderListTotals& totals, bool selection, const AppStrings& strings)
{
    QStringList lines;
    // For a selection the panel's title already gives the count, so the line is left out.
    if (!selection)
        lines << strings(summaryTexts::workOrders) + u": "_s + QString::number(totals.count);
    lines << strings(summaryTexts::distance) + u": "_s + kilometresText(totals.distanceKm);
    lines << strings(summaryTexts::supplierPrice) + u": "_s + amountText(totals.revenue, totals.currency, strings);
    lines << strings(summaryTexts::carrierPrice) + u": "_s + amountText(totals.carrierCost, totals.currency, strings);
    // The last line is the difference of the two amounts above it: 1000 and 800 give 200. It is
    // negative when the carrier costs more.
    lines << strings(summaryTexts::totalRevenue) + u": "_s + amountText(totals.revenue - totals.carrierCost, totals.currency, strings);
    return lines.join(u'\n');
}

} // namespace

LoadedOrdersSummaryPanel::LoadedOrdersSummaryPanel(ProviderContainer& account, QList<Trip> loaded, QWidget* parent)
    : QWidget(parent), m_account(account), m_loaded(std::move(loaded))
{
    setObjectName(u"loadedOrdersSummary"_s);
    auto* column = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(u"loadedOrdersSummaryTitle"_s);
    // Plain text keeps Qt from reading markup into the label's content.
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    m_title->setFont(font);
    column->addWidget(m_title);
    m_totals = new QLabel(this);
    m_totals->setObjectName(u"loadedOrdersSummaryTotals"_s);
    m_totals->setTextFormat(Qt::PlainText);
    m_totals->setWordWrap(true);
    column->addWidget(m_totals);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(u"loadedOrdersSummaryRetry"_s);
    m_retry->setFlat(true);
    // Invalidating drops the failed result, and the subscription below redraws the panel when the
    // provider changes.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_account.invalidate(workOrderSelectionTotalsProvider); });
    column->addWidget(m_retry, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Selections are kept in two places, the trip list and the trip table, and a change in either
    // can alter the effective one.
    connect(&m_account.read(tripListSelectionProvider), &TripListSelectionController::stateChanged, this, &LoadedOrdersSummaryPanel::redraw);
    connect(&m_account.read(tripTableStateProvider), &TripTableStateController::stateChanged, this, &LoadedOrdersSummaryPanel::redraw);
    // The subscription is stored in a member so that it lasts as long as the panel.
    m_keep.push_back(m_account.listen(workOrderSelectionTotalsProvider, [self = QPointer(this)] {
        if (self)
            self->redraw();
    }));
    // Must come after the labels and the button are created, because redraw writes to all three.
    redraw();
}

LoadedOrdersSummaryPanel::~LoadedOrdersSummaryPanel() = default;

void LoadedOrdersSummaryPanel::redraw()
{
    const AppStrings& strings = AppStrings::of(this);
    // Merges the two selections into one; its count decides which totals are shown.
    const EffectiveWorkOrderSelection effective = effectiveWorkOrderSelection(
        m_account.read(tripListSelectionProvider).state(), m_account.read(tripTableStateProvider).state().selectedTripIds);
    m_retry->setText(strings(summaryTexts::retry));
    // With nothing selected the trips given to the constructor are summed at once. The provider is
    // not read, so there is no loading or error state and nothing to retry.
    if (effective.count < 1) {
        m_title->setText(strings(summaryTexts::title));
        m_totals->setText(totalsLines(summarizeTripTotals(m_loaded), false, strings));
        m_retry->hide();
        return;
    }
    m_title->setText(QString::number(effective.count) + strings(summaryTexts::selected));
    const AsyncValue<WorkOrderListTotals>& totals = m_account.read(workOrderSelectionTotalsProvider);
    // Loading is tested first, so a reload shows the loading text even if the state still carries
    // an older value or error. A state with neither value nor error is treated as loading too.
    if (totals.isLoading() || (!totals.hasValue() && !totals.hasError())) {
        m_totals->setText(strings(summaryTexts::loading));
        m_retry->hide();
    } else if (totals.hasError()) {
        m_totals->setText(strings(summaryTexts::couldNotLoad) + u"\n"_s + failureText(totals.error()));
        m_retry->show();
    } else {
        // Reached only when a value is present, since the branches above took the loading, empty
        // and error states.
        m_totals->setText(totalsLines(totals.value(), true, strings));
        m_retry->hide();
    }
}

LoadedOrdersSummaryPanel* openLoadedOrdersSummary(QWidget* from, ProviderContainer& account, QList<Trip> loaded)
{
    // Created without a parent and handed to the sheet inside the task below.
    auto* panel = new LoadedOrdersSummaryPanel(account, std::move(loaded));
    AppBottomSheet::Options options;
    // The task belongs to the calling widget and watches it through a QPointer, since a sheet
    // cannot be opened from a widget that is gone.
    startOwnedTask(from, u"loadedOrdersSummary"_s, [from = QPointer<QWidget>(from), panel, options]() -> QCoro::Task<void> {
        if (!from)
            co_return;
        QCoro::Task<std::optional<QVariant>> showing = showAppBottomSheet(from, panel, options);
        co_await std::move(showing);
    });
    return panel;
}

} // namespace quorvane
