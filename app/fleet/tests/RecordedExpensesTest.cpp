// The recorded costs of expense documents: each amount of a supplier invoice or note attributed to
// a truck by vehicle identity, work order, plates or linked work orders, or left unassigned.

#include "fleet/api/RecordedExpenses.h"

#include "testing/RunTask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

// The parse result is dereferenced unchecked, so the text must be a valid ISO instant.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromLatin1(iso));
}

// An empty identity leaves the field as the Truck has it, so such a truck can be found by plate
// but not by identity.
Truck truck(const char* id, const char* plate, const char* identity = "")
{
    Truck t;
    t.id = QString::fromLatin1(id);
    t.plateNumber = QString::fromLatin1(plate);
    if (*identity)
        t.vehicleIdentityId = QString::fromLatin1(identity);
    return t;
}

// With a quantity of 1 the unit price is the line's amount. Empty type and vehicle texts leave
// their fields unset; the description is assigned even when empty.
InvoiceLineItem line(double amount, const char* type = "", const char* vehicle = "", const char* description = "")
{
    InvoiceLineItem item;
    item.quantity = 1;
    item.unitPrice = amount;
    if (*type)
        item.itemType = QString::fromUtf8(type);
    if (*vehicle)
        item.vehicle = QString::fromUtf8(vehicle);
    item.description = QString::fromUtf8(description);
    return item;
}

// The defaults describe a document that counts: incoming, sent, in EUR and issued inside March
// 2025. Tests change one field to make it drop out. The net is given apart from the items, so a
// net above their sum leaves a rest to attribute.
FinanceAnalyticsDocument expense(const char* id, double net, QList<InvoiceLineItem> items,
    FinancialDocumentType kind = FinancialDocumentType::invoice)
{
    FinanceAnalyticsDocument document;
    document.id = QString::fromLatin1(id);
    document.number = u"N-"_s + document.id;
    document.issueDate = at("2025-03-10T10:00:00Z");
    document.paymentType = PaymentType::credit;
    document.status = u"sent"_s;
    document.subtotal = net;
    document.currency = u"EUR"_s;
    document.kind = kind;
    document.items = std::move(items);
    return document;
}

// "key|truck|category|amount" per line, in their order.
QString allocate(QList<FinanceAnalyticsDocument> documents, QHash<QString, Trip> trips = {})
{
    // Trucks c and d share a plate on purpose, which makes that plate ambiguous. Truck a alone has
    // a vehicle identity.
    const QList<Truck> fleet{truck("a", "CA 1234 AB", "vi-a"), truck("b", "CB 1111 AA"), truck("c", "PB 5555 KK"),
        truck("d", "PB 5555 KK")};
    // The captured map sits in the closure, not in the coroutine frame, so the closure has to live
    // until the task is done. runTask returns the finished lines while lookup is still in scope.
    const ScopeTripLookup lookup = [trips](QString id) -> QCoro::Task<std::optional<Trip>> {
        // This id stands for a lookup that fails, as opposed to an unknown id, which yields
        // nullopt.
        if (id == u"broken"_s)
            throw std::runtime_error("work orders unreachable");
        co_return trips.contains(id) ? std::optional(trips.value(id)) : std::nullopt;
    };
    const QList<RecordedExpenseLine> lines = testing::runTask(allocateRecordedExpenses(u"EUR"_s, lookup, std::move(documents),
        QDate(2025, 3, 1), QDate(2025, 3, 31), RecordedExpenseVehicles::of(fleet)));
    QStringList out;
    for (const RecordedExpenseLine& l : lines)
        out << l.sourceKey + u'|' + l.truckId.value_or(u"-"_s) + u'|' + l.category + u'|' + QString::number(l.amount, 'f', 2);
    return out.join(u' ');
}

Trip trip(const char* id, const char* truckId, const char* plate)
{
    Trip t;
    t.id = QString::fromLatin1(id);
    if (*truckId)
        t.truckId = QString::fromLatin1(truckId);
    t.truckPlateNumber = QString::fromLatin1(plate);
    return t;
}

