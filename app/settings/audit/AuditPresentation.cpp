/*
 * Turns audit events into display text in English or Bulgarian: sentences, headlines, day headers,
 * field summaries, badges and technical rows, plus the machine words offered as filter choices.
 * Summary lines work on an activity, a group of events, and read its change previews;
 * combineAuditFieldResults, describeAuditChange and auditTechnicalDetailsEntry read the full
 * changes of events. Labels for machine words come from AuditLabels, and no state is kept between
 * calls except constant tables. Wherever full changes are turned into text or results,
 * isPrivateAuditChange is asked before the values are used, and that order must stay. The
 * headline, time range and fields line read the first event, so they need an activity with at
 * least one event.
 */
#include "settings/audit/AuditPresentation.h"

#include "core/util/SofiaTime.h"
#include "settings/audit/AuditLabels.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

QString dot() { return QStringLiteral(" · "); }

// Any language other than Bulgarian gets the English locale.
QLocale localeOf(Language language)
{
    return QLocale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
}

// Reduces an instant to a plain integer so that two events can be tested for the very same
// microsecond.
std::int64_t utcMicros(const Instant& instant)
{
    return instant.toUtc().microsSinceEpoch();
}

// Missing and JSON null both stand for "no value".
bool isMissing(const std::optional<Json>& value)
{
    return !value || value->is_null();
}

// Tells whether sameAuditValue can compare the value meaningfully. Objects and arrays fail, and so
// do infinities and NaN; NaN does not even equal itself, so a chain through it could not be
// checked.
bool isScalarOrMissing(const std::optional<Json>& value)
{
    if (isMissing(value))
        return true;
    if (value->is_string() || value->is_boolean())
        return true;
    if (value->is_number())
        return std::isfinite(value->get<double>());
    return false;
}

// Value equality of JSON scalars; an integer equals a floating value of the same amount.
bool sameAuditValue(const std::optional<Json>& a, const std::optional<Json>& b)
{
    // Two missing values are equal, so an absent old value matches a JSON null; one missing value
    // never equals a present one.
    if (isMissing(a) || isMissing(b))
        return isMissing(a) && isMissing(b);
    // Both numbers go through double, so 5 and 5.0 count as the same amount.
    if (a->is_number() && b->is_number())
        return a->get<double>() == b->get<double>();
    return *a == *b;
}

// A missing value is not structured, and neither is JSON null.
bool isStructured(const std::optional<Json>& value)
{
    return value && (value->is_object() || value->is_array());
}

QString rawAuditValue(const std::optional<Json>& value, Language language)
{
    // The redaction test comes first, because a marker that is itself a string or an object would
    // otherwise be printed as it is stored.
    if (isRedactedAuditValue(value))
        return TextPair{"private information", "поверителна информация"}.pick(language);
    // Strings are returned without the quotes and escapes that dump would add.
    if (value && value->is_string())
        return QString::fromStdString(value->get<std::string>());
    // A missing value is replaced by a default Json, which is null, so it prints as "null".
    // Objects and arrays are indented by two blanks.
    return QString::fromStdString((value ? *value : Json()).dump(2));
}

QList<AuditEventChange> changesInOrder(const AuditEvent& event)
{
    // Sorts a copy, as the event is const. The stable sort keeps the recorded order among changes
    // with an equal sortOrder.
    QList<AuditEventChange> changes = event.changes;
    std::stable_sort(changes.begin(), changes.end(),
        [](const AuditEventChange& a, const AuditEventChange& b) { return a.sortOrder < b.sortOrder; });
    return changes;
}

} // namespace

// Prefers the name stored with the event and falls back to the label of the actor kind when that
// name is absent or blank.
QString auditActorDisplay(const AuditEvent& event, Language language)
{
    if (isNonBlankText(event.actorNameSnapshot))
        return *event.actorNameSnapshot;
    return auditActorKindLabel(event.actorKind, language);
}

QString auditTargetText(const AuditEvent& event, Language language)
{
    const QString label = auditEntityLabel(event.entityType, language);
    const QString target = event.targetLabel.value_or(QString()).trimmed();
    // A target that only repeats the record's id, or is a bare UUID, tells the reader nothing new,
    // so it drops to the shortened id below.
    if (!target.isEmpty() && target != event.entityId && !isUuidText(target)) {
        // Avoids naming the type twice, ignoring case. With the label "Invoice", the target
        // "invoice 1042" is returned unchanged, while "1042" becomes "Invoice 1042".
        if (target.toLower().startsWith(label.toLower()))
            return target;
        return label + u' ' + target;
    }
    return label + u' ' + shortAuditId(event.entityId);
}

