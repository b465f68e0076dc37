#pragma once

// The shared tests that turn a failed backend call into a decision: repeat it, fall back to an
// older procedure or a plainer query, drop an optional column, treat an optional table as absent,
// or report a conflict. Each takes the failure as it was thrown, as a std::exception or as an
// exception_ptr from `catch (...)`; a value of another kind yields false.

#include "core/runtime/Json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace quorvane {

// Transient at the transport or REST level: time-outs, socket failures, TLS and HTTP client
// failures other than a refused certificate, and REST errors whose code is a retryable HTTP
// status, "57014" or "PGRST003".
bool isRetryableBackendError(const std::exception& error);
bool isRetryableBackendError(const std::exception_ptr& error);

// Worth waiting and sending a write again for: retryable by the test above, but not aborted. The
// request's owner, or the client's end, aborts it, and who aborts tears down what awaits the answer;
// the client itself may be gone by the next attempt.
bool isResendableBackendError(const std::exception_ptr& error);

// A request its owner or its client's end aborted: the work was cut short on purpose, and nobody
// waits for its answer any more (nothing failed that anyone should hear of).
bool isAbortedRequestError(const std::exception& error);
bool isAbortedRequestError(const std::exception_ptr& error);

// Worth repeating a remote procedure call for; unlike the above, resource exhaustion (including
// "57014") is not.
bool isTransientBackendError(const std::exception& error);
bool isTransientBackendError(const std::exception_ptr& error);

// "42883" or "PGRST202", or a message that names the procedure and says it does not exist.
bool isMissingProcedureError(const std::exception& error, const QString& procedure);
bool isMissingProcedureError(const std::exception_ptr& error, const QString& procedure);

// "PGRST204" or "42703" whose message, details or hint name the table and one of the columns.
bool isMissingColumnError(const std::exception& error, const QString& table, const QStringList& columns);
bool isMissingColumnError(const std::exception_ptr& error, const QString& table, const QStringList& columns);

// The work orders' optional actual distance column.
bool isMissingActualDistanceColumnError(const std::exception& error);

// "42P01" or "PGRST205"; with a table, the message must name it too.
bool isMissingTableError(const std::exception& error, const std::optional<QString>& table = std::nullopt);
bool isMissingTableError(const std::exception_ptr& error, const std::optional<QString>& table = std::nullopt);

// A missing table, column or procedure, by code or by a message naming the object.
bool isMissingBackendObjectError(const std::exception& error, const QString& objectName);
bool isMissingBackendObjectError(const std::exception_ptr& error, const QString& objectName);

// "PGRST116": a single row was asked for and none came.
bool isNoRowError(const std::exception& error);
bool isNoRowError(const std::exception_ptr& error);

// "23505" or "409".
bool isUniqueConflictError(const std::exception& error);
bool isUniqueConflictError(const std::exception_ptr& error);

} // namespace quorvane
