#pragma once

// What the Finance tab of the dashboards area reads of finance: the figures of a period (of one
// truck when given) and their refresh. The finance module implements it over its providers.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/MeetingPoint.h"
#include "finance/api/FinanceFigures.h"

#include <memory>

namespace quorvane {

class FinanceDashboardSources {
public:
    virtual ~FinanceDashboardSources() = default;
    // The summary: revenue, expenses, VAT, what is open, the months.
    virtual const FutureProviderFamily<FinanceSummary, FinanceScope>& summary() const = 0;
    // The period's work orders invoiced and not.
    virtual const FutureProviderFamily<TripInvoicingSummary, FinanceScope>& invoicingCoverage() const = 0;
    // The expenses per supplier, largest first.
    virtual const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope>& vendorExpenses() const = 0;
    // The revenue per customer, largest first.
    virtual const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope>& customerRevenue() const = 0;
    // The revenue and expenses per truck, the most profitable first.
    virtual const FutureProviderFamily<QList<TruckFinance>, FinanceScope>& truckFinance() const = 0;
    // The revenue and expenses by line type.
    virtual const FutureProviderFamily<FinanceTypeBreakdown, FinanceScope>& typeBreakdown() const = 0;
    // The fuel bought per truck.
    virtual const FutureProviderFamily<QList<TruckFuelExpenditure>, FinanceScope>& fuelByTruck() const = 0;
    // The work orders not yet invoiced by how long ago they were loaded.
    virtual const FutureProviderFamily<UninvoicedTripAging, FinanceScope>& uninvoicedAging() const = 0;
    // Every figure read afresh when next shown.
    virtual void refresh(ProviderContainer& account) const = 0;
};

inline const RequiredPoint<FinanceDashboardSources> financeDashboardSourcesPoint{"financeDashboardSources"};

// The sources over the finance figure providers.
std::unique_ptr<FinanceDashboardSources> makeFinanceDashboardSources();

} // namespace quorvane
