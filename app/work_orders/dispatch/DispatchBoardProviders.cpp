#include "work_orders/dispatch/DispatchBoardProviders.h"

#include "work_orders/lists/DispatchWindowProviders.h"

namespace quorvane {

const Provider<DispatchBoardModel> dispatchBoardModelProvider{"dispatchBoardModel", ProviderScope::account, [](Ref& ref) {
    const DispatchBoardView& view = ref.watch(dispatchBoardViewProvider);
    const DispatchWindowTrips& window = ref.watch(dispatchWindowTripsProvider);
    static const QList<Trip> none;
    return filterDispatchBoard(buildDispatchBoard(view, window.trips ? *window.trips : none), view.search);
}};

} // namespace quorvane
