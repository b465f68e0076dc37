/*
 * Wires the refresh state, the repository and two polling families together within the account's
 * scope. Both families start a timer that invalidates their own entry, so each tick runs the load
 * again through the shared repository; they differ in interval and in whether a recent refresh
 * holds back the next request.
 */
#include "gps/eta/EtaProviders.h"

#include "core/auth/AuthProviders.h"

#include <chrono>

namespace quorvane {

// Held by shared_ptr because a running refresh keeps its own copy, so the state lives until that
// refresh has cleared its entry.
const Provider<std::shared_ptr<EtaRefreshState>> etaRefreshStateProvider{"etaRefreshState", ProviderScope::account,
    [](Ref&) { return std::make_unique<std::shared_ptr<EtaRefreshState>>(std::make_shared<EtaRefreshState>()); }};

const Provider<EtaPredictionRepository> etaPredictionRepositoryProvider{"etaPredictionRepository", ProviderScope::account,
    [](Ref& ref) {
        return std::make_unique<EtaPredictionRepository>(ref.watch(backendClientProvider), ref.clock(),
            ref.watch(etaRefreshStateProvider));
    }};

// Reads within 300 s of a successful refresh fetch the stored row without a new request.
const FutureProviderFamily<std::optional<EtaPrediction>, EtaPredictionKey> etaPredictionProvider{"etaPrediction",
    ProviderScope::account,
    [](Ref ref, const EtaPredictionKey& key) -> QCoro::Task<std::optional<EtaPrediction>> {
        // Read again every 60 s while watched; the timer ends with the entry.
        ref.startTimer(std::chrono::seconds(60), [ref]() mutable { ref.invalidateSelf(); });
        EtaPredictionRepository& repository = ref.watch(etaPredictionRepositoryProvider);
        co_return co_await repository.loadPrediction(key);
    }};

const FutureProviderFamily<std::optional<EtaPrediction>, EtaPredictionKey> etaFollowedPredictionProvider{"etaFollowedPrediction",
    ProviderScope::account,
    [](Ref ref, const EtaPredictionKey& key) -> QCoro::Task<std::optional<EtaPrediction>> {
        // Each tick leads to a server request, unless one for the same key is still running and is
        // joined.
        ref.startTimer(std::chrono::seconds(5), [ref]() mutable { ref.invalidateSelf(); });
        EtaPredictionRepository& repository = ref.watch(etaPredictionRepositoryProvider);
        co_return co_await repository.followPrediction(key);
    }};

} // namespace quorvane
