#pragma once

#include "gps/GeofenceAccountFunctions.h"
#include "http/HttpResponse.h"

namespace quorvane::backend {

class FunctionContext;

// sync-tachograph: for owners and admins of the caller's company, every active GPS provider account
// of the company is synchronised (syncTachoProviderAccounts) and counted; the answer carries
// accountsProcessed, recordsUpserted, apiCalls, skippedAccounts and failedAccounts, and is a 502
// with the first account's error when every account asked failed. `nextScheduledMs`: when the
// scheduled sync runs next (0: not scheduled). With a
// "subjectId" (a download just saved) that subject is checked against the driving rules too; the
// answer's findingsUpserted counts the findings written.
HttpResponse syncTachograph(FunctionContext &ctx, const GeofenceAccountFunctionsSetup &providers, qint64 nextScheduledMs);

} // namespace quorvane::backend
