/*
 * Holds the editing rules of the filter sheet as plain functions around WorkOrderPendingFilters.
 * pendingWorkOrderFilters copies the list's filters into a pending value, edits change that copy
 * alone, and other functions derive counts, bounds and labels. The sort travels as a text key that
 * workOrderSortKey writes and applyWorkOrderSortKey parses, so the two must agree on its spelling.
 * Date ranges form a similar pair, written by dateRangeFilterValue and read by
 * dateRangeFilterBounds.
 */
#include "work_orders/views/WorkOrderFilterSheetRules.h"

#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair lowToHigh{"Low to high", "Възходящо"};
constexpr TextPair highToLow{"High to low", "Низходящо"};
constexpr TextPair anyValue{"Any value", "Всяка стойност"};

struct OptionKey {
    TripSortOption option;
    const char* key;
};

// Read only from option to key. The way back is in applyWorkOrderSortKey, which turns a key such
// as "price_desc" into a column sort and not into highestRevenue again.
constexpr OptionKey kOptionKeys[] = {
    {TripSortOption::newestFirst, "created_desc"},
    {TripSortOption::oldestFirst, "created_asc"},
    {TripSortOption::modifiedNewestFirst, "modified_desc"},
    {TripSortOption::modifiedOldestFirst, "modified_asc"},
    {TripSortOption::issueDateNewestFirst, "loadingDate_desc"},
    {TripSortOption::issueDateOldestFirst, "loadingDate_asc"},
    {TripSortOption::dueDateNewestFirst, "deliveryDate_desc"},
    {TripSortOption::dueDateOldestFirst, "deliveryDate_asc"},
    {TripSortOption::highestRevenue, "price_desc"},
    {TripSortOption::lowestRevenue, "price_asc"},
    {TripSortOption::longestDistance, "distance_desc"},
    {TripSortOption::shortestDistance, "distance_asc"},
    {TripSortOption::longestDuration, "duration_desc"},
    {TripSortOption::shortestDuration, "duration_asc"},
    {TripSortOption::tripNumberAsc, "tripNumber_asc"},
    {TripSortOption::tripNumberDesc, "tripNumber_desc"},
    {TripSortOption::statusPriority, "priority_asc"},
};

bool isDateColumn(const QString& column)
{
    return column == u"loadingDate"_s || column == u"deliveryDate"_s;
}

} // namespace

// The returned pointer refers into columnFilters, so it must not be kept across setFilter or
// another change to that list. Null means that the column has no entry.
const QSet<QString>* WorkOrderPendingFilters::filterOf(const QString& column) const
{
    for (const auto& [id, values] : columnFilters) {
        if (id == column)
            return &values;
    }
    return nullptr;
}

void WorkOrderPendingFilters::setFilter(const QString& column, QSet<QString> values)
{
    // Relies on one entry per column: the first match is changed and the search ends. Removing
    // inside the loop does not upset the index, because the function returns right afterwards.
    for (qsizetype i = 0; i < columnFilters.size(); ++i) {
        if (columnFilters[i].first != column)
            continue;
        if (values.isEmpty())
            columnFilters.removeAt(i);
        else
            columnFilters[i].second = std::move(values);
        return;
    }
    if (!values.isEmpty())
        columnFilters.append({column, std::move(values)});
}

QString withoutIsoTimes(const QString& value)
{
    if (!value.startsWith(u"range:"_s))
        return value;
    // The colons of a time would split a range into more than three parts in
    // dateRangeFilterBounds, so the times have to go first:
    // "range:<from>T00:00:00.000Z:<to>T23:59:59Z" becomes "range:<from>:<to>".
    static const QRegularExpression time(u"T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:?\\d{2})?"_s);
    QString plain = value;
    plain.remove(time);
    return plain;
}

WorkOrderPendingFilters pendingWorkOrderFilters(const WorkOrderSearchFilters& search, const WorkOrderTableFilters& table)
{
    WorkOrderPendingFilters pending;
    pending.invoiceFilter = search.invoiceFilter;
    pending.sortOption = search.sortOption;
    pending.createdFrom = search.dateFrom;
    pending.createdTo = search.dateTo;
    pending.sortColumn = table.sortColumn;
    pending.sortAscending = table.sortAscending;
    for (const auto& [column, values] : table.columnFilters) {
        QSet<QString> copy;
        // Only the date columns are rewritten; a value of another column that happens to begin
        // with "range:" is kept as it is.
        for (const QString& value : values)
            copy.insert(isDateColumn(column) ? withoutIsoTimes(value) : value);
        pending.columnFilters.append({column, copy});
    }
    return pending;
}

QString workOrderSortKey(TripSortOption sortOption, const QString& sortColumn, bool sortAscending)
{
    if (!sortColumn.isEmpty())
        return sortColumn + (sortAscending ? u"_asc"_s : u"_desc"_s);
    for (const OptionKey& entry : kOptionKeys) {
        if (entry.option == sortOption)
            return QString::fromLatin1(entry.key);
    }
    return u"loadingDate_desc"_s;
}

