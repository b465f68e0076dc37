// The invoice editor's form state: what a new and an opened invoice start with, the snapshot that
// decides unsaved changes, the due date across a change of daylight saving time, the default
// stored line texts kept on opening, and the operations the screen runs on lines, client,
// currency and status.

#include "core/util/SofiaTime.h"
#include "finance/editor/EuVatRateTable.h"
#include "finance/editor/InvoiceCategories.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/tests/FinanceTestInvoices.h"
#include "testing/LocalTimeZone.h"
#include "testing/TestSupport.h"

#include <QDateTime>
#include <QSignalSpy>

#include <ctime>
#include <functional>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Midday in both UTC and Sofia (12:30 there in June), and the 30 days after it hold no clock
// change, so tests built on it stay clear of midnight and daylight saving unless they set their
// own date.
const Instant kNow = *Instant::parseIso(u"2025-06-10T09:30:00Z"_qs);

// No invoice opens the form as a new one. The payment type is the editor's own argument, kept
// apart from the invoice's, so a test can make the two disagree.
InvoiceEditorOpening openingOf(std::optional<Invoice> invoice, std::optional<PaymentType> type = std::nullopt)
{
    InvoiceEditorOpening opening;
    opening.invoice = std::move(invoice);
    opening.paymentType = type;
    opening.now = kNow;
    return opening;
}

// Only the two members the form reads in these tests are set: the id goes into the snapshot and
// links lines to trips, the number feeds the work order text.
Trip trip(const QString& id, const QString& number)
{
    Trip t;
    t.id = id;
    t.tripNumber = number;
    return t;
}

// Runs `body` with the process in the local time of `zone`.
void inZone(const char* zone, const std::function<void()>& body)
{
    // This has to be a named object. An unnamed temporary would be destroyed at the end of its own
    // statement, before body() runs.
    const testing::LocalTimeZone local(zone);
    body();
}

// Runs `body` with the process in Bulgarian local time.
void inSofia(const std::function<void()>& body)
{
    inZone("Europe/Sofia", body);
}

TEST(InvoiceEditorFieldsTest, NewInvoicesStartWithTheDefaultsOfTheirDirection)
{
    struct Case {
        std::optional<PaymentType> type;
        PaymentType expectedType;
        InvoiceStatus expectedStatus;
    };
    // A missing direction counts as debit. The starting status follows the direction: an outgoing
    // invoice begins as draft, an incoming one as received.
    for (const Case& c : {Case{std::nullopt, PaymentType::debit, InvoiceStatus::draft},
             Case{PaymentType::debit, PaymentType::debit, InvoiceStatus::draft},
             Case{PaymentType::credit, PaymentType::credit, InvoiceStatus::received}}) {
        InvoiceEditorFields form(openingOf(std::nullopt, c.type));
        EXPECT_EQ(form.paymentType, c.expectedType);
        EXPECT_EQ(form.status, c.expectedStatus);
        EXPECT_EQ(form.paymentTerms.text(), u"30"_qs);
        EXPECT_EQ(form.taxRate.text(), u"20.0"_qs);
        EXPECT_EQ(form.selectedCurrency, u"BGN"_qs);
        EXPECT_TRUE(form.isInvoiceNumberAuto);
        EXPECT_EQ(form.issueDate, kNow);
        // The days are added to the local time, not to the UTC instant, so the expected value
        // keeps the wall clock of the issue date in whatever zone the test runs.
        EXPECT_EQ(form.dueDate.toDateTime().toLocalTime(), kNow.toDateTime().toLocalTime().addDays(30));
        // ASSERT ends the test here when the count is wrong; with EXPECT the next lines would
        // index an empty list.
        ASSERT_EQ(form.lineItems.size(), 1);
        EXPECT_EQ(form.lineItems[0], blankLineItemDraft());
        EXPECT_EQ(form.lineItems[0].quantity, 1);
        // The form is on automatic numbering, so the save gets an empty number.
        EXPECT_EQ(form.invoiceNumberForSave(false), QString());
    }
}

