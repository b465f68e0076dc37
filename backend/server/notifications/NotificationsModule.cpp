/*
 * Registers an hourly job that prunes notifications inside the database. The job passes its own
 * services and connection to pruneNotifications, which can also be called directly.
 */
#include "notifications/NotificationsModule.h"

#include "core/JobRegistry.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgResult.h"

#include <chrono>

namespace quorvane::backend {

namespace {
constexpr char kPruneJob[] = "notification-prune";
constexpr std::chrono::hours kPruneInterval{1};
} // namespace

nlohmann::json pruneNotifications(ServerServices &services, PgConnection &connection)
{
    CallerTransaction tx(connection, serviceRoleCaller(), services.transactionSettings());
    // The SQL function does the deleting and returns its counts as JSON, cast to text so they can
    // be parsed here. The commit comes before the parsing.
    const PgResult result = tx.execAndCommit("select app.prune_notifications()::text");
    return nlohmann::json::parse(result.text(0, 0).toStdString());
}

void registerNotificationsModule(ModuleContext &module)
{
    ServerServices &services = module.services;
    services.jobs().every(QString::fromLatin1(kPruneJob), kPruneInterval, [](JobRegistry::Context &job) {
        return pruneNotifications(job.services, job.connection);
    });
}

} // namespace quorvane::backend
