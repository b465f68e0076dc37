#pragma once

// Asking the backend to synchronise tachograph data from the company's GPS provider accounts now,
// and how each account's synchronisation stands.

#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct TachoSyncResult {
    int accountsProcessed = 0;
    int recordsUpserted = 0;
    int apiCalls = 0;
    int skippedAccounts = 0;
};

// The answer of a successful sync; FormatError for a body that is not an object.
TachoSyncResult tachoSyncResultFromJson(const Json& body);
// The message of a refused sync: the failed accounts, else the answer's error, else the status.
QString tachoSyncFailureText(int httpStatus, const Json& body);

// sync-tachograph, on demand. Fails with a FormatError carrying tachoSyncFailureText for an
// answer outside 2xx.
QCoro::Task<TachoSyncResult> syncTachographNow(BackendClient& client);

struct TachoSyncHealthRow {
    QString provider;
    std::optional<QString> status;
    std::optional<QString> reason;
    std::optional<QString> finishedAt;
    std::optional<QString> nextSyncAt;
    std::optional<QString> historicalCapability;
};

// get_tacho_sync_health of the company: one row per provider account.
QCoro::Task<QList<TachoSyncHealthRow>> fetchTachoSyncHealth(BackendClient& client, QString companyId);

// The line of one account: provider, state and capability, with the finish and next times.
QString tachoSyncHealthLine(const TachoSyncHealthRow& row, Instant now, Language language);

struct TachoSyncRunNotice;

// The lines of a sync run opened from its notification: its label and state, the finish (else
// start) time in local time, and its error made fit to show, when it has one.
QStringList tachoSyncRunNoticeLines(const TachoSyncRunNotice& run, Language language);

// The message after a successful sync.
QString tachoSyncDoneText(const TachoSyncResult& result, Language language);

} // namespace quorvane
