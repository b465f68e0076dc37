#pragma once

// The account container's predicted arrivals: the refresh state, the repository over the one
// backend client, and one prediction per followed target, read again every 60 s while watched
// (every 5 s for the truck a screen follows).

#include "core/runtime/FutureProvider.h"
#include "gps/eta/EtaPredictionRepository.h"

#include <memory>

namespace quorvane {

extern const Provider<std::shared_ptr<EtaRefreshState>> etaRefreshStateProvider;
extern const Provider<EtaPredictionRepository> etaPredictionRepositoryProvider;
extern const FutureProviderFamily<std::optional<EtaPrediction>, EtaPredictionKey> etaPredictionProvider;
// The prediction of a truck a screen follows, asked of the server again every 5 s while watched
// (as often as the live positions refresh), so that its live route takes every position.
extern const FutureProviderFamily<std::optional<EtaPrediction>, EtaPredictionKey> etaFollowedPredictionProvider;

} // namespace quorvane
