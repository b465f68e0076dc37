// What the truck page's head and fact cards say: odometer sources, columns by width, the facts
// with their dashes, the next full service's figures, and the section a page opens on.

#include "core/util/DateHelpers.h"
#include "fleet/logic/FleetAvailabilityViews.h"
#include "fleet/logic/FleetOperationForm.h"
#include "fleet/logic/TruckDetailsTabs.h"
#include "fleet/logic/VehicleSummaryTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

// Checks the pure functions behind the truck page's texts by feeding them hand-made trucks and
// comparing whole strings. This helper sets the plate, the stored odometer and the mileage; a test
// fills in whatever else its case needs. The language and the current day are passed in as
// arguments, so an expected text is tied to neither a setting nor the date of the run. Tables of
// cases sit on the exact edges of a rule, with one value on either side of a limit where the limit
// matters.
Truck summaryTruckWith(std::optional<double> lastOdometer, std::optional<double> mileage)
{
    Truck truck;
    truck.plateNumber = u"CB 1"_qs;
    truck.lastOdometer = lastOdometer;
    truck.mileage = mileage;
    return truck;
}

TEST(VehicleSummaryTextsTest, TheOdometerTakesTheFirstUsableFigureAndIsLiveOnlyFromGps)
{
    // NaN is worth a case of its own because it fails ordinary comparisons: a test such as "less
    // than zero" would let it through as a reading.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::optional<double> gps, last, mileage;
        std::optional<double> km;
        bool live;
    };
    // The order of trust is GPS, then the stored odometer, then the mileage, and a figure is
    // passed over when it is missing, negative or NaN. Zero counts as a real reading, so the first
    // case gives 0 and not 120000. In the second, -5 from GPS is dropped and 100 is taken, but not
    // as live, since it did not come from GPS.
    const Case cases[] = {
        {std::nullopt, 0, 120000, 0, false},
        {-5, 100, 200, 100, false},
        {nan, std::nullopt, 200, 200, false},
        {3000, 100, 200, 3000, true},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        {std::nullopt, -1, 50, 50, false},
    };
    for (const Case& c : cases) {
        const VehicleOdometerReading reading = vehicleOdometerReading(summaryTruckWith(c.last, c.mileage), c.gps);
        EXPECT_EQ(reading.km, c.km);
        EXPECT_EQ(reading.live, c.live);
    }
    // Kilometres are shown whole, so 120000.4 reads as 120000. English groups with a comma,
    // Bulgarian with a no-break space (U+00A0), which keeps the figure on one line.
    EXPECT_EQ(formatKilometres(120000, Language::english), u"120,000"_qs);
    EXPECT_EQ(formatKilometres(120000.4, Language::bulgarian), u"120\u00a0000"_qs);
}

TEST(VehicleSummaryTextsTest, ColumnsFollowTheWidth)
{
    // Lower limits are inclusive, and tiles go from two columns straight to four: 1000 gives 4,
    // 999 gives 2, and below 560 one column is left.
    const std::pair<int, int> tiles[] = {{1000, 4}, {999, 2}, {560, 2}, {559, 1}};
    for (const auto& [width, columns] : tiles)
        EXPECT_EQ(summaryTileColumns(width), columns) << width;
    const std::pair<int, int> pairs[] = {{440, 3}, {439, 2}, {250, 2}, {249, 1}};
    for (const auto& [width, columns] : pairs)
        EXPECT_EQ(factColumns(width), columns) << width;
    // Four items have three gaps between them: 1000 - 3 * 12 = 964, and 964 / 4 = 241.
    EXPECT_DOUBLE_EQ(flowItemWidth(1000, 4, 12), 241.0);
}

