// The one expense invoice of a package: its lines by the review's choices with exact overrides,
// its header and notes in order, its refusals, and the provider settlement entry's request id and
// the checks that decide whether the stored invoice may still get it.

#include "finance/fuel/EurowagInvoice.h"
#include "finance/fuel/tests/EurowagDrafts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {
namespace {

namespace fd = fueldrafts;

// One decision per source plate, in the order plate to write, vehicle identity, shared flag. The
// first truck is respelled and linked to vi-1, the second keeps its printed plate without an
// identity, and the null QString key answers for cost lines that carry no plate.
EurowagAssignments choices()
{
    return {{u"CA1234BX"_s, {u"CA 1234 BX"_s, u"vi-1"_s, false}}, {u"PB7777AA"_s, {u"PB7777AA"_s, std::nullopt, false}},
        {QString(), {std::nullopt, std::nullopt, true}}};
}

// Returns the refusal's message, or "(composed)" when nothing was thrown, so a case that composes
// by mistake fails with a readable difference. Other exception types are not caught here and fail
// the test through gtest.
QString failureOf(const EurowagImportDraft& draft, const EurowagAssignments& assignments)
{
    try {
        composeEurowagInvoice(draft, assignments);
    } catch (const EurowagImportError& error) {
        return error.message();
    }
    return u"(composed)"_s;
}

TEST(EurowagInvoiceTest, EveryLineCarriesItsDecisionAndItsExactAmounts)
{
    const Invoice invoice = composeEurowagInvoice(fd::sampleDraft(), choices());
    // ASSERT rather than EXPECT, because the checks below index items 0 to 3.
    ASSERT_EQ(invoice.items.size(), 4);
    const InvoiceLineItem& diesel = invoice.items[0];
    // A company truck: its plate and identity.
    EXPECT_EQ(diesel.position, 0);
    EXPECT_EQ(diesel.vehicle, u"CA 1234 BX"_s);
    EXPECT_EQ(diesel.vehicleIdentityId, u"vi-1"_s);
    EXPECT_EQ(diesel.itemType, u"Fuel"_s);
    EXPECT_EQ(diesel.description, u"Diesel · BG · CA 1234 BX"_s);
    // The figures agree with each other: 100 litres at 2.00 are 200.00 net, and 20 % of that is
    // 40.00. They are still checked as overrides, because the invoice must keep the source's cents
    // and not a recalculated product.
    EXPECT_EQ(diesel.quantity, 100.0);
    EXPECT_EQ(diesel.quantityType, InvoiceQuantityType::litres);
    EXPECT_EQ(diesel.unitPrice, 2.0);
    EXPECT_EQ(diesel.netAmountOverride, 200.0);
    EXPECT_EQ(diesel.taxAmountOverride, 40.0);
    EXPECT_EQ(diesel.taxRate, 20.0);
    EXPECT_EQ(diesel.sourceCountry, u"BG"_s) << "\"bg\" upper-cased";
    EXPECT_EQ(diesel.sourceDocumentNumber, u"1000000001"_s);
    ASSERT_TRUE(diesel.transactionDate);
    EXPECT_EQ(diesel.transactionDate->toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(8, 15)));
    // The note keeps the source spelling CA1234BX although the vehicle field holds the reviewed CA
    // 1234 BX, so a line can still be traced back to the printed document.
    EXPECT_EQ(diesel.notes, u"Eurowag 1000000001\nSource vehicle: CA1234BX"_s);
    EXPECT_EQ(invoice.items[1].itemType, u"Ad Blue"_s);

    // The plate as printed: the plate, no identity.
    const InvoiceLineItem& toll = invoice.items[2];
    EXPECT_EQ(toll.vehicle, u"PB7777AA"_s);
    EXPECT_FALSE(toll.vehicleIdentityId);
    EXPECT_EQ(toll.itemType, u"Road Taxes"_s);
    EXPECT_EQ(toll.description, u"D1 Praha · CZ · PB7777AA"_s);
    EXPECT_EQ(toll.sourceCountry, u"CZ"_s);
    EXPECT_EQ(toll.quantityType, InvoiceQuantityType::none);

