#pragma once

// The texts of a predicted arrival: instants in the destination's time zone (with the
// dispatcher's own time beside them when it differs), durations, distances and the rest plan.
// Pure; the clock's "now" is an argument.

#include "core/format/DateTimeFormat.h"
#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "gps/eta/EtaPrediction.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// "-" when missing; "1h 05m", "5m", "-10m".
QString etaPlainDuration(std::optional<qint64> seconds);
// "-" when missing; "+1h 05m", "-20m", "+0m".
QString etaSignedDuration(std::optional<qint64> seconds);
// "-" when missing; whole kilometres grouped by blanks: "1 234 km".
QString etaDistance(std::optional<qint64> meters);
// "Time to destination: 1h 30m" or "Passed by 2h".
QString etaTimeToDestination(Instant arrival, Instant now, Language language);
// The instant in the zone without its bracketed offset ("04 Mar, 11:00 EET"), else in UTC with
// " UTC"; "-" without an instant.
QString etaInstantText(std::optional<Instant> at, const std::optional<QString>& zone, const QString& pattern);

// The rest plan: none when there is nothing to plan (no break, no rest, no rest under way).
struct EtaRestPlanText {
    bool detailed = false;
    QString compactLine;    // the parts of the compact form, joined
    QStringList lines;      // the detailed form's lines, in order
};
std::optional<EtaRestPlanText> etaRestPlan(const EtaPrediction& prediction, Language language);

} // namespace quorvane
