#include "core/backend/RevisionCheckedWrite.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"

#include <QRegularExpression>

namespace quorvane {

namespace {

// Equal JSON whatever the order of object keys (the backend keeps jsonb keys in an order of its
// own), numbers by value.
bool sameJson(const Json& a, const Json& b)
{
    if (a.is_number() && b.is_number())
        return a.get<double>() == b.get<double>();
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            const auto other = b.find(it.key());
            if (other == b.end() || !sameJson(*it, *other))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!sameJson(a[i], b[i]))
                return false;
        }
        return true;
    }
    return a == b;
}

bool valueMatches(const std::string& key, const Json& stored, const Json& written)
{
    if (sameJson(stored, written))
        return true;
    if (!stored.is_string() || !written.is_string())
        return false;
    if (!(key.ends_with("_date") || key.ends_with("_at")))
        return false;
    const QString storedText = QString::fromStdString(stored.get<std::string>());
    const QString writtenText = QString::fromStdString(written.get<std::string>());
    static const QRegularExpression plainDate(u"^\\d{4}-\\d{2}-\\d{2}$"_qs);
    if (plainDate.match(storedText).hasMatch())
        return writtenText.startsWith(storedText);
    const auto a = Instant::parseIso(storedText);
    const auto b = Instant::parseIso(writtenText);
    // A written local time is compared by its clock fields only when the stored one is local too.
    return a && b && a->toUtc().microsSinceEpoch() == b->toUtc().microsSinceEpoch();
}

RestQuery readRow(BackendClient& client, const QString& table, const QString& id, const RowFilters& filters)
{
    RestQuery query = client.from(table).select(u"*"_qs).eq(u"id"_qs, id);
    for (const auto& [column, value] : filters)
        query.eq(column, value);
    return query;
}

QString checkedRevision(const Json& current, const std::optional<Instant>& expectedUpdatedAt)
{
    const auto revisionIt = current.find("updated_at");
    if (revisionIt == current.end() || !revisionIt->is_string() || revisionIt->get<std::string>().empty())
        throw StateError(u"Confirmed updates require an updated_at revision."_qs);
    const QString revision = QString::fromStdString(revisionIt->get<std::string>());
    if (expectedUpdatedAt) {
        const auto parsed = Instant::parseIso(revision);
        if (!parsed || parsed->toUtc().microsSinceEpoch() != expectedUpdatedAt->toUtc().microsSinceEpoch())
            throw RevisionConflictError();
    }
    return revision;
}

} // namespace

QCoro::Task<void> ensureRowRevision(BackendClient& client, QString id, QString table, Instant expectedUpdatedAt,
    RowFilters extraFilters)
{
    const Json current = co_await readRow(client, table, id, extraFilters).single().execute();
    checkedRevision(current, expectedUpdatedAt);
}

bool rowMatchesWrite(const Json& stored, const Json& written)
{
    if (!stored.is_object() || !written.is_object())
        return false;
    for (auto it = written.begin(); it != written.end(); ++it) {
        if (it.key() == "updated_at")
            continue;
        const auto found = stored.find(it.key());
        if (!valueMatches(it.key(), found == stored.end() ? Json() : *found, *it))
            return false;
    }
    return true;
}

QCoro::Task<Json> updateRowWithRevision(BackendClient& client, Clock& clock, QString id, QString table, Json row,
    RowFilters extraFilters, std::optional<Instant> expectedUpdatedAt)
{
    const Json current = co_await readRow(client, table, id, extraFilters).single().execute();
    const QString revision = checkedRevision(current, expectedUpdatedAt);

    for (int attempt = 0; attempt < 3; ++attempt) {
        // Caught into a pointer and decided outside the handler: GCC 12 frees a coroutine's
        // arguments twice when a handler rethrows.
        std::exception_ptr failure;
        Json written;
        try {
            RestQuery update = client.from(table).update(row).eq(u"id"_qs, id).eq(u"updated_at"_qs, revision);
            for (const auto& [column, value] : extraFilters)
                update.eq(column, value);
            written = co_await update.select(u"*"_qs).maybeSingle().execute();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            if (written.is_object())
                co_return written;
            // Nothing matched the revision. Either someone else wrote since it was read, or an
            // earlier send of this very write landed and its answer was lost (the client chain
            // repeats a request whose connection dropped): the row then already holds it.
            const Json again = co_await readRow(client, table, id, extraFilters).single().execute();
            if (rowMatchesWrite(again, row))
                co_return again;
            throw RevisionConflictError();
        }
        if (!isResendableBackendError(failure))
            std::rethrow_exception(failure);
        co_await clock.sleep(std::chrono::milliseconds(500 * (attempt + 1)));
        const Json again = co_await readRow(client, table, id, extraFilters).single().execute();
        if (rowMatchesWrite(again, row))
            co_return again;
        const auto now = again.find("updated_at");
        if (now == again.end() || !now->is_string() || QString::fromStdString(now->get<std::string>()) != revision)
            throw RevisionConflictError();
        if (attempt == 2)
            std::rethrow_exception(failure);
    }
    throw RevisionConflictError(); // not reached: the third attempt returns or throws
}

} // namespace quorvane
