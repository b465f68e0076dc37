// A new user's paperwork of the month's end through the real window, as a person does it: only
// clicks on what is shown, typed keys, Enter, Escape and Tab. Each step checks what the user sees
// and leaves a picture in <build>/screenshots/paper/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "finance/fuel/tests/EurowagFixtures.h"
#include "partners/tests/UrlCapture.h"
#include "testing/SamplePdf.h"
#include "testing/TextPdf.h"
#include "testing/ZipWriter.h"
#include "core/ui/MessageHost.h"
#include "core/util/SofiaTime.h"
#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::clickButton;
using quorvane::testing::enterByHand;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::expectFigure;
using quorvane::testing::expectInPdf;
using quorvane::testing::expectMessage;
using quorvane::testing::invoiceTable;
using quorvane::testing::kSlow;
using quorvane::testing::shown;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::numberOfTheMonth;
using quorvane::testing::pdfText;
using quorvane::testing::shownAfter;
using quorvane::testing::shownStartingWith;
using quorvane::testing::tickInvoiceRow;

namespace {

// An invoice to the customer for one transport, entered by hand and saved under the month's
// `n`th number.
void invoiceATransport(RealApp& app, int n, const QString& description, const QString& price, const QString& gross)
{
    enterByHand(app, QStringLiteral("Debit Invoice"), QStringLiteral("How would you like to create the debit invoice?"),
        QStringLiteral("Create Debit Invoice"));
    EXPECT_TRUE(app.waitFor(numberOfTheMonth(n), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Business"), QStringLiteral("Balkan Cargo OOD"));
    app.fill(QStringLiteral("Email"), QStringLiteral("office@balkancargo.bg"));
    app.fill(QStringLiteral("Description"), description);
    app.fill(QStringLiteral("Quantity"), QStringLiteral("1"));
    app.fill(QStringLiteral("Unit Price"), price);
    app.fill(QStringLiteral("Tax Rate:"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR ") + gross, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoice-%1").arg(n));
    app.click(QStringLiteral("Save Invoice"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Debit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invoice %1 saved successfully").arg(numberOfTheMonth(n)), kSlow)) << shown(app).toStdString();
    // Saved, the editor goes back to the list.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Edit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(n), kSlow)) << shown(app).toStdString();
}

// Two invoices from the editor and a third duplicated from the list (its reference in `copy`).
void theMonthsInvoices(RealApp& app, QString& copy)
{
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No invoices yet"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-empty"));
    invoiceATransport(app, 1, QStringLiteral("Transport Sofia - Varna"), QStringLiteral("1000"), QStringLiteral("1200.00"));
    invoiceATransport(app, 2, QStringLiteral("Transport Sofia - Ruse"), QStringLiteral("800"), QStringLiteral("960.00"));
    app.screenshot(QStringLiteral("invoices-two"));

    tickInvoiceRow(app, numberOfTheMonth(1));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 selected"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-one-selected"));
    app.click(QStringLiteral("Duplicate Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Choose the issue date and due date for the new invoice."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("duplicate-dialog"));
    clickButton(app, QStringLiteral("Duplicate Invoice"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Choose the issue date and due date for the new invoice."), kSlow)) << shown(app).toStdString();
    // The copy stands on the list under a reference of its own until the user numbers it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(copy = shownStartingWith(app, QStringLiteral("COPY-"))).isEmpty(); }, kSlow))
        << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Total Revenue (gross)"), QStringLiteral("3,360.00 EUR"));
    app.screenshot(QStringLiteral("invoices-duplicated"));
}

// The list searched for one transport, and a column hidden in its settings and shown again.
void filtersAndColumns(RealApp& app)
{
    app.fill(QStringLiteral("Search invoices (truck, city, client, line items, etc.)"), QStringLiteral("Ruse"));
    ASSERT_TRUE(app.waitUntilGone(numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(numberOfTheMonth(2))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Invoices"), QStringLiteral("1"));
    app.screenshot(QStringLiteral("invoices-searched"));
    app.fill(QStringLiteral("Search invoices (truck, city, client, line items, etc.)"), QString());
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    // None of the month's invoices came from a work order: the linked ones are none, the list
    // says so and offers to clear the filter.
    app.click(app.field(QStringLiteral("Work-order links")));
    app.clickItem(QStringLiteral("Linked to work orders"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No invoices match the current filters"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Filtered: showing 0 of 3 invoices"))) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Invoices"), QStringLiteral("0"));
    app.screenshot(QStringLiteral("invoices-linked-only"));
    app.click(app.field(QStringLiteral("Work-order links")));
    app.clickItem(QStringLiteral("Not linked to work orders"));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    expectFigure(app, QStringLiteral("Invoices"), QStringLiteral("3"));
    app.click(app.field(QStringLiteral("Work-order links")));
    app.clickItem(QStringLiteral("All"));

    app.clickMenuEntry(QStringLiteral("More"), QStringLiteral("Column settings"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Column Visibility"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("column-settings"));
    // The two columns this company leaves empty, hidden: their headers go, the rest stay.
    // Each box is ticked off where it shows: its mark at the left of its row.
    for (const QString& column : {QStringLiteral("Vehicles"), QStringLiteral("Category Type")}) {
        auto* box = qobject_cast<QAbstractButton*>(app.find(column));
        ASSERT_NE(box, nullptr) << shown(app).toStdString();
        app.click(box, QPoint(8, box->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->isChecked(); }, kSlow)) << column.toStdString();
    }
    app.screenshot(QStringLiteral("column-settings-changed"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Column Visibility"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Category Type"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Vehicles"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Gross Amount"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("columns-hidden"));
}

// Every invoice selected from the header's box: their PDFs exported and opened.
void exportThePdfs(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& copy)
{
    QTableView* table = invoiceTable(app);
    ASSERT_NE(table, nullptr);
    app.click(table->horizontalHeader()->viewport(),
        QPoint(table->horizontalHeader()->sectionViewportPosition(0) + table->horizontalHeader()->sectionSize(0) / 2,
            table->horizontalHeader()->height() / 2));
    ASSERT_TRUE(app.waitFor(QStringLiteral("3 selected"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-all-selected"));
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Export PDF"));
    // The customer has no address or VAT number: the user is told once for all three, and goes on.
    ASSERT_TRUE(app.waitFor(QStringLiteral("The PDF will contain missing company details. Review the fields below before continuing."), kSlow))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-export-incomplete"));
    app.click(QStringLiteral("Generate anyway"));
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const QString pdf = nextOpenedFile(desktop, seen);
        ASSERT_FALSE(pdf.isEmpty()) << names.join(u' ').toStdString() << "\n" << shown(app).toStdString();
        names << QFileInfo(pdf).fileName();
        if (i == 0)
            expectInPdf(pdf, {QStringLiteral("INVOICE"), QStringLiteral("Balkan Cargo OOD")});
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Invoice_%1.pdf").arg(numberOfTheMonth(1)),
                         QStringLiteral("Invoice_%1.pdf").arg(numberOfTheMonth(2)), QStringLiteral("Invoice_%1.pdf").arg(copy)}));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Exported 3 PDF(s) successfully"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-exported"));
}

// Unpacks `zip` into the folder `into` with the system's unzip; the names of its entries.
QStringList unpack(const QString& zip, const QString& into)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), zip, QStringLiteral("-d"), into});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    QProcess list;
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip});
    if (!list.waitForFinished(30000))
        return {};
    QStringList names = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
}

