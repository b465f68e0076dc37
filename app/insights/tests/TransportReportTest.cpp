// The transport reports over small work-order sets: report dates and their basis, period and
// scope membership, routes, exception flags, the revenue and cost rules of a row, each kind's
// tables and metrics, and every kind rendered and read back in English and Bulgarian.

#include "core/pdf/PdfResources.h"
#include "core/runtime/Clock.h"
#include "domain/tests/catalogue/TripStops.h"
#include "insights/reports/TransportReport.h"
#include "insights/tests/ReportReadBack.h"
#include "testing/PdfReadBack.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::runTask;

// The parsed value is dereferenced unchecked, so a caller must pass well-formed ISO text. Every
// literal here carries its UTC offset, which fixes the instant whatever zone the machine runs in.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

TripActivity stop(TripActivityType type, const char* when, const QString& address = QString())
{
    return testing::tripStop(type, address, at(when));
}

// Builds a complete order, with truck, driver, customer and two stops in place, so that a test
// removes or overrides just the facts it is about. It has no price, cost or distance. Its creation
// on 2 March differs from the loading on 10 March, which lets a test tell which of the two dates a
// report chose.
Trip order(const char* number, const char* status = "active")
{
    Trip trip;
    trip.id = u"id-"_qs + QString::fromLatin1(number);
    trip.tripNumber = QString::fromLatin1(number);
    trip.status = QString::fromLatin1(status);
    trip.createdAt = at("2025-03-02T08:00:00+02:00");
    trip.truckId = u"truck-1"_qs;
    trip.truckPlateNumber = u"CA 1234 AB"_qs;
    trip.driverId = u"driver-1"_qs;
    trip.driverName = u"Ivan Petrov"_qs;
    trip.customerId = u"customer-1"_qs;
    trip.customerName = u"Alfa Trans"_qs;
    trip.activities = {stop(TripActivityType::loading, "2025-03-10T09:00:00+02:00", u"Sofia"_qs),
        stop(TripActivityType::unloading, "2025-03-11T15:00:00+02:00", u"Plovdiv"_qs)};
    return trip;
}

// Runs the real row builder in EUR, then overwrites revenue and planned distance, so these two are
// what the caller gives and do not follow from the trip. Actual distance goes in through the
// sources instead, where nullopt means no measurement and 0.0 a measured zero. Recorded and
// estimated cost stay as built, and a test sets them on the row afterwards.
TransportReportRow row(const Trip& trip, double revenue = 0, std::optional<double> actualKm = std::nullopt, double plannedKm = 0)
{
    TransportRowSources sources;
    sources.actualKm = actualKm;
    TransportReportRow r = buildTransportReportRow(trip, u"EUR"_qs, sources);
    r.revenue = revenue;
    r.plannedKm = plannedKm;
    return r;
}

// Both end days belong to the period: the boundary checks below accept midnight of 1 March and
// 23:59 of 31 March.
const ReportPeriod kMarch{QDate(2025, 3, 1), QDate(2025, 3, 31)};

// Leaves scope names, fleet plates and expenses unset, so a report built from it covers all work
// orders until a test narrows it. The company name is Cyrillic in English reports too, so the PDF
// test also proves that those letters come out in both languages.
TransportReportInput transportInput(TransportReportType kind, QList<TransportReportRow> rows, ReportLanguage language = ReportLanguage::english)
{
    TransportReportInput in;
    in.company = {u"Превоз ЕООД"_qs, QString()};
    in.kind = kind;
    in.period = kMarch;
    in.dataset.rows = std::move(rows);
    in.dataset.reportingCurrency = u"EUR"_qs;
    in.language = language;
    return in;
}

