// GenericTable's sort and column filters: applied to the shown rows, and passed on to an owner that
// filters and sorts on the backend.

#include "core/ui/GenericTable.h"

#include "core/format/DateRangeFilterValue.h"
#include "core/ui/GenericTableModel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <utility>

namespace quorvane {

void GenericTable::setSort(const QString& columnId, bool ascending)
{
    if (!m_options.sortable)
        return;
    m_state.sort->update(columnId, ascending);
}

TableSort GenericTable::sort() const
{
    return m_state.sort->value();
}

void GenericTable::applySort()
{
    std::optional<QString> column;
    const TableSort& sort = m_state.sort->value();
    if (m_options.sortable && !sort.column.isEmpty() && !m_options.columns.isEmpty())
        column = columnIndex(sort.column) >= 0 ? sort.column : m_options.columns.first().id;
    m_model->sortBy(column, sort.ascending);
    const int section = column ? columnIndex(*column) + 1 : -1;
    m_view->horizontalHeader()->setSortIndicator(section, sort.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    refreshHeader();
    notifyQuery();
}

void GenericTable::notifyQuery()
{
    if (!m_state.settingsLoaded)
        return;
    const TableSort sort = m_state.sort->value();
    QStringList entries;
    const QHash<QString, QSet<QString>>& filters = columnFilters();
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        QStringList values(it.value().cbegin(), it.value().cend());
        values.sort();
        entries.append(it.key() + u':' + values.join(u'|'));
    }
    entries.sort();
    const QString signature = (QStringList{sort.column, sort.ascending ? u"true"_qs : u"false"_qs} + entries).join(u';');
    if (signature == m_state.querySignature)
        return;
    m_state.querySignature = signature;
    if (m_showingQuery)
        return;
    // After the change has been drawn; not once the table is gone.
    QTimer::singleShot(0, this, [this, filters, sort] { emit queryChanged(filters, sort.column, sort.ascending); });
}

void GenericTable::setColumnFilter(const QString& columnId, const QSet<QString>& values)
{
    m_state.filters->setColumnFilter(columnId, values);
}

const QHash<QString, QSet<QString>>& GenericTable::columnFilters() const
{
    return m_state.filters->value();
}

void GenericTable::clearColumnFilters()
{
    m_state.filters->clearAll();
}

void GenericTable::showQuery(const QHash<QString, QSet<QString>>& filters, const QString& sortColumn, bool ascending)
{
    m_showingQuery = true;
    if (columnFilters() != filters) {
        m_state.filters->clearAll();
        for (auto it = filters.cbegin(); it != filters.cend(); ++it)
            m_state.filters->setColumnFilter(it.key(), it.value());
    }
    const TableSort current = m_state.sort->value();
    if (current.column != sortColumn || current.ascending != ascending)
        m_state.sort->update(sortColumn, ascending);
    // The signature is what was shown even before the settings were read.
    const bool loaded = m_state.settingsLoaded;
    m_state.settingsLoaded = true;
    notifyQuery();
    m_state.settingsLoaded = loaded;
    m_showingQuery = false;
}

void GenericTable::applyFilters()
{
    const QHash<QString, QSet<QString>>& filters = columnFilters();
    std::function<bool(int)> passes;
    if (!filters.isEmpty()) {
        GenericTableModel* model = m_model.get();
        // The date ranges, by column: the first range value of each date column's filter.
        QHash<QString, DateRangeFilter> ranges;
        for (const QString& column : m_options.dateRangeColumns) {
            QSet<QString> values;
            for (const QString& value : filters.value(column)) {
                if (value.startsWith(QLatin1String(dateRangeFilterPrefix)))
                    values.insert(value);
            }
            if (!values.isEmpty())
                ranges.insert(column, dateRangeOfFilterValues(values));
        }
        const auto inRanges = [model, ranges](int row) {
            for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
                const QString value = model->sortKeyAt(row, it.key());
                QDateTime dateTime = QDateTime::fromString(value, Qt::ISODateWithMs);
                const QDate date = dateTime.isValid() ? dateTime.date() : QDate::fromString(value, Qt::ISODate);
                if (!date.isValid() || (it->first && date < *it->first) || (it->second && date > *it->second))
                    return false;
            }
            return true;
        };
        passes = [inRanges, model, filters, rules = m_options.rules, dateColumns = m_options.dateRangeColumns](int row) {
            if (!inRanges(row))
                return false;
            if (const std::optional<bool> own = rules->rowPasses(row, filters))
                return *own;
            for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
                if (!dateColumns.contains(it.key()) && !it.value().contains(model->textAt(row, it.key())))
                    return false;
            }
            return true;
        };
    }
    const QList<QString> keys = filters.keys();
    m_model->setFilter(std::move(passes), QSet<QString>(keys.begin(), keys.end()));
    refreshHeader();
    updateEmptyState();
    notifyQuery();
}

bool GenericTable::isColumnSortable(const QString& columnId) const
{
    if (!m_options.sortable)
        return false;
    return m_options.rules->isColumnSortable(columnId).value_or(true);
}

} // namespace quorvane
