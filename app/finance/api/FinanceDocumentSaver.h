#pragma once

// The one write path of finance documents: `save_finance_document` with the header, the lines as
// item objects (description and notes encrypted), a request id shared by the retries of one save,
// the revision and the saving account. DocumentSaveGuard ends a save when the signed-in user or
// the company key changes while it is prepared or sent.

#include "core/runtime/Json.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class FieldEncryption;

// The text sent as p_kind.
enum class FinanceDocumentKind { invoice, creditNote, debitNote };
QString financeDocumentKindText(FinanceDocumentKind kind);

class DocumentSaveGuard {
public:
    // Records the client and the signed-in user.
    DocumentSaveGuard(BackendClient& client, const FieldEncryption& fields);

    // Verifies, then records the key epoch and the key's company.
    void capture();
    // StateError "Authentication changed while saving the document" unless the same user is
    // signed in and, once captured, the same key is held.
    void verify() const;

    const std::optional<QString>& userId() const { return m_userId; }
    const std::optional<QString>& companyId() const { return m_companyId; }

private:
    BackendClient& m_client;
    const FieldEncryption& m_fields;
    std::optional<QString> m_userId;
    std::optional<std::int64_t> m_keyEpoch;
    std::optional<QString> m_companyId;
};

// One line as the save procedure takes it (before encryption). `direction` is the header's
// payment_type: in an incoming ("credit") document a "transport" line is sent as "Spedition".
Json financeLineItemObject(const InvoiceLineItem& line, FinanceDocumentKind kind, const QString& direction);

// The invoice headers of an insert and an update (27 keys, and the EIK, which the original format
// dropped on every save). created_at / updated_at carry `now` in UTC; the server stamps its own.
Json invoiceSaveHeader(const Invoice& invoice, const Instant& now);
Json invoiceUpdateHeader(const Invoice& invoice, const Instant& now);

class FinanceDocumentSaver {
public:
    FinanceDocumentSaver(BackendClient& client, const FieldEncryption& fields);

    // The stored document (header columns and "items"), as the procedure answers it. Three
    // attempts for transient failures (after 0.5 s and 1 s), all with the same request id;
    // RevisionConflictError for 40001 at once.
    QCoro::Task<Json> save(Json header, QList<InvoiceLineItem> lines, FinanceDocumentKind kind,
        const DocumentSaveGuard& guard, std::optional<QString> documentId = std::nullopt,
        std::optional<Instant> expectedUpdatedAt = std::nullopt);

private:
    BackendClient& m_client;
    const FieldEncryption& m_fields;
};

} // namespace quorvane
