#pragma once

// The work orders the editor benchmarks link to a large invoice: `count` of them, "trip-<i>"
// numbered "T-<i>", each with the default pricing at a rate of 500 + i.

#include "finance/editor/InvoiceEditorFields.h"

#include <QString>

namespace quorvane::testing {

inline void fillPricedWorkOrders(InvoiceEditorFields& form, int count)
{
    for (int i = 0; i < count; ++i) {
        Trip trip;
        trip.id = QStringLiteral("trip-") + QString::number(i);
        trip.tripNumber = QStringLiteral("T-") + QString::number(i);
        PricingConfiguration pricing = PricingConfiguration::jsonDefaults();
        pricing.ratePrice = 500 + i;
        trip.pricingConfiguration = pricing;
        form.selectedTrips.append(trip);
    }
}

} // namespace quorvane::testing
