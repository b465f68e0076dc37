#pragma once

// The vehicle lists of the GPS dashboard's panels (which vehicles it shows at all is
// gps/live/GpsShownVehicles): the search of the vehicle panel, the folder membership of a live
// vehicle and the panel's sections (one per folder in the folders' order, then the vehicles in no
// folder), and the colour a folder is drawn in.

#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/gps/GpsFolders.h"
#include "gps/live/GpsShownVehicles.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

class GpsVehicleOrdering;

// Whether a folder member key names the vehicle: a key with "|" names the vehicle of that key, a
// bare key every vehicle with that provider vehicle id; an empty key names nothing.
bool gpsVehicleMatchesFolderKey(const GpsVehicle& vehicle, const QString& key);
bool gpsVehicleInFolder(const GpsVehicle& vehicle, const GpsFolderWithVehicles& group);

// The vehicles whose name, plate, model or account label contains the query, case aside; the
// query is lower-cased, not trimmed. An empty query keeps every vehicle.
QList<GpsVehicle> filterGpsVehiclesBySearch(const QList<GpsVehicle>& vehicles, const QString& query);

struct GpsFolderSection {
    GpsFolderWithVehicles group;
    QList<GpsVehicle> vehicles; // the listed members, in the panel's order
};

struct GpsFolderPanelSections {
    QList<GpsFolderSection> folders;
    QList<GpsVehicle> unassigned;
    // A search found nothing at all.
    bool nothingFound = false;
};

// The panel's sections for the live vehicles and the loaded folders: while searching only the
// folders with a vehicle that passed the search; a vehicle of two folders is listed in both.
GpsFolderPanelSections buildGpsFolderSections(const QList<GpsVehicle>& vehicles,
    const QList<GpsFolderWithVehicles>& groups, const QString& query, const GpsVehicleOrdering& ordering);

// Grey without a colour; else the text without "#" read as RRGGBB (opaque). Unreadable: grey.
QColor parseFolderColor(const std::optional<QString>& color);

// The compact layout's vehicle order, kept while the layout lives: a vehicle keeps the place it got
// when first seen; newcomers follow every known vehicle, among themselves by activity.
struct CompactVehicleOrder {
    QHash<QString, int> positions; // vehicle key -> place
    int next = 0;
};
QList<GpsVehicle> assignCompactVehicleOrder(QList<GpsVehicle> vehicles, CompactVehicleOrder& order);

// The compact Vehicles sheet's height as a share of the map area: it opens at 0.22, drags between
// 0.12 and 0.7 and snaps to 0.22, 0.45 or 0.7.
inline constexpr double kCompactSheetInitial = 0.22;
inline constexpr double kCompactSheetMin = 0.12;
inline constexpr double kCompactSheetMax = 0.7;
// Where a released sheet goes: a fling up (velocity below -250 px/s) to the next snap size above,
// a fling down (above 250) to the next below (else the minimum), otherwise the nearest snap size
// (the smaller on a tie).
double compactSheetSnapSize(double current, double velocity);

} // namespace quorvane
