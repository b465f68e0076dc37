/*
 * Turns work orders into invoice drafts and decides whether they can share one invoice.
 * prepareWorkOrdersForInvoicing drops duplicates, refuses invoiced orders, builds the drafts and
 * then compares their billing customers and currencies; the first check that fails sets the
 * problem and ends the run. Drafts are handed out only when all checks pass, and
 * invoicingProblemText words a refusal. The input is never changed, since the work is done on
 * copies.
 */
#include "work_orders/bulk/WorkOrderInvoicing.h"

#include "work_orders/records/TripDerivedValues.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace {

// The work order's own supplier price wins whenever it is set, even at 0. The pricing block is
// used only when it is absent, and without either the amount is 0.
double supplierAmount(const Trip& trip)
{
    if (trip.supplierPrice)
        return *trip.supplierPrice;
    return trip.pricingConfiguration ? trip.pricingConfiguration->supplierPrice : 0;
}

PricingConfiguration invoicePricing(const Trip& trip, double amount)
{
    // An existing block is copied, so its currency and other fields carry over; EUR applies only
    // when there is no block.
    PricingConfiguration pricing = trip.pricingConfiguration.value_or(
        PricingConfiguration{.pricingType = PricingType::rateBased, .currency = u"EUR"_qs});
    // Type, rate and total are set together so that they agree: an amount of 500 gives a rate and
    // a total of 500. With the forwarder mark cleared, workOrderExportPrice on the draft reads
    // this rate and not the supplier price.
    pricing.pricingType = PricingType::rateBased;
    pricing.ratePrice = amount;
    pricing.calculatedTotal = amount;
    pricing.isForwarder = false;
    return pricing;
}

} // namespace

TripInvoiceTarget invoiceTargetOf(const Trip& trip)
{
    return isForwardedTrip(trip) ? TripInvoiceTarget::supplier : TripInvoiceTarget::standard;
}

Trip buildInvoiceDraftFromTrip(const Trip& trip, TripInvoiceTarget target)
{
    // What is not overwritten below, such as the id and the trip number, stays that of the work
    // order.
    Trip draft = trip;
    const bool forwarded = isForwardedTrip(trip);
    // Both conditions are needed: a work order that is not forwarded is drafted the standard way
    // even if the supplier target is asked for.
    if (forwarded && target == TripInvoiceTarget::supplier) {
        // The customer id is replaced even when there is no supplier id. Keeping the old one would
        // make billingCustomerKey group the draft under the client instead of the supplier's name.
        draft.customerId = trip.supplierId;
        draft.customerName = trip.supplierName ? trip.supplierName : trip.contractorName;
        draft.paymentTermDays = trip.supplierPaymentTermDays ? trip.supplierPaymentTermDays : trip.paymentTermDays;
        draft.pricingConfiguration = invoicePricing(trip, supplierAmount(trip));
        return draft;
    }
    const double amount = forwarded ? supplierAmount(trip)
                                    : (trip.pricingConfiguration ? trip.pricingConfiguration->calculatedTotal : 0);
    // Reached when a caller asks for the standard target on a forwarded work order.
    // prepareWorkOrdersForInvoicing does not, because it takes the target from invoiceTargetOf.
    if (forwarded)
        draft.paymentTermDays = trip.clientPaymentTermDays ? trip.clientPaymentTermDays : trip.paymentTermDays;
    draft.pricingConfiguration = invoicePricing(trip, amount);
    return draft;
}

// The prefixes keep ids and names apart, so a draft with an id and one with only a name count as
// different customers. Without an id, "  Green   Van " becomes "name:green van".
QString billingCustomerKey(const Trip& draft)
{
    if (draft.customerId && !draft.customerId->trimmed().isEmpty())
        return u"id:"_qs + draft.customerId->trimmed();
    if (draft.customerName) {
        static const QRegularExpression blanks(u"\\s+"_qs);
        QString name = draft.customerName->trimmed().toLower();
        name.replace(blanks, u" "_qs);
        if (!name.isEmpty())
            return u"name:"_qs + name;
    }
    return {};
}

QString invoiceCurrencyKey(const Trip& draft)
{
    const QString code = draft.pricingConfiguration ? draft.pricingConfiguration->currency.trimmed().toUpper() : QString();
    // " eur " becomes "EUR", and a missing or blank currency counts as EUR, so it can share an
    // invoice with EUR drafts.
    return code.isEmpty() ? u"EUR"_qs : code;
}

