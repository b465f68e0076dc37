#include "people/data/WorkOrderDriverStatus.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RestQuery.h"
#include "core/runtime/AppErrors.h"
#include "people/data/RowFields.h"

#include <algorithm>

namespace quorvane {

namespace {

const QString kAssignmentColumns = QStringLiteral(
    "id,status,current_route_version_id,acknowledged_route_version_id,fetched_route_version_id,fetched_at,"
    "workers(name),"
    "driver_route_versions!current_route_version_id(version_number),"
    "driver_stop_confirmations(route_version_id,stop_id,activity_index,state,arrival_source,override_reason,arrival_radius_m),"
    "driver_stop_unlock_requests(route_version_id,id,stop_id,status,reason,requested_at)");

std::optional<QString> statusOptionalText(const Json& row, const char* key)
{
    return optionalRowText(row, key);
}

QString text(const Json& row, const char* key)
{
    return statusOptionalText(row, key).value_or(QString());
}

const Json& arrayAt(const Json& row, const char* key)
{
    static const Json empty = Json::array();
    const auto it = row.find(key);
    return it != row.end() && it->is_array() ? *it : empty;
}

} // namespace

DriverAssignmentStatus::RouteLine DriverAssignmentStatus::routeLine() const
{
    if (currentRouteVersionId == acknowledgedRouteVersionId)
        return RouteLine::acknowledged;
    return fetchedRouteVersionId == currentRouteVersionId ? RouteLine::fetchedPending : RouteLine::waiting;
}

QList<DriverStopConfirmation> DriverAssignmentStatus::stopsInState(const QString& state) const
{
    QList<DriverStopConfirmation> result;
    for (const DriverStopConfirmation& stop : stops) {
        if (stop.state == state)
            result.append(stop);
    }
    return result;
}

DriverAssignmentStatus DriverAssignmentStatus::fromJson(const Json& row)
{
    if (!row.is_object())
        throw FormatError(QStringLiteral("Unexpected driver assignment"));
    DriverAssignmentStatus status;
    status.id = text(row, "id");
    status.currentRouteVersionId = statusOptionalText(row, "current_route_version_id");
    status.acknowledgedRouteVersionId = statusOptionalText(row, "acknowledged_route_version_id");
    status.fetchedRouteVersionId = statusOptionalText(row, "fetched_route_version_id");
    if (const auto synced = statusOptionalText(row, "last_synced_at"))
        status.lastSyncedAt = Instant::parseIso(*synced);
    if (const auto it = row.find("workers"); it != row.end() && it->is_object()) {
        if (const auto name = it->find("name"); name != it->end() && !name->is_null())
            status.driverName = name->is_string() ? QString::fromStdString(name->get<std::string>())
                                                  : QString::fromStdString(name->dump());
    }
    if (const auto it = row.find("driver_route_versions"); it != row.end() && it->is_object()) {
        if (const auto number = it->find("version_number"); number != it->end() && number->is_number_integer())
            status.versionNumber = number->get<qint64>();
    }
    const std::optional<QString>& current = status.currentRouteVersionId;
    for (const Json& stop : arrayAt(row, "driver_stop_confirmations")) {
        if (!stop.is_object() || statusOptionalText(stop, "route_version_id") != current || !current)
            continue;
        DriverStopConfirmation confirmation;
        confirmation.routeVersionId = text(stop, "route_version_id");
        confirmation.stopId = text(stop, "stop_id");
        if (const auto index = stop.find("activity_index"); index != stop.end() && index->is_number())
            confirmation.activityIndex = index->get<int>();
        confirmation.state = text(stop, "state");
        if (const auto radius = stop.find("arrival_radius_m"); radius != stop.end() && radius->is_number())
            confirmation.arrivalRadiusM = radius->get<int>();
        status.stops.append(confirmation);
    }
    std::stable_sort(status.stops.begin(), status.stops.end(),
        [](const DriverStopConfirmation& a, const DriverStopConfirmation& b) { return a.activityIndex < b.activityIndex; });
    for (const Json& request : arrayAt(row, "driver_stop_unlock_requests")) {
        if (request.is_object() && current && statusOptionalText(request, "route_version_id") == current
            && text(request, "status") == u"pending")
            ++status.pendingUnlockRequests;
    }
    return status;
}

QString unlockRequestCountText(int count, Language language)
{
    if (count == 1)
        return TextPair{"1 stop unlock request", "1 заявка за отключване"}.pick(language);
    return QString::number(count) + TextPair{" stop unlock requests", " заявки за отключване"}.pick(language);
}

std::optional<int> parseArrivalRadius(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 6)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int value = trimmed.toInt();
    if (value < kMinArrivalRadiusM || value > kMaxArrivalRadiusM)
        return std::nullopt;
    return value;
}

