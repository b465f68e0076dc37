#pragma once

// The forms a tachograph link can create its worker or truck with: the people area fills in the
// worker form and the fleet area the vehicle form (AppModules::extend). A form left empty leaves
// its "create" action out of the link panel and pickers.

#include "core/runtime/ProviderContainer.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class AppRouter;
struct Truck;
struct Worker;

struct TachoLinkForms {
    // Opens the worker form over `context` with the name and job title filled in; the saved
    // worker, or none when it was cancelled.
    std::function<QCoro::Task<std::optional<Worker>>(QWidget* context, ProviderContainer& account, QString name, QString jobTitle)>
        createWorker;
    // Pushes the new-truck form with the plate filled in over the current page; `onResult` hears
    // once the saved truck, or none when the form closes without one.
    std::function<void(AppRouter& router, QString plate, std::function<void(const std::optional<Truck>&)> onResult)> addTruck;
};

extern const Provider<TachoLinkForms> tachoLinkFormsProvider;

} // namespace quorvane
