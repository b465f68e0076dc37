#pragma once

// The stored column filters of one data table, and what its column popup does with them: the
// values a column offers, the values already chosen, a date column's range, and Apply.

#include "core/format/DateRangeFilterValue.h"
#include "core/runtime/PreferenceStore.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class TableFilterPreferenceController {
public:
    using Filters = QMap<QString, QSet<QString>>;

    TableFilterPreferenceController(std::shared_ptr<PreferenceStore> store, QString preferenceKey);

    const Filters& state() const { return m_state; }
    QSet<QString> valuesOf(const QString& columnKey) const { return m_state.value(columnKey); }
    bool loaded() const { return m_loaded; }

    // Reads the stored filters; until then nothing is written over them.
    void load();
    // Sets the column's values (an empty set removes the column) and stores all filters.
    void setColumnValues(const QString& columnKey, const QSet<QString>& values);
    // Nothing when the column has no filter.
    void removeColumn(const QString& columnKey);
    void persist();

    // One text per column: the key, ":" and the values joined by "|", in key and value order.
    static QStringList encode(const Filters& filters);
    // Texts without ":" are skipped; a column without values is left out.
    static Filters decode(const QStringList& texts);

private:
    std::shared_ptr<PreferenceStore> m_store;
    QString m_key;
    Filters m_state;
    bool m_loaded = false;
};

// One column of a table as its popup sees it.
struct FilterColumn {
    QString key;
    std::function<QString(int row)> valueOf;
};

// The values a column's popup offers: none for a date column, the cached ones when there are
// some, otherwise the distinct values of the rows in their first order.
QStringList columnFilterOptions(const FilterColumn& column, int rowCount, bool isDateColumn,
    const std::optional<QStringList>& cached);

// Apply of a column popup: a date column stores its kept range (or nothing); an empty selection
// removes the column's filter, anything else becomes it.
void applyColumnFilter(TableFilterPreferenceController& store, const QString& columnKey, bool isDateColumn,
    QSet<QString> selection, const DateRangeFilter& keptRange);

} // namespace quorvane
