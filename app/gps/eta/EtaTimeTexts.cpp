/*
 * Turns predictions into the short texts shown for them, in English or Bulgarian: durations,
 * distance, time to the destination, clock times and the rest plan. A missing value becomes a dash
 * in the single-value formatters, while the rest plan gives none when there is nothing to tell.
 * The plan builds on the plain duration and takes one of two shapes, a single compact line or a
 * list of detailed lines.
 */
#include "gps/eta/EtaTimeTexts.h"

#include "core/format/DateTimeFormat.h"
#include "core/shell/CommonTexts.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kTimeToDestination{"Time to destination: ", "Време до дестинацията: "};
constexpr TextPair kPassedBy{"Passed by ", "Подминато с "};
constexpr TextPair kBreaks{" x 45m breaks", " x 45 мин. почивки"};
constexpr TextPair kNormalRest{"h normal rest", " ч. нормална почивка"};
constexpr TextPair kReducedRest{"h reduced rest", " ч. намалена почивка"};
constexpr TextPair kDailyDrive{"Current daily drive: ", "Дневно шофиране: "};
constexpr TextPair kRegularInProgress{"Regular daily rest in progress (", "Тече нормална дневна почивка ("};
constexpr TextPair kReducedInProgress{"Reduced daily rest in progress (", "Тече намалена дневна почивка ("};
constexpr TextPair kQualified{"Qualified rest complete (", "Завършена задължителна почивка ("};
constexpr TextPair kFreshPeriod{"After rest: fresh driving period · 4h 30m until the next driving break",
    "След почивката: нов период на шофиране · 4 ч. 30 мин. до следващата пауза"};
constexpr TextPair kNoBreak{"No additional 45m driving break expected on this route",
    "Не се очаква допълнителна 45-минутна пауза по този маршрут"};

// Counts whole hours and cuts the rest: 39600 s gives 11h, and so does 41400 s.
QString restLine(qint64 restSeconds, bool reduced, Language language)
{
    return QString::number(restSeconds / 3600) + (reduced ? kReducedRest : kNormalRest).pick(language);
}

} // namespace

QString etaPlainDuration(std::optional<qint64> seconds)
{
    if (!seconds)
        return u"-"_s;
    // The sign is split off first, as the remainder of a negative number would be negative too:
    // -5400 gives -1h 30m.
    const qint64 magnitude = std::llabs(*seconds);
    const qint64 hours = magnitude / 3600;
    const qint64 minutes = (magnitude % 3600) / 60;
    const QString sign = *seconds < 0 ? u"-"_s : QString();
    if (hours == 0)
        return sign + QString::number(minutes) + u'm';
    // Minutes are padded once there are hours, so 3900 s reads 1h 05m, while 300 s alone reads 5m.
    return sign + QString::number(hours) + u"h "_s + QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')) + u'm';
}

QString etaSignedDuration(std::optional<qint64> seconds)
{
    if (!seconds)
        return u"-"_s;
    // Passes on the magnitude, or a negative value would get its minus twice. Zero counts as
    // positive and reads +0m.
    return (*seconds < 0 ? u"-"_s : u"+"_s) + etaPlainDuration(std::llabs(*seconds));
}

QString etaDistance(std::optional<qint64> meters)
{
    if (!meters)
        return u"-"_s;
    // Halves go up, also below zero: 1500 m gives 2 km and -1500 m gives -1 km.
    const qint64 km = qint64(std::floor(double(*meters) / 1000.0 + 0.5));
    QString digits = QString::number(std::llabs(km));
    // Works from the right, so an insertion doesn't shift the places still to come: 1234567
    // becomes 1234 567, then 1 234 567. Stopping at 0 keeps a leading space off a number such as
    // 123.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u' ');
    return (km < 0 ? u"-"_s : QString()) + digits + u" km"_s;
}

QString etaTimeToDestination(Instant arrival, Instant now, Language language)
{
    // Cut to whole minutes towards zero, so 90 s is 1 minute on either side of the arrival.
    const std::int64_t deltaMinutes = (arrival.toUtc().microsSinceEpoch() - now.toUtc().microsSinceEpoch()) / 60000000;
    const std::int64_t minutes = std::llabs(deltaMinutes);
    const std::int64_t h = minutes / 60;
    const std::int64_t m = minutes % 60;
    QString text;
    if (h == 0)
        text = QString::number(m) + u'm';
    else if (m == 0)
        text = QString::number(h) + u'h';
    else
        text = QString::number(h) + u"h "_s + QString::number(m) + u'm';
    // An arrival less than a minute ago still reads as 0m to the destination; at 61 s past it
    // becomes "Passed by 1m".
    const bool passed = arrival.toUtc().microsSinceEpoch() < now.toUtc().microsSinceEpoch() && deltaMinutes != 0;
    return (passed ? kPassedBy : kTimeToDestination).pick(language) + text;
}