TEST(InvoiceEditorFieldsTest, AnOpenedInvoiceKeepsItsOwnValues)
{
    Invoice invoice = testing::sampleInvoice(u" 2025000007 "_qs);
    invoice.paymentType = PaymentType::debit;
    invoice.taxRate = 7.5;
    // Zero is a real override and differs from none: the total shows 0.0 below, while the tax
    // amount text stays empty.
    invoice.totalAmountOverride = 0;
    invoice.currency = u"eur"_qs;
    invoice.items.clear();
    // The invoice says debit and the argument says credit, so the checks can tell which of them
    // the form took.
    InvoiceEditorFields form(openingOf(invoice, PaymentType::credit));
    EXPECT_EQ(form.paymentType, PaymentType::credit) << "the editor's argument wins";
    // Opening as credit does not turn the status into received, although a new credit invoice
    // starts with it. The stored status stands.
    EXPECT_EQ(form.status, InvoiceStatus::sent);
    EXPECT_EQ(form.paymentTerms.text(), QString()) << "absent payment terms are not 30";
    EXPECT_EQ(form.dueDate, invoice.dueDate) << "the due date is not recomputed on opening";
    EXPECT_EQ(form.taxRate.text(), u"7.5"_qs);
    // The default rate follows the opened invoice too; it is not the 20.0 that a new invoice gets.
    EXPECT_EQ(form.defaultTaxRateText, u"7.5"_qs);
    EXPECT_EQ(form.totalAmount.text(), u"0.0"_qs);
    EXPECT_EQ(form.taxAmount.text(), QString());
    // The stored code is lower case and comes out in upper case.
    EXPECT_EQ(form.selectedCurrency, u"EUR"_qs);
    EXPECT_FALSE(form.isInvoiceNumberAuto);
    EXPECT_EQ(form.lineItems, QList<LineItemDraft>{blankLineItemDraft()}) << "an invoice without lines gets one";

    // A number of blanks alone counts as no number, so the form goes back to automatic numbering.
    invoice.invoiceNumber = u"  "_qs;
    EXPECT_TRUE(InvoiceEditorFields(openingOf(invoice)).isInvoiceNumberAuto);
}

// Opening never rewrites a stored line: the PDF prints the default phrase in its own language.
TEST(InvoiceEditorFieldsTest, AStoredLineKeepsItsTextOnOpening)
{
    // The texts cover the default phrase in both languages with a route after it, the English
    // phrase in lower case, and a text unrelated to it. Each one has to come through unchanged.
    for (const QString& description : {u"Транспортна услуга: София - Берлин"_qs, u"Transport service: Sofia - Berlin"_qs,
             u"transport service Sofia"_qs, u"Ferry"_qs}) {
        Invoice invoice = testing::sampleInvoice(u"1"_qs);
        invoice.items[0].description = description;
        const InvoiceEditorFields form(openingOf(invoice));
        EXPECT_EQ(form.lineItems[0].description, description);
    }
    // The language is matched without regard to case and with its region ignored, so bg-BG and BG
    // both give the Bulgarian phrase. Any language tested other than Bulgarian gets the English
    // one.
    EXPECT_EQ(defaultTransportDescription(u"bg-BG"_qs), u"Транспортна услуга"_qs);
    EXPECT_EQ(defaultTransportDescription(u"BG"_qs), u"Транспортна услуга"_qs);
    EXPECT_EQ(defaultTransportDescription(u"de"_qs), u"Transport service"_qs);
}

TEST(InvoiceEditorFieldsTest, TheDueDateCountsCalendarDaysFromTheStartOfTheTerm)
{
    inSofia([] {
        InvoiceEditorFields form(openingOf(std::nullopt));
        // 23:30 on 29 March, before the clocks go forward: 30 × 24 h would end at 00:30 of 29 April.
        form.issueDate = Instant::fromDateTime(QDateTime(QDate(2025, 3, 29), QTime(23, 30), Qt::LocalTime)).toUtc();
        // The new form's terms text is 30, so this counts 30 days from the issue date set above.
        form.applyPaymentTermDueDate();
        EXPECT_EQ(form.dueDate.toDateTime().toLocalTime(), QDateTime(QDate(2025, 4, 28), QTime(23, 30), Qt::LocalTime));
        // The days are counted in local time, but the result has to come back as UTC, like the
        // issue date it was given.
        EXPECT_TRUE(form.dueDate.isUtc());

        struct Case {
            QString terms;
            QDate due;
        };
        // The number is picked out of the surrounding text: 45 days from 29 March is 13 May. Zero
        // is a valid term and gives the issue day itself, while a text without a number, or an
        // empty one, falls back to 30 days.
        for (const Case& c : {Case{u"45 days"_qs, QDate(2025, 5, 13)}, Case{u"net 0"_qs, QDate(2025, 3, 29)},
                 Case{u"on receipt"_qs, QDate(2025, 4, 28)}, Case{QString(), QDate(2025, 4, 28)}}) {
            form.paymentTerms.setText(c.terms);
            form.applyPaymentTermDueDate();
            EXPECT_EQ(form.dueDate.toDateTime().toLocalTime().date(), c.due) << c.terms.toStdString();
        }

        // A start of the term wins over the issue date; a new invoice's own default counts the same way.
        form.paymentTerms.setText(u"10"_qs);
        // This term crosses the autumn change on 26 October. Ten times 24 hours would end at 22:30
        // on 30 October, but counting calendar days keeps 23:30.
        form.paymentTermStartDate = Instant::fromDateTime(QDateTime(QDate(2025, 10, 20), QTime(23, 30), Qt::LocalTime));
        form.applyPaymentTermDueDate();
        EXPECT_EQ(form.dueDate.toDateTime(), QDateTime(QDate(2025, 10, 30), QTime(23, 30), Qt::LocalTime));
        InvoiceEditorOpening late = openingOf(std::nullopt);
        // The constructor works out the first due date itself, without a call to
        // applyPaymentTermDueDate. From 23:45 on 29 March, 30 times 24 hours would reach 00:45 on
        // 29 April, so the date alone shows which way it counted.
        late.now = Instant::fromDateTime(QDateTime(QDate(2025, 3, 29), QTime(23, 45), Qt::LocalTime)).toUtc();
        EXPECT_EQ(InvoiceEditorFields(late).dueDate.toDateTime().toLocalTime().date(), QDate(2025, 4, 28));
    });
}

