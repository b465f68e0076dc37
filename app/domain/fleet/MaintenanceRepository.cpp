#include "domain/fleet/MaintenanceRepository.h"

#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "domain/fleet/FleetRows.h"

#include <algorithm>

namespace quorvane {

namespace {
constexpr qsizetype kTrucksPerChunk = 100;
constexpr qint64 kRowsPerPage = 500;

// Every row of `table` for the vehicles, page by page in id order.
QCoro::Task<Json> readAllPages(BackendClient& client, QString table, QList<RestValue> truckIds, bool activeOnly)
{
    Json all = Json::array();
    std::optional<QString> lastId;
    while (true) {
        RestQuery query = client.from(table);
        query.select(QStringLiteral("*")).in(QStringLiteral("truck_id"), truckIds);
        if (activeOnly)
            query.eq(QStringLiteral("is_active"), true);
        if (lastId)
            query.gt(QStringLiteral("id"), *lastId);
        query.order(QStringLiteral("id")).limit(kRowsPerPage);
        Json page = co_await query.execute();
        if (!page.is_array() || page.empty())
            co_return all;
        const QString pageLastId = QString::fromStdString(page.back().value("id", std::string()));
        if (lastId && pageLastId == *lastId)
            throw StateError(QStringLiteral("Maintenance pagination did not advance"));
        lastId = pageLastId;
        for (Json& row : page)
            all.push_back(std::move(row));
    }
}
} // namespace

QCoro::Task<MaintenanceBundle> MaintenanceRepository::loadForTrucks(QSet<QString> truckIds)
{
    MaintenanceBundle bundle;
    if (truckIds.isEmpty())
        co_return bundle;
    QStringList ids(truckIds.cbegin(), truckIds.cend());
    std::sort(ids.begin(), ids.end());
    for (qsizetype start = 0; start < ids.size(); start += kTrucksPerChunk) {
        QList<RestValue> chunk;
        for (const QString& id : ids.mid(start, kTrucksPerChunk))
            chunk.append(RestValue(id));
        const Json schedules = co_await readAllPages(m_client, QStringLiteral("maintenance_schedules"), chunk, true);
        for (const Json& row : schedules)
            bundle.schedules.append(maintenanceScheduleFromRow(row));
        const Json records = co_await readAllPages(m_client, QStringLiteral("maintenance_records"), chunk, false);
        for (const Json& row : records)
            bundle.records.append(maintenanceRecordFromRow(row));
    }
    co_return bundle;
}

QCoro::Task<QList<MaintenanceSchedule>> MaintenanceRepository::loadActiveMaintenanceSchedules(QString truckId)
{
    RestQuery query = m_client.from(QStringLiteral("maintenance_schedules"));
    query.select(QStringLiteral("*"))
        .eq(QStringLiteral("truck_id"), truckId)
        .eq(QStringLiteral("is_active"), true)
        .order(QStringLiteral("interval_km"), RestOrder::asc().nullsLast());
    const Json rows = co_await query.execute();
    QList<MaintenanceSchedule> schedules;
    for (const Json& row : rows.is_array() ? rows : Json::array())
        schedules.append(maintenanceScheduleFromRow(row));
    co_return schedules;
}

QCoro::Task<QList<ServiceDueSummary>> MaintenanceAlertService::loadSummaries(QList<Truck> trucks)
{
    if (trucks.isEmpty())
        co_return QList<ServiceDueSummary>{};
    QSet<QString> ids;
    for (const Truck& truck : trucks)
        ids.insert(truck.id);
    const MaintenanceBundle bundle = co_await m_repository.loadForTrucks(ids);
    const QDate today = m_clock.now().toDateTime().toLocalTime().date();
    co_return buildFleetMaintenanceRows(trucks, bundle, nullptr, today);
}

} // namespace quorvane
