// The widgets of the invoicing lists on the offscreen platform: the totals bar with and without a
// selection, the table/grid switch, a card's due label and status chip, the active filter chips
// with their "+1 more", and a picture of them in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "core/util/DateRangePresets.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceListCard.h"
#include "finance/ui/InvoiceListControls.h"
#include "finance/ui/InvoiceListWidgets.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/WaitUntil.h"

#include <QDir>
#include <QLabel>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <QHBoxLayout>
#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;
using testing::click;

// Builds the list widgets in one offscreen window, first one by one to check texts, clicks and
// signals, then together on a page that is saved as a picture. Labels and buttons are found by
// object name, so renaming one in a widget breaks its check here. The view mode controller and its
// store are shared by the single toggle and by those on the picture pages, so they must outlive
// them. Times are fixed UTC instants, and the current time is passed to the cards, so due labels
// don't depend on the day of the run.
Instant at(int y, int m, int d, int hour = 0)
{
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(hour, 0), Qt::UTC));
}

// Collects the texts of the labels with this object name at any depth below the root. The callers
// compare whole lists, so the order of the labels counts as well as their texts.
QStringList texts(const QWidget* root, const char* name)
{
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>(QString::fromLatin1(name)))
        out.append(label->text());
    return out;
}

// One line of 1 x 1000 at 20% tax gives the 1,200.00 that the card has to show. The client name
// carries markup on purpose: the card must print the tags as typed.
Invoice sentInvoice()
{
    Invoice row;
    row.id = u"inv-1"_s;
    row.invoiceNumber = u"0000000042"_s;
    row.clientName = u"Acme <b>Логистик</b>"_s;
    row.currency = u"EUR"_s;
    row.taxRate = 20;
    row.status = InvoiceStatus::sent;
    row.dueDate = at(2025, 3, 27);
    InvoiceLineItem item;
    item.quantity = 1;
    item.unitPrice = 1000;
    row.items = {item};
    return row;
}

