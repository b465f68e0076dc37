// A dispatcher's working day with the work-order editor through the real window, as a person does
// it: only clicks on what is shown, typed keys, Enter, Escape and Tab. Each step checks what the
// user sees and leaves a picture in <build>/screenshots/workday/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/SamplePdf.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QRegularExpression>
#include <QFileDialog>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::expectFieldText;
using quorvane::testing::shown;

namespace {

using quorvane::testing::kSlow;

const QString kCustomer = QStringLiteral("Balkan Cargo OOD");
const QString kComment = QStringLiteral("Pallets are exchanged at loading. Call the consignee 1 h before arrival.");

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(WorkdayJourney, ADispatchersDayWithTheWorkOrderEditor)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    quorvane::testing::UrlCapture desktop({QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https")});
    RealApp app(QStringLiteral("workday"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}

namespace {

// The comment the editor's comments section shows; empty while it shows none.
QString shownComment(const RealApp& app)
{
    for (auto* preview : app.window().findChildren<QTextEdit*>(QStringLiteral("work-order-comments-preview")))
        if (preview->isVisible())
            return preview->toPlainText();
    return {};
}

// A transport order received by e-mail read into a new work order: Add, Import Work Order, the
// document chosen; the editor opens with what the document says.
void anOrderFromItsDocument(RealApp& app)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Add"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add New Work Order"), kSlow)) << shown(app).toStdString();
    // The company bills by no tariff table of its own: the three ways every company has.
    for (const QString& text : {QStringLiteral("Choose how you want to create your work order"), QStringLiteral("Import Work Order"),
             QStringLiteral("Import work order data from external sources"), QStringLiteral("Bulk Import Work Orders"),
             QStringLiteral("Create New Work Order"), QStringLiteral("Create a work order from scratch")})
        EXPECT_TRUE(app.shows(text)) << text.toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Import Baumit table")));
    app.screenshot(QStringLiteral("chooser"));
    const QString document = app.folder().write(QStringLiteral("mail/TO-88231.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("Transport order 88231")));
    app.click(QStringLiteral("Import Work Order"));
    quorvane::testing::chooseFile(app, document);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add Work Order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    // What the document says: its sender, a company new to the address book; the fleet's truck;
    // both stops on the day and hour given; the agreed price. The route is calculated at once.
    ASSERT_TRUE(app.waitFor(QStringLiteral("New supplier \"Sample Logistics Ltd\" will be created when you save"), kSlow))
        << shown(app).toStdString();
    expectFieldText(app, QStringLiteral("Truck plate number"), QStringLiteral("CA 1234 AB"));
    for (const QString& text : {QStringLiteral("21.12.2026  08:00"), QStringLiteral("21.12.2026  16:00"),
             QStringLiteral("Total price (EUR): 850.00 EUR"), QStringLiteral("378.6 km")})
        EXPECT_TRUE(app.shows(text)) << text.toStdString() << " not on " << shown(app).toStdString();
    app.screenshot(QStringLiteral("imported"));
}

// The goods the document leaves out, from the customer's call: twenty industrial pallets, and a
// second line entered by mistake, edited and then deleted after the question; the pallets loaded
// at the first stop and unloaded at the second. The totals follow each change.
void theGoods(RealApp& app)
{
    app.click(QStringLiteral("+  Add Goods"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Goods Type"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Euro pallet (120 × 80 cm)"));
    app.clickItem(QStringLiteral("Industrial pallet (120 × 100 cm)"));
    app.fill(QStringLiteral("Quantity"), QStringLiteral("20"));
    app.fill(QStringLiteral("Total weight"), QStringLiteral("9000"));
    app.click(QStringLiteral("▸ Dimensions & capacity\nOptional · volume is calculated from dimensions and quantity"));
    app.fill(QStringLiteral("H (cm)"), QStringLiteral("150"));
    // 1.2 × 1.0 × 1.5 m a pallet, 20 of them.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Calculated: 36.000 m³"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("goods-pallets"));
    app.clickNear(QStringLiteral("Goods Type"), QStringLiteral("Add Goods"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Goods Type")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("20 total quantity"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("9000.0 kg")));
    EXPECT_TRUE(app.shows(QStringLiteral("36.00 m³")));
    app.waitForAnswers();

    app.click(QStringLiteral("+  Add Another Item"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Goods Type"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Quantity"), QStringLiteral("2"));
    app.fill(QStringLiteral("Total weight"), QStringLiteral("500"));
    app.clickNear(QStringLiteral("Goods Type"), QStringLiteral("Add Goods"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Goods Type")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("22 total quantity"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("2 items")));
    EXPECT_TRUE(app.shows(QStringLiteral("9500.0 kg")));
    app.screenshot(QStringLiteral("goods-two-lines"));
    app.waitForAnswers();

    // The second line edited: three, not two; it keeps its place under the pallets.
    app.clickNear(QStringLiteral("2×Euro pallet (120 × 80 cm)"), QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Update Goods"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Quantity"), QStringLiteral("3"));
    app.click(QStringLiteral("Update Goods"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Update Goods")));
    ASSERT_TRUE(app.waitFor(QStringLiteral("23 total quantity"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("3×Euro pallet (120 × 80 cm)")));
    app.waitForAnswers();
    // Then deleted, after the question.
    app.clickNear(QStringLiteral("3×Euro pallet (120 × 80 cm)"), QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Are you sure you want to delete this goods entry?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("goods-delete-question"));
    app.clickNear(QStringLiteral("Are you sure you want to delete this goods entry?"), QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("3×Euro pallet (120 × 80 cm)"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("1 item"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("20 total quantity")));
    EXPECT_TRUE(app.shows(QStringLiteral("9000.0 kg")));
    app.waitForAnswers();

    // Loaded at the first stop, unloaded at the second.
    for (const QString& activity : {QStringLiteral("Activity 1"), QStringLiteral("Activity 2")}) {
        app.clickNear(activity, QStringLiteral("+  Assign Goods to this Activity"));
        ASSERT_TRUE(app.waitFor(QStringLiteral("Select goods to assign to this activity:"), kSlow)) << shown(app).toStdString();
        app.click(QStringLiteral("20× Industrial pallet (120 × 100 cm)"));
        ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Select goods to assign to this activity:"))) << shown(app).toStdString();
        app.waitForAnswers();
    }
    ASSERT_TRUE(app.waitFor(QStringLiteral("Assigned to 2 activities"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Capacity: 36.00 m³  ·  0.00 LDM")));
    app.screenshot(QStringLiteral("goods-assigned"));
}

// The order's comment for the carrier, written in its dialog and kept as a template on the way;
// the payment terms the document gives, by custom days.
void theCommentAndTerms(RealApp& app)
{
    app.click(QStringLiteral("+  Add comments"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save comments"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("comments-dialog"));
    app.type(kComment);
    app.click(QStringLiteral("Save as Template"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Save Template"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("save-as-template"));
    // A name too short is refused under its field; the dialog stays.
    app.type(QStringLiteral("ab"));
    app.click(QStringLiteral("Save Template"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enter at least 3 characters."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("template-name-refused"));
    app.fill(QStringLiteral("Template name"), QStringLiteral("Pallet exchange"));
    // The message under the name goes as it changes; the fields below move up into its place.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Enter at least 3 characters.")));
    ASSERT_TRUE(app.waitForAnswers());
    // The switch's box, at the start of its row.
    auto* box = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Set as default template")));
    ASSERT_NE(box, nullptr);
    app.click(box, QPoint(8, box->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isChecked(); }, kSlow));
    app.screenshot(QStringLiteral("template-named"));
    app.click(QStringLiteral("Save Template"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Content preview"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Save comments"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Save comments"), kSlow)) << shown(app).toStdString();
    // The section shows the comment, and its button now edits it.
    ASSERT_TRUE(app.waitFor(QStringLiteral("✎  Edit comments"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(shownComment(app), kComment);
    app.screenshot(QStringLiteral("comment-written"));
    app.clickMenuEntry(QStringLiteral("Templates"), QStringLiteral("Manage Templates"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search templates"), kSlow)) << shown(app).toStdString();
    // The one template, the default one now, and not used yet.
    EXPECT_TRUE(app.shows(QStringLiteral("Pallet exchange")));
    EXPECT_TRUE(app.shows(QStringLiteral("Default")));
    EXPECT_TRUE(app.shows(QStringLiteral("0 uses")));
    app.screenshot(QStringLiteral("templates"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Search templates")));

    // The customer pays at 60 days, which is not among the usual periods: custom days.
    app.click(QStringLiteral("30 days"));
    app.clickItem(QStringLiteral("Custom days"));
    ASSERT_TRUE(app.waitForAnswers());
    app.fill(QStringLiteral("Custom days"), QStringLiteral("60"));
    app.screenshot(QStringLiteral("custom-days"));
}

// The imported order saved: the list shows it; its detail has the document it was read from.
void theImportedOrderSaved(RealApp& app, const quorvane::testing::UrlCapture& desktop, QString& number)
{
    number = quorvane::testing::createTheWorkOrder(app);
    ASSERT_FALSE(number.isEmpty());
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("list"));
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    // The transport order it was read from is its PDF, one attachment; the comment is its note.
    EXPECT_TRUE(app.shows(QStringLiteral("Attachments (1)"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Sample Logistics Ltd")));
    EXPECT_TRUE(app.shows(QStringLiteral("850.00 EUR")));
    // The route's 378.575 km, read alike in both tiles that show it.
    quorvane::testing::expectFigure(app, QStringLiteral("Planned km"), QStringLiteral("378.58 km"));
    quorvane::testing::expectFigure(app, QStringLiteral("Distance"), QStringLiteral("378.58 km"));
    app.screenshot(QStringLiteral("detail"));
    app.scrollIntoView(app.find(QStringLiteral("Notes")));
    app.screenshot(QStringLiteral("detail-dates"));
    qsizetype before = desktop.opened.size();
    app.click(QStringLiteral("Work Order PDF"));
    const QString pdf = quorvane::testing::nextOpenedFile(desktop, before);
    ASSERT_FALSE(pdf.isEmpty()) << shown(app).toStdString();
    quorvane::testing::expectInPdf(pdf, {QStringLiteral("Transport order 88231")});
}

// The next order made from scratch: the default template fills its empty comment. In the manager
// the template is found by a word of its text, no longer loaded by itself, and loaded: used twice
// now. The order is left unsaved.
void theNextOrderFromScratch(RealApp& app, const QString& imported, QString& second)
{
    app.click(QStringLiteral("Add"));
    app.click(QStringLiteral("Create New Work Order"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Add Work Order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownComment(app) == kComment; }, kSlow)) << shownComment(app).toStdString();
    QWidget* comments = app.find(QStringLiteral("Additional Comments (Terms and Conditions)"));
    ASSERT_NE(comments, nullptr);
    app.scrollIntoView(comments);
    app.screenshot(QStringLiteral("default-comment"));
    app.clickMenuEntry(QStringLiteral("Templates"), QStringLiteral("Manage Templates"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Search templates"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Search templates"), QStringLiteral("frigo"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("No templates match your search"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("templates-none-match"));
    app.fill(QStringLiteral("Search templates"), QStringLiteral("CONSIGNEE"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Pallet exchange"), kSlow)) << shown(app).toStdString();
    app.clickMenuEntry(QStringLiteral("Template actions"), QStringLiteral("Stop auto-loading"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Default"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("templates-found"));
    app.click(QStringLiteral("Load Template"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Search templates"), kSlow)) << shown(app).toStdString();
    EXPECT_EQ(shownComment(app), kComment);
    app.clickMenuEntry(QStringLiteral("Templates"), QStringLiteral("Manage Templates"));
    // Used twice: filled in by itself, then loaded.
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 uses"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Default")));
    app.screenshot(QStringLiteral("templates-used"));
    app.click(QStringLiteral("Close"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Search templates")));
    // The order itself: the regular customer's, from Sofia to Plovdiv today.
    quorvane::testing::customersOrderOfToday(app, kCustomer);
    second = quorvane::testing::createTheWorkOrder(app, {imported});
    ASSERT_FALSE(second.isEmpty());
    ASSERT_TRUE(app.waitFor(second, kSlow)) << shown(app).toStdString();
}

// The list narrowed to the regular customer's orders by the filter of its supplier column.
void theCustomersOrdersOnly(RealApp& app, const QString& imported, const QString& second)
{
    ASSERT_TRUE(app.waitFor(imported, kSlow)) << shown(app).toStdString();
    app.clickHeader(QStringLiteral("Supplier"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Apply"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Loading"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Clear All"));
    app.clickItem(kCustomer);
    app.screenshot(QStringLiteral("supplier-filter"));
    app.click(QStringLiteral("Apply"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Apply"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(imported, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(second, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Filtered: showing 1 of 1 items"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("supplier-filtered"));
}

// The next morning: the program started again and signed in to. The list keeps its column filter;
// cleared, it shows the imported order, opened in its editor from its detail. What was saved is
// there: the goods and their stops, the comment and
// the custom payment days. The signed CMR is attached from the editor's documents.
void theNextMorning(RealApp& app, const quorvane::testing::JourneyAccount& account, const QString& number, const QString& second)
{
    app.restart();
    quorvane::testing::signIn(app, account);
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    // The list is narrowed as it was left: the customer's order alone, until the filters are
    // cleared.
    ASSERT_TRUE(app.waitFor(second, kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(number));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Filtered: showing 1 of 1 items"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("list-next-morning"));
    app.clickNear(QStringLiteral("Filtered: showing 1 of 1 items"), QStringLiteral("Clear All Filters"));
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.clickItem(number);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Activity Timeline"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Edit"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Edit Work Order"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownComment(app) == kComment; }, kSlow)) << shownComment(app).toStdString();
    for (const QString& text : {QStringLiteral("20×Industrial pallet (120 × 100 cm)"), QStringLiteral("Assigned to 2 activities"),
             QStringLiteral("9000.0 kg"), QStringLiteral("36.00 m³")})
        EXPECT_TRUE(app.shows(text)) << text.toStdString() << " not on " << shown(app).toStdString();
    QWidget* attach = app.find(QStringLiteral("Attach Documents"));
    ASSERT_NE(attach, nullptr) << shown(app).toStdString();
    app.scrollIntoView(attach);
    EXPECT_TRUE(app.shows(QStringLiteral("Custom days")));
    expectFieldText(app, QStringLiteral("Custom days"), QStringLiteral("60"));
    app.screenshot(QStringLiteral("editor-next-morning"));

    const QString cmr = app.folder().write(QStringLiteral("scans/cmr-signed.pdf"), quorvane::testing::samplePdf(1, QStringLiteral("CMR signed at unloading")));
    app.click(attach);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Choose Files"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Use file name"));
    app.clickItem(QStringLiteral("CMR consignment note"));
    app.screenshot(QStringLiteral("attach-documents"));
    app.click(QStringLiteral("Choose Files"));
    quorvane::testing::chooseFile(app, cmr);
    ASSERT_TRUE(quorvane::testing::messageShows(QStringLiteral("File attached successfully"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    // Listed under the order's number, as a CMR.
    ASSERT_TRUE(app.waitFor(number + QStringLiteral(" CMR"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("attached"));
    quorvane::testing::cancelWithoutSaving(app, QStringLiteral("Edit Work Order"));
}

// Back on the detail: both documents. The loading marked done by mistake and taken back with the
// message's Undo; then the distance changed in its quick edit, with the figures that follow it.
void aStopUndoneAndTheDistance(RealApp& app, const QString& number)
{
    ASSERT_TRUE(app.waitFor(QStringLiteral("Attachments (2)"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(number + QStringLiteral(" CMR")));
    app.clickNear(QStringLiteral("42.6977, 23.3219"), QStringLiteral("Mark as Completed"));
    ASSERT_TRUE(quorvane::testing::messageShows(QStringLiteral("Loading: Completed"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("1/2"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("loading-completed"));
    app.click(QStringLiteral("Undo"));
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(app.waitFor(QStringLiteral("0/2"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("loading-undone"));

    // The distance the customer pays by, set in its quick edit: the price per kilometre and the
    // list's total follow.
    app.click(QStringLiteral("Edit distance"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Used for reporting and route comparisons."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("distance-quick-edit"));
    app.fill(QStringLiteral("Planned distance (km)"), QStringLiteral("400"));
    app.click(QStringLiteral("Save"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Used for reporting and route comparisons."), kSlow)) << shown(app).toStdString();
    // 850.00 EUR over 400 km; the list's total adds the customer's 132.67 km from Sofia to Plovdiv.
    quorvane::testing::expectFigure(app, QStringLiteral("Distance"), QStringLiteral("400 km"));
    quorvane::testing::expectFigure(app, QStringLiteral("EUR/km"), QStringLiteral("2.13"));
    quorvane::testing::expectFigure(app, QStringLiteral("Planned km"), QStringLiteral("400.00 km"));
    quorvane::testing::expectFigure(app, QStringLiteral("Total Distance"), QStringLiteral("532.67 km"));
    app.screenshot(QStringLiteral("distance-changed"));
}

// In Bulgarian at the window's least width: the ways to add a work order, the comment template
// loaded into a new order through the manager, and the imported order's editor with its custom
// days and its documents.
void inBulgarian(RealApp& app, const QString& number)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    ASSERT_TRUE(app.waitFor(number, kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Добави"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Добави нова заявка"), kSlow)) << shown(app).toStdString();
    for (const QString& text : {QStringLiteral("Изберете как искате да създадете заявката"), QStringLiteral("Импортирай заявка"),
             QStringLiteral("Групов импорт на заявки"), QStringLiteral("Създай нова заявка")})
        EXPECT_TRUE(app.shows(text)) << text.toStdString();
    app.screenshot(QStringLiteral("chooser-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Създай нова заявка"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Добави заявка"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    // No template loads by itself any more: the section asks for a comment.
    QWidget* hint = app.find(QStringLiteral("Добавете коментари, условия или инструкции към заявката."));
    ASSERT_NE(hint, nullptr) << shown(app).toStdString();
    app.scrollIntoView(hint);
    app.screenshot(QStringLiteral("editor-comments-bg"));
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);
    app.clickMenuEntry(QStringLiteral("Шаблони"), QStringLiteral("Управление на шаблони"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Използван 2 пъти"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("templates-bg"));
    expectBulgarianOnly(app);
    app.click(QStringLiteral("Зареди шаблон"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Използван 2 пъти"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownComment(app) == kComment; }, kSlow)) << shownComment(app).toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("✎  Редактирай коментарите"), kSlow)) << shown(app).toStdString();
    app.scrollIntoView(app.find(QStringLiteral("✎  Редактирай коментарите")));
    app.screenshot(QStringLiteral("editor-comment-loaded-bg"));
    quorvane::testing::expectBulgarianOnlyBesideTheRoutes(app);
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Незапазени промени"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Отхвърли промените"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Добави заявка"), kSlow)) << shown(app).toStdString();

    quorvane::testing::openTheOrderInBulgarian(app, number);
    EXPECT_TRUE(app.shows(QStringLiteral("Прикачени файлове (2)"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("detail-bg"));
    expectBulgarianOnly(app);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        app.clickNear(QStringLiteral("Фактура"), QStringLiteral("Редактирай"));
        return app.waitFor(QStringLiteral("Редактирай заявка"), 3000);
    }, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers(std::chrono::milliseconds(kSlow)));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Персонализирани дни"), kSlow)) << shown(app).toStdString();
    expectFieldText(app, QStringLiteral("Персонализирани дни"), QStringLiteral("60"));
    QWidget* attach = app.find(QStringLiteral("Прикачи документи"));
    ASSERT_NE(attach, nullptr) << shown(app).toStdString();
    app.scrollIntoView(attach);
    EXPECT_TRUE(app.shows(number + QStringLiteral(" CMR")));
    app.screenshot(QStringLiteral("editor-terms-bg"));
    // The route alternatives keep their " km" in both languages; the supplier's e-mail address is
    // data, read from the document.
    quorvane::testing::expectBulgarianOnlyBeside(app, {QRegularExpression(QStringLiteral("^\"Участък \\d+ · [A-Z] · \\d+ km · ")),
        QRegularExpression(QStringLiteral("^\"orders@sample\\.invalid\""))});
    app.click(QStringLiteral("Отказ"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Редактирай заявка"), kSlow)) << shown(app).toStdString();
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::addCustomer(app, kCustomer, QStringLiteral("office@balkancargo.bg"));
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    anOrderFromItsDocument(app);
    theGoods(app);
    theCommentAndTerms(app);
    QString imported;
    theImportedOrderSaved(app, desktop, imported);
    QString second;
    theNextOrderFromScratch(app, imported, second);
    theCustomersOrdersOnly(app, imported, second);
    theNextMorning(app, account, imported, second);
    aStopUndoneAndTheDistance(app, imported);
    inBulgarian(app, imported);
}

} // namespace