// Gives a sentence only for a vat_validation event whose metadata holds a boolean "valid".
// Everything else yields nullopt, which callers use to fall back to their general wording.
std::optional<QString> vatCheckSentence(const AuditEvent& event, Language language)
{
    if (event.entityType != u"vat_validation" || !event.metadata.is_object())
        return std::nullopt;
    const auto valid = event.metadata.find("valid");
    // The type test must precede get<bool>, which throws on a JSON value that is not a boolean.
    if (valid == event.metadata.end() || !valid->is_boolean())
        return std::nullopt;
    return valid->get<bool>() ? TextPair{"VAT check: valid", "Проверка по ДДС: валиден номер"}.pick(language)
                              : TextPair{"VAT check: invalid", "Проверка по ДДС: невалиден номер"}.pick(language);
}

QString auditEventSentence(const AuditEvent& event, Language language)
{
    // A VAT result replaces the whole sentence, so actor, action and target are left out.
    if (const std::optional<QString> vat = vatCheckSentence(event, language))
        return *vat;
    // The action label is lower-cased because it stands in the middle of the line;
    // auditActivityHeadline keeps its capital.
    return auditActorDisplay(event, language) + dot() + auditActionLabel(event.action, language).toLower() + dot() +
        auditTargetText(event, language);
}

QString auditActivityHeadline(const AuditActivity& activity, Language language)
{
    // The first event speaks for the whole group, so the caller must pass the events newest first
    // and never an empty list.
    const AuditEvent& newest = activity.events.first();
    return auditTargetText(newest, language) + dot() + auditActionLabel(newest.action, language);
}

QString auditActivityTimeRange(const AuditActivity& activity, Language language)
{
    const QLocale locale = localeOf(language);
    const auto time = [&](const AuditEvent& e) {
        return locale.toString(sofiaWallDateTime(e.occurredAt).time(), QStringLiteral("HH:mm"));
    };
    const QString newest = time(activity.events.first());
    const QString oldest = time(activity.events.last());
    // The formatted texts are compared, not the instants, so events seconds apart within one
    // minute show a single time. Otherwise the older time comes first, as in "09:15–09:40".
    return oldest == newest ? newest : oldest + u'\x2013' + newest;
}

// Adds up each event's own changeCount without merging fields across events, so it can exceed the
// number of fields that mergeAuditChangePreviews returns. No events give 0.
int totalAuditChangeCount(const AuditActivity& activity)
{
    int total = 0;
    for (const AuditEvent& e : activity.events)
        total += e.changeCount;
    return total;
}

QString auditCountText(qsizetype count, TextPair singular, TextPair plural, Language language)
{
    // Only exactly 1 takes the singular: "1 edit", but "0 edits" and "2 edits".
    return QString::number(count) + u' ' + (count == 1 ? singular : plural).pick(language);
}

QString auditEditCountText(qsizetype count, Language language)
{
    return auditCountText(count, {"edit", "редакция"}, {"edits", "редакции"}, language);
}

QString auditAreaLabel(const QString& area, Language language)
{
    // The keys are matched exactly, including case. The table also labels areas that
    // auditAreaChoices does not offer, such as "fleet", so an event from one of those still gets a
    // translated name.
    static const QHash<QString, TextPair> labels{
        {QStringLiteral("addresses"), {"Addresses", "Адреси"}}, {QStringLiteral("tacho"), {"Tachographs", "Тахографи"}},
        {QStringLiteral("finance"), {"Finance", "Финанси"}}, {QStringLiteral("transport"), {"Transport", "Транспорт"}},
        {QStringLiteral("people"), {"People", "Персонал"}}, {QStringLiteral("profile"), {"Profile", "Профил"}},
        {QStringLiteral("auth"), {"Sign-in", "Вход"}}, {QStringLiteral("gps"), {"GPS", "GPS"}},
        {QStringLiteral("settings"), {"Settings", "Настройки"}}, {QStringLiteral("work_orders"), {"Work orders", "Заявки"}},
        {QStringLiteral("fleet"), {"Fleet", "Автопарк"}}, {QStringLiteral("customers"), {"Customers", "Клиенти"}},
        {QStringLiteral("team"), {"Team", "Екип"}}, {QStringLiteral("workers"), {"Workers", "Служители"}},
    };
    // An area without an entry is humanised instead of being left blank.
    const auto found = labels.constFind(area);
    return found != labels.cend() ? found->pick(language) : humanizeAuditKey(area, language);
}

