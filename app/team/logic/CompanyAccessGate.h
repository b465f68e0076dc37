#pragma once

// The company access check of the onboarding screen: checking, then on to the dashboard for a
// member, the choice to join or create for a user without a company, or the failed view with the
// category text of the failure (only Try Again repeats the check).

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyAccessGate : public QObject {
    Q_OBJECT
public:
    enum class State { checking, failed, choice };

    struct Steps {
        // True when the signed-in user's membership names a company.
        std::function<QCoro::Task<bool>()> hasCompanyMembership;
        // Runs once a membership was found, before `memberFound` (reloads the account state).
        std::function<QCoro::Task<void>()> refreshAccount;
    };

    CompanyAccessGate(Steps steps, std::function<Language()> language, QObject* parent = nullptr);

    State state() const { return m_state; }
    // The failed view's text, or the banner under the two cards.
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    void setErrorMessage(std::optional<QString> message);

    // Starts a check; does nothing while one runs.
    void check();

signals:
    void stateChanged();
    // The user has a company: the screen goes on to "/dashboard".
    void memberFound();

private:
    QCoro::Task<void> run();

    Steps m_steps;
    std::function<Language()> m_language;
    State m_state = State::checking;
    bool m_running = false;
    std::optional<QString> m_errorMessage;
    AsyncGuard m_guard;
};

} // namespace quorvane