// On machines in other zones, the days are the company's: a picked issue day keeps the time of day
// it has in Sofia, and a term counts Sofia's days across the change to summer time.
TEST(InvoiceEditorFieldsTest, DocumentDaysAreTheCompanysOnAnyMachine)
{
    // One zone level with UTC, one behind it and the company's own. The expected values are the
    // same in all three, so a result that leans on the machine's zone fails in at least one.
    for (const char* zone : {"UTC", "America/New_York", "Europe/Sofia"}) {
        SCOPED_TRACE(zone);
        inZone(zone, [] {
            // 22:30 UTC on 31 December is 00:30 on New Year's Day in Sofia.
            const Instant lateEvening = *Instant::parseIso(u"2026-12-31T22:30:00Z"_qs);
            EXPECT_EQ(sofiaCalendarDay(onCompanyDay(lateEvening, QDate(2027, 1, 5))), QDate(2027, 1, 5));
            // The time of day kept is 00:30 in Sofia, and 00:30 there on 5 January is 22:30 UTC on
            // 4 January. The UTC date is therefore one day behind the day that was picked.
            EXPECT_EQ(onCompanyDay(lateEvening, QDate(2027, 1, 5)), *Instant::parseIso(u"2027-01-04T22:30:00Z"_qs));
            // Counted from the Sofia day, 1 January plus 30 days is 31 January.
            EXPECT_EQ(sofiaCalendarDay(addLocalCalendarDays(lateEvening, 30)), QDate(2027, 1, 31));

            // 23:30 in Sofia on 29 March 2025, before the clocks go forward: 30 days later is 28 April.
            InvoiceEditorFields form(openingOf(std::nullopt));
            form.issueDate = *Instant::parseIso(u"2025-03-29T21:30:00Z"_qs);
            form.paymentTerms.setText(u"30"_qs);
            form.applyPaymentTermDueDate();
            // 23:30 in Sofia is 21:30 UTC before the change and 20:30 UTC after it, so the term
            // lasts 719 hours. Counting in UTC or New York days would give 21:30 UTC, which is
            // already 00:30 on 29 April in Sofia.
            EXPECT_EQ(form.dueDate, *Instant::parseIso(u"2025-04-28T20:30:00Z"_qs));
            EXPECT_TRUE(form.dueDate.isUtc());
        });
    }
}

