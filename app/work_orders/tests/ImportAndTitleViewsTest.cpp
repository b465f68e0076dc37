// The bulk import's result card and count pill, and the copyable work-order title, offscreen by
// object name: the saved order's lines (the price of an own order from its pricing), the retry of
// only the attachment, the copied number; pictures in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "testing/ManualClock.h"
#include "work_orders/detail/ui/CopyableWorkOrderTitle.h"
#include "work_orders/ui/BulkImportResultCard.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Feeds hand-built import rows to bulkImportSuccessLines and to BulkImportResultCard, then reads
// back label and value pairs or child widgets found by object name. savedOrder supplies the same
// saved trip to most cases, and valueOf picks one line out by its label. The retry test drives a
// single card through successive setRow calls, so each state is checked after leaving the one
// before. The picture test builds fresh cards for each theme and language, and the title test
// clicks the number and reads the clipboard.
Trip savedOrder()
{
    Trip trip;
    trip.id = u"5f0c3e2a-1111-4222-8333-444455556666"_s;
    trip.tripNumber = u"202612-00077"_s;
    trip.supplierName = u"Alpha Logistics"_s;
    trip.supplierOrderNumber = u"PO-991"_s;
    trip.truckPlateNumber = u"CB1234AB"_s;
    // Three default stops with no address or type filled in. Neither supplierPrice nor
    // pricingConfiguration is set here, so each test chooses its own price source.
    trip.activities = QList<TripActivity>(3);
    return trip;
}

// Gives the value of the first line whose label matches exactly. An absent label gives <missing>
// and not an empty string, because an empty value is a valid answer: the Truck line of a bare
// order is expected to be empty.
QString valueOf(const QList<std::pair<QString, QString>>& lines, const QString& label)
{
    for (const auto& [l, v] : lines) {
        if (l == label)
            return v;
    }
    return u"<missing>"_s;
}

TEST(BulkImportResultLines, SavedOrderFieldsAndTheirFallbacks)
{
    // Amount and currency are chosen separately. In the third case supplierPrice 10.0 wins over
    // the total of 99.0, yet the currency still comes from the pricing, giving 10.00 RON. Without
    // a supplier price the calculated total is used, 980.255 shown as 980.26, and with neither the
    // line reads 0.00 EUR.
    const struct {
        const char* what;
        std::optional<double> supplierPrice;
        std::optional<PricingConfiguration> pricing;
        const char* price;
    } prices[] = {
        {"forwarded, no currency named", 1234.5, std::nullopt, "1234.50 EUR"},
        {"own order priced only in its pricing", std::nullopt, PricingConfiguration{.calculatedTotal = 980.255, .currency = u"BGN"_s}, "980.26 BGN"},
        {"supplier price wins", 10.0, PricingConfiguration{.calculatedTotal = 99.0, .currency = u"RON"_s}, "10.00 RON"},
        {"nothing", std::nullopt, std::nullopt, "0.00 EUR"},
    };
    for (const auto& c : prices) {
        BulkImportResultRow row{.fileName = u"order.pdf"_s, .pendingDocument = BulkImportPendingDocument{.savedTrip = savedOrder(), .attached = true}};
        row.pendingDocument->savedTrip.supplierPrice = c.supplierPrice;
        row.pendingDocument->savedTrip.pricingConfiguration = c.pricing;
        EXPECT_EQ(valueOf(bulkImportSuccessLines(row, Language::english), u"Price"_s), QString::fromUtf8(c.price)) << c.what;
    }

    // A trip with nothing but its number shows what each line falls back to: a dash for the
    // supplier, its reference and the route, an empty text for the truck, and 0 for the stops.
    BulkImportResultRow bare{.fileName = u"scan.pdf"_s, .pendingDocument = BulkImportPendingDocument{.attached = true}};
    bare.pendingDocument->savedTrip.tripNumber = u"N-1"_s;
    const auto lines = bulkImportSuccessLines(bare, Language::english);
    QStringList labels;
    for (const auto& [label, value] : lines)
        labels.append(label);
    // Compares the whole list, so a line that is added, dropped or moved fails here. The order
    // matters to the card as well, whose first line is looked up as bulkImportResultLine0.
    EXPECT_EQ(labels, (QStringList{u"Work Order #"_s, u"Supplier"_s, u"Supplier Ref"_s, u"Truck"_s, u"Route"_s, u"Price"_s, u"Activities"_s}));
    EXPECT_EQ(valueOf(lines, u"Supplier"_s), QString::fromUtf8("—"));
    EXPECT_EQ(valueOf(lines, u"Supplier Ref"_s), QString::fromUtf8("—"));
    EXPECT_EQ(valueOf(lines, u"Route"_s), QString::fromUtf8("—"));
    EXPECT_EQ(valueOf(lines, u"Truck"_s), QString());
    EXPECT_EQ(valueOf(lines, u"Activities"_s), u"0"_s);

    // With a warning and a route summary set, the last line is the address review instead of the
    // number of activities, and the summary replaces the dash. The labels are now Bulgarian, so
    // the lookups must use Bulgarian texts too.
    bare.warningText = u"The work order was saved, but the carrier's truck, trailer, and driver history could not be updated."_s;
    bare.routeSummary = u"Sofia -> Varna"_s;
    const auto warned = bulkImportSuccessLines(bare, Language::bulgarian);
    EXPECT_EQ(warned.last().first, QString::fromUtf8("Преглед на адресите"));
    EXPECT_EQ(valueOf(warned, QString::fromUtf8("Маршрут")), u"Sofia -> Varna"_s);
}

