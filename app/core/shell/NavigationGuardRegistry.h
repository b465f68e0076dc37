#pragma once

#include <QString>

#include <functional>
#include <list>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

// A continuation of a guarded navigation: runs the navigation and tells whether it went ahead.
using NavigationContinuation = std::function<QCoro::Task<bool>()>;

// One guard of app-wide navigation (an editor with unsaved changes). `applies` tells whether the
// guard's screen is still up; `confirm` decides, and runs `next` when the navigation may go on;
// `wouldAsk` tells whether leaving now needs the user's answer (unset: never).
struct NavigationGuard {
    std::function<bool()> applies;
    std::function<QCoro::Task<bool>(NavigationContinuation next)> confirm;
    std::function<bool()> wouldAsk;
};

// The guards that an app-wide navigation (a tapped notification, a link from another screen) must
// pass. Entries are added by guards when they start and removed by their release.
class NavigationGuardRegistry {
public:
    class Registration;

    NavigationGuardRegistry() = default;
    NavigationGuardRegistry(const NavigationGuardRegistry&) = delete;
    NavigationGuardRegistry& operator=(const NavigationGuardRegistry&) = delete;

    // Appends `guard`; it stays registered while the returned registration lives.
    [[nodiscard]] std::unique_ptr<Registration> add(NavigationGuard guard);
    int size() const { return static_cast<int>(m_guards.size()); }
    // Whether some guard that applies would ask before a navigation went on: what decides if the
    // application may end at once.
    bool anyWouldAsk() const;

private:
    friend QCoro::Task<bool> runGuardedNavigation(NavigationGuardRegistry& registry, NavigationContinuation action);
    std::list<std::shared_ptr<NavigationGuard>> m_guards;
    std::shared_ptr<NavigationGuardRegistry*> m_self = std::make_shared<NavigationGuardRegistry*>(this);
};

class NavigationGuardRegistry::Registration {
public:
    Registration(std::weak_ptr<NavigationGuardRegistry*> registry, std::weak_ptr<NavigationGuard> guard)
        : m_registry(std::move(registry)), m_guard(std::move(guard))
    {
    }
    ~Registration();
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

private:
    std::weak_ptr<NavigationGuardRegistry*> m_registry;
    std::weak_ptr<NavigationGuard> m_guard;
};

// Runs `action` once every applying guard agreed. The guards are asked newest first (the editor
// opened last, on top, is asked first); each gets the rest of the chain as its continuation. A guard that refuses ends the chain with false and the action does not run.
QCoro::Task<bool> runGuardedNavigation(NavigationGuardRegistry& registry, NavigationContinuation action);

} // namespace quorvane