WorkOrderInvoicingPreparation prepareWorkOrdersForInvoicing(const QList<Trip>& trips, const QSet<QString>& invoicedIds)
{
    QList<Trip> unique;
    QHash<QString, qsizetype> position;
    for (const Trip& trip : trips) {
        if (const auto at = position.constFind(trip.id); at != position.cend()) {
            // A repeated id keeps its first place but takes the later record: A, B, A2 with the id
            // of A gives A2, B.
            unique[*at] = trip;
            continue;
        }
        position.insert(trip.id, unique.size());
        unique.append(trip);
    }
    // Shared by the checks below. Each check that adds affected work orders returns at once, so
    // the next one starts with an empty list.
    WorkOrderInvoicingPreparation refused;
    if (unique.isEmpty()) {
        refused.problem = TripInvoiceSelectionIssue::empty;
        return refused;
    }
    for (const Trip& trip : unique) {
        if (invoicedIds.contains(trip.id))
            refused.affectedWorkOrders.append(trip);
    }
    if (!refused.affectedWorkOrders.isEmpty()) {
        refused.problem = TripInvoiceSelectionIssue::alreadyInvoiced;
        return refused;
    }
    QList<Trip> drafts;
    for (const Trip& trip : unique)
        drafts.append(buildInvoiceDraftFromTrip(trip, invoiceTargetOf(trip)));
    QSet<QString> keys;
    for (const Trip& draft : drafts) {
        const QString key = billingCustomerKey(draft);
        if (key.isEmpty())
            refused.affectedWorkOrders.append(draft);
        // An empty key is inserted too, but the return below comes before the keys are counted.
        keys.insert(key);
    }
    if (!refused.affectedWorkOrders.isEmpty()) {
        refused.problem = TripInvoiceSelectionIssue::missingBillingCustomer;
        return refused;
    }
    if (keys.size() > 1) {
        refused.problem = TripInvoiceSelectionIssue::mixedBillingCustomers;
        refused.affectedWorkOrders = drafts;
        return refused;
    }
    QSet<QString> currencies;
    for (const Trip& draft : drafts)
        currencies.insert(invoiceCurrencyKey(draft));
    if (currencies.size() > 1) {
        refused.problem = TripInvoiceSelectionIssue::mixedCurrencies;
        refused.affectedWorkOrders = drafts;
        refused.currencies = QStringList(currencies.cbegin(), currencies.cend());
        // A QSet has no fixed order; sorting makes the message the same each time, for example
        // "EUR, USD".
        refused.currencies.sort();
        return refused;
    }
    WorkOrderInvoicingPreparation ready;
    ready.drafts = drafts;
    return ready;
}

bool isReadyForInvoicing(const WorkOrderInvoicingPreparation& preparation)
{
    // Both parts matter: a default-constructed preparation has no problem but no drafts either,
    // and is not ready.
    return !preparation.problem && !preparation.drafts.isEmpty();
}

QString listWorkOrderNumbers(const QList<Trip>& trips)
{
    QStringList numbers;
    for (qsizetype i = 0; i < trips.size() && i < 3; ++i)
        numbers.append(trips[i].tripNumber);
    QString text = numbers.join(u", "_qs);
    // Five work orders 1 to 5 give "1, 2, 3 +2"; exactly three get no suffix.
    if (trips.size() > 3)
        text += u" +"_qs + QString::number(trips.size() - 3);
    return text;
}

QString invoicingProblemText(const WorkOrderInvoicingPreparation& preparation, Language language)
{
    const bool bg = language == Language::bulgarian;
    const QString numbers = listWorkOrderNumbers(preparation.affectedWorkOrders);
    // A preparation without a problem is treated like an empty selection and gets the general
    // message at the end.
    switch (preparation.problem.value_or(TripInvoiceSelectionIssue::empty)) {
    case TripInvoiceSelectionIssue::alreadyInvoiced:
        return bg ? u"Вече фактурирани: %1. Премахнете ги от избора."_qs.arg(numbers)
                  : u"Already invoiced: %1. Remove them from the selection."_qs.arg(numbers);
    case TripInvoiceSelectionIssue::missingBillingCustomer:
        return bg ? u"Липсва клиент за фактуриране при: %1. Добавете клиент преди фактуриране."_qs.arg(numbers)
                  : u"No billing customer is set for: %1. Add one before invoicing."_qs.arg(numbers);
    case TripInvoiceSelectionIssue::mixedBillingCustomers:
        return bg ? u"Избраните заявки са за различни клиенти. Създайте отделна фактура за всеки клиент."_qs
                  : u"The selected work orders have different billing customers. Create one invoice per customer."_qs;
    case TripInvoiceSelectionIssue::mixedCurrencies: {
        const QString list = preparation.currencies.join(u", "_qs);
        return bg ? u"Избраните заявки са в различни валути (%1). Създайте отделна фактура за всяка валута."_qs.arg(list)
                  : u"The selected work orders use different currencies (%1). Create one invoice per currency."_qs.arg(list);
    }
    case TripInvoiceSelectionIssue::empty:
        break;
    }
    return bg ? u"Избраните заявки не можаха да бъдат подготвени за фактуриране. Опитайте отново."_qs
              : u"The selected work orders could not be prepared for invoicing. Please try again."_qs;
}

} // namespace quorvane
