#pragma once

// The addresses of a table import's unloading stops: each resolved through the stop address
// validator, and one that cannot be looked up left for the user to review (the work order is
// still created, its stop marked "address-not-validated"); and the imports' check of the account
// their save runs for.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/WorkerThread.h"
#include "partners/api/StopAddressValidator.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The validator's answer for `label`; when the look-up fails, an unresolved address with the
// issue "address-not-validated", the failure logged after `logPrefix`.
QCoro::Task<AddressResolution> resolveImportedStopAddress(StopAddressValidator& addresses, QString label,
    QString logPrefix);

// OwnerGoneError once the account an import's save runs for ended (when the import follows one).
inline void throwIfAccountEnded(const std::optional<AsyncGuard::Ticket>& account)
{
    if (account && !*account)
        throw OwnerGoneError();
}

} // namespace quorvane
