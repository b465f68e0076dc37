#pragma once

// The words the audit trail shows for the backend's machine words (entity types, actions,
// sources, actor kinds, roles, fields) and the display form of a changed value, in English or
// Bulgarian. Unknown words are humanised ("route_price" → "Route price").

#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"
#include "settings/audit/AuditRecords.h"

#include <QString>

#include <optional>

namespace quorvane {

QString humanizeAuditKey(const QString& key);
QString auditEntityLabel(const QString& entityType, Language language);
QString auditActionLabel(const QString& action, Language language);
QString auditSourceLabel(const QString& source, Language language);
QString auditActorKindLabel(const QString& kind, Language language);
QString auditRoleLabel(const QString& role, Language language);
QString auditFieldLabel(const QString& fieldPath, Language language);
// "private information" for a redaction marker, "empty" for a blank value, "a detailed system
// value" for objects and lists, else the value's text.
QString auditValueText(const std::optional<Json>& value, Language language);
// One line of the timeline for an activity: what happened to which record, by whom.
QString auditActivityTitle(const AuditActivity& activity, Language language);
QString auditActorText(const AuditEvent& event, Language language);

} // namespace quorvane
