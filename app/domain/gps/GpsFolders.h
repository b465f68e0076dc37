#pragma once

#include "core/runtime/Json.h"
#include "domain/catalogue/GpsRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// A folder of the GPS screens with the vehicle keys placed in it, in placement order.
struct GpsFolderWithVehicles {
    QUORVANE_RECORD(GpsFolderWithVehicles,
        (GpsFolder) folder,
        (QList<QString>) vehicleKeys)
};

// Every folder in order with the keys of its assignments (the vehicle key, else the truck id);
// assignments of unknown folders are ignored.
QList<GpsFolderWithVehicles> groupFoldersWithVehicles(const QList<GpsFolder>& folders,
    const QList<TruckFolderAssignment>& assignments);

class GpsFoldersRepository {
public:
    explicit GpsFoldersRepository(BackendClient& client) : m_client(client) {}
    // The company's folders and assignments, each by sort order, grouped.
    QCoro::Task<QList<GpsFolderWithVehicles>> loadFoldersWithVehicles();
    // The folder a membership with the provider vehicle id `vehicleId` names; none when the
    // vehicle is in no folder.
    QCoro::Task<std::optional<QString>> fetchFolderIdOfVehicle(QString vehicleId);

private:
    BackendClient& m_client;
};

} // namespace quorvane
