/*
 * Words the gap between two instants as a short age, in English or else in Bulgarian, with the
 * unit chosen by its size.
 */
#include "gps/dashboard/GpsDashboardTexts.h"

#include <algorithm>

namespace quorvane {

QString formatGpsUpdateAge(Instant since, Instant now, Language language)
{
    // A `since` later than `now` counts as 0 seconds, never as a negative age.
    const qint64 seconds = std::max<qint64>(0, (now.toUtc().microsSinceEpoch() - since.toUtc().microsSinceEpoch()) / 1000000);
    const bool english = language == Language::english;
    // The minutes beyond full hours: 7500 s are 125 minutes, 125 % 60 = 5, giving "2h 5m ago".
    const QString minutes = QString::number(seconds / 60 % 60);
    if (seconds < 60)
        return english ? QString::number(seconds) + QStringLiteral("s ago") : QStringLiteral("преди ") + QString::number(seconds) + QStringLiteral("с");
    if (seconds < 3600)
        return english ? QString::number(seconds / 60) + QStringLiteral("m ago")
                       : QStringLiteral("преди ") + QString::number(seconds / 60) + QStringLiteral("м");
    const QString hours = QString::number(seconds / 3600);
    return english ? hours + QStringLiteral("h ") + minutes + QStringLiteral("m ago")
                   : QStringLiteral("преди ") + hours + QStringLiteral("ч ") + minutes + QStringLiteral("м");
}

} // namespace quorvane