TEST(RecordedExpenses, EachAmountGoesToItsTruckOrStaysUnassigned)
{
    // The padded type checks that the category is trimmed to "Fuel". The line names no plate; its
    // identity leads to truck a.
    InvoiceLineItem fuel = line(80, " Fuel ");
    fuel.vehicleIdentityId = u"vi-a"_s;
    // Its own date puts this line before the period although its document is issued in March. In
    // "i2" the net of 90 less 60 and 30 leaves 0, so no "Other" entry may appear.
    InvoiceLineItem early = line(60, "Tolls", "CB1111AA");
    early.transactionDate = at("2025-02-27T10:00:00Z");
    InvoiceLineItem onOrder = line(30, "Service");
    onOrder.tripId = u"t-b"_s;
    // The plate is a known one, so the amount is the sole reason to skip the line. It covers
    // nothing of the net: 50 less the readable 20 leaves 30 as "Other".
    InvoiceLineItem unreadable = line(std::numeric_limits<double>::quiet_NaN(), "Fuel", "CA1234AB");
    InvoiceLineItem converted = line(100, "Fuel", "CB 1111 AA");
    FinanceAnalyticsDocument inLev = expense("lev", 100, {converted});
    inLev.currency = u"BGN"_s;
    // The rates are units per EUR, so 100 BGN / 2.0 gives the expected 50.00.
    inLev.exchangeRates = Json{{"rates", {{"EUR", 1.0}, {"BGN", 2.0}}}};
    FinanceAnalyticsDocument credit = expense("cn", 10, {line(10, "Fuel", "CA1234AB")}, FinancialDocumentType::creditNote);
    FinanceAnalyticsDocument debit = expense("dn", 10, {line(10, "Fuel", "CA1234AB")}, FinancialDocumentType::debitNote);
    FinanceAnalyticsDocument outgoing = expense("out", 10, {line(10, "Fuel", "CA1234AB")});
    outgoing.paymentType = PaymentType::debit;
    FinanceAnalyticsDocument cancelled = expense("x", 10, {line(10, "Fuel", "CA1234AB")});
    // The leading blank and the capital check that the status is recognised regardless of both.
    cancelled.status = u" Cancelled"_s;
    FinanceAnalyticsDocument february = expense("feb", 10, {});
    february.issueDate = at("2025-02-28T21:59:00Z"); // 23:59 on 28 February in Bulgaria

    // Entries are expected in document order, with a document's uncovered rest after its lines. A
    // line naming several plates is split evenly: 40 over two gives 20 each, and the share of a
    // plate outside the fleet stays under "-" instead of moving to the known truck.
    const struct {
        const char* name;
        QList<FinanceAnalyticsDocument> documents;
        QString expected;
    } cases[] = {
        {"identity line and the uncovered rest", {expense("i1", 100, {fuel})}, u"invoice:i1|a|Fuel|80.00 invoice:i1|-|Other|20.00"_s},
        {"a line before the period is neither a line nor part of the rest", {expense("i2", 90, {early, onOrder})},
            u"invoice:i2|b|Service|30.00"_s},
        {"a NaN line is skipped and the rest carries it", {expense("i3", 50, {unreadable, line(20, "Fuel", "CA1234AB")})},
            u"invoice:i3|a|Fuel|20.00 invoice:i3|-|Other|30.00"_s},
        {"two plates split, an unknown one is unassigned", {expense("i4", 40, {line(40, "Fuel", "CA1234AB CB1111AA")}),
                                                                expense("i5", 40, {line(40, "Fuel", "CA1234AB, E 9999 XX")})},
            u"invoice:i4|a|Fuel|20.00 invoice:i4|b|Fuel|20.00 invoice:i5|a|Fuel|20.00 invoice:i5|-|Fuel|20.00"_s},
        {"a plate of two trucks is nobody's", {expense("i6", 12, {line(12, "Fuel", "PB5555KK")})}, u"invoice:i6|-|Fuel|12.00"_s},
        {"notes: a credit note negative, a debit note positive", {credit, debit},
            u"creditNote:cn|a|Fuel|-10.00 debitNote:dn|a|Fuel|10.00"_s},
        {"outgoing, cancelled and issued before the period yield nothing", {outgoing, cancelled, february}, QString()},
        {"the document's own rates", {inLev}, u"invoice:lev|b|Fuel|50.00"_s},
        {"no lines and no links: one unassigned Other", {expense("bare", 70, {})}, u"invoice:bare|-|Other|70.00"_s},
    };
    const QHash<QString, Trip> trips{{u"t-b"_s, trip("t-b", "b", "CB1111AA")}};
    for (const auto& c : cases)
        EXPECT_EQ(allocate(c.documents, trips), c.expected) << c.name;
}

