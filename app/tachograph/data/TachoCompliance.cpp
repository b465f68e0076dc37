// What the tachograph page reads besides the imports: the compliance findings and exception
// evidence with the one-finding look-up and the reviews through the backend's procedures, the
// drivers' hours page by page, and the saved imports' summaries.

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Instant.h"
#include "core/runtime/JsonReader.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "tachograph/api/TachoComplianceFinding.h"
#include "tachograph/data/TachoRepository.h"

#include <QHash>
#include <QTimeZone>

#include <cmath>

namespace quorvane {

namespace {

// Used by both the list and the one-finding look-up, since both feed findingFromRow. A field added
// there needs its column here, or it would read as missing in both.
constexpr char kFindingColumns[] = "id,subject_id,rule_code,severity,assessment,title,description,period_start,"
                                   "period_end,measured_minutes,limit_minutes,status,created_at";
constexpr char kEvidenceColumns[] = "id,subject_id,finding_id,exception_type,regulation_reference,valid_from,valid_to,"
                                    "note,status,created_at";

// A key without text and a text that is not an ISO time both give the fallback, so one bad date
// does not cost the whole row.
Instant complianceInstant(const Json& row, const char* key, Instant fallback)
{
    const std::optional<QString> text = JsonReader(row).text(key);
    const std::optional<Instant> parsed = text ? Instant::parseIso(*text) : std::nullopt;
    return parsed.value_or(fallback);
}

// Missing texts get a default, while the two minute values stay none, so that an unknown
// measurement is not shown as 0.
TachoComplianceFinding findingFromRow(const Json& row, const QString& subjectName, Instant now)
{
    return TachoComplianceFinding{.id = JsonReader(row).text("id").value_or(QString()),
        .subjectId = JsonReader(row).text("subject_id").value_or(QString()),
        .subjectName = subjectName,
        .ruleCode = JsonReader(row).text("rule_code").value_or(QStringLiteral("UNKNOWN")),
        .severity = JsonReader(row).text("severity").value_or(QStringLiteral("warning")),
        .assessment = JsonReader(row).text("assessment").value_or(QStringLiteral("potential")),
        .periodStart = complianceInstant(row, "period_start", now),
        .periodEnd = complianceInstant(row, "period_end", now),
        .measuredMinutes = JsonReader(row).integer("measured_minutes", JsonReader::IntegerOf::wholePartOfAnyNumber),
        .limitMinutes = JsonReader(row).integer("limit_minutes", JsonReader::IntegerOf::wholePartOfAnyNumber),
        .status = JsonReader(row).text("status").value_or(QStringLiteral("open"))};
}

// The display names of the rows' subjects, by id; a name the backend has not is absent.
QCoro::Task<QHash<QString, std::optional<QString>>> subjectNames(BackendClient& client, const Json& rows)
{
    // Both references are used across the wait below, so callers have to keep `rows` alive until
    // this task ends; they do so by awaiting it at once.
    QList<RestValue> ids;
    QHash<QString, std::optional<QString>> names;
    for (const Json& row : rows)
        if (const std::optional<QString> id = JsonReader(row).text("subject_id"); id && !names.contains(*id)) {
            // In this first pass the map only serves as a set of ids already seen: rows for s1, s2
            // and s1 ask for s1 and s2 once each.
            names.insert(*id, std::nullopt);
            ids.append(*id);
        }
    // Emptied before the answer is read, so that a subject the backend does not return is absent
    // instead of present without a name.
    names.clear();
    // Rows without any subject need no request.
    if (ids.isEmpty())
        co_return names;
    const Json subjects = co_await client.from(QStringLiteral("tacho_subjects"))
                              .select(QStringLiteral("id,display_name"))
                              .in(QStringLiteral("id"), ids)
                              .execute();
    // A subject that exists without a display name is kept with an empty value, so readers have to
    // test both for the entry and for its value.
    for (const Json& subject : subjects)
        if (const std::optional<QString> id = JsonReader(subject).text("id"))
            names.insert(*id, JsonReader(subject).text("display_name"));
    co_return names;
}

// Gives "Driver" when the row has no subject, when the subject was not returned and when it has no
// name, so a list entry has something to show.
QString listedName(const QHash<QString, std::optional<QString>>& names, const Json& row)
{
    const auto it = names.constFind(JsonReader(row).text("subject_id").value_or(QString()));
    if (it == names.constEnd() || !it.value())
        return QStringLiteral("Driver");
    return *it.value();
}

// Without this check a JSON null would loop as no rows and an object would loop over its values,
// and a wrong answer would pass for a short list. An empty list is accepted.
void requireList(const Json& rows)
{
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Tachograph compliance rows answered without a list"));
}

} // namespace

// Filters by company as well as by id, so an id from another company finds nothing. The status is
// not filtered, unlike in the list below, so a link can open a finding that the list leaves out.
QCoro::Task<std::optional<TachoComplianceFinding>> loadComplianceFindingById(BackendClient& client, QString companyId,
                                                                             QString findingId, Instant now)
{
    const Json rows = co_await client.from(QStringLiteral("tacho_compliance_findings"))
                                 .select(QString::fromLatin1(kFindingColumns))
                                 .eq(QStringLiteral("company_id"), companyId)
                                 .eq(QStringLiteral("id"), findingId)
                                 .limit(1)
                                 .execute();
    requireList(rows);
    // The emptiness test has to come first, because front() on an empty array is undefined.
    if (rows.empty() || !rows.front().is_object())
        co_return std::nullopt;
    const QHash<QString, std::optional<QString>> names = co_await subjectNames(client, rows);
    // Does not use listedName: the name stays empty here instead of becoming "Driver", so the
    // caller can tell that the subject has none.
    const auto it = names.constFind(JsonReader(rows.front()).text("subject_id").value_or(QString()));
    QString name;
    if (it != names.constEnd() && it.value())
        name = *it.value();
    co_return findingFromRow(rows.front(), name, now);
}

QCoro::Task<QList<TachoComplianceFinding>> TachoRepository::fetchComplianceFindings(Instant now)
{
    // The client and the company id are taken before the first wait, and the rest of the method
    // works on these locals.
    BackendClient& client = m_client;
    const QString companyId = m_storage.companyId();
    QList<TachoComplianceFinding> out;
    // Without a company there is nothing to ask for, and the result is an empty list, not an
    // error.
    if (companyId.isEmpty())
        co_return out;
    // Findings in any other status are left out, and of these two only the 50 created last are
    // read.
    const QList<RestValue> listed{QStringLiteral("open"), QStringLiteral("reviewed")};
    const Json rows = co_await client.from(QStringLiteral("tacho_compliance_findings"))
                                 .select(QString::fromLatin1(kFindingColumns))
                                 .eq(QStringLiteral("company_id"), companyId)
                                 .in(QStringLiteral("status"), listed)
                                 .order(QStringLiteral("created_at"), RestOrder::desc().nullsLast())
                                 .limit(50)
                                 .execute();
    requireList(rows);
    const QHash<QString, std::optional<QString>> names = co_await subjectNames(client, rows);
    // An entry that is not an object is skipped, and the other findings are still listed.
    for (const Json& row : rows)
        if (row.is_object())
            out.append(findingFromRow(row, listedName(names, row), now));
    co_return out;
}

QCoro::Task<QList<TachoExceptionEvidence>> TachoRepository::fetchExceptionEvidence(Instant now)
{
    BackendClient& client = m_client;
    const QString companyId = m_storage.companyId();
    QList<TachoExceptionEvidence> out;
    if (companyId.isEmpty())
        co_return out;
    // Evidence of every status is read, the 30 created last, with rows lacking a creation time at
    // the end.
    const Json rows = co_await client.from(QStringLiteral("tacho_exception_evidence"))
                                 .select(QString::fromLatin1(kEvidenceColumns))
                                 .eq(QStringLiteral("company_id"), companyId)
                                 .order(QStringLiteral("created_at"), RestOrder::desc().nullsLast())
                                 .limit(30)
                                 .execute();
    requireList(rows);
    const QHash<QString, std::optional<QString>> names = co_await subjectNames(client, rows);
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        // The defaults follow the same idea as for findings: a row without a status counts as
        // "pending", while a missing regulation reference stays none because the record can
        // express that.
        out.append(TachoExceptionEvidence{.id = JsonReader(row).text("id").value_or(QString()),
            .subjectName = listedName(names, row),
            .exceptionType = JsonReader(row).text("exception_type").value_or(QStringLiteral("other")),
            .regulationReference = JsonReader(row).text("regulation_reference"),
            .validFrom = complianceInstant(row, "valid_from", now),
            .validTo = complianceInstant(row, "valid_to", now),
            .note = JsonReader(row).text("note").value_or(QString()),
            .status = JsonReader(row).text("status").value_or(QStringLiteral("pending"))});
    }
    co_return out;
}

