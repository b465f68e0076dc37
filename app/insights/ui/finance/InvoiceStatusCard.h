#pragma once

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "insights/ui/finance/FinanceDashboardView.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/InvoiceStatusPie.h"
#endif

#include <QPointer>
#include <QWidget>

namespace quorvane {

// "Invoice Status Distribution": the documents per status as a pie or a list, with the legend.

class InvoiceStatusCard : public FinanceFigureCard {
    Q_OBJECT
public:
    InvoiceStatusCard(ProviderContainer* account, FinanceDashboardView view, FinanceDashboardCardVariant variant,
        QWidget* parent = nullptr);

private:
    void rebuild() override;

    FinanceDashboardCardVariant m_variant;
    // Kept across rebuilds, so that another period's counts move its sections.
    QPointer<InvoiceStatusPie> m_pie;
};

} // namespace quorvane