TEST(TransportReportDataTest, ReportDateBasisAndPeriod)
{
    Trip loading = order("L1");
    // The earlier loading is appended after the one of 10 March, so taking the first loading in
    // the list would give the wrong date; the earliest must win.
    loading.activities.append(stop(TripActivityType::loading, "2025-03-09T07:00:00+02:00"));
    Trip unloadingOnly = order("A1");
    // Again the earlier stop stands second. Without any loading stop the earliest activity of
    // another type supplies the date, here 08:00 and not 10:00.
    unloadingOnly.activities = {stop(TripActivityType::unloading, "2025-03-12T10:00:00+02:00"),
        stop(TripActivityType::unloading, "2025-03-12T08:00:00+02:00")};
    Trip none = order("C1");
    none.activities.clear();
    // The rows follow the order of fallback: earliest loading, then earliest activity, then the
    // creation time of an order without stops. The Bulgarian letters are Cyrillic even where they
    // look Latin, as with Т and С, so they must be read as UTF-8.
    const struct {
        Trip trip;
        const char* basis;
        const char* en;
        const char* bg;
        Instant date;
    } cases[] = {
        {loading, "loading", "L", "Т", at("2025-03-09T07:00:00+02:00")},
        {unloadingOnly, "activity", "A", "Д", at("2025-03-12T08:00:00+02:00")},
        {none, "created", "C", "С", at("2025-03-02T08:00:00+02:00")},
    };
    for (const auto& c : cases) {
        const TransportReportDate date = transportReportDate(c.trip);
        EXPECT_EQ(date.basis, QString::fromLatin1(c.basis)) << c.trip.tripNumber.toStdString();
        EXPECT_EQ(date.date, c.date);
        EXPECT_EQ(transportDateBasisLetter(date.basis, ReportLanguage::english), QString::fromUtf8(c.en));
        EXPECT_EQ(transportDateBasisLetter(date.basis, ReportLanguage::bulgarian), QString::fromUtf8(c.bg));
    }
    // Bulgaria is on summer time by 31 March, hence +03:00 here and +02:00 on 1 March. Membership
    // goes by the local day: 00:01 on 1 April is still 21:01 UTC on 31 March, and midnight of 1
    // March is 22:00 UTC on 28 February, so comparing UTC dates would get both wrong.
    EXPECT_TRUE(isInTransportReportPeriod(at("2025-03-31T23:59:00+03:00"), kMarch)) << "23:59 on the last day";
    EXPECT_FALSE(isInTransportReportPeriod(at("2025-04-01T00:01:00+03:00"), kMarch));
    EXPECT_TRUE(isInTransportReportPeriod(at("2025-03-01T00:00:00+02:00"), kMarch));
}

