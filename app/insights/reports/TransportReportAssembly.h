#pragma once

// The reading side of a transport report: the work orders of the period in the request's scope,
// their actual distances, revenue and costs in the reporting currency and, for the truck ledger,
// income, expenses and excluded documents from the finance ledger. What it reads comes in through
// TransportReportSources, which the report generation fills from the account's repositories.

#include "finance/api/FinanceLedger.h"
#include "finance/api/VehicleReportRows.h"
#include "insights/reports/TransportReportData.h"
#include "work_orders/api/TripActualDistanceResult.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The fuel a work order is likely to burn, priced by the latest diesel prices of the countries it
// crosses: 30 litres per 100 km, 1.5 a litre where no price is known.
class TransportFuelCostEstimator {
public:
    // The latest diesel price per country code that has one, in `currency`.
    using DieselPrices = std::function<QCoro::Task<QMap<QString, double>>(QStringList countryCodes, QString currency)>;
    explicit TransportFuelCostEstimator(DieselPrices prices) : m_prices(std::move(prices)) {}

    // In the order's currency (its pricing currency, else EUR).
    QCoro::Task<double> estimate(Trip trip);

private:
    DieselPrices m_prices;
};

// The estimates of `orders` by at most four at a time, in the order of `orders`.
QCoro::Task<QList<double>> estimateFuelCosts(TransportFuelCostEstimator& estimator, QList<Trip> orders);

struct TransportLedgerQuery {
    ReportPeriod period;
    // The plate, or "Truck" without one.
    QString scopeLabel;
    std::optional<QString> truckId;
    std::optional<QString> plate;
    // Truck key -> plate for the fleet overview; empty: no split over the fleet's trucks.
    QList<std::pair<QString, QString>> fleetPlates;
};

// What the assembly reads; the report generation implements it over the account's repositories.
class TransportReportSources {
public:
    virtual ~TransportReportSources() = default;
    // Every work order of the company (the repository's read, through its cache).
    virtual QCoro::Task<QList<Trip>> workOrders() = 0;
    virtual QCoro::Task<FinanceLedger> financeLedger(TransportLedgerQuery query) = 0;
    // The invoices excluded from the analytics, issued in the period, with their part in the
    // truck's scope (documents with nothing in it left out).
    virtual QCoro::Task<QList<VehicleReportRow>> excludedDocuments(TransportLedgerQuery query) = 0;
    // The operating expenses of the period that name a work order, summed per work order and
    // currency.
    virtual QCoro::Task<QList<WorkOrderExpenseTotal>> workOrderExpenses(ReportPeriod period) = 0;
    // The GPS results of the orders asked, by id; by default there is no GPS source and no order
    // has a GPS distance.
    virtual QCoro::Task<QHash<QString, TripActualDistanceResult>> gpsActuals(QList<QString> tripIds);
    // None: no fuel estimate.
    virtual TransportFuelCostEstimator* fuelEstimator() { return nullptr; }
};

// The dataset of one report. Any failed read fails the assembly.
QCoro::Task<TransportReportDataset> assembleTransportReport(TransportReportSources& sources, TransportReportRequest request,
    TransportReportType kind, QString reportingCurrency);

} // namespace quorvane
