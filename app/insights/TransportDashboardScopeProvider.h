#pragma once

// The transport dashboard's one resolved view of its filters, which every statistic of that
// dashboard reads.

#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "partners/api/TransportDashboardScope.h"

namespace quorvane {

// Rebuilt when the work orders are refreshed, the dashboard filters change or the company's
// vehicle list changes; with selected customers it waits for the customer list (and fails with
// its error). The period's days are Bulgarian days (Europe/Sofia) by the account's clock.
AsyncValue<TransportDashboardScope> buildTransportDashboardScopeValue(Ref& ref);
extern const Provider<AsyncValue<TransportDashboardScope>> transportDashboardScopeProvider;

} // namespace quorvane
