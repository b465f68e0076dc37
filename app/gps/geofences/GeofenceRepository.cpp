#include "gps/geofences/GeofenceRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/RowsInIdOrder.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/AppErrors.h"

#include <algorithm>

namespace quorvane {

namespace {

using namespace Qt::Literals::StringLiterals;

const QString kTable = u"geofences"_s;
constexpr int kGeofencePageRows = 5000;

QString textOrEmpty(const Json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

QString requiredText(const Json& row, const char* key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string())
        throw ArgumentError(u"Geofence %1 must be text"_s.arg(QString::fromLatin1(key)));
    return QString::fromStdString(found->get<std::string>());
}

bool flag(const Json& object, const char* key, bool fallback)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

QList<QString> texts(const Json& object, const char* key)
{
    QList<QString> out;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return out;
    for (const Json& item : *found) {
        if (item.is_string())
            out.append(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}

Json textArray(const QList<QString>& values)
{
    Json out = Json::array();
    for (const QString& value : values)
        out.push_back(value.toStdString());
    return out;
}

std::optional<Instant> instant(const Json& row, const char* key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_string())
        return std::nullopt;
    return Instant::parseIsoUtf8(found->get_ref<const std::string&>());
}

QList<Geofence> geofencesFrom(const Json& rows)
{
    QList<Geofence> out;
    if (!rows.is_array())
        return out;
    out.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        out.append(geofenceFromRow(row));
    return out;
}

Geofence onlyRow(const Json& rows, const QString& what)
{
    if (rows.is_object())
        return geofenceFromRow(rows);
    if (!rows.is_array() || rows.size() != 1)
        throw StateError(u"Failed to %1 geofence: the row is not there"_s.arg(what));
    return geofenceFromRow(rows[0]);
}

} // namespace

Json geofenceAlertSettingsToJson(const GeofenceAlertSettings& settings)
{
    return Json{{"alertOnEnter", settings.alertOnEnter}, {"alertOnExit", settings.alertOnExit},
        {"pushNotification", settings.pushNotification}, {"emailNotification", settings.emailNotification},
        {"emailSenderUserId", settings.emailSenderUserId ? Json(settings.emailSenderUserId->toStdString()) : Json()},
        {"webhookUrl", settings.webhookUrl ? Json(settings.webhookUrl->toStdString()) : Json()},
        {"notifyEmails", textArray(settings.notifyEmails)}};
}

GeofenceAlertSettings geofenceAlertSettingsFromJson(const Json& object)
{
    GeofenceAlertSettings settings;
    settings.alertOnEnter = flag(object, "alertOnEnter", true);
    settings.alertOnExit = flag(object, "alertOnExit", true);
    settings.pushNotification = flag(object, "pushNotification", true);
    settings.emailNotification = flag(object, "emailNotification", false);
    settings.emailSenderUserId = optionalText(object, "emailSenderUserId");
    settings.webhookUrl = optionalText(object, "webhookUrl");
    settings.notifyEmails = texts(object, "notifyEmails");
    return settings;
}

Geofence geofenceFromRow(const Json& row)
{
    if (!row.is_object())
        throw ArgumentError(u"A geofence row must be an object"_s);
    Geofence geofence;
    geofence.id = requiredText(row, "id");
    geofence.name = requiredText(row, "name");
    const std::optional<GeofenceType> type = enumFromName<GeofenceType>(textOrEmpty(row, "type"));
    if (!type || !row.contains("type") || !row["type"].is_string())
        throw ArgumentError(u"Geofence type must be circle or polygon"_s);
    geofence.type = *type;
    const auto coordinates = row.find("coordinates");
    if (coordinates == row.end() || !coordinates->is_array())
        throw ArgumentError(u"Geofence coordinates must be a list"_s);
    for (const Json& point : *coordinates) {
        if (!point.is_object())
            throw ArgumentError(u"A geofence point must be an object"_s);
        QMap<QString, double> values;
        for (auto it = point.begin(); it != point.end(); ++it) {
            if (!it->is_number())
                throw ArgumentError(u"A geofence point must hold numbers"_s);
            values.insert(QString::fromStdString(it.key()), it->get<double>());
        }
        geofence.coordinates.append(values);
    }
    const auto radius = row.find("radius");
    if (radius != row.end() && radius->is_number())
        geofence.radius = radius->get<double>();
    geofence.description = optionalText(row, "description");
    geofence.isActive = flag(row, "is_active", true);
    geofence.assignedTruckIds = texts(row, "assigned_truck_ids");
    geofence.assignedDriverIds = texts(row, "assigned_driver_ids");
    const auto alerts = row.find("alert_settings");
    if (alerts != row.end() && alerts->is_object())
        geofence.alertSettings = geofenceAlertSettingsFromJson(*alerts);
    geofence.companyId = optionalText(row, "company_id");
    geofence.createdAt = instant(row, "created_at");
    geofence.updatedAt = instant(row, "updated_at");
    return geofence;
}

Json geofenceToRowJson(const Geofence& geofence)
{
    Json coordinates = Json::array();
    for (const QMap<QString, double>& point : geofence.coordinates) {
        Json item = Json::object();
        for (auto it = point.begin(); it != point.end(); ++it)
            item[it.key().toStdString()] = it.value();
        coordinates.push_back(std::move(item));
    }
    Json row{{"name", geofence.name.toStdString()}, {"type", enumName(geofence.type).toStdString()},
        {"coordinates", std::move(coordinates)}, {"radius", geofence.radius ? Json(*geofence.radius) : Json()},
        {"description", geofence.description ? Json(geofence.description->toStdString()) : Json()},
        {"is_active", geofence.isActive}, {"assigned_truck_ids", textArray(geofence.assignedTruckIds)},
        {"assigned_driver_ids", textArray(geofence.assignedDriverIds)},
        {"alert_settings", geofence.alertSettings ? geofenceAlertSettingsToJson(*geofence.alertSettings) : Json()}};
    if (geofence.companyId)
        row["company_id"] = geofence.companyId->toStdString();
    return row;
}

QCoro::Task<std::optional<Geofence>> GeofenceRepository::fetchGeofenceById(QString id)
{
    const Json row = co_await m_client.from(kTable).select(u"*"_s).eq(u"id"_s, id).maybeSingle().execute();
    if (!row.is_object())
        co_return std::nullopt;
    co_return geofenceFromRow(row);
}

QCoro::Task<QList<Geofence>> GeofenceRepository::fetchGeofences()
{
    co_return co_await readNewestFirst(false);
}

QCoro::Task<QList<Geofence>> GeofenceRepository::fetchActiveGeofences()
{
    co_return co_await readNewestFirst(true);
}

// In pages of id order, so that the server's cap on one answer's rows cuts nothing off; then the
// newest first (equal times in id order).
QCoro::Task<QList<Geofence>> GeofenceRepository::readNewestFirst(bool activeOnly)
{
    BackendClient* client = &m_client;
    auto reading = readRowsInIdOrder(
        [client, activeOnly] {
            RestQuery query = client->from(kTable);
            query.select(u"*"_s);
            if (activeOnly)
                query.eq(u"is_active"_s, true);
            return query;
        },
        kGeofencePageRows, u"Geofence pagination did not advance"_s);
    QList<Geofence> geofences = geofencesFrom(co_await std::move(reading));
    std::stable_sort(geofences.begin(), geofences.end(), [](const Geofence& a, const Geofence& b) {
        if (!a.createdAt || !b.createdAt)
            return a.createdAt.has_value() && !b.createdAt.has_value();
        return a.createdAt->toUtc().microsSinceEpoch() > b.createdAt->toUtc().microsSinceEpoch();
    });
    co_return geofences;
}

QCoro::Task<Geofence> GeofenceRepository::createGeofence(Geofence geofence)
{
    // The company is filled by the backend from the caller's membership.
    const Json rows = co_await m_client.from(kTable).insert(geofenceToRowJson(geofence)).select(u"*"_s).execute();
    co_return onlyRow(rows, u"create"_s);
}

QCoro::Task<Geofence> GeofenceRepository::updateGeofence(Geofence geofence)
{
    const Json rows =
        co_await m_client.from(kTable).update(geofenceToRowJson(geofence)).eq(u"id"_s, geofence.id).select(u"*"_s).execute();
    co_return onlyRow(rows, u"update"_s);
}

QCoro::Task<Geofence> GeofenceRepository::setGeofenceActive(QString id, bool active)
{
    Json values = Json::object();
    values["is_active"] = active;
    const Json rows = co_await m_client.from(kTable).update(std::move(values)).eq(u"id"_s, id).select(u"*"_s).execute();
    co_return onlyRow(rows, u"update"_s);
}

QCoro::Task<void> GeofenceRepository::deleteGeofence(QString id)
{
    // Row security skips what the caller may not delete without an error: the rows given back
    // tell whether anything went.
    const Json removed = co_await m_client.from(kTable).remove().eq(u"id"_s, id).select(u"id"_s).execute();
    if (!removed.is_array() || removed.empty())
        throw StateError(u"The geofence was not deleted: it no longer exists or you may not delete it."_s);
}

QCoro::Task<void> GeofenceRepository::deleteGeofences(QList<QString> ids)
{
    if (ids.isEmpty())
        co_return;
    QList<RestValue> values;
    for (const QString& id : ids)
        values.append(id);
    const Json removed = co_await m_client.from(kTable).remove().in(u"id"_s, values).select(u"id"_s).execute();
    const qsizetype count = removed.is_array() ? qsizetype(removed.size()) : 0;
    if (count < ids.size())
        throw StateError(u"%1 of %2 geofences were deleted: the others no longer exist or you may not delete them."_s
                             .arg(count)
                             .arg(ids.size()));
}

} // namespace quorvane
