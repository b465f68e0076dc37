#pragma once

// The dispatcher's view of the driver app in the account's container: the attention list, a work
// order's scans for review and driver status, and the drivers' phone locations. Each reloads by
// itself while something watches it.

#include "core/auth/AuthProviders.h"
#include "core/runtime/FutureProvider.h"
#include "people/data/DriverAttention.h"
#include "people/data/DriverDocumentUploads.h"
#include "people/data/DriverLiveLocations.h"
#include "people/data/WorkOrderDriverStatus.h"

#include <chrono>

namespace quorvane {

inline constexpr std::chrono::seconds kDriverAttentionReload{30};
inline constexpr std::chrono::seconds kDriverLocationsReload{30};
inline constexpr std::chrono::seconds kWorkOrderDriverReload{60};

// Follows the profile's company; reloads 30 s after each load while watched.
QCoro::Task<QList<DriverAttentionRow>> loadDriverAttentionList(Ref ref);
extern const FutureProvider<QList<DriverAttentionRow>> driverAttentionProvider;

extern const Provider<DriverDocumentsRepository> driverDocumentsRepositoryProvider;

// A work order's scans; reloaded on every update of its driver assignments and every 60 s.
QCoro::Task<QList<DriverDocumentUpload>> loadWorkOrderDriverDocumentList(Ref ref, const QString& tripId);
extern const FutureProviderFamily<QList<DriverDocumentUpload>, QString> workOrderDriverDocumentsProvider;

// A work order's driver assignments (not cancelled, newest first); reloaded on every change of
// them and every 60 s. A failed read is reported ("driver_operations", "load").
QCoro::Task<QList<Json>> loadWorkOrderDriverStatusList(Ref ref, const QString& tripId);
extern const FutureProviderFamily<QList<Json>, QString> workOrderDriverStatusProvider;

// The drivers' last phone positions; reloaded 30 s after each load while watched. Without a
// company or a session, and for an answer that outlived its account or company, an empty list.
QCoro::Task<QList<DriverLiveLocation>> loadDriverLiveLocationList(Ref ref);
extern const FutureProvider<QList<DriverLiveLocation>> driverLiveLocationsProvider;

} // namespace quorvane
