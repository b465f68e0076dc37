// Invoice drafts from work orders and the checks of a set that goes on one invoice: who is
// billed, with which amount and payment term, and each refusal with its message.

#include "work_orders/bulk/WorkOrderInvoicing.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Builds small trips, turns single ones into drafts with buildInvoiceDraftFromTrip, then passes
// whole lists to prepareWorkOrdersForInvoicing. The first test alters a trip made here and
// compares the draft's party, term and price. The second runs a table of lists, each with its
// expected refusal or none, and reads the message from the same preparation result. Trips made
// here are priced at 100, so another amount in a draft must come from a field the test set.
Trip invoicingTrip(const char* number, const char* customerId = nullptr, const char* customerName = nullptr,
                   const char* currency = "EUR")
{
    Trip t;
    // Id and number share one text, so an invoiced set holding B2 meets the trip B2, and the
    // message quotes that same text.
    t.id = QString::fromLatin1(number);
    t.tripNumber = QString::fromLatin1(number);
    // A null argument leaves the optional unset; converting it would store an empty id, which is
    // not the same as having none.
    if (customerId)
        t.customerId = QString::fromLatin1(customerId);
    if (customerName)
        t.customerName = QString::fromUtf8(customerName);
    t.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::rateBased, .ratePrice = 100,
                                                  .calculatedTotal = 100, .currency = QString::fromLatin1(currency)};
    return t;
}

TEST(WorkOrderInvoicingTest, DraftsBillTheRightPartyWithTheRightAmount)
{
    Trip byKm = invoicingTrip("K-1", "c1");
    byKm.paymentTermDays = 30;
    // 500 km at 2 each make the 1000 expected below. No ratePrice is given, so the draft's rate
    // has to be derived from this kilometre pricing.
    byKm.pricingConfiguration = PricingConfiguration{.pricingType = PricingType::kilometerBased, .totalKilometers = 500,
                                                     .pricePerKilometer = 2, .calculatedTotal = 1000, .currency = u"BGN"_qs};
    const Trip plain = buildInvoiceDraftFromTrip(byKm);
    EXPECT_EQ(plain.pricingConfiguration->pricingType, PricingType::rateBased);
    EXPECT_EQ(plain.pricingConfiguration->ratePrice, 1000);
    EXPECT_EQ(plain.pricingConfiguration->calculatedTotal, 1000);
    EXPECT_EQ(plain.pricingConfiguration->currency, u"BGN"_qs);
    EXPECT_EQ(plain.pricingConfiguration->totalKilometers, 500) << "kept";
    EXPECT_EQ(plain.customerId, u"c1"_qs);
    EXPECT_EQ(plain.paymentTermDays, 30);

    Trip forwarded = invoicingTrip("F-1", "c1", "Customer");
    forwarded.isForwarder = true;
    forwarded.supplierId = u"s1"_qs;
    forwarded.supplierName = u"Supplier Ltd"_qs;
    forwarded.supplierPrice = 800;
    // The three terms differ so that the result shows which was taken: 45 for the supplier, 15 for
    // the client, and the trip's own 30 for neither.
    forwarded.supplierPaymentTermDays = 45;
    forwarded.clientPaymentTermDays = 15;
    forwarded.paymentTermDays = 30;
    const Trip toSupplier = buildInvoiceDraftFromTrip(forwarded, invoiceTargetOf(forwarded));
    EXPECT_EQ(toSupplier.customerId, u"s1"_qs);
    EXPECT_EQ(toSupplier.customerName, u"Supplier Ltd"_qs);
    EXPECT_EQ(toSupplier.paymentTermDays, 45);
    EXPECT_EQ(toSupplier.pricingConfiguration->ratePrice, 800);
    EXPECT_FALSE(toSupplier.pricingConfiguration->isForwarder);
    // Asking for the standard target on the same trip brings back customer c1 and the client's 15
    // days, yet the amount stays the supplier price of 800, not the configured 100.
    const Trip standard = buildInvoiceDraftFromTrip(forwarded, TripInvoiceTarget::standard);
    EXPECT_EQ(standard.customerId, u"c1"_qs);
    EXPECT_EQ(standard.paymentTermDays, 15);
    EXPECT_EQ(standard.pricingConfiguration->ratePrice, 800);

    Trip noSupplierId = forwarded;
    // With the supplier's id and name gone, the contractor name identifies the party. The draft
    // must not fall back to c1, so its key is made from the lower-cased name.
    noSupplierId.supplierId.reset();
    noSupplierId.supplierName.reset();
    noSupplierId.contractorName = u"Contact Person"_qs;
    const Trip byContact = buildInvoiceDraftFromTrip(noSupplierId, TripInvoiceTarget::supplier);
    EXPECT_FALSE(byContact.customerId.has_value());
    EXPECT_EQ(billingCustomerKey(byContact), u"name:contact person"_qs);

    Trip unpriced = invoicingTrip("U-1", "c1");
    // A trip without pricing still yields a draft with a pricing configuration, at 0 and in EUR,
    // which is why the lines below can dereference it.
    unpriced.pricingConfiguration.reset();
    const Trip zero = buildInvoiceDraftFromTrip(unpriced);
    EXPECT_EQ(zero.pricingConfiguration->ratePrice, 0);
    EXPECT_EQ(zero.pricingConfiguration->currency, u"EUR"_qs);
}

