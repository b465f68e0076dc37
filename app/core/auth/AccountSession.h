#pragma once

#include "core/runtime/ProviderContainer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

class AuthController;

// The id of the user whose account a child container holds; fixed for the container's life.
extern const Provider<QString> accountUserIdProvider;

// The signed-in account's child of the application container. It is opened when a user signs in
// and ended when the user signs out or another one signs in, so that every account-scoped instance
// (profile, company, key, caches, lists, notifiers) ends with its account: nothing of one account
// can be read by the next.
class AccountSession : public QObject {
    Q_OBJECT
public:
    // What runs in every newly opened account for as long as it is open (the encryption warm-up):
    // the subscriptions it returns are held until the account ends.
    using Starter = std::function<std::vector<std::unique_ptr<ProviderSubscription>>(ProviderContainer& account)>;

    explicit AccountSession(ProviderContainer& app, Starter starter = {}, QObject* parent = nullptr);
    ~AccountSession() override;

    // Opens the account of `userId`, ending the open one first; none ends it. Nothing happens for
    // the user whose account is open.
    void follow(const std::optional<QString>& userId);
    // Follows the signed-in user of `controller` from now on.
    void followAuthentication(AuthController& controller);
    // Ends the open account and opens a new one for the same user (a recovery, a reset).
    void restart();
    // The open account's data is read again (a reconnect): lists, caches and loaded values fetch
    // anew while every instance stays, so the screens' references, the document session and the
    // company key remain valid. Only follow() and restart() replace the account's instances.
    void refresh();

    // The open account's container; none while nobody is signed in.
    ProviderContainer* container() const { return m_account.get(); }
    const std::optional<QString>& userId() const { return m_userId; }

signals:
    // After an account ended, opened, or both.
    void accountChanged();

private:
    void close();
    void open(const QString& userId);

    ProviderContainer& m_app;
    Starter m_starter;
    std::optional<QString> m_userId;
    std::unique_ptr<ProviderContainer> m_account;
    std::vector<std::unique_ptr<ProviderSubscription>> m_held;
    QMetaObject::Connection m_authConnection;
};

} // namespace quorvane
