#include "core/auth/CompanyController.h"

#include "core/auth/AccountError.h"
#include "core/auth/CompanyRepository.h"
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
    if (!self)
        co_return;
    if (company)
        setState(CompanyStateSuccess{.company = *company});
    else
        setState(CompanyStateError{.message = failureText(failure)});
}

QCoro::Task<void> CompanyController::updateDriverAppEnabled(bool enabled)
{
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
        company.driverAppEnabled = stored;
        setState(CompanyStateSuccess{.company = company});
    } catch (...) {
        if (self)
            setState(before);
        throw;
    }
}

} // namespace quorvane
