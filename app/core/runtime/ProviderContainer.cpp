/*
 * Builds provider instances on first read, links them to what they watched, and ends them by
 * invalidation, expiry or the container's end. An Element is a map entry that can outlive its
 * instance: it holds the value, the edges to other elements, the listeners and the hooks. A read
 * goes through elementFor to build, and the create function comes back into readErased through its
 * Ref, which records the edges. Changes go through invalidateFrom, which disposes dependents
 * first, drops entries without a use and then notifies. releaseIfUnused starts the retention
 * countdown when a use may have ended.
 */
#include "core/runtime/ProviderContainer.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <unordered_set>

namespace quorvane {

namespace detail {

// An entry exists from the first read, listen or set. It stays without a value while listeners
// wait for the next instance, so an empty value means "build on the next read", not "gone".
struct Element {
    ProviderContainer* container = nullptr;
    ElementKey key;
    ErasedCreate create;
    Retention retention = Retention::untilContainerEnds();

    std::shared_ptr<void> value;
    // What setSelf published while the create function still ran; build prefers it to the returned
    // value.
    std::shared_ptr<void> valueSetWhileBuilding;
    bool building = false;
    // Order of the last build: an instance is always built after the instances it watches, so
    // disposing in descending order disposes dependents before what they depend on.
    std::uint64_t sequence = 0;
    // Advanced at every disposal: the tickets, Refs and keep-alive links of a build end with it.
    AsyncGuard guard;

    // Raw pointers, kept in step in both directions: readErased adds both edges and dispose
    // removes both. They stay valid because an element with dependents counts as used, and
    // dropIfUnused leaves a used element in the map.
    std::vector<Element*> dependencies;
    std::vector<Element*> dependents;
    std::vector<ProviderSubscription*> listeners;
    // Open keepAlive links of the current instance; disposal sets the count back to zero.
    int links = 0;

    std::vector<std::function<void()>> disposeHooks;
    std::vector<std::function<void()>> refreshHooks;
    std::vector<TimerHandle> timers;
    std::vector<std::unique_ptr<ProviderSubscription>> subscriptions;
    TimerHandle releaseTimer;

