/*
 * Links the vehicle, driver and customer texts of an import to stored records. Plates are first
 * looked up in an index, then handed to EntityMatcher, and a text that finds nothing comes back
 * without an id so that it is not lost. The index holds positions, so it must be built from the
 * very list passed along with it, and that list must not be reordered or shortened in between.
 * Customers face a stricter test: the same email or an exact name, otherwise none.
 */
#include "partners/api/ImportMatching.h"

#include "core/util/PlateNumbers.h"
#include "core/util/TextHelpers.h"
#include "partners/api/EntityMatcher.h"

namespace quorvane {

namespace {

template<typename Vehicle>
QHash<QString, qsizetype> indexByPlate(const QList<Vehicle>& vehicles)
{
    // The first vehicle with a plate keeps it: if positions 0 and 3 normalize to the same key, the
    // key maps to 0. Plates that normalize to nothing stay out, so an empty key finds no vehicle.
    QHash<QString, qsizetype> index;
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        const QString key = normalizePlateNumber(vehicles[i].plateNumber);
        if (!key.isEmpty() && !index.contains(key))
            index.insert(key, i);
    }
    return index;
}

} // namespace

QHash<QString, qsizetype> trucksByPlate(const QList<Truck>& trucks)
{
    return indexByPlate(trucks);
}

QHash<QString, qsizetype> trailersByPlate(const QList<TrailerCandidate>& trailers)
{
    return indexByPlate(trailers);
}

ResolvedVehicle resolveTruck(const std::optional<QString>& plate, const QList<Truck>& trucks, const QHash<QString, qsizetype>& byPlate)
{
    const std::optional<QString> read = trimToNull(plate);
    if (!read)
        return {};
    if (const auto it = byPlate.constFind(normalizePlateNumber(*read)); it != byPlate.cend())
        return {trucks[*it].id, trucks[*it].plateNumber};
    if (const std::optional<TruckMatch> match = EntityMatcher::matchTruck(*read, trucks))
        return {match->truck.id, match->truck.plateNumber};
    return {std::nullopt, read};
}

ResolvedVehicle resolveTrailer(const std::optional<QString>& plate, const QList<TrailerCandidate>& trailers,
    const QHash<QString, qsizetype>& byPlate)
{
    const std::optional<QString> read = trimToNull(plate);
    if (!read)
        return {};
    if (const auto it = byPlate.constFind(normalizePlateNumber(*read)); it != byPlate.cend())
        return {trailers[*it].id, trailers[*it].plateNumber};
    // The matcher takes VehicleRef entries, so the list is converted only once the index has
    // missed.
    QList<VehicleRef> refs;
    refs.reserve(trailers.size());
    for (const TrailerCandidate& trailer : trailers)
        refs.append(VehicleRef{trailer.id, trailer.plateNumber, trailer.vehicleType});
    if (const std::optional<TrailerMatch> match = EntityMatcher::matchTrailer(*read, refs))
        return {match->trailer.id, match->trailer.plateNumber};
    return {std::nullopt, read};
}

ResolvedDriver resolveDriver(const std::optional<QString>& name, const std::optional<QString>& phone, const QList<Worker>& drivers)
{
    const std::optional<QString> readName = trimToNull(name);
    const std::optional<QString> readPhone = trimToNull(phone);
    // A phone alone identifies nobody; it is passed back without an id.
    if (!readName)
        return {std::nullopt, std::nullopt, readPhone};
    const std::optional<DriverMatch> match = EntityMatcher::matchDriver(*readName, drivers);
    if (!match)
        return {std::nullopt, readName, readPhone};
    // The stored phone wins; the one read fills in only when the driver has none.
    const std::optional<QString> own = trimToNull(match->driver.phone);
    return {match->driver.id, match->driver.name, own ? own : readPhone};
}

std::optional<Customer> resolveCustomer(const QString& name, const std::optional<QString>& email, const QList<Customer>& customers)
{
    const QString readName = name.trimmed();
    if (readName.isEmpty())
        return std::nullopt;
    // An email hit settles it whatever the name says, and the first customer with that email is
    // taken.
    if (const std::optional<QString> readEmail = trimToNull(email))
        for (const Customer& customer : customers)
            if (customer.email.trimmed().compare(*readEmail, Qt::CaseInsensitive) == 0)
                return customer;
    // A merely similar name is not enough: the matcher's candidate counts only if its name matches
    // exactly.
    const std::optional<CompanyMatchResult> match = EntityMatcher::matchCustomer(readName, customers);
    if (match && isExactCustomerNameMatch(readName, *match))
        return match->customer;
    return std::nullopt;
}

} // namespace quorvane
