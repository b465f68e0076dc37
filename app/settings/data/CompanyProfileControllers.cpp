/*
 * Keeps the state of a company profile and of a bank account list for the interface, and emits
 * stateChanged whenever either is replaced. Both controllers start a load when constructed and
 * hold a guard whose advance() outdates earlier tickets, so a late answer is dropped. Profile
 * changes remember the previous state, start a save and leave the next state to finishUpdate. Bank
 * account writes pass through change and afterChange, which reload the list on success. A failed
 * load ends as an error state, whereas a failed write also reaches the caller as an exception.
 */
#include "settings/api/CompanyProfileControllers.h"

#include "core/auth/AccountError.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "settings/data/BankAccountRepository.h"
#include "settings/api/CompanyProfileRepository.h"

namespace quorvane {

CompanyProfileController::CompanyProfileController(CompanyProfileRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
    startOwnedTask(this, QStringLiteral("companyProfileLoad"), [this] { return load(); });
}

// Has a value only in the success state, so it is empty while loading, which includes the time a
// logo upload runs.
std::optional<CompanyProfile> CompanyProfileController::profile() const
{
    if (const auto* success = std::get_if<CompanyProfileStateSuccess>(&m_state))
        return success->profile;
    return std::nullopt;
}

void CompanyProfileController::setState(CompanyProfileState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> CompanyProfileController::load()
{
    // Advance first, then take the ticket: a ticket taken earlier would be outdated by this very
    // call.
    m_guard.advance();
    const auto ticket = m_guard.ticket();
    setState(CompanyProfileStateLoading{});
    // The result is gathered in a local, so nothing of the controller is touched after the wait
    // until the ticket has been tested.
    CompanyProfileState next = CompanyProfileStateLoading{};
    try {
        std::optional<CompanyProfile> profile = co_await m_repository.fetchProfile();
        if (profile)
            next = CompanyProfileStateSuccess{std::move(*profile)};
        else
            next = CompanyProfileStateEmpty{};
    } catch (...) {
        next = CompanyProfileStateError{failureText(std::current_exception())};
    }
    if (ticket)
        setState(std::move(next));
}

// False means that no profile is loaded, and the update then ends without a request or an
// exception. Callers take their ticket after this call, since it advances the guard.
bool CompanyProfileController::beginUpdate()
{
    if (!std::holds_alternative<CompanyProfileStateSuccess>(m_state))
        return false;
    // A load still running would otherwise put back the row as it was before this change.
    m_guard.advance();
    return true;
}

// Settles the state once a save ends. A full save shows the new profile, a CompanySyncError shows
// the profile it carries as saved, and other failures bring back the previous state.
QCoro::Task<void> CompanyProfileController::finishUpdate(AsyncGuard::Ticket ticket, CompanyProfileState previous,
    QCoro::Task<CompanyProfile> save)
{
    std::optional<CompanyProfile> saved;
    std::exception_ptr failure;
    try {
        saved = co_await std::move(save);
    } catch (...) {
        failure = std::current_exception();
    }
    if (ticket) {
        if (saved) {
            setState(CompanyProfileStateSuccess{std::move(*saved)});
        } else {
            try {
                std::rethrow_exception(failure);
            } catch (const CompanySyncError& partial) {
                setState(CompanyProfileStateSuccess{partial.savedProfile()});
            } catch (...) {
                setState(previous);
            }
        }
    }
    // Stands outside the ticket test, so the caller learns of the failure even when a newer
    // operation has taken over the state.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> CompanyProfileController::createFromVat(QString vatNumber, std::optional<QString> address,
    std::optional<QString> companyName, VatCheck checkVat)
{
    // beginUpdate is not used because creation has to work without a loaded profile. The state on
    // display stays until the save ends.
    const CompanyProfileState previous = m_state;
    // A load still running would otherwise put back the state from before the profile existed.
    m_guard.advance();
    const auto ticket = m_guard.ticket();
    QCoro::Task<CompanyProfile> save = m_repository.createFromVat(vatNumber, address, companyName, checkVat);
    co_await finishUpdate(ticket, previous, std::move(save));
}

QCoro::Task<void> CompanyProfileController::uploadLogo(QString filePath)
{
    // Must be copied before the loading state is set below; otherwise a failed upload would
    // restore loading and stay there.
    const CompanyProfileState previous = m_state;
    m_guard.advance();
    const auto ticket = m_guard.ticket();
    setState(CompanyProfileStateLoading{});
    QCoro::Task<CompanyProfile> save = m_repository.uploadLogo(std::move(filePath));
    co_await finishUpdate(ticket, previous, std::move(save));
}

// The current profile stays visible while the save runs, as no loading state is set. On failure
// the same profile is set again and the exception goes on to the caller.
QCoro::Task<void> CompanyProfileController::updateDetails(QString address, QString city, QString companyName,
    QString countryCode, QString phoneNumber, QString postalCode, QString website)
{
    const CompanyProfileState previous = m_state;
    if (!beginUpdate())
        co_return;
    const auto ticket = m_guard.ticket();
    QCoro::Task<CompanyProfile> save = m_repository.updateDetails(std::move(address), std::move(city), std::move(companyName),
        std::move(countryCode), std::move(phoneNumber), std::move(postalCode), std::move(website));
    co_await finishUpdate(ticket, previous, std::move(save));
}

QCoro::Task<void> CompanyProfileController::updateMol(QString molName)
{
    const CompanyProfileState previous = m_state;
    if (!beginUpdate())
        co_return;
    const auto ticket = m_guard.ticket();
    QCoro::Task<CompanyProfile> save = m_repository.updateMol(std::move(molName));
    co_await finishUpdate(ticket, previous, std::move(save));
}

QCoro::Task<void> CompanyProfileController::updateEmail(QString email)
{
    const CompanyProfileState previous = m_state;
    if (!beginUpdate())
        co_return;
    const auto ticket = m_guard.ticket();
    QCoro::Task<CompanyProfile> save = m_repository.updateEmail(std::move(email));
    co_await finishUpdate(ticket, previous, std::move(save));
}

BankAccountsController::BankAccountsController(BankAccountRepository& repository, std::function<void()> changed,
    QObject* parent)
    : QObject(parent), m_repository(repository), m_changed(std::move(changed))
{
    startOwnedTask(this, QStringLiteral("bankAccountsLoad"), [this] { return load(); });
}

void BankAccountsController::setState(BankAccountsState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> BankAccountsController::load()
{
    // A second load outdates the first, so when two overlap only the later one sets the result.
    m_guard.advance();
    const auto ticket = m_guard.ticket();
    setState(BankAccountsState{});
    BankAccountsState next;
    // A finished load is no longer loading, whichever of the three results follows: empty, a list
    // or an error text.
    next.isLoading = false;
    try {
        QList<BankAccount> accounts = co_await m_repository.getBankAccounts();
        if (accounts.isEmpty())
            next.isEmpty = true;
        else
            next.accounts = std::move(accounts);
    } catch (...) {
        // The repository's message already names its own operation; this prefix is put in front of
        // it.
        next.errorMessage = QStringLiteral("Failed to load bank accounts: ") + failureText(std::current_exception());
    }
    if (ticket)
        setState(std::move(next));
}

// On success the callback runs before the reload, so listeners hear of the change without waiting
// for the new list, and even if that load then fails.
QCoro::Task<void> BankAccountsController::afterChange(std::exception_ptr failure)
{
    if (!failure) {
        if (m_changed)
            m_changed();
        co_await load();
        co_return;
    }
    // Keeps a load that is still running from replacing the error set below.
    m_guard.advance();
    // Starts from a fresh state, so the accounts listed before are not carried over beside the
    // error.
    BankAccountsState failed;
    failed.isLoading = false;
    failed.errorMessage = failureText(failure);
    setState(std::move(failed));
    std::rethrow_exception(failure);
}

// Runs one write and then reloads (or reports its failure) while the controller is alive; a failure
// always reaches the caller.
QCoro::Task<void> BankAccountsController::change(QCoro::Task<void> write)
{
    // Follows the controller's life rather than m_guard: a load started during the write moves the
    // guard, but the write's result must still be handled.
    const auto alive = AsyncGuard::ticketFor(this);
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        // C++ does not allow co_await inside a handler, so the failure is stored and passed to
        // afterChange later.
        failure = std::current_exception();
    }
    // With the controller gone, no member is touched: success ends quietly without the callback,
    // and a failure is thrown from here.
    if (alive)
        co_await afterChange(failure);
    else if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> BankAccountsController::addBankAccount(BankAccount account)
{
    QCoro::Task<void> write = m_repository.createBankAccount(std::move(account));
    co_await change(std::move(write));
}

QCoro::Task<void> BankAccountsController::updateBankAccount(BankAccount account)
{
    // An id that is not the user's own fails in the repository, and change then both shows that
    // text as the list's error and rethrows it.
    QCoro::Task<void> write = m_repository.updateBankAccount(std::move(account));
    co_await change(std::move(write));
}

QCoro::Task<void> BankAccountsController::deleteBankAccount(QString accountId)
{
    // The list is fetched again rather than edited in place, so deleting the last account ends in
    // the isEmpty state through load.
    QCoro::Task<void> write = m_repository.deleteBankAccount(std::move(accountId));
    co_await change(std::move(write));
}

} // namespace quorvane
