/*
 * Holds the state of the company page and keeps it in step with the backend. A load shows loading,
 * waits for the repository, then subscribes to the row of the company it got and shows the result.
 * An update of that row starts another load only when the review status differs from the one
 * shown. Coroutines here can outlast the controller, so they check a QPointer after waiting before
 * they touch a member.
 */
#include "core/auth/CompanyController.h"

#include "core/auth/AccountError.h"
#include "core/auth/CompanyRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"

#include <QPointer>

namespace quorvane {

CompanyController::CompanyController(CompanyRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
    reload();
}

CompanyController::~CompanyController()
{
    // The channel belongs to the realtime client, which outlives this object here; its callback
    // captures this, so it must be removed before the controller is gone.
    if (m_channel)
        m_repository.client().realtime().removeChannel(m_channel);
}

void CompanyController::follow(const QString& companyId)
{
    // Every successful load comes through here, so a reload of the same company keeps its existing
    // subscription.
    if (companyId == m_followedId)
        return;
    RealtimeClient& realtime = m_repository.client().realtime();
    if (m_channel)
        realtime.removeChannel(m_channel);
    m_followedId = companyId;
    m_channel = realtime.channel(QStringLiteral("company-row-") + companyId);
    m_channel->onPostgresChanges(QStringLiteral("UPDATE"), QStringLiteral("companies"),
                  [this](const Json& change) {
                      // Only a new review status is read again: the user's own edits of the row
                      // must not rebuild the page under them.
                      const std::optional<Company> shown = company();
                      const auto record = change.find("record");
                      std::optional<QString> status;
                      if (record != change.end() && record->is_object()) {
                          const auto stored = record->find("verification_status");
                          if (stored != record->end() && stored->is_string())
                              status = QString::fromStdString(stored->get<std::string>());
                      }
                      // With "pending" on the page, a record saying "pending" is ignored and one
                      // saying "approved" reloads. When no company is shown, as during a load or
                      // after an error, any update reloads.
                      if (!shown || shown->verificationStatus != status)
                          reload();
                  },
                  QStringLiteral("id=eq.") + companyId)
        .subscribe();
}

void CompanyController::reload()
{
    startOwnedTask(this, QStringLiteral("companyLoad"), [this] { return load(); });
}

std::optional<Company> CompanyController::company() const
{
    if (const auto* success = std::get_if<CompanyStateSuccess>(&m_state))
        return success->company;
    return std::nullopt;
}

void CompanyController::setState(CompanyState state)
{
    // Stored before the signal, so that a slot calling state() sees the new value.
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> CompanyController::load()
{
    setState(CompanyStateLoading{});
    QPointer<CompanyController> self(this);
    std::optional<Company> company;
    std::exception_ptr failure;
    try {
        company = co_await m_repository.loadCurrentCompany();
    } catch (...) {
        failure = std::current_exception();
    }
    // The controller may have been destroyed during the wait; from here on its members are used
    // only if it still exists.
    if (!self)
        co_return;
    if (company) {
        follow(company->id);
        setState(CompanyStateSuccess{.company = *company});
    }
    else
        setState(CompanyStateError{.message = failureText(failure)});
}

QCoro::Task<void> CompanyController::updateDriverAppEnabled(bool enabled)
{
    // A copy rather than a reference: success points into it, and m_state may be replaced while
    // the call below is waiting.
    const CompanyState before = m_state;
    const auto* success = std::get_if<CompanyStateSuccess>(&before);
    if (!success)
        throw StateError(QString::fromLatin1("Company not loaded"));
    QPointer<CompanyController> self(this);
    try {
        const bool stored = co_await m_repository.setDriverAppEnabled(enabled);
        if (!self)
            co_return;
        Company company = success->company;
        // The backend's answer is shown, not the requested value, so the switch reflects what was
        // really stored.
        company.driverAppEnabled = stored;
        setState(CompanyStateSuccess{.company = company});
    } catch (...) {
        if (self)
            setState(before);
        // Passed on even when the controller is gone, since the caller still awaits the outcome.
        throw;
    }
}

} // namespace quorvane
