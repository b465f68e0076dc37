#pragma once

// The company's workers and their driver advances. They live in the account's container and end
// with the account.

#include "core/runtime/FutureProvider.h"

namespace quorvane {

class AdvancesRepository;
class WorkersRepository;
struct AdvanceWorkspace;
struct Worker;

extern const Provider<WorkersRepository> workersRepositoryProvider;

extern const FutureProvider<QList<Worker>> workersListProvider;

extern const Provider<AdvancesRepository> advancesRepositoryProvider;

extern const FutureProvider<AdvanceWorkspace> advanceWorkspaceProvider;

} // namespace quorvane
