#include "domain/home/HomeRecords.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/util/CurrencyConversion.h"
#include "core/models/RecordJson.h"

#include <cmath>

namespace quorvane {

namespace {
HomeRecordType homeRecordType(const Json& value, const char* key)
{
    const QString text = records::detail::jsonToText(value);
    if (const auto type = enumFromStored<HomeRecordType>(text))
        return *type;
    throw records::RecordJsonException(key, "unknown stored value \"" + text.toStdString() + "\"");
}

const Json& member(const Json& json, const char* key)
{
    if (!json.is_object())
        throw records::RecordJsonException({}, "is not an object");
    const auto it = json.find(key);
    if (it == json.end())
        throw records::RecordJsonException(key, "is missing");
    return *it;
}
} // namespace

RecentRecord recentRecordFromJson(const Json& json)
{
    return RecentRecord{.type = homeRecordType(member(json, "type"), "type"),
        .id = records::detail::jsonToText(member(json, "id")),
        .openedAt = records::detail::jsonToInstant(member(json, "opened_at"))};
}

Json recentRecordToJson(const RecentRecord& record)
{
    return Json{{"type", storedValue(record.type).toStdString()}, {"id", record.id.toStdString()},
        {"opened_at", record.openedAt.toIsoUtc().toStdString()}};
}

HomeRecordSummary homeRecordSummaryFromJson(const Json& json)
{
    return HomeRecordSummary{.recordType = homeRecordType(member(json, "record_type"), "record_type"),
        .recordId = records::detail::jsonToText(member(json, "record_id")),
        .recordNumber = records::detail::jsonToText(member(json, "record_number")),
        .updatedAt = records::detail::jsonToInstant(member(json, "updated_at"))};
}

ExpiringDocument expiringDocumentFromJson(const Json& json)
{
    Json copy = json;
    if (copy.is_object()) {
        if (auto days = copy.find("days_until_expiration"); days != copy.end() && days->is_number_float())
            *days = static_cast<std::int64_t>(std::trunc(days->get<double>()));
    }
    return records::fromJson<ExpiringDocument>(copy);
}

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
    if (!result.is_array())
        throw records::RecordJsonException("dashboard_home_records", "is not an array");
    for (const Json& row : result)
        summaries.append(homeRecordSummaryFromJson(row));
    co_return summaries;
}

QCoro::Task<HomeQueuePage> HomeRecordsRepository::fetchHomeQueuePage(QString companyId, HomeQueueCategory category,
    qint64 offset, qint64 limit)
{
    Json arguments{{"p_company_id", companyId.toStdString()}, {"p_category", storedValue(category).toStdString()},
        {"p_offset", offset}, {"p_limit", limit}};
    const Json result = co_await m_client.rpc(QStringLiteral("dashboard_home_queue"), std::move(arguments)).execute();
    HomeQueuePage page;
    const Json& items = member(result, "items");
    if (!items.is_array())
        throw records::RecordJsonException("items", "is not an array");
    for (const Json& item : items)
        page.items.append(homeRecordSummaryFromJson(item));
    page.totalCount = records::detail::jsonToInteger(member(result, "total_count"));
    co_return page;
}

QCoro::Task<qint64> HomeRecordsRepository::countTotal(QString companyId, HomeTotal total)
{
    RestQuery query = m_client.from(storedValue(total));
    query.select(QStringLiteral("id")).eq(QStringLiteral("company_id"), companyId);
    if (total == HomeTotal::customers)
        query.eq(QStringLiteral("is_deleted"), false);
    co_return co_await query.countRows();
}

QCoro::Task<QList<ExpiringDocument>> ExpiringDocumentsRepository::fetchExpiringDocuments(QString companyId)
{
    Json arguments{{"p_company_id", companyId.toStdString()}, {"p_days_ahead", 30}};
    const Json result = co_await m_client.rpc(QStringLiteral("get_expiring_documents"), std::move(arguments)).execute();
    QList<ExpiringDocument> documents;
    if (result.is_null())
        co_return documents;
    if (!result.is_array())
        throw records::RecordJsonException("get_expiring_documents", "is not an array");
    for (const Json& row : result)
        documents.append(expiringDocumentFromJson(row));
    co_return documents;
}

QCoro::Task<QString> HomeRecordsRepository::fetchCompanyCurrency()
{
    const QString userId = requireCurrentUserId(m_client);
    bool withoutCompany = false;
    std::exception_ptr failure;
    try {
        const Json profile = co_await m_client.from(u"profiles"_qs).select(u"company_id"_qs).eq(u"id"_qs, userId).single().execute();
        const auto company = profile.find("company_id");
        withoutCompany = company == profile.end() || !company->is_string() || company->get_ref<const std::string&>().empty();
        if (!withoutCompany) {
            const QString companyId = QString::fromStdString(company->get<std::string>());
            const Json row = co_await m_client.from(u"companies"_qs).select(u"currency"_qs).eq(u"id"_qs, companyId).single().execute();
            const auto currency = row.find("currency");
            co_return normalizeCurrencyCode(
                currency != row.end() && currency->is_string() ? QString::fromStdString(currency->get<std::string>()) : QString());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (withoutCompany)
        throw StateError(u"User is not assigned to a company"_qs);
    throw StateError(u"Failed to fetch company currency: "_qs + failureText(failure));
}

} // namespace quorvane
