#pragma once

// What the work orders take of the partners area: the typical loading time at a placed loading
// stop and the carrier history of forwarded orders. Optional: without it the stop cards show no
// loading hint and the carriers' histories are left as they were.

#include "core/runtime/MeetingPoint.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;

class WorkOrderPartnerServices {
public:
    virtual ~WorkOrderPartnerServices() = default;
    // The loading hint of a stop card, told while the GPS history is checked and when it has no
    // completed visits yet.
    virtual QWidget* loadingVisitBadge(ProviderContainer& account, const QString& address, double lat, double lng,
        QWidget* parent) const = 0;
    // Records a forwarded order's truck, trailer and driver in its carrier's history after it was
    // saved (with the carrier driver chosen in the editor or a quick edit); throws when it could
    // not. The carrier driver as stored (none without a driver).
    virtual QCoro::Task<std::optional<CustomerDriver>> syncCarrierAssets(ProviderContainer& account, Trip saved,
        std::optional<CustomerDriver> carrierDriver) const = 0;
};

inline const OptionalPoint<WorkOrderPartnerServices> workOrderPartnerServicesPoint{"workOrderPartnerServices"};

} // namespace quorvane
