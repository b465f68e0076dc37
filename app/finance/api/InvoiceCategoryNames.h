#pragma once

// The company's invoice categories for other areas' screens (the truck's maintenance history
// filters by them), offered by the finance area. Optional: without it those screens offer only
// their fixed choices.

#include "core/runtime/MeetingPoint.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class InvoiceCategoryNames {
public:
    virtual ~InvoiceCategoryNames() = default;
    // The names in the company's order; none while they load or when they failed. Reading starts
    // their load.
    virtual std::optional<QStringList> names(ProviderContainer& account) const = 0;
    // Calls `changed` after every change of the names (loaded, added, removed).
    virtual std::unique_ptr<ProviderSubscription> listen(ProviderContainer& account, std::function<void()> changed) const = 0;
};

inline const OptionalPoint<InvoiceCategoryNames> invoiceCategoryNamesPoint{"invoiceCategoryNames"};

} // namespace quorvane
