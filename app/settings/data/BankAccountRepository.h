#pragma once

// The signed-in user's bank accounts (printed on the user's financial documents); IBAN and SWIFT
// are stored encrypted with the company key.

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;

// Every failure is an AccountError whose message starts with the operation ("Failed to get bank
// accounts: ") and goes on with the cause's text form.
class BankAccountRepository {
public:
    BankAccountRepository(BackendClient& client, FieldEncryption& encryption) : m_client(client), m_encryption(encryption) {}

    // Newest change first, accounts without a change time last.
    QCoro::Task<QList<BankAccount>> getBankAccounts();
    // Stores the account under a new id (the account's own id is not used).
    QCoro::Task<void> createBankAccount(BankAccount account);
    // Update and delete touch only the user's own account; an id that is not one of them fails
    // with "Bank account not found" (the server matched nothing).
    QCoro::Task<void> updateBankAccount(BankAccount account);
    QCoro::Task<void> deleteBankAccount(QString accountId);

private:
    QCoro::Task<Json> encryptedPayload(const BankAccount& account);

    BackendClient& m_client;
    FieldEncryption& m_encryption;
    // Expires with this repository: a call that waited checks it before touching the repository.
    AsyncGuard m_lifetime;
};

// The encrypted columns of a bank account.
const EncryptedFieldSchema& bankAccountEncryptedFieldSchema();

} // namespace quorvane
