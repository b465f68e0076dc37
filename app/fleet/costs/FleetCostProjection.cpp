/*
 * Gathers recorded expenses, uninvoiced maintenance, fixed costs and the amounts saved on work
 * orders into one list of cost entries for a period, all in the reporting currency's column. A
 * second pass files the entries by group and vehicle and adds up the totals, and the query methods
 * and label texts at the end read only those results. Work orders are tied to trucks through an
 * index built once per projection. The worker variant runs the same build on its own thread and
 * hands the result back through a future.
 */
#include "fleet/api/FleetCostProjection.h"

#include "core/util/CurrencyConversion.h"
#include "core/util/PlateNumbers.h"
#include "domain/catalogue/CostCategoryLabels.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "domain/catalogue/FleetEnums.h"
#include "work_orders/api/TripRevenue.h"

#include <QFuture>
#include <QPromise>
#include <QThread>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <exception>
#include <memory>

namespace quorvane {

namespace {

// The key of the sums of all vehicles.
const QString kAllVehicles;

// Without a vehicle the lookup goes to the sums of the whole fleet, so one query method serves
// both cases.
QString keyOf(const std::optional<QString>& vehicleId)
{
    return vehicleId ? *vehicleId : kAllVehicles;
}

// The earliest stop time, else the creation time.
Instant operationalStart(const Trip& trip)
{
    std::optional<Instant> earliest;
    for (const TripActivity& stop : trip.activities)
        if (!earliest || stop.dateTime < *earliest)
            earliest = stop.dateTime;
    return earliest.value_or(trip.createdAt);
}

// A saved amount in EUR: present, finite and not negative, else missing.
std::optional<double> savedEstimate(const std::optional<double>& euros, const QString& currency)
{
    // Zero is kept as a known amount. A missing one stays apart from zero so that the coverage
    // counts can tell them from each other.
    if (!euros || !std::isfinite(*euros) || *euros < 0)
        return std::nullopt;
    return convertCurrency(u"EUR", currency, *euros);
}


// The trimmed name of a custom service, else the kind's display name.
QString maintenanceEntryLabel(const MaintenanceRecord& record)
{
    // A custom name of nothing but spaces trims to empty and falls back to the kind's name.
    const QString custom = record.customTypeName.value_or(QString()).trimmed();
    return custom.isEmpty() ? maintenanceTypeEnglishLabel(record.maintenanceType) : custom;
}

// The trucks by id, by vehicle identity and by normalised plate, built once for many work orders.
class FleetTruckIndex {
public:
    // The maps hold positions, not trucks, so a match is only good for this same list in unchanged
    // order.
    explicit FleetTruckIndex(const QList<Truck>& trucks)
    {
        for (qsizetype i = 0; i < trucks.size(); ++i) {
            const Truck& truck = trucks[i];
            m_byId.insert(truck.id, i);
            // The first truck with an identity keeps it, and later ones do not replace it.
            if (truck.vehicleIdentityId && !m_byIdentity.contains(*truck.vehicleIdentityId))
                m_byIdentity.insert(*truck.vehicleIdentityId, i);
            const QString plate = normalizePlateNumber(truck.plateNumber);
            // A plate two trucks carry names neither.
            const auto known = m_byPlate.constFind(plate);
            // With one plate on trucks 0 and 2, truck 0 stores 0 and truck 2 overwrites it with
            // -1. A third truck finds the -1 entry and stores -1 again, so the plate stays
            // ambiguous.
            m_byPlate.insert(plate, known == m_byPlate.constEnd() ? i : -1);
        }
    }

