#pragma once

// The transport report's reads over the signed-in account: the work orders whose report date can
// fall in the period (a bounded read, never the whole list), the finance ledger and the operating
// expenses of the period, the excluded invoices of the period in the truck's scope, the GPS
// results of the trip tracks and the saved diesel prices. Each read is made when the assembly
// asks for it.

#include "gps/api/ReportDieselPrices.h"
#include "insights/reports/TransportReportAssembly.h"

#include <memory>

namespace quorvane {

class FinanceReportEntry;
class ProviderContainer;

// `finance` scopes the excluded invoices to a truck; both must outlive the sources. Without
// `dieselPrices` no fuel cost is estimated.
std::unique_ptr<TransportReportSources> makeAccountTransportReportSources(ProviderContainer& account,
    const FinanceReportEntry& finance, ReportPeriod period, QString reportingCurrency,
    std::shared_ptr<ReportDieselPrices> dieselPrices = nullptr);

// The work orders of `trips` whose report date lies in `period` widened by a day each side (the
// stop times' zones); the assembly applies the exact rule.
QList<Trip> workOrdersNearPeriod(QList<Trip> trips, const ReportPeriod& period);

} // namespace quorvane
