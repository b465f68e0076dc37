/*
 * Two coroutines link a GPS vehicle to a fleet truck and report the outcome through one message
 * helper. Each joins the lifetimes of host and account in a ticket before its first wait and tests
 * it after every wait, before either is used again. An exception from the linking is caught and
 * shown as an error, and the result is still true then: it tells the caller that it may go on, not
 * that the link was stored.
 */
#include "gps/dashboard/GpsDashboardTruckActions.h"

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MessageHost.h"
#include "gps/links/GpsCreateAndLinkTruck.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/links/GpsTruckLinkService.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/FleetTruckPickerDialog.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace quorvane {

namespace {

constexpr TextPair kAssignmentSaved{"Fleet assignment saved: ", "Запазена връзка към автопарка: "};
constexpr TextPair kTruckCreatedAndLinked{"Created and linked Fleet truck: ", "Създаден и свързан камион: "};

// A host without a message area gets no message; the action's result does not depend on it.
void say(QWidget* host, const std::exception_ptr& failure, const TextPair& done, const QString& plate)
{
    const AppStrings& s = AppStrings::of(host);
    if (MessageHost* messages = MessageHost::of(host)) {
        if (failure)
            messages->showMessage(s(commonTexts::errorPrefix) + failureText(failure), MessageHost::Tone::error);
        else
            messages->showMessage(s(done) + plate, MessageHost::Tone::success);
    }
}

} // namespace

QCoro::Task<bool> createFleetTruckFor(QWidget* host, ProviderContainer& account, GpsVehicle vehicle)
{
    // The account may end (a sign-out) while the truck is made and linked.
    QPointer<QWidget> shown(host);
    ProviderContainer* scope = &account;
    // Taken before the first co_await, while host and account are both still there to ask.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(host) & scope->lifetimeTicket();
    std::optional<LinkedFleetTruck> saved;
    std::exception_ptr failure;
    try {
        auto creating = createAndLinkFleetTruck(*scope, vehicle, AppStrings::of(host).language());
        saved = co_await std::move(creating);
    } catch (...) {
        // Held until after the lifetime test below, since the error message needs the host too.
        failure = std::current_exception();
    }
    if (!alive || !shown)
        co_return false;
    // A truck that was already in the fleet gets the assignment text, a new one the created text.
    // After a failure `saved` is empty, and the helper shows only the error.
    say(shown.data(), failure, saved && saved->created ? kTruckCreatedAndLinked : kAssignmentSaved, saved ? saved->plate : QString());
    co_return true;
}

// Vehicle, current truck and list are taken by value, so they live in the coroutine's frame while
// the picker is open.
QCoro::Task<bool> assignFleetTruckTo(QWidget* host, ProviderContainer& account, GpsVehicle vehicle, std::optional<Truck> current,
    QList<Truck> trucks)
{
    // The account may end (a sign-out) while the picker is open or the link is stored.
    QPointer<QWidget> shown(host);
    ProviderContainer* scope = &account;
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(host) & scope->lifetimeTicket();
    auto picking = showFleetTruckPickerDialog(host, current, vehicle.plate, trucks);
    const std::optional<Truck> picked = co_await std::move(picking);
    // Closing the picker without a truck ends here too, with nothing stored or said.
    if (!alive || !shown || !picked)
        co_return false;
    std::exception_ptr failure;
    try {
        // Read after the picker has closed, so accounts enabled or disabled meanwhile are taken
        // into account.
        const QList<GpsAccount> enabled = scope->read(gpsLiveStateProvider).enabledAccounts;
        auto linking = scope->read(gpsTruckLinkServiceProvider).linkGpsVehicleToTruck(enabled, picked->id, vehicle, AppStrings::of(shown.data()).language());
        co_await std::move(linking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || !shown)
        co_return false;
    // Both refreshes are asked for only when linking threw nothing, and before true returns to the
    // caller.
    if (!failure) {
        refreshGeofenceAccounts(*scope);
        refreshTruckProviderLinks(*scope);
    }
    say(shown.data(), failure, kAssignmentSaved, picked->plateNumber);
    co_return true;
}

} // namespace quorvane
