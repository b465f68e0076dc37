#include "tachograph/data/TachoRangeFiles.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachoRowReading.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvane {

bool isVehicleUnitCardNumber(const QString& cardNumber)
{
    return cardNumber.startsWith(u"VU_");
}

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
        if (!range || range->contains(tachoRecordDay(record.date)))
            in.append(record);
    }
    return in;
}

namespace {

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
    if (from.time() != QTime(0, 0))
        first = first.addDays(1);
    return TachoDayRange{first, end.toDateTime().date()};
}

QCoro::Task<QHash<QString, QList<TachoDailyRecord>>> TachoRepository::fetchDailyRecordsByImport(QStringList importIds)
{
    constexpr qsizetype chunkSize = 100;
    // A vehicle unit's download holds up to a year of days: a hundred of them outgrow one read's
    // row limit, so each chunk's days come in keyset pages (newest first, one day's rows by id).
    constexpr int pageSize = 2000;
    QHash<QString, QList<TachoDailyRecord>> out;
    for (const QString& id : importIds)
        out.insert(id, {});
    for (qsizetype from = 0; from < importIds.size(); from += chunkSize) {
        QList<RestValue> ids;
        for (const QString& id : importIds.mid(from, chunkSize))
            ids.append(id);
        std::optional<std::pair<QString, QString>> after;  // record_date, id of the last row read
        for (;;) {
            RestQuery query = m_client.from(QStringLiteral("tacho_daily_records"));
            query.select().in(QStringLiteral("import_id"), ids);
            if (after) {
                query.anyOf({RestCondition::lt(QStringLiteral("record_date"), after->first),
                    RestCondition::all({RestCondition::eq(QStringLiteral("record_date"), after->first),
                        RestCondition::gt(QStringLiteral("id"), after->second)})});
            }
            query.order(QStringLiteral("record_date"), RestOrder::desc()).order(QStringLiteral("id")).limit(pageSize);
            const Json rows = co_await query.execute();
            if (!rows.is_array())
                throw std::runtime_error("tacho_daily_records: not a list");
            for (const Json& row : rows) {
                if (!row.is_object())
                    continue;
                const auto importId = row.find("import_id");
                if (importId == row.end() || !importId->is_string())
                    continue;
                const QString key = QString::fromStdString(importId->get<std::string>());
                out[key].append(tachoDailyRecordFromJson(row));
            }
            if (rows.size() < std::size_t(pageSize))
                break;
            const Json& last = rows.back();
            const std::pair next{QString::fromStdString(last.value("record_date", std::string())),
                QString::fromStdString(last.value("id", std::string()))};
            if (next.first.isEmpty() || next.second.isEmpty() || (after && next == *after))
                throw std::runtime_error("tacho_daily_records: the pages did not advance");
            after = next;
        }
    }
    co_return out;
}

} // namespace quorvane
