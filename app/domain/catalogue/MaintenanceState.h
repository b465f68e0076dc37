#pragma once

// The state of the maintenance actions (save, delete).

#include "core/models/StateUnion.h"

#include <QString>

#include <variant>

namespace quorvane {

// The outcome of the last maintenance action, with its message.
struct MaintenanceStateInitial { QUORVANE_UNION_CASE(MaintenanceStateInitial, MaintenanceState, initial) };
struct MaintenanceStateLoading { QUORVANE_UNION_CASE(MaintenanceStateLoading, MaintenanceState, loading) };
struct MaintenanceStateSuccess {
    QUORVANE_UNION_CASE(MaintenanceStateSuccess, MaintenanceState, success,
        (QString) message)
};
struct MaintenanceStateError {
    QUORVANE_UNION_CASE(MaintenanceStateError, MaintenanceState, error,
        (QString) message)
};
using MaintenanceState = std::variant<MaintenanceStateInitial, MaintenanceStateLoading, MaintenanceStateSuccess, MaintenanceStateError>;

} // namespace quorvane