TEST(TransportReportDataTest, ScopesMatchByIdPlateAndName)
{
    const Trip trip = order("S1");
    // A field left unset does not restrict, and the rules that are set combine with AND. Plates
    // compare after case, blanks, dashes and look-alike Cyrillic letters are evened out, so
    // "са-1234 ав" equals "CA 1234 AB". An id that matches is enough even beside a different
    // label, while a driver id that does not match still leaves the name to decide.
    const struct {
        TransportReportRequest request;
        bool matches;
        const char* why;
    } cases[] = {
        {{}, true, "no scope"},
        {{.truckLabel = u" са-1234 ав "_qs}, true, "a Cyrillic lower-case plate with blanks"},
        {{.truckId = u"truck-1"_qs, .truckLabel = u"XX"_qs}, true, "the id decides first"},
        {{.truckId = u"truck-9"_qs, .truckLabel = u"PB0000AA"_qs}, false, "another truck"},
        {{.driverId = u"nobody"_qs, .driverName = u"  IVAN petrov "_qs}, true, "the name apart from case and blanks"},
        {{.driverName = u"Georgi"_qs}, false, "another driver"},
        {{.customerId = u"customer-1"_qs, .customerName = u"Other"_qs}, true, "the customer id"},
        {{.truckLabel = u"CA1234AB"_qs, .customerName = u"Beta"_qs}, false, "every rule must match"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesTransportScope(c.request, trip), c.matches) << c.why;
}

TEST(TransportReportDataTest, RoutesAndExceptionFlagsInOrder)
{
    // Replaces both stops of the standard order, so the route text depends on the two addresses
    // alone.
    auto routeOf = [](QString first, QString last) {
        Trip trip = order("R");
        trip.activities = {stop(TripActivityType::loading, "2025-03-10T09:00:00+02:00", first),
            stop(TripActivityType::unloading, "2025-03-11T09:00:00+02:00", last)};
        return transportRouteText(trip);
    };
    // Addresses are trimmed before they are joined. Equal ends give one name, a blank end is
    // dropped together with its arrow, and two blank ends give a dash, so the route cell is never
    // empty.
    EXPECT_EQ(routeOf(u" Sofia "_qs, u"Plovdiv"_qs), u"Sofia -> Plovdiv"_qs);
    EXPECT_EQ(routeOf(u"Sofia"_qs, u"Sofia"_qs), u"Sofia"_qs);
    EXPECT_EQ(routeOf(QString(), u"Plovdiv"_qs), u"Plovdiv"_qs);
    EXPECT_EQ(routeOf(u"Sofia"_qs, u"  "_qs), u"Sofia"_qs);
    EXPECT_EQ(routeOf(QString(), QString()), u"—"_qs);

    // Strips the order of everything the flags look at, to raise all six at once and fix their
    // order in the list.
    Trip bare = order("E1");
    bare.truckId.reset();
    bare.truckPlateNumber.clear();
    bare.driverId.reset();
    bare.driverName.reset();
    bare.customerId.reset();
    // A name made of blanks counts as missing, just like an absent one.
    bare.customerName = u" "_qs;
    bare.activities.clear();
    // Falls inside the period, and the order is still active, so it is overdue.
    bare.estimatedCompletion = at("2025-03-31T20:00:00+03:00");
    EXPECT_EQ(transportExceptionFlags(row(bare), kMarch, ReportLanguage::english),
        (QList<QString>{u"Missing truck"_qs, u"Unassigned driver"_qs, u"Missing customer"_qs, u"Missing route"_qs,
            u"No actual distance"_qs, u"Overdue"_qs}));
    // Cancelling removes the two flags about carrying out the work and keeps the four about
    // missing data, since those facts are still absent.
    Trip cancelled = bare;
    cancelled.status = u"cancelled"_qs;
    EXPECT_EQ(transportExceptionFlags(row(cancelled), kMarch, ReportLanguage::bulgarian),
        (QList<QString>{u"Липсва камион"_qs, u"Без шофьор"_qs, u"Липсва клиент"_qs, u"Липсва маршрут"_qs}))
        << "a cancelled order is neither overdue nor missing its distance";
    // Completion is expected ten hours after the period ends, so the order is not overdue in the
    // March report. Lateness is judged against the period and not against today, or this order
    // would be flagged as well. The 10 km of actual distance keeps the distance flag away.
    Trip later = order("E2");
    later.estimatedCompletion = at("2025-04-01T10:00:00+03:00");
    EXPECT_TRUE(transportExceptionFlags(row(later, 0, 10.0), kMarch, ReportLanguage::english).isEmpty());
    EXPECT_EQ(transportRowCountLabel(1, ReportLanguage::english), u"1 row"_qs);
    EXPECT_EQ(transportRowCountLabel(7, ReportLanguage::english), u"7 rows"_qs);
    EXPECT_EQ(transportRowCountLabel(1, ReportLanguage::bulgarian), u"1 реда"_qs);
}

TEST(TransportReportDataTest, RevenueAndCostRules)
{
    // Gives each source of money its own amount, so that a sum which takes in the wrong one, or
    // misses one, shows up in the totals below.
    Trip forwarded = order("F1");
    forwarded.isForwarder = true;
    forwarded.supplierPrice = 1200;
    forwarded.clientPrice = 900;
    forwarded.fuelCost = 50;
    forwarded.driverEarnings = -5;
    forwarded.activities[0].tollCostToNext = 30;
    TransportRowSources sources;
    sources.linkedExpenses = 10;
    sources.estimatedFuel = 225;
    TransportReportRow r = buildTransportReportRow(forwarded, u"BGN"_qs, sources);
    // Order amounts are in EUR and are converted at the fixed rate of 1.95583 BGN to the euro:
    // 1200 becomes 2346.996.
    EXPECT_NEAR(r.revenue, 1200 * 1.95583, 1e-9) << "a forwarded order earns its supplier price";
    // Linked expenses are added after the conversion because they already are in the reporting
    // currency: 950 * 1.95583 + 10 = 1868.0385. The earnings of -5 are left out, as they would
    // otherwise lower the cost.
    EXPECT_NEAR(r.recordedCost, (900 + 50) * 1.95583 + 10, 1e-9) << "carrier cost and fuel; no negative earnings";
    // Tolls between stops and the fuel estimate form the estimated cost, apart from the recorded
    // one; a recorded fuel cost of 50 does not displace the estimate of 225.
    EXPECT_NEAR(r.estimatedCost, (30 + 225) * 1.95583, 1e-9);

    Trip own = order("O1");
    EXPECT_EQ(buildTransportReportRow(own, u"EUR"_qs, {}).revenue, 0) << "no pricing, no carrier cost";
    // Kilometre pricing multiplies distance by rate: 100 * 1.5 = 150.
    own.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::kilometerBased, .totalKilometers = 100,
        .pricePerKilometer = 1.5, .currency = u"EUR"_qs};
    EXPECT_DOUBLE_EQ(buildTransportReportRow(own, u"EUR"_qs, {}).revenue, 150);
    sources = {};
    // Ledger revenue takes precedence over the order's own pricing, which would give 150 EUR. It
    // must not be converted again, so 77 stays 77 in a BGN report.
    sources.ledgerRevenue = 77;
    sources.invoiceStatus = u"Invoiced"_qs;
    r = buildTransportReportRow(own, u"BGN"_qs, sources);
    EXPECT_DOUBLE_EQ(r.revenue, 77) << "the ledger's gross is already in the reporting currency";
    EXPECT_EQ(r.invoiceStatus, u"Invoiced"_qs);
    Trip cancelled = forwarded;
    // The spelling with one "l" counts as cancelled too. The sources still hold the ledger revenue
    // of 77, so the zero below shows that cancellation overrides even the ledger.
    cancelled.status = u"canceled"_qs;
    r = buildTransportReportRow(cancelled, u"EUR"_qs, sources);
    EXPECT_EQ(r.revenue + r.recordedCost + r.estimatedCost, 0);
    EXPECT_EQ(r.route, u"Sofia -> Plovdiv"_qs) << "a cancelled order keeps its facts";
    // With no total distance the planned figure comes from the legs between stops, stored in
    // metres: 120200 / 1000 = 120.2 km. The 100 km of the pricing still set on this order is not
    // used.
    own.totalDistance.reset();
    own.activities[0].distanceToNext = 120200;
    EXPECT_DOUBLE_EQ(transportPlannedKm(own), 120.2);
}

