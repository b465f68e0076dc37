#pragma once

// A work order's revenue as other areas count it (the finance figures share it by truck), and
// whether it is cancelled.

#include "domain/catalogue/WorkOrderRecords.h"

#include <QStringView>

namespace quorvane {

// The order's revenue (else its pricing total, else its carrier cost) in `targetCurrency`, through
// the fixed euro rates; 0 when nothing positive is there.
double tripRevenueInCurrency(const Trip& trip, QStringView targetCurrency);
bool isTripCancelled(const Trip& trip);

} // namespace quorvane
