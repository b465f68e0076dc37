/*
 * Writes the late-arrival message as one mail in two languages, from values handed in by the
 * caller. Each sentence is put together as plain text first; the subject is taken from it before
 * the stop is added, and HTML escaping comes last, when the body is filled. It sends nothing
 * itself.
 */
#include "eta/LateArrivalMail.h"

#include "core/MemberGmail.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdlib>

namespace quorvane::backend::eta {

OutgoingMail lateArrivalMail(const TripRow &trip, const QString &address, qint64 arrivalMs, std::optional<qint64> deadlineMs,
                             const QString &zone, std::optional<qint64> marginSeconds)
{
    const QString truck = trip.truckPlate.trimmed().isEmpty() ? QStringLiteral("truck") : oneMailLine(trip.truckPlate);
    const QString truckBg = trip.truckPlate.trimmed().isEmpty() ? QStringLiteral("камион") : oneMailLine(trip.truckPlate);
    const QString number = oneMailLine(trip.tripNumber);
    const QString stop = address.trimmed().isEmpty() ? QString() : oneMailLine(address);
    // Seconds are rounded up to minutes and the sign is dropped: 1 and 60 seconds give 1 minute,
    // 61 give 2. A margin of 0 or none gives 0, and the text then names no figure.
    const qint64 minutes = marginSeconds ? (std::abs(*marginSeconds) + 59) / 60 : 0;
    const QString lateness = minutes > 0 ? QStringLiteral("is predicted %1 min late").arg(minutes) : QStringLiteral("is predicted late");
    const QString latenessBg =
        minutes > 0 ? QStringLiteral("се очаква да закъснее с %1 мин").arg(minutes) : QStringLiteral("се очаква да закъснее");
    const QTimeZone stopZone(zone.toUtf8());
    // An unknown zone falls back to a time marked UTC. Otherwise the zone's name follows the clock
    // reading, as in 08:00 Europe/Berlin for 06:00 UTC in summer.
    const auto at = [&stopZone, &zone](qint64 ms) {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        return stopZone.isValid() ? utc.toTimeZone(stopZone).toString(QStringLiteral("yyyy-MM-dd HH:mm ")) + zone
                                  : utc.toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"));
    };
    // The arg call with several strings replaces the markers in one pass, so a "%2" inside a plate
    // or a number stays as it is.
    QString english = QStringLiteral("%1 on WO %2 %3").arg(truck, number, lateness);
    QString bulgarian = QStringLiteral("%1 по РЗ %2 %3").arg(truckBg, number, latenessBg);
    OutgoingMail mail;
    mail.subject = english + QStringLiteral(" / ") + bulgarian;
    if (!stop.isEmpty()) {
        english += QStringLiteral(" for ") + stop;
        bulgarian += QStringLiteral(" за ") + stop;
    }
    QString times = QStringLiteral("ETA ") + at(arrivalMs);
    QString timesBg = QStringLiteral("Очаквано пристигане ") + at(arrivalMs);
    if (deadlineMs) {
        times += QStringLiteral(", deadline ") + at(*deadlineMs);
        timesBg += QStringLiteral(", краен срок ") + at(*deadlineMs);
    }
    mail.htmlBody = QStringLiteral("<!DOCTYPE html><html><body><p>%1.<br>%2</p><p>%3.<br>%4</p></body></html>")
                        .arg(english.toHtmlEscaped(), times.toHtmlEscaped(), bulgarian.toHtmlEscaped(), timesBg.toHtmlEscaped());
    return mail;
}

} // namespace quorvane::backend::eta
