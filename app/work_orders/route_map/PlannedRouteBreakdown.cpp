/*
 * Turns the rows of a route draft into a breakdown leg by leg, with totals for distance, driving
 * time, tolls and tolls per country. Rows that say nothing about a place are left out first, and
 * each remaining row is then paired with the next one. A leg takes its figures from the row it
 * starts at. A total holds only while every leg so far has supplied its figure.
 */
#include "work_orders/api/PlannedRouteBreakdown.h"

#include "core/util/GeoMath.h"

#include <cmath>

namespace quorvane {

namespace {

// One missing value empties the total for good, because an empty total fails this test for later
// legs too: 1200, then nothing, then 800 gives no total, not 2000.
template <typename T>
void addTo(std::optional<T>& total, const std::optional<T>& value)
{
    if (total && value)
        *total += *value;
    else
        total.reset();
}

QString stopName(const ActivityFormRow& row)
{
    const QString company = row.companyName.value_or(QString()).trimmed();
    return company.isEmpty() ? row.address.trimmed() : company;
}

} // namespace

bool isRoutableRow(const ActivityFormRow& row)
{
    return row.activity || !row.address.trimmed().isEmpty() || !row.placeId.value_or(QString()).trimmed().isEmpty()
        || isValidLatLng(row.location);
}

PlannedRouteBreakdown buildPlannedRouteBreakdown(const RouteDraftState& draft)
{
    PlannedRouteBreakdown out;
    QList<int> routable;
    routable.reserve(draft.rows.size());
    for (int i = 0; i < draft.rows.size(); ++i) {
        if (isRoutableRow(draft.rows.at(i)))
            routable.append(i);
    }
    // Zeros are set only when there is at least one leg, so a route without legs has no totals
    // instead of a total of 0.
    if (routable.size() >= 2) {
        out.totalDistanceMeters = 0.0;
        out.totalDrivingSeconds = 0;
        out.totalTollEuro = 0.0;
    }
    // While the route is being calculated or has failed, the legs are still listed with their
    // names, but without figures, which empties the totals.
    const bool drawing = !draft.isCalculating && !draft.routeFailed;
    for (int k = 0; k + 1 < routable.size(); ++k) {
        const ActivityFormRow& a = draft.rows.at(routable.at(k));
        const ActivityFormRow& b = draft.rows.at(routable.at(k + 1));
        const bool routed = drawing && isValidLatLng(a.location) && isValidLatLng(b.location)
            && !activityNeedsAddressResolution(a) && !activityNeedsAddressResolution(b);
        RouteLegSummary leg;
        if (routed) {
            leg.distanceMeters = a.distanceToNext;
            leg.drivingSeconds = a.timeToNext;
            // Pending tolls are looked up by the leg's place among the routable rows, not by row
            // index. With rows 0, 2 and 3 routable, leg 1 runs from row 2 to row 3.
            if (!a.tollErrorToNext && !draft.pendingTollLegs.contains(k))
                leg.tollEuro = a.tollCostToNext;
        }
        addTo(out.totalDistanceMeters, leg.distanceMeters);
        addTo(out.totalDrivingSeconds, leg.drivingSeconds);
        addTo(out.totalTollEuro, leg.tollEuro);
        if (leg.tollEuro) {
            double legSum = 0;
            if (a.tollsByCountry) {
                for (auto it = a.tollsByCountry->constBegin(); it != a.tollsByCountry->constEnd(); ++it) {
                    const QString code = it.key().trimmed().toUpper();
                    if (code.isEmpty())
                        continue;
                    out.countryTotals[code] += it.value();
                    legSum += it.value();
                }
            }
            // Compared in whole cents so that floating point noise does not count: a toll of 10.00
            // split into 6.00 and 3.99 gives 1000 against 999 and marks the breakdown incomplete.
            // A toll with no country split is compared with 0.
            if (std::llround(*leg.tollEuro * 100) != std::llround(legSum * 100))
                out.breakdownIncomplete = true;
        }
        if (routed) {
            out.accessWarningCount += a.routeViolationsToNext ? int(a.routeViolationsToNext->size()) : 0;
            leg.accessWarnings = a.routeViolationsToNext;
        }
        leg.tollsByCountry = a.tollsByCountry;
        // Stop numbers count from 1 over all the draft's rows, so skipped rows leave gaps in them.
        leg.fromStop = routable.at(k) + 1;
        leg.toStop = routable.at(k + 1) + 1;
        leg.fromName = stopName(a);
        leg.toName = stopName(b);
        out.legs.append(std::move(leg));
    }
    if (!out.totalTollEuro)
        out.breakdownIncomplete = true;
    return out;
}

} // namespace quorvane
