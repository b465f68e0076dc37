#pragma once

#include "core/shell/PageContext.h"
#include "insights/ui/finance/FinanceDashboardView.h"

#include <QWidget>

namespace quorvane {

// The content of one analysis card in a variant; null for a card the tab does not draw yet.
QWidget* buildFinanceDashboardCard(FinanceDashboardCardId id, FinanceDashboardCardVariant variant,
    ProviderContainer* account, const FinanceDashboardView& view, QWidget* parent);

} // namespace quorvane
