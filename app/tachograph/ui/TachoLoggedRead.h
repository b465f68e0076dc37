#pragma once

// A read of a tachograph card or page whose failure goes to the log, unless the card or its
// account ended meanwhile: a read cut short that way (its requests aborted) failed nothing anyone
// sees.

#include "core/backend/BackendErrorClassification.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/FailureText.h"

#include <QDebug>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The answer of `fetch`, none when it failed; a failure is logged after `what` while `reader` and
// the account of `accountAlive` are there.
template<typename T>
QCoro::Task<std::optional<T>> tachoLoggedRead(QPointer<QObject> reader, AsyncGuard::Ticket accountAlive,
    std::function<QCoro::Task<T>()> fetch, QString what)
{
    try {
        auto reading = fetch();
        co_return co_await std::move(reading);
    } catch (...) {
        if (reader && accountAlive && !isAbortedRequestError(std::current_exception()))
            qWarning().noquote() << what << failureText(std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace quorvane
