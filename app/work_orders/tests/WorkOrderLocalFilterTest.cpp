// The list's search applied in memory: which fields the text matches, the invoice filter with and
// without the invoiced ids, the created-day bounds, completed only, and every sort option with
// its tie-breaks and missing values.

#include "work_orders/tests/TripNumbers.h"
#include "work_orders/views/WorkOrderLocalFilter.h"
#include "domain/tests/catalogue/TripStops.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Each test builds trips in memory, sets a WorkOrderSearchFilters and compares the trip numbers
// that come back from applyWorkOrderSearchFilters. The comparison covers order as well as
// membership, so the search and filter tests fix the sort at tripNumberAsc and their expected
// lists depend on nothing but what was let through. The sort tests place their dates by adding
// multiples of this day, counted in microseconds, to kBase. The last test also calls
// stopDateForSort directly, to show when a trip has no date to sort by.
constexpr std::int64_t kDay = 86400LL * 1000000;
// 2025-03-10 10:00 UTC.
const Instant kBase = Instant::fromUtcMicros(1741600800LL * 1000000);

// The time comes before the address here, unlike in testing::tripStop, so sort tests can leave the
// texts out.
TripActivity filterStop(TripActivityType type, Instant at, const char* address = "", const char* company = nullptr)
{
    TripActivity s = testing::tripStop(type, address, at);
    // A null company leaves the stop as tripStop made it; an empty string would set an empty name
    // instead.
    if (company)
        s.companyName = QString::fromUtf8(company);
    return s;
}

// The id equals the number, so a set of invoiced ids can be written with the numbers the test
// shows. All trips start with the same created and updated time; a test that depends on either has
// to move it.
Trip filterTrip(const char* number, const char* status = "active")
{
    Trip t;
    t.id = QString::fromLatin1(number);
    t.tripNumber = QString::fromLatin1(number);
    t.status = QString::fromLatin1(status);
    t.createdAt = kBase;
    t.updatedAt = kBase;
    return t;
}

// Sets nothing but the text and the sort, so the other filters keep their defaults and cannot hide
// a trip from the search.
QStringList filterSearched(const QList<Trip>& trips, const QString& text)
{
    WorkOrderSearchFilters filters;
    filters.searchQuery = text;
    filters.sortOption = TripSortOption::tripNumberAsc;
    return testing::numbersOf(applyWorkOrderSearchFilters(filters, trips));
}

