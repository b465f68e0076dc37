#include "trafficbans/TrafficBansModule.h"

#include "core/JobRegistry.h"
#include "core/ServerServices.h"
#include "trafficbans/TrafficBanRefresh.h"

#include <chrono>

namespace quorvane::backend {

namespace {
constexpr char kJob[] = "traffic-ban-refresh";
} // namespace

void registerTrafficBansModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    // At start and every 6 hours, off the main loop: a slow source must not hold the server.
    // Without a source it runs only on request.
    const std::chrono::hours interval = services.config().trafficBanSourceUrl.isEmpty() ? std::chrono::hours(0)
                                                                                          : std::chrono::hours(6);
    services.jobs().every(
        QString::fromLatin1(kJob), interval,
        [](JobRegistry::Context &job) { return trafficbans::refreshTrafficBanCalendar(job.services, job.connection); },
        {.runAtStart = true, .stop = {}});
}

} // namespace quorvane::backend
