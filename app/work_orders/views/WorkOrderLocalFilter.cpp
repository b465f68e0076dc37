/*
 * Filters and sorts work orders in memory according to the search filters. workOrderSearchOrder
 * tests the list in one pass, keeps pointers and original positions in two parallel vectors, lets
 * sortOrder arrange what was kept, and maps the result back to indices into the input.
 * applyWorkOrderSearchFilters then uses those indices to build the sorted list. Sort keys are
 * computed once per work order before comparing begins, and the creation date limits are judged by
 * calendar days in Sofia.
 */
#include "work_orders/views/WorkOrderLocalFilter.h"

#include "core/util/PlateNumbers.h"
#include "core/util/SofiaTime.h"
#include "work_orders/records/TripDerivedValues.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace quorvane {

namespace {

// The lower-cased search text inside the field, without lower-casing a copy of every field: Qt's
// case-insensitive search folds both sides alike.
bool containsLower(const QString& text, const QString& lowered)
{
    return text.contains(lowered, Qt::CaseInsensitive);
}

bool containsLower(const std::optional<QString>& text, const QString& lowered)
{
    // An absent field never matches, whatever the search text is.
    return text && containsLower(*text, lowered);
}

// The search text as each field compares it, prepared once for the whole list.
struct PreparedSearch {
    QString lowered;
    QString plate; // as plates compare: normalised
};

bool plateMatches(const QString& plate, const PreparedSearch& search)
{
    // Only the plate is normalised here, because workOrderSearchOrder has already normalised the
    // search text; the two must go through the same function to be comparable.
    return normalizePlateNumber(plate).contains(search.plate);
}

// One field containing the whole search text is enough, and the first hit ends the checks. The
// text is not split into words, so two words found in two different fields do not make a match.
bool matchesSearch(const Trip& trip, const PreparedSearch& search)
{
    const QString& lowered = search.lowered;
    if (containsLower(trip.tripNumber, lowered) || plateMatches(trip.truckPlateNumber, search)
        || containsLower(trip.driverId, lowered))
        return true;
    for (const TripActivity& stop : trip.activities) {
        if (containsLower(stop.address, lowered) || enumName(stop.type).contains(lowered))
            return true;
    }
    if (containsLower(trip.customerName, lowered) || containsLower(trip.contractorName, lowered)
        || containsLower(trip.driverName, lowered))
        return true;
    if (trip.trailerPlateNumber && plateMatches(*trip.trailerPlateNumber, search))
        return true;
    for (const TripActivity& stop : trip.activities) {
        if (containsLower(stop.companyName, lowered))
            return true;
    }
    for (const QString& tag : trip.tags) {
        if (containsLower(tag, lowered))
            return true;
    }
    return containsLower(trip.additionalComments, lowered) || containsLower(trip.status, lowered);
}

int statusPriority(const Trip& trip)
{
    // A lower rank comes first, because sortOrder sorts these numbers ascending: active work
    // orders lead and drafts, at 4, close the list.
    switch (tripStatusEnum(trip)) {
    case TripStatusEnum::active:
        return 0;
    case TripStatusEnum::inProgress:
        return 1;
    case TripStatusEnum::completed:
        return 2;
    case TripStatusEnum::cancelled:
        return 3;
    case TripStatusEnum::draft:
        break;
    }
    return 4;
}

template <typename T>
int threeWay(const T& a, const T& b)
{
    // Needs only operator< on the type; two values of which neither is less count as equal.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Sorts the indices by one key per work order, computed once: the sort of a large list compares
// prepared numbers rather than walking stops or parsing statuses on every comparison.
template <typename Key, typename Less>
std::vector<int> sortedBy(const std::vector<const Trip*>& trips, Key key, Less less)
{
    using Value = decltype(key(*trips.front()));
    // keys[i] belongs to trips[i]. Only the positions in order are rearranged, so the keys must
    // stay where they are while the sort runs.
    std::vector<Value> keys;
    keys.reserve(trips.size());
    for (const Trip* trip : trips)
        keys.push_back(key(*trip));
    std::vector<int> order(trips.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return less(keys[static_cast<std::size_t>(a)], keys[static_cast<std::size_t>(b)], a, b);
    });
    return order;
}

std::vector<int> sortOrder(const std::vector<const Trip*>& trips, TripSortOption option)
{
    if (trips.empty())
        return {};
    const auto byNumber = [](bool descending) {
        // Descending swaps the operands and does not negate a < b. Negation would make two equal
        // keys each come before the other, which breaks the strict ordering std::sort requires.
        return [descending](double a, double b, int, int) { return descending ? b < a : a < b; };
    };
    // A double holds whole numbers exactly up to 2^53, which in microseconds is about 285 years
    // either side of the epoch, so instants in that span lose no precision.
    const auto micros = [](Instant i) { return static_cast<double>(i.microsSinceEpoch()); };
    switch (option) {
    case TripSortOption::newestFirst:
    case TripSortOption::oldestFirst:
        return sortedBy(trips, [&](const Trip& t) { return micros(t.createdAt); },
                        byNumber(option == TripSortOption::newestFirst));
    case TripSortOption::modifiedNewestFirst:
    case TripSortOption::modifiedOldestFirst:
        return sortedBy(trips, [&](const Trip& t) { return micros(t.updatedAt); },
                        byNumber(option == TripSortOption::modifiedNewestFirst));
    case TripSortOption::highestRevenue:
    case TripSortOption::lowestRevenue:
        // A work order without pricing counts as a total of 0, so it sorts with the lowest
        // amounts. Missing distances and durations below are treated the same way.
        return sortedBy(trips,
                        [](const Trip& t) { return t.pricingConfiguration ? t.pricingConfiguration->calculatedTotal : 0.0; },
                        byNumber(option == TripSortOption::highestRevenue));
    case TripSortOption::longestDistance:
    case TripSortOption::shortestDistance:
        return sortedBy(trips, [](const Trip& t) { return t.totalDistance.value_or(0); },
                        byNumber(option == TripSortOption::longestDistance));
    case TripSortOption::longestDuration:
    case TripSortOption::shortestDuration:
        return sortedBy(trips, [](const Trip& t) { return static_cast<double>(t.totalDuration.value_or(0)); },
                        byNumber(option == TripSortOption::longestDuration));
    case TripSortOption::statusPriority:
        return sortedBy(trips, [](const Trip& t) { return static_cast<double>(statusPriority(t)); }, byNumber(false));
    case TripSortOption::tripNumberAsc:
    case TripSortOption::tripNumberDesc: {
        const bool descending = option == TripSortOption::tripNumberDesc;
        // The key is a pointer to the number inside the work order, which spares a string copy and
        // stays valid because the work orders outlive the sort. Numbers compare as text, so "10"
        // comes before "9" when ascending.
        return sortedBy(trips, [](const Trip& t) { return &t.tripNumber; },
                        [descending](const QString* a, const QString* b, int, int) {
                            return descending ? QString::compare(*b, *a) < 0 : QString::compare(*a, *b) < 0;
                        });
    }
    case TripSortOption::issueDateNewestFirst:
    case TripSortOption::issueDateOldestFirst:
    case TripSortOption::dueDateNewestFirst:
    case TripSortOption::dueDateOldestFirst: {
        // The issue date is taken from the first loading stop and the due date from the last
        // unloading stop, which is why !issue is passed as the "last" argument below.
        const bool issue = option == TripSortOption::issueDateNewestFirst || option == TripSortOption::issueDateOldestFirst;
        const bool ascending = option == TripSortOption::issueDateOldestFirst || option == TripSortOption::dueDateOldestFirst;
        const TripActivityType type = issue ? TripActivityType::loading : TripActivityType::unloading;
        struct StopKey {
            std::optional<Instant> at;
            const QString* number;
        };
        return sortedBy(trips, [&](const Trip& t) { return StopKey{stopDateForSort(t, type, !issue), &t.tripNumber}; },
                        [ascending](const StopKey& a, const StopKey& b, int, int) {
                            // Work orders without a date go last in both directions, and among
                            // themselves by ascending number. If only a has a date the answer is
                            // true, and with the two swapped it is false, so the ordering stays
                            // consistent.
                            if (!a.at || !b.at) {
                                if (!a.at && !b.at)
                                    return QString::compare(*a.number, *b.number) < 0;
                                return a.at.has_value();
                            }
                            int c = threeWay(*a.at, *b.at);
                            // On equal instants the number decides, and it follows the direction
                            // too: in a descending sort the greater number comes first.
                            if (c == 0)
                                c = QString::compare(*a.number, *b.number);
                            return ascending ? c < 0 : c > 0;
                        });
    }
    }
    // A value that no case handles leaves the work orders in their input order.
    std::vector<int> order(trips.size());
    std::iota(order.begin(), order.end(), 0);
    return order;
}

} // namespace

