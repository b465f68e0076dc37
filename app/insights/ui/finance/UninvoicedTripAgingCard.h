#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#endif

#include <QWidget>

namespace quorvane {

// "Uninvoiced trips aged by days": the waiting work orders in four age buckets as bars (a bucket
// opens its work orders) or the five oldest as a list (a work order opens in its editor).
class UninvoicedTripAgingCard : public FinanceFigureCard {
    Q_OBJECT
public:
    UninvoicedTripAgingCard(ProviderContainer* account, FinanceDashboardView view, FinanceDashboardCardVariant variant,
        QWidget* parent = nullptr);

private:
    void rebuild() override;

    FinanceDashboardCardVariant m_variant;
};

// The modal list of one age bucket's work orders; a work order closes it and opens in its editor.
void showAgingBucketTripsDialog(QWidget* parent, const QString& bucket, const QList<UninvoicedTrip>& trips,
    const FinanceDashboardView& view);

} // namespace quorvane