TEST(VehicleSummaryTextsTest, SubtitleAndFactsLeaveOutOrDashWhatIsMissing)
{
    Truck truck = summaryTruckWith(std::nullopt, std::nullopt);
    // A truck with no model, year or type set still gets a subtitle, the bare word for its kind.
    EXPECT_EQ(vehicleSummarySubtitle(truck, Language::english), u"Truck"_qs);
    truck.vehicleType = u"trailer"_qs;
    truck.model = u"Cool"_qs;
    truck.year = 2019;
    // The parts come as model, year, kind. The missing make leaves neither a gap nor a stray
    // separator.
    EXPECT_EQ(vehicleSummarySubtitle(truck, Language::bulgarian), u"Cool · 2019 · Ремарке"_qs);
    const auto pairs = vehicleFactPairs(truck, Language::english);
    QStringList values;
    for (const auto& pair : pairs)
        values.append(pair.first + u'=' + pair.second);
    // Unlike the subtitle, the facts keep a fixed set of rows: a missing make or trailer turns
    // into a dash and a missing operator into "Unassigned".
    EXPECT_EQ(values, (QStringList{u"Plate Number=CB 1"_qs, u"Make/Brand=—"_qs, u"Model=Cool"_qs, u"Year=2019"_qs,
                          u"Operator=Unassigned"_qs, u"Trailer=—"_qs}));
}

TEST(VehicleSummaryTextsTest, NextFullServiceRoundsHalfAwayAndCountsCalendarDays)
{
    const QDate today(2026, 12, 18);
    // Builds a model due by distance, by date, by both or by neither. The due moment is late in
    // the evening, so a count that worked with hours instead of calendar days would show up.
    const auto model = [](std::optional<double> target, std::optional<QDate> due, std::optional<double> mileage) {
        TruckViewModel m;
        m.truck = summaryTruckWith(std::nullopt, mileage);
        m.nextFullServiceDueKm = target;
        if (due)
            m.nextFullServiceDueDate = Instant::fromDateTime(QDateTime(*due, QTime(23, 30)));
        return m;
    };
    struct Case {
        std::optional<double> current;
        const char* line;
        bool overdue;
    };
    // The remainder is the target minus the current figure, and its sign is judged before
    // rounding. 25000.6 leaves -0.6, shown as 1 km overdue; 24999.5 leaves 0.5, rounded away from
    // zero to 1 km left; 25000.4 leaves -0.4, which is shown as 0 but is still overdue.
    const Case cases[] = {
        {25000, "0 km left", false},
        {25000.6, "1 km overdue", true},
        {24999.5, "1 km left", false},
        {25000.4, "0 km overdue", true},
    };
    for (const Case& c : cases) {
        const NextFullServiceView view = nextFullServiceView(model(25000, std::nullopt, c.current), std::nullopt, today, Language::english);
        // Must be an ASSERT, as the next line dereferences the optional.
        ASSERT_TRUE(view.kilometres.has_value());
        EXPECT_EQ(*view.kilometres, QString::fromUtf8(c.line));
        EXPECT_EQ(view.kilometresOverdue, c.overdue) << c.line;
        EXPECT_EQ(view.target, u"25,000 km"_qs);
    }
    const NextFullServiceView bulgarian = nextFullServiceView(model(25000, std::nullopt, 24000), std::nullopt, today, Language::bulgarian);
    EXPECT_EQ(bulgarian.kilometres, u"Оставащи км: 1000"_qs) << "four digits stay ungrouped in Bulgarian";
    // 25000 - 26000 gives 1,000 km overdue; the stored 24000 would have given 1,000 km left.
    const NextFullServiceView live = nextFullServiceView(model(25000, std::nullopt, 24000), 26000, today, Language::english);
    EXPECT_EQ(live.kilometres, u"1,000 km overdue"_qs) << "the live odometer comes first";

    // Due by date alone: without a target there is no distance line, although the mileage of 100
    // is known. The due day itself is not yet overdue, so the count of days is absent and not
    // zero.
    const NextFullServiceView dueToday = nextFullServiceView(model(std::nullopt, today, 100), std::nullopt, today, Language::english);
    EXPECT_TRUE(dueToday.configured);
    EXPECT_EQ(dueToday.target, u"—"_qs);
    EXPECT_FALSE(dueToday.kilometres.has_value());
    EXPECT_FALSE(dueToday.dateOverdue);
    EXPECT_FALSE(dueToday.daysOverdue.has_value());
    EXPECT_EQ(dueToday.dueDate, u"18 Dec 2026"_qs);
    const NextFullServiceView yesterday =
        nextFullServiceView(model(std::nullopt, today.addDays(-1), 100), std::nullopt, today, Language::bulgarian);
    EXPECT_TRUE(yesterday.dateOverdue);
    EXPECT_EQ(yesterday.daysOverdue, u"1д просрочие"_qs);
    EXPECT_EQ(yesterday.dueDate, u"17.12.2026 г."_qs);

    // The two flags are independent: no target and no date means nothing is configured, and no
    // usable reading means the mileage is unavailable.
    const NextFullServiceView none = nextFullServiceView(model(std::nullopt, std::nullopt, std::nullopt), std::nullopt, today, Language::english);
    EXPECT_FALSE(none.configured);
    EXPECT_TRUE(none.mileageUnavailable);
}

