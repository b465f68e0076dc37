#pragma once

// Writes that never overwrite a newer change and survive a lost answer.
//
// A revision-checked update reads the row's updated_at and writes only where it is still that
// value; when an attempt fails in a way that may have reached the backend, the row is read back
// and compared with what was written instead of being written blindly again.

#include "core/backend/RestQuery.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

// A revision-checked write found the row changed since it was read (or since the caller loaded
// it), or a write that may have reached the backend left a row other than the one written.
class RevisionConflictError : public std::exception {
public:
    const char* what() const noexcept override { return "The row was changed by someone else."; }
};

using RowFilters = QList<std::pair<QString, RestValue>>;

// Updates the row `id` of `table` with `row` where its updated_at is still the one just read (and
// every extra filter matches), and returns the stored row. With `expectedUpdatedAt` the row must
// also still carry that revision, which is how a caller guards the whole time since it loaded the
// row. Up to three attempts; retryable failures wait 500, 1000, 1500 ms by `clock` and re-read.
// Fails with RevisionConflictError, StateError "Confirmed updates require an updated_at
// revision." for a row without a revision, or the backend's error.
QCoro::Task<Json> updateRowWithRevision(BackendClient& client, Clock& clock, QString id, QString table, Json row,
    RowFilters extraFilters = {}, std::optional<Instant> expectedUpdatedAt = std::nullopt);

// Fails with RevisionConflictError unless the row `id` of `table` still carries `expectedUpdatedAt`;
// for a save whose other writes must wait until the row itself is known to be writable.
QCoro::Task<void> ensureRowRevision(BackendClient& client, QString id, QString table, Instant expectedUpdatedAt,
    RowFilters extraFilters = {});

// Whether the stored row holds every written value (updated_at aside): equal JSON, or for
// "*_date" / "*_at" texts the same day or the same instant however written.
bool rowMatchesWrite(const Json& stored, const Json& written);

} // namespace quorvane