TEST(TransportReportTablesTest, ActivityFiguresAndTones)
{
    Trip first = order("D1", "completed");
    Trip second = order("D2", "in_progress");
    Trip third = order("D3", "cancelled");
    // The cancelled order carries distances of 500 and 999 km that would be plain to see in the
    // totals if they were counted.
    QList<TransportReportRow> rows{row(first, 0, 98.7, 100.4), row(second, 0, std::nullopt, 200.2), row(third, 0, 500.0, 999)};
    ReportDocument report = buildTransportReportDocument(transportInput(TransportReportType::driverWorkOrderActivity, rows));
    ASSERT_EQ(report.tables.size(), 1);
    ASSERT_EQ(report.tables[0].rows.size(), 1);
    // The cancelled order counts among the three orders but not in the distances. Planned is 100.4
    // + 200.2 = 300.6, rounded up to 301; actual 98.7 is cut to 98. The difference comes from the
    // unrounded values, -201.9 cut to -201, and the average is 300.6 / 2 = 150.3, rounded up to
    // 151. Coverage is one measured order of two.
    EXPECT_EQ(report.tables[0].rows[0].cells, (QList<QString>{u"Ivan Petrov"_qs, u"3"_qs, u"1"_qs, u"1"_qs, u"1"_qs, u"301 km"_qs,
        u"98 km"_qs, u"50.0%"_qs, u"-201 km"_qs, u"151 km"_qs}));
    EXPECT_EQ(*report.tables[0].countLabel, u"1 row"_qs);
    EXPECT_EQ(report.headlineMetrics[3].value, u"50.0%"_qs);
    EXPECT_EQ(report.headlineMetrics[3].tone, ReportMetricTone::warning);
    EXPECT_EQ(report.summaryMetrics[3].value, u"1/2"_qs);

    // Coverage at 80 % turns positive; 79.99 % stays a warning and prints cut.
    QList<TransportReportRow> many;
    // Four of the five orders have an actual distance, which is exactly the threshold and
    // therefore already positive.
    for (int i = 0; i < 5; ++i)
        many.append(row(order("M"), 0, i < 4 ? std::optional<double>(1.0) : std::nullopt));
    report = buildTransportReportDocument(transportInput(TransportReportType::fleetDistanceActivity, many));
    EXPECT_EQ(report.headlineMetrics[3].value, u"80.0%"_qs);
    EXPECT_EQ(report.headlineMetrics[3].tone, ReportMetricTone::positive);
    many.clear();
    // 7998 / 9999 is 79.988 %. Rounding to one decimal would print 80.0% beside a warning tone;
    // cutting it to 79.9% keeps the text and the tone in agreement.
    for (int i = 0; i < 9999; ++i)
        many.append(row(order("M"), 0, i < 7998 ? std::optional<double>(1.0) : std::nullopt));
    report = buildTransportReportDocument(transportInput(TransportReportType::fleetDistanceActivity, many));
    EXPECT_EQ(report.headlineMetrics[3].value, u"79.9%"_qs);
    EXPECT_EQ(report.headlineMetrics[3].tone, ReportMetricTone::warning);
    // With no rows the coverage has a zero denominator, and the report must still show plain
    // figures.
    report = buildTransportReportDocument(transportInput(TransportReportType::driverWorkOrderActivity, {}));
    EXPECT_EQ(report.headlineMetrics[3].value, u"0.0%"_qs);
    EXPECT_EQ(report.summaryMetrics[3].value, u"0/0"_qs);
    EXPECT_EQ(report.scopeText, u"All work orders"_qs);
}

