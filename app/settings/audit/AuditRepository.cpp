/*
 * Loads audit events for the signed-in user's company, either as timeline pages with light field
 * previews or as full events by id. Both paths first look up the company and then filter by it.
 * Timeline pages are chained by a cursor made from the last event's time and id, which the caller
 * hands back in the next query; this works because timelineRequest sorts by the same two keys.
 * Rows become records through the readers of AuditRecords.
 */
#include "settings/audit/AuditRepository.h"

#include "core/auth/AccountContext.h"
#include "core/encryption/AccountScope.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/AppErrors.h"

#include <QSet>

namespace quorvane {

namespace {

const QString kEvents = QStringLiteral("audit_events");

// An ILIKE pattern that finds `text` anywhere: the backslash is the pattern's escape character,
// so a searched backslash is doubled (%, _ and * were already blanked by the sanitiser).
QString containsPattern(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

} // namespace

// Gives no value when nobody is signed in, when no membership row is found or when its company id
// is not a text. The callers treat that differently: a timeline page comes back empty, while
// loading by id throws.
QCoro::Task<std::optional<QString>> AuditRepository::fetchCompanyId()
{
    const std::optional<QString> userId = signedInUserId(m_client);
    if (!userId)
        co_return std::nullopt;
    const Json row = co_await m_client.from(QStringLiteral("company_members"))
                         .select(QStringLiteral("company_id"))
                         .eq(QStringLiteral("user_id"), *userId)
                         .maybeSingle()
                         .execute();
    // The object check must come first, because value() throws on JSON that is not an object.
    if (!row.is_object() || !row.value("company_id", Json()).is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(row["company_id"].get<std::string>());
}

// Builds the request without sending it and works on the client passed in, so fetchTimelinePage
// can call it after a wait without touching the repository's members.
RestQuery AuditRepository::timelineRequest(BackendClient& client, const QString& companyId, const AuditTimelineQuery& query)
{
    RestQuery request = client.from(kEvents);
    // Embeds three columns of the changes under the name change_preview, without the old and new
    // values, so changePreview is filled and changes stays empty.
    request.select(QStringLiteral("*, change_preview:audit_event_changes(field_path,is_sensitive,sort_order)"))
        .eq(QStringLiteral("company_id"), companyId)
        .lte(QStringLiteral("occurred_at"), query.until.toUtc());
    if (query.since)
        request.gte(QStringLiteral("occurred_at"), query.since->toUtc());
    // With both type and id given, the filter moves to the condition below, which also accepts
    // events whose parent is that record. With only one of them, a plain equality applies.
    const bool recordScope = isNonBlankText(query.entityType) && isNonBlankText(query.entityId);
    if (!recordScope) {
        if (isNonBlankText(query.entityType))
            request.eq(QStringLiteral("entity_type"), *query.entityType);
        if (isNonBlankText(query.entityId))
            request.eq(QStringLiteral("entity_id"), *query.entityId);
    }
    if (isNonBlankText(query.feature))
        request.eq(QStringLiteral("feature"), *query.feature);
    if (isNonBlankText(query.action))
        request.eq(QStringLiteral("action"), *query.action);
    if (isNonBlankText(query.source))
        request.eq(QStringLiteral("source"), *query.source);
    if (query.privateOnly)
        request.eq(QStringLiteral("has_sensitive_changes"), true);

    // Each entry is a set of alternatives, and a row has to satisfy all entries. They are
    // therefore wrapped in a single all-of at the end; side by side in one any-of, a row matching
    // the search alone would pass without belonging to the record.
    QList<RestCondition> conditions;
    if (recordScope) {
        conditions.append(RestCondition::any({
            RestCondition::all({RestCondition::eq(QStringLiteral("entity_type"), *query.entityType),
                RestCondition::eq(QStringLiteral("entity_id"), *query.entityId)}),
            RestCondition::all({RestCondition::eq(QStringLiteral("parent_entity_type"), *query.entityType),
                RestCondition::eq(QStringLiteral("parent_entity_id"), *query.entityId)}),
        }));
    }
    const QString search = sanitizeAuditSearchText(query.search);
    if (!search.isEmpty()) {
        const QString pattern = containsPattern(search);
        conditions.append(RestCondition::any({RestCondition::ilike(QStringLiteral("summary"), pattern),
            RestCondition::ilike(QStringLiteral("target_label"), pattern),
            RestCondition::ilike(QStringLiteral("entity_id"), pattern),
            RestCondition::ilike(QStringLiteral("actor_name_snapshot"), pattern)}));
    }
    if (query.cursor) {
        const Instant at = query.cursor->occurredAt.toUtc();
        // Continues strictly after the cursor in the sort order. With the cursor at 10:00 and id
        // "m", an event at 10:00 with id "k" still follows, while "m" itself is not repeated.
        // Comparing times alone would lose or repeat events that share a time.
        conditions.append(RestCondition::any({RestCondition::lt(QStringLiteral("occurred_at"), at),
            RestCondition::all({RestCondition::eq(QStringLiteral("occurred_at"), at),
                RestCondition::lt(QStringLiteral("id"), query.cursor->id)})}));
    }
    if (!conditions.isEmpty())
        request.anyOf({RestCondition::all(conditions)});

    // Time and id, both descending, must stay in step with the cursor condition above. The one
    // extra row tells fetchTimelinePage whether older events exist.
    request.order(QStringLiteral("occurred_at"), RestOrder::desc().nullsLast())
        .order(QStringLiteral("id"), RestOrder::desc().nullsLast())
        .order(QStringLiteral("sort_order"), RestOrder::asc().nullsLast().inTable(QStringLiteral("change_preview")))
        .limit(kPageSize + 1);
    return request;
}

// The query is taken by value so that the coroutine owns it across its waits.
QCoro::Task<AuditTimelinePage> AuditRepository::fetchTimelinePage(AuditTimelineQuery query)
{
    // The repository ends with the account; after the first wait only the client is used.
    BackendClient& client = m_client;
    const std::optional<QString> companyId = co_await fetchCompanyId();
    if (!companyId)
        co_return AuditTimelinePage{};
    const Json rows = co_await timelineRequest(client, *companyId, query).execute();
    AuditTimelinePage page;
    page.events = records::listFromJsonOrNone<AuditEvent>(rows);
    // A full kPageSize + 1 rows means more exist, and the surplus row is dropped; exactly
    // kPageSize rows is the last page.
    page.hasMore = page.events.size() > kPageSize;
    if (page.hasMore)
        page.events.resize(kPageSize);
    // Taken after the cut, so the cursor names the last event shown and the dropped row opens the
    // next page.
    if (page.hasMore && !page.events.isEmpty())
        page.nextCursor = AuditTimelineCursor{page.events.last().occurredAt, page.events.last().id};
    co_return page;
}

// Loads all requested events or fails; a partial result is never returned. Repeated ids are asked
// for once, and an empty list returns without any request.
QCoro::Task<QList<AuditEvent>> AuditRepository::fetchEventsByIds(QList<QString> ids)
{
    QList<QString> unique;
    QSet<QString> seen;
    for (const QString& id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
        }
    if (unique.isEmpty())
        co_return QList<AuditEvent>{};
    BackendClient& client = m_client;
    const std::optional<QString> companyId = co_await fetchCompanyId();
    if (!companyId)
        throw StateError(QStringLiteral("No company membership found for the current user."));
    QList<AuditEvent> events;
    // Splits the ids over several requests; mid() clips at the end, so 5 ids with 2 per request
    // would go out as 2, 2 and 1.
    for (qsizetype start = 0; start < unique.size(); start += kIdsPerRequest) {
        QList<RestValue> chunk;
        for (const QString& id : unique.mid(start, kIdsPerRequest))
            chunk.append(RestValue(id));
        // Embeds the complete change rows under audit_event_changes, the key from which AuditEvent
        // reads its changes.
        const Json rows = co_await client.from(kEvents)
                              .select(QStringLiteral("*, audit_event_changes(*)"))
                              .eq(QStringLiteral("company_id"), *companyId)
                              .in(QStringLiteral("id"), chunk)
                              .order(QStringLiteral("occurred_at"), RestOrder::desc())
                              .order(QStringLiteral("id"), RestOrder::desc())
                              .execute();
        events.append(records::listFromJsonOrNone<AuditEvent>(rows));
    }
    QSet<QString> found;
    for (const AuditEvent& event : events)
        found.insert(event.id);
    // An id that belongs to another company is filtered out by the request and so counts as not
    // loaded here.
    for (const QString& id : unique)
        if (!found.contains(id))
            throw StateError(QStringLiteral("Some audit entries could not be loaded."));
    // The backend orders each chunk by itself, so the joined list needs sorting once more.
    std::stable_sort(events.begin(), events.end(), compareAuditEventsNewestFirst);
    co_return events;
}

} // namespace quorvane
