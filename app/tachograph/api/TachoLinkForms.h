#pragma once

// The forms a tachograph link can create its worker or truck with: the people area's worker form
// and the fleet area's vehicle form. A form that no module implements leaves its "create" action
// out of the link panel and pickers.

#include "core/runtime/MeetingPoint.h"

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class AppRouter;
struct Truck;
struct Worker;

// The worker form; the people module implements it.
class TachoWorkerForm {
public:
    virtual ~TachoWorkerForm() = default;
    // Opens the worker form over `context` with the name and job title filled in; the saved
    // worker, or none when it was cancelled.
    virtual QCoro::Task<std::optional<Worker>> createWorker(QWidget* context, ProviderContainer& account, QString name,
        QString jobTitle) const = 0;
};

inline const OptionalPoint<TachoWorkerForm> tachoWorkerFormPoint{"tachoWorkerForm"};

// The vehicle form; the fleet module implements it.
class TachoTruckForm {
public:
    virtual ~TachoTruckForm() = default;
    // Pushes the new-truck form with the plate filled in over the current page; `onResult` hears
    // once the saved truck, or none when the form closes without one.
    virtual void addTruck(AppRouter& router, QString plate, std::function<void(const std::optional<Truck>&)> onResult) const = 0;
};

inline const OptionalPoint<TachoTruckForm> tachoTruckFormPoint{"tachoTruckForm"};

} // namespace quorvane
