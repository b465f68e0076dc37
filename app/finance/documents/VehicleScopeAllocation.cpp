/*
 * Works out how much of a finance document falls to one vehicle, and prepares the trips and the
 * index that a report over many vehicles needs. The report source first reads the trips named by
 * the documents into a shared map, then ties the documents to truck ids and plates; candidates
 * narrows a list from that index, and computeDocumentAmountsInScope computes the amounts. The
 * lookup keeps the map alive and adds trips it has to fetch later. A vehicle is recognised by
 * truck id or by normalized plate.
 */
#include "finance/api/VehicleScopeAllocation.h"

#include "core/util/CurrencyConversion.h"
#include "core/util/PlateNumbers.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Linked ids come before those of the lines, trimmed and without repeats: linked "A" with lines "
// A " and "B" gives A, B.
QStringList linkedTripIdsOf(const FinanceAnalyticsDocument& document)
{
    QStringList ids;
    const auto add = [&ids](const QString& id) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty() && !ids.contains(trimmed))
            ids.append(trimmed);
    };
    for (const QString& id : document.linkedTripIds)
        add(id);
    for (const InvoiceLineItem& line : document.items)
        add(line.tripId.value_or(QString()));
    return ids;
}

// A set, so that a plate written twice on a line counts once; its size is the divisor when the
// line is shared among its plates.
QSet<QString> linePlates(const InvoiceLineItem& line)
{
    QSet<QString> plates;
    for (const QString& plate : extractPlatesWithFallback(line.description, line.vehicle))
        plates.insert(normalizePlateNumber(plate));
    // Text that normalizes to nothing would otherwise enlarge that divisor.
    plates.remove(QString());
    return plates;
}

} // namespace

// The plate of the line's trip comes first; the line's text is read when there is no trip id, no
// lookup, no such trip or no plate on it. The result has at least one entry, because the
// unassigned key fills an empty list, and callers compare against that key.
QCoro::Task<QStringList> resolveLinePlatesByTripOrText(InvoiceLineItem line, ScopeTripLookup lookup)
{
    if (const QString tripId = line.tripId.value_or(QString()).trimmed(); !tripId.isEmpty() && lookup) {
        QCoro::Task<std::optional<Trip>> finding = lookup(tripId);
        const std::optional<Trip> trip = co_await std::move(finding);
        if (trip)
            if (const QString plate = normalizePlateNumber(trip->truckPlateNumber); !plate.isEmpty())
                co_return QStringList{plate};
    }
    // Repeats are left out since callers split an amount evenly over the list, and a repeated
    // plate would draw two parts.
    QStringList plates;
    for (const QString& found : extractPlatesWithFallback(line.description, line.vehicle)) {
        const QString plate = normalizePlateNumber(found);
        if (!plate.isEmpty() && !plates.contains(plate))
            plates.append(plate);
    }
    if (plates.isEmpty())
        plates.append(QString::fromLatin1(kUnassignedVehicleKey));
    co_return plates;
}

// Gives the part of amount that falls to the vehicle, weighting trips by revenue. With 100 to
// share and revenues of 300 in scope and 100 outside it, the result is 100 * 300 / 400 = 75. The
// lookup must be callable, as it is used without a test.
QCoro::Task<double> tripRevenueShareInScope(QString currency, ScopeTripLookup lookup, ScopeTripRevenue revenue,
    QString truckId, QString scopePlate, QList<QString> tripIds, double amount)
{
    QList<Trip> kept;
    QSet<QString> seen;
    for (const QString& raw : tripIds) {
        const QString id = raw.trimmed();
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.insert(id);
        auto finding = lookup(id);
        const std::optional<Trip> trip = co_await std::move(finding);
        // A trip with neither a truck id nor a plate cannot be tied to a vehicle, so it is left
        // out of the total and the other trips share the full amount.
        if (trip && (!trip->truckId.value_or(QString()).isEmpty() || !normalizePlateNumber(trip->truckPlateNumber).isEmpty()))
            kept.append(*trip);
    }
    if (kept.isEmpty())
        co_return 0.0;
    // When no trip has positive revenue, or there is no revenue function, trips weigh the same:
    // one of two in scope gets half. A true result also proves that revenue can be called in the
    // loop below.
    const bool weighted = std::any_of(kept.begin(), kept.end(),
        [&](const Trip& trip) { return revenue && revenue(trip, currency) > 0; });
    double total = 0;
    double inScope = 0;
    for (const Trip& trip : kept) {
        const double weight = weighted ? revenue(trip, currency) : 1.0;
        // Written as a negation so that a NaN weight is skipped along with zero and negative ones.
        if (!(weight > 0))
            continue;
        total += weight;
        if (tripMatchesVehicleScope(truckId, scopePlate, trip))
            inScope += weight;
    }
    co_return total > 0 && inScope > 0 ? amount * inScope / total : 0.0;
}