TEST(WorkOrderInvoicingTest, ChecksOfASetWithTheirMessages)
{
    struct Case {
        const char* name;
        QList<Trip> trips;
        QSet<QString> invoiced;
        // No value means that the list is accepted; english is then not compared.
        std::optional<TripInvoiceSelectionIssue> problem;
        QString english;
    };
    const QList<Trip> six = {invoicingTrip("A1", "c"), invoicingTrip("A2", "c"), invoicingTrip("A3", "c"),
                             invoicingTrip("A4", "c"), invoicingTrip("A5", "c"), invoicingTrip("A6", "c")};
    // An id outranks a name: D1 with c1 and D2 with only the name Acme count as two customers.
    // Names alone match once case and spacing are folded, and currency codes once case and outer
    // spaces are. Six invoiced numbers show three and "+3". Currencies are listed as BGN, EUR
    // although the EUR trip comes first.
    const std::vector<Case> cases = {
        {"nothing", {}, {}, TripInvoiceSelectionIssue::empty,
         u"The selected work orders could not be prepared for invoicing. Please try again."_qs},
        {"six already invoiced", six, {u"A1"_qs, u"A2"_qs, u"A3"_qs, u"A4"_qs, u"A5"_qs, u"A6"_qs},
         TripInvoiceSelectionIssue::alreadyInvoiced, u"Already invoiced: A1, A2, A3 +3. Remove them from the selection."_qs},
        {"one of two invoiced", {invoicingTrip("B1", "c"), invoicingTrip("B2", "c")}, {u"B2"_qs},
         TripInvoiceSelectionIssue::alreadyInvoiced, u"Already invoiced: B2. Remove them from the selection."_qs},
        {"no billing customer", {invoicingTrip("C1", "c"), invoicingTrip("C2")}, {},
         TripInvoiceSelectionIssue::missingBillingCustomer,
         u"No billing customer is set for: C2. Add one before invoicing."_qs},
        {"id and name of one customer", {invoicingTrip("D1", "c1", "Acme"), invoicingTrip("D2", nullptr, "Acme")}, {},
         TripInvoiceSelectionIssue::mixedBillingCustomers,
         u"The selected work orders have different billing customers. Create one invoice per customer."_qs},
        {"names folded alike", {invoicingTrip("E1", nullptr, " Acme  Ltd "), invoicingTrip("E2", nullptr, "acme ltd")}, {},
         std::nullopt, QString()},
        {"two currencies", {invoicingTrip("G1", "c", nullptr, "EUR"), invoicingTrip("G2", "c", nullptr, "BGN")}, {},
         TripInvoiceSelectionIssue::mixedCurrencies,
         u"The selected work orders use different currencies (BGN, EUR). Create one invoice per currency."_qs},
        {"eur and EUR are one", {invoicingTrip("H1", "c", nullptr, "eur"), invoicingTrip("H2", "c", nullptr, " EUR")}, {},
         std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        const auto preparation = prepareWorkOrdersForInvoicing(c.trips, c.invoiced);
        EXPECT_EQ(preparation.problem, c.problem) << c.name;
        EXPECT_EQ(isReadyForInvoicing(preparation), !c.problem) << c.name;
        if (c.problem) {
            // A refused list yields no drafts at all, so the trips that passed cannot be billed
            // without the rest.
            EXPECT_TRUE(preparation.drafts.isEmpty()) << c.name;
            EXPECT_EQ(invoicingProblemText(preparation, Language::english), c.english) << c.name;
        } else {
            // Equal sizes hold here because the accepted cases have distinct ids; a repeated id
            // shrinks the result, as shown below.
            EXPECT_EQ(preparation.drafts.size(), c.trips.size()) << c.name;
        }
    }
    const auto mixed = prepareWorkOrdersForInvoicing({invoicingTrip("G1", "c", nullptr, "EUR"),
                                                      invoicingTrip("G2", "c", nullptr, "BGN")}, {});
    EXPECT_EQ(invoicingProblemText(mixed, Language::bulgarian),
              u"Избраните заявки са в различни валути (BGN, EUR). Създайте отделна фактура за всяка валута."_qs);
    // A duplicate keeps its first place with its later value.
    Trip again = invoicingTrip("X1", "c");
    // Only the number changes; the id stays X1, so the two are merged although their numbers
    // differ.
    again.tripNumber = u"X1-later"_qs;
    const auto deduplicated = prepareWorkOrdersForInvoicing({invoicingTrip("X1", "c"), invoicingTrip("X2", "c"), again}, {});
    ASSERT_EQ(deduplicated.drafts.size(), 2);
    EXPECT_EQ(deduplicated.drafts[0].tripNumber, u"X1-later"_qs);
    EXPECT_EQ(listWorkOrderNumbers({invoicingTrip("N1"), invoicingTrip("N2"), invoicingTrip("N3"), invoicingTrip("N4")}),
              u"N1, N2, N3 +1"_qs);
}

} // namespace
} // namespace quorvane
