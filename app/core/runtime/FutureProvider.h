#pragma once

// Providers whose value is loaded by a coroutine. The instance holds an AsyncValue<T>: loading
// until the coroutine ends, then the value or the failure; listeners hear of that change and
// dependents are rebuilt. A result that arrives after the instance was invalidated or disposed is
// dropped. A refresh of the container (ProviderContainer::refreshAll) runs the load again while
// the last value stays, and publishes its outcome only when it brings other data; a value that
// nothing listens to or depends on is dropped instead. The load function takes its Ref BY VALUE
// (a Ref& parameter would dangle after the first co_await, so it does not compile). A family's
// load may take its parameter as `const P&`: each load is given its own copy, which stays until the
// load's coroutine ended, also when the member was disposed while it waited:
//
//     // in a .cpp; the header says `extern const FutureProvider<Company> companyProvider;`
//     const FutureProvider<Company> companyProvider{"company", [](Ref ref) -> QCoro::Task<Company> {
//         auto& repository = ref.watch(companyRepositoryProvider);   // before the first co_await
//         co_return co_await repository.loadCompany();
//     }};
//
//     Company company = co_await readFuture(container, companyProvider);   // waits for the load

#include "core/runtime/AsyncValue.h"
#include "core/runtime/DetachedTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/SignalWait.h"

#include <qcoro/qcorotask.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>

