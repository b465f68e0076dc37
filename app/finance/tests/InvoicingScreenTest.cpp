// The invoicing screen on the offscreen platform, driven by object name: the 600 px switch, the
// search, header and Sort-menu sorting, selection with the totals, the row menu per row kind, and
// pictures of the wide and compact forms in both themes and languages.

#include "core/tests/ui/UiTestSupport.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/InvoiceTableModel.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "finance/ui/InvoicingScreen.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/WaitUntil.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

Instant morningOf(int y, int m, int d)
{
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(9, 0), Qt::UTC));
}

FinanceDrilldownDocuments screenDocuments()
{
    FinanceDrilldownDocuments set;
    const QStringList clients{u"Acme Логистик"_s, u"Beta Cargo"_s, u"Gamma <i>Freight</i>"_s};
    for (int i = 0; i < 6; ++i) {
        Invoice row;
        row.id = u"inv-%1"_s.arg(i);
        row.invoiceNumber = u"000000004%1"_s.arg(i);
        row.clientName = clients[i % 3];
        row.issueDate = morningOf(2025, 3, 1 + i);
        row.dueDate = morningOf(2025, 3, 20 + i);
        row.createdAt = morningOf(2025, 3, 1 + i);
        row.status = InvoiceStatus(i % 6);
        row.paymentType = i % 2 ? PaymentType::credit : PaymentType::debit;
        row.currency = i % 3 ? u"EUR"_s : u"BGN"_s;
        row.taxRate = 20;
        InvoiceLineItem line;
        line.description = u"Sofia - Berlin CA12%1AB"_s.arg(i, 2, 10, QChar(u'0'));
        line.quantity = 1;
        line.unitPrice = 100 * (i + 1);
        row.items = {line};
        if (i == 0) {
            row.fileUrl = u"storage://invoice_files/c/0.pdf"_s;
            row.tripIds = {u"trip-1"_s};
        }
        set.documents.append(row);
    }
    CreditNote credit;
    credit.id = u"c1"_s;
    credit.creditNoteNumber = u"CN-1"_s;
    credit.originalInvoiceNumber = u"0000000040"_s;
    credit.clientName = u"Acme Логистик"_s;
    credit.issueDate = morningOf(2025, 3, 10);
    credit.currency = u"EUR"_s;
    set.documents.append(credit);
    DebitNote debit;
    debit.id = u"d1"_s;
    debit.debitNoteNumber = u"DN-1"_s;
    debit.clientName = u"Beta Cargo"_s;
    debit.issueDate = morningOf(2025, 3, 11);
    debit.dueDate = morningOf(2025, 3, 30);
    debit.currency = u"EUR"_s;
    set.documents.append(debit);
    return set;
}

class InvoicingScreenTest : public ::testing::Test {
protected:
    std::unique_ptr<InvoicingScreen> screen(QWidget* parent)
    {
        InvoicingScreen::Dependencies deps;
        deps.model = &model;
        deps.settings = &settings;
        deps.selection = &selection;
        deps.viewMode = &viewMode;
        const auto record = [this](const char* name) {
            return [this, name](const Invoice& row) { ran.append(QString::fromLatin1(name) + u':' + row.id.value_or(QString())); };
        };
        deps.actions.open = record("open");
        deps.actions.edit = record("edit");
        deps.actions.duplicate = record("duplicate");
        deps.actions.viewPdf = record("pdf");
        deps.actions.remove = record("delete");
        deps.actions.openLinkedWorkOrders = record("linked");
        deps.askSortDirection = [](InvoiceListSortField) -> QCoro::Task<std::optional<bool>> { co_return true; };
        deps.now = [] { return morningOf(2025, 3, 24); };
        return std::make_unique<InvoicingScreen>(std::move(deps), parent);
    }

    InvoicingScreenModel::Dependencies modelDeps()
    {
        InvoicingScreenModel::Dependencies deps;
        deps.drilldown = screenDocuments();
        deps.selection = &selection;
        deps.columns = invoiceTableColumnLabel(Language::english);
        return deps;
    }

    testing::MemoryPreferenceStore store;
    FinanceDocumentSelection selection;
    InvoicingScreenModel model{modelDeps()};
    InvoiceTableSettings settings{u"company_a.user_1"_s, store.factory()};
    InvoiceViewModeController viewMode{store.factory(), false};
    QStringList ran;
};

