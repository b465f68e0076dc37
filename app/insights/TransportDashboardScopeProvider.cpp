/*
 * Turns the dashboard's filters, the truck list and the current time into one account-wide scope
 * value. With no customer chosen the scope is built at once. Otherwise the chosen ids go through a
 * cached asynchronous lookup, which adds customers matched by name, and its loading or error state
 * becomes the state of the scope. A work order refresh, a filter change or a truck change starts
 * the build again.
 */
#include "insights/TransportDashboardScopeProvider.h"

#include "core/util/SofiaTime.h"
#include "core/runtime/FutureProvider.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/home/HomeDashboardProviders.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace quorvane {

namespace {

// The chosen customers (their ids sorted, joined by commas) and the customers of the same company
// names, which the scope counts with them (expandDashboardCustomerSelection): read by the ids and
// the names' keys, again as the work orders refresh.
const FutureProviderFamily<QList<Customer>, QString> dashboardChosenCustomersProvider{"dashboardChosenCustomers",
    ProviderScope::account,
    [](Ref ref, const QString& joinedIds) -> QCoro::Task<QList<Customer>> {
        ref.watch(tripsRefreshProvider);
        CustomersRepository& repository = ref.watch(customersRepositoryProvider);
        QCoro::Task<QList<Customer>> reading = repository.customersByIds(joinedIds.split(u',', Qt::SkipEmptyParts));
        QList<Customer> chosen = co_await std::move(reading);
        CustomerMatchKeys keys;
        for (const Customer& customer : chosen)
            keys.names.append(customer.name);
        QCoro::Task<QList<Customer>> matching = repository.matchCandidates(keys);
        // The candidates can include customers already chosen, so ids decide what is added: with 7
        // chosen and candidates 7 and 9, the result is 7, 9. The chosen ones stay first.
        for (Customer& customer : co_await std::move(matching)) {
            if (std::none_of(chosen.cbegin(), chosen.cend(), [&](const Customer& c) { return c.id == customer.id; }))
                chosen.append(std::move(customer));
        }
        co_return chosen;
    },
    Retention::keepFor(std::chrono::seconds(60))};

} // namespace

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
    // Each build makes its own pair of connections, and their lambdas hold a copy of the ref.
    // Without this, connections of earlier builds would stay and keep invalidating.
    ref.onDispose([filtersChanged, trucksChanged] {
        QObject::disconnect(filtersChanged);
        QObject::disconnect(trucksChanged);
    });

    const DashboardFilters state = filters.state();
    // Stays unset when no customer is chosen, which differs from an empty list: ids were chosen
    // but no customer was found.
    std::optional<QList<Customer>> customers;
    if (!state.customerIds.isEmpty()) {
        QStringList ids(state.customerIds.cbegin(), state.customerIds.cend());
        // The joined string is the lookup's key, so sorting lets the same selection share one
        // cached entry: b,a and a,b both read "a,b".
        ids.sort();
        const AsyncValue<QList<Customer>>& list = ref.watch(dashboardChosenCustomersProvider(ids.join(u',')));
        // Tested before the value, so a list that carries an error fails the scope even if it also
        // holds customers.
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
