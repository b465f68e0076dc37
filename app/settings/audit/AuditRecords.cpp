/*
 * Turns backend rows into audit records and decides which timeline events belong together. The
 * JsonForm specialisations read the columns that need more than a plain copy, and both auditReader
 * and the jsonFailure hooks turn a value of the wrong kind into a FormatError naming the field.
 * The predicates further down judge single values, fields and events. groupAuditActivities builds
 * on them: it sorts the events newest first and offers each one to the last activity through
 * canJoinAuditActivity, which relies on that order.
 */
#include "settings/audit/AuditRecords.h"

#include "core/auth/AccountError.h"
#include "core/backend/BackendErrors.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/JsonReader.h"
#include "core/util/SofiaTime.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace {

// The trail's rows have fixed kinds: a present value of another kind fails the read.
JsonReader auditReader(const Json& json)
{
    // The reader calls this when a present value has the wrong kind; throwing here ends the read
    // of the whole row at the first such value.
    return JsonReader(json, [](const JsonReader::WrongKind& wrong) {
        throw FormatError(QStringLiteral("Audit field %1 is not %2")
                              .arg(QString::fromUtf8(wrong.key.data(), qsizetype(wrong.key.size())),
                                  QString::fromUtf8(wrong.expected.data(), qsizetype(wrong.expected.size()))));
    });
}

// The same failure from a record's read: "expected a text, found number" is "is not a text".
[[noreturn]] void throwAuditFieldFailure(const records::RecordJsonException& failure)
{
    // In "expected a text, found number" the prefix is 9 characters long and ", found" starts at
    // 15, so substr(9, 6) leaves "a text". Without ", found" the subtraction from npos still gives
    // a huge length, and the rest of the text is kept.
    std::string expected = failure.problem();
    if (expected.starts_with("expected "))
        expected = expected.substr(9, expected.find(", found") - 9);
    throw FormatError(QStringLiteral("Audit field %1 is not %2")
                          .arg(QString::fromStdString(failure.path()), QString::fromStdString(expected)));
}

// Gives 0 for a missing number and drops the fraction of a real one, so 2.7 reads as 2.
int wholeNumber(const JsonReader& json, const char* key)
{
    return int(json.integer(key, JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0));
}

bool containsMatch(const QString& text, const QRegularExpression& pattern)
{
    return pattern.match(text).hasMatch();
}

} // namespace

} // namespace quorvane

// The order, read after the row's id is checked (a number, not kept) as the hand reader did.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::AuditEventChange::OrderAfterIdForm, Dependent> {
    static void read(const Json& row, int& out)
    {
        const JsonReader fields = auditReader(row);
        // Called just for its kind check, with the result dropped. It has to stay ahead of the
        // order, because a row with both columns wrong must report the id.
        fields.number("id");
        out = wholeNumber(fields, "sort_order");
    }
};

// A time that is no time reads as the epoch, the declaration's default; a value that is no text
// fails.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::AuditEvent::TimeOrEpochForm, Dependent> {
    static Json write(const Instant& value) { return records::valueToJson(value); }
    static void read(const Json& value, Instant& out)
    {
        if (!value.is_string())
            records::detail::throwJsonType(value, "a text");
        // When parsing fails, out is left untouched, so the epoch comes from the value the record
        // was built with.
        if (const std::optional<Instant> parsed = Instant::parseIsoUtf8(value.get_ref<const std::string&>()))
            out = *parsed;
    }
};

// Lets metadata through unchanged but refuses a list, text or number, so a metadata value that was
// read is an object whose keys can be looked up.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::AuditEvent::ObjectForm, Dependent> {
    static Json write(const Json& value) { return value; }
    static void read(const Json& value, Json& out)
    {
        if (!value.is_object())
            records::detail::throwJsonType(value, "an object");
        out = value;
    }
};

