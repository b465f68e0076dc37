/*
 * Holds the work-order list's search and tells its listeners when it changes. A setter copies the
 * current filters, changes its own part and hands the copy to replaceFilters, the one place that
 * stores filters and calls listeners. Typed text gets there through a timer, which applying a text
 * or resetting cancels first.
 */
#include "work_orders/views/WorkOrderSearch.h"

#include "core/models/RecordJson.h"

namespace quorvane {

void WorkOrderSearchNotifier::searchWorkOrdersDebounced(const QString& text)
{
    // The previous wait ends here, so the delay counts from the latest keystroke.
    m_pending.cancel();
    if (text.trimmed().isEmpty()) {
        applyWorkOrderSearch(text);
        return;
    }
    m_pending = m_clock.startTimer(kSearchDelay, [this, text] { applyWorkOrderSearch(text); });
}

void WorkOrderSearchNotifier::applyWorkOrderSearch(const QString& text)
{
    m_pending.cancel();
    if (m_filters.searchQuery == text)
        return;
    // Copied when the text is applied, not when it was typed, so a sort or invoice filter chosen
    // during the wait is kept.
    WorkOrderSearchFilters next = m_filters;
    next.searchQuery = text;
    replaceFilters(std::move(next));
}

void WorkOrderSearchNotifier::replaceFilters(WorkOrderSearchFilters filters)
{
    // The text is compared as typed: the JSON form trims it.
    if (filters.searchQuery == m_filters.searchQuery && records::toJson(filters) == records::toJson(m_filters))
        return;
    // Stored before the listeners run, so that they read the new filters.
    m_filters = std::move(filters);
    // A listener may remove itself.
    const QList<std::function<void()>> listeners = m_listeners.values();
    for (const auto& listener : listeners)
        listener();
}

void WorkOrderSearchNotifier::setInvoiceFilter(TripInvoiceFilter filter)
{
    WorkOrderSearchFilters next = m_filters;
    next.invoiceFilter = filter;
    replaceFilters(std::move(next));
}

void WorkOrderSearchNotifier::setCreatedDateRange(std::optional<Instant> from, std::optional<Instant> to)
{
    WorkOrderSearchFilters next = m_filters;
    next.dateFrom = from;
    next.dateTo = to;
    replaceFilters(std::move(next));
}

void WorkOrderSearchNotifier::setSortOption(TripSortOption option)
{
    WorkOrderSearchFilters next = m_filters;
    next.sortOption = option;
    replaceFilters(std::move(next));
}

void WorkOrderSearchNotifier::resetStatusFilter()
{
    replaceFilters(m_filters);
}

void WorkOrderSearchNotifier::toggleShowOnlyCompleted()
{
    WorkOrderSearchFilters next = m_filters;
    next.showOnlyCompleted = !next.showOnlyCompleted;
    replaceFilters(std::move(next));
}

void WorkOrderSearchNotifier::reset()
{
    // Without this a waiting text would come back up to 250 ms after the reset.
    m_pending.cancel();
    replaceFilters(WorkOrderSearchFilters{});
}

int WorkOrderSearchNotifier::addListener(std::function<void()> listener)
{
    // Ids start at 1 and are not reused, so an old id cannot remove a newer listener.
    m_listeners.insert(++m_nextListener, std::move(listener));
    return m_nextListener;
}

std::unique_ptr<WorkOrderSearchNotifier> makeWorkOrderSearchNotifier(Ref& ref)
{
    return std::make_unique<WorkOrderSearchNotifier>(ref.clock());
}

} // namespace quorvane

namespace quorvane {

const Provider<WorkOrderSearchNotifier> workOrderSearchFiltersProvider{"workOrderSearchFilters", ProviderScope::account,
    makeWorkOrderSearchNotifier};

} // namespace quorvane
