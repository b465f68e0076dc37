#include "trafficbans/TrafficBansModule.h"

#include "core/JobRegistry.h"
#include "core/ServerServices.h"
#include "db/PgConnection.h"
#include "trafficbans/TrafficBanRefresh.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>

namespace quorvane::backend {

namespace {
constexpr char kJob[] = "traffic-ban-refresh";

struct Schedule
{
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<QThread> run;
};
} // namespace

void registerTrafficBansModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    services.jobs().add(QString::fromLatin1(kJob), [](JobRegistry::Context &job) {
        return trafficbans::refreshTrafficBanCalendar(job.services, job.connection);
    });
    if (services.config().trafficBanSourceUrl.isEmpty())
        return;

    // At start and every 6 hours, off the main loop: a slow source must not hold the server.
    auto schedule = std::make_shared<Schedule>();
    const auto runOnce = [&services, schedule] {
        if (schedule->run && schedule->run->isRunning())
            return;
        schedule->run.reset(QThread::create([&services] {
            try {
                PgConnection connection(services.appConnInfo());
                JobRegistry::Context context{services, connection};
                if (const auto job = services.jobs().find(QString::fromLatin1(kJob)))
                    (*job)(context);
            } catch (const std::exception &error) {
                qWarning().noquote() << "traffic bans: the refresh failed:" << error.what();
            }
        }));
        schedule->run->start();
    };
    services.onStarted([schedule, runOnce] {
        schedule->timer = std::make_unique<QTimer>();
        QObject::connect(schedule->timer.get(), &QTimer::timeout, runOnce);
        schedule->timer->start(std::chrono::hours(6));
        runOnce();
    });
    services.onStopping([schedule] {
        schedule->timer.reset();
        if (schedule->run)
            schedule->run->wait();
        schedule->run.reset();
    });
}

} // namespace quorvane::backend
