/*
 * Ties GPS vehicles to fleet trucks in two passes: first through active link rows, then by a plate
 * that a single remaining vehicle carries. The queries build a VehicleIndex over the caller's
 * vehicle list, turn the links into a map from vehicle key to truck id, and let matchedVehicles
 * add the plate matches. Login ids from links and from vehicles go through the same alias lookup,
 * so copies of one login compare equal. A link or plate that fits vehicles of different keys
 * yields no match.
 */
#include "gps/links/FleetGpsLinkResolver.h"

#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetRows.h"

#include <QSet>


namespace quorvane {

namespace {

// A vehicle that has not reported yet counts as 0, the epoch, so a record of the same vehicle with
// a later report wins over it.
qint64 lastUpdateMicros(const GpsVehicle& vehicle)
{
    return vehicle.lastReportAt ? vehicle.lastReportAt->toUtc().microsSinceEpoch() : 0;
}

} // namespace

// The vehicles with their keys and backend account ids worked out once, indexed by provider
// vehicle id.
struct FleetGpsLinkResolver::VehicleIndex {
    // Both references are borrowed: the index must not outlive the resolver or the list, and the
    // list must not change meanwhile, because the positions stored below are positions in
    // `vehicles`.
    const FleetGpsLinkResolver& resolver;
    const QList<GpsVehicle>& vehicles;
    QList<QString> keys;
    QList<QString> backendAccounts;
    QHash<QString, QList<qsizetype>> byProviderId;

    VehicleIndex(const FleetGpsLinkResolver& owner, const QList<GpsVehicle>& list) : resolver(owner), vehicles(list)
    {
        keys.reserve(list.size());
        backendAccounts.reserve(list.size());
        byProviderId.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            keys.append(list[i].key());
            // The order matters: first local account id to stored login id, then that login to the
            // copy standing for it. With g1 mapped to L2 and L2 an alias of L1, the entry is L1.
            backendAccounts.append(resolver.standingLogin(resolver.backendAccountIdOf(list[i])));
            byProviderId[list[i].id].append(i);
        }
    }

    // The index of the vehicle an active link points to; -1 for none.
    qsizetype vehicleOf(const GpsTruckProviderLink& link) const
    {
        if (!link.isActive)
            return -1;
        const auto candidates = byProviderId.constFind(link.vehicleId);
        if (candidates == byProviderId.constEnd())
            return -1;
        // Resolved the same way as `backendAccounts`, so a link naming one copy of a login still
        // meets a vehicle whose account maps to another copy.
        const QString& login = resolver.standingLogin(link.accountId);
        qsizetype newest = -1;
        for (const qsizetype i : *candidates) {
            if (link.provider && vehicles[i].provider != *link.provider)
                continue;
            // An empty login skips this test, so a link without one accepts vehicles of any
            // account.
            if (!login.isEmpty() && backendAccounts[i] != login)
                continue;
            // Two different keys passing the filters make the link ambiguous. Records sharing one
            // key are the same vehicle and do not.
            if (newest >= 0 && keys[i] != keys[newest])
                return -1;
            // Among records of one key the latest report wins; on equal times the earlier list
            // entry stays.
            if (newest < 0 || lastUpdateMicros(vehicles[i]) > lastUpdateMicros(vehicles[newest]))
                newest = i;
        }
        return newest;
    }
};

// Works account by account: narrow the logins to active ones of the same provider, try the id,
// then fall back to the username. Accounts without a login get no entry, and backendAccountIdOf
// then uses the local id itself.
QHash<QString, QString> mapGpsAccountsToBackendAccounts(const QList<GeofenceAccount>& logins,
    const QList<GpsAccount>& enabledAccounts)
{
    QHash<QString, QString> map;
    for (const GpsAccount& account : enabledAccounts) {
        QList<const GeofenceAccount*> candidates;
        for (const GeofenceAccount& login : logins) {
            if (login.isActive && login.provider == account.provider)
                candidates.append(&login);
        }
        QList<const GeofenceAccount*> sameId;
        for (const GeofenceAccount* login : candidates) {
            if (login->id == account.id)
                sameId.append(login);
        }
        // An id counts when exactly one candidate has it; with none or several, the username
        // decides.
        if (sameId.size() == 1) {
            map.insert(account.id, sameId.first()->id);
            continue;
        }
        QList<GeofenceAccount> active;
        for (const GeofenceAccount* login : candidates)
            active.append(*login);
        if (const std::optional<GeofenceAccount> login = canonicalGeofenceLogin(active, account.provider, account.username))
            map.insert(account.id, login->id);
    }
    return map;
}

