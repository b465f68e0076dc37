#pragma once

#include "core/runtime/ProviderContainer.h"
#include "finance/pdf/InvoicePdfBuilder.h"

namespace quorvane {

// The account's invoice layout: the application's fonts and pictures, the account's bank accounts.
extern const Provider<InvoicePdfBuilder> invoicePdfBuilderProvider;

} // namespace quorvane
