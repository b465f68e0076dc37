#pragma once

// The provider container: where every service, repository, controller and screen state lives.
//
// A provider is a global, immutable description of how to make one value; the container makes the
// value when it is first read and keeps it, so that everybody shares one instance:
//
//     // FleetProviders.h
//     extern const Provider<TrucksRepository> trucksRepositoryProvider;
//
//     // FleetProviders.cpp
//     const Provider<TrucksRepository> trucksRepositoryProvider{"trucksRepository",
//         [](Ref& ref) { return std::make_unique<TrucksRepository>(ref.watch(backendClientProvider)); }};
//
//     auto& repository = container.read(trucksRepositoryProvider);   // in a screen: one line
//
// Headers declare providers and a .cpp defines them: a definition in a header would compile its
// create function (often a coroutine) into every file that includes it, which made up most of the
// compile time of the screens.
//
// What the container does:
// - Typed providers: `Provider<T>`; the create function returns a T, a unique_ptr or a shared_ptr
//   (to T or to a class derived from it, so an interface can be provided). read() returns T&.
// - Parameterised providers: `ProviderFamily<T, Param>`; `family(param)` names one member, keyed by
//   the parameter's value (it needs ==, and std::hash or qHash).
// - Dependencies: inside a create function, `ref.watch(other)` reads another provider and records
//   that this one depends on it; invalidating or setting `other` then invalidates this one too
//   (and so on down the chain). `ref.read(other)` reads without that link.
// - Invalidation: `invalidate(p)` disposes the instance now (its onDispose hooks run, dependents
//   are invalidated as well) and tells the listeners; the next read creates it again.
// - Change notification: `listen(p, callback)` returns a subscription (a QObject with a changed()
//   signal) that reports every invalidation or set() of p until it is destroyed. A listener (or a
//   dependent provider that watches p) keeps p's instance alive.
// - Lifetime: an instance without listeners stays for its Retention: plain providers for the life
//   of the container, family members 60 s after their last listener left, or whatever a provider
//   asks for (`Retention::disposeImmediately()`: at the next turn of the event loop). A reference
//   from read() is therefore safe until control returns to the event loop; hold a subscription to
//   keep an instance longer. `ref.keepAlive()` holds an instance until the link is closed.
//   Timers run on the container's Clock, so tests move time with a ManualClock.
// - Overrides at creation: `ProviderContainer container({trucksRepositoryProvider.overrideWith(...)})`
//   replaces create functions (tests, start-up); a family can be overridden whole or per member.
// - Disposal hooks: `ref.onDispose(...)` runs when the instance goes (invalidation, expiry, end of
//   the container), after the instances that depend on it went; timers and subscriptions started
//   through the Ref end with the instance.
// - Refresh: `refreshAll()` asks the live instances to fetch their data again and keeps every
//   instance (a reconnect: the services, sessions and keys stay, what they show is read again).
//   A create function says what that means for its instance with `ref.onRefresh(...)`; a future
//   provider loads again in place (FutureProvider.h). Instances without a hook are left as they are.
// - State: `set(p, value)` replaces an instance's value (or provides it without creating it) and
//   notifies like an invalidation, without running onDispose; a create function may publish later
//   values of its own instance with `ref.setSelf(value)` (see FutureProvider.h).
//
// - Scopes: a provider declared with `ProviderScope::account` lives in the signed-in account's
//   child container (see AccountSession), never in the application's: reading it through the
//   application container throws, and so does an application provider that watches it. Destroying
//   the child therefore drops every instance of account data by construction. A child container
//   serves the providers of outer scopes from its parent.
// - Required overrides: a provider declared with `mustOverride` has no create function of its own;
//   the container is given the list of such providers it needs, and its construction fails with
//   MissingOverrideError naming those that were not overridden.
//
// Read versus watch. A provider's create function `watch`es everything it must be rebuilt from,
// and never `read`s a value that can change (the instance would silently keep a stale one). `read`
// is for actions: callbacks, coroutines started by an event, code outside create functions. A
// value that cannot change for the life of the instance (the backend client, the clock) is watched
// all the same, so that the rule needs no exceptions.
//
// Everything runs on one thread, the event loop's. Listener callbacks run synchronously inside the
// call that caused them (invalidate, set, expiry); they may read, listen and invalidate.