TEST(BulkImportResultCardTest, OnlyASavedOrderOffersTheRetryOfItsAttachment)
{
    auto window = testing::makeWindow(QSize(520, 400));
    auto* layout = new QVBoxLayout(window.get());
    int retries = 0;
    BulkImportResultRow pending{.fileName = u"cmr-77.pdf"_s,
        .errorText = u"ignored while the attachment has its own error"_s,
        .pendingDocument = BulkImportPendingDocument{.savedTrip = savedOrder(), .lastError = u"Upload failed: 503"_s}};
    auto* card = new BulkImportResultCard(pending, [&] { ++retries; }, window.get());
    layout->addWidget(card);
    window->show();
    // Each new row builds the card again: looked at on the next turn.
    testing::CardFrameProbe probe({card});
    // Delivers the queued calls first, so that a look the probe has put off happens before its
    // records are read. Whether the part was seen is asked before the faults, since an empty fault
    // list proves nothing about a part that was not looked at.
    const auto drawnWhole = [&](const char* part) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (!probe.seen.contains(u"bulkImportResultCard"_s, QString::fromLatin1(part)))
            return ::testing::AssertionFailure() << "never looked at its " << part;
        return probe.faults.isEmpty() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << probe.faults.join(u'\n').toStdString();
    };
    EXPECT_EQ(child<QLabel>(card, "bulkImportResultSavedNote")->text(),
        u"Work order saved. Its source document still needs to be attached. Retry to use the same saved order."_s);
    EXPECT_EQ(child<QLabel>(card, "bulkImportResultSavedId")->text(), u"Saved order ID: 5f0c3e2a-1111-4222-8333-444455556666"_s);
    EXPECT_TRUE(child<QLabel>(card, "bulkImportResultSavedId")->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(child<QLabel>(card, "bulkImportResultError")->text(), u"Upload failed: 503"_s);
    // Looks the button up at each use. A stored pointer would not survive setRow, which builds the
    // card's contents again.
    auto retry = [&] { return child<QPushButton>(card, "bulkImportResultRetry"); };
    EXPECT_EQ(retry()->text(), u"Retry attachment"_s);
    testing::click(retry());
    EXPECT_EQ(retries, 1);

    // Busy: a spinner and no second attempt; another session: the saved order stays, no retry.
    pending.pendingDocument->busy = true;
    card->setRow(pending);
    EXPECT_FALSE(retry()->isEnabled());
    EXPECT_TRUE(card->findChild<QWidget*>(u"bulkImportResultSpinner"_s));
    EXPECT_TRUE(drawnWhole("bulkImportResultSpinner"));
    // Busy is cleared before the session is changed, so the disabled button below can only be due
    // to the session.
    pending.pendingDocument->busy = false;
    pending.pendingDocument->currentSession = false;
    card->setRow(pending);
    EXPECT_FALSE(retry()->isEnabled());
    EXPECT_FALSE(card->findChild<QWidget*>(u"bulkImportResultSpinner"_s));

    // Nothing saved: the row's error, else "Operation failed", and no retry.
    card->setRow(BulkImportResultRow{.fileName = u"x.pdf"_s, .errorText = u"Unsupported document type: zip"_s});
    EXPECT_EQ(child<QLabel>(card, "bulkImportResultError")->text(), u"Unsupported document type: zip"_s);
    EXPECT_TRUE(drawnWhole("bulkImportResultError"));
    // The button must be absent here, not just disabled as above: without a pending document there
    // is no saved order to attach anything to.
    EXPECT_FALSE(card->findChild<QPushButton*>(u"bulkImportResultRetry"_s));
    card->setRow(BulkImportResultRow{.fileName = u"y.pdf"_s});
    EXPECT_EQ(child<QLabel>(card, "bulkImportResultError")->text(), u"Operation failed"_s);

    // Attached: green, the saved order's lines.
    pending.pendingDocument->attached = true;
    pending.pendingDocument->currentSession = true;
    card->setRow(pending);
    // The pending document still carries the 503 error from the first state, so this also shows
    // that being attached outweighs an earlier error.
    EXPECT_TRUE(card->property("succeeded").toBool());
    EXPECT_EQ(child<QLabel>(card, "bulkImportResultLine0")->property("plainText").toString(), u"Work Order #: 202612-00077"_s);
    EXPECT_TRUE(drawnWhole("bulkImportResultLine0"));
}

