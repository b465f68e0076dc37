#pragma once

#include "core/backend/BackendErrors.h"
#include "testing/RunTask.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// The backend's error code of a failed task; "no error" when it succeeds.
template <typename T>
QString backendErrorCode(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const BackendException& error) {
        return error.code();
    }
    return QStringLiteral("no error");
}

} // namespace quorvane::testing
