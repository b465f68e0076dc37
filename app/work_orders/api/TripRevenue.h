#pragma once

// A work order's revenue as other areas count it (the finance figures share it by truck, the
// transport reports by order), its carrier cost, its status and whether it is forwarded.

#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QStringView>

namespace quorvane {

// The order's revenue (else its pricing total, else its carrier cost) in `targetCurrency`, through
// the fixed euro rates; 0 when nothing positive is there.
double tripRevenueInCurrency(const Trip& trip, QStringView targetCurrency);
bool isTripCancelled(const Trip& trip);
// Letter case is ignored, blanks and "-" count as "_"; anything unknown reads as active.
TripStatusEnum parseTripStatus(QStringView text);
// Its own flag or its pricing block's is set.
bool isForwardedTrip(const Trip& trip);
// The carrier price (its own, else the pricing block's, else the block's total), in the order's currency.
double tripCarrierCost(const Trip& trip);

} // namespace quorvane
