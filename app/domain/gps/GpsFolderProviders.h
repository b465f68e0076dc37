#pragma once

// The company's GPS folders with their vehicles. They live in the account's container and end
// with the account.

#include "core/runtime/FutureProvider.h"

namespace quorvane {

class GpsFoldersRepository;
struct GpsFolderWithVehicles;

extern const Provider<GpsFoldersRepository> gpsFoldersRepositoryProvider;

extern const FutureProvider<QList<GpsFolderWithVehicles>> gpsFoldersProvider;

} // namespace quorvane