// Machine words, not labels; auditAreaLabel supplies the text to show. The returned reference is
// to a static list and stays valid until the program ends.
const QStringList& auditAreaChoices()
{
    static const QStringList choices{u"addresses"_qs, u"auth"_qs, u"finance"_qs, u"gps"_qs, u"people"_qs,
        u"profile"_qs, u"tacho"_qs, u"transport"_qs};
    return choices;
}

const QStringList& auditActionChoices()
{
    static const QStringList choices{u"create"_qs, u"update"_qs, u"delete"_qs, u"read"_qs, u"send"_qs, u"approve"_qs,
        u"reject"_qs, u"validated"_qs};
    return choices;
}

const QStringList& auditSourceChoices()
{
    static const QStringList choices{u"app"_qs, u"db_trigger"_qs, u"system"_qs, u"import"_qs};
    return choices;
}

const QStringList& auditItemTypeChoices()
{
    // The lambda runs once, on the first call, and later calls return the same list. The words are
    // kept in alphabetical order, and fromLatin1 suffices because they are plain ASCII.
    static const QStringList choices = [] {
        QStringList out;
        for (const char* type : {"address", "bank_account", "comment_template", "company", "company_invitation",
                 "company_member", "company_profile", "credit_note", "credit_note_item", "customer",
                 "customer_contractor", "customer_driver", "customer_label", "customer_saved_address",
                 "customer_trailer", "customer_truck", "debit_note", "debit_note_item", "driver_assignment",
                 "driver_document_review", "driver_route_version", "driver_stop_confirmation", "expense",
                 "expense_category", "fleet_availability", "fleet_defect", "fleet_downtime", "fleet_inspection",
                 "fleet_repair", "fuel_price", "geofence", "invoice", "invoice_item", "invoice_template",
                 "maintenance_record", "maintenance_schedule", "payroll_period", "profile", "tacho_import",
                 "time_off_request", "trailer", "trip", "trip_bonus", "truck", "truck_cost", "truck_document",
                 "vat_validation", "worker", "worker_document"})
            out.append(QString::fromLatin1(type));
        return out;
    }();
    return choices;
}

// Compares calendar days, not elapsed time: two instants a minute apart on either side of local
// midnight are on different days.
bool isSameLocalDay(const Instant& a, const Instant& b)
{
    return sofiaCalendarDay(a) == sofiaCalendarDay(b);
}

// Takes the current time as an argument, so the result depends only on its inputs. A day after
// today gets the full date, like one before yesterday.
QString auditDayHeaderText(const Instant& occurredAt, const Instant& now, Language language)
{
    const QDate day = sofiaCalendarDay(occurredAt);
    const QDate today = sofiaCalendarDay(now);
    if (day == today)
        return TextPair{"Today", "Днес"}.pick(language);
    // Calendar arithmetic carries over month ends: with today at 1 March 2025, 28 February reads
    // "Yesterday" and 27 February reads "February 27, 2025".
    if (day == today.addDays(-1))
        return TextPair{"Yesterday", "Вчера"}.pick(language);
    // The quotes in the Bulgarian pattern make Qt print the enclosed letters literally instead of
    // reading them as format codes.
    return localeOf(language).toString(
        day, language == Language::bulgarian ? QStringLiteral("d MMMM yyyy 'г.'") : QStringLiteral("MMMM d, yyyy"));
}

// Keeps one preview per field path, in order of first appearance. With events newest first, the
// newest preview of a field is the one that stays.
QList<AuditEventChangePreview> mergeAuditChangePreviews(const AuditActivity& activity)
{
    QList<AuditEventChangePreview> merged;
    // Maps a field path to its index in `merged`. The indexes hold because entries are only
    // appended, never moved or removed.
    QHash<QString, qsizetype> at;
    for (const AuditEvent& event : activity.events) {
        for (const AuditEventChangePreview& preview : event.changePreview) {
            const auto found = at.constFind(preview.fieldPath);
            if (found == at.cend()) {
                at.insert(preview.fieldPath, merged.size());
                merged.append(preview);
            } else if (preview.isSensitive) {
                // A later duplicate can raise the sensitive flag but never clear it, so a field
                // that was sensitive in one event stays marked for the whole activity.
                merged[*found].isSensitive = true;
            }
        }
    }
    return merged;
}