    // Shared costs: no vehicle; the description keeps the source's own (here empty) plate; no
    // quantity or unit price in the source gives 1 at the net amount; "CZE" is no country code.
    const InvoiceLineItem& fee = invoice.items[3];
    EXPECT_FALSE(fee.vehicle);
    EXPECT_FALSE(fee.vehicleIdentityId);
    EXPECT_EQ(fee.itemType, u"Other"_s);
    // The description joins its parts with a middle dot and leaves out the missing plate, so no
    // separator trails. The unrecognised "CZE" still appears here as printed, while the country
    // field stays unset.
    EXPECT_EQ(fee.description, u"Card fee · CZE"_s);
    EXPECT_FALSE(fee.sourceCountry);
    EXPECT_EQ(fee.quantity, 1.0);
    EXPECT_EQ(fee.unitPrice, 4.0);
    EXPECT_EQ(fee.taxAmountOverride, 0.0);
    EXPECT_FALSE(fee.taxRate);
    // Order of a line's notes: its own remark, the document number, then the sentence on missing
    // VAT. With no plate there is no "Source vehicle" row between them.
    EXPECT_EQ(fee.notes, u"Fee without VAT line.\nEurowag 1000000006\nVAT not stated on source payment request."_s);

    // A shared plate keeps the printed plate in its description.
    EurowagAssignments sharedTruck = choices();
    // Replaces the first truck's decision in a copy. With neither plate nor identity, only the
    // shared flag makes it a valid decision; the same blank plate without the flag is refused
    // further down.
    sharedTruck[u"CA1234BX"_s] = {std::nullopt, std::nullopt, true};
    const Invoice shared = composeEurowagInvoice(fd::sampleDraft(), sharedTruck);
    EXPECT_FALSE(shared.items[0].vehicle);
    EXPECT_EQ(shared.items[0].description, u"Diesel · BG · CA1234BX"_s);
}

