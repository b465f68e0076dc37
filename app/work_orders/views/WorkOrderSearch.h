#pragma once

// The search text of the work-order list and how typing reaches it: a burst of keystrokes stores
// its last text once, 250 ms after it ends; a blank text, and clearing, apply at once.

#include "work_orders/views/WorkOrderLocalFilter.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QMap>

#include <functional>

namespace quorvane {

class WorkOrderSearchNotifier {
public:
    static constexpr Clock::Duration kSearchDelay{250};

    explicit WorkOrderSearchNotifier(Clock& clock) : m_clock(clock) {}

    const WorkOrderSearchFilters& filters() const { return m_filters; }
    const QString& searchText() const { return m_filters.searchQuery; }

    // Stores `text` (as typed) 250 ms later unless a newer call comes first; a blank text at once.
    void searchWorkOrdersDebounced(const QString& text);
    // Cancels a waiting search and stores `text` when it differs.
    void applyWorkOrderSearch(const QString& text);
    bool hasPendingSearch() const { return m_pending.isPending(); }
    // The other parts of the search, as the filter chips remove them; the search text stays.
    void setInvoiceFilter(TripInvoiceFilter filter);
    void setCreatedDateRange(std::optional<Instant> from, std::optional<Instant> to);
    void setSortOption(TripSortOption option);
    // The search holds no status of its own (a status is a column filter): its copies are always
    // "all", so this leaves the filters as they are.
    void resetStatusFilter();
    void toggleShowOnlyCompleted();
    // Every part back to its default, the search text included.
    void reset();

    int addListener(std::function<void()> listener);
    void removeListener(int id) { m_listeners.remove(id); }

private:
    void replaceFilters(WorkOrderSearchFilters filters);

    Clock& m_clock;
    WorkOrderSearchFilters m_filters;
    TimerHandle m_pending;
    QMap<int, std::function<void()>> m_listeners;
    int m_nextListener = 0;
};

std::unique_ptr<WorkOrderSearchNotifier> makeWorkOrderSearchNotifier(Ref& ref);
// The work-order list's search, kept while the account lasts (a search waiting when the field
// goes still completes).
extern const Provider<WorkOrderSearchNotifier> workOrderSearchFiltersProvider;

} // namespace quorvane
