#pragma once

// The change counters of the shared entities: list providers watch them to read again after a
// change saved here.

#include "core/runtime/ProviderContainer.h"

namespace quorvane {

// Counts saved changes of work orders (and of the records that show on their screens); list
// providers watch it to reload.
extern const Provider<qint64> tripsRevisionProvider;
// Counts maintenance changes saved through the repository.
extern const Provider<qint64> maintenanceRevisionProvider;
// Counts customers created or changed through the customer actions; the customer count watches it.
extern const Provider<qint64> customersRevisionProvider;
// Counts changes of the worker links of tachograph imports; a payroll period being calculated from
// the tachograph asks for a new calculation when it rises.
extern const Provider<qint64> tachoLinkRevisionProvider;

inline void bumpRevision(ProviderContainer& container, const Provider<qint64>& revision)
{
    container.set(revision, container.read(revision) + 1);
}

// Adds one to tripsRevisionProvider, so that work-order lists and dashboards read again. `ref` is
// what a screen holds (the signed-in account's container) or what a provider has (its Ref, or the
// container it lives in); a reference outside the account fails with ArgumentError
// "Invalid argument (ref): unsupported reference type" and counts nothing.
void bumpTripsRevision(ProviderContainer& ref);
void bumpTripsRevision(Ref& ref);

// Counts changes of work orders made here (saves from the editor, routes published and orders
// sent to the driver, refreshes of the active work orders' GPS, every invalidation of the
// account's work orders): the providers of active work orders watch it to load again.
extern const Provider<qint64> workOrderChangeCounterProvider;
inline void bumpRefreshCounter(ProviderContainer& container)
{
    bumpRevision(container, workOrderChangeCounterProvider);
}

} // namespace quorvane
