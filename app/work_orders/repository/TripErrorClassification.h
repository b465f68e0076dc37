#pragma once

// What the work-order reads and writes make of the backend's errors.

#include <QString>

#include <exception>

namespace quorvane {

class BackendException;

// "PGRST204"/"42703" naming the actual-distance columns of trips.
bool isMissingActualDistanceColumnError(const BackendException& error);
// "PGRST204"/"42703" naming the published driver-route columns of trips.
bool isMissingDispatcherRouteColumnError(const BackendException& error);
// "42883"/"PGRST202", or a message naming the procedure as missing.
bool isMissingProcedureError(const BackendException& error, const QString& procedure);
// A statement time-out or an exhausted server resource: retrying makes it worse.
bool isStatementTimeoutOrResourceCode(const QString& code);
// Whether a list read is worth one more try.
bool isTransientListError(const std::exception_ptr& error);
// A unique clash on the company's work-order number (also inside a 409 whose message is JSON).
bool isTripNumberConflict(const BackendException& error);
// "PGRST205"/"42P01" naming the relation: the backend has no such view.
bool isMissingRelationError(const BackendException& error, const QString& relation);

} // namespace quorvane
