/*
 * Collects the values the filter panel can offer from the given vehicles and names the fixed
 * filter choices. fleetFilterOptions passes over the vehicles once, feeding one TextOptions per
 * text field and a set of years, then sorts each of them. The label functions are independent of
 * that and map one enum value to text in the chosen language.
 */
#include "fleet/logic/FleetFilterOptions.h"

#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetAvailabilityViews.h"

#include <QSet>

#include <algorithm>

namespace quorvane {

namespace {

// Gathers the distinct values of one field. The set removes duplicates but has no useful order, so
// the order is made only when the list is asked for.
class TextOptions {
public:
    void add(const std::optional<QString>& value)
    {
        // An absent value and one of blanks alone are treated alike and skipped. Trimming comes
        // before the insertion, so " MAN" and "MAN" become one option.
        const QString trimmed = value.value_or(QString()).trimmed();
        if (!trimmed.isEmpty())
            m_values.insert(trimmed);
    }
    QStringList sorted() const
    {
        QStringList list(m_values.begin(), m_values.end());
        // Compares by code units, not by the rules of a language: capitals come before small
        // letters, so "Scania" precedes "iveco".
        std::sort(list.begin(), list.end());
        return list;
    }

private:
    QSet<QString> m_values;
};

} // namespace

FleetFilterOptions fleetFilterOptions(const QList<Truck>& vehicles)
{
    TextOptions plates, makes, models, operators, trailers;
    // Kept as numbers until after sorting, so the order is numeric.
    QSet<qint64> years;
    for (const Truck& vehicle : vehicles) {
        plates.add(vehicle.plateNumber);
        makes.add(vehicle.make);
        models.add(vehicle.model);
        operators.add(vehicle.workerName);
        // The plate is wrapped so that both branches have the same optional type. A trailer that
        // is listed itself and also coupled to a truck appears once, as both plates go into the
        // same set.
        trailers.add(isTruck(vehicle) ? vehicle.trailerPlateNumber : std::optional<QString>(vehicle.plateNumber));
        if (vehicle.year)
            years.insert(*vehicle.year);
    }
    QList<qint64> newestFirst(years.begin(), years.end());
    // Descending: 2018, 2023 and 2021 become 2023, 2021, 2018.
    std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
    // Filled by position, so the lists must follow the order of the struct's fields. The empty
    // braces hold the place of the years, which are converted to text and appended below.
    FleetFilterOptions options{plates.sorted(), makes.sorted(), models.sorted(), {}, operators.sorted(), trailers.sorted()};
    for (qint64 year : newestFirst)
        options.years.append(QString::number(year));
    return options;
}

QString fleetVehicleFilterLabel(FleetVehicleFilter value, Language language)
{
    switch (value) {
    case FleetVehicleFilter::all:
        return TextPair{"All", "Всички"}.pick(language);
    case FleetVehicleFilter::trucks:
        return TextPair{"Trucks", "Камиони"}.pick(language);
    case FleetVehicleFilter::trailers:
        return TextPair{"Trailers", "Ремаркета"}.pick(language);
    }
    // Reached only by a value outside the enumerators; the other label functions end in the same
    // way.
    return {};
}

QString fleetAvailabilityFilterLabel(FleetAvailabilityFilter value, Language language)
{
    switch (value) {
    case FleetAvailabilityFilter::all:
        return TextPair{"Any status", "Всички състояния"}.pick(language);
    case FleetAvailabilityFilter::available:
        // Borrowed from the availability labels, so the filter and the truck panel use the same
        // words.
        return fleetAvailabilityLabel(FleetAvailability::available, language);
    case FleetAvailabilityFilter::inWorkshop:
        return fleetAvailabilityLabel(FleetAvailability::inWorkshop, language);
    case FleetAvailabilityFilter::outOfService:
        return fleetAvailabilityLabel(FleetAvailability::outOfService, language);
    case FleetAvailabilityFilter::unavailable:
        return TextPair{"Unavailable vehicles", "Спрени превозни средства"}.pick(language);
    // Reads like the panel's label for an unknown state. The choice above is a different one and
    // has its own wording.
    case FleetAvailabilityFilter::unknown:
        return TextPair{"Unavailable", "Няма данни"}.pick(language);
    }
    return {};
}

QString fleetFullServiceFilterLabel(FleetFullServiceFilter value, Language language)
{
    switch (value) {
    case FleetFullServiceFilter::all:
        return TextPair{"Any status", "Всички състояния"}.pick(language);
    case FleetFullServiceFilter::overdue:
        return TextPair{"Overdue", "Просрочено"}.pick(language);
    case FleetFullServiceFilter::due:
        return TextPair{"Due", "Предстоящо"}.pick(language);
    case FleetFullServiceFilter::upcoming:
        return TextPair{"Upcoming", "Наближаващо"}.pick(language);
    case FleetFullServiceFilter::ok:
        return TextPair{"OK", "Изрядно"}.pick(language);
    }
    return {};
}

QString fleetGpsLinkFilterLabel(FleetGpsLinkFilter value, Language language)
{
    switch (value) {
    case FleetGpsLinkFilter::all:
        return TextPair{"Any GPS state", "Всички GPS състояния"}.pick(language);
    case FleetGpsLinkFilter::linked:
        return TextPair{"Linked", "Свързан"}.pick(language);
    case FleetGpsLinkFilter::unlinked:
        return TextPair{"Not linked", "Несвързан"}.pick(language);
    }
    return {};
}

QString fleetAssignmentFilterLabel(FleetAssignmentFilter value, Language language)
{
    switch (value) {
    case FleetAssignmentFilter::all:
        return TextPair{"Any assignment", "Всички назначения"}.pick(language);
    case FleetAssignmentFilter::assigned:
        return TextPair{"Assigned", "Назначено"}.pick(language);
    case FleetAssignmentFilter::unassigned:
        return TextPair{"Unassigned", "Неназначено"}.pick(language);
    }
    return {};
}

} // namespace quorvane
