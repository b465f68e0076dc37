// A new user's credit and debit notes in depth through the real window, as an invoicing user does
// it: only clicks on what is shown, typed keys, Enter, Escape and Tab. Each step checks what the
// user sees and leaves a picture in <build>/screenshots/notes/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::clickButton;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::expectFigure;
using quorvane::testing::expectInPdf;
using quorvane::testing::expectMessage;
using quorvane::testing::kSlow;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::numberOfTheMonth;
using quorvane::testing::shown;

namespace {

// The text of the line edit that the label `label` names; empty when none shows.
QString fieldText(const RealApp& app, const QString& label)
{
    auto* field = qobject_cast<QLineEdit*>(app.field(label));
    return field ? field->text() : QString();
}

// The print dialog of the job `job`: its pages written to the file `path` (the file printer),
// printed; the picture `shot` shows it.
void printToFile(RealApp& app, const QString& job, const QString& path, const QString& shot)
{
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->windowTitle() == job;
    }, kSlow)) << job.toStdString() << " not shown: " << shown(app).toStdString();
    app.fill(QStringLiteral("Output file:"), path);
    app.screenshot(QStringLiteral("print-") + shot);
    clickButton(app, QStringLiteral("Print"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.size() > 1000 && file.read(4) == "%PDF";
    }, kSlow)) << path.toStdString();
}