// Reads the hours page by page, each request naming the last id of the page before it, and works
// out each driver's figures against the one `now`.
QCoro::Task<QList<TachoDriverHours>> TachoRepository::fetchDriverHours(Instant now)
{
    BackendClient& client = m_client;
    const QString companyId = m_storage.companyId();
    QList<TachoDriverHours> out;
    if (companyId.isEmpty())
        co_return out;
    // The day is taken in UTC whatever zone `now` carries: 00:30 on 5 March at +02:00 is still
    // sent as 4 March.
    const QString today = now.toDateTime().toTimeZone(QTimeZone::utc()).date().toString(Qt::ISODate);
    // A null cursor asks for the first page.
    Json after = nullptr;
    for (;;) {
        // Built anew on each turn, because the request takes the object by move.
        Json arguments = Json::object();
        arguments["p_company_id"] = companyId.toStdString();
        arguments["p_today"] = today.toStdString();
        arguments["p_after"] = after;
        const Json rows = co_await client.rpc(QStringLiteral("get_tacho_hours_page"), std::move(arguments)).execute();
        requireList(rows);
        for (const Json& row : rows)
            out.append(driverHoursAt(records::fromJson<TachoHoursRow>(row), now));
        // A page of fewer than 100 rows is the last. 250 drivers take three calls (100, 100, 50),
        // and 200 also take three, the last one empty. The number has to match the procedure's
        // page size: with smaller pages the loop would stop after the first.
        if (rows.size() < 100)
            break;
        // The test above has already ended the loop for short pages, so back() has a row to read
        // here.
        after = rows.back().value("id", Json(nullptr));
    }
    co_return out;
}