bool activityHasPrivateChanges(const AuditActivity& activity)
{
    return std::any_of(activity.events.cbegin(), activity.events.cend(),
        [](const AuditEvent& e) { return e.hasSensitiveChanges; });
}

bool activityContainsEvent(const AuditActivity& activity, const std::optional<QString>& eventId)
{
    // Without an id nothing matches; the && also keeps the lambda from dereferencing an empty
    // optional.
    return eventId && std::any_of(activity.events.cbegin(), activity.events.cend(),
                          [&](const AuditEvent& e) { return e.id == *eventId; });
}

// Rebuilds the groups on each call and returns a copy of the one holding the selected event. The
// result is nullopt when nothing is selected or the event is not in the timeline.
std::optional<AuditActivity> findSelectedAuditActivity(const QList<AuditEvent>& timeline, bool showIndividualRecords,
    bool hasMoreOlder, const std::optional<QString>& selectedEventId)
{
    if (!selectedEventId)
        return std::nullopt;
    // The flag is negated because groupAuditActivities takes the opposite sense. Use the same
    // flags as the list on screen, or the group found may differ from the one the user picked.
    for (const AuditActivity& activity : groupAuditActivities(timeline, !showIndividualRecords, hasMoreOlder)) {
        if (activityContainsEvent(activity, selectedEventId))
            return activity;
    }
    return std::nullopt;
}

QString auditActivityFieldsLine(const AuditActivity& activity, Language language)
{
    QStringList parts;
    // Only the first event is asked for a VAT result, which then leads the line.
    if (const std::optional<QString> vat = vatCheckSentence(activity.events.first(), language))
        parts << *vat;
    QStringList labels;
    for (const AuditEventChangePreview& preview : mergeAuditChangePreviews(activity)) {
        if (isTechnicalAuditField(preview.fieldPath))
            continue;
        const QString label = auditFieldLabel(preview.fieldPath, language);
        // Different paths can share a label, so duplicates are dropped by label, after the merge
        // by path.
        if (!labels.contains(label))
            labels << label;
    }
    // At most two labels are named and the rest counted. Five distinct labels give the first two
    // and "+3 more"; exactly two give no counter.
    parts << labels.mid(0, 2);
    if (labels.size() > 2) {
        const QString more = QString::number(labels.size() - 2);
        parts << (language == Language::bulgarian ? QStringLiteral("Още ") + more : u'+' + more + QStringLiteral(" more"));
    }
    return parts.join(dot());
}

// Returns an empty string when neither badge applies.
QString auditActivityBadgesLine(const AuditActivity& activity, Language language)
{
    QStringList parts;
    if (activityHasPrivateChanges(activity))
        parts << TextPair{"Private info", "Поверителна информация"}.pick(language);
    if (activity.possiblyIncomplete)
        parts << TextPair{"Shown edits", "Показани редакции"}.pick(language);
    return parts.join(dot());
}