// The two numbered invoices e-mailed from the selection bar to the customer, through the user's
// Gmail: one message with one ZIP, one PDF per invoice in it, named as the overview counts them.
void emailTheInvoices(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::connectGmail(app, desktop);
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    tickInvoiceRow(app, numberOfTheMonth(1));
    tickInvoiceRow(app, numberOfTheMonth(2));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 selected"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Email Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Email Address"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Email Address"), QStringLiteral("office@balkancargo.bg"));
    app.screenshot(QStringLiteral("bulk-email"));
    const qsizetype sent = app.fakes().google().receivedMails().size();
    clickButton(app, QStringLiteral("Send"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Generate anyway"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Generate anyway"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Bulk email overview"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bulk-email-overview"));
    ASSERT_EQ(app.fakes().google().receivedMails().size(), sent + 1);
    const auto mail = app.fakes().google().receivedMails().constLast();
    EXPECT_EQ(mail.to, QStringLiteral("office@balkancargo.bg"));
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments.first().contentType, QStringLiteral("application/zip"));
    const QString zip = app.folder().write(QStringLiteral("Invoices.zip"), mail.attachments.first().bytes);
    const QString unpacked = app.folder().filePath(QStringLiteral("mailed"));
    const QStringList entries = unpack(zip, unpacked);
    // One PDF per invoice, each the invoice with the files that go with it.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Invoice_%1_documents.pdf").arg(numberOfTheMonth(1)),
                           QStringLiteral("Invoice_%1_documents.pdf").arg(numberOfTheMonth(2))}));
    for (int n : {1, 2}) {
        EXPECT_TRUE(app.shows(QStringLiteral("Invoice ") + numberOfTheMonth(n))) << shown(app).toStdString();
        expectInPdf(unpacked + QStringLiteral("/Invoice_%1_documents.pdf").arg(numberOfTheMonth(n)), {numberOfTheMonth(n), QStringLiteral("Balkan Cargo OOD")});
    }
    app.click(QStringLiteral("OK"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Bulk email overview"), kSlow)) << shown(app).toStdString();
    // The drafts e-mailed are sent now; the copy stays a draft.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.visibleTexts().count(QStringLiteral("Sent ▾")) == 2; }, kSlow)) << shown(app).toStdString();
    EXPECT_EQ(app.visibleTexts().count(QStringLiteral("Draft ▾")), 1) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-emailed"));
}

// The signed CMR of the first transport attached to its invoice from the selection bar, then the
// invoice e-mailed with its attached documents: one PDF of the invoice and the CMR together.
void attachTheCmr(RealApp& app)
{
    const QString cmr = app.folder().write(QStringLiteral("cmr-sofia-varna.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("CMR Sofia Varna")));
    quorvane::testing::openTheAttachDialog(app, numberOfTheMonth(1));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("attach-cmr"));
    app.click(QStringLiteral("Choose Files"));
    quorvane::testing::chooseFile(app, cmr);
    expectMessage(app, QStringLiteral("Attached files to 1 selected invoices"));
    app.screenshot(QStringLiteral("attach-cmr-attached"));

    // The invoice and its CMR as one document, in the ZIP the customer gets.
    tickInvoiceRow(app, numberOfTheMonth(1));
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 selected"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Email Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Email Address"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Email Address"), QStringLiteral("office@balkancargo.bg"));
    auto* attached = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Attached documents (CMRs, etc.)")));
    ASSERT_NE(attached, nullptr) << shown(app).toStdString();
    app.click(attached, QPoint(8, attached->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return attached->isChecked(); }, kSlow));
    app.screenshot(QStringLiteral("bundle-email"));
    const qsizetype sent = app.fakes().google().receivedMails().size();
    clickButton(app, QStringLiteral("Send"));
    // The invoice's PDF is kept from the first e-mail: nothing is generated, and nothing asked.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Bulk email overview"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Invoice ") + numberOfTheMonth(1))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("PDF: 0.0 MiB • 2 document(s) included • sent"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bundle-email-overview"));
    ASSERT_EQ(app.fakes().google().receivedMails().size(), sent + 1);
    const auto mail = app.fakes().google().receivedMails().constLast();
    ASSERT_EQ(mail.attachments.size(), 1);
    const QString zip = app.folder().write(QStringLiteral("Invoice-with-cmr.zip"), mail.attachments.first().bytes);
    const QString unpacked = app.folder().filePath(QStringLiteral("bundle"));
    const QString bundle = QStringLiteral("Invoice_%1_documents.pdf").arg(numberOfTheMonth(1));
    EXPECT_EQ(unpack(zip, unpacked), QStringList{bundle});
    expectInPdf(unpacked + u'/' + bundle, {numberOfTheMonth(1), QStringLiteral("Balkan Cargo OOD"), QStringLiteral("CMR Sofia Varna")});
    app.click(QStringLiteral("OK"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Bulk email overview"), kSlow)) << shown(app).toStdString();
}

// The fuel card's statement of the last month as the provider sends it: a ZIP of the cover sheet
// and the fuel invoice of the company's truck, dated this month; `second` gives the next
// statement, under references of its own.
QByteArray fuelStatement(bool second = false)
{
    namespace fx = quorvane::fuelfixtures;
    const QDate today = sofiaCalendarDay(Instant::nowUtc());
    const QDate lastMonth = today.addMonths(-1);
    const auto dated = [&](QStringList lines) {
        for (QString& line : lines) {
            line.replace(QStringLiteral("29.02.2024"), today.toString(QStringLiteral("dd.MM.yyyy")));
            line.replace(QStringLiteral("05.03.2024"), today.toString(QStringLiteral("dd.MM.yyyy")));
            line.replace(QStringLiteral("20.03.2024"), today.addDays(15).toString(QStringLiteral("dd.MM.yyyy")));
            line.replace(QStringLiteral("01.02.2024"), QDate(lastMonth.year(), lastMonth.month(), 1).toString(QStringLiteral("dd.MM.yyyy")));
            line.replace(QStringLiteral("02.02.2024"), QDate(lastMonth.year(), lastMonth.month(), 2).toString(QStringLiteral("dd.MM.yyyy")));
            if (second) {
                line.replace(QStringLiteral("BG1234567890"), QStringLiteral("BG1234567891"));
                line.replace(QStringLiteral("1000000001"), QStringLiteral("1000000011"));
            }
        }
        return lines;
    };
    // The cover with the fuel invoice alone, fully payable.
    QStringList cover = fx::coverSheet().mid(0, 11);
    cover << QStringLiteral("Общо плащане / Total payment 360,00 EUR");
    return quorvane::testing::writeZip({{.name = QStringLiteral("statement/")},
        {.name = QStringLiteral("statement/cover_BG1234567890.pdf"), .data = quorvane::testing::writeTextPdf({dated(cover)}), .deflate = true},
        {.name = QStringLiteral("statement/fuel_1000000001.pdf"), .data = quorvane::testing::writeTextPdf({dated(fx::fuelInvoice())}), .deflate = true}});
}

// The fuel card's package `zip` chosen from the invoice list's Add, through the attach dialog
// (its buttons `add`, `entry` and `choose` in the screen's language) and the system's file dialog.
void chooseTheFuelPackage(RealApp& app, const QString& zip, const QString& add, const QString& entry, const QString& choose)
{
    app.clickMenuEntry(add, entry);
    ASSERT_TRUE(QTest::qWaitFor([] {
        const QWidget* modal = QApplication::activeModalWidget();
        return modal && modal->objectName() == QLatin1String("workOrderAttachDialog");
    }, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fuel-pick"));
    app.click(choose);
    quorvane::testing::chooseFile(app, zip);
}

// The fuel card's statement imported from the invoice list's Add: reviewed with its fill-ups on the
// company's truck, saved as one supplier invoice, and counted among the expenses.
void importTheFuelStatement(RealApp& app)
{
    const QString zip = app.folder().write(QStringLiteral("eurowag-statement.zip"), fuelStatement());
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    // The download cut short first: the import says why it stops, and nothing is saved.
    const QString cut = app.folder().write(QStringLiteral("eurowag-statement-cut.zip"), fuelStatement().left(900));
    chooseTheFuelPackage(app, cut, QStringLiteral("Add"), QStringLiteral("Import Eurowag"), QStringLiteral("Choose Files"));
    expectMessage(app, QStringLiteral("The package could not be imported. Check the original files and their totals. "
                                      "Invalid ZIP, too many entries, or a split archive."));
    EXPECT_FALSE(app.shows(QStringLiteral("Review Eurowag import"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fuel-cut"));
    chooseTheFuelPackage(app, zip, QStringLiteral("Add"), QStringLiteral("Import Eurowag"), QStringLiteral("Choose Files"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Review Eurowag import"), kSlow)) << shown(app).toStdString();
    // The statement's plate is the fleet's truck: its costs go to it unless the user says else.
    for (const QString& part : {QStringLiteral("Cover reference: BG1234567890"), QStringLiteral("1 document · 2 transactions · 2 attachments"),
             QStringLiteral("CA1234BX"), QStringLiteral("CA 1234 BX"), QStringLiteral("Litres: 150.00 · Average net price / L: EUR 2.000")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("fuel-review"));
    app.click(QStringLiteral("Import one invoice"));
    expectMessage(app, QStringLiteral("Eurowag costs imported as one invoice."));
    ASSERT_TRUE(app.waitFor(QStringLiteral("BG1234567890"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fuel-imported"));

    // The fuel is the month's one expense; the invoices and the debit note are its revenue.
    app.click(QStringLiteral("Finance"));
    expectFigure(app, QStringLiteral("Expenses (gross)"), QStringLiteral("360.00 EUR"));
    expectFigure(app, QStringLiteral("Revenue (gross)"), QStringLiteral("3,540.00 EUR"));
    expectFigure(app, QStringLiteral("Gross profit"), QStringLiteral("3,180.00 EUR"));
    app.screenshot(QStringLiteral("finance-after-fuel"));
}

// A debit note for the waiting time at the customer, against the first invoice, from the invoice
// list's Add; its PDF names the invoice.
void debitTheWaitingTime(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    app.clickMenuEntry(QStringLiteral("Add"), QStringLiteral("Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("What type of note do you want to create?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("note-type"));
    app.click(QStringLiteral("Debit Note"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Debit Note Details"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("debit-note-new"));
    app.fill(QStringLiteral("Original Invoice Number"), numberOfTheMonth(1));
    app.click(QStringLiteral("Look up invoice"));
    // The invoice's client fills the note's client fields.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* client = qobject_cast<QLineEdit*>(app.field(QStringLiteral("Client Name")));
        return client && client->text() == QStringLiteral("Balkan Cargo OOD");
    }, kSlow)) << shown(app).toStdString();
    quorvane::testing::addNoteLine(app, QStringLiteral("Waiting time at unloading, 5 hours"), QStringLiteral("5"), QStringLiteral("30"),
        QStringLiteral("debit-note-line"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.fill(QStringLiteral("Tax Rate (%)"), QStringLiteral("20"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("180.00 EUR"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("debit-note-filled"));
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Save & Generate PDF"));
    if (app.waitFor(QStringLiteral("Generate anyway"), 5000))
        app.click(QStringLiteral("Generate anyway"));
    const QString pdf = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(pdf.endsWith(QStringLiteral(".pdf"))) << pdf.toStdString() << "\n" << shown(app).toStdString();
    expectInPdf(pdf, {QStringLiteral("DEBIT NOTE"), numberOfTheMonth(3), numberOfTheMonth(1), QStringLiteral("Balkan Cargo OOD"),
                         QStringLiteral("Waiting time at unloading, 5 hours")});
    app.screenshot(QStringLiteral("debit-note-pdf"));
}

// The invoice list's Add, Invoice, Credit Invoice, read from a file: the file `path` chosen
// through the system's file dialog.
void importASupplierInvoice(RealApp& app, const QString& path)
{
    app.clickMenuEntry(QStringLiteral("Add"), QStringLiteral("Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("What type of invoice do you want to create?"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Credit Invoice"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("How do you want to create the credit invoice?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("supplier-invoice-how"));
    app.click(QStringLiteral("Import from PDF or scan"));
    quorvane::testing::chooseFile(app, path);
}

// A supplier's invoice read from its PDF by the document reader: a damaged file first, which the
// user is told cannot be read, then the real one, checked in its review and saved.
void readTheSupplierInvoice(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(numberOfTheMonth(1), kSlow)) << shown(app).toStdString();
    // A file cut off in its download: the model finds no invoice in it.
    const QString damaged = app.folder().write(QStringLiteral("alpha-invoice-damaged.pdf"), QByteArray("%PDF-1.7\n1 0 obj <<"));
    app.fakes().gemini().queueFixture(QStringLiteral("invoice-error.json"));
    importASupplierInvoice(app, damaged);
    expectMessage(app, QStringLiteral("Could not read enough invoice fields from this document. Please create the invoice manually."));
    EXPECT_FALSE(app.shows(QStringLiteral("Create Credit Invoice"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("supplier-invoice-damaged"));

    // The supplier's real invoice: its number, supplier, lines and total read into the review.
    const QString pdf = app.folder().write(QStringLiteral("alpha-invoice.pdf"),
        quorvane::testing::writeTextPdf({{QStringLiteral("Alpha Logistik GmbH"), QStringLiteral("Rechnung RE-2024-0815"),
            QStringLiteral("Transport Hagen - Sofia 1200,00"), QStringLiteral("Maut Deutschland 85,50"), QStringLiteral("Wartezeit 2 x 40,00"),
            QStringLiteral("Netto 1365,50 MwSt 259,45 Gesamt 1624,95 EUR")}}));
    // The model reads it as the sample supplier invoice, billed to this company.
    QJsonObject read = QJsonDocument::fromJson(quorvane::testing::GeminiFake::fixture(QStringLiteral("invoice-incoming.json")).toUtf8()).object();
    read[QStringLiteral("buyerName")] = QStringLiteral("ТРАНСПОРТ ДЕМО ЕООД");
    read[QStringLiteral("buyerEik")] = account.vatNumber.mid(2);
    read[QStringLiteral("buyerVatNumber")] = account.vatNumber;
    read[QStringLiteral("buyerAddress")] = QStringLiteral("ул. Шипка 12, ет. 3, 1504 София");
    app.fakes().gemini().queue({QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact))});
    importASupplierInvoice(app, pdf);
    ASSERT_TRUE(app.waitFor(QStringLiteral("EUR 1624.95"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    app.screenshot(QStringLiteral("supplier-invoice-read"));
    const QStringList fields = app.everyShownText();
    for (const QString& part : {QStringLiteral("RE-2024-0815"), QStringLiteral("Alpha Logistik GmbH"), QStringLiteral("DE811111111"),
             QStringLiteral("Transport Hagen - Sofia | Truck CA1234AB"), QStringLiteral("Maut Deutschland")})
        EXPECT_TRUE(fields.contains(part)) << part.toStdString() << " not in the review: " << fields.join(u'|').toStdString()
                                           << "\nmessages: " << quorvane::testing::bulgarianMessages().join(u'|').toStdString();
    // Checked, it is saved as received, and the month's expenses count it.
    app.click(QStringLiteral("Save Invoice"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Create Credit Invoice"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("RE-2024-0815"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Alpha Logistik GmbH"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("supplier-invoice-saved"));
    app.click(QStringLiteral("Finance"));
    expectFigure(app, QStringLiteral("Expenses (gross)"), QStringLiteral("1,984.95 EUR"));
    expectFigure(app, QStringLiteral("Gross profit"), QStringLiteral("1,555.05 EUR"));
    app.screenshot(QStringLiteral("finance-after-supplier-invoice"));
}

// Bulgarian in the settings, the window at its least width: the invoice list with its bulk bar,
// and the next fuel statement's review, imported.
void bulgarianAtTheLeastWidth(RealApp& app)
{
    quorvane::testing::chooseBulgarian(app);
    quorvane::testing::bulgarianMessages().clear();
    // The window keeps the least size the start-up gives it: narrowing stops there.
    app.window().resize(700, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == app.window().minimumWidth(); }, kSlow)) << app.window().width();
    ASSERT_EQ(app.window().width(), 1024);

    app.click(QStringLiteral("Финанси"));
    app.click(QStringLiteral("Фактуриране"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("RE-2024-0815"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-bg"));
    expectBulgarianOnly(app);
    tickInvoiceRow(app, numberOfTheMonth(1));
    tickInvoiceRow(app, numberOfTheMonth(2));
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 избрани"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("invoices-selected-bg"));
    expectBulgarianOnly(app);
    // The bar's actions that do not fit at this width are in its own "More" menu: the e-mail too.
    QWidget* more = app.findNear(QStringLiteral("2 избрани"), QStringLiteral("Още"));
    ASSERT_NE(more, nullptr) << shown(app).toStdString();
    app.clickMenuEntry(more, QStringLiteral("Изпрати по имейл"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Имейл адрес"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Имейл адрес"), QStringLiteral("office@balkancargo.bg"));
    app.screenshot(QStringLiteral("bulk-email-bg"));
    expectBulgarianOnly(app);
    const qsizetype sent = app.fakes().google().receivedMails().size();
    clickButton(app, QStringLiteral("Изпрати"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Обобщение на масовото изпращане"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(app.fakes().google().receivedMails().size(), sent + 1);
    app.screenshot(QStringLiteral("bulk-email-overview-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("ОК"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Обобщение на масовото изпращане"), kSlow)) << shown(app).toStdString();

    const QString zip = app.folder().write(QStringLiteral("eurowag-statement-2.zip"), fuelStatement(true));
    chooseTheFuelPackage(app, zip, QStringLiteral("Добави"), QStringLiteral("Импорт от Eurowag"), QStringLiteral("Избери файлове"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Преглед на импорта от Eurowag"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("CA 1234 BX"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fuel-review-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Импортирай една фактура"));
    expectMessage(app, QStringLiteral("Разходите от Eurowag са внесени в една фактура."));
    ASSERT_TRUE(app.waitFor(QStringLiteral("BG1234567891"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("fuel-imported-bg"));
    expectBulgarianOnly(app);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::watchMessages(&app.window());

    // The customer, from the dashboard's quick action.
    quorvane::testing::addCustomer(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("office@balkancargo.bg"));
    if (::testing::Test::HasFatalFailure())
        return;

    QString copy;
    theMonthsInvoices(app, copy);
    filtersAndColumns(app);
    exportThePdfs(app, desktop, copy);
    emailTheInvoices(app, desktop);
    attachTheCmr(app);
    debitTheWaitingTime(app, desktop);
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 BX"));
    importTheFuelStatement(app);
    readTheSupplierInvoice(app, account);
    bulgarianAtTheLeastWidth(app);
}

} // namespace

TEST(PaperJourney, TheMonthsPaperworkThroughTheRealWindow)
{
    // What the application hands to the desktop: the PDFs it opens and the pages it opens in the
    // browser.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("paper"));
    // Documents are read by the hosted model the fakes serve, as the installation reads them, not
    // by the in-process stand-in; the reader is made when the account first asks for it.
    qunsetenv("QUORVANE_DOCUMENT_EXTRACTION");
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
}
