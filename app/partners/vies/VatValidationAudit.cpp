/*
 * Turns a finished VAT check into one audit record and passes it to the sink it is given.
 * BackendVatValidationAudit is the sink that writes through the backend client.
 */
#include "partners/api/VatValidationAudit.h"

#include "domain/customers/VatValidationAuditWriter.h"

#include <QDebug>

namespace quorvane {

QCoro::Task<void> BackendVatValidationAudit::recordVatValidation(std::optional<QString> companyId, QString dedupeKey,
                                                                 QString entityId, Json metadata, QString summary,
                                                                 QString targetLabel)
{
    // The writer sits in the coroutine frame, so it lives until the awaited write has ended.
    VatValidationAuditWriter writer(m_client);
    auto write = writer.recordVatValidation(std::move(companyId), std::move(dedupeKey), std::move(entityId),
                                            std::move(metadata), std::move(summary), std::move(targetLabel));
    co_await std::move(write);
}

QCoro::Task<void> recordVatValidationEvent(std::shared_ptr<VatValidationAuditSink> writer, VatCheckResult result,
                                           std::optional<QString> companyId)
{
    // With a null sink nothing is recorded and the task completes without an error.
    if (!writer)
        co_return;
    const QString label = result.countryCode + result.vatNumber;
    // The check time is part of the key, so a later check of the same number becomes a record of
    // its own. For "BG" and "123456789" the key starts with "vies:BG123456789:".
    const QString dedupeKey =
        QStringLiteral("vies:") + label + u':' + result.checkedAt.toUtc().toIsoUtc();
    try {
        auto write = writer->recordVatValidation(std::move(companyId), dedupeKey, label, result.toAuditJson(),
                                                 result.valid ? QStringLiteral("VAT number valid")
                                                              : QStringLiteral("VAT number invalid"),
                                                 label);
        co_await std::move(write);
    } catch (const std::exception& e) {
        // The audit is evidence, never a reason to fail the check.
        qDebug().noquote() << "VAT validation audit not written:" << e.what();
    }
}

} // namespace quorvane
