#pragma once

// The value texts of the planned route's legs and totals, and the restrictions a leg carries,
// read from the JSON the routing engine stores with the editor's rows.

#include "core/enums/StartupEnums.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// "—" for none; else kilometres with one decimal in the language's grouping and " km" / " км"
// (12,345 m: "12.3 km").
QString formatLegDistance(std::optional<double> meters, Language language);
// "—" for none, "0 min" / "0 мин" for 0, else `formatApproxDuration`.
QString formatLegDuration(std::optional<qint64> seconds, Language language);
// Under a minute "less than 1 min", under an hour the minutes, whole hours "2 h", else "1 h 30 min"
// (Bulgarian "под 1 мин", " мин", " ч").
QString formatApproxDuration(qint64 seconds, Language language);
// The estimate tile's distance: "#,##0.#" km from 1,000 m, "0.###" below (850 m: "0.85 km").
QString formatEstimateDistance(double meters, Language language);

// The estimate tile's lines: its title ("Planned route", or "Stop n → Stop n+1" from a leg's
// from-stop number), the known parts of distance and driving time joined with " · " (empty when
// neither is known), and the toll line (empty without a toll).
struct RouteEstimateTexts {
    QString title;
    QString summary;
    QString toll;
};
RouteEstimateTexts routeEstimateTexts(std::optional<double> meters, std::optional<qint64> seconds, std::optional<double> tollEuro,
    std::optional<int> fromStop, Language language);

// One restriction of a leg.
struct LegAccessWarning {
    std::optional<QString> code;
    QString message;
    std::optional<qint64> waypointIndex;

    // The warning's own message, else its code's text.
    QString displayMessage() const;
};

// {"type", "message", "waypointIndex"} objects; anything else in the list is skipped.
QList<LegAccessWarning> legAccessWarnings(const QList<Json>& stored);

} // namespace quorvane
