#pragma once

// The columns of the fleet table and what each cell of a vehicle says: the plain text (what
// column filters compare) and the richer cell some columns draw instead.

#include "core/runtime/TextPair.h"
#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetVehicleRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvane {

struct FleetTableColumn {
    const char* key;
    TextPair header;
    int defaultWidth;
    bool hiddenByDefault;
};

// The fourteen columns in their order; their keys are what the column settings store.
const QList<FleetTableColumn>& fleetTableColumns();

// What the table gathered about one vehicle when its rows were last set.
struct FleetTableEntry {
    Truck truck;
    std::optional<FleetVehicleRow> row;
    // None without a maintenance row (also while the rows load or after they failed).
    std::optional<QList<ServiceDueItem>> maintenanceItems;
    // The first full-service item of the maintenance row.
    std::optional<ServiceDueItem> fullService;
    FleetAvailability availability = FleetAvailability::unknown;
};

// The entries of `visible` in its order. Either of `maintenanceRows` and `snapshot` may be absent.
QList<FleetTableEntry> buildFleetTableEntries(const QList<Truck>& visible, const QList<FleetVehicleRow>& rows,
    const QList<ServiceDueSummary>* maintenanceRows, const FleetOperationsSnapshot* snapshot);

// "Maintenance needs data" without items or when any item lacks its odometer; otherwise the most
// urgent item: its type, the due reading of a km-based item and the due date, joined by " · ".
QString fleetMaintenanceSummary(const std::optional<QList<ServiceDueItem>>& items, Language language);

// The plain text of a column for a vehicle; `now` is read for the GPS state.
QString fleetTableText(const FleetTableEntry& entry, QStringView column, Language language, const Instant& now);

// A column drawn as more than its text: a value, optionally with a muted caption under it (also
// the tooltip), or the driver name with the assignment button of trucks.
struct FleetTableCell {
    QString value;
    QString caption;
    bool emphasised = false;
    bool small = false;
    bool captionIsError = false;
    bool assignButton = false;
};
// None for the columns that show their plain text.
std::optional<FleetTableCell> fleetTableCell(const FleetTableEntry& entry, QStringView column, Language language);

// Whether a row passes the table's column filters: for every column with a non-empty set of
// allowed texts, the row's text of that column is one of them.
bool fleetTableColumnFilterMatch(const QHash<QString, QSet<QString>>& filters,
    const std::function<QString(const QString& column)>& textOf);

} // namespace quorvane