// Dates and times of the fleet's records read on the Sofia clock, whatever the computer's zone: a
// service due at 23:30 UTC is due on the next day in Sofia.
TEST(VehicleSummaryTextsTest, ShownDaysAndTimesAreSofias)
{
    // Sofia is two hours ahead of UTC in winter and three in summer. 21:30 UTC in July is 00:30 on
    // the next day, while a fixed two hours would give 23:30 on the same day, so the second case
    // catches a missing summer time.
    const struct {
        const char* at;
        QDate sofiaDay;
        const char* shortDate;
        const char* timeText;
    } cases[] = {{"2027-01-04T23:30:00Z", QDate(2027, 1, 5), "5 Jan 2027", "05.01.2027 01:30"},
        {"2026-07-10T21:30:00Z", QDate(2026, 7, 11), "11 Jul 2026", "11.07.2026 00:30"}};
    for (const auto& c : cases) {
        const Instant at = *Instant::parseIso(QString::fromLatin1(c.at));
        TruckViewModel model;
        model.truck = summaryTruckWith(std::nullopt, 100);
        model.nextFullServiceDueDate = at;
        // The Sofia day is passed as today. Read in UTC, the due date would be the day before and
        // the service would wrongly count as overdue.
        const NextFullServiceView view = nextFullServiceView(model, std::nullopt, c.sofiaDay, Language::english);
        EXPECT_EQ(view.dueDate, QString::fromLatin1(c.shortDate)) << c.at;
        EXPECT_FALSE(view.dateOverdue) << "due on the Sofia day itself: " << c.at;
        EXPECT_EQ(fleetTimeText(at), QString::fromLatin1(c.timeText)) << c.at;
        MaintenanceRecord expense;
        expense.serviceDate = at;
        expense.maintenanceType = MaintenanceType::brakeInspection;
        EXPECT_TRUE(bookedExpenseLabel(expense, Language::english).startsWith(formatDateDotted(c.sofiaDay) + u" · "_qs)) << c.at;
    }
}

TEST(VehicleSummaryTextsTest, TheSectionQueryNamesATabExactly)
{
    // Names match with their case, and an unknown or missing name opens the overview instead of
    // failing.
    EXPECT_EQ(truckDetailsTabOfQuery(u"documents"_qs), TruckDetailsTab::documents);
    EXPECT_EQ(truckDetailsTabOfQuery(u"history"_qs), TruckDetailsTab::history);
    EXPECT_EQ(truckDetailsTabOfQuery(u"Documents"_qs), TruckDetailsTab::overview);
    EXPECT_EQ(truckDetailsTabOfQuery(u"bogus"_qs), TruckDetailsTab::overview);
    EXPECT_EQ(truckDetailsTabOfQuery(std::nullopt), TruckDetailsTab::overview);
}

} // namespace
} // namespace quorvane
