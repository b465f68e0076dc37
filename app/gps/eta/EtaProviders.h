#pragma once

// The account container's predicted arrivals: the refresh state, the repository over the one
// backend client, and one prediction per followed target, read again every 60 s while watched.

#include "core/runtime/FutureProvider.h"
#include "gps/eta/EtaPredictionRepository.h"

#include <memory>

namespace quorvane {

extern const Provider<std::shared_ptr<EtaRefreshState>> etaRefreshStateProvider;
extern const Provider<EtaPredictionRepository> etaPredictionRepositoryProvider;
extern const FutureProviderFamily<std::optional<EtaPrediction>, EtaPredictionKey> etaPredictionProvider;

} // namespace quorvane
