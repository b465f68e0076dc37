#include "tachograph/TachoSyncModule.h"

#include "core/Config.h"
#include "core/JobRegistry.h"
#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "db/PgConnection.h"
#include "functions/FunctionRegistry.h"
#include "gps/EurowagRelay.h"
#include "tachograph/TachoProviderSync.h"
#include "tachograph/TachoSnapshotArchive.h"
#include "tachograph/TachoSync.h"

#include <QDebug>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <memory>

namespace quorvane::backend {

namespace {
constexpr char kArchiveJob[] = "tacho-snapshot-archive";
constexpr char kProviderSyncJob[] = "tacho-provider-sync";

// The provider sync's schedule: when its next run is due (milliseconds since the epoch; 0 while
// none is scheduled), and whether a run is going.
struct ProviderSyncSchedule
{
    std::atomic<qint64> nextRunMs{0};
    std::atomic<bool> running{false};
    std::unique_ptr<QTimer> timer;
};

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
    auto syncSchedule = std::make_shared<ProviderSyncSchedule>();
    FunctionRegistry::of(services).add(
        QStringLiteral("sync-tachograph"), FunctionRegistry::Access::User,
        [providers, syncSchedule](FunctionContext &ctx) { return syncTachograph(ctx, providers, syncSchedule->nextRunMs.load()); });
    services.jobs().add(QString::fromLatin1(kProviderSyncJob), [providers, syncSchedule](JobRegistry::Context &job) {
        return syncTachoProvidersOfAllCompanies(job.services, providers, job.connection, syncSchedule->nextRunMs.load());
    });
    // Every --tacho-sync-interval-s seconds, off the main loop; a run still going skips the turn.
    const int interval = config.tachoSyncIntervalSeconds;
    services.onStarted([&services, syncSchedule, providers, interval] {
        if (interval <= 0)
            return;
        syncSchedule->timer = std::make_unique<QTimer>();
        syncSchedule->nextRunMs = services.clock().nowMs() + qint64(interval) * 1000;
        QObject::connect(syncSchedule->timer.get(), &QTimer::timeout, [&services, syncSchedule, providers, interval] {
            syncSchedule->nextRunMs = services.clock().nowMs() + qint64(interval) * 1000;
            if (syncSchedule->running.exchange(true))
                return;
            QThreadPool::globalInstance()->start([&services, syncSchedule, providers] {
                try {
                    PgConnection connection(services.appConnInfo());
                    syncTachoProvidersOfAllCompanies(services, providers, connection, syncSchedule->nextRunMs.load());
                } catch (const std::exception &error) {
                    qWarning().noquote() << "tachograph: the scheduled provider sync failed:" << error.what();
                }
                syncSchedule->running = false;
            });
        });
        syncSchedule->timer->start(std::chrono::seconds(interval));
    });
    services.onStopping([syncSchedule] {
        syncSchedule->timer.reset();
        QThreadPool::globalInstance()->waitForDone();
    });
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