// An equal truck id is enough by itself. Otherwise the normalized plates must be equal and not
// empty, so two missing plates do not make a match.
bool tripMatchesVehicleScope(const QString& truckId, const QString& plate, const Trip& trip)
{
    if (!truckId.isEmpty() && trip.truckId.value_or(QString()) == truckId)
        return true;
    const QString scopePlate = normalizePlateNumber(plate);
    const QString tripPlate = normalizePlateNumber(trip.truckPlateNumber);
    return !tripPlate.isEmpty() && !scopePlate.isEmpty() && tripPlate == scopePlate;
}

double convertDocumentAmount(const FinanceAnalyticsDocument& document, double amount, const QString& currency)
{
    return convertCurrency(document.currency, currency, amount, document.exchangeRates);
}

// Fills known with the trips the documents name and returns a lookup over it. A map passed in is
// extended in place, and ids it already holds are not requested again. Without fetchMany nothing
// is read here, and the lookup fetches trips one by one on demand.
QCoro::Task<ScopeTripLookup> buildTripLookup(std::shared_ptr<QHash<QString, std::optional<Trip>>> known,
    QList<FinanceAnalyticsDocument> documents, std::function<QCoro::Task<QList<Trip>>(QList<QString>)> fetchMany,
    std::function<QCoro::Task<std::optional<Trip>>(QString)> fetchOne)
{
    if (!known)
        known = std::make_shared<QHash<QString, std::optional<Trip>>>();
    QList<QString> missing;
    // Ids are already unique within a document; this set removes repeats across documents.
    QSet<QString> asked;
    for (const FinanceAnalyticsDocument& document : documents) {
        for (const QString& id : linkedTripIdsOf(document))
            if (!known->contains(id) && !asked.contains(id)) {
                asked.insert(id);
                missing.append(id);
            }
    }
    if (!missing.isEmpty() && fetchMany) {
        auto fetching = fetchMany(missing);
        const QList<Trip> found = co_await std::move(fetching);
        // The requested ids are first marked as absent and then overwritten by the trips that came
        // back. An id without an answer thus stays recorded as absent and is not fetched again;
        // the reverse order would wipe out the found trips.
        for (const QString& id : missing)
            known->insert(id, std::nullopt);
        for (const Trip& trip : found)
            known->insert(trip.id, trip);
    }
    // The map is captured by shared pointer, so copies of the lookup see the same trips. The
    // captures live in the lambda object and not in the coroutine's frame, so the lookup must
    // outlive a task it has returned.
    co_return ScopeTripLookup([known, fetchOne](QString id) -> QCoro::Task<std::optional<Trip>> {
        const QString key = id.trimmed();
        // A stored empty optional is an answer too: the trip is known not to exist.
        if (const auto it = known->constFind(key); it != known->constEnd())
            co_return *it;
        std::optional<Trip> trip;
        if (fetchOne) {
            auto fetching = fetchOne(key);
            trip = co_await std::move(fetching);
        }
        // Absence is remembered as well. If the fetch throws, this line is not reached and the
        // next call tries again.
        known->insert(key, trip);
        co_return trip;
    });
}

