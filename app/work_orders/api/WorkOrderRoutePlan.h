#pragma once

// The planned route of the work order the editor has open, which the routing area keeps: the route
// settings stored with a work order and the route sent to the driver's app. Optional: without
// them the editor keeps no route settings and its driver-route panel stays empty.

#include "core/runtime/MeetingPoint.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

// The route settings: dropped before the editor loads a work order, restored once it has (the
// restore reports its own failure), stored after a save (throws when they could not be), and what
// a save must wait for.
class WorkOrderRouteSettings {
public:
    struct Status {
        bool restoreFailed = false;
        bool restoring = false;
        bool legBusy = false;
    };
    virtual ~WorkOrderRouteSettings() = default;
    virtual void reset(ProviderContainer& account) const = 0;
    virtual QCoro::Task<void> restoreSavedPlan(ProviderContainer& account, Trip trip) const = 0;
    virtual QCoro::Task<void> retrySavedPlanRestore(ProviderContainer& account) const = 0;
    virtual QCoro::Task<void> save(ProviderContainer& account, Trip saved) const = 0;
    virtual Status status(ProviderContainer& account) const = 0;
    // Some leg waits for a recalculation after its shaping changed, so the editor must not save yet.
    virtual bool legBusy(ProviderContainer& account) const = 0;
    // Why the route could not be calculated or sent, in `language`; none when nothing failed.
    virtual std::optional<QString> errorText(ProviderContainer& account, Language language) const = 0;
};

inline const OptionalPoint<WorkOrderRouteSettings> workOrderRouteSettingsPoint{"workOrderRouteSettings"};

// The route in the driver's app.
class WorkOrderDriverRoute {
public:
    // What the editor's driver-route panel shows of the planned route.
    struct Status {
        int legCount = 0;
        // Some leg is being calculated or is not complete, or the legs load.
        bool legsBusy = false;
        bool publishing = false;
        bool restoring = false;
        bool restoreFailed = false;
        // The driver does not have the planned route in its current form.
        bool unpublished = true;
    };
    virtual ~WorkOrderDriverRoute() = default;
    // `driverId` and `goods`: the editor's picked driver and goods.
    virtual Status status(ProviderContainer& account, const std::optional<QString>& driverId, const QList<Goods>& goods) const = 0;
    // Calls `changed` whenever the planned route or the stops change, for as long as the answer is held.
    virtual std::shared_ptr<void> watch(ProviderContainer& account, std::function<void()> changed) const = 0;
    // Sends the stored route of the saved work order to its driver's app; false when it cannot.
    virtual QCoro::Task<bool> publish(ProviderContainer& account, QString notice, QString tripId, QString workerId) const = 0;
    // Sends the work order as stored to its driver's app from the lists (a second send of the same
    // work order while one runs joins it); none when it was sent, else what stopped it in `language`.
    virtual QCoro::Task<std::optional<QString>> sendWorkOrder(ProviderContainer& account, QString tripId, Language language) const = 0;
};

inline const OptionalPoint<WorkOrderDriverRoute> workOrderDriverRoutePoint{"workOrderDriverRoute"};

} // namespace quorvane
