#pragma once

// The finance tables' encrypted columns and the finance repositories' key guards.

#include "core/encryption/EncryptedFieldSchema.h"
#include "core/encryption/EncryptionGuards.h"

namespace quorvane {

const EncryptedFieldSchema& invoiceEncryptedFieldSchema();
const EncryptedFieldSchema& adjustmentNoteEncryptedFieldSchema();
// The lines of invoices and notes, inside their "items".
const EncryptedFieldSchema& lineItemEncryptedFieldSchema();
const EncryptedFieldSchema& invoicePaymentEncryptedFieldSchema();
const EncryptedFieldSchema& expenseEncryptedFieldSchema();

// The e-mail columns of a recurring invoice, encrypted before `save_recurring_invoice` gets them
// and decrypted by name in the rows it returns.
const EncryptedColumns& recurringInvoiceEmailFields();

inline constexpr char kInvoiceEncryptionUnavailable[] = "Encryption is unavailable";

// The account's key, loaded afresh; StateError "Encryption is unavailable" when the load fails.
inline QCoro::Task<void> ensureInvoiceEncryptionReady(const AccountScope& scope, EncryptionService& service)
{
    return ensureAccountKeyLoaded(scope, service, QString::fromLatin1(kInvoiceEncryptionUnavailable));
}

// Never fails: without a key the lists show the envelopes.
inline QCoro::Task<void> ensureFinanceEncryptionReady(CompanyKeyLoader& loader)
{
    return loadEncryptionKeyIfMissing(loader);
}

} // namespace quorvane
