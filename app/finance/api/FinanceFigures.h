#pragma once

// The finance figures of a period, for the whole company or for one truck: the documents issued
// in it, one truck's share of them, the summary, the payments due within 30 days, the expenses per
// supplier, and the operating expense records. Everything is in the company's currency ("EUR"
// when it cannot be read) and confined to the member's company by the backend.

#include "core/models/DateTimeRange.h"
#include "core/models/Record.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceLedger.h"
#include "finance/api/FinanceSummary.h"
#include "finance/api/InvoicingCoverage.h"
#include "finance/api/VehicleReportRows.h"
#include "finance/api/VehicleScopeAllocation.h"
#include "work_orders/api/FuelExpenditure.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace quorvane {

class FinanceDependentViews;

class BackendClient;
class FieldEncryption;

// A period with, optionally, the truck (id and plate) its figures are kept to.
struct FinanceScope {
    QUORVANE_RECORD(FinanceScope,
        (DateTimeRange) range,
        (std::optional<QString>) truckId,
        (std::optional<QString>) plate)
};

// A ledger's scope with the label its rows carry where they name no truck (the chosen truck's
// plate, else kLedgerAllTrucks in the screen's language) and, for a split over the fleet, its
// trucks (key -> plate, in order; empty: no split).
struct FinanceLedgerKey {
    QUORVANE_RECORD(FinanceLedgerKey,
        (FinanceScope) scope,
        (QString) scopeLabel,
        (QList<std::pair<QString, QString>>) fleetPlates)
};

// The operating expenses whose date lies in the period's days, newest first, the supplier name
// deciphered, with what the ledger shows of them (id, day, description, amount, currency,
// supplier, work order, truck). The read names no company: the backend keeps it to the member's own.
QCoro::Task<QList<Expense>> fetchExpenseRecords(BackendClient& client, const FieldEncryption& fields, DateTimeRange period);
// The operating expenses dated `first` to `last` (both included) that name a work order, summed by
// the backend per work order and currency, in work order and currency order (read in pages).
QCoro::Task<QList<WorkOrderExpenseTotal>> fetchWorkOrderExpenseTotals(BackendClient& client, QString companyId, QDate first,
    QDate last);

// The documents with a line dated (its own date, else the document's) in the period's days, each
// note with its direction from the company's index.
QCoro::Task<QList<FinanceAnalyticsDocument>> loadDocumentsWithLinesIn(ProviderContainer& account, DateTimeRange period);
// The document as the fuel per truck reads it.
FuelExpenditureDocument fuelExpenditureDocumentOf(const FinanceAnalyticsDocument& document);

// The documents issued in the period's days (read for the whole months around it, cancelled
// ones left out).
extern const FutureProviderFamily<QList<FinanceAnalyticsDocument>, DateTimeRange> financeDocumentsForRangeProvider;
// Each document of the period with the truck's share of it; empty without a truck.
extern const FutureProviderFamily<QList<VehicleReportRow>, FinanceScope> allocatedFinanceDocumentsProvider;
// The period's summary: of whole documents, or of the truck's shares when a truck is given.
extern const FutureProviderFamily<FinanceSummary, FinanceScope> financeSummaryProvider;
// The payments due within 30 days: every open document's without a truck (whatever its issue
// date), the truck's shares of the period's documents with one.
extern const FutureProviderFamily<QList<UpcomingPayment>, FinanceScope> upcomingPaymentsProvider;
// The period's expense documents per supplier, largest first.
extern const FutureProviderFamily<QList<CounterpartyTotal>, DateTimeRange> expensesBySupplierProvider;
// The expenses per supplier of the scope: the period's documents, or the truck's shares of them.
extern const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope> vendorExpensesProvider;
// The period's operating expense records.
extern const FutureProviderFamily<QList<Expense>, DateTimeRange> financeExpenseRecordsProvider;
// The ledger of the period and truck: its documents, expense records and the work orders loaded
// in it (by their first loading day) with whether the company's index knows them invoiced.
extern const FutureProviderFamily<FinanceLedger, FinanceLedgerKey> financeLedgerProvider;

// The period's work orders (by first loading day) invoiced and not, of the truck when one is
// given; kept 120 s after its last reader and read again every 300 s.
extern const FutureProviderFamily<TripInvoicingSummary, FinanceScope> tripInvoicingSummaryProvider;
// The period's work orders on fleet vehicles not yet invoiced, by how long ago they were loaded.
extern const FutureProviderFamily<UninvoicedTripAging, FinanceScope> uninvoicedTripAgingProvider;

// The revenue per customer of the scope, largest first.
extern const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope> revenueByCustomerProvider;
// The trucks' revenue and expenses of the scope, the most profitable first: of the fleet's plates
// over the period's documents, or the chosen truck's shares alone.
extern const FutureProviderFamily<QList<TruckFinance>, FinanceScope> truckFinanceProvider;
// The scope's revenue and expenses by line type: of the period's documents, or of the truck's
// shares of them.
extern const FutureProviderFamily<FinanceTypeBreakdown, FinanceScope> financeTypeBreakdownProvider;
// The fuel bought per truck in the period, of the scope's truck (by its plate) when one is given.
extern const FutureProviderFamily<QList<TruckFuelExpenditure>, FinanceScope> truckFuelSpendProvider;

// Every figure above read afresh when next shown (after finance documents changed), the open
// documents due soon and the document index with them.
void invalidateFinanceFigures(ProviderContainer& account);

// The Finance tab's figures as views that depend on the finance documents: invalidating them is
// invalidateFinanceFigures.
std::unique_ptr<FinanceDependentViews> makeFinanceFigureViews();

} // namespace quorvane