// The month's first invoice: one transport of 1,000.00 EUR + 20 % VAT to Balkan Cargo OOD, entered
// by hand and saved; ends back on the invoice list.
void theInvoice(RealApp& app)
{
    quorvane::testing::aFirstDebitInvoiceByHand(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("Business"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Email"), QStringLiteral("office@balkancargo.bg"));
    app.fill(QStringLiteral("Description"), QStringLiteral("Transport Sofia - Varna"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), QStringLiteral("1000"));
    app.fill(QStringLiteral("Tax Rate:"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 1200.00"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice"));
    app.click(QStringLiteral("Save Invoice"));
    expectMessage(app, QStringLiteral("Invoice %1 saved successfully").arg(numberOfTheMonth(1)));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-saved"));
}

// A credit note of half the invoice: its number offered before it is saved, the invoice found
// as its number is typed, its lines taken over, its VAT and final amount overridden; saved with
// its PDF, which carries the figures; opened again from the list.
void theCreditNote(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::aCreditNoteByHand(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The number it will get, offered while its field is empty.
    ASSERT_TRUE(app.waitFor(QStringLiteral("(Auto)"), kSlow)) << shown(app).toStdString();
    auto* number = qobject_cast<QLineEdit*>(app.field(QStringLiteral("Credit Note Number")));
    ASSERT_NE(number, nullptr) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return number->placeholderText() == numberOfTheMonth(2); }, kSlow))
        << number->placeholderText().toStdString();
    EXPECT_TRUE(number->text().isEmpty());
    app.screenshot(QStringLiteral("credit-note-new"));
    // The invoice's number typed: a moment later the invoice is found and its client taken over.
    app.fill(QStringLiteral("Original Invoice Number"), numberOfTheMonth(1));
    expectMessage(app, QStringLiteral("Invoice %1 found and loaded").arg(numberOfTheMonth(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fieldText(app, QStringLiteral("Client Name")) == QStringLiteral("Balkan Cargo OOD"); }, kSlow))
        << shown(app).toStdString();
    EXPECT_EQ(fieldText(app, QStringLiteral("Email")), QStringLiteral("office@balkancargo.bg"));
    app.screenshot(QStringLiteral("credit-note-invoice-found"));
    // Its lines, and the invoice's figures.
    app.click(QStringLiteral("Load from invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Transport Sofia - Varna"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Subtotal:"), QStringLiteral("1000.00 EUR"));
    expectFigure(app, QStringLiteral("Total:"), QStringLiteral("1200.00 EUR"));
    app.screenshot(QStringLiteral("credit-note-lines"));
    // Half of it credited: the VAT and the final amount given.
    app.fill(QStringLiteral("VAT amount"), QStringLiteral("100"));
    expectFigure(app, QStringLiteral("Total:"), QStringLiteral("1100.00 EUR"));
    app.fill(QStringLiteral("Final amount"), QStringLiteral("600"));
    expectFigure(app, QStringLiteral("Amount adjustment"), QStringLiteral("-500.00 EUR"));
    expectFigure(app, QStringLiteral("Total:"), QStringLiteral("600.00 EUR"));
    // Its payment terms, and the reason in the notes below them.
    app.fill(QStringLiteral("Payment Terms"), QStringLiteral("30"));
    app.press(Qt::Key_Tab);
    app.type(QStringLiteral("Discount for the late delivery"));
    app.screenshot(QStringLiteral("credit-note-overrides"));

    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Save & Generate PDF"));
    if (app.waitFor(QStringLiteral("Generate anyway"), 5000))
        app.click(QStringLiteral("Generate anyway"));
    const QString pdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    // The note as it was given: the invoice's line, the VAT and the final amount as overridden.
    expectInPdf(pdf, {QStringLiteral("CREDIT NOTE"), QStringLiteral("Credit Note No. ") + numberOfTheMonth(2),
                         QStringLiteral("Original invoice: ") + numberOfTheMonth(1), QStringLiteral("Balkan Cargo OOD"),
                         QStringLiteral("Transport Sofia - Varna"), QStringLiteral("Subtotal EUR 1,000.00"), QStringLiteral("Tax EUR 100.00"),
                         QStringLiteral("Total adjustment EUR -500.00"), QStringLiteral("Total EUR 600.00"),
                         QStringLiteral("Amount in words: six hundred euros"), QStringLiteral("Payment terms: 30 Days after receipt of invoice"),
                         QStringLiteral("Discount for the late delivery")});
    expectMessage(app, QStringLiteral("Credit note saved and PDF generated successfully!"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Credit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(2), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("credit-note-saved"));

    // Opened again from the list: linked to its invoice, with its figures and its stored PDF.
    // What the customer owes and what the month earned: the invoice less the note.
    app.click(QStringLiteral("Finance"));
    expectFigure(app, QStringLiteral("Outstanding"), QStringLiteral("600.00 EUR"));
    expectFigure(app, QStringLiteral("Revenue (gross)"), QStringLiteral("600.00 EUR"));
    app.screenshot(QStringLiteral("finance-credited"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(2), kSlow)) << shown(app).toStdString();
    app.clickItem(numberOfTheMonth(2));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Credit Note #") + numberOfTheMonth(2), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Linked to invoice ") + numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Debit invoice · Draft"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("credit-note-actions"));
    app.click(QStringLiteral("Edit Credit Note Details"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Credit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading, please wait..."), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(fieldText(app, QStringLiteral("Credit Note Number")), numberOfTheMonth(2));
    EXPECT_EQ(fieldText(app, QStringLiteral("Original Invoice Number")), numberOfTheMonth(1));
    expectFigure(app, QStringLiteral("Amount adjustment"), QStringLiteral("-500.00 EUR"));
    expectFigure(app, QStringLiteral("Total:"), QStringLiteral("600.00 EUR"));
    EXPECT_TRUE(app.shows(QStringLiteral("Attachments"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Credit Note PDF"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("credit-note-opened"));
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Credit Note"), kSlow)) << shown(app).toStdString();
}

// The invoice list's Add, Note, and in the note type chooser the debit note: ends in its editor,
// its live preview drawn.
void aDebitNote(RealApp& app)
{
    app.clickMenuEntry(QStringLiteral("Add"), QStringLiteral("Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("What type of note do you want to create?"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Increase the amount owed by customer"))) << shown(app).toStdString();
    app.click(QStringLiteral("Debit Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Debit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading, please wait..."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Live PDF Preview"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Generating PDF Preview..."), kSlow)) << shown(app).toStdString();
}

// A debit note for an extra unloading point, beside its live preview: saved, opened again from
// the list and printed as original and copy.
void theDebitNote(RealApp& app)
{
    aDebitNote(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_FALSE(app.shows(QStringLiteral("Empty Debit Note Preview"))) << shown(app).toStdString();
    auto* number = qobject_cast<QLineEdit*>(app.field(QStringLiteral("Debit Note Number")));
    ASSERT_NE(number, nullptr) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return number->placeholderText() == numberOfTheMonth(3); }, kSlow))
        << number->placeholderText().toStdString();
    app.screenshot(QStringLiteral("debit-note-new"));
    app.fill(QStringLiteral("Original Invoice Number"), numberOfTheMonth(1));
    expectMessage(app, QStringLiteral("Invoice %1 found and loaded").arg(numberOfTheMonth(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fieldText(app, QStringLiteral("Client Name")) == QStringLiteral("Balkan Cargo OOD"); }, kSlow))
        << shown(app).toStdString();
    quorvane::testing::addNoteLine(app, QStringLiteral("Extra unloading point, Burgas"), QStringLiteral("1"), QStringLiteral("150"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The invoice's VAT rate came with it.
    expectFigure(app, QStringLiteral("Subtotal:"), QStringLiteral("150.00 EUR"));
    expectFigure(app, QStringLiteral("Total:"), QStringLiteral("180.00 EUR"));
    app.click(QStringLiteral("Refresh"));
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("debit-note-preview"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(3), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("debit-note-saved"));

    // Without a PDF of its own yet, the note opens straight in its editor.
    app.clickItem(numberOfTheMonth(3));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Debit Note"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading, please wait..."), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Print"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Print Options"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("debit-note-print-options"));
    clickButton(app, QStringLiteral("Print"));
    // The customer's address and VAT number are missing: the user is told, and prints anyway.
    ASSERT_TRUE(app.waitFor(QStringLiteral("The PDF will contain missing company details. Review the fields below before continuing."), kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("debit-note-print-incomplete"));
    app.click(QStringLiteral("Generate anyway"));
    // The original first, then the copy, each a print job of its own, printed to a file.
    for (const QString& which : {QStringLiteral("Original"), QStringLiteral("Copy")}) {
        const QString job = QStringLiteral("Debit Note %1 - %2").arg(numberOfTheMonth(3), which);
        printToFile(app, job, app.folder().path() + QStringLiteral("/") + which + QStringLiteral(".pdf"), which.toLower());
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Preparing print..."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Debit Note"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("debit-note-printed"));
}

// The debit note e-mailed from its editor to the customer, with its PDF, through the Gmail fake:
// the note gets its PDF on the way.
void emailTheDebitNote(RealApp& app)
{
    const QString number = numberOfTheMonth(3);
    clickButton(app, QStringLiteral("Email"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("The PDF will contain missing company details. Review the fields below before continuing."), kSlow))
        << shown(app).toStdString();
    app.click(QStringLiteral("Generate anyway"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Review email"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(fieldText(app, QStringLiteral("To")), QStringLiteral("office@balkancargo.bg"));
    app.screenshot(QStringLiteral("debit-note-email"));
    const qsizetype sent = app.fakes().google().receivedMails().size();
    app.click(QStringLiteral("Send Email"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.fakes().google().receivedMails().size() > sent; }, kSlow)) << shown(app).toStdString();
    const auto mail = app.fakes().google().receivedMails().constLast();
    EXPECT_EQ(mail.to, QStringLiteral("office@balkancargo.bg"));
    EXPECT_TRUE(mail.subject.contains(QStringLiteral("Debit Note")) && mail.subject.contains(number)) << mail.subject.toStdString();
    for (const QString& part : {QStringLiteral("Dear Balkan Cargo OOD,"), QStringLiteral("Please find attached your debit note."),
             QStringLiteral("Total amount (EUR)"), QStringLiteral("180.00 EUR"), QStringLiteral("Original Invoice"), numberOfTheMonth(1)})
        EXPECT_TRUE(mail.html.contains(part)) << part.toStdString() << " not in:\n" << mail.html.toStdString();
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments.first().fileName, QStringLiteral("DebitNote_%1.pdf").arg(number));
    EXPECT_TRUE(mail.attachments.first().bytes.startsWith("%PDF"));
    app.screenshot(QStringLiteral("debit-note-emailed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.find(QStringLiteral("Review email")); }, kSlow)) << shown(app).toStdString();
    // The editor stays open.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Debit Note"), kSlow)) << shown(app).toStdString();
    expectMessage(app, QStringLiteral("Email sent successfully to office@balkancargo.bg"));
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Debit Note"), kSlow)) << shown(app).toStdString();
}

// The note's one line `description` of `quantity` x `price`, and its VAT rate `taxRate`.
void oneLine(RealApp& app, const QString& description, const QString& quantity, const QString& price, const QString& taxRate)
{
    quorvane::testing::addNoteLine(app, description, quantity, price);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("Tax Rate (%)"), taxRate);
}

// Save & Generate PDF in a note's editor titled `editor`, past the note on the customer's missing
// details: ends back on the list once the editor has gone and the PDF opened.
void saveWithItsPdf(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& editor, qsizetype seen)
{
    ASSERT_TRUE(app.waitFor(QStringLiteral("Generate anyway"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Generate anyway"));
    const QString pdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(editor, kSlow)) << shown(app).toStdString();
}

// The action dialog of the list's note `number` (it has its PDF), its banner telling `title` and
// `text`; closed again with Cancel.
void expectTheBanner(RealApp& app, const QString& number, const QString& title, const QString& text, const QString& shot)
{
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Choose an action:"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(title, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(text)) << shown(app).toStdString();
    app.screenshot(shot);
    clickButton(app, QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Choose an action:"), kSlow)) << shown(app).toStdString();
}

// Two notes without their invoice: a debit note with no invoice number, classified as a sales
// document when it is saved, and a credit note naming an invoice the company does not have, saved
// unlinked once the user confirms it. The list tells each as it is.
void notesWithoutTheirInvoice(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    aDebitNote(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("Client Name"), QStringLiteral("Balkan Cargo OOD"));
    oneLine(app, QStringLiteral("Pallet exchange"), QStringLiteral("2"), QStringLiteral("25"), QStringLiteral("0"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectFigure(app, QStringLiteral("Total:"), QStringLiteral("50.00 EUR"));
    qsizetype seen = desktop.opened.size();
    clickButton(app, QStringLiteral("Save & Generate PDF"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Classify unlinked note"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("No original invoice number was entered. What kind of original document is this note adjusting?")))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("unlinked-classify"));
    app.click(QStringLiteral("Debit / sales document"));
    saveWithItsPdf(app, desktop, QStringLiteral("Create Debit Note"), seen);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectTheBanner(app, numberOfTheMonth(4), QStringLiteral("No original invoice entered"),
        QStringLiteral("Classified as a debit/sales adjustment."), QStringLiteral("unlinked-debit-note-banner"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // An invoice of last year's that was never imported.
    const QString missing = QStringLiteral("2026129999");
    quorvane::testing::aCreditNoteByHand(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("Client Name"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Original Invoice Number"), missing);
    const QString unlinked = QStringLiteral(" will be saved as an unlinked document. Revenue/expense dashboard calculations may be wrong until "
                                            "the original invoice is imported or linked.");
    expectMessage(app, QStringLiteral("Invoice %1 does not exist in the app yet. This Credit Note").arg(missing) + unlinked);
    oneLine(app, QStringLiteral("Damaged pallet refund"), QStringLiteral("1"), QStringLiteral("30"), QStringLiteral("0"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectFigure(app, QStringLiteral("Total:"), QStringLiteral("30.00 EUR"));
    seen = desktop.opened.size();
    clickButton(app, QStringLiteral("Save & Generate PDF"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Original invoice not found"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Invoice %1 does not exist in the app yet. This credit note").arg(missing) + unlinked))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("unlinked-not-found"));
    app.click(QStringLiteral("Save unlinked"));
    saveWithItsPdf(app, desktop, QStringLiteral("Create Credit Note"), seen);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectTheBanner(app, numberOfTheMonth(5), QStringLiteral("Original invoice %1 not found").arg(missing),
        QStringLiteral("Invoice %1 does not exist in the app yet. This Note").arg(missing) + unlinked,
        QStringLiteral("unlinked-credit-note-banner"));
}

// The month's figures with every note: the invoice, less the credit note, with the debit notes,
// less the unlinked credit note. What the customer owes still counts the unlinked one's 30.00:
// a credit note on no invoice of the company's takes nothing off what is owed.
void theMonthsFigures(RealApp& app)
{
    app.click(QStringLiteral("Finance"));
    expectFigure(app, QStringLiteral("Revenue (gross)"), QStringLiteral("800.00 EUR"));
    expectFigure(app, QStringLiteral("Outstanding"), QStringLiteral("830.00 EUR"));
    app.screenshot(QStringLiteral("finance-all-notes"));
    // The invoice list's sums of its five documents: the notes in with their signs.
    app.click(QStringLiteral("Invoicing"));
    expectFigure(app, QStringLiteral("Net Amount"), QStringLiteral("170.00 EUR"));
    expectFigure(app, QStringLiteral("Total VAT"), QStringLiteral("130.00 EUR"));
    expectFigure(app, QStringLiteral("Total Revenue (gross)"), QStringLiteral("800.00 EUR"));
    app.screenshot(QStringLiteral("invoices-all-notes"));
}

// In Bulgarian at 1024 px: the credit note's action dialog and editor, the note type chooser, and
// a new debit note's question when it has no invoice, dismissed.
void notesInBulgarian(RealApp& app)
{
    quorvane::testing::inBulgarianAt1024(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::bulgarianMessages().clear();
    app.click(QStringLiteral("Финанси"));
    app.click(QStringLiteral("Фактуриране"));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(2), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-bg"));
    expectBulgarianOnly(app);
    app.clickItem(numberOfTheMonth(2));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Свързано с фактура ") + numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Дебитна фактура · Чернова"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("credit-note-actions-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Редактирай данни на кредитно известие"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Редактирай кредитно известие"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Зареждане, моля изчакайте..."), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Корекция на сумата"), QStringLiteral("-500.00 EUR"));
    expectFigure(app, QStringLiteral("Общо:"), QStringLiteral("600.00 EUR"));
    app.screenshot(QStringLiteral("credit-note-bg"));
    expectBulgarianOnly(app);
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Редактирай кредитно известие"), kSlow)) << shown(app).toStdString();

    app.clickMenuEntry(QStringLiteral("Добави"), QStringLiteral("Бележка"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Какъв тип бележка искате да създадете?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("note-type-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Дебитно известие"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Създай дебитно известие"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Зареждане, моля изчакайте..."), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Генериране на преглед на PDF..."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("debit-note-bg"));
    expectBulgarianOnly(app);
    // Saved without a line, the note is refused; with one, the user is asked what it adjusts.
    clickButton(app, QStringLiteral("Запази"));
    expectMessage(app, QStringLiteral("Дебитното известие трябва да съдържа поне един артикул"));
    app.click(QStringLiteral("Добави артикул"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Добави позиция"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Описание"), QStringLiteral("Waiting at loading, 2 hours"));
    app.fill(QStringLiteral("Количество"), QStringLiteral("2"));
    app.fill(QStringLiteral("Единична цена"), QStringLiteral("40"));
    app.screenshot(QStringLiteral("debit-note-line-bg"));
    expectBulgarianOnly(app);
    clickButton(app, QStringLiteral("Добави"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Добави позиция"), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Общо:"), QStringLiteral("96.00 EUR"));
    // The line's figures read whole beside the preview, its description above them.
    for (const QString& figure : {QStringLiteral("Количество: 2"), QStringLiteral("40.00 EUR"), QStringLiteral("80.00 EUR")})
        EXPECT_TRUE(app.find(figure)) << figure.toStdString() << " not whole on " << shown(app).toStdString();
    clickButton(app, QStringLiteral("Запази"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Класифициране на несвързано известие"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Дебитно известие / документ за продажба"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("unlinked-classify-bg"));
    expectBulgarianOnly(app);
    clickButton(app, QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Класифициране на несвързано известие"), kSlow)) << shown(app).toStdString();
    // Left unsaved, on the user's word.
    app.press(Qt::Key_Escape);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Незапазени промени"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("debit-note-unsaved-bg"));
    expectBulgarianOnly(app);
    clickButton(app, QStringLiteral("Отхвърли промените"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Създай дебитно известие"), kSlow)) << shown(app).toStdString();
    expectBulgarianOnly(app);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::watchMessages(&app.window());
    quorvane::testing::addCustomer(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("office@balkancargo.bg"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::connectGmail(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theInvoice(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theCreditNote(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theDebitNote(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    emailTheDebitNote(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    notesWithoutTheirInvoice(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    theMonthsFigures(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    notesInBulgarian(app);
}

} // namespace

TEST(NotesJourney, CreditAndDebitNotesInDepthThroughTheRealWindow)
{
    // What the application hands to the desktop: the PDFs it opens and the pages it opens in the
    // browser.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("notes"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}
