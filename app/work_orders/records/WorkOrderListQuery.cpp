/*
 * Derives from a work-order list query what a backend list request needs: sort column and
 * direction, plate keys, date bounds and the query's JSON text. The table's own sort takes
 * precedence over the search's sort option, and several predicates build on the resulting backend
 * column name. Those predicates tell whether the backend can page the list, whether the request
 * needs the cell filters, and whether cells must be matched or sorted by tokens. The remaining
 * methods make reduced copies of a query or compare table filters; none of them changes the query
 * it is called on.
 */
#include "work_orders/api/WorkOrderListQuery.h"

#include "core/enums/EnumSupport.h"
#include "core/models/RecordJson.h"
#include "core/format/DateRangeFilterValue.h"
#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripJson.h"

#include <QRegularExpression>

#include <algorithm>

// The text is trimmed before it is written, so " AB 12 " and "AB 12" give the same row. The status
// written here is the constant "all", whatever statuses the table's column filters hold.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::WorkOrderSearchFilters::TextAndStatusForm, Dependent> {
    static void writeIntoRow(Json& row, const QString& searchQuery)
    {
        row["searchQuery"] = searchQuery.trimmed().toStdString();
        row["statusFilter"] = "all";
    }
};

template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::WorkOrderSearchFilters::InvoiceAndUnsetFiltersForm, Dependent> {
    static void writeIntoRow(Json& row, quorvane::TripInvoiceFilter invoiceFilter)
    {
        row["invoiceFilter"] = quorvane::enumName(invoiceFilter).toStdString();
        // These keys are written as explicit nulls rather than left out, so the row has the same
        // set of keys each time.
        for (const char* unset : {"driverFilter", "truckFilter", "minRevenue", "maxRevenue", "minDistance", "maxDistance",
                 "minDuration", "maxDuration"})
            row[unset] = nullptr;
    }
};