QCoro::Task<QList<Json>> loadWorkOrderDriverStatus(BackendClient& client, QString tripId)
{
    RestQuery query = client.from(QStringLiteral("driver_assignments"));
    query.select(kAssignmentColumns)
        .eq(QStringLiteral("trip_id"), tripId)
        .neq(QStringLiteral("status"), QStringLiteral("cancelled"))
        .order(QStringLiteral("assigned_at"), RestOrder::desc());
    const Json reply = co_await query.execute();
    if (!reply.is_array())
        throw FormatError(QStringLiteral("Unexpected driver assignments response"));
    QList<Json> rows;
    for (const Json& row : reply)
        rows.append(row);
    if (rows.isEmpty())
        co_return rows;
    const std::string firstId = rows.first().value("id", std::string());
    auto statusQuery = client.rpc(QStringLiteral("get_driver_operation_status"), Json{{"p_assignment_id", firstId}});
    const Json status = co_await statusQuery.execute();
    if (status.is_object()) {
        const auto synced = status.find("last_synced_at");
        rows.first()["last_synced_at"] = synced != status.end() ? *synced : Json(nullptr);
    }
    co_return rows;
}

QCoro::Task<void> unlockDriverStop(BackendClient& client, QString assignmentId, QString routeVersionId, QString stopId,
    QString reason)
{
    auto query = client.rpc(QStringLiteral("override_driver_stop"),
        Json{{"p_assignment_id", assignmentId.toStdString()}, {"p_route_version_id", routeVersionId.toStdString()},
            {"p_stop_id", stopId.toStdString()}, {"p_reason", reason.trimmed().toStdString()}});
    co_await query.execute();
}

QCoro::Task<void> setDriverStopArrivalRadius(BackendClient& client, QString assignmentId, QString routeVersionId,
    QString stopId, int radiusM)
{
    auto query = client.rpc(QStringLiteral("set_driver_stop_arrival_radius"),
        Json{{"p_assignment_id", assignmentId.toStdString()}, {"p_route_version_id", routeVersionId.toStdString()},
            {"p_stop_id", stopId.toStdString()}, {"p_radius_m", radiusM}});
    co_await query.execute();
}

QCoro::Task<DriverContacts> loadDriverContacts(BackendClient& client, QString tripId)
{
    auto query = client.rpc(QStringLiteral("get_driver_contacts"), Json{{"p_trip_id", tripId.toStdString()}});
    const Json reply = co_await query.execute();
    if (!reply.is_object())
        throw FormatError(QStringLiteral("Unexpected driver contacts response"));
    DriverContacts contacts;
    contacts.dispatchPhone = statusOptionalText(reply, "dispatch_phone");
    if (const auto stops = reply.find("stops"); stops != reply.end() && stops->is_object()) {
        for (auto it = stops->begin(); it != stops->end(); ++it) {
            if (it.value().is_string())
                contacts.stopPhones.insert(QString::fromStdString(it.key()),
                    QString::fromStdString(it.value().get<std::string>()));
        }
    }
    co_return contacts;
}

QCoro::Task<void> saveDriverContacts(BackendClient& client, QString tripId, QString dispatchPhone,
    std::optional<QString> stopId, QString stopPhone)
{
    auto query = client.rpc(QStringLiteral("set_driver_contacts"),
        Json{{"p_trip_id", tripId.toStdString()}, {"p_dispatch_phone", dispatchPhone.trimmed().toStdString()},
            {"p_stop_id", stopId ? Json(stopId->toStdString()) : Json(nullptr)},
            {"p_stop_phone", stopPhone.trimmed().toStdString()}});
    co_await query.execute();
}

} // namespace quorvane
