/*
 * Turns the search filters and the table's column filters into short labelled chips, and answers
 * whether they narrow the list. A sort passes through two steps: workOrderSortKey reduces the
 * header sort or the search's option to one text key, and workOrderSortLabel splits that key back
 * into a column and a direction. Both sides depend on the same spelling, so a changed key has to
 * be changed in both. No state is kept between calls apart from constant lookup tables.
 */
#include "work_orders/views/WorkOrderFilterChips.h"

#include "core/shell/CommonTexts.h"
#include "work_orders/views/WorkOrderColumnLabels.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {


std::optional<QDate> dateOf(const std::optional<Instant>& instant)
{
    if (!instant)
        return std::nullopt;
    return instant->toDateTime().date();
}

std::optional<QDate> parsedDate(const QString& text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    // Empty or unreadable text becomes an open bound, which dateRangeLabel shows as "…".
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString optionKey(TripSortOption option)
{
    // The part before the underscore doubles as a column id, from which workOrderSortLabel finds
    // the heading; the "created", "modified" and "priority" keys have complete labels of their own
    // there, and "duration" takes a common text.
    switch (option) {
    case TripSortOption::newestFirst: return u"created_desc"_s;
    case TripSortOption::oldestFirst: return u"created_asc"_s;
    case TripSortOption::modifiedNewestFirst: return u"modified_desc"_s;
    case TripSortOption::modifiedOldestFirst: return u"modified_asc"_s;
    case TripSortOption::issueDateNewestFirst: return u"loadingDate_desc"_s;
    case TripSortOption::issueDateOldestFirst: return u"loadingDate_asc"_s;
    case TripSortOption::dueDateNewestFirst: return u"deliveryDate_desc"_s;
    case TripSortOption::dueDateOldestFirst: return u"deliveryDate_asc"_s;
    case TripSortOption::highestRevenue: return u"price_desc"_s;
    case TripSortOption::lowestRevenue: return u"price_asc"_s;
    case TripSortOption::longestDistance: return u"distance_desc"_s;
    case TripSortOption::shortestDistance: return u"distance_asc"_s;
    case TripSortOption::longestDuration: return u"duration_desc"_s;
    case TripSortOption::shortestDuration: return u"duration_asc"_s;
    case TripSortOption::tripNumberAsc: return u"tripNumber_asc"_s;
    case TripSortOption::tripNumberDesc: return u"tripNumber_desc"_s;
    case TripSortOption::statusPriority: return u"priority_asc"_s;
    }
    return u"created_desc"_s;
}

} // namespace

QString sortDirectionLabel(const QString& column, bool ascending, Language language)
{
    if (column == u"loadingDate"_s || column == u"deliveryDate"_s)
        return ascending ? TextPair{"Earliest first", "Най-ранни първо"}.pick(language)
                         : TextPair{"Latest first", "Най-късни първо"}.pick(language);
    static const QSet<QString> amounts{u"price"_s, u"carrierPrice"_s, u"distance"_s, u"progress"_s, u"duration"_s};
    if (amounts.contains(column))
        return ascending ? TextPair{"Low to high", "Възходящо"}.pick(language)
                         : TextPair{"High to low", "Низходящо"}.pick(language);
    return ascending ? u"A–Z"_s : u"Z–A"_s;
}

QString workOrderSortKey(const WorkOrderSearchFilters& search, const WorkOrderTableFilters& table)
{
    // A header sort takes precedence, whatever option the search carries.
    if (!table.sortColumn.isEmpty())
        return table.sortColumn + (table.sortAscending ? u"_asc"_s : u"_desc"_s);
    return optionKey(search.sortOption);
}

QString workOrderSortLabel(const QString& sortKey, Language language)
{
    struct Row {
        const char* key;
        TextPair label;
    };
    static constexpr Row rows[] = {{"created_desc", {"Created: Newest First", "Създадени: най-нови първо"}},
        {"created_asc", {"Created: Oldest First", "Създадени: най-стари първо"}},
        {"modified_desc", {"Modified: Newest First", "Променени: най-нови първо"}},
        {"modified_asc", {"Modified: Oldest First", "Променени: най-стари първо"}},
        {"priority_asc", {"By Status", "По статус"}}};
    for (const Row& row : rows)
        if (sortKey == QLatin1StringView(row.key))
            return row.label.pick(language);
    // For "price_desc" the part before the first underscore is "price" and the suffix is not
    // "_asc", so the label reads "Price: High to low".
    const QString column = sortKey.section(u'_', 0, 0);
    const QString heading = column == u"duration"_s ? commonTexts::duration.pick(language) : workOrderColumnLabel(column, language);
    return heading + u": "_s + sortDirectionLabel(column, sortKey.endsWith(u"_asc"_s), language);
}