// Folds every event's changes into one result per field path: the oldest old value, the newest new
// value, and a kind saying how far the pair can be trusted. The input may be in any order, as a
// copy is sorted first.
QList<AuditFieldResult> combineAuditFieldResults(const QList<AuditEvent>& detailEvents)
{
    QList<AuditEvent> events = detailEvents;
    // The rest relies on oldest first: the first pair of a path supplies the old value and the
    // last pair the new one.
    std::stable_sort(events.begin(), events.end(), compareAuditEventsOldestFirst);
    struct Pair {
        const AuditEvent* event;
        AuditEventChange change;
    };
    // QHash has no defined order, so the paths are listed separately in order of first appearance.
    QList<QString> order;
    QHash<QString, QList<Pair>> byPath;
    for (const AuditEvent& event : events) {
        for (const AuditEventChange& change : changesInOrder(event)) {
            if (!byPath.contains(change.fieldPath))
                order.append(change.fieldPath);
            // The pair points into `events`, so that list must not be changed while `byPath` is in
            // use. The change is copied because changesInOrder returns a temporary list.
            byPath[change.fieldPath].append(Pair{&event, change});
        }
    }

    // Tells whether the edits of one field form an unbroken sequence. "draft" → "sent" then "sent"
    // → "paid" passes, so the field reads "draft" → "paid"; if the second edit started from "new",
    // the link breaks and the result is ambiguous.
    const auto reliableChain = [](const QList<Pair>& pairs) {
        for (qsizetype j = 0; j < pairs.size(); ++j) {
            const Pair& p = pairs[j];
            // Tested for the first pair too, so even a single edit fails if it is not raw or holds
            // an object or array.
            if (p.change.displayMode != u"raw" || !isScalarOrMissing(p.change.oldValue) ||
                !isScalarOrMissing(p.change.newValue))
                return false;
            if (j == 0)
                continue;
            const Pair& q = pairs[j - 1];
            // One activity may cover several records, and values of different records must not be
            // joined into one before and after.
            if (p.event->companyId != q.event->companyId || p.event->entityType != q.event->entityType ||
                p.event->entityId != q.event->entityId)
                return false;
            if (!sameAuditValue(q.change.newValue, p.change.oldValue))
                return false;
            if (p.event != q.event) {
                // Two events at the same microsecond have no provable order, so which value came
                // last is unknown.
                if (utcMicros(p.event->occurredAt) == utcMicros(q.event->occurredAt))
                    return false;
            } else if (p.change.sortOrder == q.change.sortOrder) {
                // Within a single event sortOrder is the only evidence of order, so a tie is
                // rejected as well.
                return false;
            }
        }
        return true;
    };

    QList<AuditFieldResult> results;
    for (const QString& path : order) {
        const QList<Pair>& pairs = byPath[path];
        AuditFieldResult result;
        result.fieldPath = path;
        // One private change hides the field for the whole activity. Its values are left unset in
        // the result, so a caller has nothing to show by mistake.
        if (std::any_of(pairs.cbegin(), pairs.cend(), [](const Pair& p) { return isPrivateAuditChange(p.change); })) {
            result.kind = AuditFieldResultKind::private_;
            results.append(result);
            continue;
        }
        result.oldValue = pairs.first().change.oldValue;
        result.newValue = pairs.last().change.newValue;
        // Must come before the chain test: a derived change is not raw, so reliableChain would
        // report it as ambiguous. The values set above remain on summarized and ambiguous results
        // too, so callers must look at the kind before showing them as a net change.
        if (std::any_of(pairs.cbegin(), pairs.cend(), [](const Pair& p) { return p.change.displayMode == u"derived"; }))
            result.kind = AuditFieldResultKind::summarized;
        else if (!reliableChain(pairs))
            result.kind = AuditFieldResultKind::ambiguous;
        else if (pairs.size() == 1)
            result.kind = AuditFieldResultKind::comparable;
        else
            result.kind = sameAuditValue(result.oldValue, result.newValue) ? AuditFieldResultKind::reverted
                                                                          : AuditFieldResultKind::comparable;
        results.append(result);
    }
    return results;
}

// A comparable result needs no note, because its two values speak for themselves. Each other kind
// explains why a plain before and after is missing or misleading.
std::optional<QString> auditFieldResultNote(AuditFieldResultKind kind, Language language)
{
    switch (kind) {
    case AuditFieldResultKind::comparable:
        return std::nullopt;
    case AuditFieldResultKind::reverted:
        return TextPair{"No net change", "Без крайна промяна"}.pick(language);
    case AuditFieldResultKind::private_:
        return TextPair{"Private information changed. Values are hidden.",
            "Поверителна информация е променена. Стойностите са скрити."}
            .pick(language);
    case AuditFieldResultKind::summarized:
        return TextPair{"This value changed. Only a summary was recorded; see the individual records.",
            "Стойността е променена. Запазено е само обобщение; вижте отделните записи."}
            .pick(language);
    case AuditFieldResultKind::ambiguous:
        return TextPair{"These edits cannot be combined reliably. Review the individual records below.",
            "Тези редакции не могат да се обединят надеждно. Вижте отделните записи по-долу."}
            .pick(language);
    }
    return std::nullopt;
}

