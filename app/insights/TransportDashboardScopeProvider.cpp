#include "insights/TransportDashboardScopeProvider.h"

#include "core/util/SofiaTime.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/home/HomeDashboardProviders.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QTimeZone>

namespace quorvane {

AsyncValue<TransportDashboardScope> buildTransportDashboardScopeValue(Ref& ref)
{
    using Value = AsyncValue<TransportDashboardScope>;
    ref.watch(tripsRefreshProvider);
    DashboardFiltersNotifier& filters = ref.watch(dashboardFiltersProvider);
    TrucksNotifier& trucks = ref.watch(trucksNotifierProvider);
    // The two holders change in place: either change builds the scope again.
    Ref self = ref;
    const QMetaObject::Connection filtersChanged =
        QObject::connect(&filters, &DashboardFiltersNotifier::stateChanged, [self]() mutable { self.invalidateSelf(); });
    const QMetaObject::Connection trucksChanged =
        QObject::connect(&trucks, &TrucksNotifier::stateChanged, [self]() mutable { self.invalidateSelf(); });
    ref.onDispose([filtersChanged, trucksChanged] {
        QObject::disconnect(filtersChanged);
        QObject::disconnect(trucksChanged);
    });

    const DashboardFilters state = filters.state();
    std::optional<QList<Customer>> customers;
    if (!state.customerIds.isEmpty()) {
        const AsyncValue<QList<Customer>>& list = ref.watch(customersListProvider);
        if (list.hasError())
            return Value::failure(list.error());
        if (!list.hasValue())
            return Value::loading();
        customers = list.value();
    }
    // The dashboard's days are Bulgarian days, whatever zone the machine is set to.
    ensureTimeZonesInitialized();
    return Value::data(buildTransportDashboardScope(state, trucks.trucks(), customers, ref.clock().now(),
                                                    QTimeZone(QByteArrayLiteral("Europe/Sofia"))));
}

} // namespace quorvane

namespace quorvane {

const Provider<AsyncValue<TransportDashboardScope>> transportDashboardScopeProvider{"transportDashboardScope",
    ProviderScope::account, buildTransportDashboardScopeValue, Retention::keepFor(std::chrono::seconds(60))};

} // namespace quorvane
