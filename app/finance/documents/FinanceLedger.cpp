/*
 * Builds one dated ledger from three sources, finance documents, expenses and work orders, for the
 * whole fleet or for a single truck. Documents and work orders are first narrowed to the period,
 * then each source is turned into entries in its own pass. The callbacks for finding a work order
 * and pricing it come from the caller, so the building runs as a coroutine that suspends on scope
 * calculations and lookups. Expense entries can also carry a split by plate, in which the empty
 * plate holds what belongs to no truck. The entries are sorted by day once the three passes are
 * done.
 */
#include "finance/api/FinanceLedger.h"

#include "core/shell/CommonTexts.h"
#include "core/util/CurrencyConversion.h"
#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "work_orders/api/TripRevenue.h"

#include <QHash>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Both ends of the period count, and the comparison is by company calendar day, so the time of day
// in the period's start and end has no effect within that day. An invalid day is outside every
// period.
bool dayWithin(QDate day, const DateTimeRange& period)
{
    return day.isValid() && !(day < sofiaCalendarDay(period.start)) && !(sofiaCalendarDay(period.end) < day);
}

// The work orders income documents name (their own and their lines'), cancelled ones left out.
QSet<QString> invoicedTripIdsOf(const QList<FinanceAnalyticsDocument>& documents)
{
    // A set, because the same work order is often named both by the document and by several of its
    // lines. Ids are trimmed before they go in, and blank ones are dropped.
    QSet<QString> ids;
    const auto add = [&ids](const QString& id) {
        if (const QString trimmed = id.trimmed(); !trimmed.isEmpty())
            ids.insert(trimmed);
    };
    for (const FinanceAnalyticsDocument& document : documents) {
        if (effectivePaymentType(document) != PaymentType::debit || !isNotCancelledStatus(document.status))
            continue;
        for (const QString& id : document.linkedTripIds)
            add(id);
        for (const InvoiceLineItem& line : document.items)
            add(line.tripId.value_or(QString()));
    }
    return ids;
}

// The company calendar day of the work order's earliest loading stop; none without one.
std::optional<QDate> workOrderLoadingDate(const Trip& trip)
{
    const std::optional<Instant> loading = workOrderLoadingTime(trip);
    if (!loading)
        return std::nullopt;
    return sofiaCalendarDay(*loading);
}

// The distinct line types in the order of the lines, so types Fuel, Toll, Fuel give "Fuel, Toll".
// The comparison is case-sensitive; a document without typed lines gives none rather than an empty
// text.
std::optional<QString> documentItemTypesText(const FinanceAnalyticsDocument& document)
{
    QStringList types;
    for (const InvoiceLineItem& line : document.items) {
        const QString type = line.itemType.value_or(QString()).trimmed();
        if (!type.isEmpty() && !types.contains(type))
            types.append(type);
    }
    if (types.isEmpty())
        return std::nullopt;
    return types.join(u", "_s);
}

// Both parameters are references kept across the suspension, so the caller has to hold the expense
// and the lookup alive until the task is finished. A blank trip id or an empty lookup ends the
// task without a search.
QCoro::Task<std::optional<Trip>> expenseWorkOrder(const Expense& expense, const ScopeTripLookup& lookup)
{
    const QString tripId = expense.tripId.value_or(QString()).trimmed();
    if (tripId.isEmpty() || !lookup)
        co_return std::nullopt;
    auto finding = lookup(tripId);
    co_return co_await std::move(finding);
}

// The document's gross over the fleet's trucks by each truck's share of it; what no truck takes
// (or everything, when the trucks together take more than the document) under the empty plate.
QCoro::Task<QMap<QString, double>> allocateDocumentToTrucks(QString currency, FinanceAnalyticsDocument document,
    ScopeTripLookup lookup, ScopeTripRevenue revenue, QList<std::pair<QString, QString>> fleetPlates, double gross)
{
    // The gross passed in already carries the document's sign, so each truck's share is multiplied
    // by the same sign before the two are compared. With a gross of 100 and shares of 60 and 30,
    // the remaining 10 goes under the empty plate; with shares of 60 and 60 the split is dropped
    // and the empty plate gets the whole 100.
    QMap<QString, double> split;
    const double sign = documentSign(document);
    for (const auto& [truckKey, plate] : fleetPlates) {
        const QString key = normalizePlateNumber(plate);
        // Two fleet entries whose plates normalise to the same key must not both add a share, or
        // the document would be counted twice for that truck.
        if (key.isEmpty() || split.contains(key))
            continue;
        auto sharing = computeDocumentAmountsInScope(currency, document, lookup, revenue, truckKey, plate);
        const VehicleScopedAmounts amounts = co_await std::move(sharing);
        if (amounts.gross != 0)
            split.insert(key, amounts.gross * sign);
    }
    double assigned = 0;
    for (const double amount : std::as_const(split))
        assigned += amount;
    // Absolute values let the test work for negative documents too, and the small tolerance keeps
    // floating-point drift in the sum from discarding a split that fits exactly.
    if (std::abs(assigned) > std::abs(gross) + 0.000001)
        co_return QMap<QString, double>{{QString(), gross}};
    if (std::abs(gross - assigned) > 0.000001)
        split.insert(QString(), gross - assigned);
    co_return split;
}

} // namespace

