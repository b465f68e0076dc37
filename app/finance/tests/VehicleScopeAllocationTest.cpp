// A document's part for one vehicle: the whole document without a vehicle, line by line by work
// order or by the share of the plates a line names, in proportion otherwise with the rest shared
// by the revenue of the document's work orders, never more than the document and never below 0.

#include "finance/api/VehicleScopeAllocation.h"
#include "finance/api/FinanceFigureWork.h"
#include "core/util/CurrencyConversion.h"
#include "testing/RunTask.h"

#include <QThread>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::runTask;

// The plate is stored as written, spaces included, so the tests also cover how differently spaced
// plates are matched.
Trip trip(const QString& id, const QString& truck, const QString& plate)
{
    Trip t;
    t.id = id;
    t.truckId = truck;
    t.truckPlateNumber = plate;
    return t;
}

// With a quantity of 1 the line's net is simply its unit price. Without ownTax the override stays
// unset, and setting it on even one line changes how the whole document is allocated, as the cases
// below show.
InvoiceLineItem line(double net, const QString& description, const QString& tripId = {}, std::optional<double> ownTax = {})
{
    InvoiceLineItem l;
    l.description = description;
    l.quantity = 1;
    l.unitPrice = net;
    l.taxAmountOverride = ownTax;
    // An empty id leaves the optional unset, so the line counts as having no work order rather
    // than one with an empty id.
    if (!tripId.isEmpty())
        l.tripId = tripId;
    return l;
}

// The total always adds up to net plus VAT here. A test that needs a document that does not add up
// overwrites the fields afterwards. Each document gets the same id, so tests that tell documents
// apart must set their own.
FinanceAnalyticsDocument document(double net, double vat, QList<InvoiceLineItem> lines, QList<QString> trips = {})
{
    FinanceAnalyticsDocument d;
    d.id = u"doc"_s;
    d.subtotal = net;
    d.tax = vat;
    d.total = net + vat;
    d.taxRate = 20;
    d.currency = u"EUR"_s;
    d.items = std::move(lines);
    d.linkedTripIds = std::move(trips);
    return d;
}

// The work orders of the table: two of the scope's truck, two of others.
const QHash<QString, Trip>& trips()
{
    // Built on the first call and shared by all tests, hence const. The entry mine-by-plate has no
    // truck id and a plate without spaces, so it can be tied to truck-1 only through its plate,
    // and only if spacing is ignored.
    static const QHash<QString, Trip> all{
        {u"mine"_s, trip(u"mine"_s, u"truck-1"_s, u"CB 1234 AB"_s)},
        {u"mine-by-plate"_s, trip(u"mine-by-plate"_s, QString(), u"CB1234AB"_s)},
        {u"other"_s, trip(u"other"_s, u"truck-2"_s, u"PB 5678 KH"_s)},
        {u"other-2"_s, trip(u"other-2"_s, u"truck-3"_s, u"CA 9012 MT"_s)},
    };
    return all;
}

ScopeTripLookup tableLookup()
{
    // The id is taken by value so that the coroutine's frame owns it; a reference could dangle
    // once the task is suspended or started later.
    return [](QString id) -> QCoro::Task<std::optional<Trip>> {
        if (trips().contains(id))
            co_return trips().value(id);
        co_return std::nullopt;
    };
}

double revenueOf(const Trip& t, QStringView)
{
    // Gives the 3:1 ratio between mine and other that the sharing case relies on. The remaining
    // orders bring 0 and so have no weight in a split by revenue. The currency is ignored, as the
    // table has a single one.
    return t.id == u"mine"_s ? 300 : t.id == u"other"_s ? 100 : 0;
}

