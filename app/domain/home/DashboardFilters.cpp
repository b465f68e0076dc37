#include "domain/home/DashboardFilters.h"

#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"

#include <QDateTime>

namespace quorvane {

DashboardFilters defaultDashboardFilters(const Clock& clock)
{
    const QDateTime localMidnight(clock.now().toDateTime().toLocalTime().date(), QTime(0, 0));
    const Instant end = Instant::fromDateTime(localMidnight.toUTC());
    DashboardFilters filters;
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

namespace {
QSet<QString> idSet(const Json& json, const char* key)
{
    QSet<QString> ids;
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return ids;
    if (!it->is_array())
        throw records::RecordJsonException(key, "is not an array");
    for (const Json& id : *it)
        ids.insert(records::detail::jsonToText(id));
    return ids;
}

Json idArray(const QSet<QString>& ids)
{
    Json array = Json::array();
    for (const QString& id : ids)
        array.push_back(id.toStdString());
    return array;
}
} // namespace

DashboardFilters dashboardFiltersFromJson(const Json& json)
{
    if (!json.is_object())
        throw records::RecordJsonException({}, "is not an object");
    DashboardFilters filters;
    filters.truckIds = idSet(json, "truckIds");
    filters.customerIds = idSet(json, "customerIds");
    if (const auto range = json.find("dateRange"); range != json.end() && !range->is_null()) {
        filters.dateRange = DateTimeRange{.start = records::detail::jsonToInstant(range->value("start", Json())),
            .end = records::detail::jsonToInstant(range->value("end", Json()))};
    }
    filters.datePreset = DateRangePreset::last30Days;
    if (const auto preset = json.find("datePreset"); preset != json.end() && preset->is_string()) {
        if (const auto member = enumFromName<DateRangePreset>(QString::fromStdString(preset->get<std::string>())))
            filters.datePreset = *member;
    }
    return filters;
}

Json dashboardFiltersToJson(const DashboardFilters& filters)
{
    Json json = Json::object();
    json["truckIds"] = idArray(filters.truckIds);
    json["customerIds"] = idArray(filters.customerIds);
    if (filters.dateRange)
        json["dateRange"] = Json{{"start", filters.dateRange->start.toIsoUtc().toStdString()},
            {"end", filters.dateRange->end.toIsoUtc().toStdString()}};
    else
        json["dateRange"] = nullptr;
    json["datePreset"] = enumName(filters.datePreset).toStdString();
    return json;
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
    QString scope = QStringLiteral("guest");
    if (companyId && !companyId->isEmpty())
        scope = *companyId;
    else if (userId && !userId->isEmpty())
        scope = *userId;
    return QStringLiteral("dashboard_filters_") + scope;
}

} // namespace quorvane