// The flag, read after the row's summary is checked (a text, not kept) as the hand reader did.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::AuditEvent::FlagAfterSummaryForm, Dependent> {
    static void read(const Json& row, bool& out)
    {
        const JsonReader fields = auditReader(row);
        // Checks the kind of the summary and drops the text; a wrong summary therefore fails the
        // read before the flag is looked at.
        fields.text("summary");
        out = fields.flagOr("has_sensitive_changes", false);
    }
};

// The rows of an embedded list, each an object, in their sort order.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::AuditEvent::RowsInOrderForm, Dependent> {
    template <typename T>
    static Json write(const QList<T>& rows)
    {
        return records::valueToJson(rows);
    }
    template <typename T>
    static void read(const Json& value, QList<T>& out)
    {
        if (!value.is_array())
            records::detail::throwJsonType(value, "a list");
        out.clear();
        for (const Json& element : value) {
            // A single element that is no object fails the whole list, and the error is raised
            // against the list rather than the element.
            if (!element.is_object())
                records::detail::throwJsonType(value, "a list of objects");
            out.append(records::fromJson<T>(element));
        }
        // Rows with equal order keep the sequence in which they arrived, which matters because a
        // missing order reads as 0 and may occur several times.
        std::stable_sort(out.begin(), out.end(), [](const T& a, const T& b) { return a.sortOrder < b.sortOrder; });
    }
};

namespace quorvane {

// A default QString would be empty, so "raw" has to be set here for rows without a display mode.
AuditEventChange AuditEventChange::jsonDefaults()
{
    AuditEventChange change;
    change.displayMode = QStringLiteral("raw");
    return change;
}

void AuditEventChange::jsonFailure(const records::RecordJsonException& failure)
{
    throwAuditFieldFailure(failure);
}

// Gives a default change instead of failing. Inside an event, RowsInOrderForm refuses such an
// element before it gets this far.
AuditEventChange AuditEventChange::jsonNotAnObject(const Json&)
{
    return jsonDefaults();
}

void AuditEventChangePreview::jsonFailure(const records::RecordJsonException& failure)
{
    throwAuditFieldFailure(failure);
}

AuditEventChangePreview AuditEventChangePreview::jsonNotAnObject(const Json&)
{
    return {};
}

void AuditEvent::jsonFailure(const records::RecordJsonException& failure)
{
    throwAuditFieldFailure(failure);
}

void AuditEvent::jsonNotAnObject(const Json&)
{
    throw FormatError(QStringLiteral("An audit event is not an object"));
}

// Needs a real boolean: {"redacted": true} counts, while {"redacted": "true"} and {"redacted": 1}
// are ordinary values.
bool isRedactedAuditValue(const std::optional<Json>& value)
{
    if (!value || !value->is_object())
        return false;
    const auto redacted = value->find("redacted");
    return redacted != value->end() && redacted->is_boolean() && redacted->get<bool>();
}

// JSON null counts as missing, and so does a text of spaces. The number 0, false and an empty
// object are values and not blank.
bool isBlankAuditValue(const std::optional<Json>& value)
{
    if (!value || value->is_null())
        return true;
    return value->is_string() && QString::fromStdString(value->get<std::string>()).trimmed().isEmpty();
}

// One signal is enough, so a change not flagged as sensitive is still private when its old or new
// value is a redaction marker.
bool isPrivateAuditChange(const AuditEventChange& change)
{
    return change.isSensitive || change.displayMode == QLatin1String("redacted") ||
        change.displayMode == QLatin1String("masked") || isRedactedAuditValue(change.oldValue) ||
        isRedactedAuditValue(change.newValue);
}

// Equal times are settled by the larger id first. These are the same keys and directions that
// AuditRepository::timelineRequest orders by, so sorting loaded pages again keeps to the paging
// order.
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
            // For the ids A, B, A the second A overwrites slot 0 and the list stays two long. The
            // stored positions hold only while out is unsorted, so the sort has to come last.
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
    // Runs before the blanks are collapsed, because it creates new ones: "50%_off" becomes "50",
    // two blanks and "off", then "50 off". A text of nothing but "%%" ends up empty. Backslashes
    // pass through and are left to the query builder.
    out.replace(special, QStringLiteral(" "));
    out.replace(blanks, QStringLiteral(" "));
    return out.trimmed();
}