TEST(VehicleScopeAllocation, EachDocumentGivesTheVehicleItsPart)
{
    // The last three fields are the part expected for the vehicle, in the document's own currency,
    // which is also the reporting currency of these cases.
    struct Case {
        const char* what;
        FinanceAnalyticsDocument document;
        std::optional<QString> truck;
        double net;
        double vat;
        double gross;
    };
    // Two cases traced. Shared rest: the 800 line belongs to other-2, so 1000 - 800 = 200 net is
    // left without a line; mine and other share it 300:100, which gives the truck 150 net, 30 VAT
    // and 180 gross. In proportion: the parking line is 100 of 400 net, a quarter, so the truck
    // gets 100 net, a quarter of the 80 VAT, 20, and 120 gross. In the case of the cap, the
    // truck's line of 150 exceeds the document's net of 100 because of the discount, and the part
    // stops at 100.
    const QList<Case> cases{
        {"without a vehicle the whole document", document(100, 20, {line(100, u"Transport"_s, u"other"_s)}),
            std::nullopt, 100, 20, 120},
        {"a line on the vehicle's work order counts whole, one on another's not",
            document(300, 60, {line(200, u"Leg one"_s, u"mine"_s), line(100, u"Leg two"_s, u"other"_s)}), u"truck-1"_s,
            200, 40, 240},
        {"a work order of the vehicle's plate counts as the vehicle's",
            document(100, 20, {line(100, u"Leg"_s, u"mine-by-plate"_s)}), u"truck-1"_s, 100, 20, 120},
        {"a line naming three plates gives each a third (line by line: the line carries its own VAT)",
            document(300, 60, {line(300, u"Tolls CB 1234 AB, PB 5678 KH, CA 9012 MT"_s, QString(), 60.0)}), u"truck-1"_s,
            100, 20, 120},
        {"the rest without a line is shared by the revenue of the document's work orders (3:1)",
            document(1000, 200, {line(800, u"Legs"_s, u"other-2"_s)}, {u"mine"_s, u"other"_s}), u"truck-1"_s,
            150, 30, 180},
        {"a line naming the plate without a work order counts in proportion",
            document(400, 80, {line(100, u"Parking CB 1234 AB"_s), line(300, u"Leg"_s, u"other"_s)}), u"truck-1"_s,
            100, 20, 120},
        {"never more than the document",
            document(100, 20, {line(150, u"Leg"_s, u"mine"_s), line(-50, u"Discount"_s, u"other"_s)}), u"truck-1"_s,
            100, 20, 120},
        {"an unknown work order counts nowhere", document(100, 20, {line(100, u"Leg"_s, u"gone"_s)}), u"truck-1"_s, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The plate is passed in every case, also in the one without a truck, which shows that a
        // missing truck id gives the whole document even when a plate is present.
        const VehicleScopedAmounts amounts = runTask(computeDocumentAmountsInScope(u"EUR"_s, c.document, tableLookup(),
            revenueOf, c.truck, std::optional<QString>(u"CB 1234 AB"_s)));
        // The parts come from divisions, so they are compared with a tolerance; c.what tells which
        // case failed.
        EXPECT_NEAR(amounts.net, c.net, 1e-9) << c.what;
        EXPECT_NEAR(amounts.vat, c.vat, 1e-9) << c.what;
        EXPECT_NEAR(amounts.gross, c.gross, 1e-9) << c.what;
    }
}

TEST(VehicleScopeAllocation, LineByLineGivesTheGrossPerLineTypeInTheReportingCurrency)
{
    FinanceAnalyticsDocument d = document(0, 0, {line(100, u"Diesel"_s, u"mine"_s), line(50, u"Leg"_s, u"mine"_s)});
    // Only the first line gets a type. The second stays untyped on purpose, so that its category
    // has to come from the document's direction, set on the next line.
    d.items[0].itemType = u"Fuel"_s;
    d.paymentType = PaymentType::credit;
    d.currency = u"BGN"_s;
    d.subtotal = 150;
    d.tax = 30;
    d.total = 200; // does not add up: read line by line
    // No plate is given, so both lines reach the truck through the truck id of their work order
    // alone.
    const VehicleScopedAmounts amounts =
        runTask(computeDocumentAmountsInScope(u"EUR"_s, d, tableLookup(), revenueOf, u"truck-1"_s, std::nullopt));
    // The expected values use the same conversion as the code under test, so the test does not
    // depend on what the rate is.
    const double rate = convertCurrency(u"BGN", u"EUR", 1.0);
    // The 20 beyond net + VAT is spread over the lines by their net (2:1), not lost.
    EXPECT_NEAR(amounts.byCategory.value(u"Fuel"_s), (120 + 20.0 * 2 / 3) * rate, 1e-9);
    EXPECT_NEAR(amounts.byCategory.value(u"Expense"_s), (60 + 20.0 / 3) * rate, 1e-9) << "an untyped supplier line is an expense";
    EXPECT_NEAR(amounts.gross, 200 * rate, 1e-9);
    // The extra 20 goes into the gross only; the net stays the 150 of the lines.
    EXPECT_NEAR(amounts.net, 150 * rate, 1e-9);
}

TEST(VehicleScopeAllocation, TheLookupFetchesTheDocumentsOrdersOnceAndRemembersTheMissing)
{
    QList<QList<QString>> batches;
    QList<QString> singles;
    // Both fetchers record into locals by reference, so batches and singles have to outlive the
    // lookup, which calls the second fetcher long after it was built.
    const auto many = [&](QList<QString> ids) -> QCoro::Task<QList<Trip>> {
        batches.append(ids);
        QList<Trip> found;
        for (const QString& id : ids)
            if (trips().contains(id))
                found.append(trips().value(id));
        // A missing id is simply absent from the answer, so the lookup itself must work out that
        // gone was asked for and not found.
        co_return found;
    };
    const auto one = [&](QString id) -> QCoro::Task<std::optional<Trip>> {
        singles.append(id);
        co_return trips().contains(id) ? std::optional<Trip>(trips().value(id)) : std::nullopt;
    };
    // An entry holding nullopt means asked and not found; no entry means never asked. Only the
    // second may lead to a fetch.
    auto known = std::make_shared<QHash<QString, std::optional<Trip>>>();
    const QList<FinanceAnalyticsDocument> documents{
        document(100, 20, {line(100, u"Leg"_s, u" mine "_s), line(1, u"x"_s, u"gone"_s)}, {u"other"_s, u"mine"_s})};
    const ScopeTripLookup lookup = runTask(buildTripLookup(known, documents, many, one));
    // One batch for the whole list, linked orders first and then those of the lines. The padded "
    // mine " is trimmed and then recognised as the linked mine, so that id is asked for once.
    EXPECT_EQ(batches, (QList<QList<QString>>{{u"other"_s, u"mine"_s, u"gone"_s}}));
    EXPECT_EQ(runTask(lookup(u"mine"_s))->truckId, u"truck-1"_s);
    EXPECT_FALSE(runTask(lookup(u"gone"_s)).has_value());
    EXPECT_TRUE(singles.isEmpty()) << "the batch's answers, the missing ones too, are kept";
    // other-2 is named by no document, so it was not in the batch and has to go through the single
    // fetch.
    EXPECT_EQ(runTask(lookup(u"other-2"_s))->truckId, u"truck-3"_s);
    // Asked a second time so that a lookup that forgot the answer would leave two entries in
    // singles.
    runTask(lookup(u"other-2"_s));
    EXPECT_EQ(singles, QList<QString>{u"other-2"_s}) << "an id asked later is fetched once";
    EXPECT_TRUE(known->contains(u"other-2"_s)) << "the caller's map is shared";
}

// The report's source: the reporting currency it was given, and its lookup and allocation.
// The report's source over the table's work orders, read in one batch; none is read alone.
std::unique_ptr<VehicleReportSource> tableSource()
{
    const auto many = [](QList<QString> ids) -> QCoro::Task<QList<Trip>> {
        QList<Trip> found;
        for (const QString& id : ids)
            if (trips().contains(id))
                found.append(trips().value(id));
        co_return found;
    };
    // An order the batch did not bring would turn up as missing, so a test on this source fails if
    // the lookup relies on single reads.
    const auto none = [](QString) -> QCoro::Task<std::optional<Trip>> { co_return std::nullopt; };
    return makeVehicleReportSource(u"EUR"_s, many, none, revenueOf);
}

TEST(VehicleScopeAllocation, TheReportSourceAllocatesThroughItsLookup)
{
    std::unique_ptr<VehicleReportSource> source = tableSource();
    FinanceAnalyticsDocument d = document(300, 60, {line(200, u"Leg one"_s, u"mine"_s), line(100, u"Leg two"_s, u"other"_s)});
    // The rows are selected by issue date and document() does not set one, so the day must lie
    // inside the range asked for.
    d.issueDate = *Instant::parseIso(u"2026-03-10"_s);
    const QList<VehicleReportRow> rows = runTask(buildVehicleReportRows(*source, {d},
        *Instant::parseIso(u"2026-03-01"_s), *Instant::parseIso(u"2026-03-31"_s), u"truck-1"_s, u"CB 1234 AB"_s));
    // Stops the test here if the row is missing, as the lines below index into the list.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NEAR(rows[0].net, 200, 1e-9);
    EXPECT_NEAR(rows[0].gross, 240, 1e-9);
    // The whole document, 300 + 60, beside the truck's 200 + 40 above.
    EXPECT_NEAR(rows[0].documentGross, 360, 1e-9);
    EXPECT_EQ(rows[0].currency, u"EUR"_s);
}

TEST(VehicleScopeAllocation, TheReportSourceAllocatesOnlyTheDocumentsTiedToTheVehicle)
{
    std::unique_ptr<VehicleReportSource> source = tableSource();
    // Takes the document by value and returns the renamed copy, because document() gives all of
    // them the same id.
    const auto named = [](const char* id, FinanceAnalyticsDocument d) {
        d.id = QString::fromLatin1(id);
        return d;
    };
    const QList<FinanceAnalyticsDocument> documents{
        named("on-its-order", document(100, 20, {line(100, u"Leg"_s, u"mine"_s)})),
        named("elsewhere", document(100, 20, {line(100, u"Leg"_s, u"other"_s)})),
        named("by-line-plate", document(100, 20, {line(100, u"Diesel CB 1234 AB"_s)})),
        named("by-order-plate", document(100, 20, {line(100, u"Leg"_s)}, {u"mine-by-plate"_s})),
        named("unknown-order", document(100, 20, {line(100, u"Leg"_s, u"gone"_s)})),
    };
    // The lookup is built once for the full list and then passed to each candidates call below.
    const VehicleReportSource::TripLookup lookup = runTask(source->tripLookup(documents));
    QList<QString> kept;
    for (const FinanceAnalyticsDocument& d : source->candidates(lookup, documents, u"truck-1"_s, u"CB1234AB"_s))
        kept.append(d.id);
    // One document is kept for each kind of tie: the order of a line, a plate in a line's text,
    // and the plate of a linked order. The plate is asked for without spaces and still matches the
    // text "CB 1234 AB".
    EXPECT_EQ(kept, (QList<QString>{u"on-its-order"_s, u"by-line-plate"_s, u"by-order-plate"_s}));
    kept.clear();
    for (const FinanceAnalyticsDocument& d : source->candidates(lookup, documents, u"truck-1"_s, std::nullopt))
        kept.append(d.id);
    // mine-by-plate has no truck id, so its document falls out together with the one whose line
    // only names the plate.
    EXPECT_EQ(kept, (QList<QString>{u"on-its-order"_s})) << "without a plate only the truck's own orders";
    EXPECT_EQ(source->candidates(lookup, documents, QString(), std::nullopt).size(), documents.size())
        << "without a truck every document is whole";
    // Another list than the one the index was built for (a part of the period, in another order)
    // keeps its own order and only its own documents.
    const QList<FinanceAnalyticsDocument> part{documents[3], documents[1], documents[0]};
    kept.clear();
    for (const FinanceAnalyticsDocument& d : source->candidates(lookup, part, u"truck-1"_s, u"CB1234AB"_s))
        kept.append(d.id);
    // elsewhere is dropped as not the truck's, and by-line-plate does not appear although it is a
    // candidate of the full list.
    EXPECT_EQ(kept, (QList<QString>{u"by-order-plate"_s, u"on-its-order"_s}));
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// Sets the two fields that decide where an amount counts: debit is revenue, credit is expense, and
// a credit note reduces the side it is on.
FinanceAnalyticsDocument kindOf(FinanceAnalyticsDocument d, PaymentType direction, FinancialDocumentType kind = FinancialDocumentType::invoice)
{
    d.paymentType = direction;
    d.kind = kind;
    return d;
}

TEST(TruckFinance, EachDocumentGoesToTheTrucksItsLinesOrItsWorkOrdersName)
{
    struct Case {
        const char* name;
        FinanceAnalyticsDocument document;
        QHash<QString, double> expected;
    };
    // The expected amounts are gross and keyed by the plate without spaces. The fourth case
    // traced: the line covers 100 of 150 net, so 120 of the 180 gross, and its two plates get 60
    // each; the 60 left go to mine, the document's work order. The first two cases differ only in
    // the first line's own tax: without it the linked orders share the 120 evenly, with it the
    // lines are read one by one, name no truck and end in "Unassigned".
    const QList<Case> cases{
        {"lines naming nothing: the linked work orders' plates share it",
            document(100, 20, {line(50, u"Freight"_s), line(50, u"Freight"_s)}, {u"other"_s, u"other-2"_s}),
            {{u"PB5678KH"_s, 60}, {u"CA9012MT"_s, 60}}},
        {"a line with its own tax: line by line, to \"Unassigned\"",
            document(100, 20, {line(50, u"Freight"_s, {}, 10), line(50, u"Freight"_s)}, {u"other"_s, u"other-2"_s}),
            {{u"Unassigned"_s, 120}}},
        {"a line's work order, then the plate its text names",
            document(100, 20, {line(50, u"Freight"_s, u"mine"_s), line(50, u"Diesel PB5678KH"_s)}),
            {{u"CB1234AB"_s, 60}, {u"PB5678KH"_s, 60}}},
        {"two plates in a line share it evenly; the rest goes to the document's work order",
            document(150, 30, {line(100, u"Tolls CA9012MT PB5678KH"_s)}, {u"mine"_s}),
            {{u"CA9012MT"_s, 60}, {u"PB5678KH"_s, 60}, {u"CB1234AB"_s, 60}}},
        {"nothing named anywhere", document(100, 20, {}), {{u"Unassigned"_s, 120}}},
    };
    for (const Case& c : cases) {
        const QHash<QString, double> shares = runTask(allocateDocumentToTrucks(c.document, u"EUR"_s, tableLookup()));
        // The loop below visits the expected keys only, so an extra truck in the result would show
        // up just here.
        EXPECT_EQ(shares.keys().size(), c.expected.size()) << c.name;
        for (auto it = c.expected.constBegin(); it != c.expected.constEnd(); ++it)
            EXPECT_NEAR(shares.value(it.key()), it.value(), 1e-9) << c.name << " " << it.key().toStdString();
    }
}

TEST(TruckFinance, TheFleetsTrucksAreRankedByProfitAndCreditNotesCountAgainst)
{
    const QList<FinanceAnalyticsDocument> documents{
        kindOf(document(100, 20, {line(100, u"Freight"_s, u"mine"_s)}), PaymentType::debit),
        kindOf(document(50, 10, {line(50, u"Diesel"_s, u"mine"_s)}), PaymentType::credit),
        kindOf(document(10, 2, {line(10, u"Refund"_s, u"mine"_s)}), PaymentType::debit, FinancialDocumentType::creditNote),
        // Equal revenue and expenses keep the truck in the list with a profit of 0.
        kindOf(document(100, 0, {line(100, u"Freight"_s, u"other"_s)}), PaymentType::debit),
        kindOf(document(100, 0, {line(100, u"Repair"_s, u"other"_s)}), PaymentType::credit),
        // Not the fleet's, or no truck at all: left out while the fleet has plates.
        kindOf(document(100, 0, {line(100, u"Freight"_s, u"other-2"_s)}), PaymentType::debit),
        kindOf(document(100, 0, {line(100, u"Office"_s)}), PaymentType::credit),
    };
    // For CB1234AB: 120 from the freight less 12 for the credit note is 108, and with expenses of
    // 60 the profit is 48, which ranks it before PB5678KH with 0.
    const QList<TruckFinance> fleet = runTask(
        truckFinanceOf(documents, u"EUR"_s, tableLookup(), {u"CB1234AB"_s, u"PB5678KH"_s}));
    ASSERT_EQ(fleet.size(), 2);
    EXPECT_EQ(fleet[0].vehicleKey, u"CB1234AB"_s);
    EXPECT_NEAR(fleet[0].revenue, 120 - 12, 1e-9);
    EXPECT_NEAR(fleet[0].expenses, 60, 1e-9);
    EXPECT_EQ(fleet[1], (TruckFinance{u"PB5678KH"_s, 100, 100}));

    // Without a fleet every key counts, "Unassigned" too.
    const QList<TruckFinance> all = runTask(truckFinanceOf(documents, u"EUR"_s, tableLookup(), {}));
    ASSERT_EQ(all.size(), 4);
    // The profits run 100 for CA9012MT, 48 for CB1234AB, 0 for PB5678KH and -100 for "Unassigned",
    // which therefore comes last.
    EXPECT_EQ(all[0].vehicleKey, u"CA9012MT"_s);
    EXPECT_EQ(all.last(), (TruckFinance{u"Unassigned"_s, 0, 100}));

    // One truck's shares: its label, or nothing when both sums are 0.
    VehicleReportRow income{kindOf(document(100, 20, {}), PaymentType::debit), 100, 20, 120, u"EUR"_s, 120, {}};
    VehicleReportRow expense{kindOf(document(100, 20, {}), PaymentType::credit), 25, 5, 30, u"EUR"_s, 120, {}};
    // The expense counts with the truck's share of 30, not with its document's 120.
    EXPECT_EQ(truckFinanceOfShares({income, expense}, u"CB 1234 AB"_s), (QList<TruckFinance>{{u"CB 1234 AB"_s, 120, 30}}));
    EXPECT_TRUE(truckFinanceOfShares({}, u"truck-1"_s).isEmpty());
}

TEST(TruckFinance, TheFiguresOfManyDocumentsAreSummedOnAWorkerWithTheirWorkOrdersTakenOutFirst)
{
    QList<FinanceAnalyticsDocument> documents;
    // Each round adds five documents, 600 in all: revenue, expense by plate, a document shared by
    // a known and an unknown order, a credit note and one that names no truck.
    for (int i = 0; i < 120; ++i) {
        documents.append(kindOf(document(100, 20, {line(100, u"Freight"_s, u"mine"_s)}), PaymentType::debit));
        documents.append(kindOf(document(50, 10, {line(50, u"Diesel PB5678KH"_s)}), PaymentType::credit));
        documents.append(kindOf(document(100, 20, {line(50, u"Freight"_s), line(50, u"Freight"_s)}, {u"other"_s, u"gone"_s}),
            PaymentType::debit));
        documents.append(kindOf(document(10, 2, {line(10, u"Refund"_s, u"mine-by-plate"_s)}), PaymentType::debit,
            FinancialDocumentType::creditNote));
        documents.append(kindOf(document(100, 0, {line(100, u"Office"_s)}), PaymentType::credit));
    }
    // If the threshold ever grows past these 600 documents, the test stops here with a clear
    // reason instead of failing on the thread check below.
    ASSERT_GE(documents.size(), kFigureWorkInline);
    // Each id is listed once, in the order it is first met, although the documents repeat them 120
    // times.
    EXPECT_EQ(tripIdsNamedBy(documents), (QList<QString>{u"mine"_s, u"other"_s, u"gone"_s, u"mine-by-plate"_s}));
    auto known = std::make_shared<QHash<QString, std::optional<Trip>>>();
    const ScopeTripLookup lookup = tableLookup();
    // gone is stored as nullopt, the same answer the awaited lookup gives, so both ways of
    // computing start from equal knowledge.
    for (const QString& id : tripIdsNamedBy(documents))
        known->insert(id, runTask(lookup(id)));
    const QList<TruckFinance> awaited = runTask(truckFinanceOf(documents, u"EUR"_s, tableLookup(), {}));
    // CB1234AB, PB5678KH and "Unassigned": mine and mine-by-plate have the same plate once spaces
    // are gone, so the credit notes count against the same truck as the freight.
    ASSERT_EQ(awaited.size(), 3);
    for (const QSet<QString>& fleet : {QSet<QString>{}, QSet<QString>{u"CB1234AB"_s}}) {
        QThread* ranOn = nullptr;
        // The work runs on another thread, so it gets the documents, the trips and the fleet by
        // value. Only ranOn is a reference; it is read after runTask has returned the result, when
        // the worker has finished writing it.
        const QList<TruckFinance> computed = runTask(computeFigureInBackground(documents.size(),
            [&ranOn, documents, trips = KnownTrips(known), fleet] {
                ranOn = QThread::currentThread();
                return truckFinanceOfKnownTrips(documents, u"EUR"_s, trips, fleet);
            }));
        EXPECT_NE(ranOn, QThread::currentThread());
        EXPECT_EQ(computed, fleet.isEmpty() ? awaited : runTask(truckFinanceOf(documents, u"EUR"_s, tableLookup(), fleet)));
    }
    // Without its work orders at hand a line falls back to the plates it names.
    EXPECT_EQ(truckFinanceOfKnownTrips(documents, u"EUR"_s, nullptr, {}), runTask(truckFinanceOf(documents, u"EUR"_s, nullptr, {})));
}

} // namespace
} // namespace quorvane
