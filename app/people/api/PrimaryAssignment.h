#pragma once

// The rules of the primary truck link, chosen from either side: what the button says and which
// options the dialog lists.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"

#include <QList>

namespace quorvane {

struct AssignmentOption {
    QString id;
    QString label;
    friend bool operator==(const AssignmentOption&, const AssignmentOption&) = default;
};

// "Change driver"/"Assign driver" for a truck (by its worker_id), else "Change truck"/"Assign
// truck" for the worker (by its truck_id).
TextPair primaryAssignmentLabel(const std::optional<Truck>& truck, const std::optional<Worker>& worker);

// A vehicle row that is a truck: typed "truck" or untyped.
bool isTruckVehicle(const Truck& truck);

// Driver mode: the active workers, plus the selected one even when inactive, labelled by name.
QList<AssignmentOption> driverOptions(const QList<Worker>& workers, const std::optional<QString>& selectedId,
    const QString& query);
// Truck mode: the trucks (trailers left out), labelled by plate.
QList<AssignmentOption> truckOptions(const QList<Truck>& vehicles, const QString& query);

} // namespace quorvane
