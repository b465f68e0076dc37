#include "partners/places/StopTimeZoneService.h"

#include "core/backend/BackendClient.h"
#include "core/backend/FunctionsClient.h"
#include "core/auth/AuthProviders.h"

#include <cmath>

QUORVANE_RECORD_INSTANTIATE(quorvane::StopTimeZoneRequest)
QUORVANE_RECORD_INSTANTIATE(quorvane::StopTimeZoneResult)

namespace quorvane {

StopTimeZoneResult StopTimeZoneResult::fromJson(const Json& entry)
{
    if (!entry.is_object())
        throw records::RecordJsonException("", "a time-zone answer entry must be an object");
    const auto index = entry.find("activityIndex");
    if (index == entry.end() || !index->is_number())
        throw records::RecordJsonException("activityIndex", "must be a number");
    const double number = index->is_number_float() ? index->get<double>() : 0;
    if (index->is_number_float() && !std::isfinite(number))
        throw records::RecordJsonException("activityIndex", "must be a finite number");
    const auto zone = entry.find("timeZone");
    if (zone == entry.end() || zone->is_null())
        throw records::RecordJsonException("timeZone", "is missing");
    StopTimeZoneResult result;
    result.activityIndex = index->is_number_float() ? qint64(std::trunc(number)) : index->get<qint64>();
    result.timeZone = zone->is_string() ? QString::fromStdString(zone->get<std::string>())
                                        : QString::fromStdString(zone->dump());
    return result;
}

Json StopTimeZoneResult::toJson() const
{
    return Json{{"activityIndex", activityIndex}, {"timeZone", timeZone.toStdString()}};
}

QList<StopTimeZoneResult> StopTimeZoneService::readReply(const Json& reply)
{
    QList<StopTimeZoneResult> results;
    if (!reply.is_object())
        return results;
    const auto stops = reply.find("stops");
    if (stops == reply.end() || stops->is_null())
        return results;
    if (!stops->is_array())
        throw records::RecordJsonException("stops", "must be a list");
    for (const Json& entry : *stops)
        results.append(StopTimeZoneResult::fromJson(entry));
    return results;
}

QCoro::Task<QList<StopTimeZoneResult>> StopTimeZoneService::resolve(QList<StopTimeZoneRequest> stops)
{
    if (stops.isEmpty())
        co_return QList<StopTimeZoneResult>{};
    Json list = Json::array();
    for (const StopTimeZoneRequest& stop : stops)
        list.push_back(records::toJson(stop));
    Json body = Json::object();
    body["stops"] = std::move(list);
    const FunctionResponse response = co_await m_backend.functions().invoke(QString::fromLatin1(kFunctionName), std::move(body));
    co_return readReply(response.data);
}

std::unique_ptr<StopTimeZoneService> makeStopTimeZoneService(Ref& ref)
{
    return std::make_unique<StopTimeZoneService>(ref.watch(backendClientProvider));
}

} // namespace quorvane

namespace quorvane {

const Provider<StopTimeZoneService> stopTimeZoneServiceProvider{"stopTimeZoneService", makeStopTimeZoneService};

} // namespace quorvane