void applyWorkOrderSortKey(WorkOrderPendingFilters& pending, const QString& key)
{
    const bool ascending = key.endsWith(u"asc"_s);
    // Clearing the column is what lets the option take effect, since workOrderSortKey prefers a
    // column whenever one is set.
    const auto option = [&](TripSortOption up, TripSortOption down) {
        pending.sortColumn.clear();
        pending.sortOption = ascending ? up : down;
    };
    if (key == u"duration_asc"_s || key == u"duration_desc"_s)
        return option(TripSortOption::shortestDuration, TripSortOption::longestDuration);
    if (key == u"priority_asc"_s) {
        pending.sortColumn.clear();
        pending.sortOption = TripSortOption::statusPriority;
        return;
    }
    if (key == u"created_asc"_s || key == u"created_desc"_s)
        return option(TripSortOption::oldestFirst, TripSortOption::newestFirst);
    if (key == u"modified_asc"_s || key == u"modified_desc"_s)
        return option(TripSortOption::modifiedOldestFirst, TripSortOption::modifiedNewestFirst);
    // The cut is at the first underscore: "price_desc" gives the column "price", descending. A key
    // without an underscore is taken whole as a column and sorts descending; an empty key leaves
    // no column, so newest first applies.
    const qsizetype cut = key.indexOf(u'_');
    pending.sortColumn = cut < 0 ? key : key.left(cut);
    pending.sortAscending = cut >= 0 && key.mid(cut + 1) == u"asc"_s;
    pending.sortOption = TripSortOption::newestFirst;
}

int countPendingFilters(const WorkOrderPendingFilters& pending)
{
    int count = 0;
    for (const auto& entry : pending.columnFilters) {
        // setFilter drops empty sets, but pendingWorkOrderFilters copies the table's entries as
        // they stand, so an empty one can occur here.
        if (!entry.second.isEmpty())
            ++count;
    }
    if (pending.invoiceFilter != TripInvoiceFilter::all)
        ++count;
    if (pending.createdFrom || pending.createdTo)
        ++count;
    return count;
}

void resetPendingFilters(WorkOrderPendingFilters& pending)
{
    pending = WorkOrderPendingFilters{};
    // Has to follow the assignment, which sets the flag back to false along with everything else.
    // The sort is then issueDateNewestFirst, the default of the pending struct.
    pending.resetPressed = true;
}

std::pair<std::optional<QDate>, std::optional<QDate>> dateRangeFilterBounds(const QSet<QString>* values)
{
    // Null is accepted so that the result of filterOf can be passed in directly.
    if (!values)
        return {};
    for (const QString& value : *values) {
        if (!value.startsWith(u"range:"_s))
            continue;
        const QStringList parts = value.split(u':');
        if (parts.size() != 3)
            return {};
        // Each bound is read by itself: an empty or invalid day opens that side and leaves the
        // other in force.
        const auto read = [](const QString& text) -> std::optional<QDate> {
            if (text.isEmpty())
                return std::nullopt;
            const QDate day = QDate::fromString(text, Qt::ISODate);
            return day.isValid() ? std::optional(day) : std::nullopt;
        };
        return {read(parts[1]), read(parts[2])};
    }
    return {};
}

QSet<QString> dateRangeFilterValue(std::optional<QDate> from, std::optional<QDate> to)
{
    if (!from && !to)
        return {};
    // An open bound is written as empty text, but its colon stays: a start alone gives
    // "range:<from>:", which still has the three parts that reading requires.
    const auto text = [](const std::optional<QDate>& day) { return day ? day->toString(Qt::ISODate) : QString(); };
    return {u"range:"_s + text(from) + u':' + text(to)};
}

QString workOrderSortDirectionLabel(const QString& field, bool ascending, Language language)
{
    if (isDateColumn(field))
        return (ascending ? workOrderSharedTexts::earliestFirst : workOrderSharedTexts::latestFirst).pick(language);
    static const QStringList amounts{u"price"_s, u"carrierPrice"_s, u"distance"_s, u"progress"_s, u"duration"_s};
    if (amounts.contains(field))
        return (ascending ? lowToHigh : highToLow).pick(language);
    return ascending ? u"A–Z"_s : u"Z–A"_s;
}

QStringList columnValueChoices(const QStringList& loaded, const QSet<QString>& chosen, const QString& search)
{
    // The union drops duplicates: loaded A and B with chosen B and C give A, B and C. The set has
    // no order of its own, hence the sort below.
    QSet<QString> all(loaded.cbegin(), loaded.cend());
    all.unite(chosen);
    QStringList sorted(all.cbegin(), all.cend());
    std::sort(sorted.begin(), sorted.end());
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return sorted;
    QStringList kept;
    for (const QString& value : std::as_const(sorted))
        if (value.toLower().contains(needle))
            kept.append(value);
    return kept;
}

QString valueFilterSubtitle(const QStringList& values, Language language)
{
    if (values.isEmpty())
        return anyValue.pick(language);
    // The caller's order is kept, so it decides which three are named: A, B, C and D read "A, B, C
    // +1".
    QString text = values.mid(0, 3).join(u", "_s);
    if (values.size() > 3)
        text += u" +"_s + QString::number(values.size() - 3);
    return text;
}

} // namespace quorvane