#include "core/runtime/AppErrors.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"

#include <QHashFunctions>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvane {

class ProviderContainer;
class Ref;

// How long an instance stays once nothing listens to it any more.
class Retention {
public:
    // Until it is invalidated or the container ends. The default of plain providers.
    static constexpr Retention untilContainerEnds() { return Retention(std::nullopt); }
    // As soon as nothing listens: at the next turn of the event loop (or ManualClock advance).
    static constexpr Retention disposeImmediately() { return Retention(std::chrono::milliseconds(0)); }
    // `delay` after the last listener left. Families default to keepFor(60 s).
    static constexpr Retention keepFor(std::chrono::milliseconds delay) { return Retention(delay); }

    constexpr bool isForever() const { return !m_delay.has_value(); }
    constexpr std::chrono::milliseconds delay() const { return m_delay.value_or(std::chrono::milliseconds(0)); }

private:
    constexpr explicit Retention(std::optional<std::chrono::milliseconds> delay) : m_delay(delay) {}
    std::optional<std::chrono::milliseconds> m_delay;
};

inline constexpr std::chrono::milliseconds kFamilyKeepAlive{60000};

// Which container an instance lives in: the application's, or the signed-in account's child.
enum class ProviderScope { app, account };

// The marker of a provider that the application must override (see MissingOverrideError).
struct MustOverride {};
inline constexpr MustOverride mustOverride{};

// A container was built without overrides it requires; the message names them.
class MissingOverrideError : public StateError {
public:
    explicit MissingOverrideError(const QStringList& names)
        : StateError(QStringLiteral("Provider should be overridden in the app: ") + names.join(QStringLiteral(", "))),
          m_names(names)
    {
    }
    const QStringList& names() const { return m_names; }

private:
    QStringList m_names;
};

namespace detail {

struct Element;

// A family's parameter, type-erased for the container's map.
class ParamBase {
public:
    virtual ~ParamBase() = default;
    virtual bool equals(const ParamBase& other) const = 0;
    virtual std::size_t hash() const = 0;
};

template<typename P>
class Param final : public ParamBase {
public:
    explicit Param(P value) : value(std::move(value)) {}
    bool equals(const ParamBase& other) const override { return value == static_cast<const Param&>(other).value; }
    std::size_t hash() const override
    {
        if constexpr (requires(const P& p) { std::hash<P>{}(p); })
            return std::hash<P>{}(value);
        else
            return std::size_t(qHash(value, 0));
    }
    const P value;
};

// What the container needs of a provider or a family.
class ProviderNode {
public:
    ProviderNode(const char* name, Retention retention, ProviderScope scope = ProviderScope::app)
        : m_name(name), m_retention(retention), m_scope(scope)
    {
    }
    ProviderNode(const ProviderNode&) = delete;
    ProviderNode& operator=(const ProviderNode&) = delete;
    virtual ~ProviderNode() = default;

    const char* name() const { return m_name; }
    Retention retention() const { return m_retention; }
    ProviderScope scope() const { return m_scope; }
    virtual const std::type_info& valueType() const = 0;
    virtual std::shared_ptr<void> create(Ref& ref, const ParamBase* param) const = 0;

private:
    const char* m_name;
    Retention m_retention;
    ProviderScope m_scope;
};

// The create function of a provider that must be overridden.
[[noreturn]] void failNotOverridden(const char* name);

struct ElementKey {
    const ProviderNode* node = nullptr;
    std::shared_ptr<const ParamBase> param;

