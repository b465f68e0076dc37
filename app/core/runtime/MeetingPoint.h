#pragma once

// A meeting point between areas: a small interface that the offering or the needing area declares
// in its api/, and that the module of the area owning the behaviour implements once
// (AppModules::implement). The point's kind says what happens when no module does:
//
//     inline const RequiredPoint<RoutePlanner> routePlannerPoint{"routePlanner"};
//     inline const OptionalPoint<DriverViews> driverViewsPoint{"driverViews"};
//
// - RequiredPoint<I> reads as I&; the needing area's module lists it (AppModules::require) and
//   the application's container refuses to be built without it (MissingOverrideError naming it).
// - OptionalPoint<I> reads as std::shared_ptr<I>, null while no module implements it: the user
//   leaves out what it would add.

#include "core/runtime/ProviderContainer.h"

#include <memory>

namespace quorvane {

template<typename I>
class RequiredPoint : public Provider<I> {
public:
    using Interface = I;
    explicit RequiredPoint(const char* name, ProviderScope scope = ProviderScope::app)
        : Provider<I>(name, mustOverride, scope)
    {
    }
};

template<typename I>
class OptionalPoint : public Provider<std::shared_ptr<I>> {
public:
    using Interface = I;
    explicit OptionalPoint(const char* name, ProviderScope scope = ProviderScope::app)
        : Provider<std::shared_ptr<I>>(name, scope, [](Ref&) { return std::shared_ptr<I>(); })
    {
    }
};

} // namespace quorvane