namespace quorvane {

namespace detail {

// The loads of one instance: the first and those of each refresh. Only the newest one started
// publishes, so a load that ends late never replaces a newer value.
struct FutureLoads {
    std::uint64_t started = 0;
};

// `arguments` holds what the load was given (a family's parameter) until the load's frame ended.
template<typename T>
QCoro::Task<> publishWhenDone(Ref ref, QCoro::Task<T> task, std::shared_ptr<FutureLoads> loads, bool refresh,
                              std::shared_ptr<const void> arguments)
{
    const auto ticket = ref.ticket();
    const std::uint64_t load = ++loads->started;
    std::optional<AsyncValue<T>> outcome;
    {
        // Destroyed, with the load's frame, at the end of this block: before `arguments`.
        QCoro::Task<T> running = std::move(task);
        try {
            outcome.emplace(AsyncValue<T>::data(co_await running));
        } catch (...) {
            outcome.emplace(AsyncValue<T>::failure(std::current_exception()));
        }
    }
    arguments.reset();
    if (!ticket || load != loads->started)
        co_return;
    if (refresh) {
        // A refresh changes what is shown only with other data: a failed one keeps the value that
        // was loaded, and the same value again tells nobody (nor rebuilds those that watch it).
        const AsyncValue<T>* shown = ref.currentSelf<AsyncValue<T>>();
        if (shown && shown->hasValue()) {
            if (outcome->hasError())
                co_return;
            if constexpr (std::equality_comparable<T>) {
                if (shown->value() == outcome->value())
                    co_return;
            }
        }
    }
    ref.setSelf(std::move(*outcome));
}

// Starts one load. Each load gets its own copy of the arguments, kept until its task ended: the
// load, and whatever it hands them on to by reference, may read them after any co_await, however
// soon the member is disposed (invalidated, expired, its container ended) or refreshed again.
template<typename T, typename Load, typename... Args>
void runLoad(Ref& ref, const Load& load, const std::shared_ptr<FutureLoads>& loads, bool refresh, const Args&... args)
{
    auto arguments = std::make_shared<const std::tuple<Args...>>(args...);
    auto task = std::apply([&](const Args&... kept) { return load(Ref(ref), kept...); }, *arguments);
    detachSelfContained(publishWhenDone<T>(ref, std::move(task), loads, refresh, std::move(arguments)));
}

template<typename T, typename Load, typename... Args>
AsyncValue<T> startLoad(Ref& ref, const Load& load, const Args&... args)
{
    auto loads = std::make_shared<FutureLoads>();
    // When the task ends synchronously, setSelf during the create replaces the loading state.
    runLoad<T>(ref, load, loads, false, args...);
    // A refresh loads again while the last value stays shown; a value that nothing uses is
    // dropped instead, to be loaded when it is next read. `load` belongs to the provider, a global
    // that outlives every container.
    ref.onRefresh([ref, &load, loads, args...]() mutable {
        if (!ref.isInUse()) {
            ref.invalidateSelf();
            return;
        }
        runLoad<T>(ref, load, loads, true, args...);
    });
    return AsyncValue<T>::loading();
}

} // namespace detail

template<typename T>
class FutureProvider : public Provider<AsyncValue<T>> {
public:
    template<typename Load>
        requires std::is_invocable_r_v<QCoro::Task<T>, const Load&, Ref&&>
    FutureProvider(const char* name, Load load, Retention retention = Retention::untilContainerEnds())
        : FutureProvider(name, ProviderScope::app, std::move(load), retention)
    {
    }
    template<typename Load>
        requires std::is_invocable_r_v<QCoro::Task<T>, const Load&, Ref&&>
    FutureProvider(const char* name, ProviderScope scope, Load load, Retention retention = Retention::untilContainerEnds())
        : Provider<AsyncValue<T>>(
            name, scope, [load = std::move(load)](Ref& ref) { return detail::startLoad<T>(ref, load); }, retention)
    {
    }
};

template<typename T, typename P>
class FutureProviderFamily : public ProviderFamily<AsyncValue<T>, P> {
public:
    template<typename Load>
        requires std::is_invocable_r_v<QCoro::Task<T>, const Load&, Ref&&, const P&>
    FutureProviderFamily(const char* name, Load load, Retention retention = Retention::keepFor(kFamilyKeepAlive))
        : FutureProviderFamily(name, ProviderScope::app, std::move(load), retention)
    {
    }
    template<typename Load>
        requires std::is_invocable_r_v<QCoro::Task<T>, const Load&, Ref&&, const P&>
    FutureProviderFamily(const char* name, ProviderScope scope, Load load,
                         Retention retention = Retention::keepFor(kFamilyKeepAlive))
        : ProviderFamily<AsyncValue<T>, P>(
            name, scope,
            [load = std::move(load)](Ref& ref, const P& param) { return detail::startLoad<T>(ref, load, param); },
            retention)
    {
    }
};

namespace detail {

template<typename P>
const P& unwrapProvider(const P& provider)
{
    return provider;
}
template<typename P>
const P& unwrapProvider(std::reference_wrapper<const P> provider)
{
    return provider.get();
}

// `handle` is held in the frame: a reference to a global provider, or a family member by value.
template<typename T, typename Handle>
QCoro::Task<T> loadedValue(ProviderContainer& container, Handle handle)
{
    const auto& provider = unwrapProvider(handle);
    const auto alive = container.lifetimeTicket();
    const auto subscription = container.listen(provider);
    // The end of the container tells no listener, so it wakes this wait itself: the wait then
    // resumes on a later turn of the loop and says why it ended instead of waiting for ever.
    // Declared after the subscription: dropped before it.
    const auto wake = alive.watch([changed = subscription.get()] { emit changed->changed(); });
    while (true) {
        const auto& state = container.read(provider);
        if (!state.isLoading())
            co_return state.value();
        // The signal resumes through the event loop, possibly after the container went. Several
        // changes in one turn wake this wait once; the loop reads the state as it is by then.
        auto changed = nextSignal(subscription.get(), &ProviderSubscription::changed);
        co_await std::move(changed);
        if (!alive)
            throw std::logic_error("the provider container was destroyed while a value was awaited");
    }
}

} // namespace detail

// Waits until the provider's value is loaded and returns it (or rethrows its failure). An
// invalidation while waiting waits for the new load. If the container is destroyed meanwhile, the
// wait ends with std::logic_error on a later turn of the event loop.
template<typename T>
QCoro::Task<T> readFuture(ProviderContainer& container, const Provider<AsyncValue<T>>& provider)
{
    return detail::loadedValue<T>(container, std::cref(provider));
}
template<typename T, typename P>
QCoro::Task<T> readFuture(ProviderContainer& container, FamilyMember<AsyncValue<T>, P> member)
{
    return detail::loadedValue<T>(container, std::move(member));
}

// The same from inside a load function: also makes the caller depend on the provider, so that a new
// value of it rebuilds the caller. Call it before the first co_await of the load function.
template<typename T>
QCoro::Task<T> watchFuture(Ref& ref, const Provider<AsyncValue<T>>& provider)
{
    ref.watch(provider);
    return readFuture(ref.container(), provider);
}
template<typename T, typename P>
QCoro::Task<T> watchFuture(Ref& ref, FamilyMember<AsyncValue<T>, P> member)
{
    ref.watch(member);
    return readFuture(ref.container(), std::move(member));
}

} // namespace quorvane