    std::size_t hash() const
    {
        const std::size_t base = std::hash<const void*>{}(node);
        return param ? base ^ (param->hash() + 0x9e3779b97f4a7c15ULL + (base << 6) + (base >> 2)) : base;
    }
    friend bool operator==(const ElementKey& a, const ElementKey& b)
    {
        if (a.node != b.node || bool(a.param) != bool(b.param))
            return false;
        return !a.param || a.param == b.param || a.param->equals(*b.param);
    }
};

struct ElementKeyHash {
    std::size_t operator()(const ElementKey& key) const { return key.hash(); }
};

using ErasedCreate = std::function<std::shared_ptr<void>(Ref&, const ParamBase*)>;

// Whether R is a unique_ptr or shared_ptr to T or to a class derived from T.
template<typename T, typename R>
struct IsInstancePointer : std::false_type {};
template<typename T, typename U>
struct IsInstancePointer<T, std::shared_ptr<U>> : std::is_convertible<U*, T*> {};
template<typename T, typename U>
struct IsInstancePointer<T, std::unique_ptr<U>> : std::is_convertible<U*, T*> {};

// Turns what a create function returned into the shared instance of T.
template<typename T, typename R>
std::shared_ptr<void> toInstance(R&& made)
{
    if constexpr (IsInstancePointer<T, std::remove_cvref_t<R>>::value) {
        std::shared_ptr<T> instance(std::forward<R>(made));
        if (!instance)
            throw std::logic_error("a provider's create function returned no instance");
        return instance;
    } else {
        return std::make_shared<T>(std::forward<R>(made));
    }
}

template<typename T, typename V>
ErasedCreate valueCreate(V value)
{
    // A shared instance is shared by every container that creates it; a value is copied.
    return [value = std::move(value)](Ref&, const ParamBase*) { return toInstance<T>(V(value)); };
}

} // namespace detail

// One replacement of a create function, given to the container at creation.
class ProviderOverride {
public:
    ProviderOverride(const detail::ProviderNode* node, std::shared_ptr<const detail::ParamBase> param,
                     detail::ErasedCreate create)
        : m_key{node, std::move(param)}, m_create(std::move(create))
    {
    }

private:
    friend class ProviderContainer;
    detail::ElementKey m_key; // without a parameter: the provider, or every member of a family
    detail::ErasedCreate m_create;
};

// A kept-alive hold on an instance (see Ref::keepAlive). Copies share one hold; close() releases it
// (once). Disposal of the instance ends it as well.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    void close();

private:
    friend class Ref;
    struct Hold;
    std::shared_ptr<Hold> m_hold;
};

// A listener on one instance. It reports every invalidation or set() through changed() and the
// callback given to listen(), keeps the instance alive, and stops when destroyed.
class ProviderSubscription : public QObject {
    Q_OBJECT
public:
    ~ProviderSubscription() override;
    // Stops listening now (the destructor does the same).
    void close();

signals:
    void changed();

private:
    friend class ProviderContainer;
    ProviderSubscription(std::weak_ptr<detail::Element> element, std::function<void()> callback);
    void notify();

    std::weak_ptr<detail::Element> m_element;
    std::function<void()> m_callback;
};

// The handle a create function gets on the instance it is making. A copy stays usable for the
// instance's lifetime (timers, callbacks, the end of an asynchronous load): callbacks capture the
// Ref BY VALUE, since the Ref& given to the create function ends with that call. Once the instance
// was disposed every call but ticket() and isCurrent() throws std::logic_error, so check the ticket
// after each co_await before using the Ref again.
class Ref {
public:
    // Reads another provider and makes this instance depend on it.
    template<typename P>
    auto& watch(const P& provider);
    // Reads another provider without depending on it.
    template<typename P>
    auto& read(const P& provider);
    // Listens to another provider for as long as this instance lives (the listener keeps it alive,
    // but does not make this instance depend on it).
    template<typename P>
    void listen(const P& provider, std::function<void()> onChange);

    // Runs when this instance is disposed; hooks run in the reverse order of registration.
    void onDispose(std::function<void()> callback);
    // Runs at each ProviderContainer::refreshAll while this instance lives: fetch the data again
    // (reload a list, drop a cache), keeping the instance.
    void onRefresh(std::function<void()> callback);
    // The instance's value as it is now (none while it is first being created); for a refresh
    // that compares what it fetched with what is shown.
    template<typename T>
    const T* currentSelf() const
    {
        return static_cast<const T*>(currentSelfErased(typeid(T)));
    }
    // A timer on the container's clock that ends with this instance.
    void startTimer(Clock::Duration delay, std::function<void()> callback);
    // Keeps this instance even without listeners until the link is closed or the instance is
    // invalidated.
    KeepAliveLink keepAlive();
    // Disposes this instance now and tells its listeners (as ProviderContainer::invalidate).
    void invalidateSelf();
    // Whether anything listens to this instance, depends on it or keeps it alive.
    bool isInUse() const;
    // Replaces this instance's value (as ProviderContainer::set). Called while the create function
    // runs, the value replaces what the create function returns.
    template<typename T>
    void setSelf(T value);