TEST(EurowagInvoiceTest, TheHeaderAndItsNotesIdentifyTheImport)
{
    const EurowagImportDraft draft = fd::sampleDraft();
    const Invoice invoice = composeEurowagInvoice(draft, choices());
    EXPECT_EQ(invoice.invoiceNumber, u"BG1234567890"_s);
    EXPECT_EQ(invoice.issueDate.toDateTime().date(), QDate(2024, 3, 5));
    EXPECT_EQ(invoice.dueDate.toDateTime().date(), QDate(2024, 3, 20));
    EXPECT_EQ(invoice.clientName, u"W.A.G. Issuing Services, a.s."_s);
    EXPECT_EQ(invoice.clientVatNumber, u"CZ05021910"_s);
    EXPECT_EQ(invoice.status, InvoiceStatus::received);
    EXPECT_EQ(invoice.paymentType, PaymentType::credit);
    // The lines carry different VAT, so the header's rate is 0 and the exact VAT sum is given as
    // an override. The total is the sum of the three documents: 252.00 + 60.50 + 4.00 = 316.50.
    EXPECT_EQ(invoice.taxRate, 0.0);
    EXPECT_EQ(invoice.taxAmountOverride, 52.5);
    EXPECT_EQ(invoice.totalAmountOverride, 316.5);
    EXPECT_EQ(invoice.sourceTotalAmount, 316.5);
    EXPECT_EQ(invoice.currency, u"EUR"_s);
    EXPECT_FALSE(invoice.excludeFromAnalytics);
    EXPECT_TRUE(invoice.tripIds.isEmpty());
    EXPECT_FALSE(invoice.fileUrl);
    // Rounding to whole cents before comparing keeps binary fractions of the double out of the
    // check: 316.5 * 100 gives 31650.
    EXPECT_EQ(std::llround(invoice.payableTotal() * 100), draft.grossCents());
    // Fixed order, one entry per row: the import marker, the cover number, the statement rows,
    // then the document summaries. The review cases below pick rows by index, so a new row near
    // the top shifts them.
    EXPECT_EQ(invoice.notes,
        QStringList({draft.marker(), u"Eurowag cover BG1234567890"_s,
                        u"1000000001: invoiced EUR 252.00, balance EUR 252.00, payable EUR 252.00."_s,
                        u"1000000002: invoiced EUR 60.50, balance EUR 60.50, payable EUR 60.50."_s,
                        u"1000000006: invoiced EUR 4.00, balance EUR 4.00, payable EUR 4.00."_s,
                        u"1000000001 | fuelInvoice | BG"_s, u"1000000002 | tollInvoice | CZ"_s, u"1000000006 | feeInvoice | CZ"_s})
            .join(u'\n'));
    // Closes the loop: the marker written into the notes is what the same draft later uses to
    // recognise its own invoice.
    EXPECT_TRUE(draft.isImportOf(invoice.notes));

    // Review needed: a draft, still counted in the analytics.
    EurowagImportDraft review = fd::sampleDraft();
    review.requiresReview = true;
    review.reviewNotes = {u"1000000006: check the fee."_s};
    const Invoice editable = composeEurowagInvoice(review, choices());
    EXPECT_EQ(editable.status, InvoiceStatus::draft);
    EXPECT_FALSE(editable.excludeFromAnalytics);
    // The warning takes index 2, after the marker and the cover row. The three statement rows then
    // fill 3 to 5, which puts the review note at 6.
    const QStringList lines = editable.notes->split(u'\n');
    EXPECT_EQ(lines[2], u"SOURCE_REVIEW_REQUIRED: verify provisional source allocations and VAT before posting."_s);
    EXPECT_EQ(lines[6], u"1000000006: check the fee."_s) << "review notes after the statement rows";

    // VAT financing: a draft kept out of the analytics, with its figures as JSON.
    EurowagImportDraft financed = fd::financedDraft();
    const Invoice financedInvoice = composeEurowagInvoice(financed, choices());
    EXPECT_EQ(financedInvoice.status, InvoiceStatus::draft);
    EXPECT_TRUE(financedInvoice.excludeFromAnalytics);
    const QStringList financedLines = financedInvoice.notes->split(u'\n');
    EXPECT_EQ(financedLines[2], u"SOURCE_REVIEW_REQUIRED: verify provisional source allocations and VAT before posting."_s);
    // Only the commission is an expense: 33150 is the 31650 of the ordinary costs plus 1500. The
    // principal moves only the invoiced figure, 31650 - 100000 = -68350. For the document itself,
    // -100000 + 1500 + 0 gives the printed -98500.
    EXPECT_EQ(financedLines[3],
        u"[EUROWAG_FINANCING_V1:{\"expense_gross_cents\":33150,\"cover_invoiced_cents\":-68350,\"cover_balance_cents\":31650,"
        "\"cover_payable_cents\":31650,\"documents\":[{\"document\":\"1000000007\",\"principal_cents\":-100000,"
        "\"commission_net_cents\":1500,\"commission_vat_cents\":0,\"printed_total_cents\":-98500}]}]"_s);
    // A document number that would break pasted JSON stays one JSON string.
    financed.documents.last().number = u"7\"},{\"x"_s;
    const QString quoted = composeEurowagInvoice(financed, choices()).notes->split(u'\n')[3];
    // The prefix "[EUROWAG_FINANCING_V1:" is 22 characters long and a closing bracket follows the
    // JSON, so 23 characters are cut in all. A renamed prefix needs both numbers changed.
    const nlohmann::json parsed = nlohmann::json::parse(quoted.mid(22, quoted.size() - 23).toStdString());
    // Index 0, although the document is the last one in the draft: the array lists the financing
    // documents and not every document of the package.
    EXPECT_EQ(parsed["documents"][0]["document"], "7\"},{\"x");
}

