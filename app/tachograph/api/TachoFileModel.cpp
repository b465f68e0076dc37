/*
 * Turns days into text keys, source types into labels and tachograph seconds into UTC days. Labels
 * take two steps: a source type first becomes an English label, and that label later serves as the
 * key for the language shown.
 */
#include "tachograph/api/TachoFileModel.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <utility>


namespace quorvane {

// Zero padding to four, two and two digits makes the keys sort as text in date order, as in
// "2024-03-05".
QString tachoDateKey(Instant day)
{
    const QDate date = day.toDateTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

namespace {
struct SourceLabel {
    const char* source;
    TextPair label;
};
// Rows with an empty source are reached only through their English label, never from a source
// type.
constexpr SourceLabel kSourceLabels[] = {
    {"ddd", {"DDD file", "DDD файл"}},
    {"legacy_parsed", {"Legacy DDD import", "Стар импорт на DDD"}},
    {"range_gps", {"RangeGPS API", "API на RangeGPS"}},
    {"eurowag", {"Eurowag API", "API на Eurowag"}},
    {"advance_gps", {"AdvanceGPS API", "API на AdvanceGPS"}},
    {"telemetry", {"GPS telemetry", "GPS телеметрия"}},
    {"", {"Unknown source", "Неизвестен източник"}},
    {"", {"No source", "Няма източник"}},
    {"", {"No historical source", "Няма исторически източник"}},
};
} // namespace

QString tachoDistanceSourceLabel(const QString& sourceType)
{
    for (const SourceLabel& label : kSourceLabels) {
        // Skips the rows with an empty source, so an empty source type falls through to the
        // default below.
        if (*label.source && sourceType == QLatin1StringView(label.source))
            return label.label.english();
    }
    return QStringLiteral("Unknown source");
}

QString tachoSourceLabelText(const QString& label, Language language)
{
    for (const SourceLabel& known : kSourceLabels) {
        if (label == known.label.english())
            return known.label.pick(language);
    }
    return label;
}

Instant tachoUtcDayOf(qint64 secondsSinceEpoch)
{
    constexpr qint64 secondsPerDay = 86400;
    // Division truncates towards zero, so times before 1970 need a step back: -1 gives day 0 with
    // remainder -1, corrected to day -1, 1969-12-31.
    qint64 days = secondsSinceEpoch / secondsPerDay;
    if (secondsSinceEpoch % secondsPerDay < 0)
        --days;
    return Instant::fromUtcMicros(days * secondsPerDay * 1000000);
}

} // namespace quorvane
