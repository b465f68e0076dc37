/*
 * Carries a tapped notification through a chain of awaited steps: optional window activation,
 * target look-up, guarded navigation, then marking as read. open runs the chain and holds m_busy
 * for its length, while navigateTo wraps the route change in a continuation that the services'
 * guard decides whether to run. The router may be destroyed during a wait, so the coroutines share
 * ownership of m_alive and test it before they touch members again.
 */
#include "messaging/NotificationTapRouter.h"

#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"

#include <QDebug>
#include <QUrl>
#include <QUrlQuery>

#include <exception>
#include <utility>

namespace quorvane {

NotificationTapRouter::NotificationTapRouter(std::unique_ptr<Services> services) : m_services(std::move(services)) {}

// Suspended coroutines hold their own reference to the flag, so it outlives the router and they
// can still read it.
NotificationTapRouter::~NotificationTapRouter()
{
    *m_alive = false;
}

std::optional<NotificationAccount> NotificationTapRouter::currentAccount() const
{
    if (!m_services->canNavigate())
        return std::nullopt;
    return m_services->account();
}

// Having no current account counts as a difference, so a lost session stops an open just as a
// switch does.
bool NotificationTapRouter::sameAccount(const NotificationAccount& account) const
{
    const std::optional<NotificationAccount> now = currentAccount();
    return now && *now == account;
}

void NotificationTapRouter::say(const TextPair& text) const
{
    m_services->showMessage(text.pick(m_services->language()));
}

QCoro::Task<bool> NotificationTapRouter::navigateTo(NotificationAccount account, NotificationTarget target)
{
    const std::shared_ptr<bool> alive = m_alive;
    auto action = [this, alive, account, target]() -> QCoro::Task<bool> {
        // The guard may run this much later, so both conditions are tested again right before
        // navigating.
        if (!*alive || !sameAccount(account))
            co_return false;
        QString route = notificationTargetRoute(target);
        if (target.kind != NotificationDestinationKind::trip) {
            // Each such navigation carries a new request number, so that a screen already showing
            // that place takes it as a new request.
            QUrl url(route);
            QUrlQuery query(url);
            query.removeAllQueryItems(QStringLiteral("notificationRequest"));
            query.addQueryItem(QStringLiteral("notificationRequest"), QString::number(++m_requestCounter));
            url.setQuery(query);
            route = url.toString(QUrl::FullyEncoded);
        }
        m_services->navigate(route);
        co_return true;
    };
    auto chain = m_services->guarded(std::move(action));
    co_return co_await std::move(chain);
}

QCoro::Task<bool> NotificationTapRouter::open(NotificationItem item, bool activateWindow)
{
    // A second open during a running one returns false at once and shows no message.
    if (m_busy)
        co_return false;
    const std::optional<NotificationAccount> taken = currentAccount();
    if (!taken)
        co_return false;
    const NotificationAccount account = *taken;
    const std::shared_ptr<bool> alive = m_alive;
    m_busy = true;
    bool navigated = false;
    try {
        if (activateWindow) {
            auto activation = m_services->activateWindow();
            co_await std::move(activation);
            // Returns taken after the router is gone leave m_busy alone, as it no longer exists;
            // those taken while it lives clear it first, or later opens would be refused.
            if (!*alive)
                co_return false;
        }
        auto resolution = m_services->resolve(item, account.companyId);
        const std::optional<NotificationTarget> target = co_await std::move(resolution);
        if (!*alive)
            co_return false;
        if (!sameAccount(account)) {
            m_busy = false;
            co_return false;
        }
        if (!target) {
            say(sharedTexts::notificationUnavailable);
            m_busy = false;
            co_return false;
        }
        auto navigation = navigateTo(account, *target);
        navigated = co_await std::move(navigation);
        if (!*alive)
            co_return false;
        // A navigation the guard turned down leaves the item unread.
        if (navigated && sameAccount(account)) {
            auto marking = m_services->markRead(item.id);
            co_await std::move(marking);
            if (!*alive)
                co_return false;
        }
    } catch (...) {
        if (!*alive)
            co_return false;
        qDebug().noquote() << QStringLiteral("Notification navigation failed (%1)")
                                  .arg(failureTypeName(std::current_exception()));
        // The failure message is withheld once another account is active.
        if (sameAccount(account))
            say(sharedTexts::notificationOpenFailed);
        m_busy = false;
        co_return false;
    }
    m_busy = false;
    co_return navigated;
}

} // namespace quorvane
