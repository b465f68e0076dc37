#pragma once

// The state of the controller of one work order.

#include "core/models/StateUnion.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <variant>

namespace quorvane {

// A loaded work order, or why there is none.
struct TripStateInitial { QUORVANE_UNION_CASE(TripStateInitial, TripState, initial) };
struct TripStateLoading { QUORVANE_UNION_CASE(TripStateLoading, TripState, loading) };
struct TripStateSuccess {
    QUORVANE_UNION_CASE(TripStateSuccess, TripState, success,
        (Trip) trip)
};
struct TripStateDeleted { QUORVANE_UNION_CASE(TripStateDeleted, TripState, deleted) };
struct TripStateError {
    QUORVANE_UNION_CASE(TripStateError, TripState, error,
        (QString) message)
};
using TripState = std::variant<TripStateInitial, TripStateLoading, TripStateSuccess, TripStateDeleted, TripStateError>;

} // namespace quorvane