QHash<QString, QString> gpsLoginAliases(const QList<GeofenceAccount>& logins)
{
    QHash<QString, QString> aliases;
    for (const GeofenceAccount& login : logins) {
        const std::optional<GeofenceAccount> standing = canonicalGeofenceLogin(logins, login.provider, login.username);
        // With copies L1 and L2 where L1 stands, the map holds L2 to L1 and nothing for L1, so one
        // lookup in standingLogin is enough.
        if (standing && standing->id != login.id)
            aliases.insert(login.id, standing->id);
    }
    return aliases;
}

// The result may refer to the argument itself, so a caller passing a temporary must copy the
// result within the same expression, as VehicleIndex does.
const QString& FleetGpsLinkResolver::standingLogin(const QString& loginId) const
{
    const auto alias = m_loginAliases.constFind(loginId);
    return alias == m_loginAliases.constEnd() ? loginId : *alias;
}

QString FleetGpsLinkResolver::backendAccountIdOf(const GpsVehicle& vehicle) const
{
    const QString local = vehicle.accountId.value_or(QString());
    return m_backendAccountIds.value(local, local);
}


QHash<QString, QString> FleetGpsLinkResolver::linkedTruckIdsByVehicleKey(const QList<GpsTruckProviderLink>& links,
    const QList<GpsVehicle>& vehicles) const
{
    // The temporary index lives until the call has returned, and the resulting map holds its own
    // strings.
    return linkedTrucks(links, VehicleIndex(*this, vehicles));
}

QHash<QString, QString> FleetGpsLinkResolver::linkedTrucks(const QList<GpsTruckProviderLink>& links, const VehicleIndex& index) const
{
    QHash<QString, QString> linked;
    QSet<QString> ambiguous;
    for (const GpsTruckProviderLink& link : links) {
        if (link.truckId.isEmpty())
            continue;
        const qsizetype vehicle = index.vehicleOf(link);
        if (vehicle < 0)
            continue;
        const QString& key = index.keys[vehicle];
        const auto found = linked.constFind(key);
        if (found == linked.constEnd())
            linked.insert(key, link.truckId);
        else if (*found != link.truckId)
            ambiguous.insert(key);
    }
    // Removed after the loop, not during it: for links K to T1, K to T2, K to T1, an early removal
    // would let the third link put K back.
    for (const QString& key : ambiguous)
        linked.remove(key);
    return linked;
}

FleetTruckMatch FleetGpsLinkResolver::resolveFleetTruck(const QList<GpsVehicle>& vehicles,
    const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks, const GpsVehicle& vehicle) const
{
    const QString key = vehicle.key();
    const QHash<QString, QString> linked = linkedTruckIdsByVehicleKey(links, vehicles);
    if (const auto truckId = linked.constFind(key); truckId != linked.constEnd()) {
        for (const Truck& truck : trucks) {
            if (truck.id == *truckId)
                return {truck, FleetGpsLinkSource::persisted};
        }
        // The vehicle is linked, but its truck is not in `trucks`. It is still reported as
        // persisted, without a truck, and no plate match is tried.
        return {std::nullopt, FleetGpsLinkSource::persisted};
    }
    const QHash<QString, GpsVehicle> matched = GpsFleetMatcher(*this).matchVehiclesToTrucks(vehicles, links, trucks);
    for (const Truck& truck : trucks) {
        const auto found = matched.constFind(truck.id);
        // Compared by key, since `matched` holds copies and `vehicle` may be another record of the
        // same vehicle.
        if (found != matched.constEnd() && found->key() == key)
            return {truck, FleetGpsLinkSource::autoMatched};
    }
    return {};
}

QHash<QString, GpsVehicle> GpsFleetMatcher::matchVehiclesToTrucks(const QList<GpsVehicle>& vehicles,
    const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks) const
{
    QHash<QString, GpsVehicle> matched;
    // These pointers lead into `vehicles`, so they are copied out before returning.
    const QHash<QString, const GpsVehicle*> found = m_resolver.matchedVehicles(vehicles, links, trucks);
    matched.reserve(found.size());
    for (auto it = found.constBegin(); it != found.constEnd(); ++it)
        matched.insert(it.key(), **it);
    return matched;
}

