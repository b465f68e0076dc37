// The card sections of the narrow work-order list without widgets: the route's ends and the stops
// between, short places, date lines with zones, the progress colours at their edges, the party
// line and the profit's rounding.

#include "work_orders/detail/WorkOrderCardSections.h"
#include "domain/tests/catalogue/TripStops.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

// Checks the pure functions behind the narrow list's cards on trips built in memory. The helpers
// below make stops and trips with as little set as possible, and the tests then add one field at a
// time and compare the text, index or tone returned. Route functions answer with positions in
// `activities`, not with stops, and an empty optional means that there is nothing to show.
Instant wallUtc(const char* text)
{
    // A stop's time carries wall-clock digits in UTC: "08:05:00Z" is shown as 08:05 even when the
    // stop is in Berlin.
    return Instant::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toTimeZone(QTimeZone::utc()));
}

TripActivity stopOf(TripActivityType type, bool completed = false)
{
    TripActivity s = tripStop(type);
    s.isCompleted = completed;
    // With no time type a stop has no zone line, so a test has to ask for one by setting the type.
    s.timeType = TimeType::none;
    return s;
}

Trip tripWith(QList<TripActivity> stops)
{
    Trip trip;
    trip.activities = std::move(stops);
    return trip;
}

TEST(WorkOrderCardSections, RouteEndsAndOtherStops)
{
    using T = TripActivityType;
    const Trip none;
    // No stops gives an empty optional, which differs from index 0, a valid origin.
    EXPECT_FALSE(workOrderOrigin(none));
    EXPECT_FALSE(workOrderDestination(none));
    const Trip six = tripWith({stopOf(T::loading), stopOf(T::midpoint), stopOf(T::midpoint), stopOf(T::midpoint), stopOf(T::midpoint),
        stopOf(T::unloading)});
    EXPECT_EQ(workOrderOrigin(six), 0);
    EXPECT_EQ(workOrderDestination(six), 5);
    EXPECT_EQ(workOrderOtherStops(six), (QList<qsizetype>{1, 2, 3, 4}));
    const Trip midpoints = tripWith({stopOf(T::midpoint), stopOf(T::midpoint)});
    // Without a loading or unloading stop the ends fall back to the first and last stop, and
    // nothing is left between them.
    EXPECT_EQ(workOrderOrigin(midpoints), 0);
    EXPECT_EQ(workOrderDestination(midpoints), 1);
    EXPECT_TRUE(workOrderOtherStops(midpoints).isEmpty());
    // The last unloading stop, even with a stop after it.
    const Trip late = tripWith({stopOf(T::midpoint), stopOf(T::loading), stopOf(T::unloading), stopOf(T::custom)});
    // Loading is at 1 and unloading at 2, so the other stops are 0 and 3: they include those
    // before the origin and after the destination.
    EXPECT_EQ(workOrderOrigin(late), 1);
    EXPECT_EQ(workOrderDestination(late), 2);
    EXPECT_EQ(workOrderOtherStops(late), (QList<qsizetype>{0, 3}));
}

TEST(WorkOrderCardSections, ShortPlacesAndDateLines)
{
    // The last two comma-separated parts are kept and trimmed: "Main St 5" and "Lozenets" go, and
    // the blank after "Sofia" goes too.
    EXPECT_EQ(shortStopPlace(u"Main St 5, Lozenets, 1000 Sofia , Bulgaria"_qs), u"1000 Sofia, Bulgaria"_qs);
    EXPECT_EQ(shortStopPlace(u"  Plovdiv  "_qs), u"Plovdiv"_qs);

    TripActivity stop = stopOf(TripActivityType::loading);
    stop.dateTime = wallUtc("2026-03-12T08:05:00Z");
    EXPECT_EQ(stopDateLine(stop, Language::english), u"12 Mar, 08:05"_qs) << "no time type: the date alone";
    // Setting a zone alone adds no second line while the time type is none.
    stop.timeZone = u"Europe/Berlin"_qs;
    EXPECT_EQ(stopDateLine(stop, Language::english), u"12 Mar, 08:05"_qs);
    // A slot describes the zone at its end: the end lies after the spring clock change.
    stop.timeType = TimeType::slot;
    stop.dateTime = wallUtc("2026-03-28T22:00:00Z");
    // Berlin moves its clocks in the night between these two times, so the start is in CET and the
    // end in CEST.
    stop.slotEndTime = wallUtc("2026-03-29T10:00:00Z");
    EXPECT_EQ(stopDateLine(stop, Language::english), u"28 Mar, 22:00\nEurope/Berlin - CEST (UTC+2)"_qs);
    // The slot end is still set, but a fixed time is described by its own instant, hence CET.
    stop.timeType = TimeType::fixed;
    EXPECT_EQ(stopDateLine(stop, Language::english), u"28 Mar, 22:00\nEurope/Berlin - CET (UTC+1)"_qs);
    stop.timeZone = u"Mars/Olympus"_qs;
    // `section` takes the second line, the zone. An unknown zone reads the same English text in
    // Bulgarian.
    EXPECT_EQ(stopDateLine(stop, Language::bulgarian).section(u'\n', 1), u"Timezone unresolved"_qs);
}

