#include "geofences/GeofencesModule.h"

#include "core/Config.h"
#include "core/JobRegistry.h"
#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "geofences/GeofenceMonitor.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace quorvane::backend {

namespace {

constexpr char kJobName[] = "geofence-monitor";

} // namespace

void registerGeofencesModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    const Config &config = services.config();
    // Without the key no stored login opens: every pass counts its logins as failed.
    const std::shared_ptr<const SealingKey> key = loadServerSealingKey(config, "geofences");
    geofences::MonitorSettings settings;
    settings.hosts.rangeGps = QUrl(config.rangeGpsHost.trimmed());
    settings.hosts.advanceGps = QUrl(config.advanceGpsHost.trimmed());
    settings.hosts.timeout = std::chrono::milliseconds(std::min(config.gpsRelayTimeoutMs, config.geofenceMonitorCallTimeoutMs));
    settings.loginsPerCompany = config.geofenceMonitorLoginsPerCompany;
    settings.companiesAtOnce = config.geofenceMonitorCompaniesAtOnce;
    // A pass runs the first company on its own thread and each further one on a helper.
    services.addThreadsOnDemand(settings.companiesAtOnce - 1);
    settings.google = googleSettingsOf(config);
    const auto monitor = std::make_shared<geofences::GeofenceMonitor>(services, key, settings);
    // One pass at a time, whether the scheduler (every --geofence-monitor-interval-s seconds) or
    // the test hook starts it.
    const auto passing = std::make_shared<std::mutex>();
    services.jobs().every(QString::fromLatin1(kJobName), std::chrono::seconds(config.geofenceMonitorIntervalSeconds),
                          [monitor, passing](JobRegistry::Context &context) {
                              const std::lock_guard<std::mutex> one(*passing);
                              return monitor->run(context.connection);
                          });
}

} // namespace quorvane::backend
