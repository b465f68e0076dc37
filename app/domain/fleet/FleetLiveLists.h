#pragma once

// The live lists of the company's vehicles that every fleet screen, picker and dialog watches.
// Each reads once and again on every realtime change of `trucks` (the trailer list only on
// changes of trailer rows); a failed first read shows an empty list, a failed re-read keeps the
// last one. They stay 120 s after their last listener, so dialogs that open and close in quick
// succession reuse the list and its subscription; they end with the account.

#include "core/runtime/FutureProvider.h"
#include "domain/catalogue/FleetRecords.h"

namespace quorvane {

struct Truck;

inline constexpr std::chrono::milliseconds kFleetListKeepAlive{120000};

AsyncValue<QList<Truck>> startFleetVehiclesList(Ref& ref);
AsyncValue<QList<Truck>> startFleetTrailersList(Ref& ref);

// Every vehicle, trucks and trailers, newest first, each truck with its trailer's plate.
extern const Provider<AsyncValue<QList<Truck>>> fleetTrucksStreamProvider;

// The trailers, newest first.
extern const Provider<AsyncValue<QList<Truck>>> fleetTrailersStreamProvider;

} // namespace quorvane
