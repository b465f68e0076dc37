#pragma once

// What the partners' screens show of other areas: each owning area's module fills its part
// (AppModules::extend); a part left empty leaves that piece out.

#include "core/runtime/ProviderContainer.h"

#include <functional>

class QWidget;

namespace quorvane {

struct CustomerTruck;

struct PartnersExtensions {
    // Opens the connections of a saved truck that belongs to the company's own fleet, over
    // `context`; empty: the saved trucks offer no connections button.
    std::function<void(QWidget* context, ProviderContainer& account, const CustomerTruck& truck)> openTruckAssignment;
};

extern const Provider<PartnersExtensions> partnersExtensionsProvider;

} // namespace quorvane