QString dateRangeLabel(const std::optional<QDate>& from, const std::optional<QDate>& to, Language language)
{
    const QLocale locale(language == Language::english ? QLocale::English : QLocale::Bulgarian);
    const auto bound = [&locale](const std::optional<QDate>& date) {
        return date ? locale.toString(*date, QLocale::ShortFormat) : u"…"_s;
    };
    return bound(from) + u" – "_s + bound(to);
}

QString columnFilterValueSummary(const QString& column, const QSet<QString>& values, Language language)
{
    // A date column's filter is a text of the form "range:<from>:<to>". With an open end,
    // "range:<from>:" still splits into three parts, the last one empty, and reads as the start
    // date followed by "…". A range with another number of parts ends the loop, and the values are
    // then listed as text.
    if (column == u"loadingDate"_s || column == u"deliveryDate"_s) {
        for (const QString& value : values) {
            if (!value.startsWith(u"range:"_s))
                continue;
            const QStringList parts = value.split(u':');
            if (parts.size() == 3)
                return dateRangeLabel(parsedDate(parts[1]), parsedDate(parts[2]), language);
            break;
        }
    }
    QStringList texts;
    for (const QString& value : values)
        texts.append(column == u"status"_s ? workOrderStatusLabel(value, language) : value);
    // A QSet iterates in no fixed order, so sorting keeps the summary of the same filter stable.
    // Statuses are sorted by their translated labels, not by their stored values.
    std::sort(texts.begin(), texts.end());
    // Two values are spelled out and the rest are counted: A, B, C, D and E give "A, B +3".
    QString summary = texts.mid(0, 2).join(u", "_s);
    if (texts.size() >= 3)
        summary += u" +"_s + QString::number(texts.size() - 2);
    return summary;
}

bool hasActiveSearchFilters(const WorkOrderSearchFilters& search)
{
    // The query is trimmed first, so one made only of blanks does not count as a filter. The sort
    // option is not consulted, because ordering removes no rows.
    return !search.searchQuery.trimmed().isEmpty() || search.invoiceFilter != TripInvoiceFilter::all || search.dateFrom
        || search.dateTo || search.showOnlyCompleted;
}

bool hasActiveWorkOrderFilters(const WorkOrderListQuery& query)
{
    if (hasActiveSearchFilters(query.search))
        return true;
    // A column can have an entry with an empty set; it narrows nothing and must not count.
    return std::any_of(query.table.columnFilters.cbegin(), query.table.columnFilters.cend(),
        [](const auto& entry) { return !entry.second.isEmpty(); });
}

QList<WorkOrderFilterChip> workOrderFilterChips(const WorkOrderSearchFilters& search, const WorkOrderTableFilters& table,
                                                Language language)
{
    using Kind = WorkOrderFilterChip::Kind;
    QList<WorkOrderFilterChip> chips;
    if (search.invoiceFilter != TripInvoiceFilter::all)
        chips.append({Kind::invoice, {},
            (search.invoiceFilter == TripInvoiceFilter::invoiced ? commonTexts::invoiced : commonTexts::uninvoiced).pick(language)});
    if (search.dateFrom || search.dateTo)
        chips.append({Kind::createdDate, {},
            workOrderSharedTexts::createdDate.pick(language) + u": "_s + dateRangeLabel(dateOf(search.dateFrom), dateOf(search.dateTo), language)});
    for (const auto& [column, values] : table.columnFilters)
        if (!values.isEmpty())
            chips.append({Kind::column, column,
                workOrderColumnLabel(column, language) + u": "_s + columnFilterValueSummary(column, values, language)});
    // A header sort gets a chip even while the option is still newest first, because the key is
    // then taken from the header. This chip can therefore appear when hasActiveWorkOrderFilters
    // returns false.
    if (search.sortOption != TripSortOption::newestFirst || !table.sortColumn.isEmpty())
        chips.append({Kind::sort, {}, workOrderSortLabel(workOrderSortKey(search, table), language)});
    return chips;
}

bool shouldLoadMoreOnScroll(int maximum, int value, bool hasMore, bool isLoadingMore)
{
    // While one page is loading, further scroll changes must not ask for another.
    if (!hasMore || isLoadingMore)
        return false;
    // With a maximum of 1000, a value of 720 leaves 280 and does not load, while 721 leaves 279
    // and does. A list too short to scroll has maximum and value 0, so it loads straight away as
    // long as there is more. A value beyond the maximum counts as nothing remaining.
    return std::max(0, maximum - value) < kAutoLoadMoreDistance;
}

} // namespace quorvane
