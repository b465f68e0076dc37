#pragma once

// The query of the work-order table as the list screens share it: the search part follows the
// search notifier, the table part (column filters and header sort) is the user's and is kept in
// the local preferences under keys of the signed-in company and user (filter values are customer
// names and plates, which another account on the machine must not see), so the table opens
// filtered as it was left. The stored filters are read once; a choice the user makes before that
// read ends is not overwritten by it. This controller is the one writer of the table part: the
// table's own sort and filter holders do not persist for the work-order table.

#include "core/runtime/PreferenceStore.h"
// The enum macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "work_orders/api/WorkOrderListQuery.h"
#endif

#include <QObject>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

template<typename T>
class SharedFlight;

class WorkOrderListQueryController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kFiltersKey = "work_orders_table_filters";
    static constexpr const char* kSortKey = "work_orders_table_sort";

    // `scopeKey` is the account's `storageScopeKey`; the keys are the plain ones without it.
    explicit WorkOrderListQueryController(PreferenceStoreFactory preferences, QString scopeKey = {},
                                          QObject* parent = nullptr);
    ~WorkOrderListQueryController() override;

    const WorkOrderListQuery& query() const { return m_query; }
    bool tableChangedByUser() const { return m_tableChangedByUser; }
    bool isRestored() const { return m_restored; }

    // Reads the stored table filters once; every caller waits for the same read. Never fails.
    QCoro::Task<void> ensureRestored();
    // A new search part starts at the first page; the same search again changes nothing.
    void applySearchFilters(const WorkOrderSearchFilters& search);
    // The user's column filters and sort: the first page, stored for the next start.
    void setTableFilters(const WorkOrderTableFilters& table);
    void setPagination(const ListPagination& pagination);

    const QString& filtersKey() const { return m_filtersKey; }
    const QString& sortKey() const { return m_sortKey; }
    // The stored forms of the table part, in the shared table-settings form (a list of
    // "column:value|value" texts; "column:asc").
    static QStringList encodeFilters(const WorkOrderTableFilters& table);
    static QString encodeSort(const WorkOrderTableFilters& table);
    static WorkOrderTableFilters decode(const QStringList& filterTexts, const QString& sortText);

signals:
    void queryChanged();

private:
    QCoro::Task<void> restorePersisted();
    void publish(WorkOrderListQuery query);

    PreferenceStoreFactory m_preferences;
    QString m_filtersKey;
    QString m_sortKey;
    WorkOrderListQuery m_query;
    bool m_tableChangedByUser = false;
    bool m_restored = false;
    std::unique_ptr<SharedFlight<void>> m_restore;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Writes both keys (`filtersKey`, `sortKey`: the plain keys when empty); a store that cannot be
// opened or refuses the write is passed over.
QCoro::Task<void> persistWorkOrderTableFilters(PreferenceStoreFactory preferences, WorkOrderTableFilters table,
                                               QString filtersKey = {}, QString sortKey = {});

} // namespace quorvane
