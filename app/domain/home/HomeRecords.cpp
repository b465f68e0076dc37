/*
 * Reads the dashboard's records from the backend and turns the JSON answers into typed records.
 * Lists and pages come from backend functions called with the company's id, while totals and the
 * currency are read from tables directly. Both repositories hold only a reference to the client,
 * which must outlive them and their running tasks.
 */
#include "domain/home/HomeRecords.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/JsonReader.h"
#include "core/util/CurrencyConversion.h"

namespace quorvane {

QCoro::Task<QList<HomeRecordSummary>> HomeRecordsRepository::fetchHomeRecords(QString companyId,
    QList<RecentRecord> records)
{
    QList<HomeRecordSummary> summaries;
    if (records.isEmpty())
        co_return summaries;
    Json entries = Json::array();
    for (const RecentRecord& record : records)
        entries.push_back(Json{{"record_type", storedValue(record.type).toStdString()}, {"record_id", record.id.toStdString()}});
    Json arguments{{"p_company_id", companyId.toStdString()}, {"p_records", entries}};
    const Json result = co_await m_client.rpc(QStringLiteral("dashboard_home_records"), std::move(arguments)).execute();
    // An answer of another shape fails here with the function's name, so it cannot pass for a
    // company without records.
    if (!result.is_array())
        throw records::RecordJsonException("dashboard_home_records", "is not an array");
    co_return records::listFromJson<HomeRecordSummary>(result);
}

QCoro::Task<HomeQueuePage> HomeRecordsRepository::fetchHomeQueuePage(QString companyId, HomeQueueCategory category,
    qint64 offset, qint64 limit)
{
    Json arguments{{"p_company_id", companyId.toStdString()}, {"p_category", storedValue(category).toStdString()},
        {"p_offset", offset}, {"p_limit", limit}};
    const Json result = co_await m_client.rpc(QStringLiteral("dashboard_home_queue"), std::move(arguments)).execute();
    co_return records::fromJson<HomeQueuePage>(result);
}

QCoro::Task<qint64> HomeRecordsRepository::countTotal(QString companyId, HomeTotal total)
{
    // The stored value of the total doubles as the name of the table to count.
    RestQuery query = m_client.from(storedValue(total));
    query.select(QStringLiteral("id")).eq(QStringLiteral("company_id"), companyId);
    // Only customers are narrowed by the deletion flag; the other totals count each row of the
    // company.
    if (total == HomeTotal::customers)
        query.eq(QStringLiteral("is_deleted"), false);
    co_return co_await query.countRows();
}

QCoro::Task<QList<ExpiringDocumentGroup>> ExpiringDocumentsRepository::fetchExpiringDocumentGroups(QString companyId,
    int rowsPerGroup)
{
    Json arguments{{"p_company_id", companyId.toStdString()}, {"p_days_ahead", 30}, {"p_rows_per_group", rowsPerGroup}};
    const Json result =
        co_await m_client.rpc(QStringLiteral("dashboard_expiring_document_groups"), std::move(arguments)).execute();
    if (!result.is_array())
        throw records::RecordJsonException("dashboard_expiring_document_groups", "is not an array");
    co_return records::listFromJson<ExpiringDocumentGroup>(result);
}

QCoro::Task<QString> HomeRecordsRepository::fetchCompanyCurrency()
{
    BackendClient& client = m_client;
    // Called outside the try block, so the error for a signed-out user reaches the caller
    // unchanged and is not wrapped as a failed read.
    const QString userId = requireCurrentUserId(client);
    // Stays false when reading the profile fails, which keeps that case apart from a profile that
    // was read but names no company.
    bool withoutCompany = false;
    std::exception_ptr failure;
    try {
        const Json profile = co_await client.from(u"profiles"_qs).select(u"company_id"_qs).eq(u"id"_qs, userId).single().execute();
        const std::optional<QString> companyId = JsonReader(profile).nonEmptyText("company_id");
        withoutCompany = !companyId;
        if (companyId) {
            const Json row = co_await client.from(u"companies"_qs).select(u"currency"_qs).eq(u"id"_qs, *companyId).single().execute();
            co_return normalizeCurrencyCode(JsonReader(row).textOr("currency"));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Thrown after the try block, since inside it the catch would take this error for a failed
    // read and replace its message.
    if (withoutCompany)
        throw StateError(u"User is not assigned to a company"_qs);
    // Reached only with a caught failure: a successful read has returned inside the try block.
    throw StateError(u"Failed to fetch company currency: "_qs + failureText(failure));
}

} // namespace quorvane