// Tells ordinary data fields from those whose change should stand alone in the timeline. Most
// words in the first pattern match anywhere in the path, but "state" must be a whole segment:
// "order_state" is kept apart and "statement_no" is not. The other two patterns also work on
// segments, so "is_paid" and "payment_date" are refused while "sender_name" and "payment_terms"
// can merge.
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
    // The previews must cover each counted change, otherwise a field that was never judged could
    // slip into a group: 3 changes with 2 previews are refused. The zero check is needed because
    // all_of is true for an empty list.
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
    // Comparisons run against the newest event, not the one added last, so the window does not
    // slide. With the newest at 10:05:00, an edit at 10:03:30 joins, but one at 10:02:50 does not,
    // although it is only 40 seconds from its neighbour.
    const AuditEvent& newest = activity.first();
    if (!isMergeableAuditEdit(newest) || !isMergeableAuditEdit(candidate))
        return false;
    if (newest.companyId != candidate.companyId || newest.actorUserId != candidate.actorUserId ||
        newest.actorKind != candidate.actorKind || newest.source != candidate.source ||
        newest.tableName != candidate.tableName || newest.entityType != candidate.entityType ||
        newest.entityId != candidate.entityId)
        return false;
    const qint64 gap = newest.occurredAt.microsSinceEpoch() - candidate.occurredAt.microsSinceEpoch();
    // A gap of exactly two minutes still joins. A negative gap means the candidate is newer than
    // the activity's first event, so events must be offered newest first.
    if (gap < 0 || gap > 120'000'000)
        return false;
    // Edits at 23:59:30 and 00:00:30 stay apart although only a minute lies between them, which
    // keeps an activity within one calendar day in Sofia.
    if (sofiaCalendarDay(newest.occurredAt) != sofiaCalendarDay(candidate.occurredAt))
        return false;
    const std::optional<QString> c = nonBlankOrNull(candidate.correlationId);
    if (!c)
        return true;
    // Checks the whole activity because its newest event may carry no correlation id while an
    // older one does. An activity thus never mixes two different ids, though events without one
    // may join.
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
        // The first copy of an id is kept here, whereas dedupeAndSortAuditEvents keeps the last.
        if (seen.contains(event.id))
            continue;
        seen.insert(event.id);
        kept.append(event);
    }
    std::stable_sort(kept.begin(), kept.end(), compareAuditEventsNewestFirst);
    QList<AuditActivity> activities;
    for (const AuditEvent& event : kept) {
        // Only the last activity is tried, so an event of another record in between splits a run:
        // edits of A, B and A give three activities. With grouping off, each event gets its own.
        if (groupingEnabled && !activities.isEmpty() && canJoinAuditActivity(activities.last().events, event))
            activities.last().events.append(event);
        else
            activities.append(AuditActivity{{event}, false});
    }
    // Just the oldest activity can continue in events not loaded yet, and only if its oldest event
    // is mergeable, since canJoinAuditActivity refuses any other.
    if (groupingEnabled && olderEventsExist && !activities.isEmpty() &&
        isMergeableAuditEdit(activities.last().events.last()))
        activities.last().possiblyIncomplete = true;
    return activities;
}

QString auditErrorText(const std::exception_ptr& failure)
{
    try {
        // The pointer must hold an exception, as rethrowing a null one is undefined. Other kinds
        // are swallowed by the last handler and reach failureText below.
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

// These stand at the end because the JsonForm specialisations above must be visible when the
// reading code is instantiated; the header's matching extern lines rely on it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::AuditEventChange)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::AuditEventChangePreview)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::AuditEvent)
