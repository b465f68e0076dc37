/*
 * Builds the suggestions in passes: fleet trucks are indexed by normalised plate, live vehicles
 * are gathered into groups, groups with a linked vehicle are dropped, and each remaining group
 * looks for a truck. An exact plate is tried first, and the fuzzy matcher runs only when that
 * finds nothing, on a list narrowed beforehand by containment and edit distance. Everything is
 * computed from the arguments and no state outlives the call.
 */
#include "gps/links/GpsFleetSuggestions.h"

#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetRows.h"
#include "gps/links/FleetGpsLinkResolver.h"
#include "gps/planner/GpsTruckImport.h"
#include "partners/api/VehiclePlateMatching.h"

#include <algorithm>
#include <array>

namespace quorvane {

namespace {

// The registration trimmed with its leading dashes and blanks removed; none when that leaves
// nothing or "-".
std::optional<QString> offeredRegistration(const GpsVehicle& vehicle)
{
    // For example " - AB 123" is trimmed to "- AB 123", then the dash and the blank are skipped
    // and "AB 123" remains; "--" leaves nothing.
    QString text = vehicle.plate.trimmed();
    qsizetype start = 0;
    while (start < text.size() && (text[start] == u'-' || text[start].isSpace()))
        ++start;
    text = text.mid(start).trimmed();
    if (text.isEmpty() || text == QLatin1String("-"))
        return std::nullopt;
    return text;
}

// The plate field is searched before the name, and the first plate found wins. A vehicle with no
// plate in its plate field can still be grouped by one written in its name.
std::optional<QString> groupPlateOf(const GpsVehicle& vehicle)
{
    for (const QString& source : {vehicle.plate.trimmed(), vehicle.name.trimmed()}) {
        const QStringList plates = extractPlateNumbers(source);
        if (!plates.isEmpty())
            return plates.first();
    }
    return std::nullopt;
}

// Whether the edit distance of two texts is at most `limit` (a band of the distance table).
bool withinEditDistance(QStringView a, QStringView b, qsizetype limit)
{
    // The distance is never smaller than the difference in length, so this rejects many pairs
    // before any table work.
    if (std::abs(a.size() - b.size()) > limit)
        return false;
    // Plates are short: a text longer than this is compared by containment alone.
    constexpr qsizetype kLongest = 63;
    // The rows below are fixed arrays of kLongest + 1 cells; this check keeps the loops inside
    // them.
    const qsizetype n = b.size();
    if (n > kLongest || a.size() > kLongest)
        return false;
    std::array<qsizetype, kLongest + 1> previousRow{};
    std::array<qsizetype, kLongest + 1> currentRow{};
    qsizetype* previous = previousRow.data();
    qsizetype* current = currentRow.data();
    // Turning an empty prefix of a into the first j characters of b takes j insertions.
    for (qsizetype j = 0; j <= n; ++j)
        previous[j] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        qsizetype best = current[0];
        for (qsizetype j = 1; j <= n; ++j) {
            // The diagonal cell costs nothing when the characters agree. "AB123" against "AB128"
            // differs in the last step only and ends at 1.
            const qsizetype substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
            best = std::min(best, current[j]);
        }
        // Values never fall below the smallest of an earlier row, so once a whole row exceeds the
        // limit the result must too.
        if (best > limit)
            return false;
        std::swap(previous, current);
    }
    // The swap after each row leaves the last one filled in previous, not in current.
    return previous[n] <= limit;
}

// The trucks whose plate can reach the fuzzy score against `plate` (normalised): one plate
// contains the other (0.9), or their edit distance is within 15 % of the longer one. The
// matcher then scores only these, in list order.
QList<VehicleRef> reachableTrucks(const QString& plate, const QList<VehicleRef>& trucks, const QStringList& normalized)
{
    // normalized runs parallel to trucks: entry i is the normalised plate of truck i.
    QList<VehicleRef> reachable;
    for (qsizetype i = 0; i < trucks.size(); ++i) {
        const QString& other = normalized[i];
        // Every text contains the empty one, so without this a blank plate would reach all trucks.
        if (other.isEmpty() || plate.isEmpty())
            continue;
        // The cast cuts off the fraction: 7 characters give 1.05 and so 1 edit, 14 give 2.1 and so
        // 2, while 6 give 0.9 and so 0, leaving containment only. The tiny addend keeps a product
        // that rounding puts just under a whole number from losing an edit.
        const auto limit = qsizetype((1.0 - kFuzzyPlateMatchScore) * double(std::max(plate.size(), other.size())) + 1e-9);
        if (plate.contains(other) || other.contains(plate) || withinEditDistance(plate, other, limit))
            reachable.append(trucks[i]);
    }
    return reachable;
}

// vehicles and keys grow together: keys[i] is the key of vehicles[i]. A group is created with its
// first vehicle, so it is never empty.
struct Group {
    std::optional<QString> plate;
    QString id;
    QList<GpsVehicle> vehicles;
    QStringList keys;
};

} // namespace