QString describeAuditChange(const AuditEventChange& change, Language language)
{
    // Missing values and blank ones are treated alike, so going from null to a text reads as "Set
    // to" rather than "Changed from".
    const bool oldBlank = isBlankAuditValue(change.oldValue) || isMissing(change.oldValue);
    const bool newBlank = isBlankAuditValue(change.newValue) || isMissing(change.newValue);
    // Handled before any formatting, so the text says only whether something was added, removed or
    // changed.
    if (isPrivateAuditChange(change)) {
        if (oldBlank && !newBlank)
            return TextPair{"Private information was added. The value is hidden.",
                "Добавена е поверителна информация. Стойността е скрита."}
                .pick(language);
        if (!oldBlank && newBlank)
            return TextPair{"Private information was removed. The previous value is hidden.",
                "Премахната е поверителна информация. Предишната стойност е скрита."}
                .pick(language);
        return TextPair{"Private information changed. Values are hidden.",
            "Поверителна информация е променена. Стойностите са скрити."}
            .pick(language);
    }
    // Comes before the blank tests, so an object set where nothing was before gets the summary
    // note instead of "Set to".
    if (change.displayMode == u"derived" || isStructured(change.oldValue) || isStructured(change.newValue))
        return TextPair{"This value changed. Only a summary was recorded; see the individual records.",
            "Стойността е променена. Запазено е само обобщение; вижте отделните записи."}
            .pick(language);
    const QString before = formatAuditValue(change.oldValue, change.fieldPath, language);
    const QString after = formatAuditValue(change.newValue, change.fieldPath, language);
    if (oldBlank && !newBlank)
        return TextPair{"Set to ", "Зададено като "}.pick(language) + after + u'.';
    if (!oldBlank && newBlank)
        return TextPair{"Cleared. It used to be ", "Изчистено. Преди е било "}.pick(language) + before + u'.';
    // Reached when both sides have content, and also when both are blank.
    return TextPair{"Changed from ", "Променено от "}.pick(language) + before + TextPair{" to ", " на "}.pick(language) +
        after + u'.';
}

// Lists an event for technical readers: untranslated field paths and raw values, under translated
// row labels. The first six rows are always present, even if their value is empty; the role, user
// and parent rows appear only when they have content.
AuditTechnicalEntry auditTechnicalDetailsEntry(const AuditEvent& event, Language language)
{
    AuditTechnicalEntry entry;
    const auto row = [&](TextPair label, const QString& value) { entry.rows.append({label.pick(language), value}); };
    row({"When", "Кога"}, formatAuditDateTime(event.occurredAt, language));
    row({"Actor", "Извършител"}, auditActorDisplay(event, language));
    row({"Record ID", "ID на записа"}, event.entityId);
    row({"Database table", "Таблица в базата данни"}, event.tableName);
    row({"Source", "Източник"}, auditSourceLabel(event.source, language));
    row({"Actor kind", "Тип на извършителя"}, auditActorKindLabel(event.actorKind, language));
    // value_or turns an absent role into an empty text, so the dereference in the row happens only
    // when a value exists. The three tests below follow the same pattern.
    if (!event.actorRoleSnapshot.value_or(QString()).isEmpty())
        row({"Role", "Роля"}, auditRoleLabel(*event.actorRoleSnapshot, language));
    if (!event.actorUserId.value_or(QString()).isEmpty())
        row({"Actor user ID", "Потребителско ID на извършителя"}, *event.actorUserId);
    if (!event.parentEntityType.value_or(QString()).isEmpty())
        row({"Parent type", "Тип на родителския елемент"}, auditEntityLabel(*event.parentEntityType, language));
    if (!event.parentEntityId.value_or(QString()).isEmpty())
        row({"Parent ID", "ID на родителския елемент"}, *event.parentEntityId);
    entry.eventId = event.id;
    for (const AuditEventChange& change : changesInOrder(event)) {
        // The whole change is checked here because rawAuditValue recognises only a redacted value,
        // not a change that counts as private for another reason.
        const QString value = isPrivateAuditChange(change)
            ? TextPair{"private information", "поверителна информация"}.pick(language)
            : rawAuditValue(change.oldValue, language) + QStringLiteral(" → ") + rawAuditValue(change.newValue, language);
        entry.changes.append({change.fieldPath, value});
    }
    // An empty object and null leave the metadata unset. Any other JSON is dumped, even an empty
    // array, since only objects are tested for emptiness.
    if (event.metadata.is_object() ? !event.metadata.empty() : !event.metadata.is_null())
        entry.metadata = QString::fromStdString(event.metadata.dump(2));
    return entry;
}

} // namespace quorvane
