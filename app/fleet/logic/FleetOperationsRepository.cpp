#include "fleet/logic/FleetOperationsRepository.h"

namespace quorvane {

FleetOperationsRepository::FleetOperationsRepository(BackendClient& client, std::function<void()> refresh)
    : m_client(client), m_refresh(std::move(refresh))
{
}

QCoro::Task<FleetOperationsSnapshot> FleetOperationsRepository::loadSnapshot(QStringList truckIds)
{
    return loadFleetOperationsSnapshot(m_client, std::move(truckIds));
}

QCoro::Task<RepairHistoryPage> FleetOperationsRepository::fetchRepairHistoryPage(QString truckId,
    std::optional<RepairHistoryCursor> cursor)
{
    return quorvane::fetchRepairHistoryPage(m_client, std::move(truckId), std::move(cursor));
}

void FleetOperationsRepository::refresh() const
{
    if (m_refresh)
        m_refresh();
}

} // namespace quorvane