TEST(TransportReportTablesTest, RegisterAndProfitabilityRows)
{
    Trip cancelled = order("P2", "cancelled");
    cancelled.truckPlateNumber = u"PB 0000 AA"_qs;
    cancelled.activities.clear();
    Trip noStops = order("P3");
    noStops.activities.clear();
    noStops.customerName = u"alfa trans"_qs;
    // The three rows are a loss without measured distance, a cancelled order on another truck, and
    // a profitable order whose measured distance is zero. The last two have no stops and so no
    // route.
    QList<TransportReportRow> rows{row(order("P1"), 0, std::nullopt, 120.2), row(cancelled), row(noStops, 200, 0.0)};
    // Costs are set on the finished rows, since the helper has no parameter for them. The expected
    // profits below follow from these three values.
    rows[0].recordedCost = 100;
    rows[2].recordedCost = 50;
    rows[2].estimatedCost = 30;
    TransportReportInput in = transportInput(TransportReportType::workOrderProfitability, rows);
    in.driverName = u"Ivan Petrov"_qs;
    in.customerName = u"Alfa Trans"_qs;
    ReportDocument report = buildTransportReportDocument(in);
    EXPECT_EQ(report.scopeText, u"Ivan Petrov • Alfa Trans"_qs);
    ASSERT_EQ(report.tables.size(), 4);
    const ReportTable& perOrder = report.tables[0];
    // Planned 120.2 km rounds up to 121. A missing measurement prints a dash, whereas the measured
    // zero of the third row prints 0.
    EXPECT_EQ(perOrder.rows[0].cells[8], u"121 / —"_qs) << "no GPS distance";
    // The margin divides by revenue, so at revenue 0 it is given as 0.0% while the loss itself
    // still appears in the amount.
    EXPECT_EQ(perOrder.rows[0].cells[11], u"EUR -100.00 / 0.0%"_qs) << "revenue 0, recorded cost 100";
    EXPECT_TRUE(perOrder.rows[1].muted);
    EXPECT_EQ(perOrder.rows[2].cells[8], u"0 / 0"_qs);
    // Here the estimated cost is taken off as well: 200 - 50 - 30 = 120, which is 60 % of 200.
    EXPECT_EQ(perOrder.rows[2].cells[12], u"EUR 120.00 / 60.0%"_qs);
    const ReportTable& byTruck = report.tables[1];
    // The truck keeps its row although its one order is cancelled, with zero orders and zero
    // amounts.
    ASSERT_EQ(byTruck.rows.size(), 2);
    EXPECT_EQ(byTruck.rows[1].cells, (QList<QString>{u"PB 0000 AA"_qs, u"0"_qs, u"EUR 0.00"_qs, u"EUR 0.00"_qs, u"EUR 0.00"_qs,
        u"EUR 0.00"_qs, u"EUR 0.00"_qs})) << "a truck with only cancelled orders";
    EXPECT_EQ(report.tables[2].rows.size(), 2) << "customer names differing in case are two groups";
    EXPECT_EQ(report.tables[3].rows.last().cells[0], u"—"_qs) << "orders without stops";
    // Revenue of 200 less recorded costs of 100 + 50 leaves 50; taking off the estimated 30 as
    // well gives the 20 of the next metric.
    EXPECT_EQ(report.headlineMetrics[2].value, u"EUR 50.00"_qs);
    EXPECT_EQ(report.headlineMetrics[3].value, u"EUR 20.00"_qs);

    // The same rows now go through the register. They stay in input order: the first is dated 10
    // March, though the two orders without stops fall back to their creation on 2 March.
    in.kind = TransportReportType::workOrderRegister;
    in.language = ReportLanguage::bulgarian;
    report = buildTransportReportDocument(in);
    ASSERT_EQ(report.tables.size(), 1);
    EXPECT_EQ(report.tables[0].rows[0].cells[0], u"10.03.2025 / Т"_qs);
    EXPECT_EQ(report.tables[0].rows[2].cells[9], u"Липсва маршрут"_qs);
    EXPECT_EQ(*report.tables[0].countLabel, u"3 реда"_qs);
    // One flag each: P1 has no actual distance, while P2 and P3 have no route. P2 is cancelled, so
    // its missing distance adds nothing, and P3 has a measured zero.
    EXPECT_EQ(report.headlineMetrics[3].value, u"3"_qs) << "cancelled rows count their flags too";
}

