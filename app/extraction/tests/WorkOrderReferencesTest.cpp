// Work-order references found in a read invoice and matched to the company's work orders: the
// keys and labelled references, the conservative linking, the merged trip ids, the review notes,
// and the invoice returned as it came when nothing links.

#include "extraction/api/WorkOrderReferences.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// Builds small work orders and invoices and checks how a reference in free text becomes a link, or
// deliberately does not. Texts are reduced to upper-case keys, an index maps each key to the work
// orders that carry it, and a link is made only if the text leads to a single one. The last test
// runs the whole path through matchInvoiceToTripReferences, which sets the trip ids of the lines
// and the invoice and adds the review notes.
TripReference trip(const QString& id, const QString& number, std::optional<QString> order = std::nullopt)
{
    return TripReference{id, number, std::move(order)};
}

// Quantity and price are fixed, as no case here depends on them; the texts and the trip id are
// what matter.
InvoiceLineItem line(const QString& description, std::optional<QString> tripId = std::nullopt)
{
    InvoiceLineItem item;
    item.description = description;
    item.quantity = 1;
    item.unitPrice = 100;
    item.tripId = std::move(tripId);
    return item;
}

TEST(WorkOrderReferencesTest, KeysLabelledReferencesAndCandidates)
{
    // Outer spaces, brackets and dots are stripped, while the inner dash and slash stay. A text of
    // nothing but punctuation gives an empty key.
    EXPECT_EQ(referenceKey(u"  (tr-2024/015). "_s), u"TR-2024/015"_s);
    EXPECT_EQ(referenceKey(u"--"_s), QString());

    struct Case {
        QString text;
        QStringList labelled;
    };
    // A date after the slash is dropped only if that day exists: 03.05.2024 goes, 31.02.2024 stays
    // as part of the number. A label followed by letters alone gives nothing, and "trip" inside
    // "roundtrip" is no label.
    const QList<Case> cases{
        {u"Заявка № 4512/03.05.2024 г."_s, {u"4512"_s}},
        {u"заявка 4512/31.02.2024"_s, {u"4512/31.02.2024"_s}},
        {u"Work order: ABC"_s, {}},
        {u"(trip #TR-15) and transport order no. 77-A"_s, {u"TR-15"_s, u"77-A"_s}},
        {u"номер на заявка: 9001, курс 9002"_s, {u"9001"_s, u"9002"_s}},
        {u"roundtrip 123"_s, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findLabelledReferences(c.text), c.labelled) << c.text.toStdString();

    EXPECT_EQ(stripDateSuffix(u" 4512/03.05.2024 "_s), u"4512"_s);
    EXPECT_EQ(stripDateSuffix(u"4512/31.02.2024"_s), u"4512/31.02.2024"_s) << "no such day: the text stays";

    EXPECT_EQ(referenceCandidates(u"Work order: ABC"_s), (QSet<QString>{u"WORK"_s, u"ORDER"_s}))
        << "three letters are no candidate";
    // A number with separators is offered in two forms, as written and without them, so
    // "TR-2024/015" and "TR2024015" meet in the index. Ordinary words such as TRANSPORT are
    // candidates too, but link nothing unless a work order carries them.
    EXPECT_EQ(referenceCandidates(u"Transport TR-2024/015"_s),
        (QSet<QString>{u"TRANSPORT"_s, u"TR-2024/015"_s, u"TR2024015"_s}));
    EXPECT_TRUE(referenceCandidates(u"Превоз София"_s).isEmpty()) << "Cyrillic words are never candidates";
}

TEST(WorkOrderReferencesTest, LinksOnlyWhenEveryReferenceNamesOneWorkOrder)
{
    // Two work orders share PO-77, so its key holds two entries and can never decide a link by
    // itself.
    const TripReferenceIndex index = buildTripReferenceIndex({trip(u"t1"_s, u"TR-2024/015"_s),
        trip(u"t2"_s, u"TR-2024/016"_s, u"PO-77"_s), trip(u"t3"_s, u"TR-2024/017"_s, u"PO-77"_s),
        trip(u"t4"_s, u"TR-2024/018"_s, u"  "_s)});
    EXPECT_EQ(index.value(u"TR2024015"_s).size(), 1);
    EXPECT_EQ(index.value(u"PO77"_s).size(), 2);
    EXPECT_FALSE(index.contains(QString())) << "a blank order number is not indexed";

    EXPECT_EQ(findUniqueTrip(u"Transport TR2024015"_s, index)->id, u"t1"_s);
    EXPECT_FALSE(findUniqueTrip(u"TR-2024/015 and TR-2024/016"_s, index)) << "two work orders";
    EXPECT_FALSE(findUniqueTrip(u"order PO-77"_s, index)) << "a number two work orders carry";

    const InvoiceLineItem linked = linkLineItemToTrip(line(u"Freight"_s, std::nullopt), index);
    EXPECT_FALSE(linked.tripId);
    // The description names nothing here; the reference is found in the vehicle field.
    InvoiceLineItem byVehicle = line(u"Freight"_s);
    byVehicle.vehicle = u"TR-2024/018"_s;
    EXPECT_EQ(linkLineItemToTrip(byVehicle, index).tripId, u"t4"_s);
    EXPECT_EQ(linkLineItemToTrip(line(u"Transport TR2024015"_s, u"kept"_s), index).tripId, u"kept"_s)
        << "a linked line is not relinked";

    // A blank order number does not end the search: the notes are read as well and lead to t2.
    Invoice invoice;
    invoice.purchaseOrderNumber = u" "_s;
    invoice.notes = u"Work order TR-2024/016"_s;
    EXPECT_EQ(findInvoiceLevelTrip(invoice, index)->id, u"t2"_s);

    // The invoice's own ids come first, then the one found for the whole invoice, then those of
    // the lines. Blanks and repeats are left out, so "own" on the second line adds nothing.
    EXPECT_EQ(mergeTripIds({u"own"_s, u" "_s}, u"t2"_s, {line(u"a"_s, u"t1"_s), line(u"b"_s, u"own"_s), line(u"c"_s)}),
        (QList<QString>{u"own"_s, u"t2"_s, u"t1"_s}));
}

TEST(WorkOrderReferencesTest, NotesNameEveryTextOnceMatchedOrAmbiguous)
{
    const TripReferenceIndex index = buildTripReferenceIndex(
        {trip(u"t1"_s, u"TR-15"_s), trip(u"t2"_s, u"TR-16"_s, u"PO-77"_s), trip(u"t3"_s, u"TR-17"_s, u"PO-77"_s)});
    Invoice invoice;
    invoice.purchaseOrderNumber = u"TR-15"_s;
    // Two numbers that each name one work order count as possible references, although such a text
    // would not be linked. PO-77 belongs to two and is reported as ambiguous. The repeated line
    // gives one note, and "Tolls" none.
    invoice.items = {line(u"TR-15 and TR-16"_s), line(u"order PO-77"_s), line(u"order PO-77"_s), line(u"Tolls"_s)};
    EXPECT_EQ(workOrderReferenceNotes(index, invoice),
        (QStringList{u"Possible work-order reference found in \"TR-15\"."_s,
            u"Possible work-order reference found in \"TR-15 and TR-16\"."_s,
            u"Work-order reference in \"order PO-77\" is ambiguous or unmatched and was not auto-linked."_s}));
}

TEST(WorkOrderReferencesTest, MatchingAnInvoiceLinksItsLinesAndKeepsAnUnchangedInvoice)
{
    const QList<TripReference> workOrders{trip(u"w-15"_s, u"TR-2024/015"_s), trip(u"w-16"_s, u"TR-2024/016"_s)};
    Invoice invoice;
    invoice.invoiceNumber = u"INV-1"_s;
    // An id already on the invoice must survive the matching; the new one is added after it.
    invoice.tripIds = {u"earlier"_s};
    invoice.items = {line(u"Transport TR2024015"_s), line(u"Tolls"_s)};

    const InvoiceTripMatch matched = matchInvoiceToTripReferences(invoice, workOrders);
    EXPECT_EQ(matched.invoice.items.at(0).tripId, u"w-15"_s);
    EXPECT_FALSE(matched.invoice.items.at(1).tripId);
    EXPECT_EQ(matched.invoice.tripIds, (QList<QString>{u"earlier"_s, u"w-15"_s}));
    EXPECT_EQ(matched.invoice.invoiceNumber, u"INV-1"_s);
    EXPECT_EQ(matched.notes, QStringList{u"Possible work-order reference found in \"Transport TR2024015\"."_s});

    // Already linked and nothing to add: the invoice comes back as given, its lines not copied.
    const InvoiceTripMatch again = matchInvoiceToTripReferences(matched.invoice, workOrders);
    EXPECT_EQ(again.invoice, matched.invoice);
    // Equal contents would not prove this. Qt lists share their data until one is written to, so
    // the check fails as soon as the lines are touched, even with the same values.
    EXPECT_TRUE(again.invoice.items.isSharedWith(matched.invoice.items));
    EXPECT_EQ(again.notes, matched.notes);

    const InvoiceTripMatch none = matchInvoiceToTripReferences(invoice, {});
    EXPECT_EQ(none.invoice, invoice);
    EXPECT_TRUE(none.notes.isEmpty()) << "a company without work orders gets no notes";
}

} // namespace
} // namespace quorvane