QList<GpsFleetMatchSuggestion> buildGpsFleetMatchSuggestions(const QHash<QString, QString>& backendAccountIds,
    const QList<Truck>& trucks, const QList<GpsVehicle>& vehicles, const QList<GpsTruckProviderLink>& links)
{
    QHash<QString, Truck> trucksByPlate;
    QList<VehicleRef> truckRefs;
    QStringList normalizedRefs;
    QHash<QString, const Truck*> trucksById;
    for (const Truck& truck : trucks) {
        if (!isTruck(truck))
            continue;
        const QString plate = normalizePlateNumber(truck.plateNumber);
        // When two trucks normalise to the same plate, the later one takes the entry.
        trucksByPlate.insert(plate, truck);
        truckRefs.append(VehicleRef{truck.id, truck.plateNumber, truck.vehicleType});
        normalizedRefs.append(plate);
        // The pointers lead into the caller's list, which stays untouched during the call.
        trucksById.insert(truck.id, &truck);
    }
    const QHash<QString, QString> linked = FleetGpsLinkResolver(backendAccountIds).linkedTruckIdsByVehicleKey(links, vehicles);

    QList<Group> groups;
    QHash<QString, qsizetype> groupIndex;
    for (const GpsVehicle& vehicle : vehicles) {
        const QString key = vehicle.key();
        const std::optional<QString> plate = groupPlateOf(vehicle);
        // A vehicle without a plate gets a group by its own key; the prefix sets such ids apart
        // from plates.
        const QString id = plate ? *plate : QStringLiteral("vehicle:") + key;
        auto found = groupIndex.constFind(id);
        if (found == groupIndex.constEnd()) {
            // The size is taken before the append, so it is the index the new group gets. Indexes
            // stay valid when the list reallocates, which pointers would not.
            found = groupIndex.insert(id, groups.size());
            groups.append(Group{plate, id, {}, {}});
        }
        groups[*found].vehicles.append(vehicle);
        groups[*found].keys.append(key);
    }

    QList<GpsFleetMatchSuggestion> suggestions;
    for (const Group& group : groups) {
        // One linked vehicle settles the whole group: if two providers report the same plate and
        // one of them is linked, the other is not offered either.
        if (std::any_of(group.keys.cbegin(), group.keys.cend(), [&linked](const QString& key) { return linked.contains(key); }))
            continue;
        // The first vehicle with a real registration represents the group; if none has one, index
        // 0 stays.
        qsizetype chosen = 0;
        for (qsizetype i = 0; i < group.vehicles.size(); ++i) {
            const QString registration = group.vehicles[i].plate.trimmed();
            if (!registration.isEmpty() && registration != QLatin1String("-")) {
                chosen = i;
                break;
            }
        }
        GpsFleetMatchSuggestion suggestion;
        suggestion.groupId = group.id;
        suggestion.representative = group.vehicles[chosen];
        suggestion.representativeKey = group.keys[chosen];
        suggestion.vehicles = group.vehicles;
        for (const GpsVehicle& vehicle : group.vehicles) {
            const QString provider = gpsProviderDisplayName(vehicle.provider);
            const QString account = vehicle.accountLabel.value_or(QString()).trimmed();
            const QString label = provider + QStringLiteral(" • ") + (account.isEmpty() ? provider : account);
            if (!suggestion.sourceLabels.contains(label))
                suggestion.sourceLabels.append(label);
        }
        suggestion.fleetPlate = plateForGpsVehicle(suggestion.representative);
        suggestion.registration = offeredRegistration(suggestion.representative);
        if (group.plate) {
            // The lookup hits only if the extracted plate has the same form that
            // normalizePlateNumber gives the fleet plates.
            if (const auto exact = trucksByPlate.constFind(*group.plate); exact != trucksByPlate.constEnd()) {
                suggestion.truck = *exact;
                suggestion.type = GpsFleetMatchSuggestionType::exact;
            }
        }
        // The fuzzy search works from the representative's plate field, so a group whose plate
        // came from a name alone gets no fuzzy match.
        if (!suggestion.truck && suggestion.registration) {
            const QList<VehicleRef> reachable =
                reachableTrucks(normalizePlateNumber(*suggestion.registration), truckRefs, normalizedRefs);
            const std::optional<TrailerMatch> similar = EntityMatcher::matchTrailer(*suggestion.registration, reachable);
            if (similar && similar->score >= kFuzzyPlateMatchScore) {
                // The matcher's "trailer" is a truck here. The lookup cannot miss, as the
                // candidates come from truckRefs, whose ids were all entered in trucksById.
                suggestion.truck = *trucksById.value(similar->trailer.id);
                suggestion.type = GpsFleetMatchSuggestionType::fuzzy;
            }
        }
        suggestions.append(std::move(suggestion));
    }
    // Being stable, the sort leaves groups of equal type and plate in the order their first
    // vehicles appeared.
    std::stable_sort(suggestions.begin(), suggestions.end(), [](const GpsFleetMatchSuggestion& a, const GpsFleetMatchSuggestion& b) {
        if (a.type != b.type)
            return enumIndex(a.type) < enumIndex(b.type);
        return a.fleetPlate.toLower() < b.fleetPlate.toLower();
    });
    return suggestions;
}

} // namespace quorvane
