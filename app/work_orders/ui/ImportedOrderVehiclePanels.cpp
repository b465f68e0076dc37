#include "work_orders/ui/ImportedOrderVehiclePanels.h"

#include "core/runtime/AsyncValue.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppModules.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/workers/WorkerProviders.h"
#include "partners/api/CustomerProviders.h"
#include "tariffs/api/ImportedOrderVehiclePanel.h"
#include "work_orders/ui/TariffRowCarrierVehicleBlock.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace quorvane {

namespace {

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
    row.truckPlate = order.truckPlate;
    row.trailerPlate = order.trailerPlate;
    row.driverName = order.driverName;
    row.driverPhone = order.driverPhone;
    row.fleetTruck = withId(trucks, order.pickedTruckId);
    row.fleetTrailer = withId(trailers, order.pickedTrailerId);
    row.fleetDriver = withId(workers, order.pickedDriverId);
    row.forwarded = order.forwarded;
    row.carrierCustomerId = order.carrierId;
    row.savedCarrierDriver = order.pickedCarrierDriver;
    return row;
}

class VehiclePanels : public ImportedOrderVehiclePanels {
public:
    QWidget* makePanel(ProviderContainer& account, const ImportedOrderVehicle& order, bool editable, Language language,
        std::function<void(const ImportedOrderVehicle&)> edited, QWidget* parent) const override
    {
        auto* block = new TariffRowCarrierVehicleBlock(rowOf(order, {}, {}, {}), editable, language, parent);
        if (!editable)
            return block;
        QPointer<TariffRowCarrierVehicleBlock> guard(block);
        auto lists = std::make_shared<std::vector<std::unique_ptr<ProviderSubscription>>>();
        // The picks the order came with count once the lists they name are there.
        const auto show = [guard, &account, order] {
            if (!guard)
                return;
            const QList<Truck> trucks = loadedOr(account.read(fleetTrucksStreamProvider));
            const QList<Truck> trailers = loadedOr(account.read(fleetTrailersStreamProvider));
            const QList<Worker> workers = loadedOr(account.read(workersListProvider));
            guard->setRow(rowOf(order, trucks, trailers, workers));
            guard->setChoices(trucks, trailers, workers, loadedOr(account.read(companyCustomerDriversProvider)),
                loadedOr(account.read(companyCustomerTrucksProvider)), loadedOr(account.read(companyCustomerTrailersProvider)));
        };
        lists->push_back(account.listen(fleetTrucksStreamProvider, show));
        lists->push_back(account.listen(fleetTrailersStreamProvider, show));
        lists->push_back(account.listen(workersListProvider, show));
        lists->push_back(account.listen(companyCustomerDriversProvider, show));
        lists->push_back(account.listen(companyCustomerTrucksProvider, show));
        lists->push_back(account.listen(companyCustomerTrailersProvider, show));
        show();
        QObject::connect(block, &TariffRowCarrierVehicleBlock::edited, block,
            [block, lists, order, edited = std::move(edited)] {
                const QuickEditVehicleInputs now = block->inputs();
                ImportedOrderVehicle vehicle = order;
                vehicle.truckPlate = now.truckPlateText.value_or(QString());
                vehicle.trailerPlate = now.trailerPlateText.value_or(QString());
                vehicle.driverName = now.driverNameText.value_or(QString());
                vehicle.driverPhone = now.driverPhoneText.value_or(QString());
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
