#include "tachograph/TachoSyncModule.h"

#include "core/Config.h"
#include "core/JobRegistry.h"
#include "core/SealingKey.h"
#include "core/ServerServices.h"
#include "functions/FunctionRegistry.h"
#include "gps/EurowagRelay.h"
#include "tachograph/TachoProviderSync.h"
#include "tachograph/TachoSnapshotArchive.h"
#include "tachograph/TachoSync.h"

#include <QDateTime>

#include <chrono>
#include <memory>

namespace quorvane::backend {

namespace {
constexpr char kArchiveJob[] = "tacho-snapshot-archive";
constexpr char kProviderSyncJob[] = "tacho-provider-sync";

// When the provider sync's next scheduled run is due (milliseconds since the epoch on the server's
// clock; 0 while none is scheduled).
qint64 nextProviderSyncMs(ServerServices &services)
{
    const auto wait = services.jobs().untilNextRun(QString::fromLatin1(kProviderSyncJob));
    return wait ? services.clock().nowMs() + wait->count() : 0;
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
                                       [&services, providers](FunctionContext &ctx) {
                                           return syncTachograph(ctx, providers, nextProviderSyncMs(services));
                                       });
    // Every --tacho-sync-interval-s seconds, off the main loop; a run still going skips the turn.
    services.jobs().every(QString::fromLatin1(kProviderSyncJob), std::chrono::seconds(config.tachoSyncIntervalSeconds),
                          [providers](JobRegistry::Context &job) {
                              return syncTachoProvidersOfAllCompanies(job.services, providers, job.connection,
                                                                      nextProviderSyncMs(job.services));
                          });
    // Daily at 04:00 Europe/Sofia, off the main loop.
    services.jobs().every(
        QString::fromLatin1(kArchiveJob), JobInterval::until([&services] {
            return untilNextArchive(QDateTime::fromMSecsSinceEpoch(services.clock().nowMs(), Qt::UTC));
        }),
        [](JobRegistry::Context &job) { return archiveTachoSnapshots(job.services, job.connection); });
}

} // namespace quorvane::backend
