#include "work_orders/lists/WorkOrderListQueryController.h"

#include "core/backend/SharedFlight.h"
#include "core/runtime/BackgroundTask.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quorvane {

namespace {

ListPagination firstPage()
{
    return ListPagination{0, 50};
}

QStringList readTextList(const PreferenceStore& store, const QString& key)
{
    QStringList texts;
    if (const std::optional<QString> stored = store.readString(key)) {
        for (const QJsonValue& value : QJsonDocument::fromJson(stored->toUtf8()).array())
            texts.append(value.toString());
    }
    return texts;
}

} // namespace

WorkOrderListQueryController::WorkOrderListQueryController(PreferenceStoreFactory preferences, QObject* parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_query(initialWorkOrderListQuery()),
      m_restore(std::make_unique<SharedFlight<void>>())
{
}

WorkOrderListQueryController::~WorkOrderListQueryController()
{
    *m_alive = false;
}

void WorkOrderListQueryController::publish(WorkOrderListQuery query)
{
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
    if (const auto held = alive.lock(); held && *held)
        m_restored = true;
}

QCoro::Task<void> WorkOrderListQueryController::restorePersisted()
{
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
        const QStringList filterTexts = readTextList(*store, QString::fromLatin1(kFiltersKey));
        const QString sortText = store->readString(QString::fromLatin1(kSortKey)).value_or(QString());
        if (m_tableChangedByUser)
            co_return;
        const WorkOrderTableFilters restored = decode(filterTexts, sortText);
        if (sameWorkOrderTableFilters(restored, m_query.table))
            co_return;
        WorkOrderListQuery next = m_query;
        next.table = restored;
        publish(std::move(next));
    } catch (...) {
    }
}

void WorkOrderListQueryController::applySearchFilters(const WorkOrderSearchFilters& search)
{
    if (search.toJson() == m_query.search.toJson())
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
    m_tableChangedByUser = true;
    WorkOrderListQuery next = m_query;
    next.table = table;
    next.pagination = firstPage();
    publish(std::move(next));
    // Nothing waits for the write: a filter that is not stored is only missing at the next start.
    startOwnedTask(this, u"persistWorkOrderTableFilters"_qs,
        [preferences = m_preferences, table] { return persistWorkOrderTableFilters(preferences, table); });
}

void WorkOrderListQueryController::setPagination(const ListPagination& pagination)
{
    if (pagination == m_query.pagination)
        return;
    WorkOrderListQuery next = m_query;
    next.pagination = pagination;
    publish(std::move(next));
}

QCoro::Task<void> persistWorkOrderTableFilters(PreferenceStoreFactory preferences, WorkOrderTableFilters table)
{
    try {
        if (!preferences)
            co_return;
        auto open = preferences();
        const std::shared_ptr<PreferenceStore> store = co_await std::move(open);
        if (!store)
            co_return;
        QJsonArray texts;
        for (const QString& text : WorkOrderListQueryController::encodeFilters(table))
            texts.append(text);
        store->writeString(QString::fromLatin1(WorkOrderListQueryController::kFiltersKey), QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)));
        store->writeString(QString::fromLatin1(WorkOrderListQueryController::kSortKey), WorkOrderListQueryController::encodeSort(table));
    } catch (...) {
    }
}

QStringList WorkOrderListQueryController::encodeFilters(const WorkOrderTableFilters& table)
{
    QStringList texts;
    for (const auto& [column, values] : table.columnFilters) {
        QStringList sorted(values.cbegin(), values.cend());
        std::sort(sorted.begin(), sorted.end());
        texts.append(column + u':' + sorted.join(u'|'));
    }
    return texts;
}

QString WorkOrderListQueryController::encodeSort(const WorkOrderTableFilters& table)
{
    return table.sortColumn + (table.sortAscending ? u":asc"_qs : u":desc"_qs);
}

WorkOrderTableFilters WorkOrderListQueryController::decode(const QStringList& filterTexts, const QString& sortText)
{
    WorkOrderTableFilters table;
    for (const QString& text : filterTexts) {
        const qsizetype colon = text.indexOf(u':');
        if (colon < 0)
            continue;
        const QString column = text.left(colon);
        // Values may hold ":" themselves; "|" always separates them.
        const QStringList parts = text.mid(colon + 1).split(u'|');
        QSet<QString> values(parts.cbegin(), parts.cend());
        const auto same = std::find_if(table.columnFilters.begin(), table.columnFilters.end(),
            [&](const auto& entry) { return entry.first == column; });
        if (same != table.columnFilters.end())
            same->second = std::move(values);
        else
            table.columnFilters.append({column, std::move(values)});
    }
    const QStringList sort = sortText.split(u':');
    if (sort.size() == 2) {
        table.sortColumn = sort.at(0);
        table.sortAscending = sort.at(1).toLower() == u"asc"_qs;
    }
    return table;
}

} // namespace quorvane
