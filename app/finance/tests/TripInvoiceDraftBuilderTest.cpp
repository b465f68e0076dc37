// Invoice lines made from work orders: the place names and route text, the line text under the
// account's settings, the toll note, the price in the invoice's currency, the merge into existing
// lines, and the controller's entry points for a new and for a stored invoice.

#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/TripInvoiceDraftBuilder.h"
#include "testing/ManualClock.h"
#include "domain/tests/catalogue/TripStops.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;

// A stop without `when` gets a default Instant, which the line builder treats as having no time,
// so such a stop puts no date into the line text.
TripActivity workOrderStop(TripActivityType type, const QString& address, std::optional<QDateTime> when = std::nullopt)
{
    return testing::tripStop(type, address, when ? Instant::fromDateTime(*when) : Instant());
}

// The base work order for most tests here. Its values are deliberately untidy: the number and the
// plate are padded with spaces that must not reach the line text, and a midpoint sits between
// loading and unloading.
Trip sofiaToMunich(const QString& id = u"t-1"_s, const QString& number = u"WO-17"_s)
{
    Trip trip;
    trip.id = id;
    trip.tripNumber = u"  "_s + number + u" "_s;
    trip.customerName = u"Alpha Logistics"_s;
    trip.truckPlateNumber = u" CA1234AB "_s;
    // The loading time is local, and late in the evening. In a zone behind UTC, 23:30 on 4 March
    // is already 5 March in UTC, so the expected "04.03.2025" holds there only if the day is taken
    // in local time.
    trip.activities = {workOrderStop(TripActivityType::loading, u"ul. Vitosha 1, 1000 Sofia, Bulgaria"_s,
                           QDateTime(QDate(2025, 3, 4), QTime(23, 30))),
        workOrderStop(TripActivityType::midpoint, u"Border, Kalotina"_s),
        workOrderStop(TripActivityType::unloading, u"Hauptstr. 5, 80331 München, Germany"_s)};
    // Four goods leave two comments: " fragile " and "fragile" are the same once trimmed, and the
    // one made of spaces is dropped. The load comment is therefore "fragile / keep cool".
    Goods pallets;
    pallets.additionalInfo = u" fragile "_s;
    Goods boxes;
    boxes.additionalInfo = u"fragile"_s;
    Goods empty;
    empty.additionalInfo = u"  "_s;
    Goods cooled;
    cooled.additionalInfo = u"keep cool"_s;
    trip.goods = QList<Goods>{pallets, boxes, empty, cooled};
    PricingConfiguration pricing;
    pricing.currency = u"EUR"_s;
    pricing.calculatedTotal = 1000;
    trip.pricingConfiguration = pricing;
    return trip;
}

// The place is the town without its postcode, wherever it stands in the address: "4000 Plovdiv,
// Trakia 12" gives Plovdiv from the first part. Trailing country names and codes are passed over,
// even two in a row, but a country standing alone is kept as the place. An address of nothing but
// commas and spaces gives an empty name.
TEST(TripInvoiceDraftBuilderTest, PlaceNamesAndRoutes)
{
    const struct {
        const char* address;
        const char* place;
    } places[] = {
        {"ul. Vitosha 1, 1000 Sofia, Bulgaria", "Sofia"},
        {"ul. Vitosha 1, 1000 Sofia, България, BG", "Sofia"},
        {"Hauptstr. 5, 80331 München, Germany", "München"},
        {"Plovdiv", "Plovdiv"},
        {"4000 Plovdiv, Trakia 12", "Plovdiv"},
        {" , ,", ""},
        {"Bulgaria", "Bulgaria"},
    };
    for (const auto& c : places)
        EXPECT_EQ(routePlaceName(QString::fromUtf8(c.address)), QString::fromUtf8(c.place)) << c.address;

    EXPECT_EQ(describeWorkOrderRoute(sofiaToMunich()), u"Sofia - München"_s) << "the midpoint is no part of it";
    Trip roundTrip;
    roundTrip.activities = {workOrderStop(TripActivityType::loading, u"A, 1000 Sofia, Bulgaria"_s),
        workOrderStop(TripActivityType::unloading, u"B, 4000 Plovdiv, Bulgaria"_s),
        workOrderStop(TripActivityType::unloading, u"C, 1000 Sofia, Bulgaria"_s)};
    EXPECT_EQ(describeWorkOrderRoute(roundTrip), u"Sofia - Plovdiv - Sofia"_s) << "repeats are kept";
    // Two stops in the same town one after the other collapse into one name, whereas the round
    // trip above keeps its second Sofia because Plovdiv lies between.
    Trip local;
    local.activities = {workOrderStop(TripActivityType::loading, u"A, 1000 Sofia, Bulgaria"_s),
        workOrderStop(TripActivityType::unloading, u"B, 1700 Sofia, Bulgaria"_s)};
    EXPECT_EQ(describeWorkOrderRoute(local), u"Sofia"_s);
    Trip onlyMidpoints;
    onlyMidpoints.activities = {workOrderStop(TripActivityType::midpoint, u"Ruse"_s), workOrderStop(TripActivityType::custom, u""_s)};
    EXPECT_EQ(describeWorkOrderRoute(onlyMidpoints), u"Ruse"_s) << "without loading stops every stop counts";
    EXPECT_EQ(describeWorkOrderRoute(Trip{}), u"No route"_s);
    EXPECT_EQ(describeWorkOrderRoute(Trip{}, u"bg"_s), u"Без маршрут"_s);
}

