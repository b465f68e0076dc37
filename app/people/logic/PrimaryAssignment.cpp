/*
 * Picks the wording of the assignment action and builds the driver and truck choices offered for
 * it. Both lists keep the order of their input and use the same text match, so a blank query
 * leaves only the eligibility rules to filter.
 */
#include "people/api/PrimaryAssignment.h"

namespace quorvane {

namespace {

bool matches(const QString& label, const QString& query)
{
    const QString needle = query.trimmed();
    return needle.isEmpty() || label.contains(needle, Qt::CaseInsensitive);
}

} // namespace

TextPair primaryAssignmentLabel(const std::optional<Truck>& truck, const std::optional<Worker>& worker)
{
    // A truck decides the label even when a worker is given too.
    if (truck)
        return truck->workerId ? TextPair{"Change driver", "Смени шофьора"} : TextPair{"Assign driver", "Назначи шофьор"};
    if (worker && worker->truckId)
        return {"Change truck", "Смени камиона"};
    return {"Assign truck", "Назначи камион"};
}

bool isTruckVehicle(const Truck& truck)
{
    // A vehicle without a type counts as a truck; a type must equal "truck" exactly, case
    // included.
    return !truck.vehicleType || *truck.vehicleType == u"truck";
}

QList<AssignmentOption> driverOptions(const QList<Worker>& workers, const std::optional<QString>& selectedId,
    const QString& query)
{
    QList<AssignmentOption> options;
    for (const Worker& worker : workers) {
        // An inactive worker stays on offer while selected, so the current choice does not vanish
        // from the list; the query still applies to it.
        if ((worker.isActive || worker.id == selectedId) && matches(worker.name, query))
            options.append({worker.id, worker.name});
    }
    return options;
}

QList<AssignmentOption> truckOptions(const QList<Truck>& vehicles, const QString& query)
{
    QList<AssignmentOption> options;
    for (const Truck& truck : vehicles) {
        if (isTruckVehicle(truck) && matches(truck.plateNumber, query))
            options.append({truck.id, truck.plateNumber});
    }
    return options;
}

} // namespace quorvane
