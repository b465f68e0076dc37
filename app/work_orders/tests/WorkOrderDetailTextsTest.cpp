// The detail's texts and figures as tables: status words, money, distance and duration, the
// pricing tiles' flags, planned against GPS kilometres across both Bulgarian clock changes, legs
// and their totals, the stops' schedule and time-zone lines (a skipped and a repeated hour), and
// the vehicle row's clipboard text.

#include "core/util/SofiaTime.h"
#include "work_orders/api/WorkOrderDetailTexts.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Feeds fixed values to the detail's formatting and calculation functions and compares the exact
// text or figure that comes back. Distances go in as metres and come out as kilometres, and an
// unknown value reads as a dash instead of 0. The time tests work with two kinds of input: real
// UTC instants, shown on the Bulgarian clock, and stop times whose digits are already local and
// are shown unchanged.
Instant utc(const char* iso)
{
    // The result is dereferenced unchecked, so the text has to be a valid ISO time.
    return *Instant::parseIso(QString::fromLatin1(iso));
}


TEST(WorkOrderDetailTexts, StatusWordsReadAsTheDisplayStatus)
{
    // Case, a space or an underscore inside the word and both spellings of cancelled are accepted.
    // Blanks around a word are not trimmed, and a hyphen is not known, so " completed" and
    // "in-progress" end up as active like any unknown word.
    const struct {
        const char* text;
        TripStatus status;
    } cases[] = {
        {"draft", TripStatus::draft},
        {"DRAFT", TripStatus::draft},
        {"active", TripStatus::active},
        {"in_progress", TripStatus::inProgress},
        {"InProgress", TripStatus::inProgress},
        {"IN PROGRESS", TripStatus::inProgress},
        {"completed", TripStatus::completed},
        {"cancelled", TripStatus::cancelled},
        {"Canceled", TripStatus::cancelled},
        {"", TripStatus::active},
        {" completed", TripStatus::active},
        {"completed ", TripStatus::active},
        {"in-progress", TripStatus::active},
        {"archived", TripStatus::active},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tripStatusFromText(QString::fromLatin1(c.text)), c.status) << c.text;
}

TEST(WorkOrderDetailTexts, MoneyDistanceAndDurationTexts)
{
    EXPECT_EQ(formatDetailMoney(1250, u"EUR"_qs), u"1250.00 EUR"_qs);
    // As a double 2.675 lies just below the half, so 2.68 shows that rounding goes by the decimal
    // digits.
    EXPECT_EQ(formatDetailMoney(2.675, u"EUR"_qs), u"2.68 EUR"_qs);
    // An amount that rounds to zero is shown without its minus sign.
    EXPECT_EQ(formatDetailMoney(-0.004, u"BGN"_qs), u"0.00 BGN"_qs);
    EXPECT_EQ(formatDetailMoney(1234567.5, u"EUR"_qs), u"1234567.50 EUR"_qs);

    // 1234567 m is 1234.567 km, rounded to two decimals. Zeros at the end are dropped, as 450 km
    // and 1.5 km below show.
    EXPECT_EQ(formatDetailDistance(1234567, Language::english), u"1,234.57 km"_qs);
    // Bulgarian groups only from five integer digits on.
    EXPECT_EQ(formatDetailDistance(1234567, Language::bulgarian), QString::fromUtf8("1234,57 км"));
    // With five integer digits the group appears, separated by a non-breaking space.
    EXPECT_EQ(formatDetailDistance(12345678, Language::bulgarian), QString::fromUtf8("12\u00a0345,68 км"));
    EXPECT_EQ(formatDetailDistance(450000, Language::english), u"450 km"_qs);
    EXPECT_EQ(formatDetailDistance(1500, Language::english), u"1.5 km"_qs);
    EXPECT_EQ(formatDetailDistance(std::nullopt, Language::english), QString::fromUtf8("—"));
    // A distance on the half of a hundredth reads as the planned kilometres beside it do.
    EXPECT_EQ(formatDetailDistance(378575, Language::english), u"378.58 km"_qs);
    // 378575 m and 378.575 km are the same distance on two paths, one given in metres and one in
    // kilometres; both must round up to 378.58.
    EXPECT_EQ(formatKilometres(378.575, false, Language::english), u"378.58 km"_qs);
    EXPECT_EQ(formatDetailDistance(378575, Language::bulgarian), QString::fromUtf8("378,58 км"));

    const struct {
        // A missing duration gives a dash, while zero and negative ones give N/A. Parts that are
        // zero are left out: 3600 is "1h", not "1h 0m", and 7260 is 2 hours and 60 seconds, hence
        // "2h 1m".
        std::optional<qint64> seconds;
        const char* text;
    } durations[] = {{3600, "1h"}, {3660, "1h 1m"}, {59, "59s"}, {120, "2m"}, {0, "N/A"}, {-5, "N/A"},
        {7260, "2h 1m"}, {60, "1m"}, {std::nullopt, "—"}};
    for (const auto& c : durations)
        EXPECT_EQ(formatTripDuration(c.seconds, Language::english), QString::fromUtf8(c.text)) << c.seconds.value_or(-1);
    const struct {
        std::optional<qint64> seconds;
        // 67500 seconds are 18 hours (64800) and 2700 seconds, which is 45 minutes.
        const char* text;
    } bulgarian[] = {{3600, "1 ч"}, {67500, "18 ч 45 мин"}, {59, "59 сек"}, {120, "2 мин"}, {0, "Н/Д"}, {std::nullopt, "—"}};
    for (const auto& c : bulgarian)
        EXPECT_EQ(formatTripDuration(c.seconds, Language::bulgarian), QString::fromUtf8(c.text)) << c.seconds.value_or(-1);
}

