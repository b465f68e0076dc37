/*
 * Puts a finished comparison into English or Bulgarian words: the note on which lines are shown,
 * the count of off-route sections, and a section's period and duration. The functions keep no
 * state. Period and duration both start from spanOf, which fills in missing ends, but they treat a
 * span with one known end differently.
 */
#include "routing/planning/RouteComparisonTexts.h"

#include "work_orders/api/WorkOrderRouteTexts.h"

#include <QLocale>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace noteTexts {
constexpr TextPair reconstructed{"Reconstructed road route using current routing. The original plan is unavailable; no route compliance score can be calculated.",
    "Възстановен пътен маршрут според текущото маршрутизиране. Първоначалният план не е наличен и съответствието не може да бъде оценено."};
constexpr TextPair plannedOdometer{"Planned route is shown. GPS odometer distance exists, but route-shape history was not stored for the actual path.",
    "Показан е планираният маршрут. Има разстояние от GPS одометъра, но не е запазена история на формата на действителния маршрут."};
constexpr TextPair plannedOnly{"Planned route is shown. Actual GPS route history is unavailable for this work order.",
    "Показан е планираният маршрут. Историята на действителния GPS маршрут не е налична за тази заявка."};
constexpr TextPair actualOnly{"Actual GPS path is shown. No planned route polyline was stored for this work order.",
    "Показан е действителният GPS маршрут. За тази заявка не е запазена полилиния на планирания маршрут."};
constexpr TextPair neither{"Neither a planned route polyline nor an actual GPS path is available for this work order.",
    "За тази заявка няма нито полилиния на планирания маршрут, нито действителен GPS маршрут."};
constexpr TextPair one{"Off-route section found", "Открит е участък извън маршрута"};
// Left open on purpose of the label: offRouteSectionsLabel appends the number and the closing
// bracket, so 3 gives "Off-route sections found (3)".
constexpr TextPair many{"Off-route sections found (", "Открити са участъци извън маршрута ("};
constexpr TextPair noTime{"Time unavailable", "Часът не е наличен"};
constexpr TextPair unknownTime{"unknown time", "неизвестно време"};
} // namespace noteTexts

QString pick(const TextPair& pair, Language language)
{
    return language == Language::bulgarian ? pair.bulgarian() : pair.english();
}

// Each missing end falls back on worstAt by itself, so a section with just worstAt becomes a span
// of zero length. An end stays empty when worstAt is missing too.
std::pair<std::optional<Instant>, std::optional<Instant>> spanOf(const OffRouteSection& section)
{
    return {section.startAt ? section.startAt : section.worstAt, section.endAt ? section.endAt : section.worstAt};
}

} // namespace

QString routeComparisonNote(const RouteComparison& comparison, bool hasGpsDistance, Language language)
{
    // Comes before the test for both lines: a reconstructed plan needs its warning even when both
    // are drawn.
    if (comparison.source == PlannedRouteGeometrySource::reconstructed)
        return pick(noteTexts::reconstructed, language);
    const bool planned = !comparison.plannedPoints.isEmpty();
    const bool actual = !comparison.actualPoints.isEmpty();
    if (planned && actual)
        return {};
    if (planned)
        return pick(hasGpsDistance ? noteTexts::plannedOdometer : noteTexts::plannedOnly, language);
    return pick(actual ? noteTexts::actualOnly : noteTexts::neither, language);
}

// Any count but 1 takes the numbered form, so 0 reads "(0)".
QString offRouteSectionsLabel(int count, Language language)
{
    if (count == 1)
        return pick(noteTexts::one, language);
    return pick(noteTexts::many, language) + QString::number(count) + u")"_s;
}

// A span with one known end is shown as that single time. Times are compared as formatted text, so
// 08:00:10 to 08:00:50 on one day falls within a minute and prints 08:00 once.
QString offRouteSectionPeriod(const OffRouteSection& section, Language language)
{
    auto [start, end] = spanOf(section);
    if (!start && !end)
        return pick(noteTexts::noTime, language);
    if (!start)
        start = end;
    if (!end)
        end = start;
    const QDateTime from = start->toUtc().toDateTime().toUTC();
    const QDateTime to = end->toUtc().toDateTime().toUTC();
    // Decides the language of the month name; the hours keep a fixed 24-hour pattern in both
    // languages.
    const QLocale locale = language == Language::bulgarian ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria) : QLocale(QLocale::English, QLocale::UnitedKingdom);
    const auto day = [&](const QDateTime& at) { return locale.toString(at.date(), u"d MMM"_s); };
    const auto time = [](const QDateTime& at) { return at.time().toString(u"HH:mm"_s); };
    if (from.date() == to.date()) {
        if (time(from) == time(to))
            return day(from) + u", "_s + time(from) + u" UTC"_s;
        return day(from) + u", "_s + time(from) + u"-"_s + time(to) + u" UTC"_s;
    }
    return day(from) + u", "_s + time(from) + u" -> "_s + day(to) + u", "_s + time(to) + u" UTC"_s;
}

// Needs both ends, unlike the period: with startAt alone the period shows that time, while the
// duration is unknown.
QString offRouteSectionDuration(const OffRouteSection& section, Language language)
{
    const auto [start, end] = spanOf(section);
    if (!start || !end)
        return pick(noteTexts::unknownTime, language);
    // Microseconds become whole seconds, the remainder cut off: 08:00 to 08:30 is 1,800,000,000
    // microseconds, hence 1800.
    return formatApproxDuration((end->toUtc().microsSinceEpoch() - start->toUtc().microsSinceEpoch()) / 1000000, language);
}

// A gap of exactly 5 km is not yet severe.
bool isSevereOffRouteSection(const OffRouteSection& section)
{
    return section.worstGapKm > 5;
}

} // namespace quorvane