    // The position of the work order's truck, -1 for none.
    qsizetype match(const Trip& trip) const
    {
        // The id goes first, then the identity, then the plate. An id that is not in the fleet
        // does not end the search, it falls through to the next key.
        if (trip.truckId) {
            const auto found = m_byId.constFind(*trip.truckId);
            if (found != m_byId.constEnd())
                return *found;
        }
        if (trip.vehicleIdentityId && !trip.vehicleIdentityId->isEmpty()) {
            const auto found = m_byIdentity.constFind(*trip.vehicleIdentityId);
            if (found != m_byIdentity.constEnd())
                return *found;
        }
        const QString plate = normalizePlateNumber(trip.truckPlateNumber);
        // An empty plate is turned away before the lookup, since a truck whose plate normalises to
        // nothing is indexed under that same key. An ambiguous plate yields its stored -1, just
        // like an unknown one.
        return plate.isEmpty() ? -1 : m_byPlate.value(plate, -1);
    }

private:
    QHash<QString, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byIdentity;
    QHash<QString, qsizetype> m_byPlate;
};

} // namespace

std::optional<Truck> matchTripToFleetTruck(const Trip& trip, const QList<Truck>& trucks)
{
    // This builds a whole index for a single work order. A loop over many should keep one index,
    // as the projection below does.
    const qsizetype at = FleetTruckIndex(trucks).match(trip);
    if (at < 0)
        return std::nullopt;
    return trucks[at];
}

FleetCostAnalysis buildFleetCostProjection(const FleetCostProjectionInput& input)
{
    FleetCostAnalysis out;
    out.currency = input.reportingCurrency;
    out.vehicles = input.trucks;
    QSet<QString> fleet;
    for (const Truck& truck : input.trucks)
        fleet.insert(truck.id);
    const FleetCostPeriod& period = input.period;
    const FleetTruckIndex trucks(input.trucks);

    for (const RecordedExpenseLine& line : input.recordedExpenses) {
        if (!isInFleetCostPeriod(period, line.date))
            continue;
        std::optional<QString> vehicle;
        // An expense whose truck is not in the fleet keeps its entry but names no vehicle, which
        // leaves it out of the sums further down.
        if (line.truckId && fleet.contains(*line.truckId))
            vehicle = line.truckId;
        out.entries.append({vehicle, line.date, FleetCostGroup::recorded, line.category, line.sourceKey, line.label, line.amount});
    }
    for (const MaintenanceRecord& record : input.maintenanceRecords) {
        // A record that has a source invoice is passed over, so the manual maintenance category
        // holds only those without one.
        if (!fleet.contains(record.truckId) || record.sourceInvoiceId || !isInFleetCostPeriod(period, record.serviceDate))
            continue;
        const QString currency = record.currency.isEmpty() ? u"EUR"_qs : record.currency;
        // Cost and parts are added in the record's own currency and converted once. A record with
        // parts of 40 and no cost counts as 40.
        const double amount = convertCurrency(currency, input.reportingCurrency, record.cost.value_or(0) + partsTotal(record));
        out.entries.append({record.truckId, record.serviceDate, FleetCostGroup::recorded, u"manualMaintenance"_qs,
            u"maintenance:"_qs + record.id, maintenanceEntryLabel(record), amount});
    }
    for (const TruckCost& cost : input.truckCosts) {
        if (!fleet.contains(cost.truckId))
            continue;
        const QString type = enumName(cost.costType);
        // One cost gives an entry for each month it touches, all under the same source key, so
        // that key does not identify a single entry.
        for (const FixedCostSegment& segment : fixedCostSegments(cost, period))
            out.entries.append({cost.truckId, segment.start, FleetCostGroup::fixed, u"fixed:"_qs + type, u"fixed:"_qs + cost.id,
                type, segment.amount});
    }
    for (const Trip& trip : input.workOrders) {
        if (parseTripStatus(trip.status) == TripStatusEnum::cancelled)
            continue;
        // The whole work order belongs to the day of its earliest stop. One that starts before the
        // period is left out even when later stops fall inside it.
        const Instant start = operationalStart(trip);
        if (!isInFleetCostPeriod(period, start))
            continue;
        const qsizetype at = trucks.match(trip);
        if (at < 0)
            continue;
        const Truck* truck = &input.trucks[at];
        Trip matched = trip;
        // The match may have come by identity or plate, so the copy is given the fleet truck's id
        // and readers can group by truckId alone.
        matched.truckId = truck->id;
        out.matchedWorkOrders.append(std::move(matched));
        const QString prefix = u"trip:"_qs + trip.id + u':';
        // An unusable amount still makes an entry, only without a value. That entry is what the
        // missing count is taken from.
        out.entries.append({truck->id, start, FleetCostGroup::estimate, u"savedFuel"_qs, prefix + u"fuel"_qs, trip.tripNumber,
            savedEstimate(trip.fuelCost, input.reportingCurrency)});
        // With fewer than two stops there is no leg to carry a toll, so one empty toll entry
        // stands for it and the work order still has two components.
        if (trip.activities.size() < 2) {
            out.entries.append({truck->id, start, FleetCostGroup::estimate, u"savedTolls"_qs, prefix + u"toll"_qs, trip.tripNumber,
                std::nullopt});
            continue;
        }
        // The last stop has no leg after it, so its toll is not read. Three stops give legs 0 and
        // 1, which with the fuel makes three components.
        for (qsizetype leg = 0; leg + 1 < trip.activities.size(); ++leg)
            out.entries.append({truck->id, start, FleetCostGroup::estimate, u"savedTolls"_qs,
                prefix + u"toll:"_qs + QString::number(leg), trip.tripNumber,
                savedEstimate(trip.activities[leg].tollCostToNext, input.reportingCurrency)});
    }

    for (const FleetCostLine& entry : out.entries) {
        // An entry without a vehicle stays in the full list but enters neither the fleet's sums
        // nor a truck's, so the fleet total equals the sum over its trucks.
        if (!entry.vehicleId)
            continue;
        for (const QString& key : {kAllVehicles, *entry.vehicleId}) {
            out.entriesByGroupAndVehicle[entry.group][key].append(entry);
            // A missing amount adds nothing to the total. In the estimate group it is counted as
            // missing just below, so a low total can be told from an incomplete one.
            out.totalsByGroupAndVehicle[entry.group][key] += entry.amount.value_or(0);
            if (entry.group == FleetCostGroup::estimate)
                ++(entry.amount ? out.availableEstimateComponents : out.missingEstimateComponents)[key];
        }
    }
    return out;
}

// The input is taken by value and moved into the worker, so the calculation does not depend on the
// caller's lists while it runs.
QCoro::Task<FleetCostAnalysis> projectFleetCostsOnWorker(FleetCostProjectionInput input)
{
    // Back through a future, not the thread's finished signal: a run that ends before the wait
    // begins is still seen.
    auto promise = std::make_shared<QPromise<FleetCostAnalysis>>();
    QFuture<FleetCostAnalysis> projected = promise->future();
    promise->start();
    std::unique_ptr<QThread> worker(QThread::create([promise, input = std::move(input)] {
        // An exception must not leave the thread's function. Stored in the promise, it reaches the
        // coroutine that awaits the future.
        try {
            promise->addResult(buildFleetCostProjection(input));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    }));
    worker->setObjectName(QStringLiteral("fleet.cost.projection"));
    worker->start();
    co_await projected;
    // The future finishes inside the thread's function, so the thread may still be winding down
    // here, and a QThread must not be destroyed while it runs.
    worker->wait();
    // Taking moves the analysis out instead of copying it and leaves the future without a result.
    co_return projected.takeResult();
}

QList<FleetCostLine> FleetCostAnalysis::entriesFor(FleetCostGroup group, const std::optional<QString>& vehicleId) const
{
    // A group or vehicle without entries gives an empty list, which the sums below turn into empty
    // results.
    return entriesByGroupAndVehicle.value(group).value(keyOf(vehicleId));
}

double FleetCostAnalysis::groupTotal(FleetCostGroup group, const std::optional<QString>& vehicleId) const
{
    return totalsByGroupAndVehicle.value(group).value(keyOf(vehicleId), 0.0);
}

QList<std::pair<QString, double>> FleetCostAnalysis::categoryTotals(FleetCostGroup group,
    const std::optional<QString>& vehicleId) const
{
    // Categories keep the order of their first amount, with the hash holding each one's place in
    // the list. A category whose amounts are all missing does not appear at all, not even as zero.
    QList<std::pair<QString, double>> totals;
    QHash<QString, qsizetype> at;
    for (const FleetCostLine& entry : entriesFor(group, vehicleId)) {
        if (!entry.amount)
            continue;
        const auto found = at.constFind(entry.category);
        if (found == at.constEnd()) {
            at.insert(entry.category, totals.size());
            totals.append({entry.category, *entry.amount});
        } else {
            totals[*found].second += *entry.amount;
        }
    }
    return totals;
}

QMap<QDate, double> FleetCostAnalysis::monthlyTotals(FleetCostGroup group, const std::optional<QString>& vehicleId) const
{
    // Each month is keyed by its first day. A month without a known amount has no key, so a chart
    // that needs every month must fill the gaps itself.
    QMap<QDate, double> totals;
    for (const FleetCostLine& entry : entriesFor(group, vehicleId))
        if (entry.amount) {
            const QDate day = fleetCostDay(entry.date);
            totals[QDate(day.year(), day.month(), 1)] += *entry.amount;
        }
    return totals;
}

// This counts components, fuel and tolls each on their own, and not work orders.
int FleetCostAnalysis::missingEstimateCount(const std::optional<QString>& vehicleId) const
{
    return missingEstimateComponents.value(keyOf(vehicleId), 0);
}

int FleetCostAnalysis::availableEstimateCount(const std::optional<QString>& vehicleId) const
{
    return availableEstimateComponents.value(keyOf(vehicleId), 0);
}

QString fleetCostGroupLabel(Language language, FleetCostGroup group)
{
    return enumLabel(group, language);
}

QString fleetCostCategoryLabel(Language language, const QString& category)
{
    // The keys must match the categories the projection writes, where a fixed cost is "fixed:" and
    // the name of its cost type. A category that is not listed goes to the shared localisation.
    static const QHash<QString, TextPair> labels{
        {u"savedFuel"_qs, {"Saved fuel amount", "Запазена сума за гориво"}},
        {u"savedTolls"_qs, {"Saved route toll", "Запазена пътна такса"}},
        {u"manualMaintenance"_qs, {"Manual maintenance", "Ръчна поддръжка"}},
        {u"Other"_qs, {"Other", "Други"}},
        {u"fixed:depreciation"_qs, {"Depreciation", "Амортизация"}},
        {u"fixed:insurance"_qs, {"Insurance", "Застраховка"}},
        {u"fixed:tax"_qs, {"Road tax", "Пътен данък"}},
        {u"fixed:lease"_qs, {"Lease payment", "Лизингова вноска"}},
        {u"fixed:registration"_qs, {"Registration", "Регистрация"}},
        {u"fixed:other"_qs, {"Other", "Други"}},
    };
    const auto found = labels.constFind(category);
    return found != labels.constEnd() ? found->pick(language) : localizeCostCategoryName(language, category);
}

QString fleetCostCoverageText(Language language, const FleetCostAnalysis& analysis, const std::optional<QString>& vehicleId)
{
    const int available = analysis.availableEstimateCount(vehicleId);
    const int missing = analysis.missingEstimateCount(vehicleId);
    // Each matched work order brings at least two components, so a sum of zero means that none
    // matched. Three stops with the fuel and one toll saved read as 2/3 available and 1 missing.
    if (available + missing == 0)
        return TextPair{"No work orders in this period", "Няма транспортни поръчки за периода"}.pick(language);
    const QString a = QString::number(available);
    const QString all = QString::number(available + missing);
    const QString m = QString::number(missing);
    if (language == Language::english)
        return a + u'/' + all + u" saved cost components available · "_qs + m + u" missing"_qs;
    return u"Налични "_qs + a + u'/' + all + u" компонента на разходите · "_qs + m + u" липсват"_qs;
}

} // namespace quorvane
