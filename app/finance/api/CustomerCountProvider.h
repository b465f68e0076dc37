#pragma once

// The number of the company's customers that are not deleted, as the invoicing screens show it.

#include "core/runtime/FutureProvider.h"

#include <chrono>

namespace quorvane {

// A count that has not come by then fails with "Timed out while loading customer count".
inline constexpr std::chrono::milliseconds kCustomerCountTimeLimit{12000};

// Asked once per instance, without reading rows; it ends with the account. Invalidate it after a
// customer was created.
extern const FutureProvider<qint64> customerCountProvider;

} // namespace quorvane
