/*
 * Turns a column's raw values into sorted, searchable options and tracks which are ticked. Each
 * new value list passes through setOptions, which first reconciles the selection with it, then
 * rebuilds the full list and finally the visible one. Searching narrows only the visible list; the
 * selection holds raw values and is untouched by it.
 */
#include "core/util/ColumnFilterModel.h"

#include <QHash>

#include <algorithm>

namespace quorvane {

ColumnFilterModel::ColumnFilterModel(Config config) : m_config(std::move(config)), m_selection(m_config.selectedValues)
{
    if (m_config.hasCustomFilter)
        return;
    setOptions(m_config.options);
    m_loading = m_config.hasOptionsLoader;
}

QString ColumnFilterModel::labelOf(const QString& value) const
{
    return m_config.labelOf ? m_config.labelOf(value) : value;
}

void ColumnFilterModel::setOptions(const QStringList& values)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString& value : values) {
        if (!seen.contains(value)) {
            seen.insert(value);
            unique << value;
        }
    }
    if (!m_selection.isEmpty()) {
        // A stored filter may hold a display label (an older table kept translated labels): it
        // becomes the raw value whose label it is.
        QHash<QString, QString> valueOfLabel;
        // When two values share a label, the later one replaces the earlier here. An entry that is
        // itself a raw value is never translated, even if it is also some label.
        for (const QString& value : unique)
            valueOfLabel.insert(labelOf(value), value);
        QSet<QString> selection;
        for (const QString& entry : std::as_const(m_selection)) {
            if (!seen.contains(entry) && valueOfLabel.contains(entry))
                selection.insert(valueOfLabel.value(entry));
            else
                selection.insert(entry);
        }
        m_selection = selection;
        // A set has no fixed order; sorting makes the appended options come out the same each
        // time, which the stable sort below then keeps for ties.
        QStringList kept(m_selection.begin(), m_selection.end());
        std::sort(kept.begin(), kept.end());
        for (const QString& entry : kept) {
            if (!seen.contains(entry)) {
                seen.insert(entry);
                unique << entry;
            }
        }
    }
    m_all.clear();
    for (const QString& value : unique) {
        const QString label = labelOf(value);
        // Value "DE" with label "Germany" gives "de\ngermany", found by "de" or "germ". The line
        // break keeps a query typed on one line from matching across the two parts.
        m_all << Option{label, (value + u'\n' + label).toLower(), value};
    }
    if (m_config.compareValues) {
        std::stable_sort(m_all.begin(), m_all.end(),
            [&](const Option& a, const Option& b) { return m_config.compareValues(a.value, b.value) < 0; });
    } else {
        std::stable_sort(m_all.begin(), m_all.end(), [](const Option& a, const Option& b) { return a.searchKey < b.searchKey; });
    }
    applySearch();
}

void ColumnFilterModel::setSearchText(const QString& text)
{
    m_searchText = text;
    applySearch();
}

void ColumnFilterModel::applySearch()
{
    const QString query = m_searchText.toLower();
    if (query.isEmpty()) {
        m_visible = m_all;
        return;
    }
    m_visible.clear();
    for (const Option& option : std::as_const(m_all)) {
        if (option.searchKey.contains(query))
            m_visible << option;
    }
}

void ColumnFilterModel::setSelected(const QString& value, bool selected)
{
    if (selected)
        m_selection.insert(value);
    else
        m_selection.remove(value);
}

void ColumnFilterModel::selectAll()
{
    m_selection.clear();
    for (const Option& option : std::as_const(m_all))
        m_selection.insert(option.value);
}

void ColumnFilterModel::clearAll()
{
    m_selection.clear();
}

void ColumnFilterModel::beginLoad()
{
    m_loading = true;
    // Cleared nowhere else, so a retry after failLoad has to pass through here before finishLoad
    // can make the model ready.
    m_loadFailed = false;
}

void ColumnFilterModel::finishLoad(const QStringList& values)
{
    setOptions(values);
    m_loading = false;
}

void ColumnFilterModel::failLoad()
{
    m_loading = false;
    m_loadFailed = true;
}

QSet<QString> ColumnFilterModel::applyResult() const
{
    // Comparing sizes is enough while the selection holds only option values, which setOptions
    // ensures by adding the missing ones. With three options, three ticked give an empty set and
    // two ticked give those two.
    if (m_selection.size() == m_all.size())
        return {};
    return m_selection;
}

} // namespace quorvane
