#pragma once

// The one-line summary strip under a list of work orders: how many are counted (or selected),
// their distance, supplier and carrier price and what is left of it; its figures summed from the
// rows on screen or answered for the whole filtered list (loading, failed with a retry).

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#endif

#include <QScrollArea>

#include <functional>
#include <optional>

namespace quorvane {

struct WorkOrderTotalsBarInputs {
    // None while loading or after a failure.
    std::optional<WorkOrderListTotals> totals;
    int fallbackCount = 0;
    bool selectionMode = false;
    bool loading = false;
    std::function<void()> onRetry;
    // The strip's tooltip says the totals cover every work order matching the filters.
    bool coversFilteredList = false;
};

// The strip of the work orders loaded on screen.
WorkOrderTotalsBarInputs localTripTotalsBar(const QList<Trip>& trips);
WorkOrderTotalsBarInputs localRowTotalsBar(const QList<TripTableRow>& rows, bool selectionMode);
// The strip of totals answered for the list: `count` stands in while they load or failed; without
// a selection the strip says that the totals cover every matching work order.
WorkOrderTotalsBarInputs asyncTotalsBar(const AsyncValue<WorkOrderListTotals>& totals, int count, bool selectionMode,
    std::function<void()> onRetry);

// What the strip shows, in order: the count chip, then distance, supplier price, carrier price
// and revenue (label, value).
struct WorkOrderTotalsBarTexts {
    QString countLabel;
    QString countValue;
    QList<std::pair<QString, QString>> figures;
    QString revenueTooltip;
    // Over the whole strip; empty for none.
    QString stripTooltip;
    // "Could not load totals." when neither loading nor given totals; else empty.
    QString failure;
};
WorkOrderTotalsBarTexts workOrderTotalsBarTexts(const WorkOrderTotalsBarInputs& inputs, Language language);
// `formatMoney` of the amount and the currency; "Mixed currencies" without one.
QString totalsAmountText(double amount, const std::optional<QString>& currency, Language language);

class WorkOrderTotalsBar : public QScrollArea {
    Q_OBJECT
public:
    explicit WorkOrderTotalsBar(WorkOrderTotalsBarInputs inputs, QWidget* parent = nullptr);
    void setInputs(WorkOrderTotalsBarInputs inputs);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitHeight();
    WorkOrderTotalsBarInputs m_inputs;
};

} // namespace quorvane