TEST(TransportReportTablesTest, TruckLedgerCells)
{
    Trip sunday = order("T1");
    // Both stops are loadings, which leaves the unloading cell without a value. The earlier one, 9
    // March 2025, is a Sunday, and that decides the weekday printed under the date.
    sunday.activities = {stop(TripActivityType::loading, "2025-03-09T10:00:00+02:00", u"Sofia"_qs),
        stop(TripActivityType::loading, "2025-03-10T10:00:00+02:00", u"Ruse"_qs)};
    TransportReportRow income = row(sunday, 500);
    income.invoiceStatus = u"Uninvoiced"_qs;
    TransportReportInput in = transportInput(TransportReportType::truckWorkOrderLedger, {income}, ReportLanguage::bulgarian);
    // Naming a truck selects the ledger of that one truck; without it the same kind builds the
    // fleet overview.
    in.truckLabel = u"CA1234AB"_qs;
    in.dataset.incomeOverride = 500;
    // The stored type, category and status words are English keys that the builder translates for
    // display. The category text holds an empty item between two commas, which must disappear from
    // the translated list.
    in.dataset.expenses = {
        {QDate(2025, 3, 3), u"Operating expense"_qs, u"Wash"_qs, u"Expense"_qs, QString(), 40, 0, 40, {}},
        {QDate(2025, 3, 4), u"Financial document"_qs, u"INV-9"_qs, u"Shell"_qs, u"Fuel, , Service"_qs, 100, 20, 120, {}},
    };
    ReportDocument report = buildTransportReportDocument(in);
    ASSERT_EQ(report.tables.size(), 3) << "no excluded documents, three tables";
    EXPECT_EQ(report.tables[0].rows[0].cells[0], u"09.03.2025\nНеделя"_qs);
    EXPECT_EQ(report.tables[0].rows[0].cells[1], u"—"_qs) << "no unloading stop";
    EXPECT_EQ(report.tables[0].rows[0].cells[6], u"Нефактурирана"_qs);
    EXPECT_EQ(report.tables[1].rows[1].cells[4], u"Гориво, Сервиз"_qs);
    EXPECT_EQ(report.tables[2].rows[0].cells[0], u"Оперативен разход"_qs);
    // Costs count with their gross amounts, 40 + 120 = 160, so 500 - 160 = 340, and 340 / 500 =
    // 68.0%. Using the net 100 of the second expense would give 360.
    EXPECT_EQ(report.headlineMetrics[2].value, u"EUR 340.00"_qs);
    EXPECT_EQ(report.headlineMetrics[3].value, u"68.0%"_qs);

    // An excluded document adds a fourth table, whose rows are muted and whose note sums income
    // and expenses separately. This one counts as income, hence 100.00 against 0.00.
    in.dataset.excludedDocuments = {{QDate(2025, 3, 5), u"X-1"_qs, u"Client"_qs, true, QString(), 100, 0, 100}};
    in.language = ReportLanguage::english;
    report = buildTransportReportDocument(in);
    ASSERT_EQ(report.tables.size(), 4);
    EXPECT_TRUE(report.tables[3].note->endsWith(u"income: EUR 100.00; expenses: EUR 0.00."_qs));
    EXPECT_TRUE(report.tables[3].rows[0].muted);

    // Resetting the dataset drops rows, income override and excluded documents, and the currency
    // with them, so that has to be set again.
    in.dataset = {};
    in.dataset.reportingCurrency = u"EUR"_qs;
    in.dataset.expenses = {{QDate(2025, 3, 4), u"Operating expense"_qs, u"x"_qs, u"y"_qs, QString(), 10, 0, 10, {}}};
    report = buildTransportReportDocument(in);
    EXPECT_EQ(report.headlineMetrics[3].value, u"0.0%"_qs);
    // The tone cannot be taken from the margin alone: with no income it reads 0.0% although 10 was
    // spent.
    EXPECT_EQ(report.headlineMetrics[3].tone, ReportMetricTone::negative) << "income 0 and costs: a loss";
}

