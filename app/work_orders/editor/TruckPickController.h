#pragma once

// The editor's truck field without its widget: a picked entry writes the truck, its plate and its
// routing profile, then fills the trailer and the driver from what is known about the truck (the
// worker assigned to it, the combination last used with the plate, its own trailer). Every fill is
// dropped when another truck was picked or the trailer or driver was edited meanwhile, and a fill
// that stands unedited is undone when the truck changes.

#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/PickerOptions.h"
#include "domain/workers/Worker.h"
#include "core/runtime/AsyncGuard.h"
#include "work_orders/editor/VehiclePickerRules.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The customer whose saved trucks, trailers and drivers the vehicle fields list first: the order's
// customer while the order is forwarded, none otherwise.
std::optional<QString> vehiclePickerCustomerId(ProviderContainer& account);

class TruckPickController {
public:
    // Where the fills read; each empty one reads the account's repositories.
    struct Loaders {
        std::function<QCoro::Task<std::optional<CustomerVehicle>>(QString plate)> vehicleSuggestion;
        std::function<QCoro::Task<QList<Truck>>()> trailers;
        std::function<QCoro::Task<QList<Worker>>()> workers;
    };

    explicit TruckPickController(ProviderContainer& account, Loaders loaders = {});
    ~TruckPickController();

    // A chosen entry; `vehicles` is the company's loaded vehicle list (none while it loads).
    void pick(const TruckOption& option, const std::optional<QList<Truck>>& vehicles);
    // Every change of the field's text: the plate follows it, a picked truck of another plate goes.
    void type(const QString& text);
    // The clear button: truck and plate go; the rest stays.
    void clear();
    // The field lost the focus: a plate outside the list is a truck of its own (40 t, five axles).
    void leave(const QString& text, const QList<TruckOption>& options);

    // Called at the end of every pick.
    std::function<void()> onChanged = [] {};
    // Fills still under way (tests wait for none).
    int pendingFills() const { return m_pending; }
    const TruckSelectionTracker& tracker() const { return m_tracker; }

private:
    QCoro::Task<void> suggestTrailerAndDriver(QString plate, std::optional<Truck> truck);
    QCoro::Task<void> fillAssignedDriver(Truck truck, int token);
    QCoro::Task<void> fillTrailer(std::optional<QString> trailerId, std::optional<QString> trailerPlate, int token,
        int trailerCount, QString truckPlate);
    void begin(const QString& plate, bool* changed);
    void startFill(const QString& plate, std::optional<Truck> truck);
    bool isCurrentTruckPlate(const QString& plate, int token) const;
    bool hasDriverEntry() const;
    bool hasTrailerEntry() const;
    // What a fill checks after each wait: the controller belongs to the editor, which may outlive
    // its account (a sign-out while a fill waits), so the account's lifetime counts as well.
    AsyncGuard::Ticket fillTicket() const;

    ProviderContainer& m_account;
    Loaders m_loaders;
    TruckSelectionTracker m_tracker;
    int m_pending = 0;
    std::vector<std::unique_ptr<ProviderSubscription>> m_listeners;
    AsyncGuard m_guard;
};

} // namespace quorvane
