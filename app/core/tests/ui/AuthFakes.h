/*
 * In-memory fakes of the ports behind the sign-in and password recovery screens, and a fixture
 * that wires them to the controllers and a router. The account and sign-in fakes note the calls
 * they get, and a test moves the screens on by publishing states through set() or by switching on
 * a failure flag. A page gets at the wired objects through the context the fixture builds.
 */
#pragma once

#include "core/runtime/PreferenceStore.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppRouter.h"
#include "core/shell/PageContext.h"
#include "core/shell/ThemeModeController.h"
#include "core/ui/NavigationState.h"
#include "core/ui/auth/PasswordRecoveryController.h"
#include "testing/AppComposition.h"
#include "testing/ManualClock.h"

#include <QHash>
#include <QStringList>

namespace quorvane::testing {

// Holds strings alone: readBool answers nothing for any key, so a controller reading a boolean
// preference finds none.
class MemoryPreferences : public PreferenceStore {
public:
    std::optional<QString> readString(const QString& key) const override
    {
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    std::optional<bool> readBool(const QString&) const override { return std::nullopt; }
    bool writeString(const QString& key, const QString& value) override
    {
        // Counted before the refusal, so a refused write raises the count too; remove() is neither
        // counted nor refused.
        ++writes;
        if (refuse)
            return false;
        values.insert(key, value);
        return true;
    }
    bool remove(const QString& key) override
    {
        values.remove(key);
        return true;
    }
    QStringList keys() const override { return values.keys(); }
    QHash<QString, QString> values;
    int writes = 0;
    bool refuse = false;
};

// Records the calls and lets the test publish states.
class FakeAuth : public AuthPort {
public:
    AuthView authView() const override { return view; }
    QCoro::Task<void> signIn(QString email, QString password) override
    {
        calls << QStringLiteral("signIn|%1|%2").arg(email, password);
        set(AuthView::Kind::loading);
        // The view stays at loading: the test has to publish the outcome with set().
        co_return;
    }
    QCoro::Task<void> signUp(QString email, QString first, QString last, QString password) override
    {
        calls << QStringLiteral("signUp|%1|%2|%3|%4").arg(email, first, last, password);
        set(AuthView::Kind::loading);
        co_return;
    }
    void set(AuthView::Kind kind, QString message = {}, std::optional<QString> firstName = std::nullopt)
    {
        // The whole view is replaced, so a first name or message left out is cleared, and the
        // signal goes out even if nothing changed.
        view = AuthView{kind, QStringLiteral("u1"), std::move(firstName), std::move(message)};
        emit authViewChanged();
    }
    AuthView view{AuthView::Kind::unauthenticated, {}, std::nullopt, {}};
    QStringList calls;
};

class FakeIntent : public RecoveryIntentPort {
public:
    AuthRecoveryIntentStatus status() const override { return m_status; }
    std::optional<QString> userId() const override { return m_user; }
    void reset() override { set(AuthRecoveryIntentStatus::idle, std::nullopt); }
    void set(AuthRecoveryIntentStatus status, std::optional<QString> user)
    {
        // No signal without a change, so reset() while already idle with no user is silent.
        if (status == m_status && user == m_user)
            return;
        m_status = status;
        m_user = std::move(user);
        emit changed();
    }

private:
    AuthRecoveryIntentStatus m_status = AuthRecoveryIntentStatus::idle;
    std::optional<QString> m_user;
};

class FakeAccount : public RecoveryAccountPort {
public:
    QCoro::Task<void> requestPasswordReset(QString email) override
    {
        // Recorded before the failure check, so a failed request still shows in calls. The
        // exception stays in the task and reaches whoever awaits it.
        calls << QStringLiteral("reset|") + email;
        if (failRequest)
            throw std::runtime_error("request failed");
        co_return;
    }
    QCoro::Task<void> updatePassword(QString password) override
    {
        calls << QStringLiteral("update|") + password;
        if (failUpdate)
            throw std::runtime_error("update failed");
        co_return;
    }
    QCoro::Task<void> signOutAndClearStorage() override
    {
        // sessionUser is left as it is; a test that needs the session gone must clear it.
        calls << QStringLiteral("signOut");
        if (failSignOut)
            throw std::runtime_error("sign-out failed");
        co_return;
    }
    std::optional<QString> currentUserId() const override { return sessionUser; }
    QStringList calls;
    std::optional<QString> sessionUser = QStringLiteral("u1");
    bool failRequest = false;
    bool failUpdate = false;
    bool failSignOut = false;
};

class FakeRouterAuth : public RouterAuthState {
public:
    std::optional<QString> currentUserId() const override { return user; }
    bool isRecoveryPending() const override { return intent && !intent->isIdle(); }
    std::optional<QString> user;
    // Borrowed, may be null: without an intent no recovery is pending.
    const FakeIntent* intent = nullptr;
};

// Every app-wide object the screens before sign-in need, with fakes behind them.
struct AuthScreensFixture {
    AuthScreensFixture()
    {
        routerAuth.intent = &intent;
    }
    // Members are built in this order and destroyed in reverse, so whatever a controller or the
    // router refers to has to be declared above it.
    MemoryPreferences preferences;
    ThemeModeController themeMode{preferences};
    AppLocaleController locale{preferences};
    FakeAuth auth;
    FakeIntent intent;
    FakeAccount account;
    int finished = 0;
    PasswordRecoveryController recovery{account, intent, [this] { ++finished; }};
    FakeRouterAuth routerAuth;
    AppRouter router{quorvane::testing::appRouteTable(), routerAuth};
    quorvane::testing::AppNavigationState navigation;
    ManualClock clock;
    // Points into this fixture, so the context must not outlive it.
    PageContext context()
    {
        PageContext c;
        c.router = &router;
        c.navigation = &navigation;
        c.auth = &auth;
        c.recovery = &recovery;
        c.themeMode = &themeMode;
        c.locale = &locale;
        c.clock = &clock;
        return c;
    }
};

} // namespace quorvane::testing
