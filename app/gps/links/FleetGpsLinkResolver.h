#pragma once

// Which live GPS vehicle is which fleet truck, from the lists callers already hold: an active link
// row always wins, a unique plate speaks only where no active link does. Pure and near-linear: the
// screens call it on every rebuild.

#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/links/GpsFleetLinkRecords.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The fleet truck one vehicle resolves to, and how it was found.
struct FleetTruckMatch {
    std::optional<Truck> truck;
    FleetGpsLinkSource source = FleetGpsLinkSource::unassigned;
};

// Local GPS account id -> id of its stored login: among the active logins of the account's
// provider, the one with the account's id, else the one with its trimmed lower-case username (of
// several copies of one login, the one canonicalGeofenceLogin names); left out when none remains.
QHash<QString, QString> mapGpsAccountsToBackendAccounts(const QList<GeofenceAccount>& logins,
    const QList<GpsAccount>& enabledAccounts);

// Stored login id -> the id of the copy that stands for it, for every login stored more than once
// (one provider, one username by gpsLoginKey); the standing copy itself is left out.
QHash<QString, QString> gpsLoginAliases(const QList<GeofenceAccount>& logins);

class FleetGpsLinkResolver {
public:
    // `loginAliases` (see gpsLoginAliases): a link naming any copy of a login counts for the copy
    // that stands for it, and so does a vehicle whose account maps to another copy.
    explicit FleetGpsLinkResolver(QHash<QString, QString> backendAccountIds = {}, QHash<QString, QString> loginAliases = {})
        : m_backendAccountIds(std::move(backendAccountIds))
        , m_loginAliases(std::move(loginAliases))
    {
    }

    const QHash<QString, QString>& backendAccountIds() const { return m_backendAccountIds; }

    // Vehicle key -> truck id for vehicles that active links tie to exactly one truck. An active link
    // points to the one vehicle key among the vehicles of its provider vehicle id (and provider,
    // when known) under its login; a legacy link without a login takes the one key of the provider
    // vehicle id.
    QHash<QString, QString> linkedTruckIdsByVehicleKey(const QList<GpsTruckProviderLink>& links,
        const QList<GpsVehicle>& vehicles) const;
    // The vehicle's truck among `trucks`: linked (persisted), else plate-matched (autoMatched),
    // else none (unassigned).
    FleetTruckMatch resolveFleetTruck(const QList<GpsVehicle>& vehicles, const QList<GpsTruckProviderLink>& links,
        const QList<Truck>& trucks, const GpsVehicle& vehicle) const;

    // Truck id -> the matched vehicle among `vehicles` (see GpsFleetMatcher), without copies.
    QHash<QString, const GpsVehicle*> matchedVehicles(const QList<GpsVehicle>& vehicles,
        const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks) const;
    // The dashboard's vehicle key -> fleet truck id: the trucks active links tie vehicles to, then,
    // for vehicles without one, the truck (of type truck among `trucks`, the first of a plate) the
    // plate matcher gives them.
    QHash<QString, QString> buildVehicleTruckMap(const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks,
        const QList<GpsVehicle>& vehicles) const;

private:
    struct VehicleIndex;
    QHash<QString, const GpsVehicle*> matchedVehicles(const VehicleIndex& index, const QList<GpsTruckProviderLink>& links,
        const QList<Truck>& trucks, const QHash<QString, QString>& linked) const;
    QString backendAccountIdOf(const GpsVehicle& vehicle) const;
    const QString& standingLogin(const QString& loginId) const;
    QHash<QString, QString> linkedTrucks(const QList<GpsTruckProviderLink>& links, const VehicleIndex& index) const;
    QHash<QString, QString> m_backendAccountIds;
    QHash<QString, QString> m_loginAliases;
};

// The plate matcher over the resolver's links.
class GpsFleetMatcher {
public:
    explicit GpsFleetMatcher(const FleetGpsLinkResolver& resolver) : m_resolver(resolver) {}

    // Truck id -> live vehicle: linked trucks get their linked vehicle; trucks without any active
    // link get the vehicle of their plate when exactly one not-linked vehicle carries it.
    QHash<QString, GpsVehicle> matchVehiclesToTrucks(const QList<GpsVehicle>& vehicles,
        const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks) const;

private:
    const FleetGpsLinkResolver& m_resolver;
};

} // namespace quorvane
