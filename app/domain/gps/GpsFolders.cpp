/*
 * Reads GPS folders and truck assignments from two backend tables and joins them in memory by
 * folder id. The grouping step appends without sorting, so folders and keys come out in the order
 * the queries gave them.
 */
#include "domain/gps/GpsFolders.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"

namespace quorvane {

QList<GpsFolderWithVehicles> groupFoldersWithVehicles(const QList<GpsFolder>& folders,
    const QList<TruckFolderAssignment>& assignments)
{
    QHash<QString, QList<QString>> keysByFolder;
    // An assignment with truck T1 and key V9 adds V9, one without a key adds T1; duplicates are
    // kept.
    for (const TruckFolderAssignment& assignment : assignments)
        keysByFolder[assignment.folderId].append(assignment.vehicleKey.value_or(assignment.truckId));
    QList<GpsFolderWithVehicles> grouped;
    grouped.reserve(folders.size());
    // Driven by the folder list because the hash has no order. A folder without assignments gets
    // an empty key list.
    for (const GpsFolder& folder : folders)
        grouped.append(GpsFolderWithVehicles{.folder = folder, .vehicleKeys = keysByFolder.value(folder.id)});
    return grouped;
}

QCoro::Task<std::optional<QString>> GpsFoldersRepository::fetchFolderIdOfVehicle(QString vehicleId)
{
    const Json rows = co_await m_client.from(QStringLiteral("truck_folder_assignments"))
                          .select(QStringLiteral("folder_id"))
                          .eq(QStringLiteral("truck_id"), vehicleId)
                          .limit(1)
                          .execute();
    // An answer that is no array, an empty one and a null folder id all read as no folder. The
    // order of the checks keeps rows[0] from being reached on an empty array.
    if (!rows.is_array() || rows.empty() || !rows[0]["folder_id"].is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(rows[0]["folder_id"].get<std::string>());
}

QCoro::Task<QList<GpsFolderWithVehicles>> GpsFoldersRepository::loadFoldersWithVehicles()
{
    BackendClient& client = m_client;
    const Json folderRows = co_await client.from(QStringLiteral("gps_folders"))
                                .select(QStringLiteral("*"))
                                .order(QStringLiteral("sort_order"))
                                .execute();
    const Json assignmentRows = co_await client.from(QStringLiteral("truck_folder_assignments"))
                                    .select(QStringLiteral("*"))
                                    .order(QStringLiteral("sort_order"))
                                    .execute();
    const QList<GpsFolder> folders = records::listFromJson<GpsFolder>(folderRows);
    const QList<TruckFolderAssignment> assignments = records::listFromJson<TruckFolderAssignment>(assignmentRows);
    co_return groupFoldersWithVehicles(folders, assignments);
}

} // namespace quorvane