TEST(WorkOrderDetailTexts, PricingFlagsFollowTheOrderKindAndEditing)
{
    Trip own;
    own.totalDistance = 450000;
    own.pricingConfiguration = PricingConfiguration{.calculatedTotal = 900, .currency = u"EUR"_qs};
    DetailPricingFigures f = detailPricingFigures(own, false);
    EXPECT_TRUE(f.hasAmounts);
    // 450000 m is 450 km, and 900 over 450 gives 2.00 for each kilometre.
    EXPECT_EQ(detailRatePerKmText(f, own.totalDistance), u"2.00"_qs);
    EXPECT_EQ(detailAmountText(f, f.total), u"900.00 EUR"_qs);
    own.totalDistance = 0;
    // A distance of zero has no rate: the dash stands where a division by zero would be.
    EXPECT_EQ(detailRatePerKmText(detailPricingFigures(own, false), own.totalDistance), QString::fromUtf8("—"));

    Trip zero;
    zero.pricingConfiguration = PricingConfiguration{.calculatedTotal = 0, .currency = u"EUR"_qs};
    // A total of 0 does not count as an amount until the second argument, editing, is true.
    EXPECT_FALSE(detailPricingFigures(zero, false).hasAmounts);
    EXPECT_TRUE(detailPricingFigures(zero, true).hasAmounts);

    Trip bare;
    // Without any pricing the figures are empty for a reader, but not while editing, where the
    // tiles need a currency and get EUR.
    EXPECT_TRUE(detailPricingFigures(bare, false).empty);
    EXPECT_FALSE(detailPricingFigures(bare, true).empty);
    EXPECT_EQ(detailPricingFigures(bare, true).currency, u"EUR"_qs);
    // Editing alone does not make an amount of 0 worth printing; it stays a dash.
    EXPECT_EQ(detailAmountText(detailPricingFigures(bare, true), 0), QString::fromUtf8("—"));

    Trip forwarded;
    forwarded.isForwarder = true;
    forwarded.supplierPrice = 1000;
    forwarded.pricingConfiguration = PricingConfiguration{.currency = u"EUR"_qs, .isForwarder = true, .supplierPrice = 1000,
        .clientPrice = 800};
    f = detailPricingFigures(forwarded, false);
    // The supplier price sits both on the trip and in its pricing here; the next case has it in
    // the pricing alone.
    EXPECT_TRUE(f.forwarded);
    EXPECT_TRUE(f.hasAmounts);
    EXPECT_EQ(detailAmountText(f, f.supplierAmount), u"1000.00 EUR"_qs);

    Trip fromPricing;
    fromPricing.isForwarder = true;
    fromPricing.pricingConfiguration = PricingConfiguration{.currency = u"BGN"_qs, .isForwarder = true, .supplierPrice = 300};
    // With no price on the trip itself the one in the pricing is used, together with that
    // pricing's currency.
    EXPECT_DOUBLE_EQ(detailPricingFigures(fromPricing, false).supplierAmount, 300);
    EXPECT_EQ(detailPricingFigures(fromPricing, false).currency, u"BGN"_qs);
}