    // Any one of the three holds the instance. A plain read leaves no trace here, so it does not
    // count as a use.
    bool isUsed() const { return !listeners.empty() || !dependents.empty() || links > 0; }
    QString name() const { return QString::fromUtf8(key.node->name()); }
};

namespace {
// Removes the first match and keeps the order of the rest; an absent item is ignored.
template<typename T>
void eraseOne(std::vector<T>& items, const T& item)
{
    if (const auto it = std::find(items.begin(), items.end(), item); it != items.end())
        items.erase(it);
}
} // namespace

} // namespace detail

using detail::Element;

void detail::failNotOverridden(const char* name)
{
    Q_UNUSED(name);
    throw StateError(QStringLiteral("Provider should be overridden in the app"));
}

// ---- KeepAliveLink --------------------------------------------------------------------------

struct KeepAliveLink::Hold {
    std::weak_ptr<Element> element;
    AsyncGuard::Ticket ticket;
    bool closed = false;
};

void KeepAliveLink::close()
{
    if (!m_hold || m_hold->closed)
        return;
    m_hold->closed = true;
    // The ticket check matters after a disposal, which has already set links to zero. Without it,
    // a late close would take the count to -1, or take away a hold that belongs to the next
    // instance in the same element.
    const auto element = m_hold->element.lock();
    if (!element || !m_hold->ticket)
        return;
    --element->links;
    element->container->releaseIfUnused(*element);
}

// ---- ProviderSubscription -------------------------------------------------------------------

ProviderSubscription::ProviderSubscription(std::weak_ptr<Element> element, std::function<void()> callback)
    : m_element(std::move(element)), m_callback(std::move(callback))
{
}

ProviderSubscription::~ProviderSubscription()
{
    close();
}

void ProviderSubscription::close()
{
    // The local shared_ptr keeps the element alive while listenerLeft may erase it from the map.
    // Resetting the member first makes a second close, such as the destructor's after an explicit
    // one, do nothing.
    const auto element = m_element.lock();
    m_element.reset();
    if (!element)
        return;
    detail::eraseOne(element->listeners, this);
    element->container->listenerLeft(*element);
}

void ProviderSubscription::notify()
{
    if (m_element.expired())
        return;
    // A slot connected to changed() may delete or close this subscription, so both are checked
    // again before the callback is touched.
    QPointer<ProviderSubscription> self(this);
    emit changed();
    if (!self || m_element.expired() || !m_callback)
        return;
    // A copy: the callback may destroy this subscription.
    const auto callback = m_callback;
    callback();
}

// ---- Ref ------------------------------------------------------------------------------------

Element& Ref::element() const
{
    // Two ways to be stale: the element itself is gone, or it is still there but the ticket
    // belongs to an earlier instance.
    const auto element = m_element.lock();
    if (!element || !m_ticket)
        throw std::logic_error("a provider instance was used after it was disposed");
    return *element;
}

void Ref::keep(std::unique_ptr<ProviderSubscription> subscription)
{
    element().subscriptions.push_back(std::move(subscription));
}

void Ref::setSelfErased(const std::type_info& type, std::shared_ptr<void> value)
{
    Element& self = element();
    // The types must match exactly, since the value travels as void and read() casts it back to
    // the provider's T without a check.
    if (type != self.key.node->valueType())
        throw std::logic_error("setSelf on provider \"" + std::string(self.key.node->name())
                               + "\" with a value of another type");
    m_container->setElementValue(m_element.lock(), std::move(value));
}

void Ref::onDispose(std::function<void()> callback)
{
    element().disposeHooks.push_back(std::move(callback));
}

void Ref::onRefresh(std::function<void()> callback)
{
    element().refreshHooks.push_back(std::move(callback));
}

// Null during a build, even after setSelf: that value waits in valueSetWhileBuilding until the
// create function returns.
const void* Ref::currentSelfErased(const std::type_info& type) const
{
    const Element& self = element();
    if (type != self.key.node->valueType())
        throw std::logic_error("currentSelf on provider \"" + std::string(self.key.node->name())
                               + "\" with a value of another type");
    return self.value.get();
}

void Ref::startTimer(Clock::Duration delay, std::function<void()> callback)
{
    Element& self = element();
    // Finished timers are swept here, so a callback that starts the next timer each time does not
    // make the list grow for as long as the instance lives.
    std::erase_if(self.timers, [](const TimerHandle& timer) { return !timer.isPending(); });
    self.timers.push_back(m_container->clock().startTimer(delay, std::move(callback)));
}

KeepAliveLink Ref::keepAlive()
{
    Element& self = element();
    ++self.links;
    // A countdown started by an earlier read would otherwise keep running beside the hold.
    self.releaseTimer.cancel();
    KeepAliveLink link;
    link.m_hold = std::make_shared<KeepAliveLink::Hold>(KeepAliveLink::Hold{m_element, m_ticket, false});
    return link;
}

void Ref::invalidateSelf()
{
    Element& self = element();
    // Refused during a build because build stores its result afterwards, which would bring back
    // the instance just invalidated.
    if (self.building)
        throw std::logic_error("provider \"" + std::string(self.key.node->name())
                               + "\" invalidated itself while it was being created");
    m_container->invalidateFrom({m_element.lock()}, true);
}

bool Ref::isInUse() const
{
    return element().isUsed();
}

ProviderContainer& Ref::container() const
{
    return *m_container;
}

Clock& Ref::clock() const
{
    return m_container->clock();
}

// ---- ProviderContainer ----------------------------------------------------------------------

ProviderContainer::ProviderContainer(std::vector<ProviderOverride> overrides, Clock& clock,
                                     const RequiredOverrides& required)
    : m_clock(clock)
{
    addOverrides(std::move(overrides));
    checkRequired(required);
}

ProviderContainer::ProviderContainer(ProviderContainer& parent, ProviderScope scope,
                                     std::vector<ProviderOverride> overrides, const RequiredOverrides& required)
    : m_clock(parent.m_clock), m_parent(&parent), m_scope(scope)
{
    // ownerOf stops at the nearest container of a scope, so a second one of the same scope would
    // hide the outer one's instances.
    for (ProviderContainer* outer = &parent; outer; outer = outer->m_parent) {
        if (outer->m_scope == scope)
            throw std::logic_error("a child container of a scope that its parents already hold");
    }
    for (const auto& override : overrides) {
        if (override.m_key.node->scope() != scope)
            throw std::logic_error("provider \"" + std::string(override.m_key.node->name())
                                   + "\" is overridden in a child container of another scope");
    }
    addOverrides(std::move(overrides));
    checkRequired(required);
    // Registered last: when a check above throws, no destructor runs for this object, and the
    // parent would be left with a dangling pointer.
    parent.m_children.push_back(this);
}

// Of two overrides with an equal key, the later one wins.
void ProviderContainer::addOverrides(std::vector<ProviderOverride> overrides)
{
    for (auto& override : overrides)
        m_overrides.insert_or_assign(override.m_key, std::move(override.m_create));
}

void ProviderContainer::addOverridesBeforeFirstRead(std::vector<ProviderOverride> overrides,
                                                    const RequiredOverrides& required)
{
    // An override of a whole family conflicts with any existing member, while an override of one
    // member conflicts with that member alone.
    const auto inUse = [](const ProviderContainer& container, const detail::ElementKey& key) {
        return std::any_of(container.m_elements.begin(), container.m_elements.end(), [&key](const auto& entry) {
            return entry.first.node == key.node && (!key.param || entry.first == key);
        });
    };
    for (const ProviderOverride& override : overrides) {
        // Children are searched too, because their elements take create functions from this
        // container's overrides when they have no nearer one.
        std::vector<const ProviderContainer*> pending{this};
        while (!pending.empty()) {
            const ProviderContainer* container = pending.back();
            pending.pop_back();
            if (inUse(*container, override.m_key))
                throw std::logic_error(std::string("an override of a provider already in use: ")
                                       + override.m_key.node->name());
            pending.insert(pending.end(), container->m_children.begin(), container->m_children.end());
        }
    }
    addOverrides(std::move(overrides));
    checkRequired(required);
}

void ProviderContainer::checkRequired(const RequiredOverrides& required) const
{
    QStringList missing;
    for (const detail::ProviderNode* node : required) {
        // The key has no parameter, so for a family only an override of the whole counts;
        // overriding single members does not satisfy the requirement. Overrides held by a parent
        // count as well.
        if (!overrideFor(detail::ElementKey{node, nullptr}))
            missing.append(QString::fromUtf8(node->name()));
    }
    if (!missing.isEmpty())
        throw MissingOverrideError(missing);
}

// Looks from this container outwards, and in each container tries the exact member before the
// whole family. With overrides for family(7) and for the family in one container, 7 gets its own
// and 8 gets the family's. A child's override of the whole family still comes before a parent's
// override of a member.
const detail::ErasedCreate* ProviderContainer::overrideFor(const detail::ElementKey& key) const
{
    for (const ProviderContainer* container = this; container; container = container->m_parent) {
        if (const auto exact = container->m_overrides.find(key); exact != container->m_overrides.end())
            return &exact->second;
        if (key.param) {
            const auto whole = container->m_overrides.find(detail::ElementKey{key.node, nullptr});
            if (whole != container->m_overrides.end())
                return &whole->second;
        }
    }
    return nullptr;
}

// The search goes only towards the parents. An account provider read through the application's
// container therefore finds no owner and throws, even while an account child exists.
ProviderContainer& ProviderContainer::ownerOf(const detail::ProviderNode* node)
{
    for (ProviderContainer* container = this; container; container = container->m_parent) {
        if (container->m_scope == node->scope())
            return *container;
    }
    throw std::logic_error("provider \"" + std::string(node->name())
                           + "\" holds account data and is read outside an account's container");
}

std::uint64_t ProviderContainer::nextSequence()
{
    // One count for the whole tree: an instance of a child is always built after the parent's
    // instances it watches, and is disposed before them.
    return m_parent ? m_parent->nextSequence() : ++m_buildSequence;
}

void ProviderContainer::invalidateAll()
{
    // Collected before anything is disposed, because invalidateFrom erases entries from the map
    // this loop walks. Dependents in child containers are reached through their edges.
    std::vector<std::shared_ptr<Element>> elements;
    for (const auto& [key, element] : m_elements) {
        if (element->value)
            elements.push_back(element);
    }
    invalidateFrom(std::move(elements), true);
}

void ProviderContainer::refreshAll()
{
    std::vector<std::shared_ptr<Element>> elements;
    for (const auto& [key, element] : m_elements) {
        if (element->value && !element->refreshHooks.empty())
            elements.push_back(element);
    }
    // What an instance depends on was built before it, and fetches first.
    std::sort(elements.begin(), elements.end(), [](const auto& a, const auto& b) { return a->sequence < b->sequence; });
    for (const auto& element : elements) {
        // A hook may invalidate instances whose turn is still to come: those are left alone.
        const AsyncGuard::Ticket alive = element->guard.ticket();
        // A copy, since a running hook may register further hooks or cause a disposal that clears
        // the list. The ticket ends the loop for an instance disposed by one of its own hooks.
        const auto hooks = element->refreshHooks;
        for (const auto& hook : hooks) {
            if (!alive || !element->value)
                break;
            try {
                hook();
            } catch (const std::exception& error) {
                qWarning().noquote() << "onRefresh of provider" << element->name() << "failed:" << error.what();
            } catch (...) {
                qWarning().noquote() << "onRefresh of provider" << element->name() << "failed";
            }
        }
    }
}

ProviderContainer::~ProviderContainer()
{
    Q_ASSERT_X(m_children.empty(), "ProviderContainer", "a container ended before its child containers");
    if (m_parent)
        detail::eraseOne(m_parent->m_children, this);
    // From here on, releaseIfUnused, dropIfUnused and listenerLeft return at once for this
    // container, so the map and the timers stay as they are while the disposals run. A dispose
    // hook can still read an existing value, but a new element is refused.
    m_destroying = true;
    std::vector<std::shared_ptr<Element>> elements;
    elements.reserve(m_elements.size());
    for (const auto& [key, element] : m_elements)
        elements.push_back(element);
    std::sort(elements.begin(), elements.end(),
              [](const auto& a, const auto& b) { return a->sequence > b->sequence; });
    // Listeners are not notified here. Their weak pointers expire with the elements, which makes a
    // later close of a subscription do nothing.
    for (const auto& element : elements)
        dispose(*element);
    m_elements.clear();
}

// Finds or creates the entry in the owning container without building a value. The create function
// is chosen once, at creation: an override added later would not reach an existing element.
std::shared_ptr<Element> ProviderContainer::elementFor(const detail::ElementKey& key)
{
    ProviderContainer& owner = ownerOf(key.node);
    if (&owner != this)
        return owner.elementFor(key);
    if (const auto it = m_elements.find(key); it != m_elements.end())
        return it->second;
    if (m_destroying)
        throw std::logic_error("a provider was read while its container was being destroyed");
    auto element = std::make_shared<Element>();
    element->container = this;
    element->key = key;
    element->retention = key.node->retention();
    if (const detail::ErasedCreate* replaced = overrideFor(key)) {
        element->create = *replaced;
    } else {
        const detail::ProviderNode* node = key.node;
        element->create = [node](Ref& ref, const detail::ParamBase* param) { return node->create(ref, param); };
    }
    m_elements.emplace(key, element);
    return element;
}

// Runs the create function and stores the result. The element must have no value yet; callers
// check that.
void ProviderContainer::build(const std::shared_ptr<Element>& element)
{
    if (element->container != this) {
        element->container->build(element);
        return;
    }
    // Catches cycles: if A watches B and B watches A, the inner read of A finds no value, comes
    // here with A still building and throws. The exception then passes through both create
    // functions, and each build cleans up its own element.
    if (element->building)
        throw std::logic_error("provider \"" + std::string(element->key.node->name())
                               + "\" depends on itself");
    element->building = true;
    std::shared_ptr<void> made;
    try {
        Ref ref(this, element, element->guard.ticket());
        made = element->create(ref, element->key.param.get());
    } catch (...) {
        element->building = false;
        // Disposal also undoes a half-finished build: edges, timers, subscriptions and hooks
        // registered before the throw go, and copies of the Ref become stale. The entry stays if a
        // listener is waiting on it.
        dispose(*element);
        dropIfUnused(element);
        throw;
    }
    element->building = false;
    if (element->valueSetWhileBuilding)
        made = std::move(element->valueSetWhileBuilding);
    element->value = std::move(made);
    // Taken after the create function returned, so what it watched already has lower numbers. If A
    // watches B in a new container, B gets 1 and A gets 2, and sorting downwards disposes A first.
    element->sequence = nextSequence();
}

std::shared_ptr<void> ProviderContainer::readErased(const detail::ElementKey& key, Element* dependent)
{
    const auto element = elementFor(key);
    if (!element->value)
        build(element);
    if (dependent) {
        // Watching the same provider twice records one edge, as dispose removes one edge per
        // dependency.
        if (std::find(dependent->dependencies.begin(), dependent->dependencies.end(), element.get())
            == dependent->dependencies.end()) {
            dependent->dependencies.push_back(element.get());
            element->dependents.push_back(dependent);
        }
        element->releaseTimer.cancel();
    } else {
        // A read without a dependent holds nothing, so the countdown starts here, unless something
        // else uses the instance or a countdown is already running.
        element->container->releaseIfUnused(*element);
    }
    return element->value;
}

std::unique_ptr<ProviderSubscription> ProviderContainer::listenErased(const detail::ElementKey& key,
                                                                      std::function<void()> onChange)
{
    const auto element = elementFor(key);
    std::unique_ptr<ProviderSubscription> subscription(new ProviderSubscription(element, std::move(onChange)));
    // Registered before the build, so the element counts as used meanwhile. If the build throws,
    // the subscription's destructor takes it off the list again and lets the empty entry be
    // dropped.
    element->listeners.push_back(subscription.get());
    element->releaseTimer.cancel();
    if (!element->value)
        build(element);
    return subscription;
}

void ProviderContainer::invalidateErased(const detail::ElementKey& key)
{
    // Looks the element up without creating it: invalidating a provider that has no entry does
    // nothing.
    ProviderContainer& owner = ownerOf(key.node);
    if (const auto it = owner.m_elements.find(key); it != owner.m_elements.end())
        invalidateFrom({it->second}, true);
}

void ProviderContainer::invalidateFamily(const detail::ProviderNode* family)
{
    ProviderContainer& owner = ownerOf(family);
    std::vector<std::shared_ptr<Element>> members;
    for (const auto& [key, element] : owner.m_elements) {
        if (key.node == family)
            members.push_back(element);
    }
    invalidateFrom(std::move(members), true);
}

// Creates the entry when there is none and fills it without running the create function.
void ProviderContainer::setErased(const detail::ElementKey& key, std::shared_ptr<void> value)
{
    const auto element = elementFor(key);
    if (element->building)
        throw std::logic_error("provider \"" + std::string(element->key.node->name())
                               + "\" was set while it was being created");
    setElementValue(element, std::move(value));
}

void ProviderContainer::setElementValue(const std::shared_ptr<Element>& element, std::shared_ptr<void> value)
{
    if (element->building) {
        element->valueSetWhileBuilding = std::move(value);
        return;
    }
    // A replaced value keeps its place in the disposal order; only a value that appears where
    // there was none takes a new number.
    if (!element->value)
        element->sequence = nextSequence();
    element->value = std::move(value);
    // The element is a root that must survive: its dependents are disposed, and it and they notify
    // their listeners.
    invalidateFrom({element}, false);
    element->container->releaseIfUnused(*element);
}

// False for an entry that merely waits with listeners, and, unlike a read, also for a scope that
// no container here holds.
bool ProviderContainer::hasInstance(const detail::ElementKey& key) const
{
    for (const ProviderContainer* container = this; container; container = container->m_parent) {
        if (container->m_scope != key.node->scope())
            continue;
        const auto it = container->m_elements.find(key);
        return it != container->m_elements.end() && it->second->value;
    }
    return false;
}

// The one path for invalidation and set. Take A with B watching A and C watching both, built as 1,
// 2 and 3: C is found twice but recorded once, disposal runs C, B, A, and listeners hear A, B, C.
// With disposeRoots false, A keeps its value and is only announced.
void ProviderContainer::invalidateFrom(std::vector<std::shared_ptr<Element>> roots, bool disposeRoots)
{
    // Everything downstream of the roots, each once.
    std::vector<std::shared_ptr<Element>> affected;
    std::unordered_set<Element*> seen;
    std::vector<Element*> pending;
    for (const auto& root : roots) {
        if (seen.insert(root.get()).second) {
            affected.push_back(root);
            pending.push_back(root.get());
        }
    }
    while (!pending.empty()) {
        Element* current = pending.back();
        pending.pop_back();
        for (Element* dependent : current->dependents) {
            if (seen.insert(dependent).second) {
                // Turns the raw edge into a shared pointer, so the element lasts until the end of
                // this function even when it is dropped from its map.
                affected.push_back(dependent->container->m_elements.at(dependent->key));
                pending.push_back(dependent);
            }
        }
    }
    std::sort(affected.begin(), affected.end(), [](const auto& a, const auto& b) { return a->sequence > b->sequence; });

    std::unordered_set<Element*> rootSet;
    for (const auto& root : roots)
        rootSet.insert(root.get());
    for (const auto& element : affected) {
        // An element without a value has nothing to dispose, yet its listeners are still told. One
        // that is building is left to its own build call.
        if ((disposeRoots || !rootSet.contains(element.get())) && element->value && !element->building)
            element->container->dispose(*element);
    }
    // Entries with listeners survive this, which is how a subscription carries over from one
    // instance to the next.
    for (const auto& element : affected)
        element->container->dropIfUnused(element);

    // Notified once all disposals are done, so a callback that reads gets a newly built instance
    // and not one about to go.
    std::reverse(affected.begin(), affected.end());
    notifyListeners(affected);
}

void ProviderContainer::notifyListeners(const std::vector<std::shared_ptr<Element>>& elements)
{
    for (const auto& element : elements) {
        // A snapshot, because callbacks may add or remove listeners. The QPointer covers a deleted
        // subscription, and the search in the live list covers one that was closed but still
        // exists.
        std::vector<QPointer<ProviderSubscription>> listeners(element->listeners.begin(), element->listeners.end());
        for (const auto& listener : listeners) {
            if (listener && std::find(element->listeners.begin(), element->listeners.end(), listener.data())
                    != element->listeners.end())
                listener->notify();
        }
    }
}

// Ends the current instance but leaves the entry in the map; callers decide on that through
// dropIfUnused. Each member list is emptied before its old contents are destroyed or run, so code
// that comes back here finds the element already cleared.
void ProviderContainer::dispose(Element& element)
{
    // First, so that work started by the instance sees it as ended during all the steps below.
    // Dispose hooks are included: one that uses its Ref to read or listen gets a logic_error,
    // which is logged.
    element.guard.advance();
    element.links = 0;
    element.releaseTimer.cancel();
    {
        auto timers = std::move(element.timers);
        element.timers.clear();
    }
    {
        auto subscriptions = std::move(element.subscriptions);
        element.subscriptions.clear();
    }
    element.refreshHooks.clear();
    auto hooks = std::move(element.disposeHooks);
    element.disposeHooks.clear();
    // The value still exists while the hooks run, and a hook that throws does not stop the others
    // or the rest of the disposal.
    for (auto hook = hooks.rbegin(); hook != hooks.rend(); ++hook) {
        try {
            (*hook)();
        } catch (const std::exception& error) {
            qWarning().noquote() << "onDispose of provider" << element.name() << "failed:" << error.what();
        } catch (...) {
            qWarning().noquote() << "onDispose of provider" << element.name() << "failed";
        }
    }
    {
        // The instance's destructor runs at the end of this block, before the edges are cut, so
        // what it watched has not been released on its account yet.
        auto value = std::move(element.value);
        element.value.reset();
        element.valueSetWhileBuilding.reset();
    }
    const auto dependencies = std::move(element.dependencies);
    element.dependencies.clear();
    // Losing its last dependent starts a dependency's own countdown, in the container that owns
    // it.
    for (Element* dependency : dependencies) {
        detail::eraseOne(dependency->dependents, &element);
        dependency->container->releaseIfUnused(*dependency);
    }
}

void ProviderContainer::listenerLeft(Element& element)
{
    if (m_destroying)
        return;
    // Without a value, the listener was what kept this entry, so it is dropped now and no timer is
    // needed.
    if (!element.value) {
        if (const auto it = m_elements.find(element.key); it != m_elements.end())
            dropIfUnused(it->second);
        return;
    }
    releaseIfUnused(element);
}

// Must be called on the element's own container, whose map is searched below. A running countdown
// is not restarted: with a retention of 60 s, an instance read at 0 s and again at 50 s goes at 60
// s. Listening, watching or keepAlive cancels it.
void ProviderContainer::releaseIfUnused(Element& element)
{
    if (m_destroying || element.isUsed() || !element.value || element.building || element.retention.isForever()
        || element.releaseTimer.isPending())
        return;
    std::weak_ptr<Element> weak = m_elements.at(element.key);
    // Even a delay of zero goes through the clock, so a reference just returned by read() is not
    // disposed within the same call. The weak pointer keeps the timer from holding the element,
    // and its use is checked again when the timer fires.
    element.releaseTimer = m_clock.startTimer(element.retention.delay(), [this, weak] {
        const auto element = weak.lock();
        if (!element || element->isUsed() || element->building)
            return;
        dispose(*element);
        dropIfUnused(element);
    });
}

void ProviderContainer::dropIfUnused(const std::shared_ptr<Element>& element)
{
    if (m_destroying || element->value || element->building || element->isUsed())
        return;
    // The identity check leaves alone a newer element that has taken the same key.
    if (const auto it = m_elements.find(element->key); it != m_elements.end() && it->second == element)
        m_elements.erase(it);
}

} // namespace quorvane
