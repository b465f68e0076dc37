/*
 * Reads comment templates and counts their use, each query limited to one owner. The query lambdas
 * receive the user and company ids from the fallback object, which decides whether a company id is
 * passed at all. That decision rests on isMissingCompanyColumn recognising the backend's
 * complaint.
 */
#include "work_orders/comments/CommentTemplateRepository.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

namespace {

// Either a known code or a known piece of the message is enough. Other failures, such as a lost
// connection, answer false, so they are not mistaken for a table without the column.
bool isMissingCompanyColumn(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& e) {
        return e.code() == u"42703"_qs || e.code() == u"PGRST204"_qs ||
               e.message().contains(u"comment_templates.company_id"_qs) || e.message().contains(u"'company_id' column"_qs) ||
               e.message().contains(u"column company_id does not exist"_qs);
    } catch (...) {
        return false;
    }
}

RestQuery owned(RestQuery query, const QString& userId, const std::optional<QString>& companyId)
{
    if (companyId)
        query.eq(u"company_id"_qs, *companyId);
    else
        query.eq(u"created_by"_qs, userId);
    return query;
}

} // namespace

CommentTemplateRepository::CommentTemplateRepository(BackendClient& client)
    : m_client(client), m_fallback(isMissingCompanyColumn)
{
}

QCoro::Task<Json> CommentTemplateRepository::runCompanyScoped(ScopedQuery query)
{
    const Json result = co_await m_fallback.run(m_client, query);
    co_return result;
}

QCoro::Task<std::optional<CommentTemplate>> CommentTemplateRepository::fetchDefaultCommentTemplate()
{
    // Nothing here assumes a single default: with several flagged, the order and the limit of 1
    // pick the one updated last.
    const ScopedQuery query = [&client = m_client](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
        RestQuery q = owned(client.from(u"comment_templates"_qs).select(u"*"_qs).eq(u"is_default"_qs, true), userId, companyId);
        const Json row = co_await q.order(u"updated_at"_qs, RestOrder::desc()).limit(1).maybeSingle().execute();
        co_return row;
    };
    const Json row = co_await runCompanyScoped(query);
    std::optional<CommentTemplate> found;
    // No matching row is a normal answer and gives an empty optional, not a failure.
    if (row.is_object())
        found = records::fromJson<CommentTemplate>(row);
    co_return found;
}

QCoro::Task<QList<CommentTemplate>> CommentTemplateRepository::fetchTemplates()
{
    const ScopedQuery query = [&client = m_client](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
        RestQuery q = owned(client.from(u"comment_templates"_qs).select(u"*"_qs), userId, companyId);
        // The keys apply in this order, so a favourite used 0 times comes before another template
        // used 40 times. Creation time only settles ties, and rows with a null value go last
        // within each key.
        const Json rows = co_await q.order(u"is_favorite"_qs, RestOrder::desc().nullsLast())
                              .order(u"usage_count"_qs, RestOrder::desc().nullsLast())
                              .order(u"created_at"_qs, RestOrder::desc().nullsLast())
                              .execute();
        co_return rows;
    };
    const Json rows = co_await runCompanyScoped(query);
    co_return records::listFromJson<CommentTemplate>(rows);
}

QCoro::Task<void> CommentTemplateRepository::incrementUsage(QString templateId)
{
    // The repository may end with its account while this waits: only the client and the shared
    // state of the company column are used after.
    BackendClient& client = m_client;
    CompanyColumnFallback fallback = m_fallback;
    // The failure is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and the second attempt has to wait.
    std::exception_ptr failure;
    try {
        Json arguments = Json::object();
        arguments["template_id"] = templateId.toStdString();
        co_await client.rpc(u"increment_template_usage"_qs, arguments).execute();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A backend without the procedure: read and write the count, as well as that goes.
    try {
        const ScopedQuery bump = [&client, templateId](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
            RestQuery read = owned(client.from(u"comment_templates"_qs).select(u"usage_count"_qs).eq(u"id"_qs, templateId), userId, companyId);
            const Json row = co_await read.single().execute();
            // A missing or null count is taken as 0, so the first use writes 1; a stored 7 becomes
            // 8.
            const qint64 count =
                JsonReader(row).integer("usage_count", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0);
            Json values = Json::object();
            values["usage_count"] = count + 1;
            RestQuery write = owned(client.from(u"comment_templates"_qs).update(values).eq(u"id"_qs, templateId), userId, companyId);
            const Json written = co_await write.execute();
            co_return written;
        };
        // Named: GCC 12 destroys a temporary that an awaited call takes by value twice.
        auto bumping = fallback.run(client, bump);
        // Failures of this second attempt end here too, so the caller is never stopped by a count.
        co_await std::move(bumping);
    } catch (...) {
    }
}

} // namespace quorvane
