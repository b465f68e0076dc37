#include "settings/audit/AuditRecords.h"

#include "core/auth/AccountError.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace {

[[noreturn]] void wrongType(const char* key, const char* expected)
{
    throw FormatError(QStringLiteral("Audit field %1 is not %2").arg(QLatin1String(key), QLatin1String(expected)));
}

const Json* present(const Json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return nullptr;
    return &*found;
}

std::optional<QString> optionalText(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongType(key, "text");
    return QString::fromStdString(value->get<std::string>());
}

QString text(const Json& json, const char* key, const QString& fallback = QString())
{
    return optionalText(json, key).value_or(fallback);
}

bool boolean(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return false;
    if (!value->is_boolean())
        wrongType(key, "a boolean");
    return value->get<bool>();
}

int integer(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    if (!value)
        return 0;
    if (!value->is_number())
        wrongType(key, "a number");
    return value->is_number_float() ? int(value->get<double>()) : value->get<int>();
}

std::optional<Json> anyValue(const Json& json, const char* key)
{
    const Json* value = present(json, key);
    return value ? std::optional<Json>(*value) : std::nullopt;
}

template<typename T>
QList<T> list(const Json& json, const char* key)
{
    QList<T> out;
    const Json* value = present(json, key);
    if (!value)
        return out;
    if (!value->is_array())
        wrongType(key, "a list");
    for (const Json& element : *value) {
        if (!element.is_object())
            wrongType(key, "a list of objects");
        out.append(T::fromJson(element));
    }
    std::stable_sort(out.begin(), out.end(), [](const T& a, const T& b) { return a.sortOrder < b.sortOrder; });
    return out;
}

Instant occurredAtOf(const Json& json)
{
    const Json* value = present(json, "occurred_at");
    if (!value)
        return Instant::fromUtcMicros(0);
    if (!value->is_string())
        wrongType("occurred_at", "text");
    return Instant::parseIso(QString::fromStdString(value->get<std::string>())).value_or(Instant::fromUtcMicros(0));
}

bool containsMatch(const QString& text, const QRegularExpression& pattern)
{
    return pattern.match(text).hasMatch();
}

} // namespace

AuditEventChange AuditEventChange::fromJson(const Json& json)
{
    if (const Json* id = present(json, "id"); id && !id->is_number())
        wrongType("id", "a number");
    AuditEventChange change;
    change.sortOrder = integer(json, "sort_order");
    change.fieldPath = text(json, "field_path");
    change.displayMode = text(json, "display_mode", QStringLiteral("raw"));
    change.oldValue = anyValue(json, "old_value");
    change.newValue = anyValue(json, "new_value");
    change.isSensitive = boolean(json, "is_sensitive");
    return change;
}

AuditEventChangePreview AuditEventChangePreview::fromJson(const Json& json)
{
    AuditEventChangePreview preview;
    preview.fieldPath = text(json, "field_path");
    preview.isSensitive = boolean(json, "is_sensitive");
    preview.sortOrder = integer(json, "sort_order");
    return preview;
}

AuditEvent AuditEvent::fromJson(const Json& json)
{
    if (!json.is_object())
        throw FormatError(QStringLiteral("An audit event is not an object"));
    AuditEvent event;
    event.id = text(json, "id");
    event.companyId = text(json, "company_id");
    event.occurredAt = occurredAtOf(json);
    event.entityType = text(json, "entity_type");
    event.entityId = text(json, "entity_id");
    event.parentEntityType = optionalText(json, "parent_entity_type");
    event.parentEntityId = optionalText(json, "parent_entity_id");
    event.action = text(json, "action");
    event.source = text(json, "source");
    event.actorKind = text(json, "actor_kind", QStringLiteral("user"));
    event.actorUserId = optionalText(json, "actor_user_id");
    event.actorNameSnapshot = optionalText(json, "actor_name_snapshot");
    event.actorRoleSnapshot = optionalText(json, "actor_role_snapshot");
    event.feature = optionalText(json, "feature");
    event.tableName = text(json, "table_name");
    event.targetLabel = optionalText(json, "target_label");
    if (const Json* metadata = present(json, "metadata")) {
        if (!metadata->is_object())
            wrongType("metadata", "an object");
        event.metadata = *metadata;
    }
    optionalText(json, "summary"); // checked, not kept
    event.hasSensitiveChanges = boolean(json, "has_sensitive_changes");
    event.changeCount = integer(json, "change_count");
    event.changes = list<AuditEventChange>(json, "audit_event_changes");
    event.correlationId = optionalText(json, "correlation_id");
    event.changePreview = list<AuditEventChangePreview>(json, "change_preview");
    return event;
}

