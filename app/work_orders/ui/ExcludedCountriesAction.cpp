/*
 * Waits for the picker, then stores its answer in the shared vehicle profile and has the route
 * recalculated. `account` must outlive the wait.
 */
#include "work_orders/ui/ExcludedCountriesAction.h"

#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/api/RouteDraftController.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

namespace quorvane {

QCoro::Task<void> pickExcludedCountries(QWidget* context, ProviderContainer& account, ExcludedCountryPicker picker)
{
    if (!context || !picker)
        co_return;
    // The widget may be destroyed or hidden while the picker is open; the answer is then dropped.
    QPointer<QWidget> alive(context);
    const QList<QString> current = account.read(editorVehicleProfileProvider).excludeCountries;
    auto picking = picker(context, current);
    const std::optional<QList<QString>> chosen = co_await std::move(picking);
    if (!alive || !chosen || !alive->isVisible())
        co_return;
    // Compared as sets, so order and duplicates do not count.
    if (QSet<QString>(chosen->cbegin(), chosen->cend()) == QSet<QString>(current.cbegin(), current.cend()))
        co_return;
    // Read again after the wait, so changes made to other profile fields meanwhile are kept.
    TruckVehicleProfile next = account.read(editorVehicleProfileProvider);
    next.excludeCountries = *chosen;
    account.set(editorVehicleProfileProvider, next);
    RouteDraftController& route = account.read(routeDraftProvider);
    if (route.state().rows.size() > 1)
        route.scheduleRecalculation(0);
}

} // namespace quorvane
