/*
 * Resolves the work orders an invoice links and hands them to the invoice editor only when every
 * one was found. loadInvoiceLinkedWorkOrders gathers the ids, fetchLinkedWorkOrders starts a
 * lookup for those not yet known and joins the answers, and lookupLinkedWorkOrder turns a failure
 * into a value, so the join can wait for every lookup before it throws. A failure reaches the
 * caller after the loading flag is lowered and can be put into words by
 * describeLinkedWorkOrdersError.
 */
#include "work_orders/lists/LinkedWorkOrders.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/TextPair.h"
#include "core/util/CurrencyConversion.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QHash>

#include <vector>

namespace quorvane {

QCoro::Task<LinkedWorkOrderLookup> lookupLinkedWorkOrder(QString id, WorkOrderLookup lookup)
{
    LinkedWorkOrderLookup outcome;
    outcome.id = id;
    try {
        // Started apart from the wait: GCC 12 destroys a by-value argument of an awaited call twice.
        QCoro::Task<std::optional<Trip>> read = lookup(id);
        const std::optional<Trip> trip = co_await read;
        // The result is filed under the requested id, so another trip accepted here would pass for
        // the linked one.
        if (trip && trip->id != id)
            throw StateError(u"Linked work order lookup returned "_qs + trip->id + u" for "_qs + id);
        outcome.trip = trip;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Ids {A, B, A} with B known start two lookups of A and return A, B, A: repeats are kept, so
// callers wanting one of each pass distinct ids.
QCoro::Task<QList<Trip>> fetchLinkedWorkOrders(QList<QString> ids, WorkOrderLookup lookup, QList<Trip> known)
{
    QHash<QString, Trip> byId;
    for (const Trip& trip : known)
        byId.insert(trip.id, trip);
    // Started together (a task runs until its first wait when it is made), awaited in turn.
    std::vector<QCoro::Task<LinkedWorkOrderLookup>> pending;
    for (const QString& id : ids) {
        if (!byId.contains(id))
            pending.push_back(lookupLinkedWorkOrder(id, lookup));
    }
    // A flag rather than a throw inside the loop, so that one failed lookup does not leave the
    // later ones unawaited.
    bool complete = true;
    for (auto& task : pending) {
        const LinkedWorkOrderLookup outcome = co_await task;
        if (outcome.error || !outcome.trip)
            complete = false;
        else
            byId.insert(outcome.id, *outcome.trip);
    }
    if (!complete)
        throw LinkedWorkOrdersUnavailable();
    QList<Trip> out;
    for (const QString& id : ids) {
        const auto it = byId.constFind(id);
        if (it == byId.constEnd())
            throw LinkedWorkOrdersUnavailable();
        out.append(*it);
    }
    co_return out;
}

// Ids from the invoice itself come first, then those only its lines name: trips {A, B} and lines
// B, none, C give A, B, C. Trimming only tests for blank; ids are compared and kept as stored.
QList<QString> invoiceLinkedTripIds(const Invoice& invoice)
{
    QList<QString> ids;
    const auto add = [&](const QString& id) {
        if (!id.trimmed().isEmpty() && !ids.contains(id))
            ids.append(id);
    };
    for (const QString& id : invoice.tripIds)
        add(id);
    for (const InvoiceLineItem& line : invoice.items)
        add(line.tripId.value_or(QString()));
    return ids;
}

QCoro::Task<void> loadInvoiceLinkedWorkOrders(InvoiceLinkedWorkOrdersEditor editor, WorkOrderLookup lookup)
{
    if (!editor.invoice)
        co_return;
    // Without ids the coroutine ends before the loading flag is raised, so no editor callback
    // runs.
    const QList<QString> ids = invoiceLinkedTripIds(*editor.invoice);
    if (ids.isEmpty())
        co_return;
    const bool invoiceIsNew = !editor.invoice->id || editor.invoice->id->isEmpty();
    if (editor.editor && editor.setLoadingLinkedWorkOrders)
        editor.setLoadingLinkedWorkOrders(true);
    // Held until the loading flag is lowered, since a catch block cannot co_await and both
    // outcomes must pass through the same reset.
    std::exception_ptr failure;
    try {
        auto fetching = fetchLinkedWorkOrders(ids, lookup, editor.knownWorkOrders);
        const QList<Trip> workOrders = co_await std::move(fetching);
        // Tested again because the editor may have gone during the wait.
        if (editor.editor && editor.addLinesFromWorkOrders)
            editor.addLinesFromWorkOrders(workOrders, invoiceIsNew);
    } catch (...) {
        failure = std::current_exception();
    }
    if (editor.editor && editor.setLoadingLinkedWorkOrders)
        editor.setLoadingLinkedWorkOrders(false);
    if (failure)
        std::rethrow_exception(failure);
}

// `failure` must not be null: rethrowing it is how its type is found.
QString describeLinkedWorkOrdersError(std::exception_ptr failure, Language language)
{
    static constexpr TextPair kUnavailable{"Unable to load all linked work orders. The original links are preserved. Retry before "
                                           "editing or saving.",
        "Не всички свързани заявки могат да бъдат заредени. Оригиналните връзки са запазени. Опитайте отново преди редактиране "
        "или запазване."};
    static constexpr TextPair kUnprepared{
        "Unable to prepare this invoice. The original data is preserved. Retry before editing or saving.",
        "Фактурата не може да бъде подготвена. Оригиналните данни са запазени. Опитайте отново преди редактиране или запазване."};
    try {
        std::rethrow_exception(failure);
    } catch (const LinkedWorkOrdersUnavailable&) {
        return kUnavailable.pick(language);
    } catch (...) {
    }
    return kUnprepared.pick(language);
}

// An own trip counts its revenue. A forwarded one counts the carrier cost for credit, otherwise
// its supplier price, then the pricing block's, then 0; a supplier price set to 0 on the trip
// still wins over the block's.
double workOrderInvoiceAmount(const Trip& trip, PaymentType paymentType, QStringView invoiceCurrency)
{
    const auto& pricing = trip.pricingConfiguration;
    double amount = 0;
    if (!isForwardedTrip(trip))
        amount = tripRevenue(trip);
    else if (paymentType == PaymentType::credit)
        amount = tripCarrierCost(trip);
    else
        amount = trip.supplierPrice ? *trip.supplierPrice : (pricing ? pricing->supplierPrice : 0.0);
    // The work order's money is in its pricing block's currency, "EUR" without one; an invoice in
    // another currency must not compare 1,000 EUR with 1,000 of its own.
    const QString source = pricing && !pricing->currency.trimmed().isEmpty() ? pricing->currency.trimmed() : u"EUR"_qs;
    return convertCurrency(source, invoiceCurrency, amount);
}

} // namespace quorvane
