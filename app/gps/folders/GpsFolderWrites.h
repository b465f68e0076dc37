#pragma once

// The writes of the company's GPS folders: folders created, renamed, recoloured, collapsed,
// reordered and deleted (the memberships go with the folder in the same statement), and vehicles
// moved between folders through the backend's move procedures. A vehicle is named by its key and
// its bare provider vehicle id (older memberships carry only the id); every write sends both.

#include "domain/catalogue/GpsRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

struct FolderVehicleRef {
    QString vehicleId; // the provider's vehicle id, sent as truck_id
    QString vehicleKey;
    friend bool operator==(const FolderVehicleRef&, const FolderVehicleRef&) = default;
};

class GpsFolderWrites {
public:
    GpsFolderWrites(BackendClient& client, Clock& clock) : m_client(client), m_clock(clock) {}

    // At the end of the folders; the company of the signed-in user's profile.
    QCoro::Task<GpsFolder> createFolder(QString name, std::optional<QString> color);
    QCoro::Task<GpsFolder> updateFolder(GpsFolder folder);
    QCoro::Task<GpsFolder> setFolderCollapsed(QString folderId, bool collapsed);
    // Position i of `ids` gets sort order i, all in one transaction: a refusal leaves every
    // folder where it was.
    QCoro::Task<void> reorderFolders(QList<QString> ids);
    QCoro::Task<void> deleteFolder(QString folderId);
    // Nothing is sent for an empty list.
    QCoro::Task<void> moveVehiclesToFolder(QString folderId, QList<FolderVehicleRef> vehicles);
    QCoro::Task<void> unassignVehicles(QList<FolderVehicleRef> vehicles);
    // One vehicle, through the backend's single-vehicle procedures.
    QCoro::Task<void> moveVehicleToFolder(QString folderId, FolderVehicleRef vehicle);
    QCoro::Task<void> unassignVehicle(FolderVehicleRef vehicle);

private:
    BackendClient& m_client;
    Clock& m_clock;
};

} // namespace quorvane