    // Valid while this instance is the current one: drops the results of work it started.
    AsyncGuard::Ticket ticket() const { return m_ticket; }
    bool isCurrent() const { return m_ticket.isValid(); }

    ProviderContainer& container() const;
    Clock& clock() const;

private:
    friend class ProviderContainer;
    Ref(ProviderContainer* container, std::weak_ptr<detail::Element> element, AsyncGuard::Ticket ticket)
        : m_container(container), m_element(std::move(element)), m_ticket(std::move(ticket))
    {
    }
    detail::Element& element() const;
    void keep(std::unique_ptr<ProviderSubscription> subscription);
    void setSelfErased(const std::type_info& type, std::shared_ptr<void> value);
    const void* currentSelfErased(const std::type_info& type) const;

    ProviderContainer* m_container;
    std::weak_ptr<detail::Element> m_element;
    AsyncGuard::Ticket m_ticket;
};

// A provider of one T. Declare it once, as an inline const global; its address is its identity.
template<typename T>
class Provider : public detail::ProviderNode {
public:
    using ValueType = T;

    // `create(Ref&)` returns a T, or a unique_ptr/shared_ptr to T or to a class derived from T.
    template<typename Create>
        requires std::is_invocable_v<const Create&, Ref&>
    Provider(const char* name, Create create, Retention retention = Retention::untilContainerEnds())
        : Provider(name, ProviderScope::app, std::move(create), retention)
    {
    }
    template<typename Create>
        requires std::is_invocable_v<const Create&, Ref&>
    Provider(const char* name, ProviderScope scope, Create create, Retention retention = Retention::untilContainerEnds())
        : ProviderNode(name, retention, scope),
          m_create([create = std::move(create)](Ref& ref, const detail::ParamBase*) {
              return detail::toInstance<T>(create(ref));
          })
    {
    }
    // A provider without a create function of its own: reading it un-overridden fails with
    // StateError "Provider should be overridden in the app".
    Provider(const char* name, MustOverride, ProviderScope scope = ProviderScope::app)
        : ProviderNode(name, Retention::untilContainerEnds(), scope),
          m_create([name](Ref&, const detail::ParamBase*) -> std::shared_ptr<void> { detail::failNotOverridden(name); })
    {
    }

    const std::type_info& valueType() const override { return typeid(T); }
    std::shared_ptr<void> create(Ref& ref, const detail::ParamBase* param) const override
    {
        return m_create(ref, param);
    }
    detail::ElementKey key() const { return {this, nullptr}; }

    template<typename Create>
        requires std::is_invocable_v<const Create&, Ref&>
    ProviderOverride overrideWith(Create create) const
    {
        return ProviderOverride(this, nullptr, [create = std::move(create)](Ref& ref, const detail::ParamBase*) {
            return detail::toInstance<T>(create(ref));
        });
    }
    // The value (copied for each container that creates it) or a shared instance (shared by all).
    template<typename V>
    ProviderOverride overrideWithValue(V value) const
    {
        return ProviderOverride(this, nullptr, detail::valueCreate<T>(std::move(value)));
    }

private:
    detail::ErasedCreate m_create;
};

template<typename T, typename P>
class ProviderFamily;

// One member of a family: what `family(param)` returns, for read(), listen(), set() and overrides.
template<typename T, typename P>
class FamilyMember {
public:
    using ValueType = T;

    detail::ElementKey key() const { return {m_family, m_param}; }
    const P& param() const { return m_param->value; }

