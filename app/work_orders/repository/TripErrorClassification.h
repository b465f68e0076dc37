#pragma once

// What the work-order reads and writes make of the backend's errors.

#include "core/runtime/Clock.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendException;
struct GpsVehicle;

// "PGRST204"/"42703" naming the actual-distance columns of trips.
bool isMissingActualDistanceColumnError(const BackendException& error);
// "42883"/"PGRST202", or a message naming the procedure as missing.
bool isMissingProcedureError(const BackendException& error, const QString& procedure);
// A statement time-out or an exhausted server resource: retrying makes it worse.
bool isStatementTimeoutOrResourceCode(const QString& code);
// Whether a list read is worth one more try.
bool isTransientListError(const std::exception_ptr& error);
// A unique clash on the company's work-order number (also inside a 409 whose message is JSON).
bool isTripNumberConflict(const BackendException& error);
// The backend has no `predictive_eta_settings` column of trips and the row writes one (then the
// write is repeated without it).
bool isMissingPredictiveEtaColumnError(const BackendException& error, const Json& row);
// "PGRST205"/"42P01" naming the relation: the backend has no such view.
bool isMissingRelationError(const BackendException& error, const QString& relation);

// A list read tried up to three times, 350 ms and then 700 ms apart, while its failures are
// transient (isTransientListError: never a statement time-out or an exhausted resource).
template <typename T>
QCoro::Task<T> retryTransientBackendCall(Clock& clock, std::function<QCoro::Task<T>()> call)
{
    for (int attempt = 1;; ++attempt) {
        std::exception_ptr failure;
        try {
            co_return co_await call();
        } catch (...) {
            failure = std::current_exception();
        }
        if (attempt == 3 || !isTransientListError(failure))
            std::rethrow_exception(failure);
        const std::chrono::milliseconds pause(attempt == 1 ? 350 : 700);
        co_await clock.sleep(pause);
    }
}

// What a GPS vehicle's plate may be stored as in a work order, blanks, dashes and underscores
// removed, each once: its plate, the plate's part after " - ", and (when longer than three
// characters) the name's part after " - " and the whole name.
QList<QString> plateCandidatesForGpsVehicle(const GpsVehicle& vehicle);

} // namespace quorvane
