/*
 * Works out the status, dates, money, party names and search text of a work order from its stored
 * fields, without changing the order. The order's own fields are generally asked first, then its
 * pricing block, then a fixed fallback. The money functions build on pricingEffectiveTotal, which
 * reads a block by its forwarder flag first and its pricing type second. setPricingForwarderMode
 * is the one function here that changes its argument.
 */
#include "work_orders/records/TripDerivedValues.h"

#include "core/enums/EnumSupport.h"
#include "core/util/CurrencyConversion.h"
#include "domain/gps/TripGpsActualsRules.h"

namespace quorvane {

TripStatusEnum parseTripStatus(QStringView text)
{
    return EnumReader<TripStatusEnum>::read(text);
}

TripStatusEnum tripStatusEnum(const Trip& trip)
{
    return parseTripStatus(trip.status);
}

bool isTripCompleted(const Trip& trip)
{
    return tripStatusEnum(trip) == TripStatusEnum::completed;
}

bool isTripCancelled(const Trip& trip)
{
    return tripStatusEnum(trip) == TripStatusEnum::cancelled;
}

bool isForwardedTrip(const Trip& trip)
{
    return trip.isForwarder || (trip.pricingConfiguration && trip.pricingConfiguration->isForwarder);
}

Instant tripStartDate(const Trip& trip)
{
    return tripEarliestActivityTime(trip);
}

Instant tripEndDate(const Trip& trip)
{
    if (trip.estimatedCompletion)
        return *trip.estimatedCompletion;
    if (trip.activities.isEmpty())
        return trip.updatedAt;
    // Seeded from the first stop, which is why the empty list is handled before. Stops need not be
    // in time order: with slot ends of 10:00 and 09:00 and a third stop at 11:30 without a slot,
    // the result is 11:30.
    Instant latest = trip.activities.first().slotEndTime.value_or(trip.activities.first().dateTime);
    for (const TripActivity& stop : trip.activities) {
        const Instant end = stop.slotEndTime.value_or(stop.dateTime);
        if (end > latest)
            latest = end;
    }
    return latest;
}

Instant tripEarliestActivityTime(const Trip& trip)
{
    if (trip.activities.isEmpty())
        return trip.createdAt;
    Instant earliest = trip.activities.first().dateTime;
    for (const TripActivity& stop : trip.activities) {
        if (stop.dateTime < earliest)
            earliest = stop.dateTime;
    }
    return earliest;
}

double pricingEffectiveTotal(const PricingConfiguration& pricing)
{
    // The forwarder flag is tested before the pricing type, so a forwarded block with kilometre
    // figures still yields its supplier price.
    if (pricing.isForwarder)
        return pricing.supplierPrice;
    if (pricing.pricingType == PricingType::kilometerBased)
        return pricing.totalKilometers * pricing.pricePerKilometer;
    return pricing.ratePrice;
}

PricingConfiguration pricingRecalculated(const PricingConfiguration& pricing)
{
    PricingConfiguration out = pricing;
    out.calculatedTotal = pricingEffectiveTotal(pricing);
    // Can be negative: a supplier price of 700 against a carrier price of 900 gives -200.
    out.profit = pricing.isForwarder ? pricing.supplierPrice - pricing.clientPrice : 0.0;
    return out;
}

void setPricingForwarderMode(PricingConfiguration& pricing, bool forwarder)
{
    if (pricing.isForwarder == forwarder)
        return;
    // Taken before any field changes, because the total depends on the flag and the type
    // overwritten below. An own block of 100 km at 1.5 has 150 here, which becomes the supplier
    // price; switching back makes 150 the fixed rate.
    const double previousTotal = pricingEffectiveTotal(pricing);
    pricing.pricingType = PricingType::rateBased;
    pricing.isForwarder = forwarder;
    pricing.clientPrice = 0;
    pricing.profit = 0;
    if (forwarder) {
        pricing.supplierPrice = previousTotal;
    } else {
        pricing.ratePrice = previousTotal;
        pricing.supplierOrderNumber.reset();
        pricing.supplierPrice = 0;
    }
    // Until this step calculatedTotal still belongs to the former mode.
    pricing = pricingRecalculated(pricing);
}

double computeTripRevenue(bool isForwarder, const std::optional<PricingConfiguration>& pricing,
    std::optional<double> supplierPrice)
{
    if (isForwarder || (pricing && pricing->isForwarder)) {
        // The order's own supplier price wins whenever it is present, even as 0; the block's is
        // read only when it is missing.
        if (supplierPrice)
            return *supplierPrice;
        return pricing ? pricing->supplierPrice : 0.0;
    }
    return pricing ? pricingEffectiveTotal(*pricing) : 0.0;
}

double tripRevenue(const Trip& trip)
{
    return computeTripRevenue(trip.isForwarder, trip.pricingConfiguration, trip.supplierPrice);
}

double tripCarrierCost(const Trip& trip)
{
    // A carrier price on the order itself counts even as 0, whereas a 0 in the pricing block below
    // is taken as not given.
    if (trip.clientPrice)
        return *trip.clientPrice;
    if (!trip.pricingConfiguration)
        return 0.0;
    // A pricing block without a carrier price still says what the transport costs.
    const PricingConfiguration& pricing = *trip.pricingConfiguration;
    if (pricing.clientPrice != 0)
        return pricing.clientPrice;
    return pricingEffectiveTotal(pricing);
}

double tripProfit(const Trip& trip)
{
    if (trip.forwarderProfit)
        return *trip.forwarderProfit;
    // The block's profit is used as stored, so whoever changes its prices has to run
    // pricingRecalculated for this to follow.
    if (trip.pricingConfiguration)
        return trip.pricingConfiguration->profit;
    // Reached without a pricing block, so the cost is 0 here unless the order has its own carrier
    // price, which has already been looked at inside tripCarrierCost.
    return trip.supplierPrice.value_or(0.0) - tripCarrierCost(trip);
}

double tripRevenueInCurrency(const Trip& trip, QStringView targetCurrency)
{
    const auto& pricing = trip.pricingConfiguration;
    const QString source = pricing && !pricing->currency.trimmed().isEmpty() ? pricing->currency : u"EUR"_qs;
    double amount = 0;
    if (isForwardedTrip(trip)) {
        amount = trip.supplierPrice ? *trip.supplierPrice : (pricing ? pricing->supplierPrice : 0.0);
        // Written as a negated comparison so that NaN is discarded together with zero and negative
        // amounts.
        if (!(amount > 0))
            amount = 0;
    }
    // Each fallback runs only while nothing positive has been found: supplier price, then the
    // block's total, then the carrier cost. A forwarded order with a supplier price of 0 and a
    // carrier price of 700 therefore yields 700.
    if (!(amount > 0) && pricing && pricingEffectiveTotal(*pricing) > 0)
        amount = pricingEffectiveTotal(*pricing);
    if (!(amount > 0) && tripCarrierCost(trip) > 0)
        amount = tripCarrierCost(trip);
    return amount > 0 ? convertCurrency(source, targetCurrency, amount) : 0.0;
}

QString firstNonBlankText(const QList<std::optional<QString>>& texts)
{
    for (const auto& text : texts) {
        const QString trimmed = text.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return u"-"_qs;
}

TripCounterpartyLabels buildCounterpartyLabels(const std::optional<QString>& customerName, bool isForwarder,
    const std::optional<QString>& contractorName, const std::optional<QString>& fallback,
    const std::optional<QString>& supplierName)
{
    // A forwarded order leads with the supplier, or the contractor when no supplier is named, and
    // puts the customer second. An own order leads with the customer, and the contractor is not
    // used.
    if (isForwarder)
        return {firstNonBlankText({supplierName, contractorName}), firstNonBlankText({customerName})};
    return {firstNonBlankText({customerName}), firstNonBlankText({fallback})};
}

TripCounterpartyLabels tripCounterpartyNames(const Trip& trip, const std::optional<QString>& fallback)
{
    return buildCounterpartyLabels(trip.customerName, isForwardedTrip(trip), trip.contractorName, fallback,
        trip.supplierName);
}

double tripPlannedDistanceKm(const Trip& trip)
{
    return plannedDistanceKm(trip);
}

bool isLoadingStop(const TripActivity& stop)
{
    return stop.type == TripActivityType::loading;
}

bool isUnloadingStop(const TripActivity& stop)
{
    return stop.type == TripActivityType::unloading;
}

QString stopSearchText(const TripActivity& stop)
{
    QString text = stop.address + u' ' + enumName(stop.type);
    if (stop.companyName)
        text += u' ' + *stop.companyName;
    return text;
}

} // namespace quorvane
