#pragma once

// The finance ledger of a period, for the company or one truck: everything that moved money, in
// the reporting currency. Finance documents as revenue or expense (a credit note negative), the
// operating expense records, and the revenue of the work orders loaded in the period with whether
// they are invoiced. Newest first.

#include "core/models/DateTimeRange.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/VehicleScopeAllocation.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

// The scope label of a ledger of the whole company.
// The party of an expense without supplier and of a work order without customer.
inline constexpr TextPair kLedgerWorkOrderParty{"Work order", "Работна поръчка"};
// A work order's invoicing state.

struct FinanceLedgerEntry {
    // "invoice-<id>" (the document kind's name), "expense-<id>" or "order-<id>".
    QString key;
    QDate date;
    TruckFinanceEntryType kind = TruckFinanceEntryType::revenue;
    QString reference;
    QString party;
    QString truckLabel;
    double net = 0;
    double vat = 0;
    double gross = 0;
    // The distinct item types of a document's lines, ", " between them.
    std::optional<QString> itemTypes;
    // A work order's: kLedgerInvoiced or kLedgerUninvoiced, in English.
    std::optional<QString> invoiceStatus;
    // Normalised plate -> amount; the empty plate is what no fleet truck took.
    QMap<QString, double> truckAllocation;
    friend bool operator==(const FinanceLedgerEntry&, const FinanceLedgerEntry&) = default;
};

// A work order's operating expenses of a period in one currency, summed (the euro where the
// records name none).
struct WorkOrderExpenseTotal {
    QString tripId;
    QString currency;
    double amount = 0;
    friend bool operator==(const WorkOrderExpenseTotal&, const WorkOrderExpenseTotal&) = default;
};

struct FinanceLedger {
    std::optional<QString> truckId;
    double workOrderRevenue = 0;
    QList<FinanceLedgerEntry> entries;
    friend bool operator==(const FinanceLedger&, const FinanceLedger&) = default;
};

// What a ledger is built from.
struct FinanceLedgerSources {
    QString currency;
    QList<FinanceAnalyticsDocument> documents;
    // None: the work orders the income documents name.
    std::optional<QSet<QString>> invoicedTripIds;
    QList<Expense> expenses;
    // The work orders loaded for the period, in load order.
    QList<Trip> workOrders;
    // Truck key -> plate, in order; empty: no split over the fleet's trucks.
    QList<std::pair<QString, QString>> fleetPlates;
};

// The earliest loading stop of a work order as an instant (a stop's wall-clock time read in
// Sofia); none without a loading stop.
std::optional<Instant> workOrderLoadingTime(const Trip& trip);

// The ledger of `period` (calendar days, both ends) kept to the truck when one is given; the
// lookup answers the work orders of documents and expenses.
QCoro::Task<FinanceLedger> buildFinanceLedger(FinanceLedgerSources sources, DateTimeRange period, QString scopeLabel,
    std::optional<QString> truckId, std::optional<QString> plate, ScopeTripLookup lookup, ScopeTripRevenue revenue);

} // namespace quorvane
