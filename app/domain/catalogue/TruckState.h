#pragma once

// The state of the controller of one truck.

#include "core/models/StateUnion.h"
#include "domain/catalogue/FleetRecords.h"

#include <QString>

#include <variant>

namespace quorvane {

// A loaded truck, or why there is none.
struct TruckStateInitial { QUORVANE_UNION_CASE(TruckStateInitial, TruckState, initial) };
struct TruckStateLoading { QUORVANE_UNION_CASE(TruckStateLoading, TruckState, loading) };
struct TruckStateSuccess {
    QUORVANE_UNION_CASE(TruckStateSuccess, TruckState, success,
        (Truck) truck)
};
struct TruckStateDeleted { QUORVANE_UNION_CASE(TruckStateDeleted, TruckState, deleted) };
struct TruckStateError {
    QUORVANE_UNION_CASE(TruckStateError, TruckState, error,
        (QString) message)
};
using TruckState = std::variant<TruckStateInitial, TruckStateLoading, TruckStateSuccess, TruckStateDeleted, TruckStateError>;

} // namespace quorvane