std::optional<Instant> stopDateForSort(const Trip& trip, TripActivityType type, bool last)
{
    std::optional<Instant> found;
    // First and last refer to the order of the stops in the list, not to the earliest or latest
    // time. When the last one is wanted, each matching stop replaces the one before; without a
    // stop of the type the result stays empty.
    for (const TripActivity& stop : trip.activities) {
        if (stop.type != type)
            continue;
        found = stop.dateTime;
        if (!last)
            break;
    }
    return found;
}

std::vector<int> workOrderSearchOrder(const WorkOrderSearchFilters& filters, const QList<Trip>& trips,
                                      const std::optional<QSet<QString>>& invoicedIds)
{
    const QString& search = filters.searchQuery;
    const PreparedSearch prepared{search.toLower(), normalizePlateNumber(search)};
    // Without the set of invoiced ids the invoice filter is left out altogether, so work orders
    // are not dropped on account of unknown invoice data.
    const bool byInvoice = filters.invoiceFilter != TripInvoiceFilter::all && invoicedIds.has_value();
    // Both limits are reduced to days once, before the loop, and both are inclusive. Their time of
    // day plays no part: an upper limit at midnight still keeps work orders created later on that
    // day.
    const std::optional<QDate> fromDay = filters.dateFrom ? std::optional(sofiaCalendarDay(*filters.dateFrom)) : std::nullopt;
    const std::optional<QDate> toDay = filters.dateTo ? std::optional(sofiaCalendarDay(*filters.dateTo)) : std::nullopt;

    // Work orders are large records: the filter and the sort handle pointers and positions.
    std::vector<const Trip*> kept;
    // keptIndex[n] is the position in trips of the work order kept[n] points to, so the two
    // vectors must always grow together.
    std::vector<int> keptIndex;
    kept.reserve(static_cast<std::size_t>(trips.size()));
    keptIndex.reserve(static_cast<std::size_t>(trips.size()));
    for (int i = 0; i < trips.size(); ++i) {
        const Trip& trip = trips[i];
        if (!search.isEmpty() && !matchesSearch(trip, prepared))
            continue;
        // Skips a work order whose membership differs from the side asked for: an invoiced id
        // under the uninvoiced filter gives true != false and is dropped.
        if (byInvoice && invoicedIds->contains(trip.id) != (filters.invoiceFilter == TripInvoiceFilter::invoiced))
            continue;
        if (fromDay || toDay) {
            const QDate created = sofiaCalendarDay(trip.createdAt);
            if ((fromDay && created < *fromDay) || (toDay && created > *toDay))
                continue;
        }
        if (filters.showOnlyCompleted && tripStatusEnum(trip) != TripStatusEnum::completed)
            continue;
        // The pointer stays valid because the list is const here and is not changed before the
        // sort has finished.
        kept.push_back(&trip);
        keptIndex.push_back(i);
    }
    std::vector<int> order = sortOrder(kept, filters.sortOption);
    // sortOrder answers in positions within kept, not within trips. If items 2, 5 and 7 were kept
    // and the order is 1, 0, 2, the result is 5, 2, 7.
    for (int& position : order)
        position = keptIndex[static_cast<std::size_t>(position)];
    return order;
}

QList<Trip> applyWorkOrderSearchFilters(const WorkOrderSearchFilters& filters, QList<Trip> trips,
                                        const std::optional<QSet<QString>>& invoicedIds)
{
    const std::vector<int> order = workOrderSearchOrder(filters, std::as_const(trips), invoicedIds);
    // Each kept work order is moved once into the result.
    QList<Trip> sorted;
    sorted.reserve(static_cast<qsizetype>(order.size()));
    // An index occurs at most once in the order, so nothing is moved from twice. The indices have
    // to be complete before this loop, since moving empties the records the filter and the sort
    // read.
    for (const int index : order)
        sorted.append(std::move(trips[index]));
    return sorted;
}

} // namespace quorvane