TEST(InvoiceEditorFieldsTest, TheSnapshotChangesWithEveryEditAndOnlyWithThem)
{
    Invoice invoice = testing::sampleInvoice(u"2025000007"_qs);
    // The identity is set so that its absence from the snapshot below shows it is left out on
    // purpose and not just because it was empty.
    invoice.items[0].vehicleIdentityId = u"vehicle-1"_qs;
    InvoiceEditorFields form(openingOf(invoice));
    // A quote, a backslash, a tab, a line break and Cyrillic letters in one text: a missed escape
    // would either break the parse below or change the text that comes back.
    form.notes.setText(u"Quote \" back\\slash\ttab\nline Кирилица"_qs);
    form.selectedTrips = {trip(u"t1"_qs, u"T-1"_qs)};
    const QString saved = form.snapshot();

    // It is JSON with the members in their order, texts escaped.
    const Json parsed = Json::parse(saved.toStdString());
    // The keys are gathered in the order the parser holds them. This check needs a Json type that
    // keeps insertion order; one sorted by key would give an alphabetical list and fail.
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"invoiceNumber", "mol", "clientName", "clientEmail", "clientAddress",
                        "clientVatNumber", "clientEik", "clientPhoneNumber", "iban", "notes", "paymentTerms",
                        "purchaseOrderNumber", "taxRate", "taxAmount", "totalAmount", "workOrderNumber", "issueDate",
                        "dueDate", "paymentTermStartDate", "status", "paymentType", "isProforma", "isCopy",
                        "isInvoiceNumberAuto", "selectedCurrency", "lineItems", "selectedTrips"}));
    EXPECT_EQ(QString::fromStdString(parsed["notes"].get<std::string>()), form.notes.text());
    EXPECT_EQ(parsed["status"], "sent");
    EXPECT_TRUE(parsed["paymentTermStartDate"].is_null());
    // A trip goes in by its id alone, without its number.
    EXPECT_EQ(parsed["selectedTrips"], Json::array({"t1"}));
    EXPECT_EQ(parsed["lineItems"][0]["quantityType"], "count");
    EXPECT_FALSE(parsed["lineItems"][0].contains("vehicleIdentityId"));
    // The count fixes the shape of a line in the snapshot. Adding or dropping a line member there
    // means updating this number as well.
    EXPECT_EQ(parsed["lineItems"][0].size(), 16u);

    // Notes and trips were set by hand on the first form and do not come from the invoice, so they
    // have to be repeated before the two can match.
    InvoiceEditorFields same(openingOf(invoice));
    same.notes.setText(form.notes.text());
    same.selectedTrips = form.selectedTrips;
    EXPECT_EQ(same.snapshot(), saved) << "equal states give equal text";

    // Not edits: display switches, review marks, the vehicle identity, the saved number, the home currency.
    form.showAmountInWords = !form.showAmountInWords;
    form.showPaymentTerms = !form.showPaymentTerms;
    form.fieldsToReview.insert(u"issueDate"_qs);
    form.hasSourceDocument = true;
    form.sourceTotalAmount = 12;
    form.homeCurrency = u"EUR"_qs;
    // This is the remembered default, not the taxRate text. The text is part of the snapshot; the
    // default is not.
    form.defaultTaxRateText = u"0.0"_qs;
    form.savedInvoiceNumber = u"other"_qs;
    form.lineItems[0].vehicleIdentityId = u"vehicle-2"_qs;
    EXPECT_EQ(form.snapshot(), saved);

    // Each entry changes one thing, and small changes count: a single blank in the notes, one
    // second on the issue date, or the same trip listed twice. An entry must set a value the
    // sample does not already have, or its check fails.
    const std::function<void(InvoiceEditorFields&)> edits[] = {
        [](InvoiceEditorFields& f) { f.notes.setText(u" "_qs); },
        [](InvoiceEditorFields& f) { f.workOrderNumber.setText(u"T-1"_qs); },
        [](InvoiceEditorFields& f) { f.issueDate = f.issueDate.addSecs(1); },
        [](InvoiceEditorFields& f) { f.paymentTermStartDate = f.issueDate; },
        [](InvoiceEditorFields& f) { f.status = InvoiceStatus::paid; },
        [](InvoiceEditorFields& f) { f.paymentType = PaymentType::credit; },
        [](InvoiceEditorFields& f) { f.isCopy = true; },
        [](InvoiceEditorFields& f) { f.isInvoiceNumberAuto = true; },
        [](InvoiceEditorFields& f) { f.selectedCurrency = u"BGN"_qs; },
        [](InvoiceEditorFields& f) { f.lineItems[0].unitPrice = 101; },
        [](InvoiceEditorFields& f) { f.lineItems[0].transactionDate = f.issueDate; },
        [](InvoiceEditorFields& f) { f.addLine(InvoiceQuantityType::tonnes); },
        [](InvoiceEditorFields& f) { f.selectedTrips.append(trip(u"t1"_qs, u"T-1"_qs)); },
    };
    for (std::size_t i = 0; i < std::size(edits); ++i) {
        // A new form for every edit keeps the edits apart; on a shared form, one that went
        // unnoticed would be hidden by an earlier one.
        InvoiceEditorFields edited(openingOf(invoice));
        edited.notes.setText(form.notes.text());
        edited.selectedTrips = form.selectedTrips;
        edits[i](edited);
        EXPECT_NE(edited.snapshot(), saved) << "edit " << i;
    }
    for (InvoiceEditorText* text : form.texts()) {
        InvoiceEditorFields edited(openingOf(invoice));
        edited.notes.setText(form.notes.text());
        edited.selectedTrips = form.selectedTrips;
        // texts() returns pointers into its own form, so writing through `text` would change
        // `form` and leave `edited` as it was. The position in the list finds the matching field.
        // Appending a letter makes a difference even where the text is empty.
        edited.texts()[form.texts().indexOf(text)]->setText(text->text() + u"x"_qs);
        EXPECT_NE(edited.snapshot(), saved);
    }
}

