/*
 * Sends a finished VAT check to the audit trail as one procedure call. The recording coroutine
 * settles the company first, has the static builder turn the details into named arguments, and
 * then waits for the backend. Failures end in a log line, so awaiting the task tells the caller
 * nothing about whether the event was stored.
 */
#include "domain/customers/VatValidationAuditWriter.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"

#include <QDebug>

namespace quorvane {

Json VatValidationAuditWriter::vatValidationArguments(const QString& companyId, const QString& dedupeKey,
    const QString& entityId, const Json& metadata, const QString& summary, const QString& targetLabel)
{
    Json arguments = Json::object();
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_entity_type"] = "vat_validation";
    arguments["p_entity_id"] = entityId.toStdString();
    arguments["p_action"] = "validated";
    arguments["p_feature"] = "finance";
    arguments["p_table_name"] = "app";
    arguments["p_target_label"] = targetLabel.toStdString();
    arguments["p_summary"] = summary.toStdString();
    // Metadata that is not an object, such as null or an array, is replaced by {}, so the
    // procedure receives an object in every case.
    arguments["p_metadata"] = metadata.is_object() ? metadata : Json::object();
    arguments["p_changes"] = Json::array();
    arguments["p_source"] = "app";
    arguments["p_parent_entity_type"] = nullptr;
    arguments["p_parent_entity_id"] = nullptr;
    arguments["p_dedupe_key"] = dedupeKey.toStdString();
    return arguments;
}

QCoro::Task<> VatValidationAuditWriter::recordVatValidation(std::optional<QString> companyId, QString dedupeKey,
    QString entityId, Json metadata, QString summary, QString targetLabel)
{
    // The company lookup is inside the try as well: if it throws, the event is dropped just like
    // one whose write failed.
    try {
        if (!companyId)
            companyId = co_await resolveCurrentCompanyId(m_client);
        if (!companyId || companyId->isEmpty())
            co_return;
        co_await m_client.rpc(QStringLiteral("audit_write_event"),
            vatValidationArguments(*companyId, dedupeKey, entityId, metadata, summary, targetLabel)).execute();
    } catch (const std::exception& error) {
        qInfo() << "VAT check audit write dropped:" << error.what();
    } catch (...) {
        qInfo() << "VAT check audit write dropped";
    }
}

} // namespace quorvane