QString etaInstantText(std::optional<Instant> at, const std::optional<QString>& zone, const QString& pattern)
{
    if (!at)
        return u"-"_s;
    if (const auto zoned = formatArrivalInDestinationZone(at, zone, pattern)) {
        // Cuts the text at its last opening bracket, so that an earlier one produced by the
        // pattern survives.
        const qsizetype bracket = zoned->text.lastIndexOf(u" ("_s);
        return bracket < 0 ? zoned->text : zoned->text.left(bracket);
    }
    // Reached when no text in the destination's zone could be made; the suffix tells the reader
    // that the time is UTC.
    return QLocale().toString(at->toUtc().toDateTime().toUTC(), pattern) + u" UTC"_s;
}

std::optional<EtaRestPlanText> etaRestPlan(const EtaPrediction& p, Language language)
{
    const qint64 breaks = p.detailInt("breakCount").value_or(0);
    const qint64 rest = p.detailInt("dailyRestSeconds").value_or(0);
    const qint64 required = p.detailInt("dailyRestRequiredSeconds").value_or(0);
    const qint64 elapsed = p.detailInt("dailyRestElapsedSeconds").value_or(0);
    const qint64 remaining = p.detailInt("dailyRestRemainingSeconds").value_or(0);
    const bool reduced = p.detailFlag("usedShortDailyRest");
    const bool inProgress = p.detailFlag("restInProgressAtCalculation");
    const bool countersReset = p.detailFlag("countersResetBeforeDeparture");
    // A reset of the counters alone does not make a plan; it takes a break, a rest or a rest in
    // progress.
    if (breaks <= 0 && rest <= 0 && !inProgress)
        return std::nullopt;
    EtaRestPlanText plan;
    // A rest under way or reset counters need explaining, so they choose the list of lines over
    // the compact one.
    plan.detailed = inProgress || countersReset;
    if (!plan.detailed) {
        QStringList parts;
        if (breaks > 0)
            parts.append(QString::number(breaks) + kBreaks.pick(language));
        if (rest > 0)
            parts.append(restLine(rest, reduced, language));
        plan.compactLine = parts.join(u"  ·  "_s);
        return plan;
    }
    const auto daily = p.detailInt("currentDailyDrivingSeconds");
    const auto limit = p.detailInt("dailyDrivingLimitSeconds");
    // Both numbers are needed, as the line sets one against the other; with either missing it is
    // left out.
    if (daily && limit)
        plan.lines.append(kDailyDrive.pick(language) + etaPlainDuration(daily) + commonTexts::of.pick(language) + etaPlainDuration(limit));
    if (!inProgress) {
        if (rest > 0)
            plan.lines.append(restLine(rest, reduced, language));
    } else {
        // Without a required length the planned rest stands in for it: required 0 and rest 39600
        // give 11h 00m.
        plan.lines.append((reduced ? kReducedInProgress : kRegularInProgress).pick(language)
            + etaPlainDuration(required < 1 ? rest : required) + u')');
        // A missing remaining time was read as 0 above and so counts as complete. Otherwise 28800
        // s elapsed and 10800 s remaining read "8h 00m completed · 3h 00m remaining".
        if (remaining < 1)
            plan.lines.append(kQualified.pick(language) + etaPlainDuration(elapsed) + u')');
        else if (language == Language::english)
            plan.lines.append(etaPlainDuration(elapsed) + u" completed · "_s + etaPlainDuration(remaining) + u" remaining"_s);
        else
            plan.lines.append(u"Изминали "_s + etaPlainDuration(elapsed) + u" · остават "_s + etaPlainDuration(remaining));
    }
    if (countersReset)
        plan.lines.append(kFreshPeriod.pick(language));
    // The detailed form states the absence of breaks in words, where the compact line just omits
    // them.
    if (breaks < 1)
        plan.lines.append(kNoBreak.pick(language));
    else if (language == Language::english)
        plan.lines.append(QString::number(breaks) + u" additional 45m driving break(s) expected"_s);
    else
        plan.lines.append(u"Очаквани допълнителни 45-минутни паузи: "_s + QString::number(breaks));
    return plan;
}

} // namespace quorvane
