#pragma once

// The documents behind one figure of the Finance tab: a drill-down's documents with the figure
// computed again from them, in the company's currency.

#include "core/runtime/FutureProvider.h"
#include "domain/common/RouteArguments.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/VehicleReportRows.h"
#include "work_orders/api/FuelExpenditure.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct FinanceDrilldownResult {
    FinanceDashboardDrilldown request;
    QList<FinanceAnalyticsDocument> documents;
    // The figure: a count for a status, money to receive less money to pay for the net profit and
    // the payments due, else the documents' amounts.
    double total = 0;
    QString currency;
};

// The documents of `documents` that match the drill-down, in their order. `allocated` holds the
// truck's share of each document when the drill-down is kept to a truck (its documents only).
FinanceDrilldownResult collectDrilldownDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const FinanceDashboardDrilldown& request, const std::optional<QList<VehicleReportRow>>& allocated,
    const QString& currency);

// The documents of a fuel drill-down: those whose fuel lines the fuel per truck books to the
// request's truck, with the spend booked to it as the figure.
FinanceDrilldownResult collectFuelDrilldownDocuments(const QList<FinanceAnalyticsDocument>& documents,
    const FinanceDashboardDrilldown& request, const FuelTruckLookup& trucks, const QString& currency);

// The result of a drill-down over the account's documents; kept while shown.
extern const FutureProviderFamily<FinanceDrilldownResult, FinanceDashboardDrilldown> financeDrilldownProvider;

} // namespace quorvane
