/*
 * Gives the answers that hold when no GPS provider has better ones: a registry without accounts,
 * and client defaults. The history and fuel defaults rest on streamHistory and fuelSummary, which
 * each client has to implement; the others return none or their input.
 */
#include "domain/gps/GpsAccountRegistry.h"

#include "domain/catalogue/DomainErrors.h"
#include "domain/gps/GpsProviderClient.h"

namespace quorvane {

QCoro::Task<std::optional<GpsCredentials>> GpsAccountRegistry::readCredentials(QString)
{
    co_return std::nullopt;
}

QCoro::Task<void> NoGpsAccounts::signInRememberedAccounts()
{
    co_return;
}

QCoro::Task<QList<GpsHistoryPoint>> NoGpsAccounts::history(QString, QString, Instant, Instant)
{
    co_return QList<GpsHistoryPoint>();
}

const Provider<GpsAccountRegistry> gpsAccountRegistryProvider{"gpsAccountRegistry", ProviderScope::account,
    [](Ref&) { return std::make_shared<NoGpsAccounts>(); }};

QCoro::Task<QList<GpsHistoryPoint>> GpsProviderClient::historyPoints(GpsHistoryQuery query)
{
    // Nobody listens here: onProgress stays empty and the flag stays false, so nothing is
    // delivered and just the returned last event counts.
    GpsHistoryListening listening;
    auto streaming = streamHistory(std::move(query), listening);
    GpsHistoryProgress last = co_await std::move(streaming);
    // A caller gets no list with a silent gap: one failed range among ten throws, and the points
    // already read are not returned.
    if (last.hasFailures())
        throw GpsHistoryIncompleteException(last.failedRanges);
    co_return last.points;
}

QCoro::Task<std::optional<GpsPeriodTelemetry>> GpsProviderClient::periodTelemetry(QString, Instant, Instant)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<double>> GpsProviderClient::fuelUsed(QString vehicleId, Instant from, Instant to)
{
    auto summing = fuelSummary(vehicleId, from, to);
    const std::optional<GpsFuelSummary> summary = co_await std::move(summing);
    if (!summary)
        co_return std::nullopt;
    co_return summary->consumptionLPer100;
}

QCoro::Task<GpsVehicle> GpsProviderClient::enrichVehicleDetails(GpsVehicle vehicle)
{
    co_return vehicle;
}

QCoro::Task<QList<GpsHistoryPoint>> collectHistoryPoints(GpsProviderClient& client, GpsHistoryQuery query)
{
    auto reading = client.historyPoints(std::move(query));
    co_return co_await std::move(reading);
}

} // namespace quorvane
