#pragma once

// What other areas add to the finance data: each owning area's module fills its part
// (AppModules::extend).

#include "core/runtime/ProviderContainer.h"

#include <QList>

#include <functional>

namespace quorvane {

struct FinanceExtensions {
    // Each invalidates the cached views of a dashboard or report (given the account's container)
    // when finance documents changed.
    QList<std::function<void(ProviderContainer& account)>> financeViews;
};

extern const Provider<FinanceExtensions> financeExtensionsProvider;

} // namespace quorvane
