/*
 * Holds a table's column filters in memory and, after a change, writes the whole map under one
 * preference key as a JSON array of texts. load() has to come first: changes made before it stay
 * in memory only and are replaced by what it reads. The popup functions at the end work on the
 * same controller, one offering a column's values and the other storing the choice.
 */
#include "work_orders/views/TableFilterPreferenceController.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace quorvane {

TableFilterPreferenceController::TableFilterPreferenceController(std::shared_ptr<PreferenceStore> store, QString preferenceKey)
    : m_store(std::move(store)), m_key(std::move(preferenceKey))
{
}

void TableFilterPreferenceController::load()
{
    QStringList texts;
    if (const std::optional<QString> stored = m_store->readString(m_key)) {
        // Text that is not a JSON array gives an empty array, and an entry that is not a string
        // becomes an empty text, which decode skips. A damaged preference therefore loads without
        // those filters instead of failing.
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
        for (const QJsonValue& value : document.array())
            texts.append(value.toString());
    }
    m_state = decode(texts);
    m_loaded = true;
}

void TableFilterPreferenceController::setColumnValues(const QString& columnKey, const QSet<QString>& values)
{
    if (values.isEmpty())
        m_state.remove(columnKey);
    else
        m_state.insert(columnKey, values);
    persist();
}

void TableFilterPreferenceController::removeColumn(const QString& columnKey)
{
    // Returning here avoids a write when nothing would change.
    if (!m_state.contains(columnKey))
        return;
    m_state.remove(columnKey);
    persist();
}

void TableFilterPreferenceController::persist()
{
    // Without this test, a change made before load() would overwrite the stored filters with the
    // few held in memory.
    if (!m_loaded)
        return;
    QJsonArray texts;
    for (const QString& text : encode(m_state))
        texts.append(text);
    // A filter that is not stored only costs the user a click next time.
    m_store->writeString(m_key, QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)));
}

QStringList TableFilterPreferenceController::encode(const Filters& filters)
{
    QStringList texts;
    for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
        // A QSet has no fixed order, so the values are sorted to make equal filters give equal
        // text: B and A under "status" become "status:A|B".
        QStringList values(it.value().cbegin(), it.value().cend());
        std::sort(values.begin(), values.end());
        texts.append(it.key() + u':' + values.join(u'|'));
    }
    return texts;
}

TableFilterPreferenceController::Filters TableFilterPreferenceController::decode(const QStringList& texts)
{
    Filters filters;
    for (const QString& text : texts) {
        // Only the first colon separates, so a value may contain more of them: "time:10:30" is the
        // key "time" with the value "10:30". A colon at position 0 would mean an empty key and is
        // skipped as well.
        const qsizetype colon = text.indexOf(u':');
        if (colon <= 0)
            continue;
        QSet<QString> values;
        for (const QString& value : text.mid(colon + 1).split(u'|', Qt::SkipEmptyParts))
            values.insert(value);
        if (!values.isEmpty())
            filters.insert(text.left(colon), values);
    }
    return filters;
}

QStringList columnFilterOptions(const FilterColumn& column, int rowCount, bool isDateColumn,
    const std::optional<QStringList>& cached)
{
    if (isDateColumn)
        return {};
    // An empty cached list counts as no cache, and the rows are read instead.
    if (cached && !cached->isEmpty())
        return *cached;
    QStringList options;
    // The set only answers whether a value was seen; the list keeps the order, so rows B, A, B
    // offer B, A.
    QSet<QString> seen;
    for (int row = 0; row < rowCount; ++row) {
        const QString value = column.valueOf(row);
        if (!seen.contains(value)) {
            seen.insert(value);
            options.append(value);
        }
    }
    return options;
}

void applyColumnFilter(TableFilterPreferenceController& store, const QString& columnKey, bool isDateColumn,
    QSet<QString> selection, const DateRangeFilter& keptRange)
{
    // A date column ignores the ticked values and stores its range as one single text. When the
    // range formats to nothing, the selection stays empty and the column's filter is removed
    // below.
    if (isDateColumn) {
        selection.clear();
        if (const std::optional<QString> range = formatDateRangeFilterValue(keptRange.first, keptRange.second))
            selection.insert(*range);
    }
    if (selection.isEmpty())
        store.removeColumn(columnKey);
    else
        store.setColumnValues(columnKey, selection);
}

} // namespace quorvane
