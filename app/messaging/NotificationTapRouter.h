#pragma once

// Opens a notification (from the bell's panel, the in-app banner or a desktop notification): it
// resolves the item's target for the signed-in account, lets open editors with unsaved changes
// agree (the navigation guards), navigates and marks the item read. One open at a time; the
// account is compared after every wait, so a sign-out or company switch meanwhile stops it.

#include "core/runtime/TextPair.h"
#include "core/shell/NavigationGuardRegistry.h"
#include "messaging/NotificationTargets.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The user and company a notification is opened in.
struct NotificationAccount {
    QString userId;
    QString companyId;
    bool operator==(const NotificationAccount&) const = default;
};

class NotificationTapRouter {
public:
    // What the router works with: the application's services, or a test's.
    class Services {
    public:
        virtual ~Services() = default;
        // The session's user with the company of that user's signed-in profile; none otherwise.
        virtual std::optional<NotificationAccount> account() const = 0;
        // Whether there is a place to navigate (the application root is up).
        virtual bool canNavigate() const = 0;
        virtual QCoro::Task<std::optional<NotificationTarget>> resolve(NotificationItem item, QString companyId) = 0;
        // Runs `action` once the open editors agreed.
        virtual QCoro::Task<bool> guarded(NavigationContinuation action) = 0;
        virtual void navigate(const QString& location) = 0;
        virtual QCoro::Task<> markRead(QString itemId) = 0;
        virtual QCoro::Task<> activateWindow() = 0;
        virtual void showMessage(const QString& text) = 0;
        virtual Language language() const = 0;
    };

    explicit NotificationTapRouter(std::unique_ptr<Services> services);
    ~NotificationTapRouter();
    NotificationTapRouter(const NotificationTapRouter&) = delete;
    NotificationTapRouter& operator=(const NotificationTapRouter&) = delete;

    // True when the application navigated to the item's screen. `activateWindow`: bring the
    // window to the front first (a desktop notification's click).
    QCoro::Task<bool> open(NotificationItem item, bool activateWindow = false);
    // The account of the moment; none without a place to navigate or a signed-in profile of the
    // session's user.
    std::optional<NotificationAccount> currentAccount() const;
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<bool> navigateTo(NotificationAccount account, NotificationTarget target);
    bool sameAccount(const NotificationAccount& account) const;
    void say(const TextPair& text) const;

    std::unique_ptr<Services> m_services;
    bool m_busy = false;
    int m_requestCounter = 0;
    // Coroutines resume only while the router lives.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane
