// A dispatcher's documents of one transport through the real window, as a person does it: only
// clicks on what is shown, typed keys, Enter, Escape and Tab. The customer's transport order
// arrives as a PDF and becomes the work order (read by the document reader, the model's fake), an
// empty download refused first, its terms loaded from a template over the dispatcher's note. The
// order's papers are then attached under a document type and a name of the user's own, a scan too
// large refused, a photo cropped into a PDF, each opened, one renamed and deleted; the order is
// e-mailed to the customer through Gmail (the fake's); the customer's bill, sent twice, is
// imported with its copy skipped as a duplicate; and all of it is still there after the program
// starts again. In Bulgarian at 1024 px: the papers, the attach dialog, and a second customer's
// order read from its photo. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/records/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"
#include "testing/TextPdf.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::clickButton;
using quorvane::testing::expectMessage;

namespace {

using quorvane::testing::kSlow;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::shown;

const QString kCustomer = QStringLiteral("Alpha Logistik GmbH");
const QString kOrderReference = QStringLiteral("TO-88231");

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(RecordsJourney, ATransportsDocumentsFromTheCustomersOrderToItsPapers)
{
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("records"));
    // Documents are read by the hosted model the fakes serve, as the installation reads them, not
    // by the in-process stand-in; the reader is made when the account first asks for it.
    qunsetenv("QUORVANE_DOCUMENT_EXTRACTION");
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}

namespace {

// The customer's transport order as its office sends it: a PDF with its text.
QByteArray theCustomersOrder(QDate loading)
{
    return quorvane::testing::writeTextPdf({{QStringLiteral("TRANSPORT ORDER ") + kOrderReference, QStringLiteral("FROM: ") + kCustomer,
        QStringLiteral("Hafenstrasse 5, 58097 Hagen, Germany"), QStringLiteral("Loading: Sofia, ") + loading.toString(QStringLiteral("dd.MM.yyyy")),
        QStringLiteral("Unloading: Plovdiv"), QStringLiteral("33 pallets auto parts, 24000 kg"), QStringLiteral("Freight: 2400 EUR")}});
}

// What the document reader reads from it: the customer's order of the sample, from Sofia to
// Plovdiv on `loading` and the day after, on the company's truck.
QString theOrderAsRead(QDate loading)
{
    QJsonObject read = QJsonDocument::fromJson(quorvane::testing::GeminiFake::fixture(QStringLiteral("trip-english.json")).toUtf8()).object();
    read[QStringLiteral("tripNumber")] = QStringLiteral("Transport order: ") + kOrderReference;
    QJsonObject issuer = read[QStringLiteral("shipperRecipientParty")].toObject();
    read[QStringLiteral("supplierIssuerParty")] = issuer;
    read[QStringLiteral("shipperRecipientParty")] = QJsonValue::Null;
    QJsonObject vehicle = read[QStringLiteral("vehicle")].toObject();
    vehicle[QStringLiteral("plateNumber")] = QStringLiteral("CA1234AB");
    read[QStringLiteral("vehicle")] = vehicle;
    read[QStringLiteral("driver")] = QJsonValue::Null;
    QJsonArray stops = read[QStringLiteral("activities")].toArray();
    QJsonObject first = stops[0].toObject();
    first[QStringLiteral("address")] = QStringLiteral("Sofia, Bulgaria");
    first[QStringLiteral("companyName")] = QStringLiteral("Sofia depot");
    first[QStringLiteral("dateTime")] = loading.toString(Qt::ISODate) + QStringLiteral("T08:00:00");
    QJsonObject second = stops[1].toObject();
    second[QStringLiteral("address")] = QStringLiteral("Plovdiv, Bulgaria");
    second[QStringLiteral("companyName")] = QStringLiteral("Beta Retail OOD");
    second[QStringLiteral("dateTime")] = loading.addDays(1).toString(Qt::ISODate) + QStringLiteral("T10:00:00");
    second[QStringLiteral("slotEndTime")] = loading.addDays(1).toString(Qt::ISODate) + QStringLiteral("T14:00:00");
    read[QStringLiteral("activities")] = QJsonArray{first, second};
    return QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact));
}

