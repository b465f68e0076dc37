#pragma once

// What every feature derives from a work order: status, start and end, money, party names,
// distance and the route line to draw. Pure functions with fixed fallbacks; none of them fails.
//
// A work order is forwarded when its own flag or its pricing block's flag is set. Money is in the
// work order's currency (the pricing block's, "EUR" without one), except tripRevenueInCurrency.

#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripRevenue.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct TripCounterpartyLabels {
    QString primaryName;
    QString secondaryName;
    friend bool operator==(const TripCounterpartyLabels&, const TripCounterpartyLabels&) = default;
};

TripStatusEnum tripStatusEnum(const Trip& trip);
bool isTripCompleted(const Trip& trip);

// The earliest stop time, or the creation time without stops.
Instant tripStartDate(const Trip& trip);
// estimatedCompletion; else the last stop end (its slot end, else its time); else updatedAt.
Instant tripEndDate(const Trip& trip);
// The earliest stop time (the first of equal ones), or the creation time without stops.
Instant tripEarliestActivityTime(const Trip& trip);

// The supplier price of a forwarded block, the kilometre price of a kilometre block, else the rate.
double pricingEffectiveTotal(const PricingConfiguration& pricing);
// A copy with calculatedTotal and profit worked out again: a forwarded block earns its supplier
// price less the carrier's; an own one its kilometre or rate price, with no profit of its own.
PricingConfiguration pricingRecalculated(const PricingConfiguration& pricing);
// Switches the block between an own and a forwarded order (nothing when it is one already), as a
// rate-based block with no carrier price or profit of its own: the price it had becomes the
// supplier price of a forwarded order, or the fixed rate of an own one (which loses the supplier's
// order number and price). Recalculated afterwards.
void setPricingForwarderMode(PricingConfiguration& pricing, bool forwarder);
double computeTripRevenue(bool isForwarder, const std::optional<PricingConfiguration>& pricing,
    std::optional<double> supplierPrice);
double tripRevenue(const Trip& trip);
double tripProfit(const Trip& trip);

// The first entry that is not blank once trimmed, trimmed; "-" when there is none.
QString firstNonBlankText(const QList<std::optional<QString>>& texts);
TripCounterpartyLabels buildCounterpartyLabels(const std::optional<QString>& customerName, bool isForwarder,
    const std::optional<QString>& contractorName, const std::optional<QString>& fallback,
    const std::optional<QString>& supplierName);
TripCounterpartyLabels tripCounterpartyNames(const Trip& trip, const std::optional<QString>& fallback = std::nullopt);

// totalDistance, else the sum of the stops' legs, in kilometres; 0 for nothing positive.
double tripPlannedDistanceKm(const Trip& trip);

bool isLoadingStop(const TripActivity& stop);
bool isUnloadingStop(const TripActivity& stop);
// "<address> <type>[ <company>]", what a list search matches a stop by.
QString stopSearchText(const TripActivity& stop);

} // namespace quorvane
