#pragma once

// The work orders of the dispatch board's current window: its key (company, scope and days), the
// load of one window, and the state the board shows, which keeps the last data of a window while
// that window reloads or after its reload failed.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace quorvane {

struct DispatchWindowKey {
    std::optional<QString> companyId;
    // Local midnight after the window's last day.
    Instant end;
    QString scopeKey;
    // Local midnight of the window's first day.
    Instant start;

    friend bool operator==(const DispatchWindowKey&, const DispatchWindowKey&) = default;
};
size_t qHash(const DispatchWindowKey& key, size_t seed = 0);

// The window of the board's view (its first day and number of days only).
extern const Provider<DispatchWindowKey> dispatchWindowKeyProvider;

// One window's work orders: none without a company; reloaded when the work-order caches are
// reset, kept 120 s after its last listener and loaded afresh 300 s after it was made.
extern const FutureProviderFamily<QList<Trip>, DispatchWindowKey> dispatchWindowFetchProvider;

struct DispatchWindowTrips {
    DispatchWindowKey key;
    // A load of the key runs (the first one, or a reload).
    bool loading = false;
    // The latest loaded list of this key; none while no load of it has succeeded.
    std::optional<QList<Trip>> trips;
    // The latest load failed.
    std::exception_ptr error;
};
extern const Provider<DispatchWindowTrips> dispatchWindowTripsProvider;

// Reloads the current window (nothing while it is loading).
void refreshDispatchWindow(ProviderContainer& container);

} // namespace quorvane
