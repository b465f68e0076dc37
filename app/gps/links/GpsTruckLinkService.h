#pragma once

// Ties a live GPS vehicle to a fleet truck: makes sure the company's server holds an active copy
// of the vehicle's GPS login and exactly one active link row joins the provider vehicle and the
// truck, reusing the vehicle's or the truck's row (the truck's own row is switched off when both
// exist). One run at a time for the account: a second one is refused while the first is saved,
// and the backend refuses a racing second active row of a truck or vehicle.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/links/GpsFleetLinkRepository.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GpsAccountRegistry;

// What the live picture gives a link run: its enabled accounts and its vehicles.
struct GpsLinkLivePicture {
    QList<GpsAccount> enabledAccounts;
    QList<GpsVehicle> vehicles;
};

// The logins and link rows as a run of several links left them (the saved rows in place of the
// ones they replaced), and how many vehicles it linked.
struct GpsTruckLinkRun {
    QList<GeofenceAccount> logins;
    QList<GpsTruckProviderLink> links;
    int linked = 0;
};

inline constexpr TextPair kGpsDashboardNotReady{"GPS dashboard is not ready yet.", "GPS таблото все още не е готово."};
inline constexpr TextPair kSelectLiveGpsVehicle{
    "Select at least one live GPS vehicle first.", "Моля, първо изберете поне едно GPS превозно средство на живо."};

class GpsTruckLinkService {
public:
    // `refreshed` reads the logins and links again after a run.
    GpsTruckLinkService(BackendGpsFleetLinkRepository& repository, GpsAccountRegistry& registry, std::function<void()> refreshed)
        : m_repository(repository), m_registry(registry), m_refreshed(std::move(refreshed))
    {
    }

    // Fails with "Vehicle "<registration>" has no GPS account context.", "Active GPS account not
    // found for "<registration>".", "Stored credentials not found for <label>. Reconnect the GPS
    // account and try again." (each in `language`) or the backend's error; writes done before a
    // failure stay.
    QCoro::Task<void> linkGpsVehicleToTruck(QList<GpsAccount> enabledAccounts, QString truckId, GpsVehicle vehicle,
        Language language);

    // Links every (vehicle key, truck id) entry in order, under the same one-run guard: keys of no
    // live vehicle are skipped and a truck is linked to the first vehicle given for it. The logins
    // and links are read once; the login of an entry's account is created from the stored sign-in
    // or switched on again when needed. Fails, in `language`, without a live picture ("GPS
    // dashboard is not ready yet."), with no entry, or at the first entry that cannot be linked
    // (entries before it stay saved); after a run that linked vehicles, the logins and links are
    // read again.
    QCoro::Task<GpsTruckLinkRun> linkVehiclesToTrucks(std::optional<GpsLinkLivePicture> live,
        QList<QPair<QString, QString>> entries, Language language);

private:
    // `noSignInEnd` ends the message of an account whose login the server lacks and whose sign-in
    // is not stored.
    QCoro::Task<GpsTruckLinkRun> runLinks(GpsLinkLivePicture live, QList<QPair<QString, QString>> entries, Language language,
        QString noSignInEnd);
    // Marks a run as started; a second one while the first is saved is refused.
    void startRun(Language language);
    // `runLinks` as the only run under way: refused while another is saved, over when it ends.
    QCoro::Task<GpsTruckLinkRun> runAlone(GpsLinkLivePicture live, QList<QPair<QString, QString>> entries, Language language,
        QString noSignInEnd);

    BackendGpsFleetLinkRepository& m_repository;
    GpsAccountRegistry& m_registry;
    std::function<void()> m_refreshed;
    bool m_running = false;
    // Ends with the account: a run that waited touches the service, its repository and the GPS
    // accounts again only while this holds.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
