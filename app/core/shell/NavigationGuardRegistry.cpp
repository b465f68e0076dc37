#include "core/shell/NavigationGuardRegistry.h"

#include <QSet>

namespace quorvane {

std::unique_ptr<NavigationGuardRegistry::Registration> NavigationGuardRegistry::add(NavigationGuard guard)
{
    auto entry = std::make_shared<NavigationGuard>(std::move(guard));
    m_guards.push_back(entry);
    return std::make_unique<Registration>(m_self, entry);
}

bool NavigationGuardRegistry::anyWouldAsk() const
{
    for (const std::shared_ptr<NavigationGuard>& guard : m_guards) {
        if (guard->applies && guard->applies() && guard->wouldAsk && guard->wouldAsk())
            return true;
    }
    return false;
}

NavigationGuardRegistry::Registration::~Registration()
{
    const auto registry = m_registry.lock();
    const auto guard = m_guard.lock();
    if (registry && guard)
        (*registry)->m_guards.remove(guard);
}

namespace {

// One step of the chain: the newest guard not yet asked that applies, else the action itself. The
// newest is the editor on top, the one in view: it is asked and left first, which brings the one
// below it into view for its own question.
QCoro::Task<bool> guardedStep(std::weak_ptr<NavigationGuardRegistry*> registry,
                              std::shared_ptr<QSet<const NavigationGuard*>> visited,
                              std::shared_ptr<std::list<std::shared_ptr<NavigationGuard>>> guards,
                              NavigationContinuation action)
{
    for (auto newest = guards->rbegin(); newest != guards->rend(); ++newest) {
        const std::shared_ptr<NavigationGuard>& guard = *newest;
        if (visited->contains(guard.get()) || !guard->applies || !guard->applies())
            continue;
        visited->insert(guard.get());
        auto decision = guard->confirm([registry, visited, guards, action]() {
            return guardedStep(registry, visited, guards, action);
        });
        const bool result = co_await std::move(decision);
        co_return result;
    }
    auto navigation = action();
    const bool result = co_await std::move(navigation);
    co_return result;
}

} // namespace

QCoro::Task<bool> runGuardedNavigation(NavigationGuardRegistry& registry, NavigationContinuation action)
{
    // The guards as they stand now; a guard released during the chain is skipped by `applies`.
    auto guards = std::make_shared<std::list<std::shared_ptr<NavigationGuard>>>(registry.m_guards);
    auto chain = guardedStep(registry.m_self, std::make_shared<QSet<const NavigationGuard*>>(), guards, std::move(action));
    const bool result = co_await std::move(chain);
    co_return result;
}

} // namespace quorvane