TEST(WorkOrderDetailTexts, PlannedAgainstActualKilometres)
{
    Trip trip;
    trip.status = u"completed"_qs;
    TripActualDistanceResult gps;
    gps.status = TripActualDistanceStatus::available;
    // 120.456 km is chosen because cutting and rounding at two decimals give different results,
    // 120.45 and 120.46.
    gps.actual_distance_meters = 120456;
    PlannedVsActual f = plannedVsActual(trip, gps, 100.0);
    // A completed order cuts the third decimal off and drops zeros at the end, hence "100 km" for
    // the planned side.
    EXPECT_EQ(formatKilometres(*f.actualKm, f.completed), u"120.45 km"_qs);
    // The variance must agree with the two figures shown beside it: 120.45 less 100 is 20.45, and
    // 20.46 once the order is active.
    EXPECT_EQ(varianceText(f), u"+20.45 km"_qs);
    EXPECT_EQ(formatKilometres(*f.plannedKm, f.completed), u"100 km"_qs);

    trip.status = u"active"_qs;
    f = plannedVsActual(trip, gps, 100.0);
    // The same input on an order that is not completed is rounded and keeps its two decimals.
    EXPECT_EQ(formatKilometres(*f.actualKm, f.completed), u"120.46 km"_qs);
    EXPECT_EQ(varianceText(f), u"+20.46 km"_qs);
    EXPECT_EQ(formatKilometres(*f.plannedKm, f.completed), u"100.00 km"_qs);

    // Unlinked without a distance shows its status and no variance, whatever is stored.
    trip.actualDistance = 90000;
    TripActualDistanceResult unlinked;
    unlinked.status = TripActualDistanceStatus::unlinked;
    f = plannedVsActual(trip, unlinked, 100.0);
    EXPECT_FALSE(f.actualKm);
    EXPECT_EQ(actualDistanceStatusText(f.status, Language::english), u"Unlinked"_qs);
    EXPECT_EQ(actualDistanceStatusText(f.status, Language::bulgarian), QString::fromUtf8("Без връзка"));
    EXPECT_EQ(varianceText(f), QString::fromUtf8("—"));

    // Without a result the stored distance and the planned total of the work order are used.
    trip.totalDistance = 80000;
    // The planned side comes from 80000 m and the actual one from the 90000 m stored above, so the
    // variance is +10.00.
    f = plannedVsActual(trip, std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(*f.plannedKm, 80);
    EXPECT_DOUBLE_EQ(*f.actualKm, 90);
    EXPECT_EQ(varianceText(f), u"+10.00 km"_qs);
    trip.actualDistance = 70000;
    // The minus comes with the number, the plus is added for a gain, and an exact match below has
    // no sign.
    EXPECT_EQ(varianceText(plannedVsActual(trip, std::nullopt, std::nullopt)), u"-10.00 km"_qs);
    trip.actualDistance = 80000;
    EXPECT_EQ(varianceText(plannedVsActual(trip, std::nullopt, std::nullopt)), u"0.00 km"_qs);

    Trip nothing;
    EXPECT_FALSE(showsPlannedVsActual(nothing, std::nullopt, std::nullopt));
    // A planned distance passed in is enough to show the comparison.
    EXPECT_TRUE(showsPlannedVsActual(nothing, std::nullopt, 12.0));
    // A negative distance counts as none, so it does not bring the comparison up.
    nothing.actualDistance = -1;
    EXPECT_FALSE(showsPlannedVsActual(nothing, std::nullopt, std::nullopt));
    nothing.status = u"completed"_qs;
    // A completed order shows the comparison even with no usable distance at all.
    EXPECT_TRUE(showsPlannedVsActual(nothing, std::nullopt, std::nullopt));
}

TEST(WorkOrderDetailTexts, ActualKmWindowAcrossWinterAndSummerNights)
{
    // Each end is converted with its own offset and named with its own abbreviation, so a window
    // over a clock change shows both EET and EEST. An end exactly at midnight is written as 23:59
    // of the day that has just finished: 22:00 UTC on 25 October is 00:00 on the 26th in winter
    // time and reads as the 25th.
    const struct {
        const char* start;
        const char* end;
        const char* text;
    } cases[] = {
        // Winter: UTC+2; 22:00 UTC is Bulgarian midnight, shown as 23:59 of the day before.
        {"2026-01-19T21:00:00Z", "2026-01-19T22:00:00Z", "19 Jan 2026, 23:00 BG (EET) -> 19 Jan 2026, 23:59 BG (EET)"},
        // Summer: UTC+3; midnight is 21:00 UTC.
        {"2026-07-10T05:30:00Z", "2026-07-10T21:00:00Z", "10 Jul 2026, 08:30 BG (EEST) -> 10 Jul 2026, 23:59 BG (EEST)"},
        // Across the spring change (29 March 2026, 01:00 UTC).
        {"2026-03-28T20:00:00Z", "2026-03-29T06:00:00Z", "28 Mar 2026, 22:00 BG (EET) -> 29 Mar 2026, 09:00 BG (EEST)"},
        // Across the autumn change (25 October 2026, 01:00 UTC), ending at Bulgarian midnight.
        {"2026-10-24T20:00:00Z", "2026-10-25T22:00:00Z", "24 Oct 2026, 23:00 BG (EEST) -> 25 Oct 2026, 23:59 BG (EET)"},
        // A window that starts and ends at one midnight is not shifted.
        {"2026-01-19T22:00:00Z", "2026-01-19T22:00:00Z", "20 Jan 2026, 00:00 BG (EET) -> 20 Jan 2026, 00:00 BG (EET)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatActualKmWindow(utc(c.start), utc(c.end)), QString::fromLatin1(c.text)) << c.start;
    // In Bulgarian the months are Bulgarian too.
    EXPECT_EQ(formatActualKmWindow(utc("2026-01-19T21:00:00Z"), utc("2026-01-19T22:00:00Z"), Language::bulgarian),
        u"19 яну 2026, 23:00 BG (EET) -> 19 яну 2026, 23:59 BG (EET)"_qs);
}

TEST(WorkOrderDetailTexts, GpsDetailLinesInOrderAndOnlyWhenKnown)
{
    Trip trip;
    trip.truckPlateNumber = u"  CB1234AB "_qs;
    // With no GPS result the truck's plate is the one line left, trimmed of its blanks.
    EXPECT_EQ(gpsDetailItems(trip, std::nullopt).size(), 1);
    EXPECT_EQ(gpsDetailItems(trip, std::nullopt).front().value, u"CB1234AB"_qs);

    TripActualDistanceResult gps;
    // A label made of blanks counts as missing and adds nothing to the lines.
    gps.provider_label = u"   "_qs;
    gps.provider_vehicle_name = u"Truck 7"_qs;
    // Winter time adds two hours, so 06:00 to 18:00 UTC reads 08:00 to 20:00.
    gps.query_start_at = utc("2026-01-19T06:00:00Z");
    gps.query_end_at = utc("2026-01-19T18:00:00Z");
    gps.start_odometer_km = 1000.004;
    gps.end_odometer_km = 1320.5;
    // 95.25 is a half that is exact in binary; 95.3 shows that halves go up and not to the even
    // digit, which would give 95.2.
    gps.fuel_consumed_liters = 95.25;
    gps.fuel_consumption_l_per_100_km = 29.75;
    // Underscores become blanks in the shown source.
    gps.source = u"gps_odometer_stop_probe"_qs;
    QStringList lines;
    for (const GpsDetailItem& item : gpsDetailItems(trip, gps))
        lines << item.label.english() + u": "_qs + item.value;
    // One comparison of the whole list checks the texts, their order and that no further line
    // appears.
    EXPECT_EQ(lines, (QStringList{u"Linked truck: CB1234AB"_qs, u"GPS vehicle: Truck 7"_qs,
                         u"Actual-km window: 19 Jan 2026, 08:00 BG (EET) -> 19 Jan 2026, 20:00 BG (EET)"_qs,
                         u"Odometer range: 1000.00 km -> 1320.50 km"_qs, u"Fuel used: 95.3 L"_qs,
                         u"Fuel consumption: 29.8 L/100 km"_qs, u"Data source: gps odometer stop probe"_qs}));
}

TripActivity stopAt(double lat, double lng)
{
    // Everything else stays unset, so a test decides which leg values exist.
    TripActivity stop;
    stop.lat = lat;
    stop.lng = lng;
    return stop;
}

TEST(WorkOrderDetailTexts, LegsBetweenStopsAndTheirTotals)
{
    TripActivity a = stopAt(42.7, 23.3);
    TripActivity b = stopAt(42.7, 23.3);
    // One place, nothing stored but an empty route: a leg of no driving keeps its zeros.
    a.routePointsToNext = QList<QList<double>>{};
    // Zero is a real answer here because three things hold together: both stops share one place,
    // the route exists but is empty, and there are no shaping points. Each check below breaks one
    // of them.
    RouteLegSummary leg = legSummaryBetween(a, b);
    EXPECT_EQ(leg.distanceMeters, 0.0);
    EXPECT_EQ(leg.drivingSeconds, 0);
    // With shaping points or another place the zeros are unknown values.
    TripActivity shaped = a;
    // A single default point is enough; its position does not matter.
    shaped.routeManipulationPointsToNext = QList<RouteManipulationPoint>{RouteManipulationPoint{}};
    EXPECT_TRUE(isEmptyLegSummary(legSummaryBetween(shaped, b)));
    EXPECT_TRUE(isEmptyLegSummary(legSummaryBetween(a, stopAt(43.2, 27.9))));
    TripActivity noRoute = a;
    // A route that is absent is not the same as an empty one: nothing was worked out, so the zeros
    // cannot be relied on.
    noRoute.routePointsToNext.reset();
    EXPECT_TRUE(isEmptyLegSummary(legSummaryBetween(noRoute, b)));

    TripActivity driving = stopAt(42.7, 23.3);
    // 310000 m is 310 km, and 11400 seconds are 3 hours and 10 minutes.
    driving.distanceToNext = 310000;
    driving.timeToNext = 11400;
    driving.tollCostToNext = 42.5;
    leg = legSummaryBetween(driving, stopAt(43.2, 27.9));
    EXPECT_EQ(leg.distanceMeters, 310000.0);
    EXPECT_EQ(leg.drivingSeconds, 11400);
    EXPECT_EQ(leg.tollEuro, 42.5);
    EXPECT_EQ(legSummaryText(leg, Language::english), u"310 km · 3h 10m · €42.50"_qs);
    EXPECT_EQ(legSummaryText(leg, Language::bulgarian), QString::fromUtf8("310 км · 3 ч 10 мин · 42,50\u00a0€"));
    // An error hides the toll although 42.5 is still stored, so a failed lookup never shows an old
    // price.
    driving.tollErrorToNext = u"toll failed"_qs;
    EXPECT_FALSE(legSummaryBetween(driving, b).tollEuro);
    // The error is removed first so that the negative cost alone accounts for the missing toll.
    driving.tollErrorToNext.reset();
    driving.tollCostToNext = -1;
    EXPECT_FALSE(legSummaryBetween(driving, b).tollEuro);

    const RouteLegSummary full{.distanceMeters = 1000, .drivingSeconds = 60, .tollEuro = 1.5};
    const RouteLegSummary noToll{.distanceMeters = 2000, .drivingSeconds = 120};
    RouteLegSummary total = sumRouteLegSummaries({full, full});
    EXPECT_EQ(total.distanceMeters, 2000.0);
    EXPECT_EQ(total.drivingSeconds, 120);
    EXPECT_EQ(total.tollEuro, 3.0);
    // A sum is known only if each leg has the figure: the distance is 1000 + 2000, but one leg
    // without a toll leaves the total without one, since 1.5 would pass for the whole cost.
    total = sumRouteLegSummaries({full, noToll});
    EXPECT_EQ(total.distanceMeters, 3000.0);
    EXPECT_FALSE(total.tollEuro);
    // A leg with no figures at all therefore empties the whole total.
    EXPECT_TRUE(isEmptyLegSummary(sumRouteLegSummaries({full, RouteLegSummary{}})));
}

TEST(WorkOrderDetailTexts, ScheduleAndTimeZoneLines)
{
    // Comes first because the cases below look zones up by name.
    ensureTimeZonesInitialized();
    // Turns the digits of the text into a local time: the Z is there for the parser and does not
    // mean UTC, so 08:00Z is shown as 08:00 in any zone.
    const auto at = [](const char* iso) { return Instant::fromLocalMicros(utc(iso).microsSinceEpoch()); };
    // A null pointer leaves the field unset. A slot without an end reads like a fixed time, and a
    // stop without a time type shows its date alone, even with a zone set. The slot on 29 March
    // starts before the clock change and ends after it, and its zone is the one at the end.
    const struct {
        TimeType type;
        const char* dateTime;
        const char* slotEnd;
        const char* zone;
        Language language;
        const char* text;
    } cases[] = {
        {TimeType::fixed, "2026-03-12T08:00:00Z", nullptr, nullptr, Language::english, "12 Mar 2026, 08:00"},
        {TimeType::slot, "2026-03-12T08:00:00Z", "2026-03-12T10:30:00Z", nullptr, Language::english, "12 Mar 2026, 08:00 – 10:30"},
        {TimeType::slot, "2026-03-12T08:00:00Z", nullptr, nullptr, Language::english, "12 Mar 2026, 08:00"},
        {TimeType::none, "2026-03-12T08:00:00Z", nullptr, "Europe/Berlin", Language::english, "12 Mar 2026"},
        {TimeType::deadline, "2026-03-12T17:00:00Z", nullptr, nullptr, Language::bulgarian, "12 март 2026, краен срок 17:00"},
        {TimeType::fixed, "2026-03-12T08:00:00Z", nullptr, "Europe/Berlin", Language::english,
            "12 Mar 2026, 08:00 • Europe/Berlin - CET (UTC+1)"},
        {TimeType::slot, "2026-03-29T01:00:00Z", "2026-03-29T05:00:00Z", "Europe/Sofia", Language::english,
            "29 Mar 2026, 01:00 – 05:00 • Europe/Sofia - EEST (UTC+3)"},
        // 03:30 does not exist in Sofia on 29 March 2026 (03:00 became 04:00).
        {TimeType::fixed, "2026-03-29T03:30:00Z", nullptr, "Europe/Sofia", Language::english,
            "29 Mar 2026, 03:30 • Europe/Sofia - invalid local time"},
        // 03:30 occurs twice in Sofia on 25 October 2026; the later one is winter time.
        {TimeType::fixed, "2026-10-25T03:30:00Z", nullptr, "Europe/Sofia", Language::english,
            "25 Oct 2026, 03:30 • Europe/Sofia - EET (UTC+2) - later standard-time occurrence"},
        {TimeType::fixed, "2026-03-12T08:00:00Z", nullptr, "Mars/Olympus", Language::english,
            "12 Mar 2026, 08:00 • Timezone unresolved"},
        {TimeType::fixed, "2026-03-12T08:00:00Z", nullptr, "Asia/Kolkata", Language::english,
            "12 Mar 2026, 08:00 • Asia/Kolkata - IST (UTC+5:30)"},
    };
    for (const auto& c : cases) {
        TripActivity stop;
        stop.timeType = c.type;
        stop.dateTime = at(c.dateTime);
        // Set only when given, so the cases with null test a field that is truly missing.
        if (c.slotEnd)
            stop.slotEndTime = at(c.slotEnd);
        if (c.zone)
            stop.timeZone = QString::fromLatin1(c.zone);
        EXPECT_EQ(stopScheduleText(stop, c.language), QString::fromUtf8(c.text)) << c.dateTime << " " << (c.zone ? c.zone : "");
    }
    // -12600 seconds: the sign is written once in front, so the half hour does not get a minus of
    // its own.
    EXPECT_EQ(formatUtcOffset(-3 * 3600 - 1800), u"UTC-3:30"_qs);
    EXPECT_EQ(formatUtcOffset(0), u"UTC+0"_qs);
}

TEST(WorkOrderDetailTexts, CompletionTimePrefersAnAgreeingGpsArrival)
{
    TripActivity stop;
    stop.dateTime = Instant::fromLocalMicros(utc("2026-03-12T08:00:00Z").microsSinceEpoch());
    // A planned time alone is no completion time; the stop has to be completed.
    EXPECT_FALSE(stopCompletionTime(stop));
    stop.isCompleted = true;
    // With nothing more exact stored, a completed stop answers with its planned time.
    EXPECT_EQ(stopCompletionTime(stop), stop.dateTime);
    stop.confirmedArrivalAt = utc("2026-03-12T06:10:00Z");
    stop.arrivalConfirmationSource = TripArrivalConfirmationSource::manual;
    // An arrival confirmed by hand does not replace the planned time; the same instant does once
    // its source is the geofence.
    EXPECT_EQ(stopCompletionTime(stop), stop.dateTime);
    stop.arrivalConfirmationSource = TripArrivalConfirmationSource::geofence;
    EXPECT_EQ(stopCompletionTime(stop), stop.confirmedArrivalAt);
    // 25 minutes after the GPS arrival the stored completion time is still used; at 35 minutes, in
    // the next step, the two no longer agree and the arrival is used. The limit lies between these
    // two values.
    stop.completedAt = utc("2026-03-12T06:35:00Z");
    EXPECT_EQ(stopCompletionTime(stop), stop.completedAt);
    stop.completedAt = utc("2026-03-12T06:45:00Z");
    EXPECT_EQ(stopCompletionTime(stop), stop.confirmedArrivalAt);
}

TEST(WorkOrderDetailTexts, CreatedAndUpdatedStampsOnTheBulgarianClock)
{
    // December adds two hours, 01:05 to 03:05. July below adds three, which carries 21:30 over
    // midnight into the next day.
    EXPECT_EQ(formatDetailStamp(utc("2026-12-20T01:05:00Z"), Language::english), u"Dec 20, 2026, 03:05"_qs);
    EXPECT_EQ(formatDetailStamp(utc("2026-12-20T01:05:00Z"), Language::bulgarian), QString::fromUtf8("20.12.2026 г., 03:05"));
    EXPECT_EQ(formatDetailStamp(utc("2026-07-01T21:30:00Z"), Language::english), u"Jul 2, 2026, 00:30"_qs);
}

TEST(WorkOrderDetailTexts, VehicleClipboardAndSupplierOrder)
{
    Trip trip;
    trip.driverName = u"Ivan Petrov"_qs;
    // The missing truck plate still takes its line, hence the leading line break, while a missing
    // trailer or phone leaves none behind.
    EXPECT_EQ(vehicleClipboardText(trip), u"\nIvan Petrov"_qs);
    trip.truckPlateNumber = u"CB1234AB"_qs;
    trip.trailerPlateNumber = u"CB5678EE"_qs;
    trip.driverPhone = u"+359 888 123 456"_qs;
    EXPECT_EQ(vehicleClipboardText(trip), u"CB1234AB\nCB5678EE\nIvan Petrov\n+359 888 123 456"_qs);

    trip.pricingConfiguration = PricingConfiguration{.supplierOrderNumber = u"SO-77"_qs};
    // The order has no supplier number of its own here, so the one in its pricing is used; once it
    // has one, as at the end, its own comes first.
    EXPECT_EQ(detailSupplierOrderNumber(trip), u"SO-77"_qs);
    trip.supplierOrderNumber = u""_qs;
    EXPECT_EQ(detailSupplierOrderNumber(trip), QString());
    trip.supplierOrderNumber = u"OWN-1"_qs;
    EXPECT_EQ(detailSupplierOrderNumber(trip), u"OWN-1"_qs);
}

} // namespace
} // namespace quorvane
