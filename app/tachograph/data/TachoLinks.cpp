/*
 * Turns a downloaded tachograph identity into the texts a link starts from, narrows the worker and
 * truck lists to what was typed, and has the linked views read again afterwards. The suggestions
 * build on tachoHolderFullName, whose empty answer is what sends a new worker's name and the truck
 * texts to the card number. Apart from refreshTachoLinkViews, the functions hold no state and
 * leave their arguments unchanged.
 */
#include "tachograph/data/TachoLinks.h"

#include "core/runtime/ProviderContainer.h"
#include "domain/common/DomainRevisions.h"
#include "tachograph/api/TachoImportRecord.h"
#include "tachograph/live/TachoImportsLive.h"

namespace quorvane {

namespace {

// Only the text is lower-cased here, so the query must arrive lower-cased already; a missing text
// never matches.
bool containsQuery(const std::optional<QString>& text, const QString& query)
{
    return text && text->toLower().contains(query);
}

} // namespace

bool isTachoVehicleUnit(const TachoDriver& identity)
{
    // The prefix also catches an identity without an issuing authority, which compares as an empty
    // text.
    return identity.issuingAuthority.value_or(QString()) == u"Vehicle unit" || identity.cardNumber.startsWith(u"VU_");
}

QString tachoHolderFullName(const TachoDriver& identity)
{
    QStringList parts;
    for (const std::optional<QString>& part : {identity.firstName, identity.lastName}) {
        if (part && !part->trimmed().isEmpty())
            parts << part->trimmed();
    }
    return parts.join(u' ');
}

QString tachoNewWorkerName(const TachoDriver& identity, const QString& driverWord)
{
    const QString name = tachoHolderFullName(identity);
    return name.isEmpty() ? driverWord + u' ' + identity.cardNumber : name;
}

QString tachoWorkerSearchText(const TachoDriver& identity)
{
    return cleanTachoDisplayName(tachoHolderFullName(identity));
}

QString tachoTruckSearchText(const TachoDriver& identity)
{
    const QString name = tachoHolderFullName(identity);
    if (!name.isEmpty())
        return name;
    // Drops the three characters of the prefix: "VU_CA1234AB" becomes "CA1234AB".
    return identity.cardNumber.startsWith(u"VU_") ? identity.cardNumber.mid(3) : identity.cardNumber;
}

QString tachoNewTruckPlate(const TachoDriver& identity, const QList<TachoVehicleUsage>& usages)
{
    // Only the first usage is looked at: when its registration is blank, the search text is used
    // whatever the later usages hold.
    if (!usages.isEmpty() && !usages.first().vehicleRegistration.trimmed().isEmpty())
        return usages.first().vehicleRegistration.trimmed();
    return tachoTruckSearchText(identity).trimmed();
}

QString tachoTruckMakeModel(const Truck& truck)
{
    QStringList parts;
    for (const std::optional<QString>& part : {truck.make, truck.model}) {
        if (part && !part->trimmed().isEmpty())
            parts << part->trimmed();
    }
    return parts.join(u' ');
}

QList<Worker> filterTachoLinkWorkers(const QList<Worker>& workers, const QString& query)
{
    // A query of blanks trims to nothing and keeps the whole list; otherwise the matches stay in
    // the list's order.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return workers;
    QList<Worker> kept;
    for (const Worker& worker : workers) {
        if (worker.name.toLower().contains(q) || containsQuery(worker.jobTitle, q))
            kept.append(worker);
    }
    return kept;
}

QList<Truck> filterTachoLinkTrucks(const QList<Truck>& trucks, const QString& query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return trucks;
    QList<Truck> kept;
    for (const Truck& truck : trucks) {
        if (truck.plateNumber.toLower().contains(q) || containsQuery(truck.make, q) || containsQuery(truck.model, q))
            kept.append(truck);
    }
    return kept;
}

void refreshTachoLinkViews(ProviderContainer& account)
{
    bumpRevision(account, tachoLinkRevisionProvider);
    account.read(tachoImportsLiveProvider).refresh();
}

} // namespace quorvane