TEST(EurowagInvoiceTest, ACompositionThatWouldNotBeTheImportIsRefused)
{
    // Each draft or set of choices is a fresh copy with one thing broken, so the message can be
    // tied to that one change.
    EurowagImportDraft noLines = fd::sampleDraft();
    noLines.costLines.clear();
    EurowagImportDraft blankCover = fd::sampleDraft();
    blankCover.coverReference = u"  "_s;
    EurowagImportDraft offByACent = fd::sampleDraft();
    // One cent more on a single line while the package totals stay as they were: the lines now add
    // up to 31651 cents against 31650. There is no tolerance at this point.
    offByACent.costLines[0].vatCents += 1;
    EurowagAssignments missing = choices();
    missing.remove(u"PB7777AA"_s);
    EurowagAssignments blankPlate = choices();
    // A plate of one space on a line that is not shared counts as no decision at all, so it gets
    // the same message as a missing key.
    blankPlate[u"PB7777AA"_s] = {u" "_s, std::nullopt, false};
    const struct {
        const char* name;
        EurowagImportDraft draft;
        EurowagAssignments assignments;
        QString failure;
    } cases[] = {
        {"no lines", noLines, choices(), u"Invalid Eurowag package."_s},
        {"blank cover", blankCover, choices(), u"Invalid Eurowag package."_s},
        {"lines off by a cent", offByACent, choices(), u"Source transaction totals do not match the package."_s},
        {"a plate without a decision", fd::sampleDraft(), missing, u"Every source truck must be reviewed."_s},
        {"a truck without a plate", fd::sampleDraft(), blankPlate, u"Every source truck must be reviewed."_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.draft, c.assignments), c.failure) << c.name;
}

TEST(EurowagInvoiceTest, TheCoverSheetIsTheDocumentAndTheRestAreAttachments)
{
    const EurowagImportDraft draft = fd::sampleDraft();
    QStringList supporting;
    // The cover must not show up in this list, and the other files keep their order, since the
    // names are compared as a sequence.
    for (const NamedFileBytes& file : eurowagSupportingFiles(draft))
        supporting.append(file.name);
    EXPECT_EQ(supporting, (QStringList{u"fuel_1000000001.pdf"_s, u"toll_1000000002.pdf"_s, u"fees_1000000006.pdf"_s}));
    ASSERT_TRUE(eurowagCoverFile(draft));
    EXPECT_EQ(eurowagCoverFile(draft)->name, u"cover_BG1234567890.pdf"_s);
}

