#pragma once

// What both fleet screens list: the live vehicles through the search and filters, sorted with the
// operations snapshot and maintenance rows the screen last saw. Light on includes: the screens'
// headers hold a FleetListInputs.

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
struct FleetListContext;
struct FleetOperationsSnapshot;
struct ServiceDueSummary;
struct Truck;
struct TruckViewModel;

struct FleetListInputs {
    std::shared_ptr<const FleetOperationsSnapshot> snapshot;
    std::shared_ptr<const QList<ServiceDueSummary>> maintenanceRows;

    // Takes what the account's providers hold now: a reload keeps the last values until the new
    // ones arrive, a failed one drops them.
    void take(ProviderContainer& account);
    FleetListContext context() const;
};

QList<Truck> visibleFleetVehicles(ProviderContainer& account, const FleetListInputs& inputs);

// Follows all that visibleFleetVehicles reads: the live vehicles, the search, the filters, and the
// operations snapshot and maintenance rows, which go into `inputs` (now too) before `changed` runs.
// The subscriptions are added to `subscriptions`; the filters are followed while `receiver` lives.
void followFleetListInputs(ProviderContainer& account, FleetListInputs& inputs, QObject* receiver, std::function<void()> changed,
    std::vector<std::unique_ptr<ProviderSubscription>>& subscriptions);

// The vehicles of `visible` whose ids are selected, in the list's order: what a bulk action of
// either screen acts on.
QList<Truck> selectedFleetVehicles(const QList<Truck>& visible, const QSet<QString>& selected);

// The cards' view models of `visible`, in its order, from the account's vehicle rows and the
// maintenance rows of `inputs` (truckViewModelFor; the fallback while those are missing).
QList<TruckViewModel> fleetViewModelsOf(ProviderContainer* account, const QList<Truck>& visible,
    const FleetListInputs& inputs);

} // namespace quorvane
