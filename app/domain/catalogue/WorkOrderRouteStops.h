#pragma once

// A work order's stops in the order the user gave them: the editor's stored rows first (each
// matched to a stored stop by stop id, else by type and address; a row no stop matches keeps its
// own date), then the stored stops no row took. Without stored rows, the stored stops.

#include "domain/catalogue/WorkOrderRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct WorkOrderRouteStop {
    TripActivityType type = TripActivityType::loading;
    QString address;
    std::optional<QDateTime> dateTime;
};

QList<WorkOrderRouteStop> workOrderRouteStops(const Trip& workOrder);

} // namespace quorvane
