/*
 * Turns the stored search filters into what the search row displays, in the language asked for.
 * The label functions map an enum value to its text, and activeSearchChips builds its chips from
 * them. The functions keep no state: a changed filter shows only when they are called again with
 * the new filters.
 */
#include "work_orders/views/WorkOrderSearchBarRules.h"

#include "core/shell/CommonTexts.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr TextPair completedText{"Completed", "Завършена"};

// Joins a date's name and a direction with a colon: the loading text and the newest-first text
// give "Loading: " followed by the direction.
QString composed(const TextPair& field, const TextPair& direction, Language language)
{
    return field.pick(language) + u": "_s + direction.pick(language);
}

} // namespace

QString tripSortOptionLabel(TripSortOption option, Language language)
{
    // There is no default case, so a compiler that checks enum switches can point out a new sort
    // option without a label.
    switch (option) {
    case TripSortOption::newestFirst: return TextPair{"Created: Newest First", "Създадени: най-нови първо"}.pick(language);
    case TripSortOption::oldestFirst: return TextPair{"Created: Oldest First", "Създадени: най-стари първо"}.pick(language);
    case TripSortOption::modifiedNewestFirst:
        return TextPair{"Modified: Newest First", "Променени: най-нови първо"}.pick(language);
    case TripSortOption::modifiedOldestFirst:
        return TextPair{"Modified: Oldest First", "Променени: най-стари първо"}.pick(language);
    // The issue date is shown to the user as the loading date and the due date as the delivery
    // date.
    case TripSortOption::issueDateNewestFirst: return composed(workOrderSharedTexts::loading, commonTexts::newestFirstTitleCase, language);
    case TripSortOption::issueDateOldestFirst: return composed(workOrderSharedTexts::loading, commonTexts::oldestFirst, language);
    case TripSortOption::dueDateNewestFirst: return composed(workOrderSharedTexts::delivery, commonTexts::newestFirstTitleCase, language);
    case TripSortOption::dueDateOldestFirst: return composed(workOrderSharedTexts::delivery, commonTexts::oldestFirst, language);
    // These six share one general label that names neither the measure nor the direction;
    // searchBarSortOptions offers none of them.
    case TripSortOption::highestRevenue:
    case TripSortOption::lowestRevenue:
    case TripSortOption::longestDistance:
    case TripSortOption::shortestDistance:
    case TripSortOption::longestDuration:
    case TripSortOption::shortestDuration: return TextPair{"Sort By", "Сортиране по"}.pick(language);
    case TripSortOption::tripNumberAsc:
    case TripSortOption::tripNumberDesc: return TextPair{"By Number", "По номер"}.pick(language);
    case TripSortOption::statusPriority: return TextPair{"By Status", "По статус"}.pick(language);
    }
    // Reached only by a value outside the cases above, which gets an empty label.
    return QString();
}

QString tripInvoiceFilterLabel(TripInvoiceFilter filter, Language language)
{
    switch (filter) {
    case TripInvoiceFilter::all: return TextPair{"All", "Всички"}.pick(language);
    case TripInvoiceFilter::invoiced: return TextPair{"Invoiced", "Фактурирано"}.pick(language);
    case TripInvoiceFilter::uninvoiced: return TextPair{"Uninvoiced", "Нефактурирано"}.pick(language);
    }
    return QString();
}

QList<TripSortOption> searchBarSortOptions()
{
    return {TripSortOption::newestFirst, TripSortOption::oldestFirst, TripSortOption::modifiedNewestFirst,
        TripSortOption::modifiedOldestFirst, TripSortOption::issueDateNewestFirst, TripSortOption::issueDateOldestFirst,
        TripSortOption::dueDateNewestFirst, TripSortOption::dueDateOldestFirst};
}

int countActiveSearchFilters(const WorkOrderSearchFilters& filters)
{
    // Each part adds 0 or 1: the text "A12", completed only and oldest first, with the invoice
    // filter at "all", give 0 + 1 + 1 + 1 = 3.
    return int(filters.invoiceFilter != TripInvoiceFilter::all) + int(!filters.searchQuery.isEmpty())
        + int(filters.showOnlyCompleted) + int(filters.sortOption != TripSortOption::newestFirst);
}

QList<WorkOrderSearchChip> activeSearchChips(const WorkOrderSearchFilters& filters, Language language)
{
    // The four conditions below are those of countActiveSearchFilters, so the number of chips
    // equals that count; change both together. The text is tested untrimmed, so one made only of
    // blanks is counted and gets a chip too.
    QList<WorkOrderSearchChip> chips;
    if (!filters.searchQuery.isEmpty())
        chips.append({WorkOrderSearchChip::Kind::search, u"\""_s + filters.searchQuery + u"\""_s});
    if (filters.invoiceFilter != TripInvoiceFilter::all)
        chips.append({WorkOrderSearchChip::Kind::invoice, tripInvoiceFilterLabel(filters.invoiceFilter, language)});
    if (filters.showOnlyCompleted)
        chips.append({WorkOrderSearchChip::Kind::completed, completedText.pick(language)});
    if (filters.sortOption != TripSortOption::newestFirst)
        chips.append({WorkOrderSearchChip::Kind::sort, tripSortOptionLabel(filters.sortOption, language)});
    return chips;
}

} // namespace quorvane
