#pragma once

// The fleet dashboard's "Current health": the vehicles that need attention now (full service
// overdue or due, documents expired or within their reminder window, trucks without an active
// saved GPS link), sorted most urgent first, whether the data behind an empty list is complete,
// and where each item opens the vehicle's page.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/ServiceDue.h"
#endif
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetEnums.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

struct FleetOperationsSnapshot;

// One thing a vehicle needs: the lower the rank, the more urgent (0 overdue or expired, 1 due or
// within the reminder window, 2 a missing GPS link).
struct FleetHealthItem {
    Truck vehicle;
    FleetAttentionKind kind = FleetAttentionKind::overdue;
    int rank = 0;
    std::optional<QDate> date;
    std::optional<double> remainingKm;
    std::optional<TruckDocument> document;
};

// By rank, then date (none counts as 1 January 9999), then plate number.
bool compareFleetAttentionItems(const FleetHealthItem& a, const FleetHealthItem& b);

// A source left as none has not loaded yet and adds nothing; the GPS items need the links.
QList<FleetHealthItem> buildFleetAttentionItems(const std::optional<QList<TruckDocument>>& documents,
    const std::optional<QSet<QString>>& linkedVehicleIds, const std::optional<QList<ServiceDueSummary>>& maintenance,
    const QList<Truck>& vehicles, QDate today);

// The items of `kind` (all when none) grouped by vehicle, groups in the order of their first item.
QList<QList<FleetHealthItem>> groupFleetAttentionItems(const QList<FleetHealthItem>& items,
    std::optional<FleetAttentionKind> kind);

// How many distinct vehicles have an item of `kind`.
int fleetAttentionVehicleCount(const QList<FleetHealthItem>& items, FleetAttentionKind kind);

QString fleetAttentionKindLabel(FleetAttentionKind kind, Language language);

// The vehicle page at the section that fits the item: history for full service, documents,
// overview for a GPS link.
QString fleetAttentionRoute(const FleetHealthItem& item);

// What the completeness of the health data is decided from: each source's last good value (none
// before its first), whether any is loading or failed now, and the operations snapshot.
struct FleetHealthSources {
    std::optional<QList<Truck>> vehicles;
    std::optional<QList<ServiceDueSummary>> maintenance;
    bool documentsLoaded = false;
    bool linksLoaded = false;
    bool anyLoadingOrFailed = false;
    const FleetOperationsSnapshot* snapshot = nullptr;
    bool snapshotSettled = false; // neither reloading nor failed
};

// Complete only when the snapshot is settled and knows every vehicle's availability, every
// maintenance row has a status and none is tracked by kilometres without a known mileage, and all
// four sources have loaded and none is loading or failed now.
bool isFleetHealthComplete(const FleetHealthSources& sources);

} // namespace quorvane