QHash<QString, const GpsVehicle*> FleetGpsLinkResolver::matchedVehicles(const QList<GpsVehicle>& vehicles,
    const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks) const
{
    const VehicleIndex index(*this, vehicles);
    // The index is local, yet the returned pointers stay valid after it, as they point into the
    // caller's list.
    return matchedVehicles(index, links, trucks, linkedTrucks(links, index));
}

// `linked` must come from linkedTrucks with this same index; otherwise its keys may be missing
// from `lastOfKey`, whose lookup would then give position 0.
QHash<QString, const GpsVehicle*> FleetGpsLinkResolver::matchedVehicles(const VehicleIndex& index,
    const QList<GpsTruckProviderLink>& links, const QList<Truck>& trucks, const QHash<QString, QString>& linked) const
{
    const QList<GpsVehicle>& vehicles = index.vehicles;
    QSet<QString> truckIds;
    truckIds.reserve(trucks.size());
    for (const Truck& truck : trucks)
        truckIds.insert(truck.id);
    // The last record of each key stands for it.
    QHash<QString, qsizetype> lastOfKey;
    lastOfKey.reserve(vehicles.size());
    for (qsizetype i = 0; i < vehicles.size(); ++i)
        lastOfKey.insert(index.keys[i], i);
    // Collected from the links rather than from `linked`, so a truck whose active link leads to no
    // vehicle is still kept out of plate matching.
    QSet<QString> linkedTruckIds;
    for (const GpsTruckProviderLink& link : links) {
        if (link.isActive && !link.truckId.isEmpty())
            linkedTruckIds.insert(link.truckId);
    }
    QHash<QString, const GpsVehicle*> matched;
    QSet<QString> usedKeys;
    for (auto it = linked.constBegin(); it != linked.constEnd(); ++it) {
        if (!truckIds.contains(*it))
            continue;
        matched.insert(*it, &vehicles[lastOfKey.value(it.key())]);
        usedKeys.insert(it.key());
    }
    // Plates that exactly one of the vehicles left carries, in list order.
    QHash<QString, qsizetype> byPlate;
    QSet<QString> ambiguous;
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        // Earlier records of a key are passed over; otherwise two records of one vehicle would
        // make its own plate look ambiguous.
        if (lastOfKey.value(index.keys[i]) != i || usedKeys.contains(index.keys[i]))
            continue;
        const QString plate = normalizePlateNumber(vehicles[i].plate);
        if (plate.isEmpty())
            continue;
        if (byPlate.contains(plate))
            ambiguous.insert(plate);
        else
            byPlate.insert(plate, i);
    }
    for (const QString& plate : ambiguous)
        byPlate.remove(plate);
    for (const Truck& truck : trucks) {
        if (linkedTruckIds.contains(truck.id))
            continue;
        // A truck without a plate finds nothing here, because empty plates are not put into
        // `byPlate`.
        const auto found = byPlate.constFind(normalizePlateNumber(truck.plateNumber));
        if (found != byPlate.constEnd())
            matched.insert(truck.id, &vehicles[*found]);
    }
    return matched;
}

QHash<QString, QString> FleetGpsLinkResolver::buildVehicleTruckMap(const QList<GpsTruckProviderLink>& links,
    const QList<Truck>& trucks, const QList<GpsVehicle>& vehicles) const
{
    const VehicleIndex index(*this, vehicles);
    // Links may name any kind of fleet row, so they are taken before the list is narrowed to
    // trucks; the later inserts do not replace them.
    QHash<QString, QString> map = linkedTrucks(links, index);
    QList<Truck> onlyTrucks;
    onlyTrucks.reserve(trucks.size());
    for (const Truck& truck : trucks)
        if (isTruck(truck))
            onlyTrucks.append(truck);
    const QHash<QString, const GpsVehicle*> matched = matchedVehicles(index, links, onlyTrucks, map);
    // In the trucks' order: of two trucks of one plate, the first.
    for (const Truck& truck : std::as_const(onlyTrucks))
        if (const auto vehicle = matched.constFind(truck.id); vehicle != matched.constEnd())
            if (const QString key = (*vehicle)->key(); !map.contains(key))
                map.insert(key, truck.id);
    return map;
}

} // namespace quorvane
