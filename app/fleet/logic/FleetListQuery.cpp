/*
 * Searches, filters and sorts vehicles in memory, joining each one by id with the look-up tables
 * of a FleetListContext. The context is built first from whatever has loaded, and its attention
 * set must be derived after the maintenance statuses it depends on. Search and filtering are
 * separate passes over a vehicle list. The filtering pass then sorts what remains, breaking ties
 * by input order. The inputs are not modified; each query returns a new list.
 */
#include "fleet/logic/FleetListQuery.h"

#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {

namespace {

// The caller passes the search already in lower case, since only the text is lowered here. A
// missing or empty text never matches.
bool containsLower(const std::optional<QString>& text, const QString& lowerSearch)
{
    return text && !text->isEmpty() && text->toLower().contains(lowerSearch);
}

// Higher ranks sort first in the urgency order. Available, unknown and absent vehicles all share
// 0, so they are not separated by availability.
int availabilityRank(const Truck& vehicle, const FleetListContext& context)
{
    const auto it = context.availability.constFind(vehicle.id);
    if (it == context.availability.constEnd())
        return 0;
    return *it == FleetAvailability::outOfService ? 2 : *it == FleetAvailability::inWorkshop ? 1 : 0;
}

// None means the vehicle has no maintenance row, which differs from `all`, a row without a usable
// status.
std::optional<FleetFullServiceFilter> statusOf(const Truck& vehicle, const FleetListContext& context)
{
    const auto it = context.maintenanceStatus.constFind(vehicle.id);
    return it == context.maintenanceStatus.constEnd() ? std::nullopt : std::optional(*it);
}

// Three-way comparison that needs only operator<: negative when a comes first, positive when b
// does, 0 when neither is less.
template<typename T>
int compareValues(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int comparePlates(const Truck& a, const Truck& b)
{
    return QString::compare(a.plateNumber, b.plateNumber, Qt::CaseSensitive);
}

bool availabilityPasses(FleetAvailabilityFilter filter, FleetAvailability value)
{
    switch (filter) {
    case FleetAvailabilityFilter::all:
        return true;
    case FleetAvailabilityFilter::available:
        return value == FleetAvailability::available;
    case FleetAvailabilityFilter::inWorkshop:
        return value == FleetAvailability::inWorkshop;
    case FleetAvailabilityFilter::outOfService:
        return value == FleetAvailability::outOfService;
    case FleetAvailabilityFilter::unavailable:
        // Unknown is not counted as unavailable; it has its own filter value.
        return value == FleetAvailability::inWorkshop || value == FleetAvailability::outOfService;
    case FleetAvailabilityFilter::unknown:
        return value == FleetAvailability::unknown;
    }
    return true;
}

} // namespace

void FleetListContext::deriveAttention()
{
    // Cleared first, so the method can be called again after maintenanceStatus changes without
    // leaving old ids behind.
    attention.clear();
    for (auto it = maintenanceStatus.constBegin(); it != maintenanceStatus.constEnd(); ++it) {
        // Everything but ok counts, so upcoming and `all` (no usable status) put a truck in the
        // set too, while a truck without a row stays out.
        if (*it != FleetFullServiceFilter::ok)
            attention.insert(it.key());
    }
}

FleetListContext buildFleetListContext(const FleetOperationsSnapshot* snapshot, const QList<ServiceDueSummary>* maintenanceRows)
{
    FleetListContext context;
    if (snapshot)
        context.availability = snapshot->availabilityByTruck();
    if (maintenanceRows)
        context.maintenanceStatus = deriveFleetMaintenanceStatus(*maintenanceRows);
    // Needs maintenanceStatus filled in; run earlier it would leave the attention set empty.
    context.deriveAttention();
    return context;
}

bool itemNeedsMaintenanceData(const ServiceDueItem& item)
{
    return item.isKmBased && !item.hasCurrentKm;
}

QHash<QString, FleetFullServiceFilter> deriveFleetMaintenanceStatus(const QList<ServiceDueSummary>& rows)
{
    QHash<QString, FleetFullServiceFilter> statuses;
    for (const ServiceDueSummary& row : rows) {
        // Starting value for a row without a usable status; the normal case below keeps it unless
        // ok can be shown.
        FleetFullServiceFilter status = FleetFullServiceFilter::all;
        switch (row.level) {
        case MaintenanceAlertLevel::overdue:
            status = FleetFullServiceFilter::overdue;
            break;
        case MaintenanceAlertLevel::due:
            status = FleetFullServiceFilter::due;
            break;
        case MaintenanceAlertLevel::upcoming:
            status = FleetFullServiceFilter::upcoming;
            break;
        case MaintenanceAlertLevel::normal:
            // A normal level counts as ok only with evidence: at least one item, and no
            // kilometre-based item lacking a current mileage. The emptiness test is needed because
            // none_of is true for an empty list.
            if (!row.items.isEmpty() && std::none_of(row.items.begin(), row.items.end(), itemNeedsMaintenanceData))
                status = FleetFullServiceFilter::ok;
            break;
        }
        // If a truck appears in several rows, the last one replaces the earlier status.
        statuses.insert(row.truck.id, status);
    }
    return statuses;
}

// Expects a trimmed search and succeeds on the first field that contains it. Numbers are matched
// as text, so "201" finds the years 2010 to 2019.
bool fleetVehicleMatchesSearch(const Truck& vehicle, const QString& trimmedSearch)
{
    if (plateMatchesSearch(vehicle.plateNumber, trimmedSearch))
        return true;
    const QString search = trimmedSearch.toLower();
    return containsLower(vehicle.make, search) || containsLower(vehicle.model, search)
        || containsLower(vehicle.workerName, search) || containsLower(vehicle.vehicleProfile, search)
        || containsLower(vehicle.id, search)
        || (vehicle.year && QString::number(*vehicle.year).contains(search))
        || (vehicle.mileage && QString::number(*vehicle.mileage, 'f', *vehicle.mileage == std::floor(*vehicle.mileage) ? 1 : -1)
                                   .contains(search))
        || (vehicle.emissionClass && enumName(*vehicle.emissionClass).contains(search))
        || (vehicle.axleCount && QString::number(int(*vehicle.axleCount) + 2).contains(search));
}

QList<Truck> searchFleetVehicles(const QList<Truck>& vehicles, const QString& search)
{
    const QString trimmed = search.trimmed();
    // A blank search restricts nothing, so the list comes back whole and in its order.
    if (trimmed.isEmpty())
        return vehicles;
    // The plate test of fleetVehicleMatchesSearch with the search normalised once.
    const QString plateSearch = normalizePlateNumber(trimmed);
    QList<Truck> found;
    for (const Truck& vehicle : vehicles) {
        if (plateSearch.isEmpty() || normalizePlateNumber(vehicle.plateNumber).contains(plateSearch)
            || fleetVehicleMatchesSearch(vehicle, trimmed))
            found.append(vehicle);
    }
    return found;
}

namespace {

// The panel offers trimmed values, and older rows may still hold a plate or name with blanks
// around it: such a vehicle matches the value it was offered as.
bool offeredValueChosen(const QSet<QString>& chosen, const QString& value)
{
    return chosen.contains(value) || chosen.contains(value.trimmed());
}

} // namespace

// A vehicle must pass every filter in force; an empty set or an `all` value restricts nothing.
// Values within one set are alternatives: with two makes chosen, either will do.
bool fleetVehicleMatchesFilters(const Truck& vehicle, const FleetFilters& filters, const FleetListContext& context)
{
    // A vehicle missing from the availability map is treated as unknown, so it passes only `all`
    // and the unknown filter.
    if (!availabilityPasses(filters.availability, context.availability.value(vehicle.id, FleetAvailability::unknown)))
        return false;
    const bool trailer = !isTruck(vehicle);
    if ((filters.vehicleType == FleetVehicleFilter::trucks && trailer)
        || (filters.vehicleType == FleetVehicleFilter::trailers && !trailer))
        return false;
    if (!filters.plates.isEmpty() && !offeredValueChosen(filters.plates, vehicle.plateNumber))
        return false;
    // A missing make is compared as an empty text, so it fails unless the chosen set holds an
    // empty entry. Model and operator work the same way.
    if (!filters.makes.isEmpty() && !offeredValueChosen(filters.makes, vehicle.make.value_or(QString())))
        return false;
    if (!filters.models.isEmpty() && !offeredValueChosen(filters.models, vehicle.model.value_or(QString())))
        return false;
    if (!filters.years.isEmpty() && !(vehicle.year && filters.years.contains(*vehicle.year)))
        return false;
    if (!filters.operators.isEmpty() && !offeredValueChosen(filters.operators, vehicle.workerName.value_or(QString())))
        return false;
    // A trailer is matched by its own plate and a truck by the plate of its trailer, so choosing
    // one trailer lists both the trailer and the truck that has it.
    if (!filters.trailers.isEmpty()
        && !offeredValueChosen(filters.trailers, trailer ? vehicle.plateNumber : vehicle.trailerPlateNumber.value_or(QString())))
        return false;
    // A vehicle without a maintenance row yields none, which is unequal to every filter value, so
    // it drops out as soon as a status is chosen.
    if (filters.fullServiceStatus != FleetFullServiceFilter::all && statusOf(vehicle, context) != filters.fullServiceStatus)
        return false;
    if (filters.maintenanceOnly && !context.attention.contains(vehicle.id))
        return false;
    if ((filters.gpsLink == FleetGpsLinkFilter::linked && !context.gpsLinked.contains(vehicle.id))
        || (filters.gpsLink == FleetGpsLinkFilter::unlinked && context.gpsLinked.contains(vehicle.id)))
        return false;
    // Either an operator or a trailer is enough, and an empty id counts the same as a missing one.
    const bool assigned = !vehicle.workerId.value_or(QString()).isEmpty() || !vehicle.trailerId.value_or(QString()).isEmpty();
    if ((filters.assignment == FleetAssignmentFilter::assigned && !assigned)
        || (filters.assignment == FleetAssignmentFilter::unassigned && assigned))
        return false;
    return true;
}

// Larger is more urgent. No row and no usable status share 0, below ok at 1, so vehicles without a
// known status come last in the urgency order.
int fleetMaintenanceUrgency(std::optional<FleetFullServiceFilter> status)
{
    if (!status)
        return 0;
    switch (*status) {
    case FleetFullServiceFilter::overdue:
        return 4;
    case FleetFullServiceFilter::due:
        return 3;
    case FleetFullServiceFilter::upcoming:
        return 2;
    case FleetFullServiceFilter::ok:
        return 1;
    case FleetFullServiceFilter::all:
        return 0;
    }
    return 0;
}

// Negative places a before b. Descending orders are made by swapping the arguments: with a out of
// service (2) and b available (0), compareValues(0, 2) gives -1 and a comes first.
int compareFleetVehicles(const Truck& a, const Truck& b, FleetMobileSort sort, const FleetListContext& context)
{
    switch (sort) {
    case FleetMobileSort::urgencyThenPlate:
        if (const int byAvailability = compareValues(availabilityRank(b, context), availabilityRank(a, context)))
            return byAvailability;
        if (const int byUrgency = compareValues(fleetMaintenanceUrgency(statusOf(b, context)),
                fleetMaintenanceUrgency(statusOf(a, context))))
            return byUrgency;
        return comparePlates(a, b);
    case FleetMobileSort::plateAscending:
        return comparePlates(a, b);
    case FleetMobileSort::plateDescending:
        return comparePlates(b, a);
    case FleetMobileSort::newest:
        return compareValues(b.createdAt, a.createdAt);
    case FleetMobileSort::oldest:
        return compareValues(a.createdAt, b.createdAt);
    case FleetMobileSort::yearNewest:
        // A missing year becomes -1 here and 9999 in the ascending order below, so such vehicles
        // come last in both directions.
        return compareValues(b.year.value_or(-1), a.year.value_or(-1));
    case FleetMobileSort::yearOldest:
        return compareValues(a.year.value_or(9999), b.year.value_or(9999));
    }
    return 0;
}

QList<Truck> filterAndSortFleetVehicles(const FleetFilters& filters, const QList<Truck>& vehicles,
    const FleetListContext& context)
{
    // The sort keys are taken once per vehicle and the indices sorted, so that neither the
    // look-ups nor the records move during the comparisons.
    struct Key {
        // Position in vehicles, which must stay unchanged while the keys are in use.
        qsizetype index;
        int availability;
        int urgency;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(vehicles.size()));
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        const Truck& vehicle = vehicles[i];
        if (!fleetVehicleMatchesFilters(vehicle, filters, context))
            continue;
        keys.push_back({i, availabilityRank(vehicle, context), fleetMaintenanceUrgency(statusOf(vehicle, context))});
    }
    if (filters.sort == FleetMobileSort::urgencyThenPlate) {
        // Repeats the urgencyThenPlate order of compareFleetVehicles on the stored ranks; the two
        // must be changed together or they will order vehicles differently.
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            if (a.availability != b.availability)
                return a.availability > b.availability;
            if (a.urgency != b.urgency)
                return a.urgency > b.urgency;
            return comparePlates(vehicles[a.index], vehicles[b.index]) < 0;
        });
    } else {
        // The remaining orders read only fields of the records, so the stored ranks play no part
        // and the shared comparison is used.
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            return compareFleetVehicles(vehicles[a.index], vehicles[b.index], filters.sort, context) < 0;
        });
    }
    QList<Truck> result;
    result.reserve(qsizetype(keys.size()));
    for (const Key& key : keys)
        result.append(vehicles[key.index]);
    return result;
}

} // namespace quorvane
