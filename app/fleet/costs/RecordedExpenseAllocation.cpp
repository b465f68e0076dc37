/*
 * Splits the amounts of documents whose effective payment type is credit over the fleet's trucks,
 * as dated lines in the reporting currency. allocateRecordedExpenses indexes the plates, picks the
 * documents that touch the period, and sends the line amounts and then the rest of the subtotal
 * through allocateExpenseAmount. That step tries vehicle identity, trip, plates and linked trips'
 * revenue in this order and stops at the first that applies. What fits no truck becomes a line
 * without one. The steps share one Allocation, whose indexes must be filled before the first
 * amount is placed.
 */
#include "fleet/api/RecordedExpenses.h"

#include "core/util/CurrencyConversion.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/api/TripRevenue.h"

#include <QSet>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Differences of doubles seldom come to exactly zero: 0.3 - (0.1 + 0.2) leaves about -5.6e-17,
// which would otherwise be booked as an expense line of its own.
constexpr double kRemainderNoise = 0.000001;

Instant lineDate(const FinanceAnalyticsDocument& document, const InvoiceLineItem& line)
{
    return line.transactionDate.value_or(document.issueDate);
}

// Both ends count. The instant becomes a calendar day first, so an expense late in the evening of
// `last` is still inside.
bool dayInRange(Instant at, QDate first, QDate last)
{
    const QDate day = fleetCostDay(at);
    return day >= first && day <= last;
}

QString lineCategory(const InvoiceLineItem& line)
{
    const QString type = line.itemType.value_or(QString()).trimmed();
    return type.isEmpty() ? u"Other"_s : type;
}

// What one run of the allocation knows: the currency, the work orders, the trucks and the
// plates that belong to exactly one truck.
struct Allocation {
    QString currency;
    ScopeTripLookup lookup;
    RecordedExpenseVehicles vehicles;
    // Keyed by normalised plate. Once filled, a plate is either here or in sharedPlates, so a miss
    // means that no single truck can be named for it.
    QHash<QString, QString> truckIdByPlate;
    QSet<QString> sharedPlates;
    QSet<QString> fleetIds;
    QList<RecordedExpenseLine> lines;

    void add(const FinanceAnalyticsDocument& document, std::optional<QString> truckId, Instant date, const QString& category,
        double amount)
    {
        lines.append({std::move(truckId), date, category, amount, documentKey(document), document.number});
    }
};

// `run` and `document` are references held across suspensions, so the caller must keep both alive
// until the task is done, as allocateRecordedExpenses does by awaiting it at once.
QCoro::Task<void> allocateExpenseAmount(Allocation& run, const FinanceAnalyticsDocument& document, double amount,
    QString category, std::optional<InvoiceLineItem> line)
{
    if (amount == 0 || !std::isfinite(amount))
        co_return;
    const double sign = documentSign(document);
    // The sign goes on here and on each revenue share further down, so that the two can be
    // subtracted from each other at the end.
    const double value = convertDocumentAmount(document, amount, run.currency) * sign;
    const Instant date = line ? lineDate(document, *line) : document.issueDate;

    QStringList plates;
    if (line) {
        QCoro::Task<QStringList> reading = linePlatesForAllocation(*line, run.lookup, run.vehicles.plateByIdentity);
        for (const QString& raw : co_await std::move(reading)) {
            const QString plate = normalizePlateNumber(raw);
            // A plate named twice must count once: 90 over "A, A, B" gives A and B 45 each, not A
            // 60 and B 30.
            if (!plate.isEmpty() && plate != u"UNASSIGNED"_s && !plates.contains(plate))
                plates.append(plate);
        }
        const QString identity = line->vehicleIdentityId.value_or(QString());
        // An identity match takes the whole value, whatever plates were read above. An identity of
        // a truck outside the fleet falls through to the trip.
        if (const auto truck = run.vehicles.truckIdByIdentity.constFind(identity);
            !identity.isEmpty() && truck != run.vehicles.truckIdByIdentity.constEnd() && run.fleetIds.contains(*truck)) {
            run.add(document, *truck, date, category, value);
            co_return;
        }
        if (const QString tripId = line->tripId.value_or(QString()); !tripId.isEmpty()) {
            QCoro::Task<std::optional<Trip>> finding = run.lookup(tripId);
            const std::optional<Trip> trip = co_await std::move(finding);
            // A trip driven by a truck outside the fleet does not settle the line; its plates are
            // tried next.
            if (trip && run.fleetIds.contains(trip->truckId.value_or(QString()))) {
                run.add(document, *trip->truckId, date, category, value);
                co_return;
            }
        }
    }
    if (!plates.isEmpty()) {
        // Equal parts per plate: 300 over three plates is 100 each. A part whose plate is unknown
        // or shared by several trucks is kept without a truck, not spread over the others.
        const double part = value / double(plates.size());
        for (const QString& plate : plates)
            run.add(document, run.truckIdByPlate.contains(plate) ? std::optional(run.truckIdByPlate.value(plate)) : std::nullopt,
                date, category, part);
        co_return;
    }
    if (document.kind == FinancialDocumentType::invoice && !document.linkedTripIds.isEmpty()) {
        const ScopeTripRevenue revenue = [](const Trip& trip, QStringView in) { return tripRevenueInCurrency(trip, in); };
        double shared = 0;
        // Each truck of the fleet is asked for its share of the linked trips' revenue. The share
        // is worked out from the unconverted `amount`, which is why the result is converted and
        // signed here.
        for (const auto& [truckId, plate] : run.vehicles.plateById) {
            const QString normalised = normalizePlateNumber(plate);
            // A plate that several trucks carry is withheld, since it would credit each of them
            // with the same trips; such a truck is matched by its id alone.
            const QString scopePlate = run.sharedPlates.contains(normalised) ? QString() : plate;
            QCoro::Task<double> sharing = tripRevenueShareInScope(run.currency, run.lookup, revenue, truckId, scopePlate,
                document.linkedTripIds, amount);
            const double share = convertCurrency(document.currency, run.currency, co_await std::move(sharing),
                                     document.exchangeRates)
                * sign;
            if (share != 0 && std::isfinite(share)) {
                run.add(document, truckId, date, category, share);
                shared += share;
            }
        }
        // With a value of 100 and shares of 60 and 30, the last 10 are booked without a truck, so
        // the lines still add up to the value.
        if (const double rest = value - shared; std::abs(rest) > kRemainderNoise)
            run.add(document, std::nullopt, date, category, rest);
        co_return;
    }
    run.add(document, std::nullopt, date, category, value);
}

} // namespace

