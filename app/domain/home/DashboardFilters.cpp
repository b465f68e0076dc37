/*
 * Builds the default and the cleared filters, narrows a truck list to the selected ids and names
 * the preference entry, as plain functions without state of their own.
 */
#include "domain/home/DashboardFilters.h"

#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"

#include <QDateTime>

namespace quorvane {

DashboardFilters defaultDashboardFilters(const Clock& clock)
{
    const Instant end = sofiaWallTimeToUtc(localMidnight(sofiaCalendarDay(clock.now())));
    DashboardFilters filters;
    // The range spans 30 * 24 * 3600 = 2,592,000 elapsed seconds, so its start is counted on
    // instants, not on calendar days.
    filters.dateRange = DateTimeRange{.start = end.addSecs(-30LL * 24 * 3600), .end = end};
    filters.datePreset = DateRangePreset::last30Days;
    return filters;
}

DashboardFilters clearedDashboardFilters()
{
    DashboardFilters filters;
    filters.datePreset = DateRangePreset::allTime;
    return filters;
}

QList<Truck> filterByDashboardTrucks(const QList<Truck>& trucks, const DashboardFilters& filters)
{
    if (filters.truckIds.isEmpty())
        return trucks;
    QList<Truck> selected;
    for (const Truck& truck : trucks) {
        if (filters.truckIds.contains(truck.id))
            selected.append(truck);
    }
    return selected;
}

QString dashboardFiltersStorageKey(const std::optional<QString>& companyId, const std::optional<QString>& userId)
{
    // An empty id counts as absent: company "" with user "u7" gives "dashboard_filters_u7". The
    // company id wins when both are set, so users of one company get the same key.
    QString scope = QStringLiteral("guest");
    if (companyId && !companyId->isEmpty())
        scope = *companyId;
    else if (userId && !userId->isEmpty())
        scope = *userId;
    return QStringLiteral("dashboard_filters_") + scope;
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::DashboardFilters)
