#include "work_orders/repository/WorkOrderListInvalidation.h"

#include "work_orders/api/TripsRepository.h"

namespace quorvane {

WorkOrderListInvalidation::WorkOrderListInvalidation(TripsRepository& repository, std::function<void()> invalidateAll,
    QObject* parent)
    : QObject(parent)
{
    connect(&repository, &TripsRepository::workOrdersChanged, this, [this, invalidateAll = std::move(invalidateAll)] {
        invalidateAll();
        emit invalidated();
    });
}

} // namespace quorvane
