// The editor's life beside its form on a manual clock: the preparation and its Retry with what
// the leave guard may do meanwhile, the baseline after a save, the preview's debounce, the
// customer link, and VAT-lookup answers written into the client block.

#include "finance/editor/InvoiceEditorController.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <QFuture>
#include <QPromise>

#include <qcoro/qcorofuture.h>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// A form and a controller are built side by side on a clock that the test moves by hand. Some
// tests type into the form and read the controller's busy, unsaved and preview state; others call
// the controller and read what it wrote into the form. The form and the clock are created before
// the controller that is built on them, so they also outlive it. The tests share this opening of a
// new debit invoice with a fixed time, so a run does not depend on the day.
InvoiceEditorOpening newDebit()
{
    InvoiceEditorOpening opening;
    opening.paymentType = PaymentType::debit;
    opening.now = *Instant::parseIso(u"2025-06-10T09:30:00Z"_s);
    return opening;
}

// A preparation that waits for the test, then fails or succeeds as told.
struct Preparation {
    // Set by a run of the coroutine and null before the first one, so finish() may be called only
    // after a preparation has started.
    std::shared_ptr<QPromise<void>> gate;
    bool fail = false;
    int runs = 0;
    std::function<QCoro::Task<void>()> function()
    {
        // After the wait the coroutine reads its members through this closure, so the closure and
        // this object must both still exist when the gate opens. The test declares the preparation
        // before the controller for that reason.
        return [this]() -> QCoro::Task<void> {
            ++runs;
            // A finished promise cannot be waited on again, so each run, the Retry included, makes
            // a new one.
            gate = std::make_shared<QPromise<void>>();
            gate->start();
            // The local copy keeps this run's promise alive while it waits, even if another run
            // replaces the member.
            auto waiting = gate;
            co_await waiting->future();
            // The flag is read after the wait, so the test can choose the outcome at any time
            // between the start and finish().
            if (fail)
                throw std::runtime_error("Linked work order was deleted");
        };
    }
    void finish()
    {
        gate->finish();
        // The waiting coroutine is resumed through the event loop, and the work that follows may
        // post further events, so several rounds are handled before the test looks at the result.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

TEST(InvoiceEditorControllerTest, PreparationRetryAndTheLeaveGuard)
{
    const struct {
        const char* name;
        bool originalDocument;
        bool unsavedWhileFailed;
    } cases[] = {
        {"plain invoice: a failed page can be left without a question", false, false},
        {"import with its original document: leaving asks", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ManualClock clock;
        InvoiceEditorFields fields(newDebit());
        Preparation preparation;
        InvoiceEditorController controller(fields, clock,
            {.savedInvoice = std::nullopt, .hasPendingOriginalDocument = c.originalDocument, .prepare = preparation.function(),
                .describeFailure = [](std::exception_ptr, Language language) {
                    return language == Language::english ? u"Could not load"_s : u"Грешка"_s;
                }});
        QSignalSpy changes(&controller, &InvoiceEditorController::stateChanged);
        // The controller counts as preparing from its construction, before the preparation is
        // started, because it was given one to run.
        EXPECT_TRUE(controller.isPreparing());
        controller.startPreparation();
        EXPECT_TRUE(controller.isBusy()) << "leave requests wait for the preparation";
        // While the preparation runs, both cases count as unsaved. The difference between them
        // shows after the failure, when a pending original document alone still makes leaving ask.
        EXPECT_TRUE(controller.hasUnsavedChanges());

        preparation.fail = true;
        preparation.finish();
        EXPECT_TRUE(controller.isPreparing()) << "the overlay stays with its error";
        EXPECT_TRUE(controller.hasPreparationError());
        EXPECT_EQ(controller.preparationError(Language::bulgarian), u"Грешка"_s);
        EXPECT_FALSE(controller.isBusy()) << "Close and Cancel work on a failed page";
        EXPECT_EQ(controller.hasUnsavedChanges(), c.unsavedWhileFailed);

        // Retry clears the error at once and prepares again.
        preparation.fail = false;
        // The second start calls the same function again, which is why two runs are counted below.
        controller.startPreparation();
        EXPECT_FALSE(controller.hasPreparationError());
        EXPECT_TRUE(controller.isBusy());
        preparation.finish();
        EXPECT_EQ(preparation.runs, 2);
        EXPECT_FALSE(controller.isPreparing());
        EXPECT_FALSE(controller.isBusy());
        // The prepared form is the new baseline, so filling it in does not count as a change. Just
        // the original document that is still to be stored can make this true.
        EXPECT_EQ(controller.hasUnsavedChanges(), c.originalDocument);
        // The start, the failure, the Retry and the success each change the state. The bound is a
        // lower one, so additional signals do no harm.
        EXPECT_GE(changes.size(), 4);

        fields.clientName.setText(u"Клиент ООД"_s);
        EXPECT_TRUE(controller.hasUnsavedChanges());
        Invoice saved;
        saved.id = u"inv-1"_s;
        saved.invoiceNumber = u"0000000001"_s;
        saved.clientName = u"Клиент ООД"_s;
        saved.paymentType = PaymentType::debit;
        // The dates are taken from the form, so the saved invoice matches what the form holds at
        // this moment.
        saved.issueDate = fields.issueDate;
        saved.dueDate = fields.dueDate;
        // The second argument says that the original document was stored along with the invoice,
        // which ends its pending state. In the plain case there was none to clear.
        controller.setSavedInvoice(saved, true);
        EXPECT_TRUE(controller.isSaved());
        EXPECT_FALSE(controller.hasPendingOriginalDocument());
        EXPECT_FALSE(controller.hasUnsavedChanges()) << "after a save that stored the document, leaving does not ask";

        controller.setPrinting(true);
        EXPECT_TRUE(controller.isBusy());
        // Printing is switched off before loading is switched on, so the next check shows that
        // loading linked work orders is enough on its own to be busy.
        controller.setPrinting(false);
        controller.setLoadingLinkedWorkOrders(true);
        EXPECT_TRUE(controller.isBusy());
    }
}

TEST(InvoiceEditorControllerTest, PreviewFollowsTheFormAfterAQuietPeriod)
{
    testing::ManualClock clock;
    InvoiceEditorFields fields(newDebit());
    InvoiceEditorController controller(fields, clock, {});
    QSignalSpy previews(&controller, &InvoiceEditorController::previewRequested);

    fields.clientName.setText(u"A"_s);
    clock.advance(200ms);
    fields.clientName.setText(u"AB"_s);
    // The second keystroke came at 200 ms, so its wait of 300 ms ends at 500 ms and the clock now
    // stands at 499 ms. The first keystroke's own wait would have ended at 300 ms, so a preview by
    // now would mean that it was not restarted.
    clock.advance(299ms);
    EXPECT_EQ(previews.size(), 0) << "each keystroke restarts the wait";
    clock.advance(1ms);
    ASSERT_EQ(previews.size(), 1);
    // The signal carries the document revision. Two keystrokes in one quiet period make a single
    // revision, number 1.
    EXPECT_EQ(previews[0][0].toULongLong(), 1u);

    fields.notes.setText(u"Note"_s);
    controller.flushPreview();
    EXPECT_EQ(previews.size(), 2) << "a flush renders at once";
    // A whole second is well past the 300 ms wait, so a timer left running by the flush would show
    // up as a third preview.
    clock.advance(1s);
    EXPECT_EQ(previews.size(), 2) << "and cancels the pending wait";
    EXPECT_EQ(controller.documentRevision(), 2u);
}

TEST(InvoiceEditorControllerTest, CustomerLinkAndVatAnswers)
{
    testing::ManualClock clock;
    InvoiceEditorFields fields(newDebit());
    InvoiceEditorController controller(fields, clock, {});
    // The currency and tax checks below rest on this: the euro is a foreign currency for this
    // form, so changing to it sets the tax rate to 0.
    ASSERT_EQ(fields.homeCurrency, u"BGN"_s);

    Customer chosen;
    chosen.id = u"c-1"_s;
    chosen.name = u"Chosen Ltd"_s;
    controller.selectCustomer(chosen);
    EXPECT_EQ(controller.customerLink(), (InvoiceCustomerLink{u"c-1"_s, true}));
    // Clearing drops the link together with the client's fields, so no link to the earlier
    // customer stays behind an empty block.
    controller.clearClient();
    EXPECT_EQ(controller.customerLink(), InvoiceCustomerLink{});
    EXPECT_TRUE(fields.clientName.text().isEmpty());

    // "Use This Data" replaces what was typed, also with nothing, and keeps VAT, e-mail and MOL.
    fields.clientPhoneNumber.setText(u"+359 888"_s);
    fields.clientEmail.setText(u"typed@firma.bg"_s);
    fields.clientVatNumber.setText(u"BG123456789"_s);
    Customer stored;
    stored.id = u"c-2"_s;
    stored.name = u"Stored EOOD"_s;
    stored.address = u"Sofia"_s;
    // This differs from the typed number on purpose, so that the check below can tell which of the
    // two was kept.
    stored.vatNumber = u"BG999"_s;
    controller.applyStoredCustomer(stored, u"BG123456789"_s);
    EXPECT_EQ(fields.clientName.text(), u"Stored EOOD"_s);
    EXPECT_EQ(fields.clientAddress.text(), u"Sofia"_s);
    // The stored customer has no phone number, so the typed one is emptied. It has no e-mail
    // either, yet the typed e-mail stays, because that field is not part of the replacement.
    EXPECT_EQ(fields.clientPhoneNumber.text(), QString());
    EXPECT_EQ(fields.clientEmail.text(), u"typed@firma.bg"_s);
    EXPECT_EQ(fields.clientVatNumber.text(), u"BG123456789"_s);
    EXPECT_EQ(fields.selectedCurrency, u"EUR"_s) << "a Bulgarian number bills in euro";
    EXPECT_EQ(fields.taxRate.text(), u"0"_s) << "outside the home currency";
    EXPECT_EQ(controller.customerLink(), InvoiceCustomerLink{}) << "the link is left as it was";

    // VIES answers: a late one for another number changes nothing; empty values keep the block.
    const struct {
        const char* name;
        QString vatInField;
        QString checked;
        QString address;
        QString company;
        std::optional<QString> eik;
        bool applied;
        QString expectedName;
        QString expectedCurrency;
    } answers[] = {
        {"the number changed meanwhile", u"PL5260250995"_s, u"BG123456789"_s, u"Varna"_s, u"Late"_s, u"123"_s, false,
            u"Stored EOOD"_s, u"EUR"_s},
        {"an answer without a name", u"PL5260250995"_s, u"PL5260250995"_s, u"Warszawa"_s, u""_s, std::nullopt, true,
            u"Stored EOOD"_s, u"PLN"_s},
        {"a full answer", u" BG123456789 "_s, u"BG123456789"_s, u"Sofia 1000, BG"_s, u"VIES AD"_s, u"123456789"_s, true,
            u"VIES AD"_s, u"EUR"_s},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.name);
        // Writing the number alone does not change the currency: in the first row the field
        // already holds a Polish number, and the euro stays because the answer is turned away.
        fields.clientVatNumber.setText(a.vatInField);
        const QString addressBefore = fields.clientAddress.text();
        // The answer is applied when the checked number equals the field's number without its
        // surrounding blanks, as the last row shows. An empty company name keeps the old name,
        // while the address from the same answer is still written.
        EXPECT_EQ(controller.applyViesResult(a.address, a.company, a.eik, a.checked), a.applied);
        EXPECT_EQ(fields.clientName.text(), a.expectedName);
        EXPECT_EQ(fields.clientAddress.text(), a.applied ? a.address : addressBefore);
        EXPECT_EQ(fields.selectedCurrency, a.expectedCurrency);
    }
    EXPECT_EQ(fields.clientEik.text(), u"123456789"_s);

    // A one-character VAT text changes no currency.
    fields.selectCurrency(u"USD"_s);
    fields.clientVatNumber.setText(u"B"_s);
    // The checked text equals the field, so the answer is not turned away as a late one. One
    // character is too short for a two-letter country prefix, so the dollar stays.
    controller.applyViesResult({}, {}, std::nullopt, u"B"_s);
    EXPECT_EQ(fields.selectedCurrency, u"USD"_s);
}

// The company's defaults: a new invoice takes the home currency and the stored rate, else its
// country's standard rate, else 20; a stored invoice only learns the home currency.
TEST(InvoiceEditorControllerTest, CompanyDefaultsGiveTheCurrencyAndTheTaxRate)
{
    struct Case {
        const char* name;
        bool stored;
        std::optional<double> storedRate;
        QString country;
        QString expectedCurrency;
        QString expectedRate;
    };
    // The stored 9 wins over the country's rate, and "de" in small letters still finds 19. Without
    // a rate for CH the result is 20, and the stored invoice keeps its lev and its 7 although the
    // home currency becomes the euro.
    const Case cases[] = {
        {"a stored default rate", false, 9, u"BG"_s, u"EUR"_s, u"9.0"_s},
        {"the country's standard rate", false, std::nullopt, u"de"_s, u"EUR"_s, u"19.0"_s},
        {"no rate for the country", false, std::nullopt, u"CH"_s, u"EUR"_s, u"20.0"_s},
        {"a stored invoice keeps its own", true, 9, u"BG"_s, u"BGN"_s, u"7.0"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ManualClock clock;
        InvoiceEditorOpening opening = newDebit();
        Invoice invoice;
        invoice.id = u"inv-1"_s;
        invoice.currency = u"BGN"_s;
        invoice.taxRate = 7;
        if (c.stored)
            opening.invoice = invoice;
        InvoiceEditorFields fields(opening);
        // The controller gets the same optional as the form, empty for a new invoice, so the two
        // agree on whether the invoice is a stored one.
        InvoiceEditorController controller(fields, clock, {.savedInvoice = opening.invoice});
        controller.applyCompanyDefaults(u"EUR"_s, c.storedRate, c.country);
        EXPECT_EQ(fields.homeCurrency, u"EUR"_s);
        EXPECT_EQ(fields.selectedCurrency, c.expectedCurrency);
        EXPECT_EQ(fields.taxRate.text(), c.expectedRate);
    }

    // Choosing the home currency again gives the company's rate, not 0.
    testing::ManualClock clock;
    InvoiceEditorFields fields(newDebit());
    InvoiceEditorController controller(fields, clock, {});
    // No stored rate is given, so the company's rate comes from its country. It has to be
    // remembered, because the change to dollars below overwrites the field with 0.
    controller.applyCompanyDefaults(u"EUR"_s, std::nullopt, u"BG"_s);
    fields.selectCurrency(u"USD"_s);
    EXPECT_EQ(fields.taxRate.text(), u"0"_s);
    fields.selectCurrency(u"EUR"_s);
    EXPECT_EQ(fields.taxRate.text(), u"20.0"_s);
}

// A Bulgarian VAT number fills an empty EIK, never a typed one; the untouched blank line of a new
// invoice takes the default unit, and so do lines added to a form without lines.
TEST(InvoiceEditorControllerTest, EikFromTheVatNumberAndTheDefaultUnit)
{
    testing::ManualClock clock;
    InvoiceEditorFields fields(newDebit());
    InvoiceEditorController controller(fields, clock, {});
    // Blanks and small letters are accepted, and both 9 and 13 digits after BG give an EIK.
    // Another country's prefix, or just 5 digits, leaves the field empty.
    const std::pair<QString, QString> vats[] = {{u" bg175074752 "_s, u"175074752"_s},
        {u"BG1750747520001"_s, u"1750747520001"_s}, {u"DE123456789"_s, QString()}, {u"BG12345"_s, QString()}};
    for (const auto& [vat, eik] : vats) {
        // The EIK is emptied before the number is set, since a filled one is not replaced and the
        // previous row's value would stay.
        fields.clientEik.setText(QString());
        fields.clientVatNumber.setText(vat);
        EXPECT_EQ(fields.clientEik.text(), eik) << vat.toStdString();
    }
    fields.clientEik.setText(u"999"_s);
    fields.clientVatNumber.setText(u"BG175074752"_s);
    EXPECT_EQ(fields.clientEik.text(), u"999"_s);

    // The new form already holds one blank line. The call changes that line and also sets the
    // form's default, which the line added after clear() takes.
    controller.applyDefaultQuantityType(InvoiceQuantityType::hours);
    EXPECT_EQ(fields.lineItems.at(0).quantityType, InvoiceQuantityType::hours);
    fields.lineItems.clear();
    fields.addLine(fields.defaultQuantityType);
    EXPECT_EQ(fields.lineItems.at(0).quantityType, InvoiceQuantityType::hours);

    LineItemDraft touched = fields.lineItems.at(0);
    // The description is what makes the line count as touched. Its unit is none, so an overwrite
    // by the next default would be visible.
    touched.description = u"Waiting"_s;
    touched.quantityType = InvoiceQuantityType::none;
    fields.updateLine(0, touched);
    controller.applyDefaultQuantityType(InvoiceQuantityType::tonnes);
    EXPECT_EQ(fields.lineItems.at(0).quantityType, InvoiceQuantityType::none) << "a touched line keeps its unit";
}

TEST(InvoiceEditorControllerTest, LinkAndUnlinkWorkOrders)
{
    testing::ManualClock clock;
    InvoiceEditorFields fields(newDebit());
    InvoiceEditorController controller(fields, clock, {});
    fields.lineItems.clear();
    Trip a;
    a.id = u"a"_s;
    a.tripNumber = u"WO-1"_s;
    Trip b;
    b.id = u"b"_s;
    b.tripNumber = u"WO-2"_s;
    controller.linkWorkOrder(a);
    controller.linkWorkOrder(b);
    // Linking the same trip again must add neither a second entry nor a second number.
    controller.linkWorkOrder(a);
    ASSERT_EQ(fields.selectedTrips.size(), 2) << "linked once";
    EXPECT_TRUE(fields.workOrderNumber.text().contains(u"WO-1"_s));
    LineItemDraft ofA;
    ofA.tripId = u"a"_s;
    ofA.description = u"A1"_s;
    LineItemDraft byHand;
    byHand.description = u"hand"_s;
    LineItemDraft ofB = ofA;
    ofB.tripId = u"b"_s;
    ofB.description = u"B1"_s;
    // The lines of trip a stand at both ends, around a line typed by hand and one of trip b.
    // Removing just the first match, or one adjacent run, would leave one of them behind.
    fields.lineItems = {ofA, byHand, ofB, ofA};
    controller.unlinkWorkOrder(u"a"_s);
    ASSERT_EQ(fields.selectedTrips.size(), 1);
    EXPECT_EQ(fields.selectedTrips[0].id, u"b"_s);
    QStringList left;
    for (const LineItemDraft& line : fields.lineItems)
        left.append(line.description);
    EXPECT_EQ(left, (QStringList{u"hand"_s, u"B1"_s})) << "exactly its lines go; the rest keep their order";
    // The work-order text follows the links, so the number of the unlinked trip has to leave it as
    // well.
    EXPECT_FALSE(fields.workOrderNumber.text().contains(u"WO-1"_s));
}

} // namespace
} // namespace quorvane
