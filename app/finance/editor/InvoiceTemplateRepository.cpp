/*
 * Reads and changes invoice templates, putting each table request into a function of the user id
 * and an optional company id. That function goes to a shared company-column fallback, which
 * decides with which scope it runs and may run it again when the backend lacks the column. The
 * functions capture the client and plain values, never the repository, because it may end during a
 * wait. Flags and the usage count are changed through backend procedures. Most failures reach the
 * caller, but the default-template lookup and the usage count swallow theirs.
 */
#include "finance/editor/InvoiceTemplateRepository.h"

#include "core/auth/AccountContext.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

namespace {

const QString kTemplatesTable = QStringLiteral("invoice_templates");

// Limits a query to the user's own rows, and to the company only when one is given. Without a
// company the column is not mentioned at all, which is what lets the same query work on a backend
// that lacks it.
RestQuery scoped(RestQuery query, const QString& userId, const std::optional<QString>& companyId)
{
    query.eq(u"created_by"_qs, userId);
    if (companyId)
        query.eq(u"company_id"_qs, *companyId);
    return query;
}


} // namespace

// Tells the fallback whether a failure is about the missing column. The pointer must hold an
// exception, as it is rethrown here to learn its type; anything but a BackendException answers
// false.
bool InvoiceTemplateRepository::isMissingCompanyColumn(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& e) {
        // Either sign is enough: the error code, or one of the two message forms, with or without
        // the table name.
        return e.code() == u"42703"_qs || e.message().contains(u"invoice_templates.company_id"_qs) ||
               e.message().contains(u"column company_id does not exist"_qs);
    } catch (...) {
        return false;
    }
}

InvoiceTemplateRepository::InvoiceTemplateRepository(BackendClient& client)
    : m_client(client), m_fallback(isMissingCompanyColumn)
{
}

// Takes the query by value, so the coroutine keeps its own copy alive while the fallback waits or
// tries again.
QCoro::Task<Json> InvoiceTemplateRepository::runTemplateQueryWithCompanyFallback(ScopedQuery query)
{
    const Json result = co_await m_fallback.run(m_client, query);
    co_return result;
}

// The queries below run on the client alone: the fallback may start them after a wait, when the
// account (and with it this repository) may have ended.
QCoro::Task<QList<InvoiceTemplate>> InvoiceTemplateRepository::fetchTemplates()
{
    // The captures live in the function object and not in the coroutine it starts, so this local
    // must stay until the await below has ended. The ids come by value for the same reason.
    const ScopedQuery query =
        [&client = m_client](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
            RestQuery q = scoped(client.from(kTemplatesTable).select(), userId, companyId);
            // Favourites come first, then defaults, then the most used, then the newest, so a
            // favourite used once stands above an ordinary template used 50 times. PostgreSQL puts
            // nulls first in a descending order, hence nullsLast on every key.
            const Json found = co_await q.order(u"is_favorite"_qs, RestOrder::desc().nullsLast())
                                   .order(u"is_default"_qs, RestOrder::desc().nullsLast())
                                   .order(u"usage_count"_qs, RestOrder::desc().nullsLast())
                                   .order(u"created_at"_qs, RestOrder::desc().nullsLast())
                                   .execute();
            co_return found;
        };
    const Json rows = co_await runTemplateQueryWithCompanyFallback(query);
    co_return records::listFromJson<InvoiceTemplate>(rows);
}

// Gives none both when no template is marked as default and when the lookup fails, so a caller
// cannot tell the two apart.
QCoro::Task<std::optional<InvoiceTemplate>> InvoiceTemplateRepository::fetchDefaultTemplate()
{
    std::optional<InvoiceTemplate> found;
    try {
        const ScopedQuery query =
            [&client = m_client](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
                RestQuery q = scoped(client.from(kTemplatesTable).select().eq(u"is_default"_qs, true), userId, companyId);
                // If several rows carry the flag, the one updated last wins.
                const Json first =
                    co_await q.order(u"updated_at"_qs, RestOrder::desc()).limit(1).maybeSingle().execute();
                co_return first;
            };
        const Json row = co_await runTemplateQueryWithCompanyFallback(query);
        // No matching row arrives as something other than an object and leaves the result empty.
        if (row.is_object())
            found = records::fromJson<InvoiceTemplate>(row);
    } catch (...) {
        found.reset();
    }
    co_return found;
}

// The owner and company come from the scope and not from the caller. The new row is read back, so
// the returned template holds what the backend stored.
QCoro::Task<InvoiceTemplate> InvoiceTemplateRepository::createTemplate(QString name, QString content, bool isDefault)
{
    const ScopedQuery query =
        [&client = m_client, name, content, isDefault](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
            Json values = Json::object();
            values["name"] = name.toStdString();
            values["content"] = content.toStdString();
            values["created_by"] = userId.toStdString();
            values["is_default"] = isDefault;
            // Left out entirely when there is no company, so an insert without the company scope
            // does not name the column.
            if (companyId)
                values["company_id"] = companyId->toStdString();
            const Json inserted = co_await client.from(kTemplatesTable).insert(values).select().single().execute();
            co_return inserted;
        };
    const Json row = co_await runTemplateQueryWithCompanyFallback(query);
    co_return records::fromJson<InvoiceTemplate>(row);
}

