#include "tachograph/TachoSyncModule.h"

#include "core/Config.h"
#include "core/JobRegistry.h"
#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "db/PgConnection.h"
#include "functions/FunctionRegistry.h"
#include "gps/EurowagRelay.h"
#include "tachograph/TachoSnapshotArchive.h"
#include "tachograph/TachoSync.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <memory>

namespace quorvane::backend {

namespace {
constexpr char kArchiveJob[] = "tacho-snapshot-archive";

struct ArchiveSchedule
{
    std::unique_ptr<QTimer> timer;
    std::unique_ptr<QThread> run;
};

void armArchive(ServerServices &services, const std::shared_ptr<ArchiveSchedule> &schedule)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(services.clock().nowMs(), Qt::UTC);
    schedule->timer->start(untilNextArchive(now));
}
} // namespace

void registerTachoSyncModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    const Config &config = services.config();
    GeofenceAccountFunctionsSetup providers;
    // Without the key no stored login opens: each account's run is recorded as failed.
    providers.key = loadServerSealingKey(config, "tachograph");
    EurowagSettings eurowag;
    eurowag.host = QUrl(config.eurowagHost.trimmed());
    eurowag.timeout = std::chrono::milliseconds(config.gpsRelayTimeoutMs);
    providers.relay = std::make_shared<EurowagRelay>(eurowag);
    providers.hosts.rangeGps = QUrl(config.rangeGpsHost.trimmed());
    providers.hosts.advanceGps = QUrl(config.advanceGpsHost.trimmed());
    providers.hosts.timeout = std::chrono::milliseconds(config.gpsRelayTimeoutMs);
    FunctionRegistry::of(services).add(QStringLiteral("sync-tachograph"), FunctionRegistry::Access::User,
                                       [providers](FunctionContext &ctx) { return syncTachograph(ctx, providers); });
    services.jobs().add(QString::fromLatin1(kArchiveJob), [](JobRegistry::Context &job) {
        return archiveTachoSnapshots(job.services, job.connection);
    });

    // Daily at 04:00 Europe/Sofia, off the main loop.
    auto schedule = std::make_shared<ArchiveSchedule>();
    services.onStarted([&services, schedule] {
        schedule->timer = std::make_unique<QTimer>();
        schedule->timer->setSingleShot(true);
        QObject::connect(schedule->timer.get(), &QTimer::timeout, [&services, schedule] {
            if (!schedule->run || !schedule->run->isRunning()) {
                schedule->run.reset(QThread::create([&services] {
                    try {
                        PgConnection connection(services.appConnInfo());
                        JobRegistry::Context context{services, connection};
                        archiveTachoSnapshots(context.services, context.connection);
                    } catch (const std::exception &error) {
                        qWarning().noquote() << "tachograph: the snapshot archive failed:" << error.what();
                    }
                }));
                schedule->run->start();
            }
            armArchive(services, schedule);
        });
        armArchive(services, schedule);
    });
    services.onStopping([schedule] {
        schedule->timer.reset();
        if (schedule->run)
            schedule->run->wait();
        schedule->run.reset();
    });
}

} // namespace quorvane::backend
