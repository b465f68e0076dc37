/*
 * Asks a backend function for the time zones of a list of stops and reads the reply into typed
 * results. The requests are turned into JSON records and sent in one call, and readReply
 * interprets what comes back. Exceptions from either step go through to the caller.
 */
#include "partners/api/StopTimeZoneService.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/FunctionsClient.h"
#include "core/models/RecordLists.h"


QUORVANE_RECORD_INSTANTIATE(quorvane::StopTimeZoneRequest)
QUORVANE_RECORD_INSTANTIATE(quorvane::StopTimeZoneResult)

namespace quorvane {

// A reply that is no object, or whose "stops" is missing or null, counts as having no results. Any
// other value that is not a list throws, so {"stops": null} gives an empty list while {"stops":
// {}} is an error.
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
    return records::listFromJson<StopTimeZoneResult>(*stops);
}

QCoro::Task<QList<StopTimeZoneResult>> StopTimeZoneService::resolve(QList<StopTimeZoneRequest> stops)
{
    // Nothing to ask, so the backend is not called at all.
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