TEST(EurowagInvoiceTest, TheSettlementEntryIsRecognisedAndOnlyForTheImportAsComposed)
{
    // A version-5 UUID in the URL namespace, the same on every attempt.
    EXPECT_EQ(eurowagReconciliationRequestId(u"inv-1"_s, u"BG1234567890"_s), u"9e8df98a-71f5-53c5-a3dd-bf000880b5d6"_s);
    EXPECT_NE(eurowagReconciliationRequestId(u"inv-2"_s, u"BG1234567890"_s),
        eurowagReconciliationRequestId(u"inv-1"_s, u"BG1234567890"_s));

    const EurowagImportDraft settled = fd::settledDraft();
    // Invoiced minus balance: 31650 - 26450 = 5200 cents. Payable equals the balance here, so no
    // further difference is left unsettled.
    EXPECT_EQ(settled.providerSettlementCents(), 5200);
    EXPECT_EQ(eurowagReconciliationReference(settled), u"EUROWAG_PROVIDER_RECONCILIATION:BG1234567890"_s);
    EXPECT_EQ(eurowagReconciliationNote(settled),
        u"Provider settlement / offset as of 2024-03-05; this is a statement reconciliation date, not a cash payment date. "
        "Invoiced=31650; balance=26450; payable=26450 EUR cents. Only invoiced minus balance is reconciled; balance minus "
        "payable is not treated as settled."_s);

    // A stored invoice is imitated by composing it from the settled draft and giving it an id. It
    // passes unchanged, which is what makes each single change below meaningful.
    Invoice stored = composeEurowagInvoice(settled, choices());
    stored.id = u"inv-1"_s;
    EXPECT_TRUE(canRecordProviderReconciliation(stored, settled));
    // Works on a copy of the stored invoice, so the changes never add up. The check already runs
    // while the tables below are being filled; the loops only report the results.
    const auto with = [&](auto change) {
        Invoice changed = stored;
        change(changed);
        return canRecordProviderReconciliation(changed, settled);
    };
    // Differences that must not block the entry. Spaces and letter case in the identifiers are
    // ignored, and a total of 316.504 is only 0.4 cent away from 316.50.
    const struct {
        const char* name;
        bool allowed;
    } cases[] = {
        {"overdue", with([](Invoice& i) { i.status = InvoiceStatus::overdue; })},
        {"paid", with([](Invoice& i) { i.status = InvoiceStatus::paid; })},
        {"blanks around the number and the tax id", with([](Invoice& i) {
             i.invoiceNumber = u" BG1234567890 "_s;
             i.clientVatNumber = u"cz 0502 1910"_s;
         })},
        {"a total within half a cent", with([](Invoice& i) { i.totalAmountOverride = 316.504; })},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.allowed) << c.name;
    // Each row breaks one condition and that alone must refuse. The cover number in the notes does
    // not replace the marker, and 316.49 is a full cent off.
    const struct {
        const char* name;
        bool allowed;
    } refused[] = {
        {"draft", with([](Invoice& i) { i.status = InvoiceStatus::draft; })},
        {"without the marker", with([](Invoice& i) { i.notes = u"Eurowag cover BG1234567890"_s; })},
        {"another number", with([](Invoice& i) { i.invoiceNumber = u"BG1234567891"_s; })},
        {"another supplier", with([](Invoice& i) { i.clientVatNumber = u"CZ00000000"_s; })},
        {"outgoing", with([](Invoice& i) { i.paymentType = PaymentType::debit; })},
        {"pro forma", with([](Invoice& i) { i.isProforma = true; })},
        {"another currency", with([](Invoice& i) { i.currency = u"BGN"_s; })},
        {"another total", with([](Invoice& i) { i.totalAmountOverride = 316.49; })},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(c.allowed) << c.name;

    // No tax id in the draft: the name decides.
    EurowagImportDraft unnamed = settled;
    unnamed.supplierTaxId.clear();
    Invoice byName = stored;
    byName.clientVatNumber.reset();
    // The name is compared without regard to outer blanks and letter case. Both tax ids are
    // cleared first, otherwise the name would not be what decides.
    byName.clientName = u"  w.a.g. issuing services, A.S. "_s;
    EXPECT_TRUE(matchesEurowagIssuer(byName, unnamed));
    byName.clientName = u"Another fuel card"_s;
    EXPECT_FALSE(matchesEurowagIssuer(byName, unnamed));

    // Nothing to settle: equal figures, payable above balance, or financing.
    Invoice plain = composeEurowagInvoice(fd::sampleDraft(), choices());
    EXPECT_FALSE(canRecordProviderReconciliation(plain, fd::sampleDraft())) << "amount 0";
    EurowagImportDraft payableAbove = settled;
    // The row reads document, invoiced, balance, payable. A payable of 60.50 above a balance of
    // 60.00 in this one row takes the settlement away from the whole draft.
    payableAbove.statements[1] = {u"1000000002"_s, 6050, 6000, 6050};
    EXPECT_FALSE(payableAbove.hasProviderSettlement());
    EXPECT_FALSE(canRecordProviderReconciliation(composeEurowagInvoice(payableAbove, choices()), payableAbove));
}

} // namespace
} // namespace quorvane
