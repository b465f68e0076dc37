/*
 * Splits the amounts of finance documents among truck keys in one currency and sums the shares
 * into a revenue and expense row per truck. allocateDocumentToTrucks produces the shares of one
 * document, truckFinanceOf adds them up across documents, and rankedByProfit orders the result.
 * Trips are reached through an asynchronous lookup; truckFinanceOfKnownTrips runs the same
 * coroutines over trips already at hand, so a synchronous caller gets figures made by the same
 * rules. Keys are normalized plates or the single unassigned key, which is how shares from
 * different documents meet in one row.
 */
#include "finance/api/VehicleScopeAllocation.h"

#include "core/util/PlateNumbers.h"
#include "finance/api/FinanceSummary.h"

#include <QSet>

#include <algorithm>
#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString& unassignedKey()
{
    static const QString key = QString::fromLatin1(kUnassignedVehicleKey);
    return key;
}

// An amount of 90 over three keys adds 30 to each. An absent key starts at 0, so repeated calls
// accumulate. With no keys the amount is dropped, which is why callers hand over at least the
// unassigned key.
void splitEvenly(QHash<QString, double>& into, const QStringList& keys, double amount)
{
    if (keys.isEmpty())
        return;
    const double each = amount / double(keys.size());
    for (const QString& key : keys)
        into[key] += each;
}

} // namespace

// Arguments are taken by value because the coroutine can be suspended after the caller's own
// objects are gone. On the line-by-line route a line without a truck is booked to the unassigned
// key; on the other route it is left for the linked trips to share.
QCoro::Task<QHash<QString, double>> allocateDocumentToTrucks(FinanceAnalyticsDocument document, QString currency,
    ScopeTripLookup lookup)
{
    QHash<QString, double> byKey;
    if (needsLineAllocation(document)) {
        const QList<double> gross = lineAmounts(document);
        for (qsizetype i = 0; i < document.items.size() && i < gross.size(); ++i) {
            QCoro::Task<QStringList> resolving = resolveLinePlatesByTripOrText(document.items[i], lookup);
            const QStringList keys = co_await std::move(resolving);
            splitEvenly(byKey, keys, convertDocumentAmount(document, gross[i], currency));
        }
        co_return byKey;
    }
    // Kept in the document's own currency and net, so that it can be set against the subtotal
    // below.
    double covered = 0;
    for (const InvoiceLineItem& line : document.items) {
        const double net = line.netAmount();
        if (net == 0)
            continue;
        QCoro::Task<QStringList> resolving = resolveLinePlatesByTripOrText(line, lookup);
        const QStringList keys = co_await std::move(resolving);
        // A line that names no truck joins the part the document's work orders share.
        if (keys == QStringList{unassignedKey()})
            continue;
        covered += net;
        splitEvenly(byKey, keys, convertDocumentAmount(document, grossShareOfNet(document, net), currency));
    }
    // With a subtotal of 100, a line of 60 on a truck and one of 40 naming none, covered is 60 and
    // the remaining 40 goes to the linked trips. The second test lets a document without line
    // shares in as well.
    if (document.subtotal - covered != 0 || byKey.isEmpty()) {
        double rest = convertDocumentAmount(document, grossShareOfNet(document, document.subtotal - covered), currency);
        // If the rest converts to 0 the whole total is spread instead, so a document with no line
        // shares and a total of 50 still reaches some key.
        if (rest == 0)
            rest = convertDocumentAmount(document, document.total, currency);
        QStringList keys;
        for (const QString& id : document.linkedTripIds) {
            if (id.trimmed().isEmpty() || !lookup)
                continue;
            QCoro::Task<std::optional<Trip>> finding = lookup(id.trimmed());
            const std::optional<Trip> trip = co_await std::move(finding);
            // The rest is divided per truck, not per trip: two trips of one plate give one key.
            // Trips that are not found or have no plate take no part.
            const QString plate = trip ? normalizePlateNumber(trip->truckPlateNumber) : QString();
            if (!plate.isEmpty() && !keys.contains(plate))
                keys.append(plate);
        }
        if (keys.isEmpty())
            keys.append(unassignedKey());
        splitEvenly(byKey, keys, rest);
    }
    co_return byKey;
}