bool isRedactedAuditValue(const std::optional<Json>& value)
{
    if (!value || !value->is_object())
        return false;
    const auto redacted = value->find("redacted");
    return redacted != value->end() && redacted->is_boolean() && redacted->get<bool>();
}

bool isBlankAuditValue(const std::optional<Json>& value)
{
    if (!value || value->is_null())
        return true;
    return value->is_string() && QString::fromStdString(value->get<std::string>()).trimmed().isEmpty();
}

bool isPrivateAuditChange(const AuditEventChange& change)
{
    return change.isSensitive || change.displayMode == QLatin1String("redacted") ||
        change.displayMode == QLatin1String("masked") || isRedactedAuditValue(change.oldValue) ||
        isRedactedAuditValue(change.newValue);
}

bool compareAuditEventsNewestFirst(const AuditEvent& a, const AuditEvent& b)
{
    if (a.occurredAt.microsSinceEpoch() != b.occurredAt.microsSinceEpoch())
        return a.occurredAt.microsSinceEpoch() > b.occurredAt.microsSinceEpoch();
    return a.id > b.id;
}

bool compareAuditEventsOldestFirst(const AuditEvent& a, const AuditEvent& b)
{
    if (a.occurredAt.microsSinceEpoch() != b.occurredAt.microsSinceEpoch())
        return a.occurredAt.microsSinceEpoch() < b.occurredAt.microsSinceEpoch();
    return a.id < b.id;
}

QList<AuditEvent> dedupeAndSortAuditEvents(const QList<AuditEvent>& events)
{
    QList<AuditEvent> out;
    QHash<QString, qsizetype> position;
    for (const AuditEvent& event : events) {
        const auto found = position.constFind(event.id);
        if (found != position.cend()) {
            out[*found] = event;
        } else {
            position.insert(event.id, out.size());
            out.append(event);
        }
    }
    std::stable_sort(out.begin(), out.end(), compareAuditEventsNewestFirst);
    return out;
}

std::optional<QString> nonBlankOrNull(const std::optional<QString>& text)
{
    if (!isNonBlankText(text))
        return std::nullopt;
    return text;
}

bool isNonBlankText(const std::optional<QString>& text)
{
    return text && !text->trimmed().isEmpty();
}

