/*
 * Turns a trip into a span of calendar days, and a worker's daily records over such a span into
 * one summary. The fetch first finds the company's driver subject for the worker, then reads that
 * subject's rows between the two days and hands them to the summing function, which needs no
 * backend itself. A missing subject or an empty answer gives no value, while a reversed period
 * raises ArgumentError in the summing step.
 */
#include "tachograph/data/WorkOrderTachoSummary.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "tachograph/api/TachoFileModel.h"
#include "tachograph/data/TachoRepository.h"

#include <QSet>

#include <cmath>

namespace quorvane {

std::optional<std::pair<QDate, QDate>> workOrderTachoPeriod(const Trip& trip)
{
    if (!trip.driverId || trip.driverId->isEmpty() || trip.activities.isEmpty())
        return std::nullopt;
    std::optional<Instant> first;
    std::optional<Instant> last;
    for (const TripActivity& stop : trip.activities) {
        // The stops need not be in order, since both ends are searched for. A stop on the 3rd and
        // one late on the 4th whose slot ends on the 5th give the 3rd to the 5th.
        const Instant end = stop.slotEndTime.value_or(stop.dateTime);
        if (!first || stop.dateTime < *first)
            first = stop.dateTime;
        if (!last || end > *last)
            last = end;
    }
    return std::pair{first->toDateTime().date(), last->toDateTime().date()};
}

namespace {

} // namespace

std::optional<WorkOrderTachoSummary> summarizeWorkOrderTachoRows(const Json& rows, QDate start, QDate end)
{
    // Checked before the rows, so a reversed period throws even when there is nothing to sum.
    if (end < start)
        throw ArgumentError(QStringLiteral("Period end must be on or after period start"));
    if (!rows.is_array() || rows.empty())
        return std::nullopt;
    WorkOrderTachoSummary summary;
    summary.periodStart = start;
    summary.periodEnd = end;
    // daysTo leaves out the first day, hence the one added: the 3rd to the 5th is 2 + 1 = 3 days.
    summary.periodDays = int(start.daysTo(end)) + 1;
    QSet<QString> days;
    bool complete = true;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        summary.drivingMinutes += JsonReader(row).integer("total_driving_minutes", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0);
        summary.workMinutes += JsonReader(row).integer("total_work_minutes", JsonReader::IntegerOf::wholePartOfAnyNumber).value_or(0);
        const auto distance = row.find("distance_km");
        // The distance stays empty until a row has a number, which keeps "not recorded" apart from
        // a recorded 0 km.
        if (distance != row.end() && distance->is_number())
            summary.distanceKm = summary.distanceKm.value_or(0.0) + distance->get<double>();
        // A set, so two rows of one date add their minutes twice but count as one recorded day.
        days.insert(JsonReader(row).textOr("record_date"));
        const QString label = tachoDistanceSourceLabel(JsonReader(row).textOr("source_type"));
        if (!summary.sourceLabels.contains(label))
            summary.sourceLabels.append(label);
        if (JsonReader(row).textOr("coverage_status") != u"complete")
            complete = false;
    }
    summary.recordedDays = int(days.size());
    // Complete rows alone are not enough: two complete days in a period of three leave it
    // incomplete, as does one row with any other coverage status.
    summary.isComplete = complete && summary.recordedDays >= summary.periodDays;
    return summary;
}

// The strings are taken by value because the coroutine must own them while it is suspended.
QCoro::Task<std::optional<WorkOrderTachoSummary>> TachoRepository::fetchWorkOrderTachoSummary(QString companyId, QString workerId, QDate start,
                                                                                              QDate end)
{
    BackendClient& client = m_client;
    const Json subjects = co_await client.from(QStringLiteral("tacho_subjects"))
                              .select(QStringLiteral("id"))
                              .eq(QStringLiteral("company_id"), companyId)
                              .eq(QStringLiteral("subject_type"), QStringLiteral("driver"))
                              .eq(QStringLiteral("worker_id"), workerId)
                              .limit(1)
                              .execute();
    if (!subjects.is_array() || subjects.empty() || !subjects[0].is_object())
        co_return std::nullopt;
    const QString subjectId = JsonReader(subjects[0]).textOr("id");
    if (subjectId.isEmpty())
        co_return std::nullopt;
    // Both bounds are inclusive, matching the day count of the summary. The newest-first order
    // decides only the order of the source labels.
    const Json rows = co_await client.from(QStringLiteral("tacho_effective_daily_records"))
                          .select(QStringLiteral("record_date,total_driving_minutes,total_rest_minutes,total_work_minutes,"
                                                 "total_availability_minutes,distance_km,source_type,coverage_status"))
                          .eq(QStringLiteral("subject_id"), subjectId)
                          .gte(QStringLiteral("record_date"), start.toString(Qt::ISODate))
                          .lte(QStringLiteral("record_date"), end.toString(Qt::ISODate))
                          .order(QStringLiteral("record_date"), RestOrder::desc())
                          .execute();
    co_return summarizeWorkOrderTachoRows(rows, start, end);
}

} // namespace quorvane
