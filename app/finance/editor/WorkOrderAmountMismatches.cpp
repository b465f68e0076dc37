/*
 * Compares what an invoice charges with what its linked work orders agreed on, first as totals and
 * then per work order. Only a difference in the totals leads on to the second step, so amounts
 * shifted between two orders that cancel out give no result. The answer is an empty list or a
 * single entry holding both totals and the orders that differ.
 */
#include "finance/editor/WorkOrderAmountMismatches.h"

#include "work_orders/api/InvoiceWorkOrders.h"

#include <QHash>

#include <cmath>

namespace quorvane {

namespace {

constexpr double tolerance = 0.01;

double netAmount(const LineItemDraft& line)
{
    return line.netAmountOverride.value_or(line.quantity * line.unitPrice);
}

// Beyond the tolerance, with a little room for the sums' binary rounding: 0.01 apart is silent,
// 0.011 is not.
bool differs(double a, double b)
{
    // 100.01 - 100 comes out slightly above 0.01 in binary; the added 1e-9 keeps it silent.
    return std::abs(a - b) > tolerance + 1e-9;
}

QString labelOf(const Trip& trip)
{
    return trip.tripNumber.trimmed().isEmpty() ? trip.id : trip.tripNumber;
}

} // namespace

QList<WorkOrderAmountMismatch> findWorkOrderAmountMismatches(const QList<LineItemDraft>& lines,
    PaymentType paymentType, const QList<Trip>& linkedWorkOrders, const QString& invoiceCurrency)
{
    if (linkedWorkOrders.isEmpty())
        return {};
    WorkOrderAmountMismatch mismatch;
    QHash<QString, double> agreed;
    for (const Trip& trip : linkedWorkOrders) {
        const double amount = workOrderInvoiceAmount(trip, paymentType, invoiceCurrency);
        agreed.insert(trip.id, amount);
        mismatch.tripIds.append(trip.id);
        mismatch.tripLabels.append(labelOf(trip));
        mismatch.workOrdersTotal += amount;
    }
    for (const LineItemDraft& line : lines)
        mismatch.invoiceSubtotal += netAmount(line);
    if (!differs(mismatch.invoiceSubtotal, mismatch.workOrdersTotal))
        return {};

    QHash<QString, double> invoicedById;
    bool unassigned = false;
    for (const LineItemDraft& line : lines) {
        const QString id = line.tripId.value_or(QString()).trimmed();
        // A line naming an order that isn't linked counts as unassigned too; zero amounts are
        // ignored, as they can't explain a difference.
        if (id.isEmpty() || !agreed.contains(id)) {
            if (netAmount(line) != 0)
                unassigned = true;
            continue;
        }
        invoicedById[id] += netAmount(line);
    }
    const bool single = linkedWorkOrders.size() == 1;
    for (const Trip& trip : linkedWorkOrders) {
        double invoiced = 0;
        // With one order the whole subtotal is its own, whatever the lines name.
        if (single)
            invoiced = mismatch.invoiceSubtotal;
        else if (invoicedById.contains(trip.id))
            invoiced = invoicedById.value(trip.id);
        else if (unassigned)
            continue;   // its lines may be among the unassigned ones: no claim either way
        // An order without lines, when nothing is unassigned, is compared at 0: agreed 500 is
        // reported as 500 against 0.
        if (differs(invoiced, agreed.value(trip.id)))
            mismatch.differences.append({labelOf(trip), agreed.value(trip.id), invoiced});
    }
    mismatch.hasUnassignedLines = !single && unassigned;
    return {mismatch};
}

} // namespace quorvane