TEST(InvoiceEditorFieldsTest, NumbersForTheSaveAndAfterIt)
{
    InvoiceEditorFields fresh(openingOf(std::nullopt));
    fresh.invoiceNumber.setText(u" 42 "_qs);
    EXPECT_EQ(fresh.invoiceNumberForSave(false), QString()) << "auto numbering ignores the text";
    // Setting the text does not change the numbering mode by itself, as the check above shows.
    // This call reads the text and switches automatic numbering off, or on again when the text is
    // blank.
    fresh.invoiceNumberChanged();
    EXPECT_FALSE(fresh.isInvoiceNumberAuto);
    // Once the number is manual it is handed over trimmed: " 42 " is saved as 42.
    EXPECT_EQ(fresh.invoiceNumberForSave(false), u"42"_qs);
    fresh.invoiceNumber.setText(u"  "_qs);
    fresh.invoiceNumberChanged();
    EXPECT_TRUE(fresh.isInvoiceNumberAuto);

    Invoice stored = testing::sampleInvoice(u"2025000009"_qs);
    stored.status = InvoiceStatus::sent;
    stored.paymentTermStartDate = stored.issueDate;
    InvoiceEditorFields form(openingOf(std::nullopt));
    form.invoiceNumber.setText(u" 2025000009"_qs);
    // The spy is attached after the text is set, so it counts just the changes made by
    // applySavedInvoice.
    QSignalSpy numberChanges(&form.invoiceNumber, &InvoiceEditorText::changed);
    form.applySavedInvoice(stored);
    EXPECT_EQ(numberChanges.count(), 0) << "a number equal when trimmed is left alone";
    EXPECT_EQ(form.savedInvoiceNumber, u"2025000009"_qs);
    EXPECT_FALSE(form.isInvoiceNumberAuto);
    EXPECT_EQ(form.status, InvoiceStatus::sent);
    EXPECT_EQ(form.dueDate, stored.dueDate);
    EXPECT_EQ(form.paymentTermStartDate, stored.issueDate);
    form.invoiceNumber.setText(QString());
    // Automatic numbering is still off here, because clearing the text was not followed by
    // invoiceNumberChanged. The empty text therefore falls back to savedInvoiceNumber, which the
    // save before it filled in.
    EXPECT_EQ(form.invoiceNumberForSave(true), u"2025000009"_qs) << "a cleared number keeps the stored one";
    // Now the text differs from the stored number even when trimmed, so this time it is written
    // back.
    form.applySavedInvoice(stored);
    EXPECT_EQ(form.invoiceNumber.text(), u"2025000009"_qs);
}

TEST(InvoiceEditorFieldsTest, ClientBlockFromACustomer)
{
    InvoiceEditorFields form(openingOf(testing::sampleInvoice(u"1"_qs)));
    // Values from an earlier client, put in so the checks can see that applying a customer
    // replaces the whole block and does not just fill in what the customer has.
    form.mol.setText(u"Old MOL"_qs);
    form.iban.setText(u"BG00"_qs);
    Customer customer;
    customer.name = u"Beta Ltd"_qs;
    customer.email = u"office@beta.test"_qs;
    customer.vatNumber = u"DE123"_qs;
    customer.currentMol = QString();
    form.applyCustomer(customer);
    EXPECT_EQ(form.clientName.text(), u"Beta Ltd"_qs);
    EXPECT_EQ(form.clientEmail.text(), u"office@beta.test"_qs);
    EXPECT_EQ(form.clientVatNumber.text(), u"DE123"_qs);
    EXPECT_EQ(form.mol.text(), QString()) << "an empty accountable person clears the old one";
    // The customer here brings no bank account, and the old one must not stay behind under the new
    // client's name.
    EXPECT_EQ(form.iban.text(), QString());
    customer.currentMol = u"Ivan Petrov"_qs;
    form.applyCustomer(customer);
    EXPECT_EQ(form.mol.text(), u"Ivan Petrov"_qs);
    form.clearClientFields();
    for (InvoiceEditorText* text : {&form.clientName, &form.clientEmail, &form.mol, &form.clientVatNumber})
        EXPECT_TRUE(text->text().isEmpty());
}

