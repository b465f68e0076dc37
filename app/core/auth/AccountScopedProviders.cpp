/*
 * Keeps a list of invalidation callbacks sorted by their order number, filled by registration
 * objects and run against a given container.
 */
#include "core/auth/AccountScopedProviders.h"

#include <algorithm>
#include <vector>

namespace quorvane {

namespace {
struct Entry {
    int order;
    const char* name;
    ProviderInvalidation invalidate;
};

std::vector<Entry>& registry()
{
    // Built on first use, so registrations made by static initialisers of other sources find it
    // ready.
    static std::vector<Entry> entries;
    return entries;
}
} // namespace

void registerAccountScopedProvider(int order, const char* name, ProviderInvalidation invalidate)
{
    auto& entries = registry();
    // Equal orders keep their order of registration: a new 29 added to 10, 29, 40 lands just
    // before 40.
    const auto at = std::upper_bound(entries.begin(), entries.end(), order,
        [](int value, const Entry& entry) { return value < entry.order; });
    entries.insert(at, Entry{order, name, std::move(invalidate)});
}

std::vector<const char*> accountScopedProviderNames()
{
    std::vector<const char*> names;
    for (const Entry& entry : registry())
        names.push_back(entry.name);
    return names;
}

void invalidateAccountScopedProviders(ProviderContainer& container)
{
    // A copy: an invalidation may build code that registers further providers.
    const std::vector<Entry> entries = registry();
    // A provider registered during this loop waits for the next call.
    for (const Entry& entry : entries)
        entry.invalidate(container);
}

} // namespace quorvane