TEST_F(InvoicingScreenTest, WideFromSixHundredPixelsWithSearchSortSelectionAndRowMenus)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = screen(window.get());
    page->setGeometry(window->rect());
    window->show();
    page->show();
    page->resize(599, 640);
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
    EXPECT_NE(page->findChild<QWidget*>(u"invoicingCompact"_s), nullptr);
    page->resize(600, 640);
    ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
    page->resize(1200, 640);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the forms dropped on the way
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(page->tableRows().size(), 8);
    EXPECT_EQ(page->tableRows().first().id, u"inv-5"_s) << "newest first";
    EXPECT_TRUE(isNoteRow(page->tableRows().last())) << "rows without a creation time last";
    QTest::keyClicks(child<QLineEdit>(page.get(), "invoiceSearchField"), u"beta"_s);
    EXPECT_EQ(page->tableRows().size(), 3) << "two invoices and the debit note of Beta Cargo";
    child<QLineEdit>(page.get(), "invoiceSearchField")->clear();
    EXPECT_EQ(page->tableRows().size(), 8);

    // The header sorts; the Sort menu asks for the direction and stores it.
    table->horizontalHeader()->sectionClicked(2); // invoiceNumber
    EXPECT_EQ(settings.sort().value(), (TableSort{u"invoiceNumber"_s, true}));
    EXPECT_EQ(page->tableRows().first().invoiceNumber, u"0000000040"_s);
    child<QMenu>(page.get(), "invoiceSortMenu")->findChild<QAction*>(u"sortBy_dueDate"_s)->trigger();
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().value().column == u"dueDate"; }));
    EXPECT_TRUE(settings.sort().value().ascending);
    EXPECT_EQ(child<QToolButton>(page.get(), "invoiceSortButton")->text(), u"Due Date"_s);

    // Row menus per kind; an action without a handler (e-mail, analytics) is not offered.
    const auto keysOf = [&](const QString& id) {
        for (int r = 0; r < page->tableRows().size(); ++r)
            if (page->tableRows()[r].id == id) {
                QStringList keys;
                for (const RowMenuEntry& entry : page->rowMenuEntries(r))
                    keys.append(entry.key);
                return keys;
            }
        return QStringList();
    };
    EXPECT_EQ(keysOf(u"inv-0"_s), (QStringList{u"edit"_s, u"duplicate"_s, u"view_pdf"_s, u"open_linked_work_orders"_s, u"delete"_s}));
    EXPECT_EQ(keysOf(u"credit-note:c1"_s), (QStringList{u"edit"_s, u"duplicate"_s, u"delete"_s}));

    // Selecting through the first column: the bar and the totals follow.
    table->clicked(table->model()->index(0, 0));
    table->clicked(table->model()->index(1, 0));
    EXPECT_EQ(selection.ids().size(), 2);
    EXPECT_EQ(child<QLabel>(page.get(), "invoiceSelectionBar")->text(), u"2 selected"_s);
    table->clicked(table->model()->index(2, 3));
    EXPECT_EQ(ran.size(), 1);
    EXPECT_TRUE(ran.first().startsWith(u"open:"_s));

    // A credit-note row is tinted, an odd invoice row striped.
    for (int r = 0; r < page->tableRows().size(); ++r) {
        const Invoice& row = page->tableRows()[r];
        if (row.id == u"credit-note:c1"_s)
            EXPECT_EQ(InvoiceTableModel::rowBackground(row, r, false, false).rgb(), QColor(0xD32F2F).rgb());
    }
    const Invoice invoiceRow = *std::find_if(page->tableRows().begin(), page->tableRows().end(),
        [](const Invoice& row) { return !isNoteRow(row); });
    EXPECT_EQ(InvoiceTableModel::rowBackground(invoiceRow, 1, false, false), QColor(0xF8FAFC));
    EXPECT_FALSE(InvoiceTableModel::rowBackground(invoiceRow, 2, false, false).isValid());
    EXPECT_EQ(InvoiceTableModel::rowBackground(invoiceRow, 1, true, false), QColor(0xE3F2FD));

    // Each form reads its texts when it is made: the compact one first, then a wide one made anew.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        page->resize(420, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-compact-"_s + suffix + u".png"_s)));
        page->resize(1200, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-wide-"_s + suffix + u".png"_s)));
    });
}

} // namespace
} // namespace quorvane
