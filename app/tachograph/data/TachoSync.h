#pragma once

// Asking the backend to synchronise tachograph data from the company's GPS provider accounts now,
// and how each account's synchronisation stands.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "core/runtime/TextPair.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <array>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// The answer of a successful sync (records::fromJson): its camelCase counts, each one missing,
// null or not a number read as 0 and a real cut to its whole part; a null answer counts nothing,
// any other that is no object fails with FormatError.
struct TachoSyncResult {
    QUORVANE_RECORD(TachoSyncResult,
        (int) accountsProcessed,
        (int) recordsUpserted,
        (int) apiCalls,
        (int) skippedAccounts)

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    template <typename Self = TachoSyncResult>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(accountsProcessed), QUORVANE_JSON_LENIENT(recordsUpserted),
            QUORVANE_JSON_LENIENT(apiCalls), QUORVANE_JSON_LENIENT(skippedAccounts)};
    }
    static TachoSyncResult jsonNotAnObject(const Json& body);
};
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
