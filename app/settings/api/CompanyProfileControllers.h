#pragma once

// The loaded company profile and bank accounts of the signed-in user, held for the screens.
// Loads and changes are ordered by a guard: a load that was overtaken by a newer load or by a
// change drops its answer, so the latest request always wins.

#ifndef Q_MOC_RUN
#include "core/models/CompanyStates.h"
#include "core/runtime/AsyncGuard.h"
#include "settings/api/CompanyProfileRepository.h"
#endif

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BankAccountRepository;
class CompanyProfileRepository;

class CompanyProfileController : public QObject {
    Q_OBJECT
public:
    // Starts in loading and loads at once. The repository must outlive the controller.
    explicit CompanyProfileController(CompanyProfileRepository& repository, QObject* parent = nullptr);

    const CompanyProfileState& state() const { return m_state; }
    std::optional<CompanyProfile> profile() const;

    // Never fails: the outcome is the state (empty for a user without a profile row).
    QCoro::Task<void> load();

    // Act only in the success state (otherwise they return at once). On success the state holds
    // the profile read back; on failure the previous state is put back and the failure passed on.
    // A details save whose company-record copy failed keeps the saved profile and still fails.
    QCoro::Task<void> updateDetails(QString address, QString city, QString companyName, QString countryCode,
        QString phoneNumber, QString postalCode, QString website);
    QCoro::Task<void> updateMol(QString molName);
    QCoro::Task<void> updateEmail(QString email);
    // Any state: loading while it runs, then success with the stored profile, or the previous
    // state back and the failure passed on.
    QCoro::Task<void> uploadLogo(QString filePath);
    // Creates the profile from a VAT number (any state; never shows loading): success with the new
    // profile, or the previous state back and the failure passed on.
    QCoro::Task<void> createFromVat(QString vatNumber, std::optional<QString> address, std::optional<QString> companyName,
        VatCheck checkVat);

signals:
    void stateChanged();

private:
    void setState(CompanyProfileState state);
    bool beginUpdate();
    // Awaits the save, then shows what it stored while `ticket` holds (or `previous` back on failure)
    // and passes a failure on.
    QCoro::Task<void> finishUpdate(AsyncGuard::Ticket ticket, CompanyProfileState previous,
        QCoro::Task<CompanyProfile> save);

    CompanyProfileRepository& m_repository;
    CompanyProfileState m_state = CompanyProfileStateLoading{};
    AsyncGuard m_guard;
};

// What the bank-account screens read, in this order: loading, error, empty, list.
struct BankAccountsState {
    bool isLoading = true;
    std::optional<QString> errorMessage;
    std::optional<QList<BankAccount>> accounts;
    bool isEmpty = false;
};

class BankAccountsController : public QObject {
    Q_OBJECT
public:
    // `changed` runs after every successful change (documents drop their cached accounts).
    explicit BankAccountsController(BankAccountRepository& repository, std::function<void()> changed = {},
        QObject* parent = nullptr);

    const BankAccountsState& state() const { return m_state; }

    // Never fails; a failure becomes "Failed to load bank accounts: " + its text.
    QCoro::Task<void> load();
    // On success: `changed`, then a reload. On failure: the error state, and the failure is passed on.
    QCoro::Task<void> addBankAccount(BankAccount account);
    QCoro::Task<void> updateBankAccount(BankAccount account);
    QCoro::Task<void> deleteBankAccount(QString accountId);

signals:
    void stateChanged();

private:
    void setState(BankAccountsState state);
    QCoro::Task<void> change(QCoro::Task<void> write);
    QCoro::Task<void> afterChange(std::exception_ptr failure);

    BankAccountRepository& m_repository;
    std::function<void()> m_changed;
    BankAccountsState m_state;
    AsyncGuard m_guard;
};

} // namespace quorvane
