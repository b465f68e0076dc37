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

// Separators ("_", "-") become blanks and each word is capitalised ("vat_number" → "Vat Number");
// "Unknown" for nothing.
QString humanizeAuditKey(const QString& key, Language language = Language::english);
QString auditEntityLabel(const QString& entityType, Language language);
QString auditActionLabel(const QString& action, Language language);
QString auditSourceLabel(const QString& source, Language language);
QString auditActorKindLabel(const QString& kind, Language language);
QString auditRoleLabel(const QString& role, Language language);
QString auditFieldLabel(const QString& fieldPath, Language language);
// Compared in lower case; unknown ones humanised.
QString auditStatusLabel(const QString& status, Language language);
// Record keeping that the detail panel shows only under its technical details.
bool isTechnicalAuditField(const QString& fieldPath);
bool isUuidText(const QString& text);
// At most 8 characters, then "…".
QString shortAuditId(const QString& text);
QString formatAuditDateTime(const Instant& instant, Language language);
// The display form of one old or new value of `fieldPath`: "—" for a blank, "private
// information" for a redaction, Yes/No, locale numbers, short ids, status and role labels, local
// dates and times for date fields, "a detailed system value" for objects and lists.
QString formatAuditValue(const std::optional<Json>& value, const QString& fieldPath, Language language);

} // namespace quorvane
