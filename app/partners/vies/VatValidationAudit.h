#pragma once

// Every VIES answer is kept in the company's audit trail as evidence of the check.

#include "core/runtime/Json.h"
#include "partners/vies/VatCheckResult.h"

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// What the VIES check needs of the audit trail's writer of VAT validations (the settings area's
// VatValidationAuditWriter). A writer ignores its own failures.
class VatValidationAuditSink {
public:
    virtual ~VatValidationAuditSink() = default;
    // Without a company id, the writer uses the signed-in user's company.
    virtual QCoro::Task<void> recordVatValidation(std::optional<QString> companyId, QString dedupeKey,
                                                  QString entityId, Json metadata, QString summary,
                                                  QString targetLabel) = 0;
};

// Writes nothing; stands in until an audit writer is provided.
class NoVatValidationAudit final : public VatValidationAuditSink {
public:
    QCoro::Task<void> recordVatValidation(std::optional<QString>, QString, QString, Json, QString, QString) override;
};

// Records one check: entity id and target label = country code + VAT number ("BG123456789"),
// summary "VAT number valid" / "VAT number invalid", the result's audit JSON as metadata, and the
// deduplication key "vies:" + country code + number + ":" + the checked-at time. Failures are
// ignored.
QCoro::Task<void> recordVatValidationEvent(std::shared_ptr<VatValidationAuditSink> writer, VatCheckResult result,
                                           std::optional<QString> companyId = std::nullopt);

} // namespace quorvane