// Writes all four values each time, so the caller must pass the current ones for whatever should
// stay the same.
QCoro::Task<InvoiceTemplate> InvoiceTemplateRepository::updateTemplate(QString templateId, QString name,
    QString content, bool isFavorite, bool isDefault)
{
    const ScopedQuery query =
        [&client = m_client, templateId, name, content, isFavorite, isDefault](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
            Json values = Json::object();
            values["name"] = name.toStdString();
            values["content"] = content.toStdString();
            values["is_favorite"] = isFavorite;
            values["is_default"] = isDefault;
            // The scope is added to the id, so knowing the id of another user's template is not
            // enough to match it here.
            RestQuery q = scoped(client.from(kTemplatesTable).update(values).eq(u"id"_qs, templateId), userId, companyId);
            const Json updated = co_await q.select().single().execute();
            co_return updated;
        };
    const Json row = co_await runTemplateQueryWithCompanyFallback(query);
    co_return records::fromJson<InvoiceTemplate>(row);
}

// The backend's answer is not examined; only an exception tells the caller that the deletion
// failed.
QCoro::Task<void> InvoiceTemplateRepository::deleteTemplate(QString templateId)
{
    const ScopedQuery query =
        [&client = m_client, templateId](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
            RestQuery q = scoped(client.from(kTemplatesTable).remove().eq(u"id"_qs, templateId), userId, companyId);
            const Json deleted = co_await q.execute();
            co_return deleted;
        };
    co_await runTemplateQueryWithCompanyFallback(query);
}

// Sends the flag's name and no new value: the procedure does the switching, so the current state
// need not be read first. The name is copied into a QString before any wait, so the pointer is not
// needed afterwards.
QCoro::Task<void> InvoiceTemplateRepository::toggleFlag(QString templateId, const char* flag)
{
    // Row-level security keeps the toggle to the caller's own templates in the caller's company;
    // the scope check still runs first, so a signed-out caller fails as every other request does.
    const QString column = QString::fromLatin1(flag);
    const ScopedQuery query =
        [&client = m_client, templateId, column](QString, std::optional<QString>) -> QCoro::Task<Json> {
            Json arguments = Json::object();
            arguments["p_template_id"] = templateId.toStdString();
            arguments["p_flag"] = column.toStdString();
            const Json row = co_await client.rpc(u"toggle_invoice_template_flag"_qs, arguments).execute();
            co_return row;
        };
    co_await runTemplateQueryWithCompanyFallback(query);
}

QCoro::Task<void> InvoiceTemplateRepository::toggleDefault(QString templateId)
{
    co_await toggleFlag(templateId, "is_default");
}

QCoro::Task<void> InvoiceTemplateRepository::toggleFavorite(QString templateId)
{
    co_await toggleFlag(templateId, "is_favorite");
}

// Counts one use of a template, first through the procedure and, if that fails for whatever
// reason, by reading and writing the row. A failure of both is dropped, so counting does not
// disturb the action it accompanies.
QCoro::Task<void> InvoiceTemplateRepository::incrementUsage(QString templateId)
{
    // The fallback's state is shared with its copies: the second try needs nothing of this repository.
    BackendClient& client = m_client;
    // Copied before the first wait; from there on no member is touched, so the method can finish
    // after the repository has ended.
    CompanyColumnFallback fallback = m_fallback;
    std::exception_ptr failure;
    try {
        Json arguments = Json::object();
        arguments["template_id"] = templateId.toStdString();
        co_await client.rpc(u"increment_invoice_template_usage"_qs, arguments).execute();
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch handler, and the
        // second try has to wait.
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // A backend without the procedure: read and write the count, as well as two requests can.
    try {
        const ScopedQuery query =
            [&client, templateId](QString userId, std::optional<QString> companyId) -> QCoro::Task<Json> {
                RestQuery read =
                    scoped(client.from(kTemplatesTable).select(u"usage_count"_qs).eq(u"id"_qs, templateId), userId, companyId);
                const Json row = co_await read.single().execute();
                const std::optional<qint64> count = JsonReader(row).integer("usage_count");
                // Without a readable count nothing is written; the throw ends in the catch-all
                // below.
                if (!count)
                    throw ArgumentError(u"usage_count is not an integer"_qs);
                Json values = Json::object();
                // A count of 4 is written back as 5, under the same id and scope as the read.
                values["usage_count"] = *count + 1;
                RestQuery write =
                    scoped(client.from(kTemplatesTable).update(values).eq(u"id"_qs, templateId), userId, companyId);
                const Json written = co_await write.execute();
                co_return written;
            };
        co_await fallback.run(client, query);
    } catch (...) {
    }
}

} // namespace quorvane