TEST(WorkOrderLocalFilterTest, SearchTextMatchesEachFieldLowerCased)
{
    // Each trip carries its searched text in one field of its own, so an expected list with a
    // single number shows which field matched.
    Trip number = filterTrip("WO-100");
    Trip plate = filterTrip("A1");
    plate.truckPlateNumber = u"СВ 1234 АВ"_qs; // Cyrillic look-alikes match the Latin search
    Trip driverId = filterTrip("A2");
    driverId.driverId = u"drv-77"_qs;
    Trip address = filterTrip("A3");
    address.activities = {filterStop(TripActivityType::unloading, kBase, "Hamburg Port")};
    Trip customer = filterTrip("A4");
    customer.customerName = u"Acme Logistics"_qs;
    Trip contractor = filterTrip("A5");
    contractor.contractorName = u"Петров ЕООД"_qs;
    Trip driver = filterTrip("A6");
    driver.driverName = u"Ivan Ivanov"_qs;
    Trip trailer = filterTrip("A7");
    // The plate is stored with spaces, yet "tr5555" finds it: plates are compared without them.
    // The search text itself keeps its spaces, as the " wo-1" case shows.
    trailer.trailerPlateNumber = u"TR 5555 XX"_qs;
    Trip company = filterTrip("A8");
    company.activities = {filterStop(TripActivityType::midpoint, kBase, "", "Lidl Warehouse")};
    Trip tag = filterTrip("A9");
    tag.tags = {u"Urgent"_qs};
    Trip comment = filterTrip("B1");
    comment.additionalComments = u"Call before arrival"_qs;
    // The status is searched as its stored text, so "progress" matches the second half of
    // "in_progress".
    Trip status = filterTrip("B2", "in_progress");
    Trip loading = filterTrip("B3");
    loading.activities = {filterStop(TripActivityType::loading, kBase, "Sofia")};
    const QList<Trip> all = {number, plate, driverId, address, customer, contractor, driver, trailer, company, tag,
                             comment, status, loading};

    struct Case {
        QString text;
        QStringList expected;
    };
    // Matching is by substring and ignores case, for Cyrillic too: "DRV-7" finds "drv-77" and
    // "петров" finds "Петров ЕООД".
    const std::vector<Case> cases = {
        {u"wo-1"_qs, {u"WO-100"_qs}},
        {u" wo-1"_qs, {}},  // used untrimmed
        {u"cb1234"_qs, {u"A1"_qs}},
        {u"DRV-7"_qs, {u"A2"_qs}},
        {u"hamburg"_qs, {u"A3"_qs}},
        {u"ACME"_qs, {u"A4"_qs}},
        {u"петров"_qs, {u"A5"_qs}},
        {u"ivanov"_qs, {u"A6"_qs}},
        {u"tr5555"_qs, {u"A7"_qs}},
        {u"lidl"_qs, {u"A8"_qs}},
        {u"urgent"_qs, {u"A9"_qs}},
        {u"arrival"_qs, {u"B1"_qs}},
        {u"progress"_qs, {u"B2"_qs}},
        {u"loading"_qs, {u"A3"_qs, u"B3"_qs}},  // the stop type's name (unloading holds it too)
        {u"midpoint"_qs, {u"A8"_qs}},
        {u"nothing like it"_qs, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterSearched(all, c.text), c.expected) << c.text.toStdString();
    // The thirteen trips have status "active" except the one in progress, so twelve are left.
    EXPECT_EQ(filterSearched(all, u"active"_qs).size(), all.size() - 1) << "every status text holding it";
    EXPECT_EQ(filterSearched(all, QString()).size(), all.size());
}

TEST(WorkOrderLocalFilterTest, InvoiceDayRangeAndCompletedFilters)
{
    Trip invoiced = filterTrip("I-1", "completed");
    Trip open = filterTrip("I-2");
    Trip early = filterTrip("I-3", "completed");
    // Two days before kBase, so this trip lies outside any range that begins on the tenth.
    early.createdAt = kBase.addMicros(-2 * kDay);
    Trip lateSameDay = filterTrip("I-4");
    lateSameDay.createdAt = Instant::fromUtcMicros(1741647000LL * 1000000); // 2025-03-10 22:50 UTC: 00:50 in Sofia on the 11th
    Trip sameDayEvening = filterTrip("I-5");
    // Together with the trip above, this one pins the end of the day in Sofia time: both fall on
    // the tenth in UTC, but only this one does in Sofia.
    sameDayEvening.createdAt = Instant::fromUtcMicros(1741636800LL * 1000000); // 2025-03-10 20:00 UTC, 22:00 Sofia
    const QList<Trip> all = {invoiced, open, early, lateSameDay, sameDayEvening};
    const QSet<QString> invoicedIds{u"I-1"_qs};

    struct Case {
        const char* name;
        TripInvoiceFilter invoice;
        // False passes no id set at all, which differs from an empty set: invoices are then
        // unknown, and the uninvoiced filter has to keep everything.
        bool withIds;
        std::optional<Instant> from, to;
        bool completedOnly;
        QStringList expected;
    };
    // 2025-03-10 00:00 Sofia (UTC+2).
    const Instant dayStart = Instant::fromUtcMicros(1741557600LL * 1000000);
    // A "to" at Sofia midnight reaches to the end of that day, which is 22:00 UTC on the tenth.
    // I-5 at 20:00 UTC is inside and I-4 at 22:50 UTC is 50 minutes past it. The same instant as
    // both bounds therefore selects one whole day, not a single moment.
    const std::vector<Case> cases = {
        {"invoiced", TripInvoiceFilter::invoiced, true, {}, {}, false, {u"I-1"_qs}},
        {"uninvoiced", TripInvoiceFilter::uninvoiced, true, {}, {}, false, {u"I-2"_qs, u"I-3"_qs, u"I-4"_qs, u"I-5"_qs}},
        {"uninvoiced without the ids drops nothing", TripInvoiceFilter::uninvoiced, false, {}, {}, false,
         {u"I-1"_qs, u"I-2"_qs, u"I-3"_qs, u"I-4"_qs, u"I-5"_qs}},
        {"to at midnight keeps that whole day", TripInvoiceFilter::all, false, {}, dayStart, false,
         {u"I-1"_qs, u"I-2"_qs, u"I-3"_qs, u"I-5"_qs}},
        {"from the day", TripInvoiceFilter::all, false, dayStart, {}, false,
         {u"I-1"_qs, u"I-2"_qs, u"I-4"_qs, u"I-5"_qs}},
        {"one day", TripInvoiceFilter::all, false, dayStart, dayStart, false, {u"I-1"_qs, u"I-2"_qs, u"I-5"_qs}},
        {"completed only", TripInvoiceFilter::all, false, {}, {}, true, {u"I-1"_qs, u"I-3"_qs}},
    };
    for (const auto& c : cases) {
        WorkOrderSearchFilters filters;
        filters.invoiceFilter = c.invoice;
        filters.dateFrom = c.from;
        filters.dateTo = c.to;
        filters.showOnlyCompleted = c.completedOnly;
        filters.sortOption = TripSortOption::tripNumberAsc;
        // Both branches become an optional set, so the nullopt reaches the filter as "ids not
        // given".
        const auto ids = c.withIds ? std::optional(invoicedIds) : std::nullopt;
        EXPECT_EQ(testing::numbersOf(applyWorkOrderSearchFilters(filters, all, ids)), c.expected) << c.name;
    }
}

TEST(WorkOrderLocalFilterTest, EverySortOption)
{
    // Three work orders whose keys differ for every option, one without pricing, distance,
    // duration or stops.
    Trip a = filterTrip("A", "completed");
    a.createdAt = kBase;
    // Created first but modified last, so the modified sorts cannot pass by reading the created
    // time: newest modified is A, C, B, while newest created is C, B, A.
    a.updatedAt = kBase.addMicros(3 * kDay);
    a.pricingConfiguration = PricingConfiguration{.calculatedTotal = 500};
    a.totalDistance = 100;
    a.totalDuration = 30;
    // Two unloading stops, at +4 and +9 days, around B's single one at +6. The later one counts as
    // the due date, so A is newest; taking the first would put B ahead.
    a.activities = {filterStop(TripActivityType::loading, kBase.addMicros(2 * kDay)),
                    filterStop(TripActivityType::unloading, kBase.addMicros(4 * kDay)),
                    filterStop(TripActivityType::unloading, kBase.addMicros(9 * kDay))};
    Trip b = filterTrip("B", "draft");
    b.createdAt = kBase.addMicros(kDay);
    b.updatedAt = kBase.addMicros(kDay);
    b.pricingConfiguration = PricingConfiguration{.calculatedTotal = 900};
    b.totalDistance = 50;
    b.totalDuration = 90;
    b.activities = {filterStop(TripActivityType::loading, kBase.addMicros(5 * kDay)),
                    filterStop(TripActivityType::unloading, kBase.addMicros(6 * kDay))};
    // Without pricing, distance or duration this trip sorts as 0, so it comes first in the
    // ascending sorts and last in the descending ones. Missing stops work differently: the issue
    // and due date sorts put it last in both directions.
    Trip c = filterTrip("C", "in_progress");
    c.createdAt = kBase.addMicros(2 * kDay);
    c.updatedAt = kBase.addMicros(2 * kDay);
    const QList<Trip> all = {b, c, a};

    struct Case {
        TripSortOption option;
        QStringList expected;
    };
    // Each option is listed with its opposite where it has one. Distances are 100, 50 and none,
    // durations 30, 90 and none, so the two pairs of sorts give different orders.
    const std::vector<Case> cases = {
        {TripSortOption::newestFirst, {u"C"_qs, u"B"_qs, u"A"_qs}},
        {TripSortOption::oldestFirst, {u"A"_qs, u"B"_qs, u"C"_qs}},
        {TripSortOption::modifiedNewestFirst, {u"A"_qs, u"C"_qs, u"B"_qs}},
        {TripSortOption::modifiedOldestFirst, {u"B"_qs, u"C"_qs, u"A"_qs}},
        {TripSortOption::issueDateNewestFirst, {u"B"_qs, u"A"_qs, u"C"_qs}},  // no loading stop: last
        {TripSortOption::issueDateOldestFirst, {u"A"_qs, u"B"_qs, u"C"_qs}},
        {TripSortOption::dueDateNewestFirst, {u"A"_qs, u"B"_qs, u"C"_qs}},    // the last unloading counts
        {TripSortOption::dueDateOldestFirst, {u"B"_qs, u"A"_qs, u"C"_qs}},
        {TripSortOption::highestRevenue, {u"B"_qs, u"A"_qs, u"C"_qs}},        // no pricing: 0
        {TripSortOption::lowestRevenue, {u"C"_qs, u"A"_qs, u"B"_qs}},
        {TripSortOption::longestDistance, {u"A"_qs, u"B"_qs, u"C"_qs}},
        {TripSortOption::shortestDistance, {u"C"_qs, u"B"_qs, u"A"_qs}},
        {TripSortOption::longestDuration, {u"B"_qs, u"A"_qs, u"C"_qs}},
        {TripSortOption::shortestDuration, {u"C"_qs, u"A"_qs, u"B"_qs}},
        {TripSortOption::tripNumberAsc, {u"A"_qs, u"B"_qs, u"C"_qs}},
        {TripSortOption::tripNumberDesc, {u"C"_qs, u"B"_qs, u"A"_qs}},
        {TripSortOption::statusPriority, {u"C"_qs, u"A"_qs, u"B"_qs}},        // in progress, completed, draft
    };
    // Ties the table to the enum: a sort option added without a case here stops the test before
    // the loop.
    ASSERT_EQ(cases.size(), enumValues<TripSortOption>().size());
    for (const auto& s : cases) {
        WorkOrderSearchFilters filters;
        filters.sortOption = s.option;
        EXPECT_EQ(testing::numbersOf(applyWorkOrderSearchFilters(filters, all)), s.expected) << enumName(s.option).toStdString();
    }
    EXPECT_EQ(testing::numbersOf(all), (QStringList{u"B"_qs, u"C"_qs, u"A"_qs})) << "the input is left as it was";
}

TEST(WorkOrderLocalFilterTest, StopDateTiesAndMissingStops)
{
    const Instant same = kBase.addMicros(kDay);
    Trip x1 = filterTrip("X1");
    x1.activities = {filterStop(TripActivityType::loading, same)};
    Trip x2 = filterTrip("X2");
    x2.activities = {filterStop(TripActivityType::loading, same)};
    Trip none1 = filterTrip("N1");
    Trip none2 = filterTrip("N2");
    // This trip has a stop, but not a loading one, so for the issue date it counts as missing just
    // like the trip with no stops.
    none2.activities = {filterStop(TripActivityType::unloading, same)};
    // N2 stands before N1 on purpose of the tie: the expected N1, N2 can come only from comparing
    // numbers, not from keeping the input order.
    const QList<Trip> all = {none2, x1, none1, x2};

    WorkOrderSearchFilters filters;
    filters.sortOption = TripSortOption::issueDateNewestFirst;
    // Same date: trip numbers reversed with the direction; no loading stop: last, numbers ascending.
    EXPECT_EQ(testing::numbersOf(applyWorkOrderSearchFilters(filters, all)), (QStringList{u"X2"_qs, u"X1"_qs, u"N1"_qs, u"N2"_qs}));
    // Turning the direction swaps X1 and X2 but leaves N1, N2 at the end in the same order, so the
    // oldest-first result is not the newest-first one read backwards.
    filters.sortOption = TripSortOption::issueDateOldestFirst;
    EXPECT_EQ(testing::numbersOf(applyWorkOrderSearchFilters(filters, all)), (QStringList{u"X1"_qs, u"X2"_qs, u"N1"_qs, u"N2"_qs}));

    // A missing stop type gives nullopt rather than some early or late date; that is what lets the
    // sort keep such trips last in either direction.
    EXPECT_EQ(stopDateForSort(none2, TripActivityType::loading, false), std::nullopt);
    EXPECT_EQ(stopDateForSort(none2, TripActivityType::unloading, true), same);
}

} // namespace
} // namespace quorvane
