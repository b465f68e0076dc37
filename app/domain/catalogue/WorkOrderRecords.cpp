/*
 * Instantiates the record code of the twelve types that the header declares extern, and works out
 * prices. A record added to one list belongs in the other too.
 */
#include "domain/catalogue/WorkOrderRecords.h"

QUORVANE_RECORD_INSTANTIATE(quorvane::RouteManipulationPoint)
QUORVANE_RECORD_INSTANTIATE(quorvane::TripActivity)
QUORVANE_RECORD_INSTANTIATE(quorvane::Goods)
QUORVANE_RECORD_INSTANTIATE(quorvane::PricingConfiguration)
QUORVANE_RECORD_INSTANTIATE(quorvane::TripArrivalGeofenceSettings)
QUORVANE_RECORD_INSTANTIATE(quorvane::TripPredictiveEtaSettings)
QUORVANE_RECORD_INSTANTIATE(quorvane::Trip)
QUORVANE_RECORD_INSTANTIATE(quorvane::TripCustomAttachment)
QUORVANE_RECORD_INSTANTIATE(quorvane::RoutePriceHistoryEntry)
QUORVANE_RECORD_INSTANTIATE(quorvane::CommentTemplate)
QUORVANE_RECORD_INSTANTIATE(quorvane::TripTableState)
QUORVANE_RECORD_INSTANTIATE(quorvane::TripGpsPoint)

namespace quorvane {

double PricingConfiguration::effectiveTotal() const
{
    // Tested first, so a forwarder order ignores pricingType.
    if (isForwarder)
        return supplierPrice;
    // 500 km at 1.20 give 600.
    return pricingType == PricingType::kilometerBased ? totalKilometers * pricePerKilometer : ratePrice;
}

PricingConfiguration PricingConfiguration::recalculated() const
{
    PricingConfiguration next = *this;
    next.calculatedTotal = effectiveTotal();
    // Selling at 1200 and buying at 1000 gives 200; a loss is negative. Other orders get 0, which
    // clears an earlier profit.
    next.profit = isForwarder ? supplierPrice - clientPrice : 0.0;
    return next;
}

} // namespace quorvane
