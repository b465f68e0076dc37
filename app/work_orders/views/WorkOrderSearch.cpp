#include "work_orders/views/WorkOrderSearch.h"

namespace quorvane {

void WorkOrderSearchNotifier::searchWorkOrdersDebounced(const QString& text)
{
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
    m_filters.searchQuery = text;
    // A listener may remove itself.
    const QList<std::function<void()>> listeners = m_listeners.values();
    for (const auto& listener : listeners)
        listener();
}

int WorkOrderSearchNotifier::addListener(std::function<void()> listener)
{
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