TEST(InvoiceEditorFieldsTest, LineOperationsRenumberAndUnlinkWorkOrders)
{
    InvoiceEditorFields form(openingOf(std::nullopt));
    // A new form already has one blank line. It is removed to reach the case where addLine has no
    // line to take a unit from.
    form.lineItems.clear();
    form.addLine(InvoiceQuantityType::hours);
    EXPECT_EQ(form.lineItems[0].quantityType, InvoiceQuantityType::hours) << "the default unit for a first line";
    // The unit is changed so that the next calls, which still pass hours, show that the argument
    // gives way to the last line's unit.
    form.lineItems[0].quantityType = InvoiceQuantityType::tonnes;
    form.addLine(InvoiceQuantityType::hours);
    form.addLine(InvoiceQuantityType::hours);
    EXPECT_EQ(form.lineItems[2].quantityType, InvoiceQuantityType::tonnes) << "then the last line's unit";
    EXPECT_EQ(form.lineItems[2].position, 2);

    for (qsizetype i = 0; i < 3; ++i)
        form.lineItems[i].description = QString::number(i);
    // The line is taken out at 2 and put in at 0, so 0, 1, 2 becomes 2, 0, 1. The positions are
    // then numbered again from 0.
    form.moveLine(2, 0);
    QStringList order;
    for (qsizetype i = 0; i < form.lineItems.size(); ++i) {
        order << form.lineItems[i].description;
        EXPECT_EQ(form.lineItems[i].position, i);
    }
    EXPECT_EQ(order, (QStringList{u"2"_qs, u"0"_qs, u"1"_qs}));
    const QList<LineItemDraft> before = form.lineItems;
    // A target equal to the size, a negative source and a move onto itself all leave the lines
    // alone, positions included.
    for (auto [from, to] : {std::pair{0, 3}, std::pair{-1, 0}, std::pair{1, 1}})
        form.moveLine(from, to);
    EXPECT_EQ(form.lineItems, before);

    // The numbers are trimmed before they are joined. Trips a and b share one number but are
    // separate trips, and c has only a blank.
    form.selectedTrips = {trip(u"a"_qs, u"T-1"_qs), trip(u"b"_qs, u" T-1 "_qs), trip(u"c"_qs, u" "_qs)};
    form.refreshWorkOrderNumbers();
    EXPECT_EQ(form.workOrderNumber.text(), u"T-1, T-1"_qs) << "repeats kept, blanks skipped";
    form.lineItems[0].tripId = u"a"_qs;
    form.lineItems[1].tripId = u"b"_qs;
    form.lineItems[2].tripId = u"b"_qs;
    form.removeLine(2);
    EXPECT_EQ(form.selectedTrips.size(), 3) << "another line still names the work order";
    form.removeLine(1);
    // Trip b goes with the last line that named it. Trip c stays although no line names it: a
    // removal looks at the removed line's own trip, not at all unlinked ones. The work order text
    // is rebuilt by the same call.
    EXPECT_EQ(form.selectedTrips.size(), 2);
    EXPECT_EQ(form.workOrderNumber.text(), u"T-1"_qs);
    // An index past the end is ignored.
    form.removeLine(7);
    EXPECT_EQ(form.lineItems.size(), 1);
}

TEST(InvoiceEditorFieldsTest, CurrencyStatusAndDirectionRules)
{
    struct CurrencyCase {
        QString home;
        QString chosen;
        QString taxRate;
    };
    // Choosing a currency other than the home one sets the tax rate to 0. The home currency leaves
    // the rate as it is, and so does an empty choice.
    for (const CurrencyCase& c : {CurrencyCase{u"BGN"_qs, u"EUR"_qs, u"0"_qs}, CurrencyCase{u"EUR"_qs, u"EUR"_qs, u"20.0"_qs},
             CurrencyCase{u"EUR"_qs, QString(), u"20.0"_qs}}) {
        InvoiceEditorFields form(openingOf(std::nullopt));
        // This has to be set before the choice, since selectCurrency compares the two.
        form.homeCurrency = c.home;
        form.selectCurrency(c.chosen);
        EXPECT_EQ(form.taxRate.text(), c.taxRate) << c.home.toStdString() << "/" << c.chosen.toStdString();
    }

    InvoiceEditorFields form(openingOf(std::nullopt));
    form.status = InvoiceStatus::sent;
    // Making an outgoing invoice a proforma pulls the status back from sent to draft and locks it
    // there.
    form.setProforma(true);
    EXPECT_EQ(form.status, InvoiceStatus::draft);
    EXPECT_TRUE(form.isStatusLocked());
    form.setPaymentType(PaymentType::credit);
    EXPECT_EQ(form.status, InvoiceStatus::received);
    form.setPaymentType(PaymentType::debit);
    EXPECT_EQ(form.status, InvoiceStatus::sent) << "received becomes sent on an outgoing invoice";
    form.setPaymentType(PaymentType::credit);
    // On an incoming invoice the proforma switch does not force draft; received stays.
    form.setProforma(true);
    EXPECT_EQ(form.status, InvoiceStatus::received);

    // A chosen issue date clears its own review mark only; an imported document keeps its due date.
    form.fieldsToReview = {u"issueDate"_qs, u"dueDate"_qs};
    form.hasSourceDocument = true;
    const Instant due = form.dueDate;
    form.setIssueDate(kNow.addSecs(86400));
    EXPECT_EQ(form.fieldsToReview, QSet<QString>{u"dueDate"_qs});
    EXPECT_EQ(form.dueDate, due);
    form.hasSourceDocument = false;
    // The same date is set a second time, yet the due date moves: it is worked out on each call,
    // not just when the issue date differs. 11 June plus the default 30 days gives 11 July.
    form.setIssueDate(kNow.addSecs(86400));
    EXPECT_EQ(form.dueDate, addLocalCalendarDays(kNow.addSecs(86400), 30));
}

