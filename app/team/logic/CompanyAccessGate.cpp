/*
 * Runs the membership check as a coroutine and publishes its outcome through the state and two
 * signals. `check` lets one run in at a time, and `run` leaves by one of three ways: member found,
 * choice or failure. The running flag is cleared before the closing signal, so a slot may start
 * the next check directly.
 */
#include "team/logic/CompanyAccessGate.h"

#include "core/auth/AuthErrorMapping.h"
#include "core/runtime/BackgroundTask.h"

namespace quorvane {

CompanyAccessGate::CompanyAccessGate(Steps steps, std::function<Language()> language, QObject* parent)
    : QObject(parent), m_steps(std::move(steps)), m_language(std::move(language))
{
}

void CompanyAccessGate::setErrorMessage(std::optional<QString> message)
{
    // An unchanged message emits nothing, which spares the view a needless update.
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    emit stateChanged();
}

void CompanyAccessGate::check()
{
    if (m_running)
        return;
    // Set before the task starts, so a second call during the run returns above.
    m_running = true;
    m_state = State::checking;
    m_errorMessage.reset();
    emit stateChanged();
    startOwnedTask(m_guard.ticket(), QStringLiteral("companyAccessCheck"), [this] { return run(); });
}

QCoro::Task<void> CompanyAccessGate::run()
{
    const auto ticket = m_guard.ticket();
    std::exception_ptr failure;
    try {
        const bool member = co_await m_steps.hasCompanyMembership();
        // The gate may be destroyed during a wait. The ticket is a local, so it can be tested
        // before any member is touched.
        if (!ticket)
            co_return;
        if (member) {
            // The step is optional. If it throws, the failed view is shown although a membership
            // was found.
            if (m_steps.refreshAccount)
                co_await m_steps.refreshAccount();
            if (!ticket)
                co_return;
            // The checking view stays until the screen has left.
            m_running = false;
            emit memberFound();
            co_return;
        }
        m_running = false;
        m_state = State::choice;
        emit stateChanged();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure may have arrived after the gate ended, so the ticket is tested on this way too.
    if (!ticket)
        co_return;
    m_running = false;
    m_state = State::failed;
    m_errorMessage = authErrorDisplayText(mapAuthError(failure, AuthOperation::accountSetup).category, m_language());
    emit stateChanged();
}

} // namespace quorvane
