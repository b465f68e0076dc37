#pragma once

// The company audit trail as the application reads it: events with their changed fields (or, on
// timeline pages, light previews of them), and the grouping of a loaded timeline into
// activities (consecutive ordinary edits of one record by one user within two minutes).

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

// A changed field of an event (records::fromJson, compiled once in AuditRecords.cpp): a column
// missing or null is its default (the display mode "raw"), the values of any kind as they are, a
// real order cut to its whole part; a column of another kind is a FormatError naming it, the id
// (checked by a form over the row, not kept) first; an element that is no object reads as all
// defaults.
struct AuditEventChange {
    QUORVANE_RECORD(AuditEventChange,
        (int) sortOrder,
        (QString) fieldPath,
        (QString) displayMode,
        (std::optional<Json>) oldValue,
        (std::optional<Json>) newValue,
        (bool) isSensitive)

    struct OrderAfterIdForm;
    static constexpr std::array jsonDefaultedFields{std::string_view("fieldPath"), std::string_view("displayMode"),
        std::string_view("isSensitive")};
    static AuditEventChange jsonDefaults();
    template <typename Self = AuditEventChange>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FROM_ROW(sortOrder, OrderAfterIdForm)};
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    static AuditEventChange jsonNotAnObject(const Json& row);
};

// A light preview of a changed field (records::fromJson, compiled once in AuditRecords.cpp): a
// column missing or null is its default, a real order cut to its whole part, a column of another
// kind a FormatError naming it; an element that is no object reads as all defaults.
struct AuditEventChangePreview {
    QUORVANE_RECORD(AuditEventChangePreview,
        (QString) fieldPath,
        (bool) isSensitive,
        (int) sortOrder)

    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("fieldPath"), std::string_view("isSensitive"),
        std::string_view("sortOrder")};
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    static AuditEventChangePreview jsonNotAnObject(const Json& row);
};

// An event of the trail (records::fromJson, compiled once in AuditRecords.cpp): a column missing
// or null is its default (the epoch for the time, the actor kind "user", an empty object for the
// metadata), a time that is no time the epoch, a real count cut to its whole part, the changed
// fields and their previews in their sort order; a column of another kind is a FormatError naming
// it (the summary, checked by a form over the row and not kept, after the metadata); a row that
// is no object is a FormatError too.
struct AuditEvent {
    QUORVANE_RECORD(AuditEvent,
        (QString) id,
        (QString) companyId,
        ((Instant) occurredAt, Instant::fromUtcMicros(0)),
        (QString) entityType,
        (QString) entityId,
        (std::optional<QString>) parentEntityType,
        (std::optional<QString>) parentEntityId,
        (QString) action,
        (QString) source,
        ((QString) actorKind, QStringLiteral("user")),
        (std::optional<QString>) actorUserId,
        (std::optional<QString>) actorNameSnapshot,
        (std::optional<QString>) actorRoleSnapshot,
        (std::optional<QString>) feature,
        (QString) tableName,
        (std::optional<QString>) targetLabel,
        ((Json) metadata, Json::object()),
        (bool) hasSensitiveChanges,
        (int) changeCount,
        (QList<AuditEventChange>) changes,
        (std::optional<QString>) correlationId,
        (QList<AuditEventChangePreview>) changePreview)

    struct TimeOrEpochForm;
    struct ObjectForm;
    struct FlagAfterSummaryForm;
    struct RowsInOrderForm;
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    static constexpr std::array jsonDefaultedFields{std::string_view("id"), std::string_view("companyId"),
        std::string_view("entityType"), std::string_view("entityId"), std::string_view("action"),
        std::string_view("source"), std::string_view("tableName"), std::string_view("changeCount"),
        std::string_view("changes"), std::string_view("changePreview")};
    template <typename Self = AuditEvent>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(occurredAt, TimeOrEpochForm), QUORVANE_JSON_FORM(metadata, ObjectForm),
            QUORVANE_JSON_FROM_ROW(hasSensitiveChanges, FlagAfterSummaryForm),
            QUORVANE_JSON_KEY(changes, "audit_event_changes"), QUORVANE_JSON_FORM(changes, RowsInOrderForm),
            QUORVANE_JSON_FORM(changePreview, RowsInOrderForm)};
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    [[noreturn]] static void jsonNotAnObject(const Json& row);
};

struct AuditActivity {
    QList<AuditEvent> events; // newest first, never empty
    bool possiblyIncomplete = false;
};

// A redaction marker: an object whose `redacted` is true.
bool isRedactedAuditValue(const std::optional<Json>& value);
// Missing, or a text that is empty after trimming (a redaction marker is not blank).
bool isBlankAuditValue(const std::optional<Json>& value);
// Sensitive, redacted or masked, or either value a redaction marker.
bool isPrivateAuditChange(const AuditEventChange& change);

bool compareAuditEventsNewestFirst(const AuditEvent& a, const AuditEvent& b);
bool compareAuditEventsOldestFirst(const AuditEvent& a, const AuditEvent& b);
// One event per id (the last read wins, at the first one's place), newest first.
QList<AuditEvent> dedupeAndSortAuditEvents(const QList<AuditEvent>& events);

std::optional<QString> nonBlankOrNull(const std::optional<QString>& text);
bool isNonBlankText(const std::optional<QString>& text);
// Control characters and the pattern characters % _ * become blanks, runs of blanks one blank,
// trimmed; empty means no search.
QString sanitizeAuditSearchText(const QString& text);

bool isMergeableAuditField(const AuditEventChangePreview& change);
bool isMergeableAuditEdit(const AuditEvent& event);
bool canJoinAuditActivity(const QList<AuditEvent>& activity, const AuditEvent& candidate);
QList<AuditActivity> groupAuditActivities(const QList<AuditEvent>& events, bool groupingEnabled, bool olderEventsExist);

// The backend's message for a REST error, else the failure's own text.
QString auditErrorText(const std::exception_ptr& failure);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::AuditEventChange)
QUORVANE_RECORD_JSON_EXTERN(quorvane::AuditEventChangePreview)
QUORVANE_RECORD_JSON_EXTERN(quorvane::AuditEvent)
