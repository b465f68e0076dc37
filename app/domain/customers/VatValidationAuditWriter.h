#pragma once

// Records a completed VAT number check in the company's audit trail (backend procedure
// `audit_write_event`), as evidence of what the register answered and when.

#include "core/runtime/Json.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

class VatValidationAuditWriter {
public:
    explicit VatValidationAuditWriter(BackendClient& client) : m_client(client) {}

    // Writes one "vat_validation" event ("validated", source "app") to the given company or,
    // without one, to the signed-in user's company (membership first, then profile). With no
    // company it writes nothing. Never fails: the check it records has already been shown, so a
    // failed write (nobody signed in, network, refusal) is dropped. The backend records a
    // repeated `dedupeKey` once.
    QCoro::Task<> recordVatValidation(std::optional<QString> companyId, QString dedupeKey, QString entityId,
        Json metadata, QString summary, QString targetLabel);

    // The arguments of `audit_write_event` for one check, in the procedure's order.
    static Json vatValidationArguments(const QString& companyId, const QString& dedupeKey, const QString& entityId,
        const Json& metadata, const QString& summary, const QString& targetLabel);

private:
    BackendClient& m_client;
};

} // namespace quorvane