// A work order saved while a stop still lacks its time keeps its stops only as the editor's rows:
// the line takes the route and the loading day from them, in the rows' order, with the stored stops
// matched by stop id.
TEST(TripInvoiceDraftBuilderTest, StopsKeptOnlyAsTheEditorsRowsGiveTheRouteAndDate)
{
    // No stored stops are set at first, so both the route and the date can come only from the
    // rows. The second row's null time is the missing one that the line has to cope with.
    Trip saved;
    saved.id = u"t-5"_s;
    saved.tripNumber = u"202701-00001"_s;
    saved.activityFormRows = QList<Json>{
        Json{{"type", "loading"}, {"address", "bul. \"Vitosha\" 1, 1000 Sofia, Bulgaria"}, {"stop_id", "s-1"},
            {"date_time", "2027-01-04T08:00:00Z"}},
        Json{{"type", "unloading"}, {"address", "Port Varna, 9000 Varna, Bulgaria"}, {"stop_id", "s-2"}, {"date_time", nullptr}}};
    EXPECT_EQ(TripInvoiceDraftBuilder::describeWorkOrderLine(saved, {.includeTruck = false, .documentLanguage = u"bg"_s}),
        u"Транспортна услуга: 202701-00001 | Sofia - Varna | 04.01.2027"_s);
    // A stored stop the row names by id stands in its place, with the stored time.
    TripActivity varna = workOrderStop(TripActivityType::unloading, u"Port Varna, 9000 Varna, Bulgaria"_s);
    varna.stopId = u"s-2"_s;
    // This stop carries no id that a row names, so it goes after the rows. It loads on 3 January,
    // a day before the first row, yet the date stays 04.01.2027: the first loading stop in row
    // order decides, not the earliest time.
    TripActivity ruse = workOrderStop(TripActivityType::loading, u"Pristanishtna 1, 7000 Ruse, Bulgaria"_s,
        QDateTime(QDate(2027, 1, 3), QTime(9, 0), QTimeZone::utc()));
    saved.activities = {ruse, varna};
    EXPECT_EQ(describeWorkOrderRoute(saved), u"Sofia - Varna - Ruse"_s) << "the rows first, then the stops no row took";
    EXPECT_EQ(TripInvoiceDraftBuilder::formatFirstLoadingDate(saved), u"04.01.2027"_s);
}

