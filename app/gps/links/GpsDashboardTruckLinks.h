#pragma once

// What the GPS dashboard runs before it stores a geofence for the vehicles chosen on the map: each
// chosen live vehicle gets its fleet truck (the one of its plate, else a new 40 t truck made from
// it) and exactly one active link to it, through the account's one link service.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/links/GpsTruckLinkService.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

class GpsDashboardTruckLinks {
public:
    explicit GpsDashboardTruckLinks(ProviderContainer& account) : m_account(account) {}

    // The id of the company's first truck (trailers never) whose plate, normalised, is the
    // vehicle's fleet plate; else of a 40 t truck made from the vehicle, after the trucks were read
    // again.
    QCoro::Task<QString> resolveFleetTruckForGpsVehicle(GpsVehicle vehicle);
    // Reads the company's trucks: the shared list takes them when they differ, and the fleet's
    // live list reads again.
    QCoro::Task<void> reloadFleetTrucks();
    // Links each (vehicle key, truck id) entry (see GpsTruckLinkService); after a run that linked
    // vehicles, the vehicle-to-truck map over the rows as the run left them, else none.
    QCoro::Task<std::optional<QHash<QString, QString>>> ensureTruckProviderLinks(std::optional<GpsLinkLivePicture> live,
        QList<QPair<QString, QString>> entries, Language language);
    // The chosen keys in order: those of live vehicles get the truck of `vehicleTrucks`, else their
    // resolved one, and are linked to it.
    QCoro::Task<std::optional<QHash<QString, QString>>> prepareTruckLinksForSelection(std::optional<GpsLinkLivePicture> live,
        QList<QString> selectedKeys, QHash<QString, QString> vehicleTrucks, Language language);

private:
    ProviderContainer& m_account;
};

} // namespace quorvane
