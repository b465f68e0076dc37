/*
 * Builds the Bulgarian or English texts for route distances, durations and tolls, and reads stored
 * access warnings into typed records. Missing figures become a dash in the leg texts, while the
 * estimate's summary leaves them out. The estimate puts its parts together from the same duration
 * and distance formatters, so a change to one of those shows there as well.
 */
#include "work_orders/api/RouteLegTexts.h"

#include "core/util/NumberText.h"
#include "work_orders/api/RouteViolationTexts.h"
#include "work_orders/api/EditorScreenRules.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

QLocale localeOf(Language language)
{
    return language == Language::bulgarian ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria)
                                           : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString kmUnit(Language language)
{
    return language == Language::bulgarian ? u" км"_s : u" km"_s;
}

// Up to `decimals` places, trailing zeros dropped, with the language's grouping.
QString trimmedNumber(double value, int decimals, Language language)
{
    const QLocale locale = localeOf(language);
    return trimFractionZeros(locale.toString(value, 'f', decimals), locale.decimalPoint());
}

} // namespace

// Always one decimal, with the language's own separator: 12345 metres gives "12.3 km" in English
// and "12,3 км" in Bulgarian.
QString formatLegDistance(std::optional<double> meters, Language language)
{
    if (!meters || !std::isfinite(*meters))
        return u"—"_s;
    return localeOf(language).toString(*meters / 1000.0, 'f', 1) + kmUnit(language);
}

// Whole minutes are cut off, not rounded: 59 seconds is "less than 1 min", 3599 is "59 min", 3600
// is "1 h" and 5430 is "1 h 30 min".
QString formatApproxDuration(qint64 seconds, Language language)
{
    const bool bg = language == Language::bulgarian;
    if (seconds < 60)
        return bg ? u"под 1 мин"_s : u"less than 1 min"_s;
    const qint64 minutes = seconds / 60;
    const QString min = bg ? u" мин"_s : u" min"_s;
    if (minutes < 60)
        return QString::number(minutes) + min;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QString::number(hours) + (bg ? u" ч"_s : u" h"_s);
    return QString::number(hours) + (bg ? u" ч "_s : u" h "_s) + QString::number(rest) + min;
}

QString formatLegDuration(std::optional<qint64> seconds, Language language)
{
    if (!seconds)
        return u"—"_s;
    // Handled here because the approximate format would show an exact zero as "less than 1 min".
    if (*seconds == 0)
        return language == Language::bulgarian ? u"0 мин"_s : u"0 min"_s;
    return formatApproxDuration(*seconds, language);
}

// With `fromStop` 2 the title reads "Stop 2 → Stop 3"; without it the title is for the whole
// route. The summary stays empty when neither distance nor duration is known, and `toll` is set
// only when a toll is given.
RouteEstimateTexts routeEstimateTexts(std::optional<double> meters, std::optional<qint64> seconds, std::optional<double> tollEuro,
    std::optional<int> fromStop, Language language)
{
    const bool bg = language == Language::bulgarian;
    RouteEstimateTexts texts;
    if (fromStop) {
        const QString stop = bg ? u"Спирка "_s : u"Stop "_s;
        texts.title = stop + QString::number(*fromStop) + u" → "_s + stop + QString::number(*fromStop + 1);
    } else {
        texts.title = bg ? u"Планиран маршрут"_s : u"Planned route"_s;
    }
    QStringList parts;
    if (meters && std::isfinite(*meters))
        parts.append(formatEstimateDistance(*meters, language));
    // The approximation sign starts at one second, so a zero duration reads plainly "0 min".
    if (seconds)
        parts.append(*seconds >= 1 ? u"≈ "_s + formatLegDuration(seconds, language) : formatLegDuration(seconds, language));
    texts.summary = parts.join(u" · "_s);
    if (tollEuro)
        texts.toll = (bg ? u"Пътни такси"_s : u"Toll costs"_s) + u"  "_s + formatEuro(*tollEuro, language);
    return texts;
}

// Short distances keep metre precision: 450 gives "0.45 km", while 12340 gives "12.3 km" and 12000
// gives "12 km".
QString formatEstimateDistance(double meters, Language language)
{
    const double km = meters / 1000.0;
    return (meters >= 1000 ? trimmedNumber(km, 1, language) : trimmedNumber(km, 3, language)) + kmUnit(language);
}

QString LegAccessWarning::displayMessage() const
{
    return routeViolationDisplayMessage(code, message);
}

// Entries that are not objects are dropped. A field that is absent or of the wrong type keeps its
// default and the entry is still returned, so a warning may come back without a code or message.
QList<LegAccessWarning> legAccessWarnings(const QList<Json>& stored)
{
    QList<LegAccessWarning> out;
    for (const Json& item : stored) {
        if (!item.is_object())
            continue;
        LegAccessWarning warning;
        if (const auto type = item.find("type"); type != item.end() && type->is_string())
            warning.code = QString::fromStdString(type->get<std::string>());
        if (const auto message = item.find("message"); message != item.end() && message->is_string())
            warning.message = QString::fromStdString(message->get<std::string>()).trimmed();
        if (const auto index = item.find("waypointIndex"); index != item.end() && index->is_number_integer())
            warning.waypointIndex = index->get<qint64>();
        out.append(warning);
    }
    return out;
}

} // namespace quorvane
