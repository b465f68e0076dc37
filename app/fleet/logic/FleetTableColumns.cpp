/*
 * Gathers what the fleet table needs about each vehicle and turns it into cell contents.
 * buildFleetTableEntries runs first and joins trucks, vehicle rows, maintenance rows and
 * availability by truck id. fleetTableText and fleetTableCell then work from one such entry
 * without any further lookup. Both choose by the column key from fleetTableColumns, so the key
 * strings must agree in all three places. The plain text keeps numbers ungrouped while the richer
 * cell groups them, so the two may differ for the same column.
 */
#include "fleet/logic/FleetTableColumns.h"

#include "core/format/DateTimeFormat.h"
#include "core/format/NumberFormat.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetAvailabilityViews.h"
#include "fleet/logic/FleetListQuery.h"
#include "fleet/logic/MaintenanceLabels.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr TextPair kNeedsData{"Maintenance needs data", "Нужни данни за поддръжката"};
const QString kDash = QStringLiteral("—");

// Rounds halves away from zero and adds no grouping: 1234.5 gives "1235". The value must be finite
// and fit qint64, because std::llround has no defined result outside that range.
QString wholeNumber(double value)
{
    return QString::number(qint64(std::llround(value)));
}

// Grouped thousands in the house's one number form, whatever the language.
QString groupedNumber(double value)
{
    return groupThousands(formatFixed(value, 0));
}

// There is no third answer: whatever isTruck rejects reads as a trailer.
QString typeText(const Truck& truck, Language language)
{
    return (isTruck(truck) ? TextPair{"Truck", "Камион"} : TextPair{"Trailer", "Ремарке"}).pick(language);
}

// Empty both when the vehicle has no row and when its row has no reading, so callers show the same
// dash for either.
std::optional<double> odometerOf(const FleetTableEntry& entry)
{
    return entry.row ? entry.row->currentOdometerKm() : std::nullopt;
}

} // namespace

const QList<FleetTableColumn>& fleetTableColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A key changed here without its comparison in fleetTableText leaves the column blank,
    // and settings stored under the old key no longer find it.
    static const QList<FleetTableColumn> columns{
        {"plateNumber", {"Plate Number", "Рег. номер"}, 120, false},
        {"availability", {"Availability", "Готовност"}, 145, false},
        {"next_maintenance", {"Maintenance", "Поддръжка"}, 230, false},
        {"vehicle_type", {"Type", "Тип"}, 100, true},
        {"make", {"Make", "Марка"}, 120, true},
        {"model", {"Model", "Модел"}, 120, true},
        {"year", {"Year", "Година"}, 80, true},
        {"operator", {"Operator", "Оператор"}, 120, false},
        {"trailer", {"Trailer", "Ремарке"}, 120, false},
        {"odometer", {"Mileage", "Километраж"}, 110, false},
        {"gps_state", {"GPS", "GPS"}, 185, false},
        {"gps_last_sample", {"Last GPS sample", "Последни GPS данни"}, 150, false},
        {"next_full_service_km", {"Next Full Service (km)", "Следващо пълно обслужване (km)"}, 170, true},
        {"next_full_service_date", {"Next Full Service (Date)", "Следващо пълно обслужване (Дата)"}, 180, true},
    };
    return columns;
}

// Indexes both inputs by truck id first, so that each visible truck costs a hash lookup and not a
// scan. The indexes point into the arguments, but the entries hold copies and may outlive them.
QList<FleetTableEntry> buildFleetTableEntries(const QList<Truck>& visible, const QList<FleetVehicleRow>& rows,
    const QList<ServiceDueSummary>* maintenanceRows, const FleetOperationsSnapshot* snapshot)
{
    const QHash<QString, const FleetVehicleRow*> rowsById = fleetVehicleRowsById(rows);
    QHash<QString, const ServiceDueSummary*> maintenanceById;
    if (maintenanceRows) {
        // If two summaries carry the same truck id, the later one replaces the earlier.
        for (const ServiceDueSummary& summary : *maintenanceRows)
            maintenanceById.insert(summary.truck.id, &summary);
    }
    QList<FleetTableEntry> entries;
    entries.reserve(visible.size());
    for (const Truck& truck : visible) {
        FleetTableEntry entry;
        entry.truck = truck;
        if (const FleetVehicleRow* row = rowsById.value(truck.id))
            entry.row = *row;
        // Without a summary maintenanceItems stays unset, which differs from a summary with an
        // empty list, though fleetMaintenanceSummary words both the same way.
        if (const ServiceDueSummary* summary = maintenanceById.value(truck.id)) {
            entry.maintenanceItems = summary->items;
            // Takes the first full-service item in list order, not the most urgent. With an oil
            // item, a full service due at 90000 km and another due at 80000 km, the 90000 one is
            // kept.
            const auto full = std::find_if(summary->items.begin(), summary->items.end(),
                [](const ServiceDueItem& item) { return item.maintenanceType == MaintenanceType::fullService; });
            if (full != summary->items.end())
                entry.fullService = *full;
        }
        // Without a snapshot the entry keeps its default availability, unknown.
        if (snapshot)
            entry.availability = fleetAvailabilityOf(*snapshot, truck.id);
        entries.append(std::move(entry));
    }
    return entries;
}

