#include "notifications/NotificationsModule.h"

#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgResult.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>

namespace quorvane::backend {

namespace {
constexpr char kPruneJob[] = "notification-prune";
constexpr std::chrono::hours kPruneInterval{1};

struct PruneSchedule
{
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<QThread> run;
};
} // namespace

nlohmann::json pruneNotifications(ServerServices &services, PgConnection &connection)
{
    CallerTransaction tx(connection, serviceRoleCaller(), services.transactionSettings());
    const PgResult result = tx.execAndCommit("select app.prune_notifications()::text");
    return nlohmann::json::parse(result.text(0, 0).toStdString());
}

void registerNotificationsModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    services.jobs().add(QString::fromLatin1(kPruneJob), [](JobRegistry::Context &job) {
        return pruneNotifications(job.services, job.connection);
    });

    auto schedule = std::make_shared<PruneSchedule>();
    services.onStarted([&services, schedule] {
        schedule->timer = std::make_unique<QTimer>();
        QObject::connect(schedule->timer.get(), &QTimer::timeout, [&services, schedule] {
            if (schedule->run && schedule->run->isRunning())
                return;
            schedule->run.reset(QThread::create([&services] {
                try {
                    PgConnection connection(services.appConnInfo());
                    pruneNotifications(services, connection);
                } catch (const std::exception &error) {
                    qWarning().noquote() << "notifications: the pruning failed:" << error.what();
                }
            }));
            schedule->run->start();
        });
        schedule->timer->start(kPruneInterval);
    });
    services.onStopping([schedule] {
        schedule->timer.reset();
        if (schedule->run)
            schedule->run->wait();
        schedule->run.reset();
    });
}

} // namespace quorvane::backend