TEST(TransportReportTablesTest, FleetOverviewTotals)
{
    // One plate is written in Cyrillic letters and the other in Latin with dashes. Both must land
    // in the same truck row, together with the CA1234AB of the fleet list.
    Trip cyrillic = order("V1");
    cyrillic.truckPlateNumber = u"СА 1234 АВ"_qs;
    Trip latin = order("V2");
    latin.truckPlateNumber = u"CA-1234-AB"_qs;
    TransportReportInput in = transportInput(TransportReportType::truckWorkOrderLedger, {row(cyrillic, 100), row(latin, 50)});
    // The fleet list brings in trucks without any order, here PB0000AA. The blank entry must not
    // produce a row of its own.
    in.dataset.fleetPlates = {u"CA1234AB"_qs, u"PB 0000 AA"_qs, u"  "_qs};
    // The first expense is shared out 60 to 40 between two trucks, the second has no shares, and
    // the third is a credit whose share names no truck. The last two go to the shared row: 300 -
    // 500 = -200.
    in.dataset.expenses = {
        {QDate(2025, 3, 3), u"Financial document"_qs, u"S"_qs, u"V"_qs, u"Fuel"_qs, 100, 0, 100, {{u"CA1234AB"_qs, 60}, {u"PB0000AA"_qs, 40}}},
        {QDate(2025, 3, 4), u"Operating expense"_qs, u"O"_qs, u"V"_qs, QString(), 300, 0, 300, {}},
        {QDate(2025, 3, 5), u"Financial document"_qs, u"C"_qs, u"V"_qs, u"Service"_qs, -500, 0, -500, {{QString(), -500}}},
    };
    const ReportDocument report = buildTransportReportDocument(in);
    EXPECT_EQ(report.key, u"fleet_income_cost_overview"_qs);
    EXPECT_EQ(report.title, u"Fleet Income & Cost Overview"_qs);
    EXPECT_EQ(report.scopeText, u"All trucks"_qs);
    EXPECT_EQ(report.headlineMetrics[1].label, u"Company expenses"_qs);
    const ReportTable& overview = report.tables[0];
    // Two trucks, the shared row and the bold total.
    ASSERT_EQ(overview.rows.size(), 4);
    // Income 100 + 50 from both spellings, less the 60 allotted, leaves 90, or 60.0%.
    EXPECT_EQ(overview.rows[0].cells, (QList<QString>{u"CA1234AB"_qs, u"2"_qs, u"EUR 150.00"_qs, u"EUR 60.00"_qs, u"EUR 90.00"_qs, u"60.0%"_qs}));
    // A truck without income shows a dash for its margin, unlike the headline metric, which prints
    // 0.0% in that case.
    EXPECT_EQ(overview.rows[1].cells, (QList<QString>{u"PB0000AA"_qs, u"0"_qs, u"EUR 0.00"_qs, u"EUR 40.00"_qs, u"EUR -40.00"_qs, u"—"_qs}));
    EXPECT_EQ(overview.rows[2].cells[0], u"Shared / unassigned"_qs) << "listed last";
    EXPECT_EQ(overview.rows[2].cells[3], u"EUR -200.00"_qs);
    EXPECT_TRUE(overview.rows[3].bold);
    const ReportTable& categories = report.tables[2];
    // Categories are ordered by the size of the amount regardless of sign, so a large credit comes
    // first. An expense without a category is listed under its type.
    EXPECT_EQ(categories.rows[0].cells[0], u"Service"_qs) << "|-500| before 300";
    EXPECT_EQ(categories.rows[1].cells[0], u"Operating expense"_qs);
    EXPECT_EQ(report.tables.size(), 3);
}

// Customers and expense categories of equal amounts by name, whatever order their rows came in.
TEST(TransportReportTablesTest, EqualAmountsAreListedByName)
{
    QList<TransportReportRow> rows;
    // The names arrive out of order and in mixed case. A plain character comparison would put
    // "alfa Trans" last, because capitals sort before small letters; the expected list needs one
    // that ignores case.
    for (const char* customer : {"Zeta Cargo", "alfa Trans", "Beta Logistics"}) {
        Trip trip = order(customer);
        trip.customerName = QString::fromLatin1(customer);
        rows.append(row(trip, 100));
    }
    TransportReportInput in = transportInput(TransportReportType::truckWorkOrderLedger, rows);
    // The credit of -50 ties with the two costs of 50 because size is compared without sign, so
    // the name has to decide among all three.
    in.dataset.expenses = {
        {QDate(2025, 3, 3), u"Financial document"_qs, u"S"_qs, u"V"_qs, u"Tolls"_qs, 50, 0, 50, {}},
        {QDate(2025, 3, 4), u"Financial document"_qs, u"C"_qs, u"V"_qs, u"Service"_qs, -50, 0, -50, {}},
        {QDate(2025, 3, 5), u"Financial document"_qs, u"F"_qs, u"V"_qs, u"Fuel"_qs, 50, 0, 50, {}},
    };
    const ReportDocument report = buildTransportReportDocument(in);
    ASSERT_EQ(report.tables.size(), 3);
    // Leaves out the bold total rows, which are no part of the sorted entries.
    const auto firstCells = [](const ReportTable& table) {
        QStringList cells;
        for (const ReportRow& r : table.rows)
            if (!r.bold)
                cells.append(r.cells[0]);
        return cells;
    };
    EXPECT_EQ(firstCells(report.tables[1]), (QStringList{u"alfa Trans"_qs, u"Beta Logistics"_qs, u"Zeta Cargo"_qs}));
    EXPECT_EQ(firstCells(report.tables[2]), (QStringList{u"Fuel"_qs, u"Service"_qs, u"Tolls"_qs}));
}

