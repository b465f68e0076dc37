#pragma once

// What an imported work order's stops must hold before it is saved, and the short route text
// that names a saved work order in the import overview.

#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

// At least two stops, one of them a loading and one an unloading stop with an address and
// coordinates inside the globe's bounds.
bool hasCompleteRoute(const QList<TripActivity>& stops);
// "<first> -> <last>" by company name, else the address's city part; one label when both agree;
// "No activities" without stops.
QString routeSummary(const Trip& trip);

} // namespace quorvane