// Without a truck id the whole document is returned, even when a plate is given. With one, the
// amounts come either from the matching lines one by one or from the net in scope as a fraction of
// the subtotal. Categories are filled on the line-by-line route alone.
QCoro::Task<VehicleScopedAmounts> computeDocumentAmountsInScope(QString currency, FinanceAnalyticsDocument document,
    ScopeTripLookup lookup, ScopeTripRevenue revenue, std::optional<QString> truckId, std::optional<QString> plate)
{
    VehicleScopedAmounts amounts;
    const QString truck = truckId.value_or(QString()).trimmed();
    if (truck.isEmpty()) {
        amounts.net = convertDocumentAmount(document, document.subtotal, currency);
        amounts.vat = convertDocumentAmount(document, document.tax, currency);
        amounts.gross = convertDocumentAmount(document, document.total, currency);
        co_return amounts;
    }
    const QString scopePlate = normalizePlateNumber(plate.value_or(QString()));
    const bool lineByLine = needsLineAllocation(document);
    // The answer has three states: empty when the line names no trip, false when its trip is
    // unknown or belongs to another vehicle, true when it is in scope. The second route below
    // treats empty and false differently.
    const auto tripOfLineInScope = [&](const InvoiceLineItem& line) -> QCoro::Task<std::optional<bool>> {
        const QString id = line.tripId.value_or(QString()).trimmed();
        if (id.isEmpty())
            co_return std::nullopt;
        auto finding = lookup(id);
        const std::optional<Trip> trip = co_await std::move(finding);
        co_return trip.has_value() && tripMatchesVehicleScope(truck, scopePlate, *trip);
    };

    if (lineByLine) {
        // The document's tax and gross laid over its lines, so that a total beyond net + VAT is
        // shared with the lines rather than lost.
        const QList<double> lineTaxes = lineTaxAmounts(document);
        // Both lists are read by the line's place, so they must hold a value for each item.
        const QList<double> lineGross = lineAmounts(document);
        double net = 0;
        double vat = 0;
        for (qsizetype at = 0; at < document.items.size(); ++at) {
            const InvoiceLineItem& line = document.items[at];
            auto checking = tripOfLineInScope(line);
            const std::optional<bool> onTrip = co_await std::move(checking);
            const bool tripMatch = onTrip.value_or(false);
            const QSet<QString> plates = linePlates(line);
            const bool plateMatch = !scopePlate.isEmpty() && plates.contains(scopePlate);
            if (!tripMatch && !plateMatch)
                continue;
            // A trip match takes the whole line, while a plate match takes one part per plate: a
            // line of 120 naming three plates gives 40. A plate match implies at least one plate,
            // so the division is never by zero.
            const double share = tripMatch ? 1.0 : 1.0 / double(plates.size());
            net += line.netAmount() * share;
            vat += lineTaxes[at] * share;
            QString label = line.itemType.value_or(QString()).trimmed();
            // A line without a type is filed under a label chosen by the document's payment side.
            if (label.isEmpty())
                label = effectivePaymentType(document) == PaymentType::debit ? u"Income"_s : u"Expense"_s;
            amounts.byCategory[label] += convertCurrency(document.currency, currency, lineGross[at] * share,
                document.exchangeRates);
        }
        amounts.net = convertDocumentAmount(document, net, currency);
        amounts.vat = convertDocumentAmount(document, vat, currency);
        // Summing the converted categories, rather than converting a separate sum, makes the
        // breakdown add up to the gross.
        for (const double gross : std::as_const(amounts.byCategory))
            amounts.gross += gross;
        co_return amounts;
    }

    // These sums are net and in the document's currency; conversion comes at the end.
    double inScope = 0;
    double linesTotal = 0;
    double unattributed = 0;
    for (const InvoiceLineItem& line : document.items) {
        const double lineNet = line.netAmount();
        if (lineNet == 0)
            continue;
        linesTotal += lineNet;
        auto checking = tripOfLineInScope(line);
        const std::optional<bool> onTrip = co_await std::move(checking);
        // A line that names a trip is settled by that trip alone: neither its text nor the linked
        // trips are consulted.
        if (onTrip) {
            if (*onTrip)
                inScope += lineNet;
        } else if (!scopePlate.isEmpty() && linePlates(line).contains(scopePlate)) {
            inScope += lineNet;
        } else {
            unattributed += lineNet;
        }
    }
    // With a subtotal of 100 and lines adding up to 80, another 20 belongs to no line and joins
    // the part to be shared. Lines beyond the subtotal do not reduce it.
    unattributed += std::max(0.0, document.subtotal - linesTotal);
    // Without linked trips the unattributed part falls to no vehicle.
    if (unattributed != 0 && !document.linkedTripIds.isEmpty()) {
        auto sharing = tripRevenueShareInScope(currency, lookup, revenue, truck, scopePlate, document.linkedTripIds, unattributed);
        inScope += co_await std::move(sharing);
    }
    // Never more than the document, never below nothing.
    double allocated = 0;
    // std::clamp needs its lower bound first, so a negative subtotal swaps the bounds: -130 in
    // scope of -100 becomes -100.
    if (inScope != 0 && document.subtotal != 0)
        allocated = document.subtotal > 0 ? std::clamp(inScope, 0.0, document.subtotal) : std::clamp(inScope, document.subtotal, 0.0);
    // Tax and total follow the net: 40 of a subtotal of 100 takes 0.4 of both. A subtotal of 0
    // leaves the amounts at 0.
    const double part = document.subtotal == 0 ? 0 : allocated / document.subtotal;
    amounts.net = convertDocumentAmount(document, allocated, currency);
    amounts.vat = convertDocumentAmount(document, document.tax * part, currency);
    amounts.gross = convertDocumentAmount(document, document.total * part, currency);
    co_return amounts;
}