    template<typename Create>
        requires std::is_invocable_v<const Create&, Ref&, const P&>
    ProviderOverride overrideWith(Create create) const
    {
        return ProviderOverride(m_family, m_param, [create = std::move(create)](Ref& ref, const detail::ParamBase* param) {
            return detail::toInstance<T>(create(ref, static_cast<const detail::Param<P>*>(param)->value));
        });
    }
    template<typename V>
    ProviderOverride overrideWithValue(V value) const
    {
        return ProviderOverride(m_family, m_param, detail::valueCreate<T>(std::move(value)));
    }

private:
    friend class ProviderFamily<T, P>;
    FamilyMember(const ProviderFamily<T, P>* family, P param)
        : m_family(family), m_param(std::make_shared<const detail::Param<P>>(std::move(param)))
    {
    }
    const ProviderFamily<T, P>* m_family;
    std::shared_ptr<const detail::Param<P>> m_param;
};

// Providers of T keyed by a parameter: one instance per distinct parameter value.
template<typename T, typename P>
class ProviderFamily : public detail::ProviderNode {
public:
    using ValueType = T;

    // `create(Ref&, const P&)` returns what a Provider's create function may return.
    template<typename Create>
        requires std::is_invocable_v<const Create&, Ref&, const P&>
    ProviderFamily(const char* name, Create create, Retention retention = Retention::keepFor(kFamilyKeepAlive))
        : ProviderFamily(name, ProviderScope::app, std::move(create), retention)
    {
    }
    template<typename Create>
        requires std::is_invocable_v<const Create&, Ref&, const P&>
    ProviderFamily(const char* name, ProviderScope scope, Create create,
                   Retention retention = Retention::keepFor(kFamilyKeepAlive))
        : ProviderNode(name, retention, scope),
          m_create([create = std::move(create)](Ref& ref, const detail::ParamBase* param) {
              return detail::toInstance<T>(create(ref, static_cast<const detail::Param<P>*>(param)->value));
          })
    {
    }

    FamilyMember<T, P> operator()(P param) const { return FamilyMember<T, P>(this, std::move(param)); }

    const std::type_info& valueType() const override { return typeid(T); }
    std::shared_ptr<void> create(Ref& ref, const detail::ParamBase* param) const override
    {
        return m_create(ref, param);
    }

    // Replaces the create function of every member.
    template<typename Create>
        requires std::is_invocable_v<const Create&, Ref&, const P&>
    ProviderOverride overrideWith(Create create) const
    {
        return ProviderOverride(this, nullptr, [create = std::move(create)](Ref& ref, const detail::ParamBase* param) {
            return detail::toInstance<T>(create(ref, static_cast<const detail::Param<P>*>(param)->value));
        });
    }

private:
    detail::ErasedCreate m_create;
};

// The providers a container cannot be built without.
using RequiredOverrides = std::vector<const detail::ProviderNode*>;

class ProviderContainer {
public:
    // The application's container; `clock` is the one its providers read and its timers run on
    // (the composition root's system clock, a test's own clock), and its children share it.
    // Fails with MissingOverrideError when a provider of `required` is not among the overrides.
    ProviderContainer(std::vector<ProviderOverride> overrides, Clock& clock, const RequiredOverrides& required = {});
    // A child of `parent` that holds the instances of `scope`; the providers of the parent's
    // scopes are served by the parent. `overrides` may name only providers of `scope`. The parent
    // must outlive it.
    ProviderContainer(ProviderContainer& parent, ProviderScope scope, std::vector<ProviderOverride> overrides = {},
                      const RequiredOverrides& required = {});
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    // Overrides that arrive after the container was made (the areas' modules, registered once the
    // first screen is painted), then the check of `required` as at construction. An override may
    // name only a provider that nothing has read or listened to yet, here or in a child: an
    // instance made from the default would otherwise stay beside the override's (std::logic_error
    // naming it, and nothing is added).
    void addOverridesBeforeFirstRead(std::vector<ProviderOverride> overrides, const RequiredOverrides& required = {});
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The instance, created now if there is none. A failure of the create function propagates and
    // leaves no instance behind; the next read tries again.
    template<typename P>
    typename P::ValueType& read(const P& provider)
    {
        return *static_cast<typename P::ValueType*>(readErased(provider.key(), nullptr).get());
    }

    // Listens to the instance (created now if there is none) until the subscription is destroyed.
    template<typename P>
    [[nodiscard]] std::unique_ptr<ProviderSubscription> listen(const P& provider, std::function<void()> onChange = {})
    {
        return listenErased(provider.key(), std::move(onChange));
    }

