/*
 * Finds the customer behind a typed name in two passes over the list, and puts a saved work order
 * into the paged list when that list is already in use.
 */
#include "work_orders/editor/WorkOrderSaveServices.h"

#include "core/runtime/FutureProvider.h"
#include "core/util/TextHelpers.h"
#include "partners/api/MatchingNormalForms.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripListController.h"

namespace quorvane {

std::optional<Customer> findCustomerMatch(const QList<Customer>& customers, const QString& typedName)
{
    const QString typed = typedName.trimmed();
    if (typed.isEmpty())
        return std::nullopt;
    const QString wanted = normalizeCompanyName(typed);
    // The exact pass covers the whole list before the loose one starts, so a loose match near the
    // top cannot win over an exact one further down. A name that normalises to nothing skips it,
    // as it would equal any other such name.
    if (!wanted.isEmpty()) {
        for (const Customer& c : customers) {
            if (!c.isDeleted && normalizeCompanyName(c.name) == wanted)
                return c;
        }
    }
    for (const Customer& c : customers) {
        if (!c.isDeleted && looseNameMatch(c.name, typed))
            return c;
    }
    return std::nullopt;
}

void putSavedTripInLoadedLists(ProviderContainer& container, const Trip& saved)
{
    // Asked before read(), so that a save does not bring an unused list to life.
    if (container.exists(tripListProvider)) {
        TripListController& list = container.read(tripListProvider);
        const auto& items = list.state().items;
        const bool loaded = std::any_of(items.begin(), items.end(), [&](const Trip& t) { return t.id == saved.id; });
        if (loaded)
            list.replaceTrip(saved);
        else
            list.addTrip(saved);
    }
}

} // namespace quorvane