// Only the saving of each picture is asserted; how the cards look is left to whoever opens the
// files.
TEST(BulkImportResultCardTest, Pictures)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(560, 760));
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* column = new QWidget(window.get());
        column->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(column);
        auto* pills = new QHBoxLayout;
        pills->addWidget(new OverviewCountPill(u"Total: 3"_s, QColor(0x21, 0x96, 0xF3), column));
        pills->addWidget(new OverviewCountPill(u"Successful: 1"_s, QColor(0x4C, 0xAF, 0x50), column));
        pills->addWidget(new OverviewCountPill(u"Failed: 2"_s, QColor(0xE5, 0x39, 0x35), column));
        pills->addStretch();
        layout->addLayout(pills);
        // No supplier price is set, so the price line of this card comes from the pricing and
        // reads 1480.00 EUR.
        Trip own = savedOrder();
        own.pricingConfiguration = PricingConfiguration{.calculatedTotal = 1480, .currency = u"EUR"_s};
        layout->addWidget(new BulkImportResultCard(
            {.fileName = u"order-77.pdf"_s, .routeSummary = u"Sofia -> Varna"_s, .pendingDocument = BulkImportPendingDocument{.savedTrip = own, .attached = true}},
            {}, column));
        layout->addWidget(new BulkImportResultCard(
            {.fileName = u"cmr-78.pdf"_s, .pendingDocument = BulkImportPendingDocument{.savedTrip = savedOrder(), .lastError = u"Upload failed: 503"_s}},
            [] {}, column));
        layout->addWidget(new BulkImportResultCard({.fileName = u"photo.heic"_s, .errorText = u"Unsupported document type: heic"_s}, {}, column));
        // The column is in no layout of the window, so its size is set by hand, to fit inside the
        // window's 560 by 760.
        column->setGeometry(0, 0, 540, 740);
        column->show();
        // Lets pending layout and paint events run, so that the grab shows the finished column.
        QCoreApplication::processEvents();
        EXPECT_TRUE(column->grab().save(QDir(testing::screenshotDir()).filePath(u"bulk-import-result-cards-"_s + suffix + u".png"_s)));
        // The window outlives this callback. A column left in it would stay there beneath the one
        // built for the next theme or language.
        delete column;
    });
}

TEST(CopyableWorkOrderTitleTest, TheNumberAloneIsCopiedEachTime)
{
    // Declared before the window, so it is destroyed after the message host, which the window owns
    // and which was given this clock.
    testing::ManualClock clock;
    auto window = testing::makeWindow(QSize(400, 120), Language::bulgarian);
    auto* host = new MessageHost(window.get(), clock);
    auto* layout = new QVBoxLayout(window.get());
    auto* title = new CopyableWorkOrderTitle(u"202612-00077"_s, window.get());
    layout->addWidget(title);
    window->show();
    EXPECT_EQ(title->text(), QString::fromUtf8("Заявка 202612-00077"));
    EXPECT_EQ(child<QLabel>(title, "copyableWorkOrderTitleBefore")->text(), QString::fromUtf8("Заявка "));
    // In Bulgarian the word stands before the number and nothing follows it, so no label is made
    // for the part after.
    EXPECT_FALSE(title->findChild<QLabel*>(u"copyableWorkOrderTitleAfter"_s));
    auto* number = child<CopyableWorkOrderNumber>(title, "copyableWorkOrderNumber");
    EXPECT_EQ(number->toolTip(), QString::fromUtf8("Копие Заявка 202612-00077"));
    EXPECT_EQ(number->accessibleName(), number->toolTip());
    for (int i = 0; i < 2; ++i) {
        // Overwritten before each click; otherwise the second round would find the number left by
        // the first and pass without any copying.
        QGuiApplication::clipboard()->setText(u"something else"_s);
        testing::click(number);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"202612-00077"_s);
        EXPECT_EQ(host->currentText(), QString::fromUtf8("Копирано в клипборда"));
        // Dismissed for the same reason: the second round must see a message raised by its own
        // click.
        host->dismissCurrent();
    }
    testing::saveThemedPictures(window.get(), u"copyable-work-order-title"_s);
}

} // namespace
} // namespace quorvane
