#pragma once

// Every VIES answer is kept in the company's audit trail as evidence of the check.

#include "core/runtime/Json.h"
#include "partners/api/VatCheckResult.h"

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// What the VIES check needs of the audit trail's writer of VAT validations, so that tests can
// stand in for it. A writer ignores its own failures.
class VatValidationAuditSink {
public:
    virtual ~VatValidationAuditSink() = default;
    // Without a company id, the writer uses the signed-in user's company.
    virtual QCoro::Task<void> recordVatValidation(std::optional<QString> companyId, QString dedupeKey,
                                                  QString entityId, Json metadata, QString summary,
                                                  QString targetLabel) = 0;
};

// The audit trail itself, through VatValidationAuditWriter (procedure `audit_write_event`).
class BackendVatValidationAudit final : public VatValidationAuditSink {
public:
    explicit BackendVatValidationAudit(BackendClient& client) : m_client(client) {}
    QCoro::Task<void> recordVatValidation(std::optional<QString> companyId, QString dedupeKey, QString entityId,
                                          Json metadata, QString summary, QString targetLabel) override;

private:
    BackendClient& m_client;
};

// Records one check: entity id and target label = country code + VAT number ("BG123456789"),
// summary "VAT number valid" / "VAT number invalid", the result's audit JSON as metadata, and the
// deduplication key "vies:" + country code + number + ":" + the checked-at time. Failures are
// ignored.
QCoro::Task<void> recordVatValidationEvent(std::shared_ptr<VatValidationAuditSink> writer, VatCheckResult result,
                                           std::optional<QString> companyId = std::nullopt);

} // namespace quorvane