// The parts follow a fixed order, number, route, loading date, plate and load comment, joined by "
// | ". A part that is switched off or has no value disappears together with its separator. The
// load comment is off by default, and the document language changes the leading words but not the
// place names.
TEST(TripInvoiceDraftBuilderTest, LineTextFollowsTheSettings)
{
    const Trip trip = sofiaToMunich();
    const struct {
        const char* name;
        WorkOrderLineOptions options;
        const char* text;
    } cases[] = {
        {"defaults: number, route, date, plate", {}, "Transport service: WO-17 | Sofia - München | 04.03.2025 | CA1234AB"},
        {"everything, in Bulgarian", {.includeLoadComment = true, .documentLanguage = u"bg"_s},
            "Транспортна услуга: WO-17 | Sofia - München | 04.03.2025 | CA1234AB | fragile / keep cool"},
        {"no number and no truck", {.includeTruck = false, .includeNumber = false}, "Transport service: Sofia - München | 04.03.2025"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TripInvoiceDraftBuilder::describeWorkOrderLine(trip, c.options), QString::fromUtf8(c.text)) << c.name;

    Trip bare;
    bare.id = u"t-9"_s;
    bare.activities = {workOrderStop(TripActivityType::loading, u"Ruse"_s)};
    EXPECT_EQ(TripInvoiceDraftBuilder::describeWorkOrderLine(bare, {.includeLoadComment = true}),
        u"Transport service: Ruse"_s)
        << "a stop without a time, no goods, no number or plate";
    EXPECT_FALSE(TripInvoiceDraftBuilder::loadCommentText(bare));
}

TEST(TripInvoiceDraftBuilderTest, TollNote)
{
    // Builds one stop per leg from its toll cost and its tolls by country. An empty map leaves the
    // country field unset, so the tests also cover stops that have no breakdown.
    const auto withTolls = [](QList<std::pair<std::optional<double>, QMap<QString, double>>> legs) {
        Trip trip;
        for (const auto& [cost, countries] : legs) {
            TripActivity activity = workOrderStop(TripActivityType::loading, u"X"_s);
            activity.tollCostToNext = cost;
            if (!countries.isEmpty())
                activity.tollsByCountry = countries;
            trip.activities.append(activity);
        }
        return TripInvoiceDraftBuilder::tollsNote(trip);
    };
    // The total is 100 + 23.455, shown as 123.45, and Germany gets 100 + 0.5 = 100.50 from two
    // stops. A QMap is sorted by key, so AT comes before DE in the second stop; DE still leads the
    // note because the first stop named it.
    EXPECT_EQ(withTolls({{100.0, {{u"DE"_s, 100.0}}}, {23.455, {{u"AT"_s, 23.455}, {u"DE"_s, 0.5}}}}),
        u"Tolls: 123.45 EUR (DE: 100.50 EUR, AT: 23.45 EUR)"_s)
        << "countries in their first order, summed across stops";
    EXPECT_EQ(withTolls({{12.0, {}}, {std::nullopt, {{u"RO"_s, 5.0}}}}), u"Tolls: 12.00 EUR"_s)
        << "a stop without a toll brings no country";
    // The first stop's 5.0 for RO is ignored too, since its own cost is zero. With no cost left
    // there is no note at all, rather than one saying 0.00.
    EXPECT_EQ(withTolls({{0.0, {{u"RO"_s, 5.0}}}, {-4.0, {}}}), std::nullopt) << "only costs above zero count";
    EXPECT_EQ(withTolls({}), std::nullopt);
}

TEST(TripInvoiceDraftBuilderTest, TheLineIsPricedInTheInvoiceCurrency)
{
    Trip trip = sofiaToMunich();
    TripActivity tolled = workOrderStop(TripActivityType::unloading, u"Y"_s);
    tolled.tollCostToNext = 40;
    trip.activities.append(tolled);
    // The price is converted from the work order's currency: 1000 EUR × 1.95583 = 1955.83 BGN. The
    // 40 EUR toll is not added to it and stays in EUR in the notes.
    const LineItemDraft lev =
        TripInvoiceDraftBuilder::buildWorkOrderLine(trip, {.quantityType = InvoiceQuantityType::count}, PaymentType::debit, u"BGN"_s);
    EXPECT_NEAR(lev.unitPrice, 1955.83, 0.005) << "1,000 EUR are not 1,000 BGN";
    EXPECT_EQ(lev.itemType, u"Transport"_s);
    EXPECT_EQ(lev.quantity, 1);
    EXPECT_EQ(lev.quantityType, InvoiceQuantityType::count);
    EXPECT_EQ(lev.notes, u"Tolls: 40.00 EUR"_s);
    EXPECT_EQ(lev.tripId, u"t-1"_s);
    EXPECT_EQ(lev.position, 0);
    EXPECT_FALSE(lev.vehicle);
    EXPECT_NEAR(TripInvoiceDraftBuilder::buildWorkOrderLine(trip, {}, PaymentType::debit, u"EUR"_s).unitPrice, 1000, 1e-9);
    // A work order without pricing still gives a line, at a price of 0.
    trip.pricingConfiguration.reset();
    EXPECT_EQ(TripInvoiceDraftBuilder::buildWorkOrderLine(trip, {}, PaymentType::debit, u"EUR"_s).unitPrice, 0);
}

// Four work orders meet three lines and leave four lines. t-1 already has a line and is skipped,
// t-2 takes the blank line's place and position, t-3 is appended at position 3, and the repeated
// t-2 adds nothing.
TEST(TripInvoiceDraftBuilderTest, MergeFillsBlankLinesOnceAndAppendsTheRest)
{
    LineItemDraft manual = blankLineItemDraft();
    manual.description = u"Storage"_s;
    manual.position = 0;
    LineItemDraft blank = blankLineItemDraft();
    blank.id = u"line-7"_s;
    blank.position = 1;
    blank.notes = u"ignored"_s;
    LineItemDraft billed = blankLineItemDraft();
    billed.position = 2;
    billed.description = u"Transport service: WO-1"_s;
    billed.tripId = u"t-1"_s;
    EXPECT_TRUE(TripInvoiceDraftBuilder::isReplaceableBlankLine(blank)) << "its id and notes are not looked at";
    EXPECT_FALSE(TripInvoiceDraftBuilder::isReplaceableBlankLine(manual));
    // A price alone is enough to protect a line, even when its description is blank; otherwise an
    // amount typed first would be lost in the merge.
    LineItemDraft priced = blankLineItemDraft();
    priced.unitPrice = 5;
    EXPECT_FALSE(TripInvoiceDraftBuilder::isReplaceableBlankLine(priced));

    const QList<LineItemDraft> merged = TripInvoiceDraftBuilder::mergeWorkOrderLines({manual, blank, billed},
        {sofiaToMunich(u"t-1"_s), sofiaToMunich(u"t-2"_s, u"WO-2"_s), sofiaToMunich(u"t-3"_s, u"WO-3"_s),
            sofiaToMunich(u"t-2"_s, u"WO-2"_s)},
        {}, PaymentType::debit, u"EUR"_s);
    ASSERT_EQ(merged.size(), 4);
    EXPECT_EQ(merged[0], manual);
    EXPECT_EQ(merged[1].tripId, u"t-2"_s) << "the blank line is replaced";
    EXPECT_EQ(merged[1].position, 1);
    EXPECT_FALSE(merged[1].id) << "the blank line's id is not kept";
    EXPECT_EQ(merged[2], billed) << "a work order with a line gets no second one";
    EXPECT_EQ(merged[3].tripId, u"t-3"_s);
    EXPECT_EQ(merged[3].position, 3);
}

TEST(TripInvoiceDraftBuilderTest, TheClientsWorkOrdersOfAPeriod)
{
    // Makes a work order that loads at 06:00 local time on the given day and has no customer, so
    // each one below matches only through the field set on it.
    const auto order = [](const char* id, QDate loading, const char* status = "active") {
        Trip trip;
        trip.id = QString::fromLatin1(id);
        trip.status = QString::fromLatin1(status);
        trip.activities = {workOrderStop(TripActivityType::loading, u"A"_s, QDateTime(loading, QTime(6, 0)))};
        return trip;
    };
    // Loads on the last day of the period, which is included, and matches although the name
    // differs in letter case and carries an added "ltd".
    Trip byName = order("by-name", QDate(2025, 3, 31));
    byName.customerName = u"ALPHA LOGISTICS ltd"_s;
    // Loads on the first day of the period, also included. The name no longer fits, so only the
    // customer id can match it.
    Trip byId = order("by-id", QDate(2025, 3, 1));
    byId.customerId = u"c-1"_s;
    byId.customerName = u"Renamed"_s;
    Trip supplied = order("supplied", QDate(2025, 3, 10));
    supplied.supplierName = u"Alpha Logistics Ltd."_s;
    Trip contracted = order("contracted", QDate(2025, 3, 11));
    contracted.contractorName = u"Alpha Logistics"_s;
    // Customer id and date both fit, so the status alone keeps this one out.
    Trip cancelled = order("cancelled", QDate(2025, 3, 12), "Canceled");
    cancelled.customerId = u"c-1"_s;
    Trip outside = order("outside", QDate(2025, 4, 1));
    outside.customerId = u"c-1"_s;
    // The unloading falls inside the period, but the period is measured by loading, so a work
    // order without a loading stop is left out.
    Trip noLoading;
    noLoading.id = u"no-loading"_s;
    noLoading.customerId = u"c-1"_s;
    noLoading.activities = {workOrderStop(TripActivityType::unloading, u"B"_s, QDateTime(QDate(2025, 3, 5), QTime(6, 0)))};
    Trip other = order("other", QDate(2025, 3, 6));
    other.customerName = u"Beta"_s;
    const QList<Trip> all{byName, byId, supplied, contracted, cancelled, outside, noLoading, other};

    const auto ids = [](const QList<Trip>& trips) {
        QStringList out;
        for (const Trip& trip : trips)
            out.append(trip.id);
        return out;
    };
    // The input is not in date order, so the expected lists also check the sorting: 1, 10, 11 and
    // 31 March in the first case. A client name of spaces counts as no name and must not match the
    // work orders that have an empty one.
    const struct {
        const char* name;
        QString id;
        QString client;
        QStringList expected;
    } cases[] = {
        {"by id and by normalised name, supplier and contractor too, earliest first", u"c-1"_s, u"Alpha Logistics"_s,
            {u"by-id"_s, u"supplied"_s, u"contracted"_s, u"by-name"_s}},
        {"by name only", {}, u"alpha logistics"_s, {u"supplied"_s, u"contracted"_s, u"by-name"_s}},
        {"by id only", u"c-1"_s, {}, {u"by-id"_s}},
        {"nothing to match by", {}, u"  "_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(clientWorkOrdersForPeriod(all, c.id, c.client, QDate(2025, 3, 1), QDate(2025, 3, 31))), c.expected)
            << c.name;
}

// The opening carries a fixed moment, so dates derived from it do not depend on the day the tests
// run.
InvoiceEditorOpening openingFor(PaymentType type)
{
    InvoiceEditorOpening o;
    o.paymentType = type;
    o.now = *Instant::parseIso(u"2025-06-10T09:30:00Z"_s);
    return o;
}

TEST(TripInvoiceDraftBuilderTest, ANewInvoiceFromTwoWorkOrders)
{
    testing::ManualClock clock;
    // The controller works directly on `fields`, which is why the tests read the results there. It
    // is declared first so that it outlives the controller.
    InvoiceEditorFields fields(openingFor(PaymentType::debit));
    InvoiceEditorController controller(fields, clock, {});
    Trip first = sofiaToMunich(u"t-1"_s, u"WO-1"_s);
    first.paymentTermDays = 45;
    Trip second = sofiaToMunich(u"t-2"_s, u"WO-2"_s);
    second.customerName = u"Beta Trade"_s;
    second.paymentTermDays = 60;
    fields.paymentTerms.setText(u"30"_s);

    // The result counts newly linked work orders, so the repeated first one is not counted again:
    // three are passed and 2 comes back.
    EXPECT_EQ(controller.addLinesFromWorkOrders({first, second, first}, {}), 2);
    ASSERT_EQ(fields.lineItems.size(), 2) << "the blank line took the first, the second was appended";
    EXPECT_EQ(fields.lineItems[0].tripId, u"t-1"_s);
    EXPECT_EQ(fields.lineItems[1].tripId, u"t-2"_s);
    EXPECT_EQ(fields.lineItems[0].position, 0);
    EXPECT_EQ(fields.lineItems[1].position, 0);
    EXPECT_EQ(fields.selectedTrips.size(), 2);
    EXPECT_EQ(fields.workOrderNumber.text(), u"WO-1, WO-2"_s);
    EXPECT_EQ(fields.clientName.text(), u"Alpha Logistics"_s) << "the first work order's customer";
    // The 30 entered beforehand is replaced by the first work order's 45, the second's 60 is not
    // used, and the due date moves along to 45 local calendar days after the issue date.
    EXPECT_EQ(fields.paymentTerms.text(), u"45"_s) << "the first term decides";
    EXPECT_EQ(fields.dueDate, addLocalCalendarDays(fields.issueDate, 45));

    EXPECT_EQ(controller.addLinesFromWorkOrders({second}, {}), 0) << "linked once";
    EXPECT_EQ(fields.lineItems.size(), 2);
}

TEST(TripInvoiceDraftBuilderTest, EntryPointsByDirectionAndInvoice)
{
    {
        SCOPED_TRACE("an incoming invoice links without lines and keeps a typed client");
        testing::ManualClock clock;
        InvoiceEditorFields fields(openingFor(PaymentType::credit));
        InvoiceEditorController controller(fields, clock, {});
        fields.clientName.setText(u"Typed Ltd"_s);
        // The 1 counts the link, not a line: the invoice's single line is still the untouched
        // blank one. The typed client also wins over the work order's "Alpha Logistics".
        EXPECT_EQ(controller.addLinesFromWorkOrders({sofiaToMunich()}, {}), 1);
        EXPECT_EQ(fields.selectedTrips.size(), 1);
        ASSERT_EQ(fields.lineItems.size(), 1);
        EXPECT_TRUE(TripInvoiceDraftBuilder::isReplaceableBlankLine(fields.lineItems[0]));
        EXPECT_EQ(fields.clientName.text(), u"Typed Ltd"_s);
    }
    {
        SCOPED_TRACE("a stored invoice gets a line for a linked work order without one, its client stays");
        Invoice stored;
        stored.id = u"inv-1"_s;
        stored.clientName = u"Gamma"_s;
        stored.paymentType = PaymentType::debit;
        stored.currency = u"EUR"_s;
        InvoiceLineItem line;
        line.description = u"Transport service: WO-1"_s;
        line.quantity = 1;
        line.unitPrice = 900;
        line.tripId = u"t-1"_s;
        stored.items = {line};
        InvoiceEditorOpening o = openingFor(PaymentType::debit);
        o.invoice = stored;
        testing::ManualClock clock;
        InvoiceEditorFields fields(o);
        // The stored invoice goes in twice, through the opening that fills the fields and as the
        // controller's saved invoice.
        InvoiceEditorController controller(fields, clock, {.savedInvoice = stored});
        const Trip linked = sofiaToMunich(u"t-1"_s, u"WO-1"_s);
        const Trip missing = sofiaToMunich(u"t-2"_s, u"WO-2"_s);
        // Both work orders count as newly linked, but only t-2 gets a line, because the stored
        // line already names t-1. That line keeps its price of 900, although the work order itself
        // is priced at 1000.
        EXPECT_EQ(controller.addLinesFromWorkOrders({linked, missing}, {}), 2);
        ASSERT_EQ(fields.lineItems.size(), 2);
        EXPECT_EQ(fields.lineItems[0].unitPrice, 900) << "the stored line stays as it was";
        EXPECT_EQ(fields.lineItems[1].tripId, u"t-2"_s);
        EXPECT_EQ(fields.lineItems[1].position, 1);
        EXPECT_EQ(fields.clientName.text(), u"Gamma"_s);

        // The last argument turns line making off: t-3 is counted and its number joins the others,
        // while the lines stay at two.
        EXPECT_EQ(controller.addLinesFromWorkOrders({sofiaToMunich(u"t-3"_s, u"WO-3"_s)}, {}, true), 1);
        EXPECT_EQ(fields.lineItems.size(), 2) << "skip lines only links";
        EXPECT_EQ(fields.workOrderNumber.text(), u"WO-1, WO-2, WO-3"_s);
    }
}

} // namespace
} // namespace quorvane