TEST(WorkOrderCardSections, ProgressTextsAndColours)
{
    using T = TripActivityType;
    // The tone changes past the half and at the full count: 2 of 4 is still `started`, 3 of 4 is
    // `mostly`. No stops at all counts as not started, with a text of its own.
    struct Case {
        int done;
        int total;
        CardProgressTone tone;
        const char* english;
    } cases[] = {
        {0, 0, CardProgressTone::notStarted, "0 stops"},
        {0, 4, CardProgressTone::notStarted, "0 of 4 stops completed"},
        {1, 4, CardProgressTone::started, "1 of 4 stops completed"},
        {2, 4, CardProgressTone::started, "2 of 4 stops completed"},
        {3, 4, CardProgressTone::mostly, "3 of 4 stops completed"},
        {4, 4, CardProgressTone::done, "4 of 4 stops completed"},
    };
    for (const Case& c : cases) {
        QList<TripActivity> stops;
        // The first `done` stops are completed and the rest are open.
        for (int i = 0; i < c.total; ++i)
            stops.append(stopOf(T::midpoint, i < c.done));
        const CardStopProgress progress = workOrderCardProgress(tripWith(stops), Language::english);
        EXPECT_EQ(progress.tone, c.tone) << c.english;
        EXPECT_EQ(progress.text, QString::fromLatin1(c.english));
    }
    EXPECT_EQ(workOrderCardProgress(tripWith({stopOf(T::loading, true), stopOf(T::unloading)}), Language::bulgarian).text,
        u"Изпълнени спирки: 1 от 2"_qs);
    EXPECT_EQ(workOrderCardProgress(Trip{}, Language::bulgarian).text, u"0 спирки"_qs);
}

TEST(WorkOrderCardSections, PartyLineAndProfit)
{
    Trip trip;
    EXPECT_FALSE(workOrderCardPartyLine(trip, Language::english));
    trip.customerName = u"Lists Transport"_qs;
    EXPECT_EQ(workOrderCardPartyLine(trip, Language::english), u"Supplier: Lists Transport"_qs) << "an own order's customer";
    trip.contractorName = u"Maria Petrova"_qs;
    EXPECT_EQ(workOrderCardPartyLine(trip, Language::bulgarian), u"Доставчик: Lists Transport"_qs)
        << "an own order's contact person is the customer's, not the supplier";
    // The same names now read differently: being a forwarder is what lets the contact person stand
    // in for a missing supplier name.
    trip.isForwarder = true;
    EXPECT_EQ(workOrderCardPartyLine(trip, Language::english), u"Supplier: Maria Petrova"_qs)
        << "a forwarded order without a supplier name falls back as the table does";
    trip.supplierName = u"Balkan Cargo"_qs;
    EXPECT_EQ(workOrderCardPartyLine(trip, Language::english), u"Supplier: Balkan Cargo"_qs);
    // Turned off again so that the profit checks begin with an own order.
    trip.isForwarder = false;

    EXPECT_FALSE(workOrderCardProfit(trip)) << "an own order shows no profit";
    trip.isForwarder = true;
    // The forwarder flag alone is not enough; without a cost there is nothing to set a profit
    // against.
    EXPECT_FALSE(workOrderCardProfit(trip)) << "no supplier price and no carrier cost";
    struct Case {
        // Rounding follows the decimal digits, halves away from zero. As a double 1.005 lies just
        // below the half and would print as 1.00 if rounded from its binary value. A loss that
        // rounds to nothing loses its minus sign: -0.004 reads 0.00.
        double profit;
        const char* text;
    } cases[] = {{1.005, "1.01 EUR"}, {-2.345, "-2.35 EUR"}, {-0.004, "0.00 EUR"}, {1234.5, "1234.50 EUR"}};
    for (const Case& c : cases) {
        // The price merely has to be present: the text shows `forwarderProfit` as stored, not a
        // difference worked out from 100.
        trip.supplierPrice = 100;
        trip.forwarderProfit = c.profit;
        EXPECT_EQ(workOrderCardProfit(trip), QString::fromLatin1(c.text));
    }
}

} // namespace
} // namespace quorvane::testing
