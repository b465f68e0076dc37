#pragma once

// One provider sync run as a notification about it opens it, and the stored error text of a run
// or finding made fit to show.

#include "core/models/Record.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct TachoSyncRunNotice {
    QUORVANE_RECORD(TachoSyncRunNotice,
        (QString) id,
        (QString) status,
        // The provider's name and, when the account has one, " · " and the account's label.
        (QString) label,
        (std::optional<Instant>) startedAt,
        (std::optional<Instant>) finishedAt,
        (std::optional<QString>) errorMessage)
};

// The company's sync run with that id; nothing when no such run is visible to the signed-in
// user. Fails with the backend's error.
QCoro::Task<std::optional<TachoSyncRunNotice>> loadSyncRunById(BackendClient& client, QString companyId, QString syncRunId);

// The stored text trimmed, or `fallback` when it is missing, blank or a database's own wording
// (constraint, PostgREST or SQLSTATE texts).
QString safeNotificationErrorText(const std::optional<QString>& text, const QString& fallback);

} // namespace quorvane
