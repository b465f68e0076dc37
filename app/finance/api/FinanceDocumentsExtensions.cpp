#include "finance/api/FinanceDocumentsExtensions.h"

namespace quorvane {

const Provider<FinanceDocumentsExtensions> financeDocumentsExtensionsProvider{"financeDocumentsExtensions",
    [](Ref&) { return FinanceDocumentsExtensions{}; }};

} // namespace quorvane
