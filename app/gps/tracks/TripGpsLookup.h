#pragma once

// How a work order's GPS figures are asked of the providers: which account is asked for which
// vehicle (the link's own account first, then the other enabled accounts of its provider), how a
// period is cut into the 32-day pieces a RangeGPS account answers at most, how the pieces' answers
// are joined, and which fuel figures are believed.

#include "core/runtime/Instant.h"
#include "domain/catalogue/GpsRecords.h"
#include "domain/gps/GpsLookupCandidates.h"
#include "domain/gps/GpsProviderClient.h"
#include "domain/gps/GpsTruckProviderLink.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

// The links of a truck a work order is measured with: every one for a completed work order, else
// the active ones.
QList<GpsTruckProviderLink> tripGpsLinksForTrip(const QList<GpsTruckProviderLink>& truckLinks, bool completed);

// A RangeGPS refusal of a period longer than 32 days.
bool isRangeGps32DayLimitError(const GpsLookupCandidate& candidate, const QString& errorText);

// [start, end] in pieces of at most 32 days, one after the other; none when end is not after start.
QList<std::pair<Instant, Instant>> gps32DayPieces(Instant start, Instant end);

// The pieces' odometer answers as one: the first and last pieces that drove, the distance between
// their readings.
std::optional<GpsOdometerSummary> joinedOdometerSummary(const QList<std::optional<GpsOdometerSummary>>& pieces);
// The pieces' fuel answers as one: the fuel and distance of the pieces that counted both, summed.
std::optional<GpsFuelSummary> joinedFuelSummary(const QList<std::optional<GpsFuelSummary>>& pieces);

// The summary when its fuel and distance are positive, its consumption is 5 to 80 l/100 km and,
// with an actual distance, it covers at least 80 % of it; else none.
std::optional<GpsFuelSummary> plausibleFuelSummary(const std::optional<GpsFuelSummary>& summary,
    std::optional<double> actualMetres);

} // namespace quorvane
