#pragma once

// What the inspector's catalogue panel and its vehicle systems panel show: entry labels, the
// "System" choices and the filtered list, the entry a tap on the model selects, the company
// entry form's assembly choices, the system a selection belongs to and the newest records of a
// system.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/FleetRecords.h"
#include "fleet/inspector/VehicleInspection.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// A built-in entry's name through the inspector's texts; a company entry's stored name.
QString catalogEntryLabel(Language language, const VehicleComponentCatalogEntry& entry);
// "Tyres & wheels" for wheels ... "Company catalog" for custom.
QString catalogGroupLabel(Language language, const QString& group);
// In the group order, the groups that at least one of `visible` carries.
QStringList catalogGroupChoices(const QList<VehicleComponentCatalogEntry>& visible);
// The entries of `group` ("all": every group) whose label, a blank and id, lower-cased, contain
// `search` (trimmed and lower-cased here).
QList<VehicleComponentCatalogEntry> filterCatalogEntries(const QList<VehicleComponentCatalogEntry>& visible,
    const QString& group, const QString& search, Language language);
// The part a tap on the model selects: of the built-in parts (no services, no company entries)
// that share a target with `targets`, tyre positions first, else in catalogue order.
std::optional<VehicleComponentCatalogEntry> entryForTappedTargets(const QList<VehicleComponentCatalogEntry>& visible,
    const QSet<QString>& targets);

struct ModelAssemblyChoice {
    QString label;
    // The single model target; empty for "Not shown on model".
    QString target;
};
// For a company entry of `vehicleKind` ("both", "truck", "trailer"): "Not shown on model", then
// each built-in part with one target (no tyre position) offered for that kind, each target once.
QList<ModelAssemblyChoice> modelAssemblyChoices(Language language, const QString& vehicleKind);

// The system of a selected entry's group: engine, driveline, brakes, tyres (wheels), else all.
VehicleServiceSystem serviceSystemOfGroup(const std::optional<QString>& group);
QList<VehicleServiceSystem> offeredServiceSystems(bool isTrailer);
QString serviceSystemDescription(Language language, VehicleServiceSystem system, bool isTrailer);
// The maintenance types of a system's records; none for all (every type).
QList<MaintenanceType> maintenanceTypesOfSystem(VehicleServiceSystem system);
inline constexpr qsizetype kNewestRecordsOfSystem = 4;
// The four newest records of the system's maintenance types (all: every type).
QList<MaintenanceRecord> newestRecordsOfSystem(const QList<MaintenanceRecord>& records, VehicleServiceSystem system);

// The record editor's type for a catalogue entry chosen in the inspector.
MaintenanceType maintenanceTypeOfCatalogEntry(const QString& entryId);

} // namespace quorvane
