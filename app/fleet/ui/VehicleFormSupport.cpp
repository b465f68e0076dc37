#include "fleet/ui/VehicleFormSupport.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MessageHost.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/VehicleFormOptions.h"
#include "people/api/PeopleProviders.h"

#include <QComboBox>

namespace quorvane {

QComboBox* vehicleChoiceBox(const QString& objectName, const QList<VehicleChoice>& choices, const QVariant& current,
    QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    for (const VehicleChoice& choice : choices)
        box->addItem(choice.text, choice.value);
    box->setCurrentIndex(std::max(0, current.isValid() ? box->findData(current) : 0));
    return box;
}

QList<VehicleChoice> vehicleYearChoices(const QString& hint, ProviderContainer* account)
{
    QList<VehicleChoice> choices{{hint, QVariant()}};
    if (!account)
        return choices;
    for (int year : account->read(vehicleYearOptionsProvider))
        choices.append({QString::number(year), year});
    return choices;
}

QList<VehicleChoice> emissionClassChoices()
{
    QList<VehicleChoice> choices;
    for (EmissionClass value : enumValues<EmissionClass>())
        choices.append({QStringLiteral("Euro ") + QString::number(int(value) + 1), int(value)});
    return choices;
}

QList<VehicleChoice> axleCountChoices(const QString& suffix)
{
    QList<VehicleChoice> choices;
    for (AxleCount value : enumValues<AxleCount>())
        choices.append({QString::number(int(value) + 2) + suffix, int(value)});
    return choices;
}

void fillOperatorChoices(QComboBox* box, ProviderContainer& account, const std::optional<QString>& selectedId,
    const std::optional<QString>& selectedName)
{
    const AppStrings& strings = AppStrings::of(box);
    const QList<Worker>* workers = account.read(workersStreamProvider).valueOrNull();
    box->clear();
    box->addItem(strings(fleetTexts::unassigned), QString());
    bool found = !selectedId;
    if (workers) {
        for (const Worker& worker : *workers) {
            box->addItem(worker.name, worker.id);
            found = found || worker.id == selectedId;
        }
    }
    if (!found)
        box->addItem(selectedName.value_or(*selectedId), *selectedId);
    box->setCurrentIndex(std::max(0, box->findData(selectedId.value_or(QString()))));
}

QCoro::Task<TruckState> storeVehicle(ProviderContainer& account, std::optional<QString> id, VehicleValues values)
{
    TruckActionsController& actions = account.read(truckActionsControllerProvider);
    if (id) {
        auto task = actions.update(*id, std::move(values));
        co_return co_await std::move(task);
    }
    auto task = actions.create(std::move(values));
    co_return co_await std::move(task);
}

void leaveVehicleForm(QWidget* form, AppRouter* router, const VehicleFormOptions& options, const std::optional<Truck>& saved,
    const QString& message)
{
    if (options.returnsResult) {
        if (options.onResult)
            options.onResult(saved);
        if (router)
            router->pop();
        return;
    }
    if (!message.isEmpty())
        showSnackMessage(form->window(), message);
    if (router)
        router->go(QStringLiteral("/transport/fleet"));
}

} // namespace quorvane
