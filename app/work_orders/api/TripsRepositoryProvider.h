#pragma once

// The account's work-order repository and the refresh counter the lists follow, apart from the
// providers over them (WorkOrderProviders.h), so that the repository's own library defines them.

#include "core/runtime/ProviderContainer.h"

#include <memory>

namespace quorvane {

class TripsRepository;

std::unique_ptr<TripsRepository> makeTripsRepository(Ref& ref);
extern const Provider<TripsRepository> tripsRepositoryProvider;

// Raised by TripsRefresh::invalidateAll; the lists reload when it moves.
extern const Provider<qint64> tripsRefreshProvider;

} // namespace quorvane
