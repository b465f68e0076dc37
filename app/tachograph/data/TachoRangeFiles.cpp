/*
 * Gathers tachograph days and their totals for a range, either from TachoFile values in memory or
 * from the backend's saved rows. In memory, files are split by the card number's prefix, filtered
 * by tachoRecordsInRange and added up into a TachoRangeSummary; fetchSavedRangeSummary fills the
 * same type from sums the backend answers, without reading the days themselves.
 * fetchSavedDaysInRange does read the days, page by page, into lists keyed by import id, the form
 * of day list savedImportAsTachoFile takes to make a TachoFile of an import.
 */
#include "tachograph/data/TachoRangeFiles.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/WorkerThread.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachoRowReading.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <optional>
#include <utility>

namespace quorvane {

bool isVehicleUnitCardNumber(const QString& cardNumber)
{
    return cardNumber.startsWith(u"VU_");
}

// The prefix decides the issuing authority, so a saved vehicle unit carries the same "Vehicle
// unit" text that isTachoVehicleUnit looks for. A missing country becomes "XX".
TachoFile savedImportAsTachoFile(const TachoImportRecord& record, QList<TachoDailyRecord> days)
{
    TachoFile file;
    file.fileName = record.fileName;
    file.importedAt = record.importedAt;
    file.driver.cardNumber = record.driverCardNumber;
    file.driver.firstName = record.driverFirstName;
    file.driver.lastName = record.driverLastName;
    file.driver.countryCode = record.driverCountryCode.value_or(QStringLiteral("XX"));
    if (isVehicleUnitCardNumber(record.driverCardNumber))
        file.driver.issuingAuthority = QStringLiteral("Vehicle unit");
    file.dailyRecords = std::move(days);
    return file;
}

QList<TachoDailyRecord> tachoRecordsInRange(const TachoFile& file, const std::optional<TachoDayRange>& range)
{
    QList<TachoDailyRecord> in;
    for (const TachoDailyRecord& record : file.dailyRecords) {
        // Without a range every day is kept; the file's order stays as it was.
        if (!range || range->contains(tachoRecordDay(record.date)))
            in.append(record);
    }
    return in;
}

namespace {

// Adds up one kind of file. An import counts only if it has a day in the range, while a day held
// by two imports counts twice in dailyRecordCount. `span` is shared between calls and only ever
// widened, so it must not be reset here.
TachoRangeTotals sumRangeTotals(const QList<TachoFile>& files, const std::optional<TachoDayRange>& range, std::optional<TachoDayRange>& span)
{
    TachoRangeTotals out;
    QList<TachoDailyRecord> collected;
    for (const TachoFile& file : files) {
        const QList<TachoDailyRecord> in = tachoRecordsInRange(file, range);
        if (in.isEmpty())
            continue;
        ++out.importsWithActivity;
        collected.append(in);
    }
    out.dailyRecordCount = int(collected.size());
    out.totals = computeRangeTotals(collected);
    for (const TachoDailyRecord& record : collected) {
        const QDate day = tachoRecordDay(record.date);
        if (!span)
            span = TachoDayRange{day, day};
        span->start = std::min(span->start, day);
        span->end = std::max(span->end, day);
    }
    return out;
}

} // namespace

// Both kinds widen the same dateRange, which therefore runs from the earliest to the latest day
// found in either, not over the range asked for; it stays empty when no day is found.
TachoRangeSummary summarizeTachoRange(const QList<TachoFile>& files, const std::optional<TachoDayRange>& range)
{
    QList<TachoFile> cards;
    QList<TachoFile> units;
    for (const TachoFile& file : files)
        (isVehicleUnitCardNumber(file.driver.cardNumber) ? units : cards).append(file);
    TachoRangeSummary summary;
    summary.driverCard = sumRangeTotals(cards, range, summary.dateRange);
    summary.vehicleUnit = sumRangeTotals(units, range, summary.dateRange);
    return summary;
}

TachoDayRange tachoWholeDays(Instant start, Instant end)
{
    const QDateTime from = start.toDateTime();
    QDate first = from.date();
    // A first day entered after midnight is not whole and is skipped: a start of 1 March 08:30
    // gives 2 March, while 1 March 00:00 stays 1 March. The end gives its own date whatever its
    // time.
    if (from.time() != QTime(0, 0))
        first = first.addDays(1);
    return TachoDayRange{first, end.toDateTime().date()};
}

namespace {

// Every row the filter leaves of tacho_daily_records in keyset pages, newest first and one day's
// rows by id, appended to their import's list: past one read's row limit nothing is cut. Each
// page's answer is read on a thread of the pool, the wait owned by `reads`, which goes with the
// repository: once it went, OwnerGoneError ends the read, and nothing of the repository (its
// client included) is touched again. The filter is held by the caller, which awaits the read.
QCoro::Task<> readDaysInPages(BackendClient& client, QPointer<QObject> reads, const std::function<void(RestQuery&)>& filter,
    QHash<QString, QList<TachoDailyRecord>>& out)
{
    // Each page is a sort of every row the filter leaves that the pages before did not take: the
    // fewer the pages, the fewer the sorts (a list page's 50 imports hold about 4,000 days). Half
    // the backend's 10,000-row limit keeps an answer of year-long days to about 12 MB.
    constexpr int pageSize = 5000;
    std::optional<std::pair<QString, QString>> after;  // record_date, id of the last row read
    for (;;) {
        RestQuery query = client.from(QStringLiteral("tacho_daily_records"));
        query.select();
        filter(query);
        // Continues right behind the last row read, matching the sort below: after 5 March with id
        // "b" come the rows of 5 March with a greater id, then the earlier days. Condition and
        // sort must change together, or rows are skipped or read twice.
        if (after) {
            query.anyOf({RestCondition::lt(QStringLiteral("record_date"), after->first),
                RestCondition::all({RestCondition::eq(QStringLiteral("record_date"), after->first),
                    RestCondition::gt(QStringLiteral("id"), after->second)})});
        }
        query.order(QStringLiteral("record_date"), RestOrder::desc()).order(QStringLiteral("id")).limit(pageSize);
        const QByteArray body = co_await query.executeBody();
        if (!reads)
            throw OwnerGoneError();
        // The lambda holds its own copy of the body, so the bytes stay valid on the pool's thread.
        QCoro::Task<TachoDayAnswer> reading =
            onWorkerThread(*QThreadPool::globalInstance(), reads.data(), [body] { return tachoDaysOfAnswer(body); });
        TachoDayAnswer page = co_await std::move(reading);
        for (auto& [importId, day] : page.days)
            out[importId].append(std::move(day));
        // A page short of the limit is the last one: 12,000 rows take pages of 5,000, 5,000 and
        // 2,000. With exactly 10,000 rows a third, empty page ends the loop.
        if (page.rows < std::size_t(pageSize))
            co_return;
        const Json& last = page.last;
        const std::pair next{QString::fromStdString(last.value("record_date", std::string())),
            QString::fromStdString(last.value("id", std::string()))};
        // Without a date and id, or with the same pair as before, the next query would ask for the
        // same rows again and the loop would never end, so the read fails instead.
        if (next.first.isEmpty() || next.second.isEmpty() || (after && next == *after))
            throw std::runtime_error("tacho_daily_records: the pages did not advance");
        after = next;
    }
}

// Cuts towards zero, so 12.9 gives 12; a key that is absent, null or no number gives 0.
qint64 wholeNumber(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? qint64(std::trunc(it->get<double>())) : 0;
}

} // namespace

QCoro::Task<QHash<QString, QList<TachoDailyRecord>>> TachoRepository::fetchSavedDaysInRange(TachoDayRange range)
{
    BackendClient& client = m_client;
    QHash<QString, QList<TachoDailyRecord>> out;
    // Both end days are included. Rows without an import are left out because the result is keyed
    // by import id; an import with no day in the range has no entry.
    const std::function<void(RestQuery&)> filter = [range](RestQuery& query) {
        query.notNull(QStringLiteral("import_id")).gte(QStringLiteral("record_date"), range.start).lte(QStringLiteral("record_date"), range.end);
    };
    co_await readDaysInPages(client, QPointer<QObject>(m_answerReads.get()), filter, out);
    co_return out;
}

QCoro::Task<TachoRangeSummary> TachoRepository::fetchSavedRangeSummary(std::optional<TachoDayRange> range)
{
    BackendClient& client = m_client;
    Json arguments = Json::object();
    // Without a range no argument is sent at all, rather than empty days.
    if (range) {
        arguments["p_first_day"] = range->start.toString(Qt::ISODate).toStdString();
        arguments["p_last_day"] = range->end.toString(Qt::ISODate).toStdString();
    }
    const RestQuery query = client.rpc(QStringLiteral("tacho_saved_days_summary"), std::move(arguments));
    const Json rows = co_await query.execute();
    if (!rows.is_array())
        throw std::runtime_error("tacho_saved_days_summary: not a list");
    TachoRangeSummary summary;
    for (const Json& row : rows) {
        if (!row.is_object())
            continue;
        const auto unit = row.find("vehicle_unit");
        // Only a true boolean selects the vehicle units; a row with the flag absent or of another
        // type fills the card totals. The figures are assigned, not added, so one row per kind is
        // expected.
        TachoRangeTotals& kind = unit != row.end() && unit->is_boolean() && unit->get<bool>() ? summary.vehicleUnit : summary.driverCard;
        kind.importsWithActivity = int(wholeNumber(row, "imports_with_activity"));
        kind.dailyRecordCount = int(wholeNumber(row, "day_count"));
        kind.totals.drivingMinutes = wholeNumber(row, "total_driving_minutes");
        kind.totals.restMinutes = wholeNumber(row, "total_rest_minutes");
        kind.totals.workMinutes = wholeNumber(row, "total_work_minutes");
        kind.totals.availabilityMinutes = wholeNumber(row, "total_availability_minutes");
        if (const auto distance = row.find("distance_km"); distance != row.end() && distance->is_number())
            kind.totals.distanceKm = distance->get<double>();
        const QDate first = QDate::fromString(QString::fromStdString(row.value("first_day", std::string())), Qt::ISODate);
        const QDate last = QDate::fromString(QString::fromStdString(row.value("last_day", std::string())), Qt::ISODate);
        // The row's totals are already taken at this point; without two valid days it merely does
        // not widen the date range.
        if (!first.isValid() || !last.isValid())
            continue;
        if (!summary.dateRange)
            summary.dateRange = TachoDayRange{first, last};
        summary.dateRange->start = std::min(summary.dateRange->start, first);
        summary.dateRange->end = std::max(summary.dateRange->end, last);
    }
    co_return summary;
}

} // namespace quorvane
