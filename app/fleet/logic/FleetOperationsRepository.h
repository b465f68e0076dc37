#pragma once

// The one way into the company's fleet operations: the snapshot, a vehicle's repair history and,
// after every change made here, the refresh that makes the screens showing them read again.

#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/RepairHistory.h"

#include <functional>

namespace quorvane {

class BackendClient;

class FleetOperationsRepository {
public:
    FleetOperationsRepository(BackendClient& client, std::function<void()> refresh);

    QCoro::Task<FleetOperationsSnapshot> loadSnapshot(QStringList truckIds);
    QCoro::Task<RepairHistoryPage> fetchRepairHistoryPage(QString truckId, std::optional<RepairHistoryCursor> cursor);

    // Moves the fleet operations, maintenance and work-order revisions, in that order: a repair
    // changes the maintenance history and may change what work orders show of the truck.
    void refresh() const;

private:
    BackendClient& m_client;
    std::function<void()> m_refresh;
};

} // namespace quorvane
