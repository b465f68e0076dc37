#pragma once

// The figures the transport hub shows for a period: the finance work orders whose first loading
// day lies in it and the revenue per fleet truck, in the company's reporting currency.

#include "core/models/DateTimeRange.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/PeriodWorkOrder.h"
#include "work_orders/api/TripsRepositoryTypes.h"
#include "work_orders/lists/TransportPeriodRules.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace quorvane {

// The period's work orders by their first stop time (creation without stops), cancelled ones left
// out; read over the whole months around the period.
extern const FutureProviderFamily<QList<Trip>, DateTimeRange> periodWorkOrdersProvider;
// The same work orders read afresh, page by page in id order, each made into what `digest` keeps
// of it as its page is decoded (its loading and unloading stops kept whole from the read's start
// on); `ref` then depends on what the provider depends on. Call it before the load function's
// first wait.
QCoro::Task<std::vector<QList<PeriodWorkOrder>>> readPeriodWorkOrderPages(Ref ref, DateTimeRange range,
    std::function<PeriodWorkOrder(const Trip&, Instant stopsFrom)> digest);
// The period's work orders that `keep` leaves of them, read afresh.
QCoro::Task<QList<Trip>> readPeriodWorkOrdersKept(ProviderContainer& account, DateTimeRange range, TripPageFilter keep);

// The rows of the finance order-status view whose first loading day is on or after the range
// start's day and before the day after its end's day.
extern const FutureProviderFamily<QList<Trip>, DateTimeRange> financeWorkOrdersProvider;

// Revenue per fleet truck for the range: the company's loaded work orders over the finance rows,
// those on a truck outside the fleet read in full so that their plate can find a fleet truck.
extern const FutureProviderFamily<QList<TruckPeriodRevenue>, DateTimeRange> truckRevenueForPeriodProvider;

// The hub's first period: the current month up to today (local midnights of Bulgarian days).
DateTimeRange initialTransportHubRange(Instant now);
// The same start; as end, local midnight of the last day of the end's month.
DateTimeRange extendToMonthEnd(const DateTimeRange& range);
// The range the revenue per truck covers: the whole month for the current-month preset, so that
// loadings still ahead this month count; the range itself otherwise.
DateTimeRange transportRevenueRange(const DateTimeRange& range, DateRangePreset preset);

} // namespace quorvane
