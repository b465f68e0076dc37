#pragma once

// The state of the tachograph file view.

#include "core/models/StateUnion.h"
#include "domain/catalogue/TachographRecords.h"

#include <QString>

#include <variant>

namespace quorvane {

// A parsed download with the day the user selected.
struct TachoStateInitial { QUORVANE_UNION_CASE(TachoStateInitial, TachoState, initial) };
struct TachoStateLoading { QUORVANE_UNION_CASE(TachoStateLoading, TachoState, loading) };
struct TachoStateLoaded {
    QUORVANE_UNION_CASE(TachoStateLoaded, TachoState, loaded,
        (TachoFile) file,
        (std::optional<Instant>) selectedDate,
        (std::optional<TachoDailyRecord>) selectedDayRecord)
};
struct TachoStateError {
    QUORVANE_UNION_CASE(TachoStateError, TachoState, error,
        (QString) message)
};
using TachoState = std::variant<TachoStateInitial, TachoStateLoading, TachoStateLoaded, TachoStateError>;

} // namespace quorvane
