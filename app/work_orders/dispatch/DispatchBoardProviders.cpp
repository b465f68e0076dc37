#include "work_orders/dispatch/DispatchBoardProviders.h"

#include "domain/fleet/FleetLiveLists.h"
#include "work_orders/lists/DispatchWindowProviders.h"

namespace quorvane {

const Provider<DispatchBoardModel> dispatchBoardModelProvider{"dispatchBoardModel", ProviderScope::account, [](Ref& ref) {
    const DispatchBoardView& view = ref.watch(dispatchBoardViewProvider);
    const DispatchWindowTrips& window = ref.watch(dispatchWindowTripsProvider);
    // The fleet's trucks give the rows a work order can be dropped onto before any is booked.
    const QList<Truck>* fleet = ref.watch(fleetTrucksStreamProvider).valueOrNull();
    static const QList<Trip> none;
    static const QList<Truck> noTrucks;
    return filterDispatchBoard(buildDispatchBoard(view, window.trips ? *window.trips : none, fleet ? *fleet : noTrucks), view.search);
}};

} // namespace quorvane
