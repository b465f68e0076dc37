#pragma once

#include "http/HttpResponse.h"

namespace quorvane::backend {

class FunctionContext;

// sync-tachograph: for owners and admins of the caller's company, every GPS provider account of
// the company with linked vehicles is synchronised and counted; the answer carries
// accountsProcessed, recordsUpserted, apiCalls, skippedAccounts and failedAccounts. With a
// "subjectId" (a download just saved) that subject is checked against the driving rules too; the
// answer's findingsUpserted counts the findings written.
HttpResponse syncTachograph(FunctionContext &ctx);

} // namespace quorvane::backend
