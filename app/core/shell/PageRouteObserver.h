#pragma once

#include "core/shell/AppRouter.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace quorvane {

// The router's navigation observer: keeps, for every page, the views that want to hear when that
// page is current again because the page above it was popped (the home dashboard reloads then).
// Pushing a page over it, or popping the page itself, tells nobody; the router's error page
// neither tells nor is told.
class PageRouteObserver final : public NavigationObserver {
public:
    // `onShownAgain` runs for the page of `pageKey` while `subscriber` lives.
    void subscribe(const QString& pageKey, QObject* subscriber, std::function<void()> onShownAgain);
    void unsubscribe(QObject* subscriber);

    void didPush(const RouteResolution& page, const RouteResolution& previous) override;
    void didPop(const RouteResolution& page, const RouteResolution& revealed) override;

private:
    struct Subscription {
        QPointer<QObject> subscriber;
        std::function<void()> onShownAgain;
    };
    QHash<QString, std::vector<Subscription>> m_subscriptions;
};

} // namespace quorvane
