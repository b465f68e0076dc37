#include "gps/links/GpsTruckLinkService.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/api/GpsSharedTexts.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quorvane {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr TextPair kNoAccountContextStart{"Vehicle \"", "Превозното средство „"};
constexpr TextPair kNoAccountContextEnd{"\" has no GPS account context.", "“ няма контекст за GPS акаунт."};
constexpr TextPair kNoActiveAccountStart{"Active GPS account not found for \"", "Не е намерен активен GPS акаунт за „"};
constexpr TextPair kNoActiveAccountEnd{"\".", "“."};
constexpr TextPair kNoStoredSignInRetryEnd{". Reconnect the GPS account and try again.",
    " не са намерени. Свържете GPS акаунта отново и опитайте пак."};
constexpr TextPair kRunStillSaving{"Another GPS link change is still being saved.", "Друга промяна на GPS връзка все още се запазва."};

// Puts `saved` in the place of the row with its id, or at the end.
template<typename Row>
void replaceById(QList<Row>& rows, Row saved)
{
    for (Row& row : rows)
        if (row.id == saved.id) {
            row = std::move(saved);
            return;
        }
    rows.append(std::move(saved));
}

} // namespace

void GpsTruckLinkService::startRun(Language language)
{
    if (m_running)
        throw StateError(kRunStillSaving.pick(language));
    m_running = true;
}

QCoro::Task<GpsTruckLinkRun> GpsTruckLinkService::linkVehiclesToTrucks(std::optional<GpsLinkLivePicture> live,
    QList<QPair<QString, QString>> entries, Language language)
{
    if (!live)
        throw StateError(kGpsDashboardNotReady.pick(language));
    if (entries.isEmpty())
        throw StateError(kSelectLiveGpsVehicle.pick(language));
    auto linking = runAlone(std::move(*live), std::move(entries), language, gpsSharedTexts::noStoredSignInEnd.pick(language));
    co_return co_await std::move(linking);
}

QCoro::Task<GpsTruckLinkRun> GpsTruckLinkService::runAlone(GpsLinkLivePicture live, QList<QPair<QString, QString>> entries,
    Language language, QString noSignInEnd)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    startRun(language);
    GpsTruckLinkRun run;
    try {
        auto linking = runLinks(std::move(live), std::move(entries), language, std::move(noSignInEnd));
        run = co_await std::move(linking);
    } catch (...) {
        if (alive)
            m_running = false;
        throw;
    }
    if (alive)
        m_running = false;
    co_return run;
}

QCoro::Task<GpsTruckLinkRun> GpsTruckLinkService::runLinks(GpsLinkLivePicture live, QList<QPair<QString, QString>> entries,
    Language language, QString noSignInEnd)
{
    QHash<QString, GpsVehicle> byKey;
    for (const GpsVehicle& vehicle : live.vehicles)
        byKey.insert(gpsVehicleKey(vehicle), vehicle);
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // Before each step after a wait: the service, its repository and the accounts end together.
    const auto requireAlive = [&alive] {
        if (!alive)
            throw OwnerGoneError();
    };
    GpsTruckLinkRun run;
    auto readingLogins = m_repository.fetchGeofenceAccounts();
    run.logins = co_await std::move(readingLogins);
    requireAlive();
    auto readingLinks = m_repository.fetchTruckProviderLinks();
    run.links = co_await std::move(readingLinks);

    QSet<QString> handledTrucks;
    for (const auto& [key, truckId] : std::as_const(entries)) {
        const auto liveVehicle = byKey.constFind(key);
        if (liveVehicle == byKey.constEnd() || truckId.isEmpty() || handledTrucks.contains(truckId))
            continue;
        handledTrucks.insert(truckId);
        const GpsVehicle vehicle = *liveVehicle;
        const QString accountId = vehicle.accountId.value_or(QString());
        if (accountId.isEmpty())
            throw StateError(kNoAccountContextStart.pick(language) + vehicle.plate + kNoAccountContextEnd.pick(language));
        const auto account = std::find_if(live.enabledAccounts.cbegin(), live.enabledAccounts.cend(),
            [&accountId](const GpsAccount& a) { return a.id == accountId; });
        if (account == live.enabledAccounts.cend())
            throw StateError(kNoActiveAccountStart.pick(language) + vehicle.plate + kNoActiveAccountEnd.pick(language));

        const std::optional<GeofenceAccount> found = canonicalGeofenceLogin(run.logins, account->provider, account->username);
        GeofenceAccount login;
        if (!found) {
            requireAlive();
            auto reading = m_registry.readCredentials(account->id);
            const std::optional<GpsCredentials> credentials = co_await std::move(reading);
            if (!credentials)
                throw StateError(gpsSharedTexts::noStoredSignInStart.pick(language) + account->label + noSignInEnd);
            requireAlive();
            auto creating = m_repository.saveGeofenceAccount(true, account->label, account->provider, account->username,
                std::nullopt, credentials->password);
            login = co_await std::move(creating);
            replaceById(run.logins, login);
        } else if (!found->isActive) {
            requireAlive();
            auto reactivating = m_repository.saveGeofenceAccount(true, found->label, found->provider, found->username, found->id,
                std::nullopt);
            login = co_await std::move(reactivating);
            replaceById(run.logins, login);
        } else {
            login = *found;
        }

        const auto vehicleLink = std::find_if(run.links.cbegin(), run.links.cend(), [&](const GpsTruckProviderLink& link) {
            return link.isActive && link.accountId == login.id && link.vehicleId == vehicle.id;
        });
        const auto truckLink = std::find_if(run.links.cbegin(), run.links.cend(),
            [&truckId](const GpsTruckProviderLink& link) { return link.isActive && link.truckId == truckId; });
        std::optional<QString> reused;
        if (vehicleLink != run.links.cend())
            reused = vehicleLink->id;
        else if (truckLink != run.links.cend())
            reused = truckLink->id;
        if (vehicleLink != run.links.cend() && truckLink != run.links.cend() && vehicleLink->id != truckLink->id) {
            const QString off = truckLink->id;
            requireAlive();
            auto switchingOff = m_repository.deactivateTruckProviderLink(off);
            co_await std::move(switchingOff);
            run.links.removeIf([&off](const GpsTruckProviderLink& link) { return link.id == off; });
        }
        requireAlive();
        auto saving = m_repository.saveTruckProviderLink(true, reused, login.id, vehicle.id, vehicle.plate, truckId);
        GpsTruckProviderLink saved = co_await std::move(saving);
        replaceById(run.links, std::move(saved));
        ++run.linked;
    }
    // Everything is saved; with the account gone there is nothing left to read again.
    if (run.linked > 0 && alive && m_refreshed)
        m_refreshed();
    co_return run;
}

QCoro::Task<void> GpsTruckLinkService::linkGpsVehicleToTruck(QList<GpsAccount> enabledAccounts, QString truckId, GpsVehicle vehicle,
    Language language)
{
    const QString key = gpsVehicleKey(vehicle);
    auto linking = runAlone(GpsLinkLivePicture{std::move(enabledAccounts), {std::move(vehicle)}}, {{key, std::move(truckId)}},
        language, kNoStoredSignInRetryEnd.pick(language));
    co_await std::move(linking);
}

} // namespace quorvane
