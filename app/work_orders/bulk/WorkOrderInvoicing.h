#pragma once

// Turning work orders into invoice drafts and checking that a set of them can go on one invoice:
// none invoiced yet, one billing customer, one currency; with the message for each refusal.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

struct WorkOrderInvoicingPreparation {
    QList<Trip> drafts;
    std::optional<TripInvoiceSelectionIssue> problem;
    QList<Trip> affectedWorkOrders;
    // Only for mixedCurrencies, sorted.
    QStringList currencies;
};

// A copy of the work order set for invoicing: the party to bill, its payment term, and a
// rate-based pricing of the amount to invoice.
Trip buildInvoiceDraftFromTrip(const Trip& trip, TripInvoiceTarget target = TripInvoiceTarget::standard);
// Supplier for forwarded work orders, standard for the others.
TripInvoiceTarget invoiceTargetOf(const Trip& trip);
// "id:<id>", else "name:<name lower-cased, blanks folded>", else "".
QString billingCustomerKey(const Trip& draft);
QString invoiceCurrencyKey(const Trip& draft);
WorkOrderInvoicingPreparation prepareWorkOrdersForInvoicing(const QList<Trip>& trips, const QSet<QString>& invoicedIds);
bool isReadyForInvoicing(const WorkOrderInvoicingPreparation& preparation);
// The first three numbers, then " +<others>".
QString listWorkOrderNumbers(const QList<Trip>& trips);
// The message of a preparation that is not ready.
QString invoicingProblemText(const WorkOrderInvoicingPreparation& preparation, Language language);

} // namespace quorvane