namespace {

QList<TruckFinance> rankedByProfit(const QList<QString>& order, const QHash<QString, TruckFinance>& byKey)
{
    QList<TruckFinance> rows;
    for (const QString& key : order) {
        // On a const QHash this operator returns a copy, which the reference keeps alive for the
        // loop body.
        const TruckFinance& row = byKey[key];
        if (row.revenue != 0 || row.expenses != 0)
            rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TruckFinance& a, const TruckFinance& b) {
        // Comparing whole numbers makes ties exact. The key then settles them, since the incoming
        // order stems from hash iteration and is not fixed.
        const qint64 left = rankedCents(a.revenue - a.expenses), right = rankedCents(b.revenue - b.expenses);
        return left != right ? left > right : rankedNameBefore(a.vehicleKey, b.vehicleKey);
    });
    return rows;
}

} // namespace

QCoro::Task<QList<TruckFinance>> truckFinanceOf(QList<FinanceAnalyticsDocument> documents, QString currency,
    ScopeTripLookup lookup, QSet<QString> fleetPlates)
{
    QHash<QString, TruckFinance> byKey;
    QList<QString> order;
    for (const FinanceAnalyticsDocument& document : std::as_const(documents)) {
        if (!isAnalyticsRelevant(document))
            continue;
        const bool income = effectivePaymentType(document) == PaymentType::debit;
        QCoro::Task<QHash<QString, double>> allocating = allocateDocumentToTrucks(document, currency, lookup);
        const QHash<QString, double> shares = co_await std::move(allocating);
        for (auto it = shares.constBegin(); it != shares.constEnd(); ++it) {
            // An empty fleet set means no filter. With a filter, the unassigned key passes only if
            // the set holds it.
            if (!fleetPlates.isEmpty() && !fleetPlates.contains(it.key()))
                continue;
            if (!byKey.contains(it.key())) {
                order.append(it.key());
                // The row is created by this access, so its key has to be filled in here, once.
                byKey[it.key()].vehicleKey = it.key();
            }
            TruckFinance& row = byKey[it.key()];
            (income ? row.revenue : row.expenses) += it.value() * documentSign(document);
        }
    }
    co_return rankedByProfit(order, byKey);
}

// Adds the gross shares as they stand, without conversion, so the rows passed in must be in one
// currency. Gives no row when both sums are 0.
QList<TruckFinance> truckFinanceOfShares(const QList<VehicleReportRow>& allocated, const QString& label)
{
    TruckFinance row{label, 0, 0};
    for (const VehicleReportRow& share : allocated) {
        const bool income = effectivePaymentType(share.document) == PaymentType::debit;
        (income ? row.revenue : row.expenses) += share.gross * documentSign(share.document);
    }
    if (row.revenue == 0 && row.expenses == 0)
        return {};
    return {row};
}

// Ids come in the order first met, a document's lines before its linked trips. " 7 " and "7" count
// as one id.
QList<QString> tripIdsNamedBy(const QList<FinanceAnalyticsDocument>& documents)
{
    QList<QString> ids;
    QSet<QString> seen;
    auto add = [&](const QString& raw) {
        const QString id = raw.trimmed();
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    };
    for (const FinanceAnalyticsDocument& document : documents) {
        for (const InvoiceLineItem& line : document.items)
            add(line.tripId.value_or(QString()));
        for (const QString& id : document.linkedTripIds)
            add(id);
    }
    return ids;
}

namespace {

// Awaits the sum to its end: it never waits, so it is done when this returns.
QCoro::Task<void> takeSum(QCoro::Task<QList<TruckFinance>> summing, QList<TruckFinance>& rows, std::exception_ptr& failure)
{
    // The caller does not await the task, so an exception is carried out through failure for it to
    // rethrow.
    try {
        rows = co_await std::move(summing);
    } catch (...) {
        failure = std::current_exception();
    }
}

} // namespace

QList<TruckFinance> truckFinanceOfKnownTrips(const QList<FinanceAnalyticsDocument>& documents, const QString& currency,
    const KnownTrips& trips, const QSet<QString>& fleetPlates)
{
    // The lookup answers without suspending, which is what lets the whole sum finish inside the
    // call. A null map answers that no trip is known.
    ScopeTripLookup lookup = [trips](QString id) -> QCoro::Task<std::optional<Trip>> {
        co_return trips ? trips->value(id.trimmed()) : std::optional<Trip>();
    };
    // Declared before the task because takeSum writes to both through references.
    QList<TruckFinance> rows;
    std::exception_ptr failure;
    QCoro::Task<void> taking = takeSum(truckFinanceOf(documents, currency, std::move(lookup), fleetPlates), rows, failure);
    // If something did suspend, rows would still be incomplete, so this is an error rather than a
    // result.
    if (!taking.isReady())
        throw std::logic_error("the truck figures waited for a work order that was not at hand");
    if (failure)
        std::rethrow_exception(failure);
    return rows;
}

} // namespace quorvane
