#pragma once

#include "gps/GeofenceAccountFunctions.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>

namespace quorvane::backend {

class CallerTransaction;
class PgConnection;
class ServerServices;

// How often one provider account is asked at most: a run that finished well within this window
// leaves the account skipped.
constexpr qint64 kTachoSyncCooldownSeconds = 15 * 60;

// The counters of one pass over a company's GPS provider accounts.
struct TachoProviderSyncCounts
{
    int accountsProcessed = 0;
    int recordsUpserted = 0;
    int apiCalls = 0;
    int skippedAccounts = 0;
    int failedAccounts = 0;
    // The first failing account's error, in words fit for the caller.
    QString firstError;
    // The driver subjects given provider data, for the findings step.
    QStringList touchedSubjects;
};

// Every active GPS provider account of `companyId`, each recorded as one tachograph sync run:
// within the cooldown of its last good run it is skipped without a call; without an active truck
// link it is recorded "skipped" with the reason "no_linked_vehicles"; otherwise its provider is
// asked for the vehicles it sees, each linked vehicle it still reports is bound (by its provider
// id) to the vehicle subject of the linked truck, and the run is recorded "success", or "failed"
// with the provider's error. A good run names `nextScheduledMs` (milliseconds since the epoch; 0:
// no scheduled run) as its next_sync_at. Provider calls run outside any transaction.
TachoProviderSyncCounts syncTachoProviderAccounts(ServerServices &services, const GeofenceAccountFunctionsSetup &setup,
                                                  const std::function<CallerTransaction()> &asService,
                                                  const QString &companyId, const QString &runReason,
                                                  qint64 nextScheduledMs);

// The scheduled pass: syncTachoProviderAccounts with the run reason "scheduled" for every company
// with an active GPS provider account, as service_role on `connection`. Answers the companies
// passed and the summed counters; a company whose pass throws is counted failed and the rest go on.
nlohmann::json syncTachoProvidersOfAllCompanies(ServerServices &services, const GeofenceAccountFunctionsSetup &setup,
                                                PgConnection &connection, qint64 nextScheduledMs);

} // namespace quorvane::backend