namespace quorvane {

// Points into columnFilters, so the result must not outlive the object or a change to that list.
// Null means the column has no entry, which differs from a pointer to an empty set. If a column is
// listed twice, the first entry wins.
const QSet<QString>* WorkOrderTableFilters::filterOf(const QString& column) const
{
    for (const auto& [id, values] : columnFilters) {
        if (id == column)
            return &values;
    }
    return nullptr;
}

QString WorkOrderListQuery::jsonText() const
{
    return QString::fromUtf8(dumpJson(records::toJson(*this)));
}

std::optional<QString> WorkOrderListQuery::backendSortColumn() const
{
    // The cells kept encrypted (the parties, the trailer, the prices and the revenue, which is the
    // price's cell) are sorted by the order of their tokens the repository sends beside them.
    if (!table.sortColumn.isEmpty()) {
        static const QMap<QString, QString> columns{{u"tripNumber"_qs, u"trip_number"_qs}, {u"status"_qs, u"status"_qs},
            {u"truck"_qs, u"truck_plate"_qs}, {u"loadingDate"_qs, u"loading_date"_qs},
            {u"deliveryDate"_qs, u"delivery_date"_qs}, {u"distance"_qs, u"total_distance"_qs},
            {u"progress"_qs, u"progress"_qs}, {u"route"_qs, u"route"_qs}, {u"customer"_qs, u"customer"_qs},
            {u"supplier"_qs, u"supplier"_qs}, {u"trailer"_qs, u"trailer"_qs}, {u"price"_qs, u"price"_qs},
            {u"carrierPrice"_qs, u"carrier_price"_qs}};
        // A table column missing from the map yields no sort at all; it does not fall back to the
        // search's sort option. canUseServerPaging then refuses paging by the server.
        const auto it = columns.constFind(table.sortColumn);
        return it == columns.constEnd() ? std::nullopt : std::optional(*it);
    }
    switch (search.sortOption) {
    case TripSortOption::newestFirst:
    case TripSortOption::oldestFirst: return u"created_at"_qs;
    case TripSortOption::modifiedNewestFirst:
    case TripSortOption::modifiedOldestFirst: return u"updated_at"_qs;
    case TripSortOption::issueDateNewestFirst:
    case TripSortOption::issueDateOldestFirst: return u"loading_date"_qs;
    case TripSortOption::dueDateNewestFirst:
    case TripSortOption::dueDateOldestFirst: return u"delivery_date"_qs;
    case TripSortOption::longestDistance:
    case TripSortOption::shortestDistance: return u"total_distance"_qs;
    case TripSortOption::longestDuration:
    case TripSortOption::shortestDuration: return u"total_duration"_qs;
    case TripSortOption::tripNumberAsc:
    case TripSortOption::tripNumberDesc: return u"trip_number"_qs;
    case TripSortOption::highestRevenue:
    case TripSortOption::lowestRevenue: return u"price"_qs;
    // Only the search option leads to this column; sorting the table by "status" gives the plain
    // "status" column instead.
    case TripSortOption::statusPriority: return u"status_priority"_qs;
    }
    return std::nullopt;
}

// Must test the table's sort first, just as backendSortColumn does, or the direction would belong
// to another column. Search options not listed as ascending, such as newestFirst or
// tripNumberDesc, sort descending.
bool WorkOrderListQuery::backendSortAscending() const
{
    if (!table.sortColumn.isEmpty())
        return table.sortAscending;
    switch (search.sortOption) {
    case TripSortOption::oldestFirst:
    case TripSortOption::modifiedOldestFirst:
    case TripSortOption::issueDateOldestFirst:
    case TripSortOption::dueDateOldestFirst:
    case TripSortOption::lowestRevenue:
    case TripSortOption::shortestDistance:
    case TripSortOption::shortestDuration:
    case TripSortOption::tripNumberAsc:
    case TripSortOption::statusPriority: return true;
    default: return false;
    }
}

// Has three outcomes: an empty list when no truck is filtered, the distinct keys when each value
// has one, and no value as soon as a single entry cannot be made into a key. Callers must
// therefore test the optional itself, not whether the list is empty.
std::optional<QStringList> WorkOrderListQuery::truckPlateKeys() const
{
    const QSet<QString>* trucks = table.filterOf(u"truck"_qs);
    if (!trucks)
        return QStringList();
    QStringList values(trucks->begin(), trucks->end());
    std::sort(values.begin(), values.end()); // a set has no order of its own; keep the result stable
    QStringList keys;
    for (const QString& value : values) {
        const auto key = normalizePlateKey(value);
        if (!key)
            return std::nullopt;
        // Different spellings of one plate can share a key, which is kept once, at its first place
        // in the sorted values.
        if (!keys.contains(*key))
            keys.append(*key);
    }
    return keys;
}

bool isListProcedureCellFilter(const QString& column)
{
    return column == u"tripNumber"_qs || column == u"progress"_qs || column == u"distance"_qs || column == u"route"_qs ||
           isListProcedureTokenFilter(column);
}

bool isListProcedureTokenFilter(const QString& column)
{
    return column == u"customer"_qs || column == u"supplier"_qs || column == u"trailer"_qs || column == u"price"_qs ||
           column == u"carrierPrice"_qs;
}

bool WorkOrderListQuery::hasTokenCellFilters() const
{
    return std::any_of(table.columnFilters.begin(), table.columnFilters.end(),
        [](const auto& filter) { return isListProcedureTokenFilter(filter.first) && !filter.second.isEmpty(); });
}

// A single status other than "all" does not need the cell filters, but two statuses, or a set
// containing "all", do.
bool WorkOrderListQuery::needsListCellFilters() const
{
    for (const auto& [column, values] : table.columnFilters) {
        if (isListProcedureCellFilter(column) || (column == u"status"_qs && (values.size() > 1 || values.contains(u"all"_qs))))
            return true;
    }
    // True only when some truck value has no plate key; a missing truck filter gives an empty
    // list, which passes.
    if (!truckPlateKeys())
        return true;
    // The sorts only the newest version has.
    static const QSet<QString> newestSorts{u"status_priority"_qs, u"progress"_qs, u"route"_qs, u"customer"_qs,
        u"supplier"_qs, u"trailer"_qs, u"price"_qs, u"carrier_price"_qs};
    const std::optional<QString> sort = backendSortColumn();
    return sort && newestSorts.contains(*sort);
}

// Compares backend names such as "carrier_price", whereas isListProcedureTokenFilter takes table
// ids such as "carrierPrice". The search's revenue sorts also end up here, because they map to
// "price".
std::optional<QString> WorkOrderListQuery::tokenSortColumn() const
{
    static const QSet<QString> byTokens{u"customer"_qs, u"supplier"_qs, u"trailer"_qs, u"price"_qs, u"carrier_price"_qs};
    const std::optional<QString> sort = backendSortColumn();
    return sort && byTokens.contains(*sort) ? sort : std::nullopt;
}

// Search text of blanks alone counts as no search. A column not recognised below blocks server
// paging only if its set has values.
bool WorkOrderListQuery::canUseServerPaging() const
{
    if (!search.searchQuery.trimmed().isEmpty() || !backendSortColumn())
        return false;
    for (const auto& [column, values] : table.columnFilters) {
        // An empty set filters nothing, as the table evaluates it.
        if (values.isEmpty())
            continue;
        // By the plates' keys, or by the tokens of the cell texts where one is no plate.
        if (column == u"truck"_qs)
            continue;
        // Statuses, numbers, progress, distance and route are plain columns the procedures filter
        // by the cell texts themselves ("all" is their status filter's word for none); the
        // parties, trailer and prices by the tokens of the cell texts.
        if (column == u"status"_qs)
            continue;
        if (isListProcedureCellFilter(column))
            continue;
        if (column == u"loadingDate"_qs || column == u"deliveryDate"_qs)
            continue;
        return false;
    }
    return true;
}

// Starts from a default query and copies only the search, so table filters and table sort return
// to their defaults. unpaged, by contrast, keeps the table.
WorkOrderListQuery WorkOrderListQuery::withoutTableAndPaging() const
{
    WorkOrderListQuery out;
    out.search = search;
    out.pagination = ListPagination{0, 0};
    return out;
}

WorkOrderListQuery initialWorkOrderListQuery()
{
    return WorkOrderListQuery{};
}

// No value means there is no usable range; within the pair, a missing side is an open bound. Only
// the first range in sorted order is read, even if it turns out to have no bounds.
std::optional<std::pair<std::optional<QString>, std::optional<QString>>> dateRangeFilterBounds(const QSet<QString>& values)
{
    // As the table applies a date column's filter: its first "range:" value in sorted order, a
    // bound's time of day (as earlier versions kept it) left out; the other values filter nothing.
    QStringList ranges;
    for (const QString& value : values) {
        if (value.startsWith(QLatin1String(dateRangeFilterPrefix)))
            ranges.append(value);
    }
    if (ranges.isEmpty())
        return std::nullopt;
    std::sort(ranges.begin(), ranges.end());
    static const QRegularExpression time(u"T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:?\\d{2})?"_qs);
    QString plain = ranges.first();
    // Removes each match, so both bounds lose their time: "T08:30:00.000Z" and "T08:30:00+02:00"
    // both vanish, leaving the day for the parser.
    plain.remove(time);
    const DateRangeFilter range = parseDateRangeFilterValue(plain);
    if (!range.first && !range.second)
        return std::nullopt;
    const auto text = [](const std::optional<QDate>& day) {
        return day ? std::optional(day->toString(u"yyyy-MM-dd"_qs)) : std::nullopt;
    };
    return std::pair{text(range.first), text(range.second)};
}

// The order of the column entries does not matter. Equal sizes plus a match for each entry of the
// first list are enough as long as a column appears once per list.
bool sameWorkOrderTableFilters(const WorkOrderTableFilters& a, const WorkOrderTableFilters& b)
{
    if (a.sortColumn != b.sortColumn || a.sortAscending != b.sortAscending ||
        a.columnFilters.size() != b.columnFilters.size())
        return false;
    for (const auto& [column, values] : a.columnFilters) {
        const QSet<QString>* other = b.filterOf(column);
        if (!other || *other != values)
            return false;
    }
    return true;
}

// Queries that differ only in table filters, table sort or page share one key; a change in the
// search can give a new one.
QString columnFilterOptionsKey(const WorkOrderListQuery& query)
{
    return query.withoutTableAndPaging().jsonText();
}

// An absent argument keeps the current value, while a present but empty one replaces it: passing
// an empty string as the sort column clears the table's sort.
WorkOrderTableFilters WorkOrderTableFilters::copyWith(
    std::optional<QList<std::pair<QString, QSet<QString>>>> newColumnFilters, std::optional<QString> newSortColumn,
    std::optional<bool> newSortAscending) const
{
    WorkOrderTableFilters copy = *this;
    if (newColumnFilters)
        copy.columnFilters = std::move(*newColumnFilters);
    if (newSortColumn)
        copy.sortColumn = std::move(*newSortColumn);
    if (newSortAscending)
        copy.sortAscending = *newSortAscending;
    return copy;
}

WorkOrderListQuery WorkOrderListQuery::unpaged() const
{
    WorkOrderListQuery copy = *this;
    copy.pagination = ListPagination{0, 0};
    return copy;
}

// Keeps the search and the column filters but sets sort and page to fixed values, so queries
// differing only in order or page become the same query.
WorkOrderListQuery WorkOrderListQuery::forTotals() const
{
    WorkOrderListQuery copy = *this;
    copy.search.sortOption = TripSortOption::newestFirst;
    copy.table.sortColumn.clear();
    copy.table.sortAscending = true;
    copy.pagination = ListPagination{0, 0};
    return copy;
}

} // namespace quorvane

// Stands after the JsonForm specialisations, since C++ requires a specialisation to be declared
// before the first use that would instantiate it.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::ListPagination)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::WorkOrderTableFilters)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::WorkOrderSearchFilters)
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::WorkOrderListQuery)
