#pragma once

// The company's GPS folders with their vehicles. They live in the account's container and end
// with the account.

#include "core/runtime/FutureProvider.h"

#include <QString>

#include <optional>

namespace quorvane {

class GpsFoldersRepository;
struct GpsFolderWithVehicles;

extern const Provider<GpsFoldersRepository> gpsFoldersRepositoryProvider;

// The folders with their members as last read; read again after every write of the folder state.
extern const FutureProvider<QList<GpsFolderWithVehicles>> gpsFolderGroupsListProvider;
// The folder of one vehicle, by its provider vehicle id; none when it is in no folder.
extern const FutureProviderFamily<std::optional<QString>, QString> gpsFolderOfVehicleProvider;

} // namespace quorvane
