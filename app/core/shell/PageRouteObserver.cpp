/*
 * Tells the subscribers of a page when popping the page above it shows theirs again. Subscriptions
 * are grouped by page key, and both unsubscribe and didPop drop entries whose subscriber is null.
 */
#include "core/shell/PageRouteObserver.h"

#include <algorithm>

namespace quorvane {

void PageRouteObserver::subscribe(const QString& pageKey, QObject* subscriber, std::function<void()> onShownAgain)
{
    m_subscriptions[pageKey].push_back({subscriber, std::move(onShownAgain)});
}

void PageRouteObserver::unsubscribe(QObject* subscriber)
{
    for (auto it = m_subscriptions.begin(); it != m_subscriptions.end();) {
        std::erase_if(*it, [subscriber](const Subscription& s) { return !s.subscriber || s.subscriber == subscriber; });
        // Erasing already yields the next key, so the loop steps on only when this one stays.
        it = it->empty() ? m_subscriptions.erase(it) : std::next(it);
    }
}

void PageRouteObserver::didPush(const RouteResolution&, const RouteResolution&) {}

void PageRouteObserver::didPop(const RouteResolution& page, const RouteResolution& revealed)
{
    if (page.isError() || revealed.isError())
        return;
    const auto it = m_subscriptions.find(revealed.state.pageKey);
    if (it == m_subscriptions.end())
        return;
    std::erase_if(*it, [](const Subscription& s) { return !s.subscriber; });
    // A callback may subscribe or unsubscribe: it runs on a copy.
    const std::vector<Subscription> listeners = *it;
    // An entry that an earlier callback unsubscribed is still in the copy and runs, unless its
    // subscriber is null by then.
    for (const Subscription& s : listeners) {
        if (s.subscriber)
            s.onShownAgain();
    }
}

} // namespace quorvane