TEST(InvoiceListWidgets, TotalsToggleCardAndChips)
{
    auto window = testing::makeWindow(QSize(720, 560));
    // The invoice is due at 00:00 on 27 March, which is 2 days and 16 hours after this moment.
    // Whole days are counted, hence "Due in 2d" below.
    const Instant now = at(2025, 3, 24, 8);

    auto* bar = new InvoiceTotalsBar(window.get());
    bar->setTotals(InvoiceTotals{12, 1234.5, 246.9, 1481.4, u"EUR"_s}, false);
    EXPECT_EQ(texts(bar, "totalsLabel").first(), u"Invoices"_s);
    EXPECT_EQ(texts(bar, "totalsValue"), (QStringList{u"12"_s, u"1,234.50 EUR"_s, u"246.90 EUR"_s, u"1,481.40 EUR"_s}));
    bar->setTotals(InvoiceTotals{3, 1, 0.2, 1.2, u"BGN"_s}, true);
    EXPECT_EQ(texts(bar, "totalsLabel").first(), u"3 selected"_s);
    // With a selection the number of rows moves into the first label ("3 selected"), so just the
    // three amounts are left as values.
    EXPECT_EQ(texts(bar, "totalsValue").size(), 3) << "a selection shows no count value";

    testing::MemoryPreferenceStore store;
    InvoiceViewModeController mode(store.factory());
    // The mode comes from the store with a delay. Checking the toggle before the read has finished
    // could meet a state that is still about to change.
    ASSERT_TRUE(testing::waitUntil([&] { return mode.readFinished(); }));
    auto* toggle = new InvoiceViewToggle(mode, window.get());
    auto* table = child<QToolButton>(toggle, "invoiceTableViewButton");
    auto* grid = child<QToolButton>(toggle, "invoiceGridViewButton");
    EXPECT_TRUE(table->isChecked());
    click(grid);
    EXPECT_EQ(mode.mode(), InvoiceViewMode::grid);
    EXPECT_TRUE(grid->isChecked());
    EXPECT_FALSE(table->isChecked());
    // A second click on the chosen segment must leave it chosen, where a plain checkable button
    // would switch itself off.
    click(grid);
    EXPECT_TRUE(grid->isChecked()) << "never an empty choice";
    // The chosen view is told apart by its ground: the two segments look alike no more.
    toggle->show();
    // Samples one pixel near the left edge at half height, to read the button's background and not
    // what is drawn in its middle.
    const auto ground = [](QToolButton* button) { return button->grab().toImage().pixelColor(4, button->height() / 2); };
    EXPECT_NE(ground(grid), ground(table));
    click(table);
    EXPECT_NE(ground(grid), ground(table));
    const QColor chosen = ground(table);
    click(grid);
    EXPECT_EQ(ground(grid), chosen) << "either segment, once chosen, takes the same look";

    int opened = 0;
    auto* card = new InvoiceListCard(sentInvoice(), sentInvoice().dueDate, true, now, [&] { ++opened; }, window.get());
    EXPECT_EQ(child<QLabel>(card, "invoiceCardClient")->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QLabel>(card, "invoiceCardDetails")->text(), u"EUR 1,200.00 (Due in 2d)"_s);
    EXPECT_EQ(child<QLabel>(card, "invoiceStatusChipText")->text(), u"Sent"_s);
    EXPECT_TRUE(child<QFrame>(card, "invoiceStatusChip")->styleSheet().contains(u"#ff9800"_s, Qt::CaseInsensitive))
        << "due in 2 days: orange";
    // No layout holds this card, so it gets its size by hand before it is shown and clicked.
    card->resize(400, 90);
    card->show();
    click(card);
    EXPECT_EQ(opened, 1);

    CompactListFilters filters;
    filters.status = InvoiceStatus::paid;
    filters.dateRange = DateTimeRange{localMidnight(QDate(2025, 3, 5)), localMidnight(QDate(2025, 4, 12))};
    // The sort field is the third setting. Status and dates have chips of their own, and this one
    // is what "+1 more" counts.
    filters.sortField = InvoiceMobileSortField::issueDate;
    int sheets = 0;
    int cleared = 0;
    auto* chips = new InvoiceFilterChips(filters, window.get());
    QObject::connect(chips, &InvoiceFilterChips::statusCleared, [&] { ++cleared; });
    QObject::connect(chips, &InvoiceFilterChips::moreRequested, [&] { ++sheets; });
    EXPECT_EQ(texts(chips, "filterChipText"), (QStringList{u"Paid"_s, u"5/3 - 12/4"_s, u"+1 more"_s}));
    chips->show();
    // The button on the "+1 more" chip asks for the filter sheet, while the same button on the
    // status chip reports that the status was cleared.
    click(child<QFrame>(chips, "moreFilterChip")->findChild<QToolButton*>(u"filterChipClose"_s));
    EXPECT_EQ(sheets, 1);
    click(child<QFrame>(chips, "statusFilterChip")->findChild<QToolButton*>(u"filterChipClose"_s));
    EXPECT_EQ(cleared, 1);
    auto* none = new InvoiceFilterChips(CompactListFilters{}, window.get());
    EXPECT_TRUE(none->isHidden());

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* page = new QWidget(window.get());
        auto* column = new QVBoxLayout(page);
        auto* totals = new InvoiceTotalsBar(page);
        totals->setTotals(InvoiceTotals{12, 1234.5, 246.9, 1481.4, u"EUR"_s}, false);
        column->addWidget(totals);
        column->addWidget(new InvoiceViewToggle(mode, page), 0, Qt::AlignLeft);
        Invoice cancelled = sentInvoice();
        cancelled.status = InvoiceStatus::cancelled;
        Invoice overdue = sentInvoice();
        // Three days before the current time with the status still sent, so the picture holds a
        // late invoice beside one that is not yet due.
        overdue.dueDate = at(2025, 3, 21);
        for (const Invoice& row : {sentInvoice(), overdue, cancelled})
            column->addWidget(new InvoiceListCard(row, row.dueDate, true, now, {}, page));
        column->addWidget(new InvoiceFilterChips(filters, page));
        column->addStretch(1);
        page->setAutoFillBackground(true);
        page->setGeometry(window->rect());
        page->show();
        // Lets pending layout and show events run first, so that the picture is taken of widgets
        // in their final places.
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-list-widgets-"_s + suffix + u".png"_s)));
        // The cancelled card's chip stands out on its card.
        const QList<InvoiceStatusChip*> statusChips = page->findChildren<InvoiceStatusChip*>();
        ASSERT_EQ(statusChips.size(), 3);
        // The cancelled invoice was added last, which makes its chip the last of the three.
        // Reordering the rows above would test another chip.
        InvoiceStatusChip* cancelledChip = statusChips.last();
        const QImage chipImage = cancelledChip->grab().toImage();
        const QImage cardImage = cancelledChip->parentWidget()->grab().toImage();
        // The chip's geometry is relative to its parent, which is the widget grabbed as the card
        // image, so this point can be used there directly: three pixels left of the chip, at its
        // middle height.
        const QPoint beside(cancelledChip->geometry().left() - 3, cancelledChip->geometry().center().y());
        EXPECT_GE(testing::contrastRatio(QColor(chipImage.pixel(chipImage.width() / 2, 1)), QColor(cardImage.pixel(beside))), 3.0)
            << qPrintable(suffix);
        // The page goes before the next theme or language, so that each picture shows one page and
        // none lies on top of another.
        delete page;
    });
}

} // namespace
} // namespace quorvane