namespace {

// A report's lookup with the documents it was built for tied to trucks and plates: by the work
// orders of each document and of its lines, and by the plates named on lines without a work order.
// Documents are named by their place in the list the index was built for (a report over that very
// list picks its candidates by place, without a key per document), and by their keys for any other
// list.
struct IndexedTripLookup {
    ScopeTripLookup lookup;
    // This copy shares its data with the list it was made from, which is how candidates recognises
    // that list; it also keeps the places below valid.
    QList<FinanceAnalyticsDocument> documents;
    QHash<QString, QList<qsizetype>> placesByTruckId;
    QHash<QString, QList<qsizetype>> placesByPlate;
};

// Reads trips from the map and fetches none, so it has to run after the batch has filled the map.
// Trips not found there add no entry.
IndexedTripLookup indexDocuments(ScopeTripLookup lookup, const QHash<QString, std::optional<Trip>>& trips,
    const QList<FinanceAnalyticsDocument>& documents)
{
    IndexedTripLookup indexed{std::move(lookup), documents, {}, {}};
    // A document's place is listed once under each truck and plate, however many of its lines name them.
    const auto add = [](QList<qsizetype>& places, qsizetype place) {
        // Documents are visited in rising order of place, so comparing with the last entry is
        // enough to spot a repeat.
        if (places.isEmpty() || places.constLast() != place)
            places.append(place);
    };
    for (qsizetype place = 0; place < documents.size(); ++place) {
        const FinanceAnalyticsDocument& document = documents[place];
        const auto addTrip = [&](const QString& raw) {
            const auto found = trips.constFind(raw.trimmed());
            if (found == trips.constEnd() || !found->has_value())
                return;
            const Trip* trip = &found->value();
            if (const QString truck = trip->truckId.value_or(QString()); !truck.isEmpty())
                add(indexed.placesByTruckId[truck], place);
            if (const QString plate = normalizePlateNumber(trip->truckPlateNumber); !plate.isEmpty())
                add(indexed.placesByPlate[plate], place);
        };
        for (const QString& id : document.linkedTripIds)
            addTrip(id);
        for (const InvoiceLineItem& line : document.items) {
            if (const QString tripId = line.tripId.value_or(QString()).trimmed(); !tripId.isEmpty()) {
                addTrip(tripId);
                continue;
            }
            for (const QString& plate : linePlates(line))
                add(indexed.placesByPlate[plate], place);
        }
    }
    return indexed;
}

// Holds just the currency and the callbacks. What belongs to one report lives in the lookup handed
// to the caller, so one source can serve several reports.
class AllocatingVehicleReportSource final : public VehicleReportSource {
public:
    AllocatingVehicleReportSource(QString currency, std::function<QCoro::Task<QList<Trip>>(QList<QString>)> fetchMany,
        std::function<QCoro::Task<std::optional<Trip>>(QString)> fetchOne, ScopeTripRevenue revenue)
        : m_currency(std::move(currency)), m_fetchMany(std::move(fetchMany)), m_fetchOne(std::move(fetchOne)),
          m_revenue(std::move(revenue))
    {
    }

    QCoro::Task<QString> reportingCurrency() override { co_return m_currency; }

