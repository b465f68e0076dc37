/*
 * Pure functions over their arguments, with no shared state. A long period goes through
 * gps32DayPieces, and the answers, kept in the order of the pieces, are merged by the two join
 * functions. A piece without a usable answer is skipped by both, but only the odometer join still
 * counts the kilometres driven across such a gap.
 */
#include "gps/tracks/TripGpsLookup.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr qint64 kPieceSecs = 32LL * 86400;

} // namespace

QList<GpsTruckProviderLink> tripGpsLinksForTrip(const QList<GpsTruckProviderLink>& truckLinks, bool completed)
{
    if (completed)
        return truckLinks;
    QList<GpsTruckProviderLink> active;
    for (const GpsTruckProviderLink& link : truckLinks) {
        if (link.isActive)
            active.append(link);
    }
    return active;
}

bool isRangeGps32DayLimitError(const GpsLookupCandidate& candidate, const QString& errorText)
{
    if (candidate.link.provider != GpsProvider::rangeGps)
        return false;
    const QString text = errorText.toLower();
    // The text was lowercased above, so these phrases must stay in lower case to match.
    return text.contains(QStringLiteral("maximum 32 days")) || text.contains(QStringLiteral("max 32 days"))
        || text.contains(QStringLiteral("32 days per request window"));
}

QList<std::pair<Instant, Instant>> gps32DayPieces(Instant start, Instant end)
{
    QList<std::pair<Instant, Instant>> pieces;
    Instant pieceStart = start;
    // Neighbouring pieces share their boundary instant, so no time falls between them: 70 days
    // give 32, 32 and 6.
    while (pieceStart < end) {
        Instant pieceEnd = pieceStart.addSecs(kPieceSecs);
        if (end < pieceEnd)
            pieceEnd = end;
        pieces.append({pieceStart, pieceEnd});
        if (!(pieceEnd < end))
            break;
        pieceStart = pieceEnd;
    }
    return pieces;
}

std::optional<GpsOdometerSummary> joinedOdometerSummary(const QList<std::optional<GpsOdometerSummary>>& pieces)
{
    std::optional<GpsOdometerSummary> first;
    std::optional<GpsOdometerSummary> last;
    for (const std::optional<GpsOdometerSummary>& piece : pieces) {
        if (!piece || !(piece->distanceKm > 0))
            continue;
        if (!first)
            first = piece;
        last = piece;
    }
    if (!first)
        return std::nullopt;
    GpsOdometerSummary joined;
    joined.startKm = first->startKm;
    joined.from = first->from;
    joined.endKm = last->endKm;
    joined.to = last->to;
    // Taken between the outer readings instead of summed: 1000 to 1400, a piece without an answer,
    // then 1650 to 2000 give 1000 km, not 750.
    joined.distanceKm = last->endKm - first->startKm;
    return joined;
}

std::optional<GpsFuelSummary> joinedFuelSummary(const QList<std::optional<GpsFuelSummary>>& pieces)
{
    double fuel = 0;
    double distance = 0;
    std::optional<GpsFuelSummary> first;
    std::optional<GpsFuelSummary> last;
    for (const std::optional<GpsFuelSummary>& piece : pieces) {
        // Both figures must be present, or the fuel of one stretch would be divided by the
        // distance of another.
        if (!piece || !(piece->fuelLiters > 0) || !(piece->distanceKm > 0))
            continue;
        fuel += piece->fuelLiters;
        distance += piece->distanceKm;
        if (!first)
            first = piece;
        last = piece;
    }
    if (!first || !(fuel > 0) || !(distance > 0))
        return std::nullopt;
    GpsFuelSummary joined;
    joined.fuelLiters = fuel;
    joined.distanceKm = distance;
    // Weighted by distance: 300 l over 1000 km and 100 l over 500 km give 26.7, not the average
    // 25.
    joined.consumptionLPer100 = fuel / distance * 100;
    joined.from = first->from;
    joined.to = last->to;
    joined.source = QStringLiteral("range_totalfuel_chunked");
    return joined;
}

// Coverage is checked only against a positive actual distance: for 1,000,000 m, 800 km passes and
// 799 km does not.
std::optional<GpsFuelSummary> plausibleFuelSummary(const std::optional<GpsFuelSummary>& summary,
    std::optional<double> actualMetres)
{
    if (!summary || !(summary->fuelLiters > 0) || !(summary->distanceKm > 0))
        return std::nullopt;
    const double consumption = summary->consumptionLPer100;
    // NaN would pass both range comparisons, hence the isfinite test.
    if (!std::isfinite(consumption) || consumption < 5 || consumption > 80)
        return std::nullopt;
    // At least 80 % of the actual kilometres, compared as 5 × distance against 4 × kilometres.
    if (actualMetres && *actualMetres > 0 && summary->distanceKm * 5 < *actualMetres / 1000 * 4)
        return std::nullopt;
    return summary;
}

} // namespace quorvane