// Transport, Work Orders, Add and the chooser's Import Work Order: the file `path` chosen in the
// system's file dialog.
void importWorkOrderFrom(RealApp& app, const QString& path, const QString& shot = {})
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Import Work Order"), kSlow)) << shown(app).toStdString();
    if (!shot.isEmpty())
        app.screenshot(shot);
    app.click(QStringLiteral("Import Work Order"));
    quorvane::testing::chooseFile(app, path);
}

// The order's comments in the editor: the dispatcher's own note, then the company's terms from a
// template, which replace the note only once the user says so.
void theComments(RealApp& app)
{
    const QString note = QStringLiteral("Pallets exchanged at unloading.");
    const QString terms = QStringLiteral("Payment against CMR copy. Waiting beyond 24 h at 150 EUR a day.");
    app.click(QStringLiteral("+  Add comments"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save comments"), kSlow)) << shown(app).toStdString();
    app.click(app.find(QStringLiteral("Save comments"))->window()->findChild<QTextEdit*>());
    app.type(note);
    app.screenshot(QStringLiteral("comment-dialog"));
    app.click(QStringLiteral("Save comments"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("✎  Edit comments"), kSlow)) << shown(app).toStdString();

    // The company's terms kept as a template, then loaded: asked first, as they would replace the
    // note; kept back once, then let in.
    const QString question = QStringLiteral("Loading this template will replace the comments already entered for this Work Order.");
    app.click(QStringLiteral("Templates"));
    app.clickItem(QStringLiteral("Manage Templates"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No templates available"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("+  New Template"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Template name"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Template name"), QStringLiteral("Standard terms"));
    app.fill(QStringLiteral("Template content"), terms);
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Template name"), kSlow)) << shown(app).toStdString();
    for (const QString& answer : {QStringLiteral("Cancel"), QStringLiteral("Replace")}) {
        if (answer != QStringLiteral("Cancel")) {
            app.click(QStringLiteral("Templates"));
            app.clickItem(QStringLiteral("Manage Templates"));
        }
        ASSERT_TRUE(app.waitFor(QStringLiteral("Standard terms"), kSlow)) << shown(app).toStdString();
        app.click(QStringLiteral("Load Template"));
        ASSERT_TRUE(app.waitFor(QStringLiteral("Replace current comments?"), kSlow)) << shown(app).toStdString();
        EXPECT_TRUE(app.shows(question)) << shown(app).toStdString();
        app.screenshot(QStringLiteral("replace-comments-") + answer.toLower());
        app.clickNear(question, answer);
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Replace current comments?"), kSlow)) << shown(app).toStdString();
        app.waitForAnswers(std::chrono::milliseconds(kSlow));
        if (answer == QStringLiteral("Cancel")) {
            EXPECT_TRUE(app.everyShownText().contains(note)) << "the note stays: " << app.everyShownText().join(u'|').toStdString();
        }
    }
    const QStringList texts = app.everyShownText();
    EXPECT_TRUE(texts.contains(terms)) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.contains(note)) << texts.join(u'|').toStdString();
    app.screenshot(QStringLiteral("comments-replaced"));
}

// The customer's order read into a new work order: an empty download refused first, then the real
// PDF read into the editor, checked and saved (its number in `number`).
void theOrderFromItsPdf(RealApp& app, QString& number)
{
    const QDate loading = sofiaCalendarDay(Instant::nowUtc()).addDays(1);
    const QString empty = app.folder().write(QStringLiteral("orders/order-empty.pdf"), QByteArray());
    importWorkOrderFrom(app, empty, QStringLiteral("new-work-order-choice"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectMessage(app, QStringLiteral("Error importing work order: The selected file is empty."));
    app.screenshot(QStringLiteral("order-empty-refused"));

    const QString pdf = app.folder().write(QStringLiteral("orders/transport-order-TO-88231.pdf"), theCustomersOrder(loading));
    app.fakes().gemini().queue({theOrderAsRead(loading)});
    importWorkOrderFrom(app, pdf);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create Work Order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    expectMessage(app, QStringLiteral("OCR data applied! 2 activities."));
    // The customer is the one on the books, not a new one; its contact, the truck, the goods, the
    // stops with their times, the price and the payment term are the order's.
    const QString day = [](QDate d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }(loading);
    const QString next = loading.addDays(1).toString(QStringLiteral("dd.MM.yyyy"));
    const QStringList read = app.everyShownText();
    for (const QString& part : {kCustomer, QStringLiteral("Hans Weber"), QStringLiteral("+49233112345"), QStringLiteral("CA 1234 AB"),
             QStringLiteral("33 pallets auto parts"), QStringLiteral("Sofia depot"), QStringLiteral("Beta Retail OOD"),
             day + QStringLiteral("  08:00"), next + QStringLiteral("  10:00–14:00"), QStringLiteral("Call 1 h before arrival"),
             QStringLiteral("Total price (EUR): 2400.00 EUR"), QStringLiteral("45 days")})
        EXPECT_TRUE(read.contains(part)) << part.toStdString() << " not in the editor: " << read.join(u'|').toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("New supplier"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("order-read"));
    theComments(app);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    number = quorvane::testing::createTheWorkOrder(app);
    ASSERT_FALSE(number.isEmpty()) << shown(app).toStdString();
    app.screenshot(QStringLiteral("order-saved"));
}

// The order's detail keeps the customer's PDF it was read from: opened from its attachments, it is
// the file the customer sent.
void theOrdersOwnDocument(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    quorvane::testing::openTheWorkOrderFromTheList(app, number);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("detail"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Attachments (1)"), kSlow)) << shown(app).toStdString();
    QWidget* own = app.find(QStringLiteral("Work Order ") + number);
    ASSERT_NE(own, nullptr) << shown(app).toStdString();
    app.scrollIntoView(own);
    app.screenshot(QStringLiteral("detail-attachments"));
    qsizetype seen = desktop.opened.size();
    app.click(own);
    const QString opened = nextOpenedFile(desktop, seen);
    ASSERT_FALSE(opened.isEmpty()) << shown(app).toStdString();
    quorvane::testing::expectInPdf(opened, {QStringLiteral("TRANSPORT ORDER ") + kOrderReference, QStringLiteral("FROM: ") + kCustomer});
}

// The detail's Attach, its dialog's document name `name` picked (and `custom` typed for a name of
// the user's own), shared on the tracking link when `share`, then Choose Files and `path` chosen
// in the system's file dialog.
void attachFrom(RealApp& app, const QString& name, const QString& custom, bool share, const QString& path, const QString& shot)
{
    app.click(QStringLiteral("Attach"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Attach Documents"), kSlow)) << shown(app).toStdString();
    app.click(app.field(QStringLiteral("Document name")));
    app.clickItem(name);
    if (!custom.isEmpty())
        app.fill(QStringLiteral("Custom name…"), custom);
    if (share) {
        auto* box = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Share on live tracking")));
        ASSERT_NE(box, nullptr) << shown(app).toStdString();
        app.click(box, QPoint(8, box->height() / 2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->isChecked(); }, kSlow));
    }
    app.screenshot(shot);
    clickButton(app, QStringLiteral("Choose Files"));
    quorvane::testing::chooseFile(app, path);
}

// The order's papers attached from the detail: the signed CMR under its document type, shared
// with the tracking link's recipients; a weighing slip under a name of the user's own, its scan
// too large at first.
void thePapersAttached(RealApp& app)
{
    const QString cmr = app.folder().write(QStringLiteral("papers/cmr-signed.pdf"),
        quorvane::testing::writeTextPdf({{QStringLiteral("CMR 0042"), QStringLiteral("Sofia - Plovdiv"), QStringLiteral("Received in good order")}}));
    attachFrom(app, QStringLiteral("CMR consignment note"), {}, true, cmr, QStringLiteral("attach-cmr"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectMessage(app, QStringLiteral("File attached successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Attachments (2)"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("cmr-attached"));

    // The weighbridge's scan, made at the scanner's finest setting: past what an unchanged
    // document may weigh.
    QByteArray heavy = quorvane::testing::writeTextPdf({{QStringLiteral("Weighing slip 7731")}});
    heavy.append(QByteArray(11 * 1024 * 1024, ' '));
    const QString large = app.folder().write(QStringLiteral("papers/weighing-slip-scan.pdf"), heavy);
    attachFrom(app, QStringLiteral("Custom name…"), QStringLiteral("Weighing slip Plovdiv"), false, large, QStringLiteral("attach-custom-name"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectMessage(app, QStringLiteral("weighing-slip-scan.pdf is larger than the 10 MB limit for unchanged documents."));
    app.screenshot(QStringLiteral("slip-too-large"));
    EXPECT_TRUE(app.shows(QStringLiteral("Attachments (2)"))) << "nothing attached of it: " << shown(app).toStdString();

    // Scanned again at the usual setting, it goes on under the user's name.
    const QString slip = app.folder().write(QStringLiteral("papers/weighing-slip.pdf"),
        quorvane::testing::writeTextPdf({{QStringLiteral("Weighing slip 7731"), QStringLiteral("Gross 38 420 kg")}}));
    attachFrom(app, QStringLiteral("Custom name…"), QStringLiteral("Weighing slip Plovdiv"), false, slip, QStringLiteral("attach-slip"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectMessage(app, QStringLiteral("File attached successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Attachments (3)"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Weighing slip Plovdiv"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("slip-attached"));
}

// The delivery note as the driver photographed it on the customer's ramp: a sheet on the dark
// concrete, cropped to the sheet and attached as one PDF.
void theDeliveryNotesPhoto(RealApp& app)
{
    const QString image = quorvane::testing::photoOfAPaper(app, QStringLiteral("papers/delivery-note.png"), QStringLiteral("Delivery note 5518"));
    ASSERT_FALSE(image.isEmpty());
    attachFrom(app, QStringLiteral("Delivery note"), {}, false, image, QStringLiteral("attach-photo"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Paper edges detected — review and confirm"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Pages still to confirm: 1. Select each page and click Confirm this page."))) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("photo-crop"));
    // The page's button under its preview (the page list names the step too).
    QAbstractButton* confirm = nullptr;
    for (QWidget* w : app.findAll(QStringLiteral("Confirm this page")))
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            confirm = button;
    ASSERT_NE(confirm, nullptr) << shown(app).toStdString();
    app.click(confirm);
    ASSERT_TRUE(app.waitFor(QStringLiteral("All pages are confirmed. The PDF is ready."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("photo-confirmed"));
    app.click(QStringLiteral("Attach PDF"));
    expectMessage(app, QStringLiteral("File attached successfully"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Attachments (4)"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    app.screenshot(QStringLiteral("photo-attached"));
}

// The attachment `name` opened from the detail's list: the path the desktop opened.
QString openTheAttachment(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& name)
{
    QWidget* row = app.find(name);
    EXPECT_NE(row, nullptr) << shown(app).toStdString();
    if (!row)
        return {};
    qsizetype seen = desktop.opened.size();
    app.click(row);
    return nextOpenedFile(desktop, seen);
}

// The papers as the order keeps them: each opens as the file it was made from; the slip renamed
// after its number, then deleted as the wrong one.
void thePapersKept(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    const QString cmr = openTheAttachment(app, desktop, number + QStringLiteral(" CMR"));
    ASSERT_FALSE(cmr.isEmpty()) << shown(app).toStdString();
    quorvane::testing::expectInPdf(cmr, {QStringLiteral("CMR 0042"), QStringLiteral("Received in good order")});
    const QString note = openTheAttachment(app, desktop, QStringLiteral("Delivery note"));
    ASSERT_FALSE(note.isEmpty()) << shown(app).toStdString();
    QFile cropped(note);
    ASSERT_TRUE(cropped.open(QIODevice::ReadOnly)) << note.toStdString();
    EXPECT_TRUE(cropped.read(5) == "%PDF-") << note.toStdString();

    app.clickNear(QStringLiteral("Weighing slip Plovdiv"), QStringLiteral("Edit Document"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Document Type"), kSlow)) << shown(app).toStdString();
    quorvane::testing::expectFieldText(app, QStringLiteral("Document name"), QStringLiteral("Weighing slip Plovdiv"));
    app.screenshot(QStringLiteral("edit-document"));
    app.fill(QStringLiteral("Document name"), QStringLiteral("Weighing slip 7731"));
    app.click(QStringLiteral("Save Changes"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Document Type"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Weighing slip 7731"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Weighing slip Plovdiv"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("document-renamed"));

    app.clickNear(QStringLiteral("Weighing slip 7731"), QStringLiteral("Delete attachment"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Are you sure you want to delete \"Weighing slip 7731\"?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("delete-question"));
    clickButton(app, QStringLiteral("Delete"));
    expectMessage(app, QStringLiteral("Attachment deleted"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Attachments (3)"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Weighing slip 7731"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("document-deleted"));
}

// The transport order e-mailed to the customer's dispatcher from its row's menu, through the
// user's Gmail: the mail the customer gets, with the order's PDF.
void theOrderEmailed(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QString& number)
{
    quorvane::testing::connectGmail(app, desktop);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::openTheWorkOrderFromTheList(app, number);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const qsizetype sent = app.fakes().google().receivedMails().size();
    quorvane::testing::openRowMenu(app, number);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("row-menu"));
    app.clickItem(QStringLiteral("Email Work Order"));
    // The goods read from the order stand on no stop: asked about first, as before a save.
    if (app.waitFor(QStringLiteral("No assigned goods"), 5000)) {
        app.screenshot(QStringLiteral("email-goods-question"));
        app.click(QStringLiteral("Continue"));
    }
    expectMessage(app, QStringLiteral("Work order sent successfully to dispo@alpha-logistik.example"));
    app.screenshot(QStringLiteral("order-emailed"));
    ASSERT_EQ(app.fakes().google().receivedMails().size(), sent + 1);
    const auto mail = app.fakes().google().receivedMails().constLast();
    EXPECT_EQ(mail.to, QStringLiteral("dispo@alpha-logistik.example"));
    EXPECT_EQ(mail.subject, QStringLiteral("Work Order %1 from ТРАНСПОРТ ДЕМО ЕООД").arg(number));
    EXPECT_TRUE(mail.html.contains(QStringLiteral("Hans Weber"))) << mail.html.toStdString();
    ASSERT_EQ(mail.attachments.size(), 1);
    EXPECT_EQ(mail.attachments.first().fileName, QStringLiteral("WorkOrder_%1.pdf").arg(number));
    const QString pdf = app.folder().write(QStringLiteral("mail/WorkOrder.pdf"), mail.attachments.first().bytes);
    quorvane::testing::expectInPdf(pdf, {number, QStringLiteral("Sofia depot"), QStringLiteral("Beta Retail OOD"),
        QStringLiteral("Payment against CMR copy. Waiting beyond 24 h at 150 EUR a day.")});
}

// The customer's bill for the exchanged pallets, sent twice by its office, imported at once from
// the dashboard: the first is read and saved, the copy needs attention as a duplicate and is
// skipped.
void theBillSentTwice(RealApp& app, const quorvane::testing::JourneyAccount& account)
{
    QJsonObject read = QJsonDocument::fromJson(quorvane::testing::GeminiFake::fixture(QStringLiteral("invoice-incoming.json")).toUtf8()).object();
    read[QStringLiteral("buyerName")] = QStringLiteral("ТРАНСПОРТ ДЕМО ЕООД");
    read[QStringLiteral("buyerEik")] = account.vatNumber.mid(2);
    read[QStringLiteral("buyerVatNumber")] = account.vatNumber;
    read[QStringLiteral("buyerAddress")] = QStringLiteral("ул. Шипка 12, ет. 3, 1504 София");
    const QString answer = QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact));
    const QByteArray bill = quorvane::testing::writeTextPdf({{kCustomer, QStringLiteral("Rechnung RE-2024-0815"),
        QStringLiteral("Netto 1365,50 MwSt 259,45 Gesamt 1624,95 EUR")}});
    const QString first = app.folder().write(QStringLiteral("bills/RE-2024-0815.pdf"), bill);
    const QString copy = app.folder().write(QStringLiteral("bills/RE-2024-0815-copy.pdf"), bill);
    app.fakes().gemini().queue({answer});
    app.fakes().gemini().queue({answer});
    app.click(QStringLiteral("Dashboard"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Bulk Import Invoices"));
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, kSlow))
        << shown(app).toStdString();
    app.type(QFileInfo(first).absolutePath() + u'/');
    app.press(Qt::Key_Return);
    app.type(u'"' + QFileInfo(first).fileName() + QStringLiteral("\" \"") + QFileInfo(copy).fileName() + u'"');
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Bulk Import Overview"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("RE-2024-0815-copy.pdf"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Total: 2"), QStringLiteral("Successful: 1"), QStringLiteral("Needs attention: 1"),
             QStringLiteral("Failed: 0"), QStringLiteral("1624.95 EUR"),
             QStringLiteral("An invoice with this number already exists for this supplier. Open it, skip this document, or correct the extracted details.")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("bills-overview"));
    app.click(QStringLiteral("Skip"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Needs attention: 1"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    EXPECT_TRUE(app.shows(QStringLiteral("Total: 2"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Successful: 1"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("bills-copy-skipped"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Bulk Import Overview"), kSlow)) << shown(app).toStdString();
    // The bill is among the invoices once.
    app.click(QStringLiteral("Finance"));
    app.click(QStringLiteral("Invoicing"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("RE-2024-0815"), kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    const QStringList listed = app.visibleTexts();
    EXPECT_EQ(listed.count(QStringLiteral("RE-2024-0815")), 1) << listed.join(u'|').toStdString();
    app.screenshot(QStringLiteral("bills-listed"));
}

// The program closed and started again: the order keeps its papers, under their names.
void keptOverARestart(RealApp& app, const quorvane::testing::JourneyAccount& account, const QString& number)
{
    app.restart();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.shows(QStringLiteral("Quick Actions")) || app.find(QStringLiteral("Sign In")); }, kSlow))
        << shown(app).toStdString();
    if (!app.shows(QStringLiteral("Quick Actions")))
        quorvane::testing::signIn(app, account);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
    quorvane::testing::openTheWorkOrderFromTheList(app, number);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Attachments (3)"), kSlow)) << shown(app).toStdString();
    for (const QString& name : {QStringLiteral("Work Order ") + number, QStringLiteral("Delivery note"), number + QStringLiteral(" CMR")})
        EXPECT_TRUE(app.shows(name)) << name.toStdString() << " not on " << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Weighing slip 7731"))) << shown(app).toStdString();
    app.scrollIntoView(app.find(number + QStringLiteral(" CMR")));
    app.screenshot(QStringLiteral("restarted-attachments"));
}

// In Bulgarian at the least width: the order's papers on its detail and the attach dialog, then
// the new work order's choice and an empty download refused in Bulgarian.
void inBulgarianAtTheLeastWidth(RealApp& app, const QString& number)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    quorvane::testing::openTheOrderInBulgarian(app, number);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Прикачени файлове (3)"), kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(number + QStringLiteral(" CMR")));
    for (const QString& name : {QStringLiteral("Заявка ") + number, QStringLiteral("Доставна бележка"), number + QStringLiteral(" CMR")})
        EXPECT_TRUE(app.shows(name)) << name.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("attachments-bg"));
    expectBulgarianOnly(app);

    app.click(QStringLiteral("Прикачи"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Прикачи документи"), kSlow)) << shown(app).toStdString();
    app.click(app.field(QStringLiteral("Име на документа")));
    app.clickItem(QStringLiteral("Друго име…"));
    app.screenshot(QStringLiteral("attach-dialog-bg"));
    expectBulgarianOnly(app);
    clickButton(app, QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Прикачи документи"), kSlow)) << shown(app).toStdString();

    app.click(QStringLiteral("Добави"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Импортирай заявка"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("new-work-order-choice-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Импортирай заявка"));
    quorvane::testing::chooseFile(app, app.folder().filePath(QStringLiteral("orders/order-empty.pdf")));
    expectMessage(app, QStringLiteral("Грешка при импортиране на заявка: Избраният файл е празен."));
    app.screenshot(QStringLiteral("order-empty-refused-bg"));
    expectBulgarianOnly(app);
}

// A second customer's order as its dispatcher photographed it: the photo read into a new work
// order in Bulgarian, saved, and kept as the order's PDF.
void aPhotographedOrderInBulgarian(RealApp& app, const quorvane::testing::UrlCapture& desktop, const QStringList& before)
{
    const QDate loading = sofiaCalendarDay(Instant::nowUtc()).addDays(2);
    QImage photo(1000, 1400, QImage::Format_RGB32);
    photo.fill(Qt::white);
    {
        QPainter painter(&photo);
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("Noto Sans"), 28));
        painter.drawText(QRect(60, 60, 880, 400), Qt::AlignLeft | Qt::TextWordWrap,
            QStringLiteral("ЗАЯВКА ЗА ТРАНСПОРТ 2082715\nОТ: Бета Карго ООД\nТоварене: София\nРазтоварване: Пловдив\n1840 EUR"));
    }
    const QString image = app.folder().filePath(QStringLiteral("orders/zayavka-2082715.png"));
    ASSERT_TRUE(photo.save(image));
    QJsonObject read = QJsonDocument::fromJson(quorvane::testing::GeminiFake::fixture(QStringLiteral("trip-bulgarian.json"))
                                                   .remove(QStringLiteral("```json")).remove(QStringLiteral("```")).toUtf8()).object();
    read[QStringLiteral("vehicle")] = QJsonObject{{QStringLiteral("plateNumber"), QStringLiteral("CA1234AB")}};
    read[QStringLiteral("trailer")] = QJsonValue::Null;
    read[QStringLiteral("extractedText")] = QStringLiteral("ЗАЯВКА ЗА ТРАНСПОРТ 2082715\nОТ: Бета Карго ООД\nТоварене: София\nРазтоварване: Пловдив\n1840 EUR");
    read[QStringLiteral("activities")] = QJsonArray{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("loading")}, {QStringLiteral("address"), QStringLiteral("Sofia, Bulgaria")},
            {QStringLiteral("dateTime"), loading.toString(Qt::ISODate) + QStringLiteral("T09:00:00")}, {QStringLiteral("timeType"), QStringLiteral("fixed")}},
        QJsonObject{{QStringLiteral("type"), QStringLiteral("unloading")}, {QStringLiteral("address"), QStringLiteral("Plovdiv, Bulgaria")},
            {QStringLiteral("dateTime"), loading.toString(Qt::ISODate)}, {QStringLiteral("timeType"), QStringLiteral("none")}}};
    app.fakes().gemini().queue({QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact))});
    app.click(QStringLiteral("Добави"));
    app.click(QStringLiteral("Импортирай заявка"));
    quorvane::testing::chooseFile(app, image);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Създай заявка"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    expectMessage(app, QStringLiteral("OCR данните са приложени! Дейности: 2."));
    app.screenshot(QStringLiteral("photo-order-read-bg"));
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);
    app.click(QStringLiteral("Създай заявка"));
    // The goods read stand on no stop yet: the question about them, answered to go on.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Няма разпределени стоки"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("photo-order-goods-bg"));
    expectBulgarianOnly(app);
    clickButton(app, QStringLiteral("Продължи"));
    // Its number as the save's message says it.
    QString number;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        static const QRegularExpression saved(QStringLiteral("^Заявка (\\d{6}-\\d{5}) е запазена успешно$"));
        for (const QString& message : quorvane::testing::bulgarianMessages())
            if (const QRegularExpressionMatch m = saved.match(message); m.hasMatch() && !before.contains(m.captured(1)))
                number = m.captured(1);
        return !number.isEmpty();
    }, kSlow)) << quorvane::testing::bulgarianMessages().join(u'|').toStdString();
    app.screenshot(QStringLiteral("photo-order-saved-bg"));
    quorvane::testing::openTheOrderInBulgarian(app, number);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Прикачени файлове (1)"), kSlow)) << shown(app).toStdString();
    for (const QString& part : {QStringLiteral("Бета Карго ООД"), QStringLiteral("1840.00 EUR")})
        EXPECT_TRUE(app.shows(part)) << part.toStdString() << " not on " << shown(app).toStdString();
    // The photo is kept as a one-page PDF made of it.
    const QString kept = openTheAttachment(app, desktop, QStringLiteral("Заявка ") + number);
    ASSERT_FALSE(kept.isEmpty()) << shown(app).toStdString();
    QFile pdf(kept);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << kept.toStdString();
    EXPECT_TRUE(pdf.read(5) == "%PDF-") << kept.toStdString();
    app.screenshot(QStringLiteral("photo-order-detail-bg"));
    expectBulgarianOnly(app);
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::watchMessages(&app.window());
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::addCustomer(app, kCustomer, QStringLiteral("dispo@alpha-logistik.de"));
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    QString number;
    theOrderFromItsPdf(app, number);
    theOrdersOwnDocument(app, desktop, number);
    thePapersAttached(app);
    theDeliveryNotesPhoto(app);
    thePapersKept(app, desktop, number);
    theOrderEmailed(app, desktop, number);
    theBillSentTwice(app, account);
    keptOverARestart(app, account, number);
    inBulgarianAtTheLeastWidth(app, number);
    aPhotographedOrderInBulgarian(app, desktop, {number});
}

} // namespace
