#pragma once

// The keyed load of the customer register's providers, shared by CustomerProviders.cpp and
// CarrierAssetProviders.cpp.

#include "core/runtime/ProviderContainer.h"

#include <QString>

#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

namespace customer_providers_detail {
// A keyed load that answers `empty` for an empty key without a backend call.
template<typename T, typename Load>
auto keyed(T empty, Load load)
{
    return [empty = std::move(empty), load = std::move(load)](Ref ref, const QString& customerId) -> QCoro::Task<T> {
        if (customerId.isEmpty())
            co_return empty;
        auto task = load(ref, customerId);
        co_return co_await std::move(task);
    };
}
} // namespace customer_providers_detail

} // namespace quorvane
