#pragma once

// What the truck page's availability panel and the fleet overview's summary say about the
// operations snapshot: labels, the lines of a repair job, the counts and the items that need
// attention. The operation commands themselves are not offered here.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/logic/FleetOperations.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

QString fleetAvailabilityLabel(FleetAvailability availability, Language language);
// "minor", "major", "critical"; anything else reads "Unavailable".
QString defectSeverityLabel(const QString& severity, Language language);
// "planned", "in_progress", "completed", "cancelled"; anything else reads "Unavailable".
QString maintenanceStatusLabel(const QString& status, Language language);
// Local time as "dd.MM.yyyy HH:mm", "—" without one.
QString fleetTimeText(const std::optional<Instant>& time);

// The lines under a repair job's heading: provider, expected return, appointment, approval and
// estimated cost, those that apply, in that order.
QStringList repairJobLines(const FleetRepairJob& job, Language language);

// The panel of one truck, top to bottom: availability, reason, expected return, downtime, the
// inspection, then one heading per defect and per repair job (with their lines), or the line
// that there are none.
struct TruckAvailabilityText {
    FleetAvailability availability = FleetAvailability::unknown;
    QStringList stateLines;
    QString inspection;
    QStringList defects;
    QList<QPair<QString, QStringList>> repairs;
    QString nothingOpen;
};
TruckAvailabilityText truckAvailabilityText(const FleetOperationsSnapshot& snapshot, const QString& truckId, Language language);

struct FleetAvailabilityCounts {
    int available = 0;
    int inWorkshop = 0;
    int outOfService = 0;
    int unknown = 0;
    int defects = 0;
    int repairs = 0;
    int withoutInspection = 0;
};
FleetAvailabilityCounts fleetAvailabilityCounts(const QList<Truck>& trucks, const FleetOperationsSnapshot& snapshot);

// One tile of "Needs attention": the trucks out of service or in the workshop, then the defects
// and the repair jobs of the listed trucks.
struct FleetAttentionItem {
    QString truckId;
    QString title;
    QString subtitle;
};
QList<FleetAttentionItem> fleetAttentionItems(const QList<Truck>& trucks, const FleetOperationsSnapshot& snapshot, Language language);

} // namespace quorvane
