/*
 * Supplies the parts of FleetFilters that need code: the number of filters in force, the names of
 * the sort orders, and the reading and writing of its sets as JSON. The JsonForm specialisation
 * converts the sets, and the two failure functions turn a wrong shape into std::invalid_argument,
 * so callers have one exception type to handle.
 */
#include "fleet/logic/FleetFilters.h"

#include "core/models/RecordJson.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>

namespace quorvane {

void FleetFilters::jsonNotAnObject(const Json&)
{
    throw std::invalid_argument("FleetFilters must be an object");
}

void FleetFilters::jsonFailure(const records::RecordJsonException& failure)
{
    // With the path "plates" the message is "FleetFilters.plates is not a list".
    throw std::invalid_argument("FleetFilters." + failure.path() + " is not a list");
}

int FleetFilters::activeFilterCount() const
{
    int count = vehicleType != FleetVehicleFilter::all ? 1 : 0;
    // A group counts once however many values it holds, and maintenance-only shares its place with
    // the full service status. Trucks only, three plates, maintenance-only and an overdue service
    // together give 3. The sort order is not counted.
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

namespace quorvane::records {

// A set as an array sorted ascending (texts by code units); read back, elements of another kind
// are dropped and a value that is no array fails.
template <typename Dependent>
struct JsonForm<FleetFilters::SetForm, Dependent> {
    template <typename T>
    static Json write(const QSet<T>& set)
    {
        // A QSet has no dependable order, so sorting makes equal sets produce equal JSON.
        QList<T> sorted(set.begin(), set.end());
        std::sort(sorted.begin(), sorted.end());
        Json array = Json::array();
        for (const T& value : sorted) {
            // Decided at compile time: texts are converted to UTF-8 std::string, while other
            // element types go in as they are.
            if constexpr (std::is_same_v<T, QString>)
                array.push_back(value.toStdString());
            else
                array.push_back(value);
        }
        return array;
    }
    template <typename T>
    static void read(const Json& value, QSet<T>& out)
    {
        if (!value.is_array())
            throw RecordJsonException({}, "is not a list");
        for (const Json& element : value) {
            // For texts, ["A", 5, "A"] yields just "A". For numbers, 2020 is taken, whereas 2020.5
            // and "2020" are skipped. The elements are added to what the set already holds.
            if constexpr (std::is_same_v<T, QString>) {
                if (element.is_string())
                    out.insert(QString::fromStdString(element.get<std::string>()));
            } else if (element.is_number_integer()) {
                out.insert(element.get<T>());
            }
        }
    }
    template <typename T>
    static void absent(QSet<T>& out)
    {
        // A missing field means an empty set, which activeFilterCount treats as no filter.
        out.clear();
    }
};

} // namespace quorvane::records

// Must stay below the specialisation, which has to be declared before its first use.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::FleetFilters)
