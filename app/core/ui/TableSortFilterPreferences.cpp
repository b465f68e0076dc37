/*
 * Keeps a table's sort and column filters as values that the shared holder loads and stores as
 * text. User changes replace the value first and then pass its encoded text to store(), which
 * signals and writes; loaded text comes back through applyStored(), which reports a change only
 * when the value differs. Text that decodes to nothing leaves the current value alone.
 */
#include "core/ui/TableSortFilterPreferences.h"

#include "core/backend/SharedFlight.h"
#include "core/runtime/BackgroundTask.h"
#include "core/ui/TableSettings.h"
#include "core/ui/TableSettingsParts.h"
#include "core/util/TableZoomGesture.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {

using tableSettingsParts::tableSettingsListText;
using tableSettingsParts::tableSettingsTextList;

} // namespace

// m_value copies the column before m_initialColumn takes it by move; this relies on m_value being
// declared first in the class.
TableSortPreference::TableSortPreference(QString initialColumn, bool initialAscending, QString key,
    PreferenceStoreFactory preferences, bool persist, QObject* parent)
    : TableSettingHolder(std::move(key), std::move(preferences), persist, parent), m_value{initialColumn, initialAscending},
      m_initialColumn(std::move(initialColumn)), m_initialAscending(initialAscending)
{
}

std::optional<TableSort> TableSortPreference::decode(const QString& stored)
{
    return decodeTableSort(stored);
}

QString TableSortPreference::encode(const TableSort& sort)
{
    return encodeTableSort(sort);
}

bool TableSortPreference::applyStored(const std::optional<QString>& stored)
{
    const std::optional<TableSort> sort = decode(stored.value_or(QString()));
    if (!sort || *sort == m_value)
        return false;
    m_value = *sort;
    return true;
}

bool TableSortPreference::applyFailure(const std::exception&)
{
    const TableSort initial{m_initialColumn, m_initialAscending};
    return std::exchange(m_value, initial) != initial;
}

// Equal values are not filtered out, so setting the same sort again still signals and writes.
void TableSortPreference::update(const QString& column, bool ascending)
{
    m_value = TableSort{column, ascending};
    store(encode(m_value));
}

TableFilterPreference::TableFilterPreference(QString key, PreferenceStoreFactory preferences, bool persist, QObject* parent)
    : TableSettingHolder(std::move(key), std::move(preferences), persist, parent)
{
}

std::optional<TableFilterPreference::Filters> TableFilterPreference::decode(const QString& stored)
{
    const std::optional<QStringList> texts = tableSettingsTextList(stored);
    if (!texts || texts->isEmpty())
        return std::nullopt;
    Filters filters;
    for (auto& [column, values] : decodeTableFilters(*texts))
        filters.insert(column, std::move(values));
    return filters;
}

// QHash has no fixed iteration order, so the texts are sorted to keep the columns in a stable
// order in the stored list.
QStringList TableFilterPreference::encode(const Filters& filters)
{
    TableColumnFilterList list;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        list.append({it.key(), it.value()});
    QStringList texts = encodeTableFilters(list);
    texts.sort();
    return texts;
}

bool TableFilterPreference::applyStored(const std::optional<QString>& stored)
{
    const std::optional<Filters> filters = decode(stored.value_or(QString()));
    if (!filters || *filters == m_value)
        return false;
    m_value = *filters;
    return true;
}

bool TableFilterPreference::applyFailure(const std::exception&)
{
    // exchange() returns the old filters, so this reports a change only if there were some to
    // drop.
    return !std::exchange(m_value, Filters()).isEmpty();
}

void TableFilterPreference::replace(Filters filters)
{
    m_value = std::move(filters);
    store(tableSettingsListText(encode(m_value)));
}

void TableFilterPreference::setColumnFilter(const QString& column, const QSet<QString>& values)
{
    // The edit is made on a copy, so m_value stays whole until replace() swaps it and signals.
    Filters next = m_value;
    if (values.isEmpty())
        next.remove(column);
    else
        next.insert(column, values);
    replace(std::move(next));
}

void TableFilterPreference::removeColumnFilter(const QString& column)
{
    // Leaving early avoids a signal and a write. setColumnFilter() with an empty set has no such
    // test and goes through replace() even for a column without a filter.
    if (!m_value.contains(column))
        return;
    Filters next = m_value;
    next.remove(column);
    replace(std::move(next));
}

void TableFilterPreference::clearAll()
{
    // Stored as an empty list, which decode() reports as none; at the next load the filters then
    // simply stay at their empty default.
    replace(Filters());
}

} // namespace quorvane
