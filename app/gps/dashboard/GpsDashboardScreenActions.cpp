/*
 * Runs the actions that start from the selected vehicle or from the page's menu. The selected
 * vehicle's truck is looked up in two lists of the account, and the last match is kept for the
 * next lookup. Actions that open a dialog or store something are coroutines given to
 * startOwnedTask with this screen; they hold the screen by QPointer and a copy of the vehicle, so
 * a later change of selection does not alter what they work on. The create and assign actions
 * place the details again once their helper returns true.
 */
#include "gps/dashboard/GpsDashboardScreen.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/accounts/GpsAccountRegistryImpl.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/dashboard/GpsDashboardTruckActions.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/logic/vehicle/GpsVehicleDetailReads.h"
#include "gps/sharing/ui/ShareTrackingDialog.h"
#include "gps/ui/GpsConnectScreens.h"
#include "gps/ui/vehicle/GpsVehicleTelemetry.h"

#include <QPointer>

#include <memory>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// What the dashboard does for the selected vehicle (its fleet truck, a truck made or assigned for
// it, its telemetry and its shared location) and the GPS pages' shared actions.

FleetTruckMatch GpsDashboardScreen::selectedFleetTruck()
{
    if (!m_selectedVehicle)
        return {};
    const AsyncValue<QList<Truck>>& fleet = m_account.read(fleetTrucksStreamProvider);
    const AsyncValue<QList<GpsTruckProviderLink>>& links = m_account.read(truckProviderLinksProvider);
    // The kept match counts only for the key it was worked out for, so selecting another vehicle
    // during a reload does not show the first one's truck.
    const QString key = gpsVehicleKey(*m_selectedVehicle);
    // While either list is read again the vehicle keeps the truck it had.
    if ((fleet.isLoading() || links.isLoading()) && m_lastMatch && m_lastMatch->first == key)
        return m_lastMatch->second;
    QList<Truck> trucks;
    if (const QList<Truck>* loaded = fleet.valueOrNull())
        for (const Truck& truck : *loaded)
            if (isTruck(truck))
                trucks.append(truck);
    FleetTruckMatch match = m_account.read(fleetGpsLinkResolverProvider).resolveFleetTruck(m_shown, loadedListOrEmpty(links), trucks, *m_selectedVehicle);
    // Kept even when no truck was found or the lists had no value yet; a call made once both have
    // finished loading works it out again and replaces it.
    m_lastMatch = std::pair{key, match};
    return match;
}

void GpsDashboardScreen::createTruckForSelected()
{
    // The flag turns away a second request while the first truck is still being made.
    if (!m_selectedVehicle || m_creatingTruck)
        return;
    m_creatingTruck = true;
    placeDetails();
    QPointer<GpsDashboardScreen> self(this);
    startOwnedTask(this, u"gpsCreateTruck40T"_s, [self, account = &m_account, vehicle = *m_selectedVehicle]() -> QCoro::Task<void> {
        auto creating = createFleetTruckFor(self.data(), *account, vehicle);
        // False means that the screen or the account ended, so no member is touched. A failed save
        // still gives true, which clears the flag and allows another try.
        if (!co_await std::move(creating) || !self)
            co_return;
        self->m_creatingTruck = false;
        self->placeDetails();
    });
}

void GpsDashboardScreen::assignTruckForSelected()
{
    if (!m_selectedVehicle)
        return;
    // Copied at the click, so the picker's list does not change under it; it is empty while no
    // fleet list has loaded.
    QList<Truck> trucks;
    if (const QList<Truck>* loaded = m_account.read(fleetTrucksStreamProvider).valueOrNull())
        trucks = *loaded;
    QPointer<GpsDashboardScreen> self(this);
    startOwnedTask(this, u"gpsAssignFleetTruck"_s,
        [self, account = &m_account, vehicle = *m_selectedVehicle, current = selectedFleetTruck().truck, trucks]() -> QCoro::Task<void> {
            auto assigning = assignFleetTruckTo(self.data(), *account, vehicle, current, trucks);
            // A picker closed without a choice gives false, and the details stay as they are.
            if (co_await std::move(assigning) && self)
                self->placeDetails();
        });
}

void GpsDashboardScreen::openVehicleDetails(const GpsVehicle& vehicle)
{
    // The detail reads need the concrete registry; with another implementation behind the provider
    // nothing opens.
    auto* registry = dynamic_cast<ScopedGpsAccountRegistry*>(&m_account.read(gpsAccountRegistryProvider));
    if (!registry)
        return;
    auto reads = std::make_shared<RegistryVehicleDetailReads>(*registry, m_account.clock());
    QPointer<GpsDashboardScreen> self(this);
    Clock* clock = &m_account.clock();
    startOwnedTask(this, u"gpsVehicleDetails"_s, [self, vehicle, reads, clock]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto showing = showVehicleTelemetryDialog(self.data(), vehicle, reads, *clock);
        co_await std::move(showing);
    });
}

void GpsDashboardScreen::shareVehicle(const GpsVehicle& vehicle)
{
    QPointer<GpsDashboardScreen> self(this);
    ProviderContainer* account = &m_account;
    // The vehicle is captured by value because the caller's reference may not last as long as the
    // dialog.
    startOwnedTask(this, u"gpsShareLocation"_s, [self, account, vehicle]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto sharing = showShareTrackingDialog(self.data(), *account, vehicle);
        co_await std::move(sharing);
    });
}

void GpsDashboardScreen::runPageAction(const QString& action)
{
    if (action != u"add"_s) {
        // The menu's steps may end after this page: they go on through the shell's navigation.
        handleGpsPageMenuAction(this, action, m_account, [navigate = m_context.navigate](const QString& location) {
            // The function was copied into the callback, so this step does not need the screen; an
            // unset function makes it do nothing.
            if (navigate)
                navigate(location, false);
        });
        return;
    }
    const QPointer<GpsDashboardScreen> shown(this);
    startOwnedTask(this, u"gpsAddConnection"_s, [shown, account = &m_account]() -> QCoro::Task<void> {
        if (!shown)
            co_return;
        auto adding = showAddGpsConnectionDialog(shown.data(), *account);
        co_await std::move(adding);
    });
}
} // namespace quorvane
