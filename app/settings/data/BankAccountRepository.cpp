/*
 * Reads and writes the signed-in user's rows in the bank_accounts table, decrypting what comes in
 * and encrypting what goes out. Each public operation gets the user id first, so nothing is sent
 * when that fails, and then puts the id into its filter or its row. Create and update build their
 * row with encryptedPayload, while update and delete share changeOwnAccount. Errors are caught,
 * carried out of the handler and thrown again by rethrowWrapped with the operation's prefix.
 */
#include "settings/data/BankAccountRepository.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"
#include "core/encryption/FieldEncryption.h"
#include "core/models/RecordJson.h"
#include "core/runtime/FailureText.h"
#include "settings/data/RepositoryLifetime.h"

#include <QUuid>

namespace quorvane {

namespace {

const QString kTable = QStringLiteral("bank_accounts");

// Narrows an update or a delete to the user's own account `accountId`; an id that is not one of
// theirs matches nothing and fails.
QCoro::Task<void> changeOwnAccount(RestQuery change, QString accountId, QString userId)
{
    // Selecting the id makes the backend return the rows it changed. Without that, a filter that
    // matched nothing would look like success.
    change.eq(QStringLiteral("id"), accountId).eq(QStringLiteral("user_id"), userId).select(QStringLiteral("id"));
    auto run = change.execute();
    const Json rows = co_await std::move(run);
    if (!rows.is_array() || rows.empty())
        throw AccountError(QStringLiteral("Bank account not found"));
}

// Being noreturn, it lets getBankAccounts end on this call without a co_return value.
[[noreturn]] void rethrowWrapped(const QString& prefix, const std::exception_ptr& failure)
{
    throw AccountError(prefix + failureText(failure));
}

} // namespace

QCoro::Task<QList<BankAccount>> BankAccountRepository::getBankAccounts()
{
    std::exception_ptr failure;
    try {
        // After a wait only the encryption, which outlives this repository, is used.
        FieldEncryption& encryption = m_encryption;
        const QString userId = requireCurrentUserId(m_client);
        Json rows = co_await m_client.from(kTable)
                        .select(QStringLiteral("*"))
                        .eq(QStringLiteral("user_id"), userId)
                        .order(QStringLiteral("updated_at"), RestOrder::desc().nullsLast())
                        .execute();
        QList<BankAccount> accounts;
        // An answer that is not an array gives an empty list. Rows are decrypted one after
        // another, which keeps the query's order, and one row that fails makes the whole read
        // fail.
        if (rows.is_array())
            for (Json& row : rows)
                accounts.append(records::fromJson<BankAccount>(
                    co_await encryption.decryptRecordFields(std::move(row), bankAccountEncryptedFieldSchema())));
        co_return accounts;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrapped(QStringLiteral("Failed to get bank accounts: "), failure);
}

// Takes the account by reference across a wait, so the caller must keep it alive. Create and
// update do, as they hold it by value in their own coroutine frame.
QCoro::Task<Json> BankAccountRepository::encryptedPayload(const BankAccount& account)
{
    Json payload = records::toJson(account);
    // The id and the times are the backend's to set.
    for (const char* column : {"id", "created_at", "updated_at"})
        payload.erase(column);
    co_return co_await m_encryption.encryptRecordFields(std::move(payload),
        bankAccountEncryptedFieldSchema().topLevelFields(), {}, &m_client);
}

QCoro::Task<void> BankAccountRepository::createBankAccount(BankAccount account)
{
    std::exception_ptr failure;
    try {
        const AsyncGuard::Ticket alive = m_lifetime.ticket();
        const QString userId = requireCurrentUserId(m_client);
        Json row = co_await encryptedPayload(account);
        // Encryption has waited, and m_client below belongs to the repository, so its lifetime is
        // checked before the member is read again.
        throwIfSettingsAccountEnded(alive, QStringLiteral("the bank account"));
        // Both ids are added after encryption, so they stay plain text, and user_id replaces any
        // value the payload carried.
        row["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        row["user_id"] = userId.toStdString();
        co_await m_client.from(kTable).insert(std::move(row)).returning(RestReturn::Minimal).execute();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrapped(QStringLiteral("Failed to create bank account: "), failure);
}

QCoro::Task<void> BankAccountRepository::updateBankAccount(BankAccount account)
{
    std::exception_ptr failure;
    try {
        const AsyncGuard::Ticket alive = m_lifetime.ticket();
        const QString userId = requireCurrentUserId(m_client);
        Json payload = co_await encryptedPayload(account);
        throwIfSettingsAccountEnded(alive, QStringLiteral("the bank account"));
        // The payload no longer contains the id, so the account's id serves only as a filter and
        // the update cannot rewrite it.
        auto change = changeOwnAccount(m_client.from(kTable).update(std::move(payload)), account.id, userId);
        co_await std::move(change);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrapped(QStringLiteral("Failed to update bank account: "), failure);
}

// Needs no lifetime ticket: the request is built before the first wait, and changeOwnAccount is a
// free function that works on its own copies.
QCoro::Task<void> BankAccountRepository::deleteBankAccount(QString accountId)
{
    std::exception_ptr failure;
    try {
        const QString userId = requireCurrentUserId(m_client);
        auto change = changeOwnAccount(m_client.from(kTable).remove(), accountId, userId);
        co_await std::move(change);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    rethrowWrapped(QStringLiteral("Failed to delete bank account: "), failure);
}

const EncryptedFieldSchema& bankAccountEncryptedFieldSchema()
{
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const EncryptedFieldSchema schema = EncryptedFieldSchema::text({"iban", "swift_code"});
    return schema;
}

} // namespace quorvane