TEST(RecordedExpenses, LinkedWorkOrdersShareWhatNoLineOrPlateAttributes)
{
    // "tz" has no truck id and a plate outside the fleet, yet it still takes a share: 90 over
    // three work orders gives 30 each, the last one unassigned.
    const QHash<QString, Trip> trips{{u"ta"_s, trip("ta", "a", "CA1234AB")}, {u"tb"_s, trip("tb", "b", "CB1111AA")},
        {u"tz"_s, trip("tz", "", "X 0000 ZZ")}};
    FinanceAnalyticsDocument bare = expense("l1", 90, {});
    bare.linkedTripIds = {u"ta"_s, u"tb"_s, u"tz"_s};
    // The only plate is "Unassigned": the line falls through to the links.
    FinanceAnalyticsDocument named = expense("l2", 40, {line(40, "Fuel", "Unassigned")});
    // The line keeps its own category when a link supplies the truck, so the result is "Fuel" and
    // not "Other".
    named.linkedTripIds = {u"tb"_s};
    FinanceAnalyticsDocument unlinked = expense("l3", 40, {line(40, "Fuel", "Unassigned")});
    EXPECT_EQ(allocate({bare, named, unlinked}, trips),
        u"invoice:l1|a|Other|30.00 invoice:l1|b|Other|30.00 invoice:l1|-|Other|30.00 invoice:l2|b|Fuel|40.00 "
        "invoice:l3|-|Fuel|40.00"_s);

    InvoiceLineItem failing = line(10, "Fuel");
    failing.tripId = u"broken"_s;
    // A failed lookup must reach the caller; swallowing it would turn an outage into a plausible
    // unassigned cost.
    EXPECT_THROW(allocate({expense("f", 10, {failing})}, trips), std::runtime_error);
}

// One rule decides a line's trucks for the finance figures and for the fleet's costs: its work
// order's plate, else the plates of its description, else of its vehicle text, all normalised.
TEST(RecordedExpenses, ALineLandsOnTheSameTrucksInTheFinanceFiguresAndTheFleetCosts)
{
    Trip onTruck;
    onTruck.id = u"t1"_s;
    // Lower case and blanks here, "CA1234AB" in the expectation: the work order's plate is
    // normalised like those found in text.
    onTruck.truckPlateNumber = u"ca 1234 ab"_s;
    // Found but without a plate, this work order must not end the search; the description is read
    // next, just as for an id that isn't found.
    Trip noPlate;
    noPlate.id = u"t2"_s;
    const QHash<QString, Trip> trips{{u"t1"_s, onTruck}, {u"t2"_s, noPlate}};
    const ScopeTripLookup lookup = [trips](QString id) -> QCoro::Task<std::optional<Trip>> {
        co_return trips.contains(id) ? std::optional(trips.value(id)) : std::nullopt;
    };
    // Several plates keep the order in which they are named, without repeats. When no source
    // yields one, the result is the single entry "Unassigned", not an empty list.
    const struct {
        const char* name;
        const char* trip;
        const char* vehicle;
        const char* description;
        QStringList expected;
    } cases[] = {
        {"the description before the vehicle text", "", "PB 5555 KK", "Diesel CB 1111 AA", {u"CB1111AA"_s}},
        {"the vehicle text when the description names none", "", "cb 1111 aa", "Diesel", {u"CB1111AA"_s}},
        {"Cyrillic look-alikes and separators", "", "", "Гориво СВ-1111-АА", {u"CB1111AA"_s}},
        {"each plate once", "", "", "CB 1111 AA and PB 5555 KK, CB1111AA again", {u"CB1111AA"_s, u"PB5555KK"_s}},
        {"the work order's plate first", "t1", "PB 5555 KK", "Diesel CB 1111 AA", {u"CA1234AB"_s}},
        {"a work order without a plate", "t2", "", "Diesel CB 1111 AA", {u"CB1111AA"_s}},
        {"a work order not found", "missing", "PB 5555 KK", "Diesel", {u"PB5555KK"_s}},
        {"nothing named", "", "", "Tolls", {u"Unassigned"_s}},
    };
    for (const auto& c : cases) {
        InvoiceLineItem item = line(100, "", c.vehicle, c.description);
        if (*c.trip)
            item.tripId = QString::fromLatin1(c.trip);
        const QStringList finance = testing::runTask(resolveLinePlatesByTripOrText(item, lookup));
        // The empty map knows no vehicle identities, which leaves both functions with the same
        // sources and makes their results comparable.
        const QStringList fleet = testing::runTask(linePlatesForAllocation(item, lookup, {}));
        EXPECT_EQ(finance, c.expected) << c.name;
        EXPECT_EQ(fleet, finance) << c.name;
    }
    // A line of a known vehicle identity is that vehicle's in the fleet's costs.
    InvoiceLineItem identified = line(100, "", "", "Diesel CB 1111 AA");
    // The identity wins over the plate in the description. Its plate comes back as the map holds
    // it, blanks included, unlike the normalised plates above.
    identified.vehicleIdentityId = u"vi-a"_s;
    EXPECT_EQ(testing::runTask(linePlatesForAllocation(identified, lookup, {{u"vi-a"_s, u"CA 1234 AB"_s}})),
        QStringList{u"CA 1234 AB"_s});
}

} // namespace
} // namespace quorvane