RecordedExpenseVehicles RecordedExpenseVehicles::of(const QList<Truck>& trucks)
{
    RecordedExpenseVehicles vehicles;
    for (const Truck& truck : trucks) {
        vehicles.plateById.append({truck.id, truck.plateNumber});
        const QString identity = truck.vehicleIdentityId.value_or(QString());
        if (!identity.isEmpty()) {
            // Trucks without an identity stay out of both maps, so an empty string is no key. If
            // two trucks carry the same identity, the later one replaces the earlier.
            vehicles.truckIdByIdentity.insert(identity, truck.id);
            vehicles.plateByIdentity.insert(identity, truck.plateNumber);
        }
    }
    return vehicles;
}

bool isRecordedExpenseDocument(const FinanceAnalyticsDocument& document, QDate first, QDate last)
{
    if (!isAnalyticsRelevant(document) || effectivePaymentType(document) != PaymentType::credit)
        return false;
    if (document.items.isEmpty())
        return dayInRange(document.issueDate, first, last);
    // Once a document has lines, their dates alone decide: an invoice issued in May with one line
    // dated in April belongs to April's expenses too.
    for (const InvoiceLineItem& line : document.items)
        if (dayInRange(lineDate(document, line), first, last))
            return true;
    return false;
}

QCoro::Task<QStringList> linePlatesForAllocation(InvoiceLineItem line, ScopeTripLookup lookup,
    QHash<QString, QString> plateByIdentity)
{
    const QString identity = line.vehicleIdentityId.value_or(QString());
    // The truck's own plate wins over trip and text. A blank plate counts as none and leaves the
    // line to the other ways.
    if (const QString plate = plateByIdentity.value(identity); !identity.isEmpty() && !plate.trimmed().isEmpty())
        co_return QStringList{plate};
    QCoro::Task<QStringList> resolving = resolveLinePlatesByTripOrText(std::move(line), std::move(lookup));
    co_return co_await std::move(resolving);
}

QCoro::Task<QList<RecordedExpenseLine>> allocateRecordedExpenses(QString reportingCurrency, ScopeTripLookup lookup,
    QList<FinanceAnalyticsDocument> documents, QDate first, QDate last, RecordedExpenseVehicles vehicles)
{
    Allocation run{std::move(reportingCurrency), std::move(lookup), std::move(vehicles), {}, {}, {}, {}};
    QHash<QString, int> plateCount;
    for (const auto& [truckId, plate] : run.vehicles.plateById) {
        run.fleetIds.insert(truckId);
        const QString normalised = normalizePlateNumber(plate);
        if (normalised.isEmpty())
            continue;
        // The count decides, not the map: after the second truck the plate is gone from
        // truckIdByPlate, and a third one would otherwise be entered as if it were the only owner.
        if (++plateCount[normalised] == 1)
            run.truckIdByPlate.insert(normalised, truckId);
        else {
            run.truckIdByPlate.remove(normalised);
            run.sharedPlates.insert(normalised);
        }
    }
    for (const FinanceAnalyticsDocument& document : documents) {
        if (!isRecordedExpenseDocument(document, first, last))
            continue;
        double covered = 0;
        for (const InvoiceLineItem& line : document.items) {
            const double amount = line.netAmount();
            if (!dayInRange(lineDate(document, line), first, last)) {
                // Lines outside the period are booked nowhere but count as covered, or their
                // amounts would turn up again in the remainder.
                covered += amount;
                continue;
            }
            if (!std::isfinite(amount))
                continue;
            QCoro::Task<void> adding = allocateExpenseAmount(run, document, amount, lineCategory(line), line);
            co_await std::move(adding);
            covered += amount;
        }
        // A subtotal of 120 with a line of 70 inside the period and one of 30 outside leaves 20,
        // booked as "Other" on the issue date. A document without lines goes through here with its
        // whole subtotal.
        if (const double rest = document.subtotal - covered; std::abs(rest) > kRemainderNoise) {
            QCoro::Task<void> adding = allocateExpenseAmount(run, document, rest, u"Other"_s, std::nullopt);
            co_await std::move(adding);
        }
    }
    co_return std::move(run.lines);
}

} // namespace quorvane