TEST(InvoiceEditorFieldsTest, CategoriesOfADirection)
{
    const QList<QString> names{u"Fuel"_qs, u"Transport"_qs, u" transport "_qs, u"Spedition"_qs};
    // Outgoing invoices get the list as it is, repeats and blanks included. For incoming ones both
    // spellings of transport drop out, as the comparison ignores case and outer blanks.
    EXPECT_EQ(categoriesForPaymentType(names, PaymentType::debit), names);
    EXPECT_EQ(categoriesForPaymentType(names, PaymentType::credit), (QList<QString>{u"Fuel"_qs, u"Spedition"_qs}));
    // On an incoming invoice transport is replaced by Spedition. On an outgoing one the name is
    // just trimmed.
    EXPECT_EQ(itemTypeForPaymentType(u" TRANSPORT "_qs, PaymentType::credit), u"Spedition"_qs);
    EXPECT_EQ(itemTypeForPaymentType(u" Transport "_qs, PaymentType::debit), u"Transport"_qs);

    InvoiceEditorFields form(openingOf(std::nullopt, PaymentType::credit));
    form.lineItems[0].itemType = u"transport"_qs;
    // The same replacement is made when the lines are prepared for saving, so a line that still
    // holds transport is not stored with it.
    EXPECT_EQ(form.lineItemsForSave().at(0).itemType, u"Spedition"_qs);
}

