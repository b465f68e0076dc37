#pragma once

// The transport hub's view of finance as the finance module gives it: the fuel documents of a period.

#include "finance/api/FinanceFigures.h"
#include "work_orders/api/WorkOrderInvoicing.h"

#include <QList>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

class PeriodFuelDocuments : public TransportHubFinance {
public:
    void invalidateFinanceViews(ProviderContainer&) const override {}
    QCoro::Task<QList<FuelExpenditureDocument>> fuelExpenditureDocuments(ProviderContainer& account, DateTimeRange range) const override
    {
        QCoro::Task<QList<FinanceAnalyticsDocument>> loading = loadDocumentsWithLinesIn(account, range);
        QList<FuelExpenditureDocument> fuel;
        for (const FinanceAnalyticsDocument& document : co_await std::move(loading))
            fuel.append(fuelExpenditureDocumentOf(document));
        co_return fuel;
    }
};

} // namespace quorvane::testing