    // Every work order the documents name is read in one batch, then the documents are tied to
    // their trucks and plates once for all the report's vehicles.
    QCoro::Task<TripLookup> tripLookup(QList<FinanceAnalyticsDocument> documents) override
    {
        // The map is kept here too, because the index is built from it once the batch is in.
        auto known = std::make_shared<QHash<QString, std::optional<Trip>>>();
        auto building = buildTripLookup(known, documents, m_fetchMany, m_fetchOne);
        ScopeTripLookup lookup = co_await std::move(building);
        // The caller sees an untyped pointer. The methods below cast it back to IndexedTripLookup,
        // so they may be given only lookups made here.
        co_return std::static_pointer_cast<void>(
            std::make_shared<IndexedTripLookup>(indexDocuments(std::move(lookup), *known, documents)));
    }

    // Narrows the list to documents the index ties to the truck or its plate; the actual share is
    // computed later. Without a lookup or a truck id there is nothing to narrow by and the list
    // returns as it came.
    QList<FinanceAnalyticsDocument> candidates(const TripLookup& lookup, const QList<FinanceAnalyticsDocument>& documents,
        const QString& truckId, const std::optional<QString>& plate) override
    {
        if (!lookup || truckId.trimmed().isEmpty())
            return documents;
        const auto& indexed = *std::static_pointer_cast<IndexedTripLookup>(lookup);
        QList<qsizetype> places = indexed.placesByTruckId.value(truckId.trimmed());
        if (const QString scopePlate = normalizePlateNumber(plate.value_or(QString())); !scopePlate.isEmpty())
            places += indexed.placesByPlate.value(scopePlate);
        // A document can be found under both the truck id and the plate. Sorting makes such
        // repeats adjacent for std::unique and restores the list order.
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        QList<FinanceAnalyticsDocument> kept;
        // Shared data means the same documents in the same places, so the places can be used
        // directly. A list with equal contents but its own data takes the slower way by key.
        if (documents.isSharedWith(indexed.documents)) {
            kept.reserve(places.size());
            for (const qsizetype place : std::as_const(places))
                kept.append(documents[place]);
            return kept;
        }
        QSet<QString> keys;
        for (const qsizetype place : std::as_const(places))
            keys.insert(documentKey(indexed.documents[place]));
        for (const FinanceAnalyticsDocument& document : documents) {
            if (keys.contains(documentKey(document)))
                kept.append(document);
        }
        return kept;
    }

    QCoro::Task<VehicleScopedAmounts> amountsInScope(QString currency, FinanceAnalyticsDocument document,
        TripLookup lookup, QString truckId, std::optional<QString> plate) override
    {
        // The computation calls its lookup untested, so a missing one is replaced by a lookup that
        // knows no trip.
        ScopeTripLookup trips = lookup ? std::static_pointer_cast<IndexedTripLookup>(lookup)->lookup
                                       : ScopeTripLookup([](QString) -> QCoro::Task<std::optional<Trip>> { co_return std::nullopt; });
        auto computing = computeDocumentAmountsInScope(std::move(currency), std::move(document), std::move(trips), m_revenue,
            std::move(truckId), std::move(plate));
        co_return co_await std::move(computing);
    }

    double convertDocumentAmount(const FinanceAnalyticsDocument& document, double amount, const QString& currency) override
    {
        // The qualified name is needed: without it the call would find this method and recurse.
        return quorvane::convertDocumentAmount(document, amount, currency);
    }

private:
    QString m_currency;
    std::function<QCoro::Task<QList<Trip>>(QList<QString>)> m_fetchMany;
    // Used by the lookup for a trip outside the batch.
    std::function<QCoro::Task<std::optional<Trip>>(QString)> m_fetchOne;
    ScopeTripRevenue m_revenue;
};

} // namespace

// Reads nothing yet; the callbacks are first used when a lookup is built or asked.
std::unique_ptr<VehicleReportSource> makeVehicleReportSource(QString reportingCurrency,
    std::function<QCoro::Task<QList<Trip>>(QList<QString>)> fetchMany,
    std::function<QCoro::Task<std::optional<Trip>>(QString)> fetchOne, ScopeTripRevenue revenue)
{
    return std::make_unique<AllocatingVehicleReportSource>(std::move(reportingCurrency), std::move(fetchMany),
        std::move(fetchOne), std::move(revenue));
}

} // namespace quorvane
