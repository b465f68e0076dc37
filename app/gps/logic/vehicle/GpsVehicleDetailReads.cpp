/*
 * Answers the detail dialog by asking the registry for an account's client and running the
 * provider call through it. The vehicle read may try several accounts in turn and re-checks the
 * registry's lifetime after suspending, while battery and fuel need one given account. Failures in
 * the battery read become none; the fuel read lets them pass to the caller.
 */
#include "gps/logic/vehicle/GpsVehicleDetailReads.h"

#include "core/runtime/OwnerGone.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/providers/AdvanceGpsClient.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

std::optional<double> latestBatteryReading(const QList<GpsHistoryPoint>& points)
{
    // Walks from the back and takes the first positive value, so it relies on the points being in
    // ascending time order. Readings 12.6, 12.4, 0 give 12.4.
    for (auto it = points.crbegin(); it != points.crend(); ++it)
        if (it->rAcc && *it->rAcc > 0)
            return *it->rAcc;
    return std::nullopt;
}

// The arguments are taken by value because the coroutine can outlive the caller's strings.
QCoro::Task<std::optional<GpsVehicle>> RegistryVehicleDetailReads::freshFromAccount(QString vehicleId, QString accountId)
{
    // The registry ends with the account, which these reads may outlive.
    ScopedGpsAccountRegistry& registry = m_registry;
    const AsyncGuard::Ticket alive = registry.lifetime();
    std::shared_ptr<GpsProviderClient> client = registry.clientFor(accountId);
    if (!client || !client->isSignedIn())
        co_return std::nullopt;
    QList<GpsVehicle> vehicles = co_await registry.fetchAccountVehicles(accountId, client);
    // Tested before the registry is touched again, since it may have been destroyed during the
    // wait.
    if (!alive)
        throw OwnerGoneError();
    // The account may have been given another client, or none, during the wait; vehicles fetched
    // by the old one are then dropped.
    if (registry.clientFor(accountId) != client)
        co_return std::nullopt;
    const auto found = std::find_if(vehicles.cbegin(), vehicles.cend(), [&](const GpsVehicle& v) { return v.id == vehicleId; });
    if (found == vehicles.cend())
        co_return std::nullopt;
    GpsVehicle vehicle = co_await registry.enrichSelectedVehicle(client, *found, found->key(), true);
    if (!alive)
        throw OwnerGoneError();
    QList<GpsVehicle> one;
    one.append(vehicle);
    // No lifetime test follows this wait because only local values are read after it. An empty
    // result falls back to the vehicle without the filled address.
    const QList<GpsVehicle> labelled = co_await registry.fillVehicleAddresses(std::move(one));
    co_return labelled.value(0, vehicle);
}

QCoro::Task<std::optional<GpsVehicle>> RegistryVehicleDetailReads::freshVehicle(QString vehicleId, GpsProvider provider,
    std::optional<QString> accountId)
{
    const AsyncGuard::Ticket alive = m_registry.lifetime();
    QStringList accounts;
    if (accountId)
        accounts.append(*accountId);
    else
        for (const GpsAccount& account : m_registry.enabledAccounts())
            if (account.provider == provider)
                accounts.append(account.id);
    for (const QString& id : accounts) {
        // The next account is asked through the registry only while it lives.
        if (!alive)
            throw OwnerGoneError();
        // Also catches the OwnerGoneError of freshFromAccount; the test at the top of the loop
        // throws it anew before a further account is asked.
        try {
            if (std::optional<GpsVehicle> vehicle = co_await freshFromAccount(vehicleId, id))
                co_return vehicle;
        } catch (...) {
            // This account could not give it; the next one may.
        }
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<double>> RegistryVehicleDetailReads::batteryVoltage(QString vehicleId, std::optional<QString> accountId)
{
    if (!accountId)
        co_return std::nullopt;
    std::shared_ptr<GpsProviderClient> client = m_registry.clientFor(*accountId);
    if (!client || !client->isSignedIn() || !dynamic_cast<AdvanceGpsClient*>(client.get()))
        co_return std::nullopt;
    const Instant now = m_clock.now();
    try {
        auto reading = m_registry.runProviderCall<std::optional<double>>(
            [client, vehicleId, now]() -> QCoro::Task<std::optional<double>> {
                // The window is the 24 hours up to the moment of the call. The lambda holds the
                // client by shared pointer, which keeps it alive while the request is pending.
                GpsHistoryQuery query{vehicleId, now.addSecs(-24 * 3600), now, u"happens,lat,lon,speed,r_acc"_s, true};
                const QList<GpsHistoryPoint> points = co_await client->historyPoints(query);
                co_return latestBatteryReading(points);
            },
            u"battery"_s, client->provider());
        co_return co_await std::move(reading);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<double>> RegistryVehicleDetailReads::fuelConsumption30Days(QString vehicleId, std::optional<QString> accountId)
{
    if (!accountId)
        co_return std::nullopt;
    std::shared_ptr<GpsProviderClient> client = m_registry.clientFor(*accountId);
    if (!client || !client->isSignedIn())
        co_return std::nullopt;
    auto reading = m_registry.runProviderCall<std::optional<double>>(
        [client, vehicleId]() -> QCoro::Task<std::optional<double>> { co_return co_await client->fuelLast30Days(vehicleId); },
        u"fuel_consumption"_s, client->provider());
    co_return co_await std::move(reading);
}

} // namespace quorvane
