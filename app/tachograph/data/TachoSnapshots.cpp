/*
 * Fetches archived tachograph snapshots and words a single row for display. fetchSnapshotHistory
 * renames the archive's columns in its select, and the title, subtitle and details functions read
 * the rows under those new names, so the two sides must change together. Parts of a row that are
 * missing or have another shape are read as empty objects, which lets the wording fall back to a
 * dash or a default text instead of failing.
 */
#include "tachograph/data/TachoSnapshots.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/SofiaTime.h"
#include "tachograph/api/TachoImportRecord.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/data/TachographSharedTexts.h"

#include <QLocale>
#include <QStringList>
#include <QDateTime>

namespace quorvane {

namespace {

constexpr TextPair kObserved{"Observed activity", "Отчетена дейност"};
constexpr TextPair kWeekly{"Weekly driving", "Седмично управление"};
constexpr TextPair kUntilBreak{"Until next break", "До следваща почивка"};
constexpr TextPair kNoCounters{"The provider supplied the driver activity without additional counters.",
    "Доставчикът е подал дейността на водача без допълнителни броячи."};

// Returns a reference into row, so row must outlive its use; otherwise it refers to the one static
// empty object. A row that is no object takes the end iterator and is never searched by key.
const Json& objectAt(const Json& row, const char* key)
{
    static const Json empty = Json::object();
    const auto it = row.is_object() ? row.find(key) : row.end();
    return it != row.end() && it->is_object() ? *it : empty;
}

// A counter's value as the provider gave it: numbers without a needless fraction.
QString valueText(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Tested before is_number, which is true for integers too, so whole numbers do not pass
    // through a double. A double of 12.0 still reads "12".
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(value.dump());
}

QString activityLabel(const QString& activity, Language language)
{
    static const std::pair<const char*, TextPair> labels[] = {{"driving", {"Drive", "Шофиране"}}, {"work", {"Work", "Работа"}},
        {"rest", {"Rest", "Почивка"}}, {"availability", {"Avail.", "На разположение"}}};
    for (const auto& [key, label] : labels)
        if (activity == QLatin1StringView(key))
            return label.pick(language);
    // Reached for an unlisted activity and also for the empty text tachoSnapshotDetails passes
    // when the value is not a string.
    return QStringLiteral("—");
}

Instant sofiaMidnight(QDate day)
{
    // The UTC mark only carries the wall clock's 00:00 into the conversion, which then takes
    // Sofia's offset off. 2024-07-01 gives 2024-06-30 21:00 UTC, and 2024-01-15 gives 2024-01-14
    // 22:00 UTC.
    return sofiaWallTimeToUtc(Instant::fromDateTime(QDateTime(day, QTime(0, 0), Qt::UTC)));
}

} // namespace

std::pair<Instant, Instant> tachoSnapshotPeriod(QDate first, QDate last)
{
    // The day is added to the date before the conversion, not as 24 hours after it, so days on
    // which the clocks change keep their true length: 2024-03-31 runs from 22:00 UTC the day
    // before to 21:00 UTC, 23 hours.
    return {sofiaMidnight(first), sofiaMidnight(last.addDays(1))};
}

QString tachoSnapshotProviderLabel(const QString& provider)
{
    if (provider == u"range_gps")
        return QStringLiteral("RangeGPS");
    if (provider == u"advance_gps")
        return QStringLiteral("AdvanceGPS");
    if (provider == u"eurowag")
        return QStringLiteral("Eurowag");
    return QStringLiteral("GPS");
}

QString tachoSnapshotTitle(const Json& row, Language language)
{
    const Json& subject = objectAt(row, "tacho_subjects");
    // The linked worker's name comes first; a missing or empty one gives way to the subject's own
    // display name, and that to the text for an unknown driver.
    std::optional<QString> name = JsonReader(objectAt(subject, "workers")).text("name");
    if (!name || name->isEmpty())
        name = JsonReader(subject).text("display_name");
    return tachoDisplayNameOr(name.value_or(QString()), tachographSharedTexts::unknownDriver.pick(language)) + QStringLiteral(" · ")
           + tachoSnapshotProviderLabel(JsonReader(row).text("provider").value_or(QString()));
}

QString tachoSnapshotSubtitle(const Json& row, Language language)
{
    const std::optional<QString> text = JsonReader(row).text("observed_at");
    // A missing time and one that does not parse both end as an empty optional, and so as the
    // dash.
    const std::optional<Instant> observed = text ? Instant::parseIso(*text) : std::nullopt;
    if (!observed)
        return QStringLiteral("—");
    const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
    return locale.toString(utcToSofiaWallTime(*observed).toDateTime(), QStringLiteral("dd MMM yyyy HH:mm"));
}

QString tachoSnapshotDetails(const Json& row, Language language)
{
    const Json& snapshot = objectAt(row, "snapshot");
    QStringList lines;
    const JsonReader columns(snapshot);
    if (const Json* activity = columns.find("current_activity"))
        lines << kObserved.pick(language) + QStringLiteral(": ") + activityLabel(activity->is_string() ? valueText(*activity) : QString(), language);
    for (const auto& [key, label] : {std::pair{"daily_driving_minutes", tachographSharedTexts::drive}, std::pair{"weekly_driving_minutes", kWeekly},
             std::pair{"minutes_until_break", kUntilBreak}})
        if (const Json* minutes = columns.find(key))
            lines << label.pick(language) + QStringLiteral(": ") + valueText(*minutes) + QStringLiteral(" min");
    // The provider's own codes share labels with the fields above, so a snapshot holding both
    // shows both lines. Codes not listed here are skipped, and no unit is added to these values.
    for (const auto& [code, value] : objectAt(snapshot, "provider_counters").items()) {
        std::optional<TextPair> label;
        if (code == "TACHO.CDDT.DR1")
            label = tachographSharedTexts::drive;
        else if (code == "TACHO.CWDT.DR1")
            label = kWeekly;
        else if (code == "TACHO.RTNB.DR1")
            label = kUntilBreak;
        if (label)
            lines << label->pick(language) + QStringLiteral(": ") + valueText(value);
    }
    return lines.isEmpty() ? kNoCounters.pick(language) : lines.join(u'\n');
}

QCoro::Task<Json> TachoRepository::fetchSnapshotHistory(QString companyId, Instant start, Instant end)
{
    // The start is included and the end is not, matching tachoSnapshotPeriod: a row captured
    // exactly at the closing midnight belongs to the next period. The second order, by id, settles
    // rows with equal times, so the limit cuts the list at a definite place.
    BackendClient& client = m_client;
    // The archive keeps the provider's observation time and counters as captured_at and counters.
    Json rows = co_await client.from(QStringLiteral("tacho_snapshot_history"))
                    .select(QStringLiteral("id,provider,observed_at:captured_at,snapshot:counters,"
                                           "tacho_subjects(display_name,worker_id,workers(name))"))
                    .eq(QStringLiteral("company_id"), companyId)
                    .gte(QStringLiteral("captured_at"), start)
                    .lt(QStringLiteral("captured_at"), end)
                    .order(QStringLiteral("captured_at"), RestOrder::desc().nullsLast())
                    .order(QStringLiteral("id"), RestOrder::desc().nullsLast())
                    .limit(kTachoSnapshotPageSize)
                    .execute();
    if (!rows.is_array())
        throw FormatError(QStringLiteral("Tachograph snapshots answered without a list"));
    co_return rows;
}

} // namespace quorvane
