#include "geofences/GeofencesModule.h"

#include "core/Config.h"
#include "core/JobRegistry.h"
#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "db/PgConnection.h"
#include "geofences/GeofenceMonitor.h"

#include <QDebug>

#include <algorithm>
#include <QThread>
#include <QTimer>

#include <mutex>
#include <memory>

namespace quorvane::backend {

namespace {

constexpr char kJobName[] = "geofence-monitor";

struct MonitorSchedule
{
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<QThread> run;
};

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
    settings.google = googleSettingsOf(config);
    const auto monitor = std::make_shared<geofences::GeofenceMonitor>(services, key, settings);
    // One pass at a time, whether the timer or the test hook starts it.
    const auto passing = std::make_shared<std::mutex>();
    services.jobs().add(QString::fromLatin1(kJobName), [monitor, passing](JobRegistry::Context &context) {
        const std::lock_guard<std::mutex> one(*passing);
        return monitor->run(context.connection);
    });

    const int interval = config.geofenceMonitorIntervalSeconds;
    if (interval <= 0)
        return;
    auto schedule = std::make_shared<MonitorSchedule>();
    services.onStarted([&services, schedule, monitor, passing, interval] {
        schedule->timer = std::make_unique<QTimer>();
        QObject::connect(schedule->timer.get(), &QTimer::timeout, [&services, schedule, monitor, passing] {
            if (schedule->run && schedule->run->isRunning())
                return;
            schedule->run.reset(QThread::create([&services, monitor, passing] {
                try {
                    PgConnection connection(services.appConnInfo());
                    const std::lock_guard<std::mutex> one(*passing);
                    monitor->run(connection);
                } catch (const std::exception &error) {
                    qWarning().noquote() << "geofences: the monitor's pass failed:" << error.what();
                }
            }));
            schedule->run->start();
        });
        schedule->timer->start(std::chrono::seconds(interval));
    });
    services.onStopping([schedule] {
        schedule->timer.reset();
        if (schedule->run)
            schedule->run->wait();
        schedule->run.reset();
    });
}

} // namespace quorvane::backend
