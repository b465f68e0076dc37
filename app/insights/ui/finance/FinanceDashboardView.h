#pragma once

#include "core/shell/PageContext.h"
#include "core/ui/MaterialIcons.h"
#include "finance/api/FinanceDashboardSources.h"

#include <functional>

namespace quorvane {

// What every card of the tab shows: the figures of one period (of one truck when given), in the
// company's currency, amounts masked while hidden.
struct FinanceDashboardView {
    // Null outside an application that registered the finance module.
    const FinanceDashboardSources* sources = nullptr;
    FinanceScope scope;
    bool amountsHidden = false;
    QString currency = QStringLiteral("EUR");
    // Where a tapped figure opens its documents (pushed), and the time its payments are due from.
    std::function<void(const QString& location, bool push)> navigate;
    const Clock* clock = nullptr;
};

} // namespace quorvane