// Stops of other types are ignored, and a trip without a loading stop gives none.
std::optional<Instant> workOrderLoadingTime(const Trip& trip)
{
    std::optional<Instant> earliest;
    for (const TripActivity& stop : trip.activities) {
        if (stop.type != TripActivityType::loading)
            continue;
        // A time not marked as UTC is read as Sofia wall time. Converting before the comparison
        // puts stops stored in both forms on one scale; otherwise the wrong one could come out as
        // the earliest.
        const Instant at = stop.dateTime.isUtc() ? stop.dateTime : sofiaWallTimeToUtc(stop.dateTime);
        if (!earliest || at < *earliest)
            earliest = at;
    }
    return earliest;
}

// The arguments are taken by value so that they live in the coroutine's own frame; the loops below
// hold references into them across each suspension. A missing or blank truck id means no truck
// filter on work orders and expenses.
QCoro::Task<FinanceLedger> buildFinanceLedger(FinanceLedgerSources sources, DateTimeRange period, QString scopeLabel,
    std::optional<QString> truckId, std::optional<QString> plate, ScopeTripLookup lookup, ScopeTripRevenue revenue)
{
    const QString currency = sources.currency;
    const QString truck = truckId.value_or(QString()).trimmed();
    const QString scopePlate = normalizePlateNumber(plate.value_or(QString()));
    // A set supplied by the caller is used as it is, even when empty. Otherwise the ids come from
    // all the documents, before the period filter, so a work order invoiced in a later month still
    // shows as invoiced.
    const QSet<QString> invoiced = sources.invoicedTripIds ? *sources.invoicedTripIds : invoicedTripIdsOf(sources.documents);
    FinanceLedger ledger;
    ledger.truckId = truckId;

    QList<FinanceAnalyticsDocument> periodDocuments;
    for (const FinanceAnalyticsDocument& document : std::as_const(sources.documents)) {
        if (isAnalyticsRelevant(document) && dayWithin(sofiaCalendarDay(document.issueDate), period))
            periodDocuments.append(document);
    }
    QList<std::pair<Trip, QDate>> orders;
    for (const Trip& trip : std::as_const(sources.workOrders)) {
        if (isTripCancelled(trip))
            continue;
        if (!truck.isEmpty() && !tripMatchesVehicleScope(truck, scopePlate, trip))
            continue;
        // The loading day both places the order in the period and dates its entry, so an order
        // without a loading stop is left out.
        const std::optional<QDate> loading = workOrderLoadingDate(trip);
        if (loading && dayWithin(*loading, period))
            orders.append({trip, *loading});
    }

    for (const FinanceAnalyticsDocument& document : std::as_const(periodDocuments)) {
        auto scoping = computeDocumentAmountsInScope(currency, document, lookup, revenue, truckId, plate);
        const VehicleScopedAmounts amounts = co_await std::move(scoping);
        // A document with nothing in the scope leaves no row.
        if (amounts.gross == 0 && amounts.net == 0 && amounts.vat == 0)
            continue;
        const double sign = documentSign(document);
        const bool income = effectivePaymentType(document) == PaymentType::debit;
        FinanceLedgerEntry entry;
        entry.key = enumName(document.kind) + u'-' + document.id;
        entry.date = sofiaCalendarDay(document.issueDate);
        entry.kind = income ? TruckFinanceEntryType::revenue : TruckFinanceEntryType::financeExpense;
        entry.reference = document.number;
        entry.party = document.clientName;
        entry.truckLabel = scopeLabel;
        entry.net = amounts.net * sign;
        entry.vat = amounts.vat * sign;
        entry.gross = amounts.gross * sign;
        entry.itemTypes = documentItemTypesText(document);
        // Income documents get no split. The signed gross of the entry is handed over, which for a
        // single truck is that truck's part and not the document's total.
        if (!income && !sources.fleetPlates.isEmpty()) {
            auto splitting = allocateDocumentToTrucks(currency, document, lookup, revenue, sources.fleetPlates, entry.gross);
            entry.truckAllocation = co_await std::move(splitting);
        }
        ledger.entries.append(std::move(entry));
    }

    QHash<QString, QString> fleetPlateOf;
    for (const auto& [truckKey, fleetPlate] : std::as_const(sources.fleetPlates))
        fleetPlateOf.insert(truckKey, fleetPlate);
    // The period is not applied to expenses here, so the list has to be narrowed to it beforehand.
    for (const Expense& expense : std::as_const(sources.expenses)) {
        auto finding = expenseWorkOrder(expense, lookup);
        const std::optional<Trip> workOrder = co_await std::move(finding);
        // An expense belongs to the truck in scope either by its own truck id or through the truck
        // of the work order it names.
        if (!truck.isEmpty()) {
            const bool ownTruck = expense.truckId.value_or(QString()).trimmed() == truck;
            const bool onTruck = !expense.tripId.value_or(QString()).trimmed().isEmpty() && workOrder
                && workOrder->truckId.value_or(QString()) == truck;
            if (!ownTruck && !onTruck)
                continue;
        }
        // No rate map: the fixed euro rates apply.
        const double amount = convertCurrency(expense.currency, currency, expense.amount);
        std::optional<QString> orderPlate;
        if (workOrder && !workOrder->truckPlateNumber.trimmed().isEmpty())
            orderPlate = workOrder->truckPlateNumber.trimmed();
        FinanceLedgerEntry entry;
        // An expense without an id takes the number of entries so far, for example "expense-7"
        // after seven entries. Each appended entry raises that number, so two such expenses differ
        // within a ledger, but the key can change when the data does.
        entry.key = u"expense-"_s + expense.id.value_or(QString::number(ledger.entries.size()));
        entry.date = sofiaCalendarDay(expense.expenseDate);
        entry.kind = TruckFinanceEntryType::operatingExpense;
        entry.reference = expense.description;
        const QString vendor = expense.vendorName.value_or(QString()).trimmed();
        entry.party = vendor.isEmpty() ? commonTexts::expense.english() : vendor;
        entry.truckLabel = orderPlate.value_or(scopeLabel);
        // The expense has a single amount, so net and gross are equal and the VAT field keeps its
        // default.
        entry.net = amount;
        entry.gross = amount;
        if (!sources.fleetPlates.isEmpty()) {
            QString key = fleetPlateOf.value(expense.truckId.value_or(QString()));
            // The expense's own truck decides the plate first, then the work order's truck. With
            // neither, the amount is filed under the normalised empty plate. Plates are normalised
            // as in the document split, so both kinds of entry meet under the same key.
            if (key.isEmpty())
                key = orderPlate.value_or(QString());
            entry.truckAllocation.insert(normalizePlateNumber(key), amount);
        }
        ledger.entries.append(std::move(entry));
    }

    for (const auto& [trip, loading] : std::as_const(orders)) {
        // Without a pricing callback the order is still listed, with zero revenue.
        const double amount = revenue ? revenue(trip, currency) : 0.0;
        FinanceLedgerEntry entry;
        entry.key = u"order-"_s + trip.id;
        entry.date = loading;
        entry.kind = TruckFinanceEntryType::orderRevenue;
        entry.reference = trip.tripNumber;
        const QString customer = trip.customerName.value_or(QString()).trimmed();
        entry.party = customer.isEmpty() ? kLedgerWorkOrderParty.english() : customer;
        entry.truckLabel = trip.truckPlateNumber.trimmed().isEmpty() ? scopeLabel : trip.truckPlateNumber.trimmed();
        entry.net = amount;
        entry.gross = amount;
        entry.invoiceStatus = invoiced.contains(trip.id) ? commonTexts::invoiced.english() : commonTexts::uninvoiced.english();
        // Order revenue is summed separately because an invoiced order can stand in the ledger
        // beside its own invoice; adding the two kinds together would count the same work twice.
        ledger.workOrderRevenue += amount;
        ledger.entries.append(std::move(entry));
    }

    // Newest day first. The sort is stable, so within a day the entries keep the order of the
    // passes: documents, then expenses, then work orders.
    std::stable_sort(ledger.entries.begin(), ledger.entries.end(),
        [](const FinanceLedgerEntry& a, const FinanceLedgerEntry& b) { return b.date < a.date; });
    co_return ledger;
}

} // namespace quorvane
