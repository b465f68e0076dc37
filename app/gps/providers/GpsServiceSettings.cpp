#include "gps/providers/GpsServiceSettings.h"

#include "core/runtime/EnvironmentSettings.h"
#include "gps/history/GpsProviderFailure.h"

namespace quorvane {

const Provider<GpsServiceSettings> gpsServiceSettingsProvider{"gpsServiceSettings", [](Ref&) {
    GpsServiceSettings settings;
    if (std::optional<QUrl> host = environmentUrl("QUORVANE_RANGEGPS_HOST"))
        settings.rangeGpsHost = *host;
    settings.rangeGpsRoots = environmentPem("QUORVANE_RANGEGPS_ROOT_PEM");
    if (std::optional<QUrl> host = environmentUrl("QUORVANE_ADVANCEGPS_HOST"))
        settings.advanceGpsHost = *host;
    settings.advanceGpsRoots = environmentPem("QUORVANE_ADVANCEGPS_ROOT_PEM");
    return settings;
}};

std::unique_ptr<ServiceClient> makeGpsServiceClient(QUrl host, std::optional<QByteArray> roots, Clock& clock,
    std::shared_ptr<BackendHttpClient> transport)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = std::move(host);
    endpoint.trustedRootsPem = std::move(roots);
    endpoint.retry = ServiceRetryPolicy::never();
    endpoint.deadline = std::chrono::seconds(30);
    ServiceClientOptions options;
    options.transport = std::move(transport);
    options.errors.deadline = [](std::chrono::milliseconds) { return std::make_exception_ptr(GpsRequestTimeout()); };
    options.errors.transport = [](std::exception_ptr) { return std::make_exception_ptr(GpsConnectionFailure()); };
    // A call cancelled by its client (disposed, signed out) keeps the base's aborted form, which
    // every reader of a failure knows for an abort of the application's own and passes quietly.
    return std::make_unique<ServiceClient>(std::move(endpoint), clock, std::move(options));
}

} // namespace quorvane
