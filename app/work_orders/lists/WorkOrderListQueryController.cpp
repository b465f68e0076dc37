/*
 * Keeps one work-order list query and replaces it whole: a change copies the current query, edits
 * the copy and hands it to publish, which stores it and signals. Stored column filters and sort
 * come in through ensureRestored and restorePersisted, and setTableFilters writes them out again
 * in a background task. A flag set by the user's first table change makes a restore still under
 * way give up. The restoring coroutines hold a weak reference to an alive flag and check it after
 * suspending, before they touch members.
 */
#include "work_orders/lists/WorkOrderListQueryController.h"

#include "core/backend/SharedFlight.h"
#include "core/models/RecordJson.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/PreferenceKeys.h"
#include "core/util/TableSettingsCodec.h"


namespace quorvane {

namespace {

ListPagination firstPage()
{
    return ListPagination{0, 50};
}

QStringList readTextList(const PreferenceStore& store, const QString& key)
{
    // A missing key and a text that does not decode both end as an empty list, so callers cannot
    // tell them apart.
    if (const std::optional<QString> stored = store.readString(key))
        return decodeTableSettingsTextList(*stored).value_or(QStringList());
    return {};
}

QString keyIn(const char* base, const QString& scopeKey)
{
    const QString plain = QString::fromLatin1(base);
    return scopeKey.isEmpty() ? plain : scopedPreferenceKey(plain, scopeKey);
}

} // namespace

WorkOrderListQueryController::WorkOrderListQueryController(PreferenceStoreFactory preferences, QString scopeKey,
                                                           QObject* parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_filtersKey(keyIn(kFiltersKey, scopeKey)),
      m_sortKey(keyIn(kSortKey, scopeKey)), m_query(initialWorkOrderListQuery()),
      m_restore(std::make_unique<SharedFlight<void>>())
{
}

// Defined here, where SharedFlight is a complete type, because the header only declares it and the
// unique_ptr member has to delete it.
WorkOrderListQueryController::~WorkOrderListQueryController()
{
    *m_alive = false;
}

void WorkOrderListQueryController::publish(WorkOrderListQuery query)
{
    // Stored before the signal, so a slot that calls query() already sees the new value.
    m_query = std::move(query);
    emit queryChanged();
}

QCoro::Task<void> WorkOrderListQueryController::ensureRestored()
{
    if (m_restored)
        co_return;
    const std::weak_ptr<bool> alive = m_alive;
    auto run = m_restore->join([this] { return restorePersisted(); });
    co_await std::move(run);
    // The controller may be gone after the wait. restorePersisted swallows its exceptions, so this
    // is also reached after a failed read, and later calls then return at once without trying
    // again.
    if (const auto held = alive.lock(); held && *held)
        m_restored = true;
}

QCoro::Task<void> WorkOrderListQueryController::restorePersisted()
{
    // Copied before the first suspension, since reading m_alive through a destroyed controller
    // afterwards would be invalid.
    const std::weak_ptr<bool> alive = m_alive;
    // Stored filters that cannot be read only cost the user a click: the table opens unfiltered.
    try {
        if (!m_preferences)
            co_return;
        auto open = m_preferences();
        const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
        const auto held = alive.lock();
        if (!held || !*held || !store)
            co_return;
        const QStringList filterTexts = readTextList(*store, m_filtersKey);
        const QString sortText = store->readString(m_sortKey).value_or(QString());
        // Checked after the store has opened, not before: a user who sorts the table while it
        // opens keeps that sort, and the stored one is dropped.
        if (m_tableChangedByUser)
            co_return;
        const WorkOrderTableFilters restored = decode(filterTexts, sortText);
        if (sameWorkOrderTableFilters(restored, m_query.table))
            co_return;
        // Unlike setTableFilters, a restore keeps the pagination, leaves the user flag alone and
        // writes nothing back.
        WorkOrderListQuery next = m_query;
        next.table = restored;
        publish(std::move(next));
    } catch (...) {
    }
}

void WorkOrderListQueryController::applySearchFilters(const WorkOrderSearchFilters& search)
{
    // Compared in JSON form. An equal search also keeps the current page instead of jumping back
    // to the first.
    if (records::toJson(search) == records::toJson(m_query.search))
        return;
    WorkOrderListQuery next = m_query;
    next.search = search;
    next.pagination = firstPage();
    publish(std::move(next));
}

void WorkOrderListQueryController::setTableFilters(const WorkOrderTableFilters& table)
{
    if (sameWorkOrderTableFilters(table, m_query.table))
        return;
    // Set before publish, so slots of queryChanged already see it, and a restore that resumes
    // later stops.
    m_tableChangedByUser = true;
    WorkOrderListQuery next = m_query;
    next.table = table;
    next.pagination = firstPage();
    publish(std::move(next));
    // Nothing waits for the write: a filter that is not stored is only missing at the next start.
    startOwnedTask(this, u"persistWorkOrderTableFilters"_qs,
        [preferences = m_preferences, table, filters = m_filtersKey, sort = m_sortKey] {
            // The lambda captures copies and not the controller, so the task stores the filters of
            // this call even if m_query has moved on by then.
            return persistWorkOrderTableFilters(preferences, table, filters, sort);
        });
}

void WorkOrderListQueryController::setPagination(const ListPagination& pagination)
{
    if (pagination == m_query.pagination)
        return;
    WorkOrderListQuery next = m_query;
    next.pagination = pagination;
    publish(std::move(next));
}

// The parameters are taken by value so that they live in the coroutine frame while the store
// opens.
QCoro::Task<void> persistWorkOrderTableFilters(PreferenceStoreFactory preferences, WorkOrderTableFilters table,
                                               QString filtersKey, QString sortKey)
{
    if (filtersKey.isEmpty())
        filtersKey = QString::fromLatin1(WorkOrderListQueryController::kFiltersKey);
    if (sortKey.isEmpty())
        sortKey = QString::fromLatin1(WorkOrderListQueryController::kSortKey);
    try {
        if (!preferences)
            co_return;
        auto open = preferences();
        const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
        if (!store)
            co_return;
        // The filters go first; an exception here skips the sort and ends in the catch below.
        store->writeString(filtersKey, encodeTableSettingsTextList(WorkOrderListQueryController::encodeFilters(table)));
        store->writeString(sortKey, WorkOrderListQueryController::encodeSort(table));
    } catch (...) {
    }
}

QStringList WorkOrderListQueryController::encodeFilters(const WorkOrderTableFilters& table)
{
    return encodeTableFilters(table.columnFilters);
}

QString WorkOrderListQueryController::encodeSort(const WorkOrderTableFilters& table)
{
    return encodeTableSort(TableSort{table.sortColumn, table.sortAscending});
}

// Reverses encodeFilters and encodeSort. The two texts are read independently, so an unreadable
// sort still leaves the column filters in place.
WorkOrderTableFilters WorkOrderListQueryController::decode(const QStringList& filterTexts, const QString& sortText)
{
    WorkOrderTableFilters table;
    table.columnFilters = decodeTableFilters(filterTexts);
    // A sort that is not "column:direction" is no sort column, ascending.
    const TableSort sort = decodeTableSort(sortText).value_or(TableSort{});
    table.sortColumn = sort.column;
    table.sortAscending = sort.ascending;
    return table;
}

} // namespace quorvane
