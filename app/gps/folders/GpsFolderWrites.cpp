/*
 * Turns folder changes into table requests and procedure calls on the backend. Most methods build
 * their JSON and await a single request; createFolder() first reads the company and the highest
 * sort order. Methods that get a row back return it as a GpsFolder, so the caller sees the stored
 * values. Nothing is caught here: a failed request reaches the awaiting caller, which decides what
 * to take back on screen. Parameters are taken by value because a coroutine keeps them in its
 * frame, where a reference could dangle after the first suspension.
 */
#include "gps/folders/GpsFolderWrites.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"
#include "domain/gps/GpsFolders.h"

namespace quorvane {

namespace {

const QString kFolders = QStringLiteral("gps_folders");

// Keeps the order of the vehicles, one object with both names for each.
Json refsJson(const QList<FolderVehicleRef>& vehicles)
{
    Json list = Json::array();
    for (const FolderVehicleRef& ref : vehicles)
        list.push_back(Json{{"vehicle_key", ref.vehicleKey.toStdString()}, {"truck_id", ref.vehicleId.toStdString()}});
    return list;
}

// No colour becomes an explicit JSON null, so an update clears the stored colour instead of
// leaving it as it was.
Json colorJson(const std::optional<QString>& color)
{
    return color ? Json(color->toStdString()) : Json();
}

QString nowUtc(Clock& clock)
{
    // With its zone: the column is a timestamptz.
    return clock.now().toIsoUtc();
}

// The highest sort order, -1 without folders.
QCoro::Task<qint64> readMaxSortOrder(BackendClient& client)
{
    // PostgreSQL puts nulls first in a descending order. Without nullsLast() a folder with no sort
    // order would be the one row returned and hide the real maximum.
    const Json rows = co_await client.from(kFolders)
                          .select(QStringLiteral("sort_order"))
                          .order(QStringLiteral("sort_order"), RestOrder::desc().nullsLast())
                          .limit(1)
                          .execute();
    if (!rows.is_array() || rows.empty() || !rows[0]["sort_order"].is_number())
        co_return -1;
    co_return rows[0]["sort_order"].get<qint64>();
}

} // namespace

QCoro::Task<GpsFolder> GpsFolderWrites::createFolder(QString name, std::optional<QString> color)
{
    // The writes end with the account; the client outlives them.
    BackendClient& client = m_client;
    // Stays null when no user is signed in, and the row is then sent with a null company_id.
    Json company;
    if (const std::optional<QString> userId = signedInUserId(client)) {
        const Json profile = co_await client.from(QStringLiteral("profiles"))
                                 .select(QStringLiteral("company_id"))
                                 .eq(QStringLiteral("id"), *userId)
                                 .single()
                                 .execute();
        company = profile["company_id"];
    }
    auto reading = readMaxSortOrder(client);
    // The new folder goes one past the highest: orders 0, 1 and 4 give 5, and no folders give -1 +
    // 1 = 0.
    const qint64 order = co_await std::move(reading) + 1;
    Json row{{"company_id", company}, {"name", name.toStdString()}, {"color", colorJson(color)}, {"sort_order", order},
        {"is_collapsed", false}};
    const Json saved = co_await client.from(kFolders).insert(std::move(row)).select(QStringLiteral("*")).single().execute();
    co_return records::fromJson<GpsFolder>(saved);
}

// Writes the whole record, position and collapsed flag included, so the caller must pass the
// folder as it now stands: an outdated copy would put its old values back.
QCoro::Task<GpsFolder> GpsFolderWrites::updateFolder(GpsFolder folder)
{
    // The clock and the client are both used before the await suspends; nothing of this object is
    // touched after it.
    Json values{{"name", folder.name.toStdString()}, {"color", colorJson(folder.color)}, {"sort_order", folder.sortOrder},
        {"is_collapsed", folder.isCollapsed}, {"updated_at", nowUtc(m_clock).toStdString()}};
    const Json saved = co_await m_client.from(kFolders)
                           .update(std::move(values))
                           .eq(QStringLiteral("id"), folder.id)
                           .select(QStringLiteral("*"))
                           .single()
                           .execute();
    co_return records::fromJson<GpsFolder>(saved);
}

// Sends the flag and the time alone, so a collapse cannot overwrite a name, colour or position
// changed elsewhere.
QCoro::Task<GpsFolder> GpsFolderWrites::setFolderCollapsed(QString folderId, bool collapsed)
{
    Json values{{"is_collapsed", collapsed}, {"updated_at", nowUtc(m_clock).toStdString()}};
    const Json saved = co_await m_client.from(kFolders)
                           .update(std::move(values))
                           .eq(QStringLiteral("id"), folderId)
                           .select(QStringLiteral("*"))
                           .single()
                           .execute();
    co_return records::fromJson<GpsFolder>(saved);
}

QCoro::Task<void> GpsFolderWrites::reorderFolders(QList<QString> ids)
{
    // The array's order carries the meaning: the first id is position 0. Starting from array()
    // also makes an empty list go out as [] and not as null.
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    Json arguments = Json::object();
    arguments["p_folder_ids"] = std::move(list);
    co_await m_client.rpc(QStringLiteral("reorder_gps_folders"), std::move(arguments)).execute();
}

QCoro::Task<void> GpsFolderWrites::deleteFolder(QString folderId)
{
    // The memberships go with the folder (their foreign key cascades) in this one statement.
    co_await m_client.from(kFolders).remove().eq(QStringLiteral("id"), folderId).execute();
}

QCoro::Task<void> GpsFolderWrites::moveVehiclesToFolder(QString folderId, QList<FolderVehicleRef> vehicles)
{
    // Ends before any request is made, so an empty move succeeds without reaching the backend.
    if (vehicles.isEmpty())
        co_return;
    Json arguments{{"p_vehicles", refsJson(vehicles)}, {"p_folder_id", folderId.toStdString()}};
    co_await m_client.rpc(QStringLiteral("move_gps_vehicles_to_folder"), std::move(arguments)).execute();
}

QCoro::Task<void> GpsFolderWrites::moveVehicleToFolder(QString folderId, FolderVehicleRef vehicle)
{
    // The vehicle's two names are separate arguments here, where the list procedure takes an array
    // of objects.
    Json arguments{{"p_vehicle_key", vehicle.vehicleKey.toStdString()}, {"p_truck_id", vehicle.vehicleId.toStdString()},
        {"p_folder_id", folderId.toStdString()}};
    co_await m_client.rpc(QStringLiteral("move_gps_vehicle_to_folder"), std::move(arguments)).execute();
}

// No folder is named: the vehicle's key and id are all the procedure gets to find the membership.
QCoro::Task<void> GpsFolderWrites::unassignVehicle(FolderVehicleRef vehicle)
{
    Json arguments{{"p_vehicle_key", vehicle.vehicleKey.toStdString()}, {"p_truck_id", vehicle.vehicleId.toStdString()}};
    co_await m_client.rpc(QStringLiteral("unassign_gps_vehicle"), std::move(arguments)).execute();
}

QCoro::Task<void> GpsFolderWrites::unassignVehicles(QList<FolderVehicleRef> vehicles)
{
    if (vehicles.isEmpty())
        co_return;
    Json arguments{{"p_vehicles", refsJson(vehicles)}};
    co_await m_client.rpc(QStringLiteral("unassign_gps_vehicles"), std::move(arguments)).execute();
}

} // namespace quorvane
