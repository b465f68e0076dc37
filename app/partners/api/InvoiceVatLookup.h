#pragma once

// The invoice editor's VAT-number look-up over the account's stored customers and its VIES
// client; the editor implements InvoiceVatLookupEditor.

#include "core/runtime/ProviderContainer.h"
#include "partners/api/VatLookupService.h"

#include <qcoro/qcorotask.h>

namespace quorvane {

QCoro::Task<void> lookupInvoiceVatNumber(ProviderContainer& account, InvoiceVatLookupEditor& editor);

} // namespace quorvane
