#pragma once

// Opens a finance dialog and gives its result once it was accepted; none when it was cancelled,
// dismissed or is gone.

#include "core/ui/ModalDialogs.h"

#include <QDialog>
#include <QPointer>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

template<typename D, typename R>
QCoro::Task<std::optional<R>> awaitAccepted(QPointer<D> dialog, R (D::*result)() const)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    if (code != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    // Named before it is returned: GCC 12 mishandles temporaries in a co_return.
    R value = ((*dialog).*result)();
    co_return value;
}

} // namespace quorvane
