#include "fleet/logic/FleetFilters.h"

#include "core/runtime/JsonReader.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace quorvane {

namespace {

template<DomainEnum E>
E enumMember(const JsonReader& json, const char* key, E fallback)
{
    const std::optional<QString> name = json.text(key);
    return name ? enumFromName<E>(*name).value_or(fallback) : fallback;
}

// A set stored as anything but a list fails the whole read.
JsonReader storedSets(const Json& json)
{
    return JsonReader(json, [](const JsonReader::WrongKind& wrong) {
        throw std::invalid_argument("FleetFilters." + std::string(wrong.key) + " is not a list");
    });
}

// The texts of a stored set; elements of another kind are dropped.
QSet<QString> textSet(const JsonReader& sets, const char* key)
{
    QSet<QString> set;
    if (const Json* array = sets.array(key)) {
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
    const JsonReader members(json);
    const JsonReader sets = storedSets(json);
    FleetFilters filters;
    filters.vehicleType = enumMember(members, "vehicleType", FleetVehicleFilter::all);
    filters.plates = textSet(sets, "plates");
    filters.makes = textSet(sets, "makes");
    filters.models = textSet(sets, "models");
    if (const Json* years = sets.array("years")) {
        for (const Json& element : *years) {
            if (element.is_number_integer())
                filters.years.insert(element.get<qint64>());
        }
    }
    filters.operators = textSet(sets, "operators");
    filters.trailers = textSet(sets, "trailers");
    filters.maintenanceOnly = members.flagOr("maintenanceOnly", false);
    filters.availability = enumMember(members, "availability", FleetAvailabilityFilter::all);
    filters.fullServiceStatus = enumMember(members, "fullServiceStatus", FleetFullServiceFilter::all);
    filters.gpsLink = enumMember(members, "gpsLink", FleetGpsLinkFilter::all);
    filters.assignment = enumMember(members, "assignment", FleetAssignmentFilter::all);
    filters.sort = enumMember(members, "sort", FleetMobileSort::urgencyThenPlate);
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