// Fuel picked on a line never saved and without a unit gives litres; everything else keeps the
// unit, and the amounts typed over the computed ones stay.
TEST(InvoiceEditorFieldsTest, APickedCategoryGoesIntoTheLine)
{
    const struct {
        const char* name;
        // No id marks a line that was never saved.
        std::optional<QString> id;
        InvoiceQuantityType unit;
        QString picked;
        InvoiceQuantityType expected;
    } cases[] = {
        {"new fuel line", std::nullopt, InvoiceQuantityType::none, u"Fuel"_qs, InvoiceQuantityType::litres},
        {"typed in other case, blanks", std::nullopt, InvoiceQuantityType::none, u" fUEL "_qs, InvoiceQuantityType::litres},
        {"saved line", u"line-1"_qs, InvoiceQuantityType::none, u"Fuel"_qs, InvoiceQuantityType::none},
        {"unit already set", std::nullopt, InvoiceQuantityType::tonnes, u"Fuel"_qs, InvoiceQuantityType::tonnes},
        {"not fuel", std::nullopt, InvoiceQuantityType::none, u"Ad Blue"_qs, InvoiceQuantityType::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineItemDraft line;
        line.id = c.id;
        line.quantityType = c.unit;
        line.netAmountOverride = 90.0;
        line.taxAmountOverride = 18.0;
        const LineItemDraft next = applyCategoryToLine(line, c.picked);
        // The category is kept just as picked, so " fUEL " keeps its blanks and letters. Trimming
        // and ignoring case serve only to recognise fuel for the unit.
        EXPECT_EQ(next.itemType, std::optional(c.picked));
        EXPECT_EQ(next.quantityType, c.expected);
        EXPECT_EQ(next.netAmountOverride, std::optional(90.0));
        EXPECT_EQ(next.taxAmountOverride, std::optional(18.0));
    }
}

// The category menu: the direction's names, narrowed by a typed text that is not the current
// category's label (stored name or label), all of them for that label; the fixed ones after a
// failure; a progress row while loading.
TEST(InvoiceEditorFieldsTest, TheCategoryMenuOfALine)
{
    using Controller = InvoiceCategoriesController;
    // The names go through the same ordering as the real list, because the expected menus are
    // compared in order as well as in content.
    const QList<QString> loaded = orderInvoiceCategories(
        {u"Fuel"_qs, u"Ad Blue"_qs, u"Transport"_qs, u"Spedition"_qs, u"Road Taxes"_qs, u"Service"_qs,
            u"Full Service"_qs, u"Other"_qs, u"Tolls BG"_qs});
    // Both states are named variables because the table below holds pointers to them; they have to
    // live until the loop is done.
    const Controller::State data = Controller::Data{loaded};
    const Controller::State failed = Controller::Error{std::make_exception_ptr(std::runtime_error("down"))};
    const struct {
        const char* name;
        const Controller::State* state;
        PaymentType direction;
        QString typed;
        // The current category tells typed text from text the field already showed. When the two
        // agree there is nothing to narrow by, and the full list is offered.
        std::optional<QString> current;
        Language language;
        QList<QString> expected;
    } cases[] = {
        {"empty text: all", &data, PaymentType::debit, u""_qs, std::nullopt, Language::english, loaded},
        {"typed part of a stored name", &data, PaymentType::debit, u"serv"_qs, std::nullopt, Language::english,
            {u"Service"_qs, u"Full Service"_qs}},
        {"stored name while Bulgarian", &data, PaymentType::debit, u"fue"_qs, std::nullopt, Language::bulgarian,
            {u"Fuel"_qs}},
        {"Bulgarian label", &data, PaymentType::debit, u"гор"_qs, std::nullopt, Language::bulgarian, {u"Fuel"_qs}},
        {"current label shows all", &data, PaymentType::debit, u"Гориво"_qs, u"Fuel"_qs, Language::bulgarian, loaded},
        {"incoming: no transport", &data, PaymentType::credit, u"trans"_qs, std::nullopt, Language::english, {}},
        {"failed: fixed ones, no filter", &failed, PaymentType::debit, u"tolls"_qs, std::nullopt, Language::english,
            preconfiguredInvoiceCategories()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceCategoryMenu menu = invoiceCategoryMenu(*c.state, c.direction, c.typed, c.current, c.language);
        EXPECT_FALSE(menu.loading);
        // The entry for editing the categories is offered after a failure as well, next to the
        // fixed names.
        EXPECT_TRUE(menu.editEntry);
        EXPECT_EQ(menu.names, c.expected);
    }
    const InvoiceCategoryMenu waiting =
        invoiceCategoryMenu(Controller::Loading{}, PaymentType::debit, {}, std::nullopt, Language::english);
    EXPECT_TRUE(waiting.loading);
    EXPECT_FALSE(waiting.editEntry);
    EXPECT_TRUE(waiting.names.isEmpty());
    const QList<QString> incoming = invoiceCategoryMenu(failed, PaymentType::credit, {}, std::nullopt, Language::english).names;
    EXPECT_FALSE(incoming.contains(u"Transport"_qs));
    // The fixed names without Transport. This count has to follow any change to
    // preconfiguredInvoiceCategories.
    EXPECT_EQ(incoming.size(), 7);
}

// The width is the field's, raised to 220, then capped at the window less 16 and never below zero.
// A window of 200 gives 184, one of 300 cuts a field of 400 to 284, and one of 10 would give -6
// and so gives 0.
TEST(InvoiceEditorFieldsTest, TheCategorySuggestionsAreAtLeast220WideButStayInTheWindow)
{
    const struct {
        int field;
        int window;
        int width;
    } cases[]{{100, 1000, 220}, {400, 1000, 400}, {100, 200, 184}, {400, 300, 284}, {100, 10, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(invoiceCategoryOverlayWidth(c.field, c.window), c.width) << c.field << " in " << c.window;
}

TEST(InvoiceEditorFieldsTest, TheTaxOfTheTotalsPanel)
{
    struct Case {
        const char* what;
        QString taxAmount;
        QString taxRate;
        std::optional<QString> sourceDocument;
        std::optional<double> lineRate;
        std::optional<double> lineTaxOverride;
        double expected;
    };
    // Two lines: 2 × 100 and a net override of 50 on the second.
    const Case cases[] = {
        {"typed tax wins", u"12,5"_qs, u"20"_qs, {}, {}, {}, 12.5},
        {"subtotal at the rate", u""_qs, u"20"_qs, {}, {}, {}, 50},
        {"rate not a number", u"x"_qs, u"abc"_qs, {}, {}, {}, 0},
        {"line with its own rate", u""_qs, u"20"_qs, u"D-1"_qs, 10.0, {}, 45},
        {"a rate without a document is not its own", u""_qs, u"20"_qs, {}, 10.0, {}, 50},
        {"a line's tax override", u""_qs, u"20"_qs, {}, {}, 3.0, 43},
    };
    for (const Case& c : cases) {
        InvoiceEditorFields form(openingOf(std::nullopt));
        form.lineItems[0].quantity = 2;
        form.lineItems[0].unitPrice = 100;
        // The second line has to exist before the settings below index it.
        form.addLine(InvoiceQuantityType::none);
        form.lineItems[1].netAmountOverride = 50;
        form.lineItems[1].sourceDocumentNumber = c.sourceDocument;
        form.lineItems[1].taxRate = c.lineRate;
        form.lineItems[1].taxAmountOverride = c.lineTaxOverride;
        form.taxAmount.setText(c.taxAmount);
        form.taxRate.setText(c.taxRate);
        // The subtotal is the same in every case: the tax texts, the line's rate and its tax
        // override must not reach it.
        EXPECT_DOUBLE_EQ(form.subtotal(), 250);
        EXPECT_DOUBLE_EQ(form.editorTaxAmount(), c.expected) << c.what;
    }
}

TEST(InvoiceEditorFieldsTest, StandardVatRatesOfTheMemberStates)
{
    struct Case {
        QString code;
        std::optional<double> rate;
    };
    // Codes match in either case. Greece is found under GR and not under EL, and a country outside
    // the table gives no value rather than 0, so a caller can tell an unknown rate from a zero
    // one.
    for (const Case& c : {Case{u"DE"_qs, 19}, Case{u"de"_qs, 19}, Case{u"BG"_qs, 20}, Case{u"HU"_qs, 27},
             Case{u"LU"_qs, 17}, Case{u"GR"_qs, 24}, Case{u"EL"_qs, std::nullopt}, Case{u"GB"_qs, std::nullopt},
             Case{QString(), std::nullopt}})
        EXPECT_EQ(EuVatRateTable::standardRateFor(c.code), c.rate) << c.code.toStdString();
}

} // namespace
} // namespace quorvane