// Returns the summaries in the order the backend answers, since no order is asked for. An import
// without a summary row is simply absent, so callers have to match by importId and not by
// position.
QCoro::Task<QList<TachoImportSummary>> TachoRepository::fetchImportSummaries(QStringList importIds)
{
    BackendClient& client = m_client;
    QList<TachoImportSummary> out;
    if (importIds.isEmpty())
        co_return out;
    // Refuses too long a list before any request is made; the caller has to split it. The error
    // reaches whoever awaits the task.
    if (importIds.size() > kTachoSummariesPerRead)
        throw ArgumentError(QStringLiteral("At most %1 import summaries are read at once, not %2")
                                .arg(kTachoSummariesPerRead)
                                .arg(importIds.size()));
    QList<RestValue> ids;
    for (const QString& id : importIds)
        ids.append(id);
    const Json rows = co_await client.from(QStringLiteral("tacho_import_summaries"))
                          .select(QStringLiteral("import_id,day_count,first_day,last_day,total_driving_minutes,"
                                                 "total_rest_minutes,total_work_minutes,total_availability_minutes,"
                                                 "distance_km,vin"))
                          .in(QStringLiteral("import_id"), ids)
                          .execute();
    requireList(rows);
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        // Missing text and an impossible date such as "2024-02-30" both parse to an invalid QDate
        // and give none.
        const auto day = [&](const char* key) -> std::optional<QDate> {
            const QDate date = QDate::fromString(JsonReader(row).text(key).value_or(QString()), Qt::ISODate);
            return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        };
        // Looked up by hand so that a missing, null or non-numeric distance stays none and is not
        // confused with a distance of 0.
        const auto distance = row.find("distance_km");
        // The day count and the minute totals fall back to 0, whereas the days, the distance and
        // the vin keep "unknown" apart from a value.
        out.append(TachoImportSummary{.importId = JsonReader(row).text("import_id").value_or(QString()),
            .dayCount = int(JsonReader(row).integer("day_count", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0)),
            .firstDay = day("first_day"),
            .lastDay = day("last_day"),
            .drivingMinutes = JsonReader(row).integer("total_driving_minutes", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0),
            .restMinutes = JsonReader(row).integer("total_rest_minutes", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0),
            .workMinutes = JsonReader(row).integer("total_work_minutes", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0),
            .availabilityMinutes = JsonReader(row).integer("total_availability_minutes", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0),
            .distanceKm = distance != row.end() && distance->is_number() ? std::optional<double>(distance->get<double>())
                                                                          : std::nullopt,
            .vin = JsonReader(row).text("vin")});
    }
    co_return out;
}

QCoro::Task<> TachoRepository::markFindingReviewed(QString findingId, std::optional<QString> note)
{
    BackendClient& client = m_client;
    Json arguments = Json::object();
    arguments["p_finding_id"] = findingId.toStdString();
    // The key is sent even without a note, as an explicit JSON null.
    arguments["p_note"] = note ? Json(note->toStdString()) : Json(nullptr);
    // The answer is not read: a return means the call went through, and a failure reaches the
    // caller as an exception. A list already loaded does not change until it is fetched again.
    co_await client.rpc(QStringLiteral("review_tacho_finding"), std::move(arguments)).execute();
}

// Sends the finding's id but no company or subject, and hands back no id for what was saved;
// fetchExceptionEvidence is the way to read it.
QCoro::Task<> TachoRepository::saveExceptionEvidence(QString findingId, QString exceptionType, QString note)
{
    BackendClient& client = m_client;
    Json arguments = Json::object();
    arguments["p_finding_id"] = findingId.toStdString();
    arguments["p_exception_type"] = exceptionType.toStdString();
    arguments["p_note"] = note.toStdString();
    co_await client.rpc(QStringLiteral("save_tacho_exception_evidence"), std::move(arguments)).execute();
}

// Accepting and rejecting go through the same procedure and differ only in the flag. The id is
// that of the evidence, not of the finding it documents.
QCoro::Task<> TachoRepository::reviewExceptionEvidence(QString evidenceId, bool accepted)
{
    BackendClient& client = m_client;
    Json arguments = Json::object();
    arguments["p_evidence_id"] = evidenceId.toStdString();
    arguments["p_accepted"] = accepted;
    co_await client.rpc(QStringLiteral("review_tacho_exception_evidence"), std::move(arguments)).execute();
}

} // namespace quorvane
