/*
 * Rates how current each tachograph subject's data is, from rows read out of the backend.
 * fetchDataHealth gathers the rows in dependent steps: subjects first, then bindings and
 * per-subject marks side by side, then the sync runs of the accounts those bindings name. It hands
 * them with one UTC day to foldTachoDataHealth, which does no reading itself, so the same rows and
 * day give the same answer. The fold joins the rows by subject id, lets marks override what
 * bindings set, and derives status, note and message last, once the inputs to that choice are in
 * place.
 */
#include "tachograph/data/TachoDataHealth.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/Clock.h"
#include "core/runtime/JsonReader.h"
#include "tachograph/api/TachoFileModel.h"
#include "tachograph/data/TachoRepository.h"

#include <QHash>
#include <QSet>
#include <QDateTime>

#include <cmath>

namespace quorvane {

namespace {

// Reads only the first ten characters, so "2024-05-03T22:15:00Z" gives 3 May 2024 with no time
// zone shift. A missing text or an impossible date gives nothing rather than an error.
std::optional<QDate> healthDate(const Json& row, const char* key)
{
    const std::optional<QString> text = JsonReader(row).text(key);
    if (!text)
        return std::nullopt;
    const QDate date = QDate::fromString(text->left(10), Qt::ISODate);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<Instant> healthInstant(const Json& row, const char* key)
{
    const std::optional<QString> text = JsonReader(row).text(key);
    return text ? Instant::parseIso(*text) : std::nullopt;
}

// Moves the kept date forward only. An empty, equal or earlier candidate leaves it alone, so the
// order in which candidates arrive does not matter.
void keepLater(std::optional<QDate>& kept, std::optional<QDate> candidate)
{
    if (candidate && (!kept || *candidate > *kept))
        kept = candidate;
}

// `what` is the key to read: "id" in subject rows, "subject_id" in rows that point at one. An
// absent or empty id throws, which ends the whole fold or fetch rather than skipping the row.
QString requiredSubjectId(const Json& row, const char* what)
{
    const std::optional<QString> id = JsonReader(row).text(what);
    if (!id || id->isEmpty())
        throw FormatError(QStringLiteral("A tachograph health row has no subject"));
    return *id;
}

} // namespace

QString tachoCoverageMessage(const TachoSubjectHealth& health, Language language)
{
    static constexpr TextPair kNotes[] = {
        {"The latest provider sync needs attention", "Последната синхронизация с доставчика изисква внимание"},
        {"No tachograph timeline has been collected", "Все още не е събрана хронология от тахографа"},
        {"Coverage is current", "Покритието е актуално"},
        {"Coverage is not current", "Покритието не е актуално"},
        {"Link this identity to an ERP record", "Свържете тази самоличност със запис в системата"},
        {"Coverage is %1 days behind", "Покритието изостава с %1 дни"},
    };
    // The enum value is the index into kNotes, so a new or moved note must change in both places.
    // Only the text of `behind` has a %1 to fill; with daysBehind 5 it reads "Coverage is 5 days
    // behind".
    const TextPair& note = kNotes[int(health.coverageNote)];
    return health.coverageNote == TachoCoverageNote::behind ? note.pick(language).arg(health.daysBehind)
                                                            : note.pick(language);
}

QList<TachoSubjectHealth> foldTachoDataHealth(const TachoHealthReads& reads, QDate today)
{
    // Working state for one subject. `linked` and `bound` steer the fold but are not part of the
    // result.
    struct Gathered {
        TachoSubjectHealth health;
        bool linked = false;
        bool bound = false;
    };
    QList<Gathered> subjects;
    // Maps an id to a position in `subjects`, not to a pointer, because appending can move the
    // elements.
    QHash<QString, qsizetype> byId;
    for (const Json& row : reads.subjects) {
        Gathered g;
        g.health.subjectId = requiredSubjectId(row, "id");
        g.health.subjectType = JsonReader(row).text("subject_type").value_or(QStringLiteral("driver"));
        std::optional<QString> name;
        if (const auto worker = row.find("workers"); worker != row.end())
            name = JsonReader(*worker).text("name");
        // The linked worker's name wins; display_name is used when there is no worker row or its
        // name is empty, and "Unknown" when both fail.
        if (!name || name->isEmpty())
            name = JsonReader(row).text("display_name");
        g.health.name = name && !name->isEmpty() ? *name : QStringLiteral("Unknown");
        g.health.effectiveSource = QStringLiteral("No source");
        // Which link counts depends on the type: a vehicle needs truck_id, any other subject
        // worker_id. subjectType must therefore be set before this line.
        g.linked = JsonReader(row).text(g.health.isVehicle() ? "truck_id" : "worker_id").has_value();
        // The size before the append is the index the new element will get, so this line has to
        // come first.
        byId.insert(g.health.subjectId, subjects.size());
        subjects.append(std::move(g));
    }
    // Gives null for an id that is not among the subjects, and the loops below skip such rows. The
    // pointers stay usable because nothing is appended to `subjects` from here on.
    const auto find = [&](const QString& id) -> Gathered* {
        const auto it = byId.constFind(id);
        return it == byId.constEnd() ? nullptr : &subjects[*it];
    };

    // The last finished run of each provider account, newest first: its error when it failed.
    QHash<QString, QString> accountErrors;
    QSet<QString> accountsSeen;
    for (const Json& run : reads.accountRuns) {
        const QString account = JsonReader(run).text("provider_account_id").value_or(QString());
        if (account.isEmpty() || accountsSeen.contains(account))
            continue;
        // The account is marked as seen before its status is looked at. A newest run that
        // succeeded thus hides an older failure, which relies on the rows arriving newest first.
        accountsSeen.insert(account);
        const QString error = JsonReader(run).text("error_message").value_or(QString()).trimmed();
        // A failed run whose message is blank after trimming leaves no error, so it does not make
        // the subject `failed`.
        if (JsonReader(run).text("status") == u"failed" && !error.isEmpty())
            accountErrors.insert(account, error);
    }
    for (const Json& row : reads.bindings) {
        Gathered* g = find(requiredSubjectId(row, "subject_id"));
        if (!g)
            continue;
        // With several bindings, one failing account is enough to set the error, and the last
        // failing one in row order supplies the text.
        if (const auto error = accountErrors.constFind(JsonReader(row).text("provider_account_id").value_or(QString()));
            error != accountErrors.constEnd())
            g->health.lastError = *error;
        // Only the first binding row of a subject names the source; later ones can still add an
        // error.
        if (!g->bound) {
            g->bound = true;
            g->health.effectiveSource = tachoDistanceSourceLabel(JsonReader(row).text("provider").value_or(QString()));
        }
    }
    for (const Json& row : reads.subjectMarks) {
        Gathered* g = find(requiredSubjectId(row, "subject_id"));
        if (!g)
            continue;
        // Coverage is the later of the two dates: coverage_end 3 May and last_day 5 May give 5
        // May.
        keepLater(g->health.coverageDate, healthDate(row, "coverage_end"));
        keepLater(g->health.coverageDate, healthDate(row, "last_day"));
        g->health.rawArchiveDate = healthInstant(row, "archived_at");
        // The source of the day updated last, over the bindings' provider.
        if (const std::optional<QString> source = JsonReader(row).text("source_type"))
            g->health.effectiveSource = tachoDistanceSourceLabel(*source);
        // Fractions are cut toward zero, so 1234.9 becomes 1234. A missing or non-numeric value
        // leaves the odometer empty, while the minutes below stay 0.
        if (const auto odometer = row.find("end_odometer"); odometer != row.end() && odometer->is_number())
            g->health.latestOdometer = qint64(std::trunc(odometer->get<double>()));
        if (const auto minutes = row.find("card_absent_minutes"); minutes != row.end() && minutes->is_number())
            g->health.cardAbsentMinutes = qint64(std::trunc(minutes->get<double>()));
    }

    QList<TachoSubjectHealth> out;
    out.reserve(subjects.size());
    for (Gathered& g : subjects) {
        TachoSubjectHealth& h = g.health;
        // The order of the branches is the priority. A sync error outranks even up-to-date
        // coverage, and the missing date has to be ruled out before it is dereferenced.
        if (h.lastError) {
            h.status = TachoDataHealthStatus::failed;
            h.coverageNote = TachoCoverageNote::syncNeedsAttention;
        } else if (!h.coverageDate) {
            h.status = TachoDataHealthStatus::noData;
            h.coverageNote = TachoCoverageNote::noTimeline;
        } else if (const qint64 behind = h.coverageDate->daysTo(today); behind < 3) {
            if (g.linked && behind < 2) {
                h.status = TachoDataHealthStatus::healthy;
                h.coverageNote = TachoCoverageNote::current;
            } else {
                h.status = TachoDataHealthStatus::attention;
                // An unlinked subject gets this note even with coverage up to today; a linked one
                // arrives here only at two days behind.
                h.coverageNote = g.linked ? TachoCoverageNote::notCurrent : TachoCoverageNote::unlinked;
            }
        } else {
            h.status = TachoDataHealthStatus::stale;
            h.coverageNote = TachoCoverageNote::behind;
            h.daysBehind = behind;
        }
        // Must follow the branches, since the text is built from coverageNote and daysBehind.
        h.coverageMessage = tachoCoverageMessage(h, Language::english);
        out.append(std::move(h));
    }
    return out;
}

// companyId is taken by value so that the coroutine owns it across its suspensions. Any answer
// that is not a list throws a FormatError, so no partial result is returned.
QCoro::Task<QList<TachoSubjectHealth>> TachoRepository::fetchDataHealth(QString companyId)
{
    BackendClient& client = m_client;
    // Taken once, before the first await, so the query ranges and the fold agree on the day even
    // if midnight passes meanwhile.
    const QDate today = client.clock().now().toDateTime().toUTC().date();
    TachoHealthReads reads;
    reads.subjects = co_await client.from(QStringLiteral("tacho_subjects"))
                         .select(QStringLiteral("id,subject_type,display_name,worker_id,truck_id,workers(name)"))
                         .eq(QStringLiteral("company_id"), companyId)
                         .eq(QStringLiteral("is_active"), true)
                         .order(QStringLiteral("display_name"), RestOrder::desc().nullsLast())
                         .execute();
    if (!reads.subjects.is_array())
        throw FormatError(QStringLiteral("Tachograph subjects answered without a list"));
    // Without subjects there are no ids to filter by, so the remaining reads are skipped.
    if (reads.subjects.empty())
        co_return {};
    QList<RestValue> ids;
    for (const Json& row : reads.subjects)
        ids.append(requiredSubjectId(row, "id"));
    // The two reads start together; their answers are joined once both have come.
    QCoro::Task<Json> bindings = client.from(QStringLiteral("tacho_source_bindings"))
                                     .select(QStringLiteral("subject_id,provider,provider_account_id"))
                                     .in(QStringLiteral("subject_id"), ids)
                                     .order(QStringLiteral("created_at"))
                                     .execute();
    // One row of figures per identity, summed by the backend over its downloads and recent days.
    Json arguments = Json::object();
    // Both bounds are ISO dates counted back from `today`: on 10 May 2024 the activity bound, 14
    // days back, is 2024-04-26.
    arguments["p_record_from"] = today.addDays(-kTachoHealthRecordDays).toString(Qt::ISODate).toStdString();
    arguments["p_activity_from"] = today.addDays(-kTachoHealthActivityDays).toString(Qt::ISODate).toStdString();
    QCoro::Task<Json> marks = client.rpc(QStringLiteral("tacho_subject_health_marks"), std::move(arguments)).execute();
    auto answering = awaitEvery(std::move(bindings), std::move(marks));
    std::tie(reads.bindings, reads.subjectMarks) = co_await std::move(answering);
    for (const Json* rows : {&reads.bindings, &reads.subjectMarks})
        if (!rows->is_array())
            throw FormatError(QStringLiteral("Tachograph data health answered without a list"));
    // A binding's error is its provider account's last finished run's.
    QList<RestValue> accounts;
    // Several bindings may share one account; the set keeps each id once in the filter.
    QSet<QString> accountSet;
    for (const Json& row : reads.bindings)
        if (const std::optional<QString> account = JsonReader(row).text("provider_account_id"); account && !accountSet.contains(*account)) {
            accountSet.insert(*account);
            accounts.append(*account);
        }
    // With no accounts this read is skipped and accountRuns stays the empty array it starts as,
    // which the fold reads as no errors.
    if (!accounts.isEmpty()) {
        // Runs without finished_at are left out, so a sync still in progress does not hide the
        // result of the one before. The descending order is what the fold needs to take the first
        // row per account as its latest.
        reads.accountRuns = co_await client.from(QStringLiteral("tacho_sync_runs"))
                                .select(QStringLiteral("provider_account_id,status,error_message"))
                                .in(QStringLiteral("provider_account_id"), accounts)
                                .notNull(QStringLiteral("finished_at"))
                                .order(QStringLiteral("finished_at"), RestOrder::desc())
                                .limit(1000)
                                .execute();
        if (!reads.accountRuns.is_array())
            throw FormatError(QStringLiteral("Tachograph sync runs answered without a list"));
    }
    co_return foldTachoDataHealth(reads, today);
}

} // namespace quorvane
