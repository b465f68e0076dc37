#pragma once

// The company's trucks and trailers and their maintenance. They live in the account's container
// and end with the account.

#include "core/runtime/ProviderContainer.h"

namespace quorvane {

class MaintenanceAlertService;
class MaintenanceRepository;
class TrucksNotifier;
class TrucksRepository;

extern const Provider<TrucksRepository> trucksRepositoryProvider;

extern const Provider<TrucksNotifier> trucksNotifierProvider;

extern const Provider<MaintenanceRepository> maintenanceRepositoryProvider;

extern const Provider<MaintenanceAlertService> maintenanceAlertServiceProvider;

} // namespace quorvane
