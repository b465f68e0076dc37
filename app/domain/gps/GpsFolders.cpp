#include "domain/gps/GpsFolders.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"

#include <cmath>

namespace quorvane {

namespace {
void prepare(Json& row, std::initializer_list<std::pair<const char*, Json>> defaults)
{
    for (const auto& [key, value] : defaults) {
        if (const auto it = row.find(key); it == row.end() || it->is_null())
            row[key] = value;
    }
    if (auto order = row.find("sort_order"); order != row.end() && order->is_number_float())
        *order = static_cast<std::int64_t>(std::trunc(order->get<double>()));
}
} // namespace

GpsFolder gpsFolderFromRow(const Json& row)
{
    Json copy = row;
    if (copy.is_object())
        prepare(copy, {{"sort_order", 0}, {"is_collapsed", false}});
    return records::fromJson<GpsFolder>(copy);
}

TruckFolderAssignment truckFolderAssignmentFromRow(const Json& row)
{
    Json copy = row;
    if (copy.is_object())
        prepare(copy, {{"sort_order", 0}});
    return records::fromJson<TruckFolderAssignment>(copy);
}

QList<GpsFolderWithVehicles> groupFoldersWithVehicles(const QList<GpsFolder>& folders,
    const QList<TruckFolderAssignment>& assignments)
{
    QHash<QString, QList<QString>> keysByFolder;
    for (const TruckFolderAssignment& assignment : assignments)
        keysByFolder[assignment.folderId].append(assignment.vehicleKey.value_or(assignment.truckId));
    QList<GpsFolderWithVehicles> grouped;
    grouped.reserve(folders.size());
    for (const GpsFolder& folder : folders)
        grouped.append(GpsFolderWithVehicles{.folder = folder, .vehicleKeys = keysByFolder.value(folder.id)});
    return grouped;
}

QCoro::Task<QList<GpsFolderWithVehicles>> GpsFoldersRepository::loadFoldersWithVehicles()
{
    const Json folderRows = co_await m_client.from(QStringLiteral("gps_folders"))
                                .select(QStringLiteral("*"))
                                .order(QStringLiteral("sort_order"))
                                .execute();
    const Json assignmentRows = co_await m_client.from(QStringLiteral("truck_folder_assignments"))
                                    .select(QStringLiteral("*"))
                                    .order(QStringLiteral("sort_order"))
                                    .execute();
    QList<GpsFolder> folders;
    for (const Json& row : folderRows)
        folders.append(gpsFolderFromRow(row));
    QList<TruckFolderAssignment> assignments;
    for (const Json& row : assignmentRows)
        assignments.append(truckFolderAssignmentFromRow(row));
    co_return groupFoldersWithVehicles(folders, assignments);
}

} // namespace quorvane
