#pragma once

// The addresses of a table import's unloading stops: each resolved through the stop address
// validator, and one that cannot be looked up left for the user to review (the work order is
// still created, its stop marked "address-not-validated".

#include "partners/api/StopAddressValidator.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The validator's answer for `label`; when the look-up fails, an unresolved address with the
// issue "address-not-validated", the failure logged after `logPrefix`.
QCoro::Task<AddressResolution> resolveImportedStopAddress(StopAddressValidator& addresses, QString label,
    QString logPrefix);

} // namespace quorvane
