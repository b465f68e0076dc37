/*
 * Works out the distance, completed work orders and downtime of the fleet's vehicles over a
 * period. Odometer samples give a distance only when the whole track is plausible, and work orders
 * are tied to trucks by id or by an unambiguous plate. The usage build takes that attribution and
 * the distances, both keyed by work order id, so they must be ready before it runs.
 */
#include "fleet/api/FleetPeriodUsage.h"

#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "fleet/logic/FleetOperations.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Zero is a valid reading, while an absent, negative or non-finite one is not.
bool usableOdometer(const std::optional<double>& km)
{
    return km && std::isfinite(*km) && *km >= 0;
}

} // namespace

std::optional<double> odometerDeltaFromSamples(QList<OdometerSample> samples)
{
    if (samples.size() < 2)
        return std::nullopt;
    // Samples of the same moment keep their given order, which decides whether a pair counts as a
    // rise or a fall.
    std::stable_sort(samples.begin(), samples.end(),
        [](const OdometerSample& a, const OdometerSample& b) { return sofiaToUtc(a.at) < sofiaToUtc(b.at); });
    const OdometerSample& first = samples.constFirst();
    const OdometerSample& last = samples.constLast();
    // The result is the difference of the two ends, so both need a reading. Gaps are allowed only
    // between them, and previous therefore always points to a sample with a value.
    if (!usableOdometer(first.odometerKm) || !usableOdometer(last.odometerKm))
        return std::nullopt;
    const OdometerSample* previous = &first;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        const OdometerSample& sample = samples[i];
        if (!sample.odometerKm)
            continue;
        if (!usableOdometer(sample.odometerKm) || *sample.odometerKm < *previous->odometerKm)
            return std::nullopt;
        const double increase = *sample.odometerKm - *previous->odometerKm;
        const double hours = double(sofiaToUtc(sample.at).microsSinceEpoch() - sofiaToUtc(previous->at).microsSinceEpoch()) / 3.6e9;
        // Two samples of one moment may repeat a reading but not differ.
        if (hours <= 0 && increase != 0)
            return std::nullopt;
        // From 1000 to 1150 km in half an hour is 300 km/h, over the limit of 200. One such step
        // discards the whole distance, not just that step.
        if (hours > 0 && increase / hours > 200)
            return std::nullopt;
        previous = &sample;
    }
    // Equal readings that all share one moment pass the loop, but they span no time and so give no
    // distance instead of zero.
    if (!(sofiaToUtc(first.at) < sofiaToUtc(last.at)))
        return std::nullopt;
    return *last.odometerKm - *first.odometerKm;
}

QHash<QString, QString> attributeCompletedTrips(const QList<CompletedTripDistanceInput>& inputs, const QList<Truck>& trucks)
{
    QSet<QString> ids;
    QHash<QString, QList<QString>> byPlate;
    for (const Truck& truck : trucks) {
        ids.insert(truck.id);
        byPlate[normalizePlateNumber(truck.plateNumber)].append(truck.id);
    }
    QHash<QString, QString> attributed;
    for (const CompletedTripDistanceInput& input : inputs) {
        if (input.truckId && ids.contains(*input.truckId)) {
            attributed.insert(input.id, *input.truckId);
            continue;
        }
        const QString plate = normalizePlateNumber(input.truckPlateNumber);
        const QList<QString> owners = plate.isEmpty() ? QList<QString>() : byPlate.value(plate);
        // A plate that two trucks carry attributes the work order to neither, and such an order is
        // simply absent from the result.
        if (owners.size() == 1)
            attributed.insert(input.id, owners.constFirst());
    }
    return attributed;
}

FleetPeriodUsage buildFleetPeriodUsage(const QList<CompletedTripDistanceInput>& inputs,
    const QHash<QString, QString>& attributed, const QHash<QString, std::optional<double>>& distances,
    const QList<FleetDowntime>& downtime, const QList<Truck>& trucks, const FleetCostPeriod& period, Instant now)
{
    QSet<QString> ids;
    for (const Truck& truck : trucks)
        ids.insert(truck.id);
    const QString fleet;
    FleetPeriodUsage usage;
    for (const CompletedTripDistanceInput& input : inputs) {
        const auto truck = attributed.constFind(input.id);
        if (truck == attributed.constEnd() || !ids.contains(*truck))
            continue;
        // A work order without a usable distance still counts as completed, so the two counters
        // show how many the kilometres rest on.
        const std::optional<double> km = distances.value(input.id);
        for (const QString& key : {fleet, *truck}) {
            FleetVehicleUsage& row = usage.usageByVehicle[key];
            ++row.completedOrders;
            if (usableOdometer(km)) {
                ++row.ordersWithValidDistance;
                row.validatedKm += *km;
            }
        }
    }
    // The period's bounds are midnights on Sofia's wall clock.
    const Instant start = sofiaToUtc(period.start);
    const Instant end = sofiaToUtc(period.end);
    for (const FleetDowntime& row : downtime) {
        if (!ids.contains(row.truckId))
            continue;
        // Downtime is clipped to the period and an open row runs until now. One that began two
        // days before the start and ended six hours into it counts six hours. Overlapping rows of
        // a truck each count in full.
        const Instant from = std::max(sofiaToUtc(row.startedAt), start);
        const Instant to = std::min(sofiaToUtc(row.endedAt.value_or(now)), end);
        const double hours = to > from ? double(to.microsSinceEpoch() - from.microsSinceEpoch()) / 3.6e9 : 0.0;
        for (const QString& key : {fleet, row.truckId})
            usage.downtimeHoursByVehicle[key] += hours;
    }
    return usage;
}

} // namespace quorvane
