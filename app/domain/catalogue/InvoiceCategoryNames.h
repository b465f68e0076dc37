#pragma once

// The company's invoice categories for other areas (the truck's maintenance history filters by
// them, the document extraction offers them to the model), implemented by the finance area. Here,
// below every area, because the extraction sits below finance. Optional: without it the history
// offers only its fixed choices and the extraction only the built-in categories.

#include "core/runtime/MeetingPoint.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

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
    // The names of the signed-in user's own categories, read now, ordered by name.
    virtual QCoro::Task<QList<QString>> load(ProviderContainer& account) const = 0;
};

inline const OptionalPoint<InvoiceCategoryNames> invoiceCategoryNamesPoint{"invoiceCategoryNames"};

} // namespace quorvane
