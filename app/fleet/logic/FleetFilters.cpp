#include "fleet/logic/FleetFilters.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace quorvane {

namespace {

template<DomainEnum E>
E enumMember(const Json& json, const char* key, E fallback)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return fallback;
    return enumFromName<E>(QString::fromStdString(it->get<std::string>())).value_or(fallback);
}

const Json* arrayAt(const Json& json, const char* key)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw std::invalid_argument(std::string("FleetFilters.") + key + " is not a list");
    return &*it;
}

QSet<QString> textSet(const Json& json, const char* key)
{
    QSet<QString> set;
    if (const Json* array = arrayAt(json, key)) {
        for (const Json& element : *array) {
            if (element.is_string())
                set.insert(QString::fromStdString(element.get<std::string>()));
        }
    }
    return set;
}

Json sortedTexts(const QSet<QString>& set)
{
    QStringList values(set.begin(), set.end());
    std::sort(values.begin(), values.end()); // by code units
    Json array = Json::array();
    for (const QString& value : values)
        array.push_back(value.toStdString());
    return array;
}

template<DomainEnum E>
std::string nameOf(E value)
{
    return enumName(value).toStdString();
}

} // namespace

Json FleetFilters::toJson() const
{
    QList<qint64> sortedYears(years.begin(), years.end());
    std::sort(sortedYears.begin(), sortedYears.end());
    Json yearArray = Json::array();
    for (qint64 year : sortedYears)
        yearArray.push_back(year);
    Json json = Json::object();
    json["vehicleType"] = nameOf(vehicleType);
    json["plates"] = sortedTexts(plates);
    json["makes"] = sortedTexts(makes);
    json["models"] = sortedTexts(models);
    json["years"] = yearArray;
    json["operators"] = sortedTexts(operators);
    json["trailers"] = sortedTexts(trailers);
    json["maintenanceOnly"] = maintenanceOnly;
    json["fullServiceStatus"] = nameOf(fullServiceStatus);
    json["gpsLink"] = nameOf(gpsLink);
    json["assignment"] = nameOf(assignment);
    json["sort"] = nameOf(sort);
    json["availability"] = nameOf(availability);
    return json;
}

FleetFilters FleetFilters::fromJson(const Json& json)
{
    if (!json.is_object())
        throw std::invalid_argument("FleetFilters must be an object");
    FleetFilters filters;
    filters.vehicleType = enumMember(json, "vehicleType", FleetVehicleFilter::all);
    filters.plates = textSet(json, "plates");
    filters.makes = textSet(json, "makes");
    filters.models = textSet(json, "models");
    if (const Json* array = arrayAt(json, "years")) {
        for (const Json& element : *array) {
            if (element.is_number_integer())
                filters.years.insert(element.get<qint64>());
        }
    }
    filters.operators = textSet(json, "operators");
    filters.trailers = textSet(json, "trailers");
    const auto maintenance = json.find("maintenanceOnly");
    filters.maintenanceOnly = maintenance != json.end() && maintenance->is_boolean() && maintenance->get<bool>();
    filters.availability = enumMember(json, "availability", FleetAvailabilityFilter::all);
    filters.fullServiceStatus = enumMember(json, "fullServiceStatus", FleetFullServiceFilter::all);
    filters.gpsLink = enumMember(json, "gpsLink", FleetGpsLinkFilter::all);
    filters.assignment = enumMember(json, "assignment", FleetAssignmentFilter::all);
    filters.sort = enumMember(json, "sort", FleetMobileSort::urgencyThenPlate);
    return filters;
}

int FleetFilters::activeFilterCount() const
{
    int count = vehicleType != FleetVehicleFilter::all ? 1 : 0;
    for (bool used : {!plates.isEmpty(), !makes.isEmpty(), !models.isEmpty(), !years.isEmpty(), !operators.isEmpty(),
             !trailers.isEmpty(), maintenanceOnly || fullServiceStatus != FleetFullServiceFilter::all,
             gpsLink != FleetGpsLinkFilter::all, assignment != FleetAssignmentFilter::all,
             availability != FleetAvailabilityFilter::all})
        count += used ? 1 : 0;
    return count;
}

QString fleetSortLabel(FleetMobileSort sort, bool bulgarian)
{
    switch (sort) {
    case FleetMobileSort::urgencyThenPlate:
        return bulgarian ? QStringLiteral("Спешност, после рег. номер") : QStringLiteral("Urgency, then plate");
    case FleetMobileSort::plateAscending:
        return bulgarian ? QStringLiteral("Рег. номер А-Я") : QStringLiteral("Plate A-Z");
    case FleetMobileSort::plateDescending:
        return bulgarian ? QStringLiteral("Рег. номер Я-А") : QStringLiteral("Plate Z-A");
    case FleetMobileSort::newest:
        return bulgarian ? QStringLiteral("Последно добавени") : QStringLiteral("Newest added");
    case FleetMobileSort::oldest:
        return bulgarian ? QStringLiteral("Първо добавени") : QStringLiteral("Oldest added");
    case FleetMobileSort::yearNewest:
        return bulgarian ? QStringLiteral("Най-нова година") : QStringLiteral("Newest year");
    case FleetMobileSort::yearOldest:
        return bulgarian ? QStringLiteral("Най-стара година") : QStringLiteral("Oldest year");
    }
    return {};
}

} // namespace quorvane