QString sanitizeAuditSearchText(const QString& text)
{
    static const QRegularExpression special(QStringLiteral("[\\x00-\\x1f\\x7f%_*]"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString out = text;
    out.replace(special, QStringLiteral(" "));
    out.replace(blanks, QStringLiteral(" "));
    return out.trimmed();
}

bool isMergeableAuditField(const AuditEventChangePreview& change)
{
    static const QRegularExpression control(QStringLiteral(
        "status|(^|[_.])state([_.]|$)|role|permission|owner|assignment|assigned|access|password|token|secret|approval|approved|rejected"));
    static const QRegularExpression completion(QStringLiteral(
        "(^|[_.])(is_)?(complete|completed|completion|paid|sent|send|cancelled|canceled|voided|void)([_.]|$)"));
    static const QRegularExpression payment(QStringLiteral(
        "(^|[_.])payment_(at|date|time|timestamp|state|confirmed|received|recorded|processed)([_.]|$)"));
    const QString p = change.fieldPath.toLower();
    static const QStringList flags{QStringLiteral("is_active"), QStringLiteral("is_enabled"), QStringLiteral("enabled"),
        QStringLiteral("driver_app_enabled")};
    static const QStringList references{QStringLiteral("company_id"), QStringLiteral("user_id"),
        QStringLiteral("driver_id"), QStringLiteral("truck_id"), QStringLiteral("trailer_id")};
    if (flags.contains(p) || p.isEmpty() || p.endsWith(QLatin1String("_id")) || p.endsWith(QLatin1String("_ids")) ||
        references.contains(p))
        return false;
    return !containsMatch(p, control) && !containsMatch(p, completion) && !containsMatch(p, payment);
}

bool isMergeableAuditEdit(const AuditEvent& event)
{
    static const QRegularExpression keptApart(QStringLiteral("member|invitation|permission|ownership|assignment|auth"));
    if (event.action != QLatin1String("update") || event.actorKind != QLatin1String("user"))
        return false;
    if (!isNonBlankText(event.actorUserId) || event.companyId.isEmpty() || event.entityType.isEmpty() ||
        event.entityId.isEmpty())
        return false;
    if (event.changeCount <= 0 || event.changeCount != event.changePreview.size())
        return false;
    if (containsMatch(event.entityType.toLower(), keptApart))
        return false;
    return std::all_of(event.changePreview.cbegin(), event.changePreview.cend(), isMergeableAuditField);
}

bool canJoinAuditActivity(const QList<AuditEvent>& activity, const AuditEvent& candidate)
{
    if (activity.isEmpty())
        return false;
    const AuditEvent& newest = activity.first();
    if (!isMergeableAuditEdit(newest) || !isMergeableAuditEdit(candidate))
        return false;
    if (newest.companyId != candidate.companyId || newest.actorUserId != candidate.actorUserId ||
        newest.actorKind != candidate.actorKind || newest.source != candidate.source ||
        newest.tableName != candidate.tableName || newest.entityType != candidate.entityType ||
        newest.entityId != candidate.entityId)
        return false;
    const qint64 gap = newest.occurredAt.microsSinceEpoch() - candidate.occurredAt.microsSinceEpoch();
    if (gap < 0 || gap > 120'000'000)
        return false;
    if (newest.occurredAt.toDateTime().toLocalTime().date() != candidate.occurredAt.toDateTime().toLocalTime().date())
        return false;
    const std::optional<QString> c = nonBlankOrNull(candidate.correlationId);
    if (!c)
        return true;
    return std::all_of(activity.cbegin(), activity.cend(), [&](const AuditEvent& e) {
        const std::optional<QString> d = nonBlankOrNull(e.correlationId);
        return !d || *d == *c;
    });
}

QList<AuditActivity> groupAuditActivities(const QList<AuditEvent>& events, bool groupingEnabled, bool olderEventsExist)
{
    QList<AuditEvent> kept;
    QSet<QString> seen;
    for (const AuditEvent& event : events) {
        if (seen.contains(event.id))
            continue;
        seen.insert(event.id);
        kept.append(event);
    }
    std::stable_sort(kept.begin(), kept.end(), compareAuditEventsNewestFirst);
    QList<AuditActivity> activities;
    for (const AuditEvent& event : kept) {
        if (groupingEnabled && !activities.isEmpty() && canJoinAuditActivity(activities.last().events, event))
            activities.last().events.append(event);
        else
            activities.append(AuditActivity{{event}, false});
    }
    if (groupingEnabled && olderEventsExist && !activities.isEmpty() &&
        isMergeableAuditEdit(activities.last().events.last()))
        activities.last().possiblyIncomplete = true;
    return activities;
}

QString auditErrorText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& error) {
        return error.message();
    } catch (const AppError& error) {
        return error.message();
    } catch (...) {
    }
    return failureText(failure);
}

} // namespace quorvane