// Every kind (the ledger with and without a truck) in both languages, read back from its PDF.
TEST(TransportReportPdfTest, EveryKindRendersInBothLanguages)
{
    PdfResources resources{PdfResourceSettings::defaults(), SystemClock::instance()};
    testing::TempDir temp;
    Trip cancelled = order("W3", "cancelled");
    QList<TransportReportRow> rows{row(order("W1", "completed"), 1200, 310.0, 300.4), row(order("W2"), 800, std::nullopt, 150), row(cancelled)};
    rows[0].invoiceStatus = u"Invoiced"_qs;
    // Each entry pairs a kind with a table title expected in its PDF, once per language. The
    // ledger appears twice because the truck flag turns it into a different report.
    const struct {
        TransportReportType kind;
        bool truck;
        const char* en;
        const char* bg;
    } kinds[] = {
        {TransportReportType::truckWorkOrderLedger, true, "Work-order income", "Приходи по работни поръчки"},
        {TransportReportType::truckWorkOrderLedger, false, "Overview by truck", "Обобщение по камион"},
        {TransportReportType::fleetDistanceActivity, false, "Activity by truck", "Активност по камион"},
        {TransportReportType::driverWorkOrderActivity, false, "Activity by driver", "Активност по шофьор"},
        {TransportReportType::workOrderProfitability, false, "Profitability by work order", "Рентабилност по работна поръчка"},
        {TransportReportType::workOrderRegister, false, "Detailed period register", "Подробен регистър за периода"},
    };
    for (const auto& kind : kinds) {
        for (const ReportLanguage language : {ReportLanguage::english, ReportLanguage::bulgarian}) {
            TransportReportInput in = transportInput(kind.kind, rows, language);
            // The label alone decides between the single-truck ledger and the fleet overview; all
            // other input is the same for every kind.
            if (kind.truck)
                in.truckLabel = u"CA 1234 AB"_qs;
            in.dataset.fleetPlates = {u"CA 1234 AB"_qs};
            in.dataset.expenses = {{QDate(2025, 3, 4), u"Financial document"_qs, u"INV-9"_qs, u"Shell"_qs, u"Fuel"_qs, 100, 20, 120, {}}};
            const ReportDocument document = buildTransportReportDocument(in);
            const QByteArray pdf = runTask(buildReportPdf(document, resources, QDate(2025, 4, 2)));
            // Pages are joined into one text, and both this and each expected phrase pass through
            // the same squeezing, so they are compared in the same form.
            const QString text = testing::squeezed(testing::reportPdfPages(pdf).join(QString()));
            const bool bg = language == ReportLanguage::bulgarian;
            const QString where = document.key + (bg ? u" bg"_qs : u" en"_qs);
            // The page label stops at the slash, so the check holds however many pages a report
            // takes.
            for (const QString& expected : {document.title, QString::fromUtf8(bg ? kind.bg : kind.en),
                     bg ? u"Отчетна валута"_qs : u"Reporting currency"_qs, bg ? u"Страница 1 /"_qs : u"Page 1 /"_qs,
                     bg ? u"Период: 01.03.2025 - 31.03.2025"_qs : u"Period: 01.03.2025 - 31.03.2025"_qs, u"Превоз ЕООД"_qs})
                EXPECT_TRUE(text.contains(testing::squeezed(expected))) << where.toStdString() << ": " << expected.toStdString();
            // Order numbers are required only of the kinds that list single orders. The fleet
            // overview is left out here, and the two activity reports pass without them because
            // their tables group orders by truck or driver.
            if (kind.kind != TransportReportType::truckWorkOrderLedger || kind.truck) {
                EXPECT_TRUE(text.contains(u"W1"_qs) || kind.kind == TransportReportType::fleetDistanceActivity
                    || kind.kind == TransportReportType::driverWorkOrderActivity)
                    << where.toStdString();
            }
            testing::savePdfPictures(pdf, u"transport-report-"_qs + document.key + (bg ? u"-bg"_qs : u"-en"_qs), temp);
        }
    }
}

} // namespace
} // namespace quorvane
