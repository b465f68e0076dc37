/*
 * Turns maintenance rows, documents and saved GPS links into one ranked list of attention items,
 * each carrying its own copy of the vehicle. The builder matches sources to vehicles by id and
 * sorts with the comparison defined here; grouping and counting then work on that finished list,
 * so groups inherit its urgency order. The label and route functions translate an item for display
 * and navigation. The completeness check is separate: it reads the sources themselves, not the
 * items.
 */
#include "fleet/logic/FleetHealth.h"

#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetOperations.h"

#include <QHash>
#include <QUrl>

#include <algorithm>

namespace quorvane {

namespace {

// Stands in for a missing date, so undated items sort behind the dated ones of the same rank.
const QDate kNoDate(9999, 1, 1);

} // namespace

// A strict ordering for std::stable_sort: items equal in rank, date and plate compare false both
// ways and keep the order they were built in.
bool compareFleetAttentionItems(const FleetHealthItem& a, const FleetHealthItem& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    const QDate left = a.date.value_or(kNoDate);
    const QDate right = b.date.value_or(kNoDate);
    if (left != right)
        return left < right;
    return a.vehicle.plateNumber < b.vehicle.plateNumber;
}

QList<FleetHealthItem> buildFleetAttentionItems(const std::optional<QList<TruckDocument>>& documents,
    const std::optional<QSet<QString>>& linkedVehicleIds, const std::optional<QList<ServiceDueSummary>>& maintenance,
    const QList<Truck>& vehicles, QDate today)
{
    // Index by id for the two joins below. A row or document whose vehicle is not in the list is
    // skipped, and of two vehicles with the same id the later one is kept.
    QHash<QString, Truck> byId;
    for (const Truck& vehicle : vehicles)
        byId.insert(vehicle.id, vehicle);
    QList<FleetHealthItem> items;
    if (maintenance) {
        for (const ServiceDueSummary& row : *maintenance) {
            const auto vehicle = byId.constFind(row.truck.id);
            if (vehicle == byId.constEnd())
                continue;
            // One vehicle can yield several items, one for each status that is due or overdue;
            // other levels add nothing.
            for (const ServiceDueItem& status : row.items) {
                if (status.level != MaintenanceAlertLevel::overdue && status.level != MaintenanceAlertLevel::due)
                    continue;
                const bool overdue = status.level == MaintenanceAlertLevel::overdue;
                FleetHealthItem item;
                item.vehicle = *vehicle;
                item.kind = overdue ? FleetAttentionKind::overdue : FleetAttentionKind::due;
                item.rank = overdue ? 0 : 1;
                // May be absent, as for a status without a due date; such an item sorts last
                // within its rank.
                item.date = status.dueDate;
                item.remainingKm = status.remainingKm;
                items.append(std::move(item));
            }
        }
    }
    if (documents) {
        for (const TruckDocument& document : *documents) {
            const auto vehicle = byId.constFind(document.truckId);
            if (vehicle == byId.constEnd() || !document.isActive || !document.expirationDate)
                continue;
            // Negative once the date has passed. With today 1 June, an expiry on 10 June gives 9,
            // one on 1 June gives 0 and still ranks as due, and one on 31 May gives -1 and ranks
            // as expired.
            const qint64 days = today.daysTo(*document.expirationDate);
            // A reminder below one day falls back to 30 days. The window includes its last day:
            // with 30, a document 30 days away is listed and one 31 days away is not.
            const qint64 reminder = document.reminderDaysBefore < 1 ? 30 : document.reminderDaysBefore;
            if (days > reminder)
                continue;
            FleetHealthItem item;
            item.vehicle = *vehicle;
            item.kind = FleetAttentionKind::documents;
            item.rank = days < 0 ? 0 : 1;
            item.date = document.expirationDate;
            item.document = document;
            items.append(std::move(item));
        }
    }
    if (linkedVehicleIds) {
        // Only trucks are expected to have a link, so trailers are passed over. These items carry
        // no date and therefore end up ordered by plate.
        for (const Truck& vehicle : vehicles) {
            if (!isTruck(vehicle) || linkedVehicleIds->contains(vehicle.id))
                continue;
            FleetHealthItem item;
            item.vehicle = vehicle;
            item.kind = FleetAttentionKind::gps;
            item.rank = 2;
            items.append(std::move(item));
        }
    }
    std::stable_sort(items.begin(), items.end(), compareFleetAttentionItems);
    return items;
}

QList<QList<FleetHealthItem>> groupFleetAttentionItems(const QList<FleetHealthItem>& items,
    std::optional<FleetAttentionKind> kind)
{
    QList<QList<FleetHealthItem>> groups;
    // Maps a vehicle id to its position in groups. Positions stay valid because groups are only
    // ever appended, never removed or reordered.
    QHash<QString, qsizetype> groupOf;
    for (const FleetHealthItem& item : items) {
        if (kind && item.kind != *kind)
            continue;
        const auto found = groupOf.constFind(item.vehicle.id);
        if (found != groupOf.constEnd()) {
            groups[*found].append(item);
            continue;
        }
        // Must run before the append, while the size still equals the index the new group will
        // get.
        groupOf.insert(item.vehicle.id, groups.size());
        groups.append(QList<FleetHealthItem>{item});
    }
    return groups;
}

int fleetAttentionVehicleCount(const QList<FleetHealthItem>& items, FleetAttentionKind kind)
{
    // The set collapses repeated items: a truck with three expired documents counts once.
    QSet<QString> vehicles;
    for (const FleetHealthItem& item : items)
        if (item.kind == kind)
            vehicles.insert(item.vehicle.id);
    return int(vehicles.size());
}

QString fleetAttentionKindLabel(FleetAttentionKind kind, Language language)
{
    switch (kind) {
    case FleetAttentionKind::overdue:
        return TextPair{"Full Service overdue", "Просрочено пълно обслужване"}.pick(language);
    case FleetAttentionKind::due:
        return TextPair{"Full Service due", "Предстоящо пълно обслужване"}.pick(language);
    case FleetAttentionKind::documents:
        return TextPair{"Document issues", "Проблеми с документи"}.pick(language);
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumeration.
    case FleetAttentionKind::gps:
        break;
    }
    return TextPair{"Missing GPS links", "Липсващи GPS връзки"}.pick(language);
}

QString fleetAttentionRoute(const FleetHealthItem& item)
{
    QString section = QStringLiteral("overview");
    if (item.kind == FleetAttentionKind::overdue || item.kind == FleetAttentionKind::due)
        section = QStringLiteral("history");
    else if (item.kind == FleetAttentionKind::documents)
        section = QStringLiteral("documents");
    // The id is percent-encoded so that a slash or question mark in it cannot change the path or
    // start the query early.
    return QStringLiteral("/transport/fleet/trucks/") + QString::fromUtf8(QUrl::toPercentEncoding(item.vehicle.id))
        + QStringLiteral("?section=") + section;
}

bool isFleetHealthComplete(const FleetHealthSources& sources)
{
    if (!sources.snapshot || !sources.snapshotSettled || sources.anyLoadingOrFailed)
        return false;
    if (!sources.vehicles || !sources.maintenance || !sources.documentsLoaded || !sources.linksLoaded)
        return false;
    // A vehicle absent from the snapshot's map reads as unknown and makes the result incomplete,
    // just like one recorded as unknown.
    const QHash<QString, FleetAvailability> availability = sources.snapshot->availabilityByTruck();
    for (const Truck& vehicle : *sources.vehicles) {
        if (availability.value(vehicle.id, FleetAvailability::unknown) == FleetAvailability::unknown)
            return false;
    }
    for (const ServiceDueSummary& row : *sources.maintenance) {
        if (row.items.isEmpty())
            return false;
        for (const ServiceDueItem& status : row.items)
            if (status.isKmBased && !status.hasCurrentKm)
                return false;
    }
    return true;
}

} // namespace quorvane
