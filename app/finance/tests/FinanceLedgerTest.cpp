// The finance ledger of a period: documents by direction with a credit note negative and nothing
// for a truck that has no share, expense records in the reporting currency with their parties,
// the work orders loaded in the period with their invoicing state, the split of an expense
// document over the fleet's trucks, and the order, newest first. And the invoicing coverage of
// the period's work orders: invoiced and not, and the not invoiced ones by age.

#include "core/shell/CommonTexts.h"
#include "domain/tests/catalogue/TripStops.h"
#include "finance/api/FinanceLedger.h"
#include "finance/api/InvoicingCoverage.h"
#include "testing/RunTask.h"
#include "work_orders/api/TripRevenue.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::runTask;

// The parse result is dereferenced unchecked, so every literal passed here has to parse. A
// trailing Z names a UTC instant, which the ageing test below needs for its clock.
Instant ledgerTime(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// Ends in the last second of 31 March: a document of 31 March at 09:00 is inside, an order loaded
// on 1 April at 08:00 is not.
const DateTimeRange kLedgerMarch{ledgerTime("2025-03-01T00:00:00"), ledgerTime("2025-03-31T23:59:59")};

// The id is also what invoice lines and expenses name in their trip id and what the ledger's key
// is made of: id "a" becomes entry "order-a".
Trip ledgerOrder(const char* id, const char* truck, const char* plate, std::optional<const char*> loading, double price = 0,
    const char* status = "active")
{
    Trip trip;
    trip.id = QString::fromLatin1(id);
    trip.tripNumber = u"WO-"_s + trip.id;
    trip.truckId = QString::fromLatin1(truck);
    trip.truckPlateNumber = QString::fromLatin1(plate);
    trip.status = QString::fromLatin1(status);
    trip.clientPrice = price;
    // With nullopt the order gets no activities at all, which stands for an order nobody has
    // planned a loading for.
    if (loading)
        trip.activities = {testing::tripStop(TripActivityType::loading, {}, ledgerTime(*loading))};
    return trip;
}

// Quantity 1 makes the unit price the line's net. Without a trip, only the description can tie the
// line to a truck, by a plate written in it.
InvoiceLineItem ledgerLine(double net, const char* trip = nullptr, const char* description = "Freight")
{
    InvoiceLineItem line;
    line.description = QString::fromLatin1(description);
    line.quantity = 1;
    line.unitPrice = net;
    if (trip)
        line.tripId = QString::fromLatin1(trip);
    return line;
}

// The total equals the subtotal, so the amounts expected below are plain sums of the lines, with
// no tax in them.
FinanceAnalyticsDocument ledgerDocument(const char* id, FinancialDocumentType kind, PaymentType direction, QList<InvoiceLineItem> lines,
    const char* issued = "2025-03-10T09:00:00")
{
    FinanceAnalyticsDocument d;
    d.id = QString::fromLatin1(id);
    d.number = u"N-"_s + d.id;
    d.kind = kind;
    d.paymentType = direction;
    d.status = u"sent"_s;
    d.clientName = u"Party "_s + d.id;
    d.currency = u"EUR"_s;
    d.issueDate = ledgerTime(issued);
    d.items = std::move(lines);
    // Summed from the document's own items, since `lines` has been moved from by now. Lines of 600
    // and 400 give 1000.
    for (const InvoiceLineItem& line : d.items)
        d.subtotal += line.netAmount();
    d.total = d.subtotal;
    return d;
}

// The returned function shares ownership of the table, so it keeps working after this helper
// returns. Of two orders with the same id the later one wins.
ScopeTripLookup ledgerLookup(QList<Trip> trips)
{
    auto known = std::make_shared<QHash<QString, std::optional<Trip>>>();
    for (const Trip& trip : trips)
        known->insert(trip.id, trip);
    // Ids are trimmed before the search, and an unknown id gives nullopt, the hash's default
    // value, not an error.
    return [known](QString id) -> QCoro::Task<std::optional<Trip>> { co_return known->value(id.trimmed()); };
}

// The real revenue calculation, not a stub: the revenues expected below follow from each order's
// client price.
const ScopeTripRevenue kLedgerRevenue = [](const Trip& trip, QStringView currency) { return tripRevenueInCurrency(trip, currency); };

// The pointer reaches into the ledger's own list, so it holds only while that ledger lives
// unchanged. It is null when no entry has the key.
const FinanceLedgerEntry* ledgerEntry(const FinanceLedger& ledger, const QString& key)
{
    for (const FinanceLedgerEntry& e : ledger.entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

TEST(FinanceLedger, TheCompanysEntriesOfThePeriod)
{
    // Only "a" and "b" count. Each of the other three breaks one condition (status, loading stop,
    // period) and has a price of 500, so letting one in would also show in the revenue of 400.
    const QList<Trip> orders{
        ledgerOrder("a", "t1", "CB 1000 AA", "2025-03-05T08:00:00", 300),
        ledgerOrder("b", "t2", "PB 2000 BB", "2025-03-20T08:00:00", 100),
        ledgerOrder("cancelled", "t1", "CB 1000 AA", "2025-03-06T08:00:00", 500, "cancelled"),
        ledgerOrder("no-loading", "t1", "CB 1000 AA", std::nullopt, 500),
        ledgerOrder("april", "t1", "CB 1000 AA", "2025-04-01T08:00:00", 500),
    };
    FinanceLedgerSources sources;
    sources.currency = u"EUR"_s;
    sources.documents = {
        ledgerDocument("inv", FinancialDocumentType::invoice, PaymentType::debit, {ledgerLine(1000, "a")}),
        ledgerDocument("cn", FinancialDocumentType::creditNote, PaymentType::credit, {ledgerLine(120)}, "2025-03-12T09:00:00"),
        ledgerDocument("buy", FinancialDocumentType::invoice, PaymentType::credit, {ledgerLine(80)}, "2025-03-31T09:00:00"),
        ledgerDocument("next", FinancialDocumentType::invoice, PaymentType::debit, {ledgerLine(80)}, "2025-04-01T09:00:00"),
    };
    // Index 1 is the credit note, so the order of the list above matters. Its own direction is
    // credit; the direction of the invoice it corrects is debit, and the expected revenue of -120
    // rests on that.
    sources.documents[1].sourcePaymentType = PaymentType::debit;
    Expense usd{};
    usd.id = u"e1"_s;
    usd.description = u"Parking"_s;
    usd.amount = 110;
    usd.currency = u"USD"_s;
    usd.expenseDate = ledgerTime("2025-03-15T00:00:00");
    // Copied to keep the date of 15 March. The missing id tests the fallback key, and the vendor
    // name of spaces alone has to count as no name, giving the party "Expense".
    Expense unnamed = usd;
    unnamed.id.reset();
    unnamed.vendorName = u"  "_s;
    unnamed.currency = u"EUR"_s;
    unnamed.amount = 40;
    sources.expenses = {usd, unnamed};
    sources.workOrders = orders;
    const FinanceLedger ledger = runTask(buildFinanceLedger(sources, kLedgerMarch, commonTexts::allTrucks.english(), std::nullopt,
        std::nullopt, ledgerLookup(orders), kLedgerRevenue));

    struct Row {
        QString key;
        TruckFinanceEntryType kind;
        double gross;
        QString party;
        std::optional<QString> status;
    };
    // The number in "expense-4" counts three documents (the April one is left out) and the expense
    // e1. Order "a" is invoiced because a line of "inv" names it; no document names "b".
    const QList<Row> rows{
        {u"invoice-inv"_s, TruckFinanceEntryType::revenue, 1000, u"Party inv"_s, std::nullopt},
        // A credit note on an income invoice is revenue, negative.
        {u"creditNote-cn"_s, TruckFinanceEntryType::revenue, -120, u"Party cn"_s, std::nullopt},
        {u"invoice-buy"_s, TruckFinanceEntryType::financeExpense, 80, u"Party buy"_s, std::nullopt},
        // 110 USD at the fixed rate of 1.1.
        {u"expense-e1"_s, TruckFinanceEntryType::operatingExpense, 100, u"Expense"_s, std::nullopt},
        // Without an id: the number of entries before it.
        {u"expense-4"_s, TruckFinanceEntryType::operatingExpense, 40, u"Expense"_s, std::nullopt},
        {u"order-a"_s, TruckFinanceEntryType::orderRevenue, 300, u"Work order"_s, u"Invoiced"_s},
        {u"order-b"_s, TruckFinanceEntryType::orderRevenue, 100, u"Work order"_s, u"Uninvoiced"_s},
    };
    // The equal count together with a match for each distinct key proves that no unexpected entry
    // is there. It would miss one if two rows shared a key.
    ASSERT_EQ(ledger.entries.size(), rows.size());
    for (const Row& row : rows) {
        const FinanceLedgerEntry* e = ledgerEntry(ledger, row.key);
        ASSERT_NE(e, nullptr) << row.key.toStdString();
        EXPECT_EQ(e->kind, row.kind) << row.key.toStdString();
        EXPECT_NEAR(e->gross, row.gross, 1e-9) << row.key.toStdString();
        EXPECT_EQ(e->party, row.party) << row.key.toStdString();
        EXPECT_EQ(e->invoiceStatus, row.status) << row.key.toStdString();
        EXPECT_TRUE(e->truckAllocation.isEmpty()) << "no fleet plates, no split";
    }
    EXPECT_DOUBLE_EQ(ledger.workOrderRevenue, 400);
    // Only a step to a later date fails. Equal dates pass, as the two expenses of 15 March need.
    for (qsizetype i = 1; i < ledger.entries.size(); ++i)
        EXPECT_FALSE(ledger.entries[i - 1].date < ledger.entries[i].date) << "newest first";
    EXPECT_EQ(ledger.entries.front().key, u"invoice-buy"_s);
    EXPECT_EQ(ledgerEntry(ledger, u"order-a"_s)->truckLabel, u"CB 1000 AA"_s);
    // The invoice's only line belongs to an order of CB 1000 AA, yet in the company's ledger the
    // document carries the label passed in, not that plate.
    EXPECT_EQ(ledgerEntry(ledger, u"invoice-inv"_s)->truckLabel, u"All Trucks"_s);

    // The sources are filled by position, so a change in the order of their fields has to be
    // followed here.
    const FinanceLedger empty = runTask(buildFinanceLedger(FinanceLedgerSources{u"EUR"_s, {}, std::nullopt, {}, {}, {}}, kLedgerMarch,
        commonTexts::allTrucks.english(), std::nullopt, std::nullopt, ledgerLookup({}), kLedgerRevenue));
    EXPECT_EQ(empty, FinanceLedger{});
}

// An expense can reach the truck through its order or by naming the truck itself, and a document
// counts only with the truck's lines: 600 of the 1000 of "mine", nothing of "theirs".
TEST(FinanceLedger, OneTrucksLedgerKeepsWhatFallsToIt)
{
    const QList<Trip> orders{
        ledgerOrder("a", "t1", "CB 1000 AA", "2025-03-05T08:00:00", 300),
        ledgerOrder("b", "t2", "PB 2000 BB", "2025-03-20T08:00:00", 100),
    };
    FinanceLedgerSources sources;
    sources.currency = u"EUR"_s;
    sources.documents = {
        ledgerDocument("mine", FinancialDocumentType::invoice, PaymentType::debit, {ledgerLine(600, "a"), ledgerLine(400, "b")}),
        ledgerDocument("theirs", FinancialDocumentType::invoice, PaymentType::debit, {ledgerLine(100, "b")}),
    };
    Expense onOrder{};
    onOrder.id = u"on-order"_s;
    onOrder.amount = 10;
    onOrder.currency = u"EUR"_s;
    onOrder.tripId = u"a"_s;
    onOrder.expenseDate = ledgerTime("2025-03-05T00:00:00");
    Expense onTruck = onOrder;
    onTruck.id = u"on-truck"_s;
    // Without the order, the truck id alone ties this expense to the truck.
    onTruck.tripId.reset();
    onTruck.truckId = u"t1"_s;
    // Copied from the expense on the order, not the one on the truck, so it has no truck id and
    // its order "b" alone decides that it is left out.
    Expense elsewhere = onOrder;
    elsewhere.id = u"elsewhere"_s;
    elsewhere.tripId = u"b"_s;
    sources.expenses = {onOrder, onTruck, elsewhere};
    sources.workOrders = orders;
    const FinanceLedger ledger = runTask(buildFinanceLedger(sources, kLedgerMarch, u"CB 1000 AA"_s, u"t1"_s, u"CB 1000 AA"_s,
        ledgerLookup(orders), kLedgerRevenue));
    QList<QString> keys;
    for (const FinanceLedgerEntry& e : ledger.entries)
        keys.append(e.key);
    // Sorted because this test is about which entries stay; the expected keys below are in
    // alphabetical order for the same reason.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QList<QString>{u"expense-on-order"_s, u"expense-on-truck"_s, u"invoice-mine"_s, u"order-a"_s}));
    EXPECT_NEAR(ledgerEntry(ledger, u"invoice-mine"_s)->gross, 600, 1e-9);
    EXPECT_EQ(ledger.truckId, std::optional<QString>(u"t1"_s));
    EXPECT_DOUBLE_EQ(ledger.workOrderRevenue, 300);
}

TEST(FinanceLedger, AnExpenseDocumentIsSplitOverTheFleetsTrucks)
{
    // These orders reach the builder through the lookup alone and are not among its work orders,
    // so the document stays the only entry.
    const QList<Trip> orders{
        ledgerOrder("a", "t1", "CB 1000 AA", std::nullopt),
        ledgerOrder("b", "t2", "PB 2000 BB", std::nullopt),
    };
    struct Case {
        const char* name;
        QList<InvoiceLineItem> lines;
        QMap<QString, double> split;
    };
    // In the second case the trucks' 130 exceeds the document's 100. No truck then gets a share,
    // and the whole 100 is expected under the empty key.
    const QList<Case> cases{
        // The fleet's trucks take 70 of the 100; the rest is no truck's.
        {"70 of 100", {ledgerLine(70, "a"), ledgerLine(30, nullptr, "Office")}, {{u"CB1000AA"_s, 70}, {QString(), 30}}},
        // A line naming both plates counts whole for each: the trucks take 100 and 30 of 100.
        {"130 of 100", {ledgerLine(70, "a"), ledgerLine(30, nullptr, "Tolls CB 1000 AA PB 2000 BB")}, {{QString(), 100}}},
    };
    for (const Case& c : cases) {
        FinanceLedgerSources sources;
        sources.currency = u"EUR"_s;
        sources.documents = {ledgerDocument("buy", FinancialDocumentType::invoice, PaymentType::credit, c.lines)};
        // The split depends on these plates: the first test gives none and expects no allocation.
        // They are written with spaces, while the split's keys have none.
        sources.fleetPlates = {{u"t1"_s, u"CB 1000 AA"_s}, {u"t2"_s, u"PB 2000 BB"_s}};
        const FinanceLedger ledger = runTask(buildFinanceLedger(sources, kLedgerMarch, commonTexts::allTrucks.english(), std::nullopt,
            std::nullopt, ledgerLookup(orders), kLedgerRevenue));
        ASSERT_EQ(ledger.entries.size(), 1) << c.name;
        const QMap<QString, double>& split = ledger.entries[0].truckAllocation;
        // The loop below visits only the expected keys, so an extra key in the result would go
        // unnoticed without this. A map lists its keys sorted, which makes the two lists
        // comparable.
        ASSERT_EQ(split.keys(), c.split.keys()) << c.name;
        for (auto it = c.split.cbegin(); it != c.split.cend(); ++it)
            EXPECT_NEAR(split.value(it.key()), it.value(), 1e-9) << c.name << " " << it.key().toStdString();
    }
}

TEST(InvoicingCoverage, InvoicedAndNotAndTheAgesOfWhatIsNot)
{
    // Seen at 12:00 UTC (14:00 in Sofia) on 20 March; every order has a revenue of 100.
    const Instant now = ledgerTime("2025-03-20T12:00:00Z");
    // The quarter ends after `now`, so an order loading on 25 March is inside it and gets a
    // negative age.
    const DateTimeRange quarter{ledgerTime("2025-01-01T00:00:00"), ledgerTime("2025-03-31T23:59:59")};
    struct Case {
        const char* id;
        std::optional<const char*> loading;
        std::optional<int> age; // none: not aged
    };
    // The ages sit on both sides of each bucket's edge: 7 and 8, 30 and 31, 60 and 61. Each row
    // needs an age, as the check below dereferences it.
    const QList<Case> cases{
        {"today", "2025-03-20T14:00:00", 0},
        {"seven-days", "2025-03-13T14:00:00", 7},
        {"eight-days-two-hours", "2025-03-12T12:00:00", 8},
        {"thirty", "2025-02-18T14:00:00", 30},
        {"thirty-one", "2025-02-17T14:00:00", 31},
        {"sixty", "2025-01-19T14:00:00", 60},
        {"sixty-one", "2025-01-18T14:00:00", 61},
        {"ahead", "2025-03-25T14:00:00", -5},
    };
    QList<Trip> orders;
    for (const Case& c : cases)
        orders.append(ledgerOrder(c.id, "t1", "CB 1000 AA", c.loading, 100));
    orders.append(ledgerOrder("cancelled", "t1", "CB 1000 AA", "2025-03-19T14:00:00", 100, "cancelled"));
    orders.append(ledgerOrder("no-revenue", "t1", "CB 1000 AA", "2025-03-19T14:00:00", 0));
    orders.append(ledgerOrder("invoiced", "t1", "CB 1000 AA", "2025-03-19T14:00:00", 100));
    orders.append(ledgerOrder("not-in-fleet", "t9", "X 1 X", "2025-03-19T14:00:00", 100));
    orders.append(ledgerOrder("last-year", "t1", "CB 1000 AA", "2024-12-31T14:00:00", 100));
    // Having no loading stop, this order is left out of the summary but still aged: from 1 March
    // 10:00 to 20 March 12:00 UTC is 19 full days.
    Trip createdOnly = ledgerOrder("created-only", "t1", "CB 1000 AA", std::nullopt, 100);
    createdOnly.createdAt = ledgerTime("2025-03-01T10:00:00Z");
    orders.append(createdOnly);
    const QSet<QString> invoiced{u"invoiced"_s};

    // The nine not invoiced are the eight cases and "not-in-fleet". The cancelled order, the one
    // without revenue, last year's and "created-only" are in neither count.
    const TripInvoicingSummary summary =
        summarizeTripInvoicing(orders, invoiced, quarter, std::nullopt, u"EUR"_s, kLedgerRevenue);
    // A loading stop is needed; the fleet does not matter.
    EXPECT_EQ(summary, (TripInvoicingSummary{1, 9, 100, 900}));
    EXPECT_EQ(summarizeTripInvoicing(orders, invoiced, quarter, u"t9"_s, u"EUR"_s, kLedgerRevenue),
        (TripInvoicingSummary{0, 1, 0, 100}));

    // Nine orders again, but not the same nine: the fleet of t1 drops "not-in-fleet", and
    // "created-only" comes in.
    const UninvoicedTripAging aging =
        ageUninvoicedTrips(orders, invoiced, {u"t1"_s}, quarter, std::nullopt, u"EUR"_s, now, kLedgerRevenue);
    QHash<QString, int> ages;
    for (const UninvoicedTrip& trip : aging.trips)
        ages.insert(trip.tripId, trip.ageDays);
    // -999 is an age no order here has, so a missing order cannot pass for one aged 0 days.
    for (const Case& c : cases)
        EXPECT_EQ(ages.value(QString::fromLatin1(c.id), -999), *c.age) << c.id;
    EXPECT_EQ(ages.value(u"created-only"_s, -999), 19) << "aged from its creation";
    EXPECT_EQ(ages.size(), cases.size() + 1);
    // The first bucket holds the ages 0, 7 and -5, so an order still ahead counts as fresh. The
    // second holds 8, 30 and 19, the third 31 and 60, the last 61.
    const QList<UninvoicedAgingBucket> buckets{{u"0-7"_s, 3, 300}, {u"8-30"_s, 3, 300}, {u"31-60"_s, 2, 200}, {u"60+"_s, 1, 100}};
    EXPECT_EQ(aging.buckets, buckets);
    ASSERT_FALSE(aging.oldestTrips.isEmpty());
    EXPECT_EQ(aging.oldestTrips.front().tripId, u"sixty-one"_s);
    // The list runs from the oldest to the youngest, and with nine orders it still reaches the
    // youngest, the one at -5 days.
    EXPECT_EQ(aging.oldestTrips.back().tripId, u"ahead"_s);

    // With no orders the four buckets are still there, so a reader of the result can rely on their
    // number.
    const UninvoicedTripAging none = ageUninvoicedTrips({}, {}, {}, quarter, std::nullopt, u"EUR"_s, now, kLedgerRevenue);
    EXPECT_EQ(none.buckets.size(), 4);
    EXPECT_TRUE(none.trips.isEmpty());
}

} // namespace
} // namespace quorvane
