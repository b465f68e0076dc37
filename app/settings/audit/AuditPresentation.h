#pragma once

// What the audit trail viewer says about events and activities: sentences, headlines, day
// headers, the fields line of a timeline row, the filter choices, and the detail panel's net
// result per field (combined over the edits of one activity, refused where the recorded data does
// not form one reliable chain), its change sentences and its technical rows. Pure functions.

#include "core/enums/AuthEnums.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"
#include "settings/audit/AuditRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The actor's stored name, else the label of the actor kind.
QString auditActorDisplay(const AuditEvent& event, Language language);
// "Invoice INV-7", or the entity label and the short record id when the target label says nothing
// more (missing, the record id itself or a UUID); a label that already starts with the entity
// label is not prefixed twice.
QString auditTargetText(const AuditEvent& event, Language language);
// "VAT check: valid"/"VAT check: invalid" for a VAT check event whose metadata says so.
std::optional<QString> vatCheckSentence(const AuditEvent& event, Language language);
// The VAT check sentence, else "actor · action · target".
QString auditEventSentence(const AuditEvent& event, Language language);
// "target · Action" of the newest event.
QString auditActivityHeadline(const AuditActivity& activity, Language language);
// "HH:mm" of the oldest and the newest event, one time when both are the same.
QString auditActivityTimeRange(const AuditActivity& activity, Language language);
int totalAuditChangeCount(const AuditActivity& activity);

// "3 edits", "1 edit": the count and the singular for exactly one, the plural otherwise.
QString auditCountText(qsizetype count, TextPair singular, TextPair plural, Language language);
QString auditEditCountText(qsizetype count, Language language);

QString auditAreaLabel(const QString& area, Language language);
// The fixed choices of the filter dialog.
const QStringList& auditAreaChoices();
const QStringList& auditActionChoices();
const QStringList& auditSourceChoices();
const QStringList& auditItemTypeChoices();

bool isSameLocalDay(const Instant& a, const Instant& b);
// "Today", "Yesterday", else the long local date.
QString auditDayHeaderText(const Instant& occurredAt, const Instant& now, Language language);

// One preview per field path, newest event first, sensitive when any of the path's previews is.
QList<AuditEventChangePreview> mergeAuditChangePreviews(const AuditActivity& activity);
bool activityHasPrivateChanges(const AuditActivity& activity);
bool activityContainsEvent(const AuditActivity& activity, const std::optional<QString>& eventId);
// The activity of the grouped timeline that holds `selectedEventId`.
std::optional<AuditActivity> findSelectedAuditActivity(const QList<AuditEvent>& timeline, bool showIndividualRecords,
    bool hasMoreOlder, const std::optional<QString>& selectedEventId);
// A timeline row's third line: the VAT sentence, then two field labels and "+n more".
QString auditActivityFieldsLine(const AuditActivity& activity, Language language);
// A timeline row's fourth line: "Private info", "Shown edits".
QString auditActivityBadgesLine(const AuditActivity& activity, Language language);

struct AuditFieldResult {
    QString fieldPath;
    std::optional<Json> oldValue;
    std::optional<Json> newValue;
    AuditFieldResultKind kind = AuditFieldResultKind::comparable;
};

// One result per field path in the order the paths first occur (oldest event first).
QList<AuditFieldResult> combineAuditFieldResults(const QList<AuditEvent>& detailEvents);
// The note under a field's label; none for a comparable result.
std::optional<QString> auditFieldResultNote(AuditFieldResultKind kind, Language language);
// The sentence of one change in the individual edits.
QString describeAuditChange(const AuditEventChange& change, Language language);

struct AuditTechnicalRow {
    QString label;
    QString value;
};

struct AuditTechnicalEntry {
    QList<AuditTechnicalRow> rows;
    QString eventId;
    QList<AuditTechnicalRow> changes;
    QString metadata; // empty when the event has none
};

AuditTechnicalEntry auditTechnicalDetailsEntry(const AuditEvent& event, Language language);

} // namespace quorvane