    // Disposes the instance and those that depend on it, then tells their listeners.
    template<typename P>
    void invalidate(const P& provider)
    {
        invalidateErased(provider.key());
    }
    // Every member of a family that exists.
    template<typename T, typename P>
    void invalidate(const ProviderFamily<T, P>& family)
    {
        invalidateFamily(&family);
    }

    // Replaces the value (creating the instance with it when there is none), invalidates the
    // instances that depend on it and tells the listeners of all of them.
    template<typename P, typename V>
    void set(const P& provider, V&& value)
    {
        setErased(provider.key(), detail::toInstance<typename P::ValueType>(std::forward<V>(value)));
    }

    template<typename P>
    bool exists(const P& provider) const
    {
        return hasInstance(provider.key());
    }

    // Disposes every instance held by this container itself (not its parent's) and tells the
    // listeners, who keep listening to the next instances.
    void invalidateAll();
    // Runs the refresh hooks (Ref::onRefresh) of every instance held by this container itself,
    // those an instance depends on before it. Nothing is disposed for it, so references read from
    // the container stay valid; what a hook does (new data published, a future value that nothing
    // uses dropped) follows the usual rules.
    void refreshAll();

    Clock& clock() const { return m_clock; }
    ProviderScope scope() const { return m_scope; }
    ProviderContainer* parent() const { return m_parent; }
    // Valid while this container exists: for coroutines that resume on the event loop later.
    AsyncGuard::Ticket lifetimeTicket() const { return m_lifetime.ticket(); }

private:
    friend class Ref;
    friend class ProviderSubscription;
    friend class KeepAliveLink;

    std::shared_ptr<void> readErased(const detail::ElementKey& key, detail::Element* dependent);
    std::unique_ptr<ProviderSubscription> listenErased(const detail::ElementKey& key, std::function<void()> onChange);
    void invalidateErased(const detail::ElementKey& key);
    void invalidateFamily(const detail::ProviderNode* family);
    void setErased(const detail::ElementKey& key, std::shared_ptr<void> value);
    void setElementValue(const std::shared_ptr<detail::Element>& element, std::shared_ptr<void> value);
    bool hasInstance(const detail::ElementKey& key) const;

    void addOverrides(std::vector<ProviderOverride> overrides);
    void checkRequired(const RequiredOverrides& required) const;
    const detail::ErasedCreate* overrideFor(const detail::ElementKey& key) const;
    ProviderContainer& ownerOf(const detail::ProviderNode* node);
    std::uint64_t nextSequence();
    std::shared_ptr<detail::Element> elementFor(const detail::ElementKey& key);
    void build(const std::shared_ptr<detail::Element>& element);
    void dispose(detail::Element& element);
    void invalidateFrom(std::vector<std::shared_ptr<detail::Element>> roots, bool disposeRoots);
    void notifyListeners(const std::vector<std::shared_ptr<detail::Element>>& elements);
    void listenerLeft(detail::Element& element);
    void releaseIfUnused(detail::Element& element);
    void dropIfUnused(const std::shared_ptr<detail::Element>& element);

    Clock& m_clock;
    ProviderContainer* m_parent = nullptr;
    ProviderScope m_scope = ProviderScope::app;
    std::vector<ProviderContainer*> m_children;
    std::unordered_map<detail::ElementKey, detail::ErasedCreate, detail::ElementKeyHash> m_overrides;
    std::unordered_map<detail::ElementKey, std::shared_ptr<detail::Element>, detail::ElementKeyHash> m_elements;
    std::uint64_t m_buildSequence = 0;
    bool m_destroying = false;
    AsyncGuard m_lifetime;
};

template<typename P>
auto& Ref::watch(const P& provider)
{
    return *static_cast<typename P::ValueType*>(m_container->readErased(provider.key(), &element()).get());
}

template<typename P>
auto& Ref::read(const P& provider)
{
    element();
    return m_container->read(provider);
}

template<typename P>
void Ref::listen(const P& provider, std::function<void()> onChange)
{
    element();
    keep(m_container->listen(provider, std::move(onChange)));
}

template<typename T>
void Ref::setSelf(T value)
{
    setSelfErased(typeid(T), std::make_shared<T>(std::move(value)));
}

} // namespace quorvane
