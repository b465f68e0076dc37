#pragma once

// A dialog whose result() is an optional of what it made (a session, the settings chosen), asked
// the way every other dialog is: opened without a nested loop, answered once it ends.

#include "core/ui/ModalDialogs.h"

#include <QDialog>
#include <QPointer>

#include <memory>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Opens `dialog` (openAndAwait) and answers what its result() held when it was accepted; an
// empty result when it ends any other way.
template <typename Dialog>
QCoro::Task<std::remove_cvref_t<decltype(std::declval<const Dialog&>().result())>> acceptedResultOf(Dialog* dialog)
{
    using Result = std::remove_cvref_t<decltype(std::declval<const Dialog&>().result())>;
    const QPointer<Dialog> held(dialog);
    auto result = std::make_shared<Result>();
    QObject::connect(dialog, &QDialog::accepted, dialog, [held, result] { *result = held->result(); });
    auto waiting = openAndAwait(dialog);
    const int code = co_await std::move(waiting);
    if (code != QDialog::Accepted)
        co_return Result();
    co_return *result;
}

} // namespace quorvane
