/*
 * Loads the trips of the days the dispatch board shows and turns each load into the state the
 * board draws. The board's view, the storage scope and the company form a key, and the key picks
 * one load from the fetch family. The trips provider watches that load and falls back on a
 * remembered list while there is no value. That memory is one mutable slot per account, written
 * only when a load has a value.
 */
#include "work_orders/lists/DispatchWindowProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/util/DateRangePresets.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/views/DispatchBoardView.h"

#include <QHash>

#include <chrono>

namespace quorvane {

namespace {

// The last loaded list of each window key, so that a reload shows what was there before.
struct DispatchWindowMemory {
    // None until a load has succeeded, and then unequal to any real key. A load of another window
    // overwrites the slot.
    std::optional<DispatchWindowKey> key;
    QList<Trip> trips;
};

const Provider<DispatchWindowMemory> dispatchWindowMemoryProvider{"dispatchWindowMemory", ProviderScope::account,
    [](Ref&) { return DispatchWindowMemory{}; }};

} // namespace

size_t qHash(const DispatchWindowKey& key, size_t seed)
{
    // Covers the same four fields as the defaulted equality. The has_value flag lets a missing
    // company and an empty one hash differently, as they also compare unequal.
    return qHashMulti(seed, key.companyId.value_or(QString()), key.companyId.has_value(), key.end.microsSinceEpoch(),
        key.scopeKey, key.start.microsSinceEpoch());
}

const Provider<DispatchWindowKey> dispatchWindowKeyProvider{"dispatchWindowKey", ProviderScope::account, [](Ref& ref) {
    const DispatchBoardView& view = ref.watch(dispatchBoardViewProvider);
    DispatchWindowKey key;
    key.start = localMidnight(view.firstDay);
    // The end is exclusive: seven days from 3 March end at midnight on 10 March. Days are added to
    // the date, not hours to the instant, so a clock change inside the window does not shift the
    // end.
    key.end = localMidnight(view.firstDay.addDays(view.days));
    key.scopeKey = ref.watch(storageScopeKeyProvider);
    // The profile's company only: other changes of the profile keep the window.
    const std::optional<QString>& company = ref.watch(profileCompanyIdProvider);
    if (company && !company->isEmpty())
        key.companyId = *company;
    return key;
}};

const FutureProviderFamily<QList<Trip>, DispatchWindowKey> dispatchWindowFetchProvider{"dispatchWindowFetch",
    ProviderScope::account,
    [](Ref ref, const DispatchWindowKey& key) -> QCoro::Task<QList<Trip>> {
        // The value is not used; watching it is what ties this load to a refresh of the trips.
        ref.watch(tripsRefreshProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        ref.startTimer(std::chrono::seconds(300), [ref]() mutable { ref.invalidateSelf(); });
        if (!key.companyId)
            co_return QList<Trip>{};
        // The repository reads the calendar dates of the bounds: local midnights carry the days.
        co_return co_await repository.fetchDispatchWindow(*key.companyId, key.start, key.end);
    },
    Retention::keepFor(std::chrono::seconds(120))};

const Provider<DispatchWindowTrips> dispatchWindowTripsProvider{"dispatchWindowTrips", ProviderScope::account,
    [](Ref& ref) {
        DispatchWindowTrips state;
        state.key = ref.watch(dispatchWindowKeyProvider);
        const AsyncValue<QList<Trip>>& load = ref.watch(dispatchWindowFetchProvider(state.key));
        // A reference to the stored memory, so what is assigned below is still there at the next
        // run.
        DispatchWindowMemory& memory = ref.read(dispatchWindowMemoryProvider);
        if (const QList<Trip>* trips = load.valueOrNull()) {
            memory.key = state.key;
            memory.trips = *trips;
            state.trips = *trips;
            return state;
        }
        state.loading = load.isLoading();
        state.error = load.error();
        // The remembered list is used for its own window only; otherwise trips of other days would
        // appear under the new dates while these load.
        if (memory.key == state.key)
            state.trips = memory.trips;
        return state;
    }};

void refreshDispatchWindow(ProviderContainer& container)
{
    const DispatchWindowTrips& state = container.read(dispatchWindowTripsProvider);
    if (state.loading)
        return;
    // Cleared before the invalidation, so that the new load is not answered from the repository's
    // old data.
    container.read(tripsRepositoryProvider).clearDispatchWindowCache();
    container.invalidate(dispatchWindowFetchProvider(state.key));
}

} // namespace quorvane
