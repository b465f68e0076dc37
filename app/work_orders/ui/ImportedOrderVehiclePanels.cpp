/*
 * Builds the vehicle panel of an imported order around a TariffRowCarrierVehicleBlock. Fleet
 * trucks, trailers, workers and the carrier's saved assets arrive asynchronously; a change in one
 * of them runs a shared refresh function that rebuilds the block's row and choices. In the other
 * direction, an edit in the block is merged into a copy of the order and given to the caller.
 * Subscriptions and asset pages live as long as the block's signal connections.
 */
#include "work_orders/ui/ImportedOrderVehiclePanels.h"

#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppModules.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/workers/WorkerProviders.h"
#include "partners/api/CarrierAssetPages.h"
#include "partners/api/CustomerProviders.h"
#include "work_orders/api/ImportedOrderVehiclePanel.h"
#include "work_orders/ui/TariffRowCarrierVehicleBlock.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace quorvane {

namespace {

// Returns a copy of the first item with the id. An absent id and an id missing from the list both
// give an empty result, so callers cannot tell the two apart.
template<typename Item>
std::optional<Item> withId(const QList<Item>& items, const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    for (const Item& item : items)
        if (item.id == *id)
            return item;
    return std::nullopt;
}

// A list that is still loading or has no value counts as empty, which lets the panel be shown
// before the data is there.
template<typename Value>
Value loadedOr(const AsyncValue<Value>& value)
{
    return value.valueOrNull() ? *value.valueOrNull() : Value{};
}

// The block's row for an imported order: its picks as the loaded records they name.
TariffRowVehicle rowOf(const ImportedOrderVehicle& order, const QList<Truck>& trucks, const QList<Truck>& trailers,
    const QList<Worker>& workers)
{
    TariffRowVehicle row;
    row.id = order.key;
    row.version = order.revision;
    // The plates, name and phone are copied as text whatever the lists hold, so they can be shown
    // even when no fleet record is found.
    row.truckPlate = order.truckPlate;
    row.trailerPlate = order.trailerPlate;
    row.driverName = order.driverName;
    row.driverPhone = order.driverPhone;
    // These three depend on the lists: while a list is empty its pick stays unset, and a later
    // refresh fills it in. The saved carrier driver needs no such lookup, since the order brings
    // the record itself.
    row.fleetTruck = withId(trucks, order.pickedTruckId);
    row.fleetTrailer = withId(trailers, order.pickedTrailerId);
    row.fleetDriver = withId(workers, order.pickedDriverId);
    row.forwarded = order.forwarded;
    row.carrierCustomerId = order.carrierId;
    row.savedCarrierDriver = order.pickedCarrierDriver;
    return row;
}

// The saved carrier assets one editable block offers.
struct SavedAssetPages {
    SavedAssetPages(ProviderContainer& account, QObject* owner, const std::function<void()>& changed)
        : drivers(account, customerDriversProvider, companyCustomerDriverPageProvider, owner, changed),
          trucks(account, customerTrucksProvider, companyCustomerTruckPageProvider, owner, changed),
          trailers(account, customerTrailersProvider, companyCustomerTrailerPageProvider, owner, changed)
    {
    }
    CarrierAssetPages<CustomerDriver> drivers;
    CarrierAssetPages<CustomerTruck> trucks;
    CarrierAssetPages<CustomerTrailer> trailers;
};

class VehiclePanels : public ImportedOrderVehiclePanels {
public:
    QWidget* makePanel(ProviderContainer& account, const ImportedOrderVehicle& order, bool editable, Language language,
        std::function<void(const ImportedOrderVehicle&)> edited, QWidget* parent) const override
    {
        // The first row is built from empty lists, so it has the order's texts but no fleet
        // records. A read-only block stays that way and needs no subscriptions.
        auto* block = new TariffRowCarrierVehicleBlock(rowOf(order, {}, {}, {}), editable, language, parent);
        if (!editable)
            return block;
        QPointer<TariffRowCarrierVehicleBlock> guard(block);
        // Subscriptions last only as long as they are held. The edited handler at the end captures
        // this list for that purpose, though it never reads it.
        auto lists = std::make_shared<std::vector<std::unique_ptr<ProviderSubscription>>>();
        // The saved drivers, trucks and trailers offered: the order's carrier's own whole, and a
        // page of the company's others holding what is typed (the first ones while nothing is).
        auto show = std::make_shared<std::function<void()>>();
        // Calls through the shared holder, because the refresh function needs the asset pages and
        // these need this callback when they are constructed. The holder is filled once both
        // exist.
        const auto changed = [show] { (*show)(); };
        // The refresh function takes only a raw pointer to these pages. The pages are given a
        // callback that holds the refresh function, so a shared pointer back to them could form a
        // ring that never frees itself.
        auto saved = std::make_shared<SavedAssetPages>(account, block, changed);
        // The picks the order came with count once the lists they name are there.
        *show = [guard, &account, order, pages = saved.get()] {
            if (!guard)
                return;
            const QList<Truck> trucks = loadedOr(account.read(fleetTrucksStreamProvider));
            const QList<Truck> trailers = loadedOr(account.read(fleetTrailersStreamProvider));
            const QList<Worker> workers = loadedOr(account.read(workersListProvider));
            // The row and the choices are built from the same reads, so a picked record comes from
            // the very list that is offered.
            guard->setRow(rowOf(order, trucks, trailers, workers));
            guard->setChoices(trucks, trailers, workers, pages->drivers.rows(), pages->trucks.rows(), pages->trailers.rows());
        };
        lists->push_back(account.listen(fleetTrucksStreamProvider, changed));
        lists->push_back(account.listen(fleetTrailersStreamProvider, changed));
        lists->push_back(account.listen(workersListProvider, changed));
        // An order that is not forwarded, or is forwarded without a carrier id, follows an empty
        // carrier.
        const QString carrier = order.forwarded ? order.carrierId.value_or(QString()) : QString();
        saved->drivers.followCarrier(carrier);
        saved->trucks.followCarrier(carrier);
        saved->trailers.followCarrier(carrier);
        // Starts with an empty search text; typing in a field later replaces the text for that
        // kind of asset only.
        saved->drivers.followText(QString());
        saved->trucks.followText(QString());
        saved->trailers.followText(QString());
        QObject::connect(block, &TariffRowCarrierVehicleBlock::driverTyped, block, [saved](const QString& text) { saved->drivers.followText(text); });
        QObject::connect(block, &TariffRowCarrierVehicleBlock::truckTyped, block, [saved](const QString& text) { saved->trucks.followText(text); });
        QObject::connect(block, &TariffRowCarrierVehicleBlock::trailerTyped, block, [saved](const QString& text) { saved->trailers.followText(text); });
        (*show)();
        // This connection owns the subscriptions and shares the asset pages with the three typing
        // handlers. Destroying the block drops its connections and so releases them.
        QObject::connect(block, &TariffRowCarrierVehicleBlock::edited, block,
            [block, lists, saved, order, edited = std::move(edited)] {
                const QuickEditVehicleInputs now = block->inputs();
                // Starting from the original order keeps what the block does not edit, such as the
                // key, revision, forwarded flag and carrier id.
                ImportedOrderVehicle vehicle = order;
                vehicle.truckPlate = now.truckPlateText.value_or(QString());
                vehicle.trailerPlate = now.trailerPlateText.value_or(QString());
                vehicle.driverName = now.driverNameText.value_or(QString());
                vehicle.driverPhone = now.driverPhoneText.value_or(QString());
                // Only the id of a selected record is stored. Clearing a selection clears the id
                // as well, while the typed plate or name is carried separately as text.
                vehicle.pickedTruckId = now.selectedTruck ? std::optional<QString>(now.selectedTruck->id) : std::nullopt;
                vehicle.pickedTrailerId = now.selectedTrailer ? std::optional<QString>(now.selectedTrailer->id) : std::nullopt;
                vehicle.pickedDriverId = now.selectedDriver ? std::optional<QString>(now.selectedDriver->id) : std::nullopt;
                vehicle.pickedCarrierDriver = now.carrierDriver;
                edited(vehicle);
            });
        return block;
    }
};

} // namespace

void registerImportedOrderVehiclePanels(AppModules& modules)
{
    modules.implement(importedOrderVehiclePanelsPoint, [](Ref&) { return std::make_shared<VehiclePanels>(); });
}

} // namespace quorvane