QString fleetMaintenanceSummary(const std::optional<QList<ServiceDueItem>>& items, Language language)
{
    // One item without its odometer data hides all the others, even an overdue one. The empty test
    // also protects the step below, where max_element would return the end iterator of an empty
    // list and must not be dereferenced.
    if (!items || items->isEmpty() || std::any_of(items->begin(), items->end(), itemNeedsMaintenanceData))
        return kNeedsData.pick(language);
    // The first of the most urgent: the levels count up from normal to overdue.
    const ServiceDueItem& item = *std::max_element(items->begin(), items->end(),
        [](const ServiceDueItem& a, const ServiceDueItem& b) { return int(a.level) < int(b.level); });
    // The label always comes first and the other pieces only when they apply: a km-based item due
    // at 45000.4 with no date gives the label, " · " and "45000 km".
    QStringList pieces{maintenanceTypeLabel(language, item.maintenanceType, item.customTypeName)};
    if (item.isKmBased)
        pieces.append(wholeNumber(item.dueKm) + QStringLiteral(" km"));
    if (item.dueDate)
        pieces.append(formatDateOrDash(*item.dueDate));
    return pieces.join(QStringLiteral(" · "));
}

// Missing make, model and year read "-", while a missing trailer, odometer or full-service reading
// gets the long dash. Column filters compare these texts exactly, so a changed placeholder no
// longer matches a filter value picked earlier.
QString fleetTableText(const FleetTableEntry& entry, QStringView column, Language language, const Instant& now)
{
    const Truck& truck = entry.truck;
    if (column == u"plateNumber")
        return truck.plateNumber;
    if (column == u"availability")
        return fleetAvailabilityLabel(entry.availability, language);
    if (column == u"next_maintenance")
        return fleetMaintenanceSummary(entry.maintenanceItems, language);
    if (column == u"vehicle_type")
        return typeText(truck, language);
    if (column == u"make")
        return truck.make.value_or(QStringLiteral("-"));
    if (column == u"model")
        return truck.model.value_or(QStringLiteral("-"));
    if (column == u"year")
        return truck.year ? QString::number(*truck.year) : QStringLiteral("-");
    if (column == u"operator")
        return truck.workerName ? *truck.workerName : TextPair{"Unassigned", "Неназначен"}.pick(language);
    if (column == u"trailer")
        return truck.trailerPlateNumber.value_or(kDash);
    if (column == u"odometer") {
        const std::optional<double> odometer = odometerOf(entry);
        return odometer ? wholeNumber(*odometer) : kDash;
    }
    if (column == u"gps_state")
        return gpsLinkStateOfRow(entry.row ? &*entry.row : nullptr, language, now);
    if (column == u"gps_last_sample")
        return formatGpsSampleTime(entry.row ? &*entry.row : nullptr);
    if (column == u"next_full_service_km")
        return entry.fullService ? wholeNumber(entry.fullService->dueKm) : kDash;
    if (column == u"next_full_service_date")
        return formatDateOrDash(entry.fullService ? entry.fullService->dueDate : std::nullopt);
    return {};
}

std::optional<FleetTableCell> fleetTableCell(const FleetTableEntry& entry, QStringView column, Language language)
{
    const Truck& truck = entry.truck;
    FleetTableCell cell;
    // Only trucks get the assignment button. A trailer returns no cell and so falls back to its
    // plain text.
    if (column == u"operator") {
        if (!isTruck(truck))
            return std::nullopt;
        cell.value = truck.workerName ? *truck.workerName : TextPair{"Unassigned", "Неназначени"}.pick(language);
        cell.assignButton = true;
    } else if (column == u"plateNumber") {
        cell.value = truck.plateNumber;
        cell.emphasised = true;
    } else if (column == u"vehicle_type") {
        cell.value = typeText(truck, language);
        cell.small = true;
    } else if (column == u"odometer") {
        const std::optional<double> odometer = odometerOf(entry);
        // The caption names the source by whether the GPS vehicle itself carries an odometer
        // reading, separately from the value above it.
        const bool live = entry.row && entry.row->gpsVehicle && entry.row->gpsVehicle->odometerKm;
        cell.value = odometer ? groupedNumber(*odometer) : kDash;
        cell.caption = (live ? TextPair{"Live GPS", "GPS на живо"} : TextPair{"Stored odometer", "Запазен километраж"}).pick(language);
    } else if (column == u"next_full_service_km") {
        cell.value = entry.fullService ? groupedNumber(entry.fullService->dueKm) : kDash;
        cell.caption = kDash;
        // The caption stays a dash unless there is both a full-service item and a current reading,
        // since a remaining distance means nothing without the odometer.
        if (entry.fullService && odometerOf(entry)) {
            // What is left against the odometer the maintenance rows were computed with.
            const double remaining = entry.fullService->remainingKm;
            // Exactly 0 still counts as left. At -250 the sign is dropped and the caption reads
            // "250 km overdue", marked as an error.
            if (remaining >= 0) {
                cell.caption = TextPair{"%1 km left", "Оставащи км: %1"}.pick(language).arg(groupedNumber(remaining));
            } else {
                cell.caption = TextPair{"%1 km overdue", "Просрочени км: %1"}.pick(language).arg(groupedNumber(-remaining));
                cell.captionIsError = true;
            }
        }
    } else {
        return std::nullopt;
    }
    return cell;
}

// Columns combine with "and", the texts within one column with "or". With year {"2019", "2020"}
// and vehicle_type {"Truck"}, a 2020 trailer fails on its type. An empty set restricts nothing,
// and textOf is not called for it, so unfiltered columns cost no text building.
bool fleetTableColumnFilterMatch(const QHash<QString, QSet<QString>>& filters,
    const std::function<QString(const QString& column)>& textOf)
{
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        if (!it.value().isEmpty() && !it.value().contains(textOf(it.key())))
            return false;
    }
    return true;
}

} // namespace quorvane
