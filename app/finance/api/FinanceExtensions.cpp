/*
 * Provides a default-constructed FinanceExtensions value to whoever reads the provider.
 */
#include "finance/api/FinanceExtensions.h"

namespace quorvane {

const Provider<FinanceExtensions> financeExtensionsProvider{"financeExtensions", [](Ref&) { return FinanceExtensions{}; }};

} // namespace quorvane
