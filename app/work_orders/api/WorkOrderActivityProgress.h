#pragma once

// The stop progress a work order's detail publishes while it changes stops in place, so that the
// list rows can show the count before the saved work order reaches them.

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"

#include <QString>

#include <optional>

namespace quorvane {

struct WorkOrderActivityProgress {
    int completedStops = 0;
    // A change of some stop is still being saved.
    bool syncing = false;
    // The revision of the work order the detail shows: a row read later is newer than this.
    Instant tripUpdatedAt;
    int totalStops = 0;

    friend bool operator==(const WorkOrderActivityProgress&, const WorkOrderActivityProgress&) = default;
};

// Per work-order id; none until a detail publishes. A row prefers it while it is syncing or while
// the row is not newer than `tripUpdatedAt`.
extern const ProviderFamily<std::optional<WorkOrderActivityProgress>, QString> workOrderActivityProgressProvider;

// Whether a list row of revision `rowUpdatedAt` should show `progress` instead of its own count.
bool preferActivityProgress(const std::optional<WorkOrderActivityProgress>& progress, Instant rowUpdatedAt);

} // namespace quorvane
