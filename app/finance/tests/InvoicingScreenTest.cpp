// The invoicing screen on the offscreen platform, driven by object name: the 600 px switch, the
// search, header and Sort-menu sorting, selection with the totals, the row menu per row kind, and
// pictures of the wide and compact forms in both themes and languages.

#include "core/shell/AppStrings.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/ListCard.h"
#include "core/ui/CompactPageScaffold.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/GenericTable.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "domain/tests/catalogue/TripStops.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoiceAmountConversion.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/notes/OriginalInvoiceLookup.h"
#include "finance/ui/BulkInvoiceDialogs.h"
#include "finance/ui/InvoiceCardGrid.h"
#include "finance/ui/InvoiceColumnVisibilityDialog.h"
#include "finance/ui/InvoiceFilterSheet.h"
#include "finance/ui/InvoiceListCard.h"
#include "finance/ui/InvoiceListControls.h"
#include "finance/ui/InvoiceListNotices.h"
#include "finance/ui/InvoiceListSkeleton.h"
#include "finance/ui/InvoiceListStates.h"
#include "finance/ui/InvoiceListWidgets.h"
#include "finance/ui/InvoiceRelationPanels.h"
#include "finance/ui/InvoiceRowDialogs.h"
#include "finance/ui/InvoiceRowFlows.h"
#include "finance/ui/InvoiceSortDirectionDialog.h"
#include "finance/ui/InvoiceStatusMenu.h"
#include "finance/ui/InvoiceTableModel.h"
#include "finance/ui/InvoiceTableSettings.h"
#include "finance/ui/InvoicingScreen.h"
#include "finance/ui/NewDocumentChooser.h"
#include "finance/ui/notes/OriginalInvoiceLinkBanner.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <QToolTip>
#include <QTextDocument>
#include <QHelpEvent>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QContextMenuEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include <gtest/gtest.h>

#include <qcoro/qcorosignal.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

// Drives the invoicing screen, its dialogs, menus, sheets and cards in real windows on a small
// fixed set of documents. The fixture builds the screen from its own fields, so a test fills these
// first and calls `screen` or `shownScreen` afterwards; what the screen asks for comes back as
// strings in `ran`. Stored settings arrive later, hence the waits for `loaded()`. Crossing 600 px
// makes a form anew and drops the old one through a deferred delete, so widgets must be looked up
// again after a switch. Many tests end by saving pictures in each theme and language.
Instant morningOf(int y, int m, int d)
{
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(9, 0), Qt::UTC));
}

// Six invoices and two notes whose fields repeat at different periods: the client every three, the
// payment type every two, the status never. Counts in the tests rest on this. Beta Cargo, for one,
// has inv-1 (sent), inv-4 (overdue) and the debit note, three rows in all and none of them paid. A
// row added here changes many expected numbers.
FinanceDrilldownDocuments screenDocuments()
{
    FinanceDrilldownDocuments set;
    // One name mixes scripts and one holds markup. The first checks that text is found and ordered
    // as stored, the second that labels show `<i>` as typed instead of turning it into italics.
    const QStringList clients{u"Acme Логистик"_s, u"Beta Cargo"_s, u"Gamma <i>Freight</i>"_s};
    for (int i = 0; i < 6; ++i) {
        Invoice row;
        row.id = u"inv-%1"_s.arg(i);
        // Gives 0000000040 to 0000000045, so the last digit of the number is the index in the id:
        // inv-2 is invoice 0000000042.
        row.invoiceNumber = u"000000004%1"_s.arg(i);
        row.clientName = clients[i % 3];
        // Invoice i is issued and created on March 1 + i and due on March 20 + i, so ordering by
        // any of the three dates gives the same sequence of invoices.
        row.issueDate = morningOf(2025, 3, 1 + i);
        row.dueDate = morningOf(2025, 3, 20 + i);
        row.createdAt = morningOf(2025, 3, 1 + i);
        // Each of the six statuses occurs once, in the enum's order: inv-0 is a draft, inv-1 sent,
        // inv-3 paid, inv-5 cancelled.
        row.status = InvoiceStatus(i % 6);
        row.paymentType = i % 2 ? PaymentType::credit : PaymentType::debit;
        // Only inv-0 and inv-3 are in BGN; the other four are in EUR.
        row.currency = i % 3 ? u"EUR"_s : u"BGN"_s;
        row.taxRate = 20;
        InvoiceLineItem line;
        line.description = u"Sofia - Berlin CA12%1AB"_s.arg(i, 2, 10, QChar(u'0'));
        line.quantity = 1;
        // One line of 100 × (i + 1) with 20 % tax: inv-0 is 100 net and 120 gross, inv-3 is 400
        // and 480, inv-5 is 600 and 720.
        line.unitPrice = 100 * (i + 1);
        row.items = {line};
        // inv-0 alone has a stored PDF and a linked trip. A click on it can therefore open the
        // action dialog and its menu has the PDF and work-order entries, while the other invoices
        // show the plain case.
        if (i == 0) {
            row.fileUrl = u"storage://invoice_files/c/0.pdf"_s;
            row.tripIds = {u"trip-1"_s};
        }
        set.documents.append(row);
    }
    // Neither note gets a creation time, which puts both after the invoices in the newest-first
    // order. The credit note names inv-0 as its original invoice and has no due date; the rows
    // made from the notes carry ids such as credit-note:c1.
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

// The fixture answers the screen's questions itself: the sort direction (true, unless the real
// dialog is wanted) and whatever of the row dialogs a test gives.
class InvoicingScreenTest : public ::testing::Test, public InvoicingScreenServices {
protected:
    QCoro::Task<std::optional<bool>> askSortDirection(QPointer<QWidget> screen, InvoiceListSortField field) override
    {
        // With the real dialog the column's label is taken in the screen's language. The pointer
        // is guarded because the screen may be gone when the question comes; English is used then.
        if (realSortDialog) {
            const Language language = screen ? AppStrings::of(screen).language() : Language::english;
            return askInvoiceSortDirection(screen, invoiceSortColumnLabel(invoiceSortColumnKey(field), language));
        }
        // The lambda captures nothing, so the coroutine needs nothing from the lambda object,
        // which is gone once the statement ends.
        return []() -> QCoro::Task<std::optional<bool>> { co_return true; }();
    }
    QCoro::Task<std::optional<DateTimeRange>> pickDateRange(DateTimeRange) override
    {
        // Being asked at all is the failure. ADD_FAILURE does not leave the function, so an empty
        // answer still has to be returned.
        ADD_FAILURE() << "no custom range is offered";
        return []() -> QCoro::Task<std::optional<DateTimeRange>> { co_return std::nullopt; }();
    }
    // These three pass the question on to a function the test supplied. An empty std::function
    // would throw when called, and that is kept from happening by offering each feature only when
    // its function is set, as `screen` does.
    QCoro::Task<RelatedNotes> relatedNotes(Invoice invoice) override { return loadRelatedNotes(std::move(invoice)); }
    QCoro::Task<QList<Trip>> linkedWorkOrders(Invoice invoice) override { return loadLinkedWorkOrders(std::move(invoice)); }
    QCoro::Task<std::optional<QString>> deleteInvoice(Invoice invoice) override { return deleteInvoiceRow(std::move(invoice)); }

    // The entries other areas lead the actions with; empty: none.
    std::function<QList<QWidget*>(bool compact, QWidget* page)> leadingEntries;

    std::unique_ptr<InvoicingScreen> screen(QWidget* parent)
    {
        // The fields are read here, once. Setting `addDocument`, `bulkActions` or a loader after
        // this call does not change what the screen offers.
        InvoicingScreen::Dependencies deps;
        deps.model = otherModel ? otherModel : &model;
        deps.settings = &settings;
        deps.selection = &selection;
        deps.viewMode = &viewMode;
        deps.services = this;
        // The row actions every screen of this fixture offers. Changing the status and marking as
        // paid are added further down only when a test wants them, so the menus of the other tests
        // stay as listed there.
        deps.offers.rowActions = {FinanceRowAction::open, FinanceRowAction::edit, FinanceRowAction::duplicate,
            FinanceRowAction::viewPdf, FinanceRowAction::exportPdf, FinanceRowAction::remove,
            FinanceRowAction::openLinkedWorkOrders};
        deps.clock = &clock;
        // The offer follows from whether the test gave a function, so the screen cannot ask for
        // something the fixture has no answer to.
        deps.offers.invoiceActionDialog = bool(loadRelatedNotes);
        deps.offers.linkedWorkOrders = bool(loadLinkedWorkOrders);
        deps.offers.confirmedInvoiceDeletion = bool(deleteInvoiceRow);
        deps.offers.bulkActions = bulkActions;
        if (addDocument)
            deps.offers.addActions = addActions;
        deps.offers.recurringInvoices = recurringInvoices;
        if (changeStatus)
            deps.offers.rowActions.insert(FinanceRowAction::changeStatus);
        if (withMarkPaid)
            deps.offers.rowActions.insert(FinanceRowAction::markPaid);
        deps.noteLookup = noteLookup;
        deps.conversions = conversions;
        deps.converter = converter;
        deps.leadingEntries = leadingEntries;
        auto page = std::make_unique<InvoicingScreen>(std::move(deps), parent);
        // What the page was asked, by the action's name and the row's id.
        QObject::connect(page.get(), &InvoicingScreen::rowActionRequested, page.get(), [this](FinanceRowAction action, const Invoice& row) {
            // An action that is not in the table is recorded as "unoffered:" with the row's id, so
            // an unexpected request shows up in the comparison instead of vanishing. A usual entry
            // reads like edit:inv-1.
            const QHash<FinanceRowAction, QString> names = {{FinanceRowAction::open, u"open"_s}, {FinanceRowAction::edit, u"edit"_s},
                {FinanceRowAction::duplicate, u"duplicate"_s}, {FinanceRowAction::viewPdf, u"pdf"_s},
                {FinanceRowAction::exportPdf, u"export"_s},
                {FinanceRowAction::remove, u"delete"_s}, {FinanceRowAction::openLinkedWorkOrders, u"linked"_s},
                {FinanceRowAction::markPaid, u"paid"_s}};
            ran.append(names.value(action, u"unoffered"_s) + u':' + row.id.value_or(QString()));
        });
        QObject::connect(page.get(), &InvoicingScreen::rowStatusRequested, page.get(), [this](const Invoice& row, InvoiceStatus status) {
            // The function is looked at when the signal arrives, so a test without a handler just
            // ignores the request.
            if (changeStatus)
                changeStatus(row, status);
        });
        QObject::connect(page.get(), &InvoicingScreen::documentAddRequested, page.get(), [this](NewFinanceDocumentAction action) {
            if (addDocument)
                addDocument(action);
        });
        QObject::connect(page.get(), &InvoicingScreen::workOrderRequested, page.get(), [this](const QString& id) {
            if (openWorkOrder)
                openWorkOrder(id);
        });
        QObject::connect(page.get(), &InvoicingScreen::bulkActionRequested, page.get(), [this](InvoiceBulkAction action) {
            // Indexed by the enum's value, so the names must stay in the order of
            // InvoiceBulkAction and there must be one for each value.
            const QString names[] = {u"status"_s, u"attach"_s, u"duplicate"_s, u"pdf"_s, u"excel"_s, u"email"_s, u"delete"_s};
            if (bulkRan)
                bulkRan(names[int(action)]);
        });
        QObject::connect(page.get(), &InvoicingScreen::bulkStatusRequested, page.get(), [this](InvoiceStatus status) {
            // A status chosen for the selection arrives as its stored name behind a prefix, for
            // example status:paid, which tells it from the plain action names above.
            if (bulkRan)
                bulkRan(u"status:"_s + storedValue(status));
        });
        return page;
    }

    // A screen filling `window`, shown, with a message host on the window.
    std::unique_ptr<InvoicingScreen> shownScreen(QWidget* window)
    {
        // The host belongs to the window, and `host` only points at it: it may be used while that
        // window lives. A test that makes several windows gets the host of the latest.
        host = new MessageHost(window, clock);
        auto page = screen(window);
        // The page is sized before the window is shown, so the first form it makes is already the
        // one for the window's width.
        page->setGeometry(window->rect());
        window->show();
        return page;
    }

    // A model of `list` (not of the drill-down set), and a screen's dependencies over such a model.
    InvoicingScreenModel::Dependencies listModelDeps(FinanceDocumentListController& list)
    {
        // For tests that need loading, failing or paging. Unlike the fixed set, a list has states
        // of its own; the caller keeps it alive longer than the model.
        InvoicingScreenModel::Dependencies deps;
        deps.list = &list;
        deps.selection = &selection;
        deps.columns = invoiceTableColumnLabel(Language::english);
        return deps;
    }
    InvoicingScreen::Dependencies listScreenDeps(InvoicingScreenModel& listModel)
    {
        // Nothing is put into the offers here, so such a screen has no row actions and no Add
        // button; a test that wants paging turns it on itself.
        InvoicingScreen::Dependencies deps;
        deps.model = &listModel;
        deps.settings = &settings;
        deps.selection = &selection;
        deps.viewMode = &viewMode;
        deps.services = this;
        deps.clock = &clock;
        return deps;
    }

    InvoicingScreenModel::Dependencies modelDeps()
    {
        InvoicingScreenModel::Dependencies deps;
        deps.drilldown = screenDocuments();
        deps.selection = &selection;
        deps.columns = invoiceTableColumnLabel(Language::english);
        return deps;
    }

    // The order of these members matters. `model` is built from the address of `selection`, and
    // `settings` and `viewMode` from the store, so `store` and `selection` have to come first and
    // are destroyed last.
    testing::MemoryPreferenceStore store;
    FinanceDocumentSelection selection;
    InvoicingScreenModel model{modelDeps()};
    InvoicingScreenModel* otherModel = nullptr; // in place of `model` when set
    InvoiceTableSettings settings{u"company_a.user_1"_s, store.factory()};
    // With `false` the view mode is not taken from the store nor written to it, so each test
    // starts in table view, and a switch to the grid does not leave a value behind.
    InvoiceViewModeController viewMode{store.factory(), false};
    // What the screen asked for, in order, as action:id. Most tests compare the whole list, which
    // also shows that nothing else was asked.
    QStringList ran;
    std::function<QCoro::Task<RelatedNotes>(Invoice)> loadRelatedNotes;
    InvoiceDeletion deleteInvoiceRow;
    bool realSortDialog = false;
    QSet<InvoiceBulkAction> bulkActions;
    std::function<void(const QString&)> bulkRan;
    std::function<void(NewFinanceDocumentAction)> addDocument;
    QList<NewFinanceDocumentAction> addActions;
    std::function<void(const Invoice&, InvoiceStatus)> changeStatus;
    std::function<QCoro::Task<QList<Trip>>(Invoice)> loadLinkedWorkOrders;
    std::function<void(QString)> openWorkOrder;
    // This and `conversions` are borrowed: a test points them at objects of its own, which must
    // live longer than the screen.
    OriginalInvoiceLookup* noteLookup = nullptr;
    InvoiceAmountConversionCache* conversions = nullptr;
    std::optional<DisplayCurrencyConverter> converter;
    bool withMarkPaid = false;
    bool recurringInvoices = false;
    // Time stands still on 24 March 2025 unless a test moves it, so a message stays up until it is
    // dismissed or the clock is advanced, and dates compared with today come out the same on any
    // day.
    testing::ManualClock clock{morningOf(2025, 3, 24)};
    MessageHost* host = nullptr;
};

// Below 600 px the list keeps its app bar: the title in the screen's language around the list.
TEST_F(InvoicingScreenTest, TheCompactListHasItsTitle)
{
    auto window = testing::makeWindow(QSize(560, 800), Language::bulgarian);
    auto page = screen(window.get());
    page->setGeometry(window->rect());
    window->show();
    page->show();
    // The form follows the page's width of 560, below the 600 px switch, and may be made a little
    // after the window is shown.
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
    auto* frame = page->findChild<CompactPageScaffold*>(u"invoicingCompactFrame"_s);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), u"Фактуриране"_s);
    EXPECT_NE(frame->findChild<QWidget*>(u"invoicingCompact"_s), nullptr) << "the list is the frame's body";
    // Lets pending layout and paint work finish, so the picture shows the page as it settles.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-compact-560-bg.png"_s)));
}

// Every button of the wide list's title bar that shows only an icon is named for the pointer's
// hover and a screen reader, in the screen's language.
TEST_F(InvoicingScreenTest, TheIconButtonsOfTheWideTitleBarAreNamed)
{
    // The buttons are offered only with a handler. It does nothing, since this test is about how
    // they are named and not about what they do.
    addDocument = [](NewFinanceDocumentAction) {};
    addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note};
    for (const auto& [language, more] : {std::pair{Language::english, u"More"_s}, std::pair{Language::bulgarian, u"Още"_s}}) {
        SCOPED_TRACE(more.toStdString());
        auto window = testing::makeWindow(QSize(1200, 640), language);
        auto page = shownScreen(window.get());
        ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QToolButton*>(u"invoiceMoreButton"_s) != nullptr; }));
        QCoreApplication::processEvents();
        // Walks whatever buttons the page has instead of a list of names, so a button added later
        // is checked too. Hidden ones and those with a text of their own are passed over.
        for (QToolButton* button : page->findChildren<QToolButton*>()) {
            // A line edit's own clear button is named by Qt.
            if (!button->isVisible() || !button->text().isEmpty() || qobject_cast<QLineEdit*>(button->parentWidget()))
                continue;
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString() << " has no name";
        }
        EXPECT_EQ(child<QToolButton>(page.get(), "invoiceMoreButton")->toolTip(), more);
        // The tooltip serves the pointer and the accessible name a screen reader; both have to be
        // in the window's language.
        EXPECT_EQ(child<QToolButton>(page.get(), "invoiceMoreButton")->accessibleName(), more);
    }
}

// The menu buttons of the app bar and of a card draw no arrow in their lower corner: the bottom
// quarter of each looks the same with its menu as without one (the sort's arrow sits beside its text).
TEST_F(InvoicingScreenTest, TheMenuButtonsOfTheWideListAndItsCardsDrawNoCornerArrow)
{
    addDocument = [](NewFinanceDocumentAction) {};
    addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note};
    auto window = testing::makeWindow(QSize(1200, 640), Language::bulgarian);
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QToolButton*>(u"invoiceAddButton"_s) != nullptr; }));
    // The cards appear only when every row is an invoice, so the grid alone is not enough: the
    // search for Gamma is needed to leave the two invoices and drop the notes.
    viewMode.setMode(InvoiceViewMode::grid);
    QTest::keyClicks(child<QLineEdit>(page.get(), "invoiceSearchField"), u"Gamma"_s); // invoices alone: the cards
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QToolButton*>(u"invoiceGridCardMenuButton"_s) != nullptr; }));
    QCoreApplication::processEvents();
    for (const char* name : {"invoiceSortButton", "invoiceMoreButton", "invoiceAddButton", "invoiceGridCardMenuButton"}) {
        SCOPED_TRACE(name);
        auto* button = child<QToolButton>(page.get(), name);
        QMenu* menu = button->menu();
        ASSERT_NE(menu, nullptr);
        // The rest of the height is worked out by subtraction so that rounding loses no row of
        // pixels. At a height of 34 the copy starts at 25 and takes 9 rows, where 34 / 4 would
        // take 8.
        const auto lowerQuarter = [button] {
            const QImage image = button->grab().toImage();
            return image.copy(0, image.height() * 3 / 4, image.width(), image.height() - image.height() * 3 / 4);
        };
        const QImage withMenu = lowerQuarter();
        // The same button is drawn with and without its menu, and nothing else about it changes in
        // between. The button does not own the menu, so taking it off leaves the menu alive to be
        // put back.
        button->setMenu(nullptr);
        const QImage withoutMenu = lowerQuarter();
        button->setMenu(menu);
        EXPECT_EQ(withMenu, withoutMenu);
    }
    EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-wide-app-bar-bg.png"_s)));
}

TEST_F(InvoicingScreenTest, WideFromSixHundredPixelsWithSearchSortSelectionAndRowMenus)
{
    // Every action the application's bar can hold, as the owner sees it.
    addDocument = [](NewFinanceDocumentAction) {};
    addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note};
    recurringInvoices = true;
    // Two plain text buttons as other areas would add them, so that the bar is measured with as
    // much in it as it may have to hold.
    leadingEntries = [](bool, QWidget* page) {
        QList<QWidget*> entries;
        for (const QString& text : {u"Baumit"_s, u"Austroterm"_s}) {
            auto* entry = new QToolButton(page);
            entry->setText(text);
            entries.append(entry);
        }
        return entries;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = screen(window.get());
    page->setGeometry(window->rect());
    window->show();
    page->show();
    // Both sides of the limit: 599 is still compact and 600 is already wide. The detour also makes
    // the wide form a second time, as it would be after a real resize.
    page->resize(599, 640);
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
    EXPECT_NE(page->findChild<QWidget*>(u"invoicingCompact"_s), nullptr);
    page->resize(600, 640);
    ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
    page->resize(1200, 640);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the forms dropped on the way
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    // Checks the model's consistency each time it changes for the rest of the test. In this mode a
    // violation is reported as a warning and does not fail the test.
    QAbstractItemModelTester tester(table->model(), QAbstractItemModelTester::FailureReportingMode::Warning);

    // Six invoices and two notes, nothing filtered out. inv-5 leads because it was created last,
    // on 6 March.
    EXPECT_EQ(page->tableRows().size(), 8);
    EXPECT_EQ(page->tableRows().first().id, u"inv-5"_s) << "newest first";
    EXPECT_TRUE(isNoteRow(page->tableRows().last())) << "rows without a creation time last";
    // Typed in lower case on purpose: the search must find "Beta Cargo" whatever the case.
    QTest::keyClicks(child<QLineEdit>(page.get(), "invoiceSearchField"), u"beta"_s);
    EXPECT_EQ(page->tableRows().size(), 3) << "two invoices and the debit note of Beta Cargo";
    child<QLineEdit>(page.get(), "invoiceSearchField")->clear();
    EXPECT_EQ(page->tableRows().size(), 8);

    // A click on a heading opens its popup under the cell and sorts nothing by itself; the popup's
    // sort stores the direction. The Sort menu asks for the direction and stores it.
    {
        QHeaderView* header = table->horizontalHeader();
        const TableSort before = settings.sort().value();
        // The left edge of the third heading, in the coordinates of the header's viewport. The
        // click goes 10 px to the right of it, and the popup's place is compared with the edge
        // itself.
        const QPoint cell(header->sectionViewportPosition(2), 0); // invoiceNumber
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, cell + QPoint(10, header->height() / 2));
        QWidget* popup = nullptr;
        // The popup is assigned inside the condition, so once the wait succeeds it points at the
        // visible popup.
        ASSERT_TRUE(testing::waitUntil([&] { return (popup = page->window()->findChild<QWidget*>(u"invoiceColumnFilterPopup"_s)) && popup->isVisible(); }));
        EXPECT_EQ(settings.sort().value(), before) << "the click only opens the popup";
        // Within the offscreen platform's 2 px window frame.
        const QPoint offset = popup->pos() - header->viewport()->mapToGlobal(cell + QPoint(0, header->height()));
        // Up to 2 px off in each direction, which adds up to a Manhattan length of 4.
        EXPECT_LE(offset.manhattanLength(), 4) << "under the cell, at its left edge: off by " << offset.x() << "," << offset.y();
        child<QPushButton>(popup, "sortAscending")->click();
        EXPECT_EQ(settings.sort().value(), (TableSort{u"invoiceNumber"_s, true}));
        // The popup goes away after its button was pressed, and the wait makes sure of that. The
        // first row is then 0000000040, as digits come before the letters of CN-1 and DN-1.
        ASSERT_TRUE(testing::waitUntil([&] { return page->window()->findChild<QWidget*>(u"invoiceColumnFilterPopup"_s) == nullptr; }));
        EXPECT_EQ(page->tableRows().first().invoiceNumber, u"0000000040"_s);
    }
    // The Sort menu asks for a direction, and the fixture answers true, so the stored sort is
    // ascending without a dialog. The button then takes the name of the sorted column.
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
    // inv-0 has a stored PDF and a linked trip, so it gets both of those entries; the credit note
    // has neither and keeps three. Export is offered to the screen but has no entry in this menu.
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

    // A credit-note row is tinted, an odd invoice row striped; its type stands out on the selected
    // row's blue in either theme.
    for (int r = 0; r < page->tableRows().size(); ++r) {
        const Invoice& row = page->tableRows()[r];
        if (row.id == u"credit-note:c1"_s) {
            // Compared through rgb(), which leaves the alpha out: the tint may be partly
            // transparent, but its colour must be this red.
            EXPECT_EQ(InvoiceTableModel::rowBackground(row, r, false, false).rgb(), QColor(0xD32F2F).rgb());
            for (bool dark : {false, true})
                EXPECT_GE(testing::contrastRatio(InvoiceTableModel::documentTypeColour(row, dark),
                              InvoiceTableModel::rowBackground(row, r, true, dark)),
                    3.0)
                    << (dark ? "dark" : "light");
        }
    }
    const Invoice invoiceRow = *std::find_if(page->tableRows().begin(), page->tableRows().end(),
        [](const Invoice& row) { return !isNoteRow(row); });
    // The stripe depends on the row's position and not on the invoice: position 1 is striped,
    // while position 2 gives an invalid colour, meaning the view's own ground. Selection wins over
    // the stripe.
    EXPECT_EQ(InvoiceTableModel::rowBackground(invoiceRow, 1, false, false), QColor(0xF8FAFC));
    EXPECT_FALSE(InvoiceTableModel::rowBackground(invoiceRow, 2, false, false).isValid());
    EXPECT_EQ(InvoiceTableModel::rowBackground(invoiceRow, 1, true, false), QColor(0xE3F2FD));

    // Each form reads its texts when it is made: the compact one first, then a wide one made anew.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // Going below the switch first drops the wide form, so coming back to 1200 px makes a new
        // one that reads the current language and theme.
        page->resize(420, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
        QCoreApplication::processEvents();
        // At a phone's width the search, the filter, the other areas' entries and Add each keep
        // the room their texts need.
        QWidget* compact = child(page.get(), "invoicingCompact");
        for (const QAbstractButton* button : compact->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            // A button whose least and greatest width are the same has a fixed size and is not
            // judged by its size hint; the others must get at least the width their text asks for.
            if (button->isVisible() && button->minimumWidth() != button->maximumWidth()) {
                EXPECT_GE(button->width(), button->sizeHint().width()) << qPrintable(button->objectName() + u' ' + button->text() + u' ' + suffix);
            }
        }
        auto* search = child<QLineEdit>(compact, "invoiceCompactSearchField");
        // The hint may be cut on a phone, but at least half of it has to be readable.
        EXPECT_GE(search->width(), search->fontMetrics().horizontalAdvance(search->placeholderText()) / 2) << qPrintable(suffix);
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-compact-"_s + suffix + u".png"_s)));
        page->resize(1200, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-wide-"_s + suffix + u".png"_s)));
        // The wide form made anew shows its zoom slider in its place, between the two buttons.
        for (QWidget* zoom : page->findChildren<QWidget*>(u"invoiceTableZoom"_s)) {
            // A wide form dropped earlier may still be among the children, hidden until it is
            // deleted, so only the slider on screen is measured.
            if (!zoom->isVisible())
                continue;
            const QRect slider = child<QWidget>(zoom, "table_zoom_slider")->geometry();
            EXPECT_GT(slider.left(), child<QWidget>(zoom, "table_zoom_out_button")->geometry().right()) << qPrintable(suffix);
            EXPECT_LT(slider.right(), child<QWidget>(zoom, "table_zoom_in_button")->geometry().left()) << qPrintable(suffix);
        }
        // The narrowest wide form: nothing overlaps, the search keeps room for its text.
        page->resize(700, 640);
        QCoreApplication::processEvents();
        {
            QList<QRect> taken;
            for (const char* name : {"totalsCount", "totalsNet", "totalsVat", "totalsGross"}) {
                auto* item = child<QWidget>(page.get(), name);
                // The places are taken in the page's coordinates, as the figures may sit in
                // different parents. Each is compared with those before it, which covers every
                // pair.
                const QRect place(item->mapTo(page.get(), QPoint()), item->size());
                for (const QRect& other : std::as_const(taken))
                    EXPECT_FALSE(place.intersects(other)) << name << " over another figure";
                taken.append(place);
            }
            // Each action of the selection bar whole, or in its More menu where the line has no room.
            for (const char* name : {"selectionAttachFiles", "selectionExportExcel", "selectionDelete"}) {
                // The two rows ticked earlier are still selected, so the bar is on screen. A
                // button must be whole or hidden with an entry in the More menu named after it;
                // hidden without one, the action would be out of reach.
                auto* button = child<QPushButton>(page.get(), name);
                if (button->isVisible())
                    EXPECT_GE(button->width(), button->sizeHint().width()) << name << " cut";
                else
                    EXPECT_NE(page->findChild<QAction*>(u"selectionMore_"_s + QLatin1String(name)), nullptr) << name << " lost";
            }
        }
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-wide-700-"_s + suffix + u".png"_s)));
        // At the switch itself the title is still whole and every action of the app bar is shown
        // inside the page.
        page->resize(600, 640);
        // At exactly 600 px the page has the least room the wide form ever gets, so what fits here
        // fits at any greater width.
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
        QCoreApplication::processEvents();
        {
            auto* title = child<QLabel>(page.get(), "invoicingTitle");
            EXPECT_GE(title->width(), title->sizeHint().width()) << "the title is cut";
            for (const char* name : {"invoiceRecurringButton", "invoiceRefreshButton", "invoiceAddButton", "invoiceMoreButton"}) {
                auto* action = child<QWidget>(page.get(), name);
                // Being inside the page is not enough, as a layout may also squeeze a button;
                // hence the second check against its smallest sensible width.
                const QRect place(action->mapTo(page.get(), QPoint()), action->size());
                EXPECT_TRUE(page->rect().contains(place)) << name << " outside the page";
                EXPECT_GE(action->width(), action->minimumSizeHint().width()) << name << " squeezed";
            }
        }
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-wide-600-"_s + suffix + u".png"_s)));
    });
}

// A switch of language while the screen is open: the form shown reads its fixed texts again in
// the new language, the wide one and the compact one alike, and back again.
TEST_F(InvoicingScreenTest, OtherAreasEntriesLeadTheActionsOfBothForms)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    leadingEntries = [](bool compact, QWidget* page) {
        // The list is asked for again for each form, with `compact` telling which one it is for.
        // The name depends on it so that the test can tell the two apart.
        auto* shown = new QToolButton(page);
        shown->setObjectName(compact ? u"entryCompact"_s : u"entryWide"_s);
        shown->setText(u"Entry"_s);
        // One the user may not use hides itself and keeps no room.
        auto* hidden = new QToolButton(page);
        hidden->setObjectName(u"entryHidden"_s);
        hidden->hide();
        // The hidden entry is handed over like the other. The form must not show it by itself when
        // it takes the widgets in.
        return QList<QWidget*>{shown, hidden};
    };
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    page->show();
    auto* entry = child<QToolButton>(page.get(), "entryWide");
    auto* refresh = child<QToolButton>(page.get(), "invoiceRefreshButton");
    ASSERT_TRUE(testing::waitUntil([&] { return entry->isVisible() && refresh->isVisible(); }));
    // Compared in the page's coordinates, since the two buttons need not share a parent.
    EXPECT_LT(entry->mapTo(page.get(), QPoint()).x(), refresh->mapTo(page.get(), QPoint()).x());
    EXPECT_FALSE(child<QToolButton>(page.get(), "entryHidden")->isVisible());
    page->resize(480, 640);
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
    auto* compact = child<QToolButton>(page.get(), "entryCompact");
    ASSERT_TRUE(testing::waitUntil([&] { return compact->isVisible(); }));
    // In the compact form they lead the actions' row under the search.
    auto* search = child<QLineEdit>(page.get(), "invoiceCompactSearchField");
    // The lower edge of the search field against the upper edge of the entry: the entry starts at
    // or below it, so it is in a row of its own.
    EXPECT_GE(compact->mapTo(page.get(), QPoint()).y(), search->mapTo(page.get(), QPoint(0, search->height())).y());
}

TEST_F(InvoicingScreenTest, ALanguageSwitchWhileOpenRewordsTheShownForm)
{
    addDocument = [](NewFinanceDocumentAction) {};
    addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note};
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    const auto placeholder = [&](const char* field) {
        // A form replaced by a resize is deleted later. Without this the lookup by name could
        // return the field of the old form, with the old language.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QLineEdit* edit = page->findChild<QLineEdit*>(QLatin1String(field));
        // An absent field gives an empty text, which no step expects for the search, so it fails
        // the comparison instead of crashing.
        return edit ? edit->placeholderText() : QString();
    };
    const auto tooltip = [&](const char* button) {
        QToolButton* tool = page->findChild<QToolButton*>(QLatin1String(button));
        return tool ? tool->toolTip() : QString();
    };
    struct Step {
        int width;
        Language language;
        const char* field;
        QString search;
        QString refresh;
    };
    // The language changes in every step, so each one is a real switch. The compact form has no
    // refresh text to compare and leaves that column empty.
    const Step steps[] = {
        {1200, Language::bulgarian, "invoiceSearchField", u"Търсене на фактури (камион, град, клиент, артикули и т.н.)"_s, u"Обнови"_s},
        {1200, Language::english, "invoiceSearchField", u"Search invoices (truck, city, client, line items, etc.)"_s, u"Refresh"_s},
        {420, Language::bulgarian, "invoiceCompactSearchField", u"Търсене на фактури..."_s, {}},
        {420, Language::english, "invoiceCompactSearchField", u"Search invoices..."_s, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + (step.language == Language::english ? " en" : " bg"));
        // The width comes before the language: the form is made in the old language and has to
        // change its words while it is open. The other way round, a new form would simply read the
        // right texts.
        page->resize(step.width, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact() == (step.width < 600); }));
        AppStrings::setScope(window.get(), step.language);
        QCoreApplication::processEvents();
        EXPECT_EQ(placeholder(step.field), step.search);
        // The Add button and its menu too, also in the compact form, which is made once.
        auto* add = page->findChild<QToolButton*>(u"invoiceAddButton"_s);
        ASSERT_NE(add, nullptr);
        const bool english = step.language == Language::english;
        EXPECT_EQ(add->text(), english ? u"Add"_s : u"Добави"_s);
        EXPECT_EQ(add->menu()->findChild<QAction*>(u"addMenu_note"_s)->text(), english ? u"Note"_s : u"Бележка"_s);
        if (!step.refresh.isEmpty()) {
            EXPECT_EQ(tooltip("invoiceRefreshButton"), step.refresh);
        }
        // One field of that name, so the words were changed in place and no second form was left
        // beside the first.
        EXPECT_EQ(page->findChildren<QLineEdit*>(QLatin1String(step.field)).size(), 1) << "one form shown";
    }
}

// The index among the rows as they are shown now, the same as the model's row; it has to be asked
// for again after a sort or a filter. An id that is not shown gives -1.
int rowOf(const InvoicingScreen& page, const QString& id)
{
    for (int r = 0; r < page.tableRows().size(); ++r)
        if (page.tableRows()[r].id == id)
            return r;
    return -1;
}

// Takes the text of each label under `root` in the order of the children, hidden labels included,
// and leaves empty ones out. Button texts are not in it, so a test that needs those adds them
// itself.
QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// Opening an invoice with a stored PDF shows its action dialog; the notes issued against it load
// inside, and a failed read says so and offers Retry instead of claiming there are none.
TEST_F(InvoicingScreenTest, TheActionDialogTellsAFailedNotesReadFromNoNotes)
{
    // Works as a gate: the read below waits for its signal, so the test can look at the loading
    // state for as long as it likes and then let the answer through.
    QAction release; // each press lets the pending read answer
    int reads = 0;
    std::optional<RelatedNotes> answer;
    // A coroutine that uses the test's locals by reference. They and the function itself, held by
    // the fixture, must still be there while a read is pending.
    loadRelatedNotes = [&](Invoice invoice) -> QCoro::Task<RelatedNotes> {
        EXPECT_EQ(invoice.id, u"inv-0"_s);
        ++reads;
        co_await qCoro(&release, &QAction::triggered);
        // The answer is looked at after the wait, so it is the one set when the read is released,
        // not when it began. An empty one stands for a failed read.
        if (!answer)
            throw std::runtime_error("connection reset");
        co_return *answer;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    auto* table = child<QTableView>(page.get(), "invoiceTable");

    // An invoice without a stored PDF goes straight to the editor.
    table->clicked(table->model()->index(rowOf(*page, u"inv-1"_s), 2));
    EXPECT_EQ(ran, QStringList{u"edit:inv-1"_s});
    EXPECT_EQ(page->findChild<InvoiceActionDialog*>(), nullptr);

    table->clicked(table->model()->index(rowOf(*page, u"inv-0"_s), 2));
    auto* dialog = page->findChild<InvoiceActionDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->width(), 420);
    // The read started with the dialog and is held at the gate, so the panel must say that it is
    // loading and not that there are no notes.
    EXPECT_EQ(dialog->relatedNotes()->state(), RelatedNotesPanel::State::loading);
    EXPECT_TRUE(shownTexts(dialog).contains(u"Invoice 0000000040"_s));

    struct Case {
        const char* what;
        std::optional<RelatedNotes> answer;
        RelatedNotesPanel::State state;
        QStringList texts; // expected among the panel's labels
        QStringList absent;
    };
    CreditNote credit;
    credit.id = u"c9"_s;
    // The markup in the number must come out as typed, which the expected text further down
    // repeats.
    credit.creditNoteNumber = u"CN-9 <b>"_s;
    credit.status = DocumentStatus::received;
    credit.currency = u"EUR"_s;
    // The totals are given outright, as these notes have no lines. The panel shows a credit with a
    // minus and a debit with a plus, so 120 reads -EUR 120.00 and 7.5 reads +BGN 7.50.
    credit.totalAmountOverride = 120;
    DebitNote debit;
    debit.id = u"d9"_s;
    debit.debitNoteNumber = u"DN-9"_s;
    debit.status = DocumentStatus::sent;
    debit.currency = u"BGN"_s;
    debit.totalAmountOverride = 7.5;
    const QString none = u"No credit or debit notes linked to this invoice."_s;
    const QString failed = u"Related notes could not be loaded."_s;
    // Each case also names what must not be shown: a failed read that claimed there were no notes
    // would pass a check of the expected texts alone.
    const Case cases[] = {
        {"a failed read", std::nullopt, RelatedNotesPanel::State::failed, {failed}, {none}},
        {"no notes", RelatedNotes{}, RelatedNotesPanel::State::loaded, {none}, {failed}},
        {"one of each", RelatedNotes{{credit}, {debit}}, RelatedNotesPanel::State::loaded,
            {u"Credit Note #CN-9 <b>"_s, u"RECEIVED · -EUR 120.00"_s, u"Debit Note #DN-9"_s, u"SENT · +BGN 7.50"_s},
            {none, failed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answer = c.answer;
        // How a read starts depends on the last one. The first case uses the read the opened
        // dialog began, the second presses Retry after the failure, the third reloads after a
        // success. That makes the three reads counted at the end.
        if (dialog->relatedNotes()->state() == RelatedNotesPanel::State::failed)
            testing::click(child<QPushButton>(dialog, "relatedNotesRetry"));
        else if (dialog->relatedNotes()->state() == RelatedNotesPanel::State::loaded)
            dialog->relatedNotes()->reload();
        EXPECT_EQ(dialog->relatedNotes()->state(), RelatedNotesPanel::State::loading);
        release.trigger();
        ASSERT_TRUE(testing::waitUntil([&] { return dialog->relatedNotes()->state() != RelatedNotesPanel::State::loading; }));
        EXPECT_EQ(dialog->relatedNotes()->state(), c.state);
        const QStringList texts = shownTexts(dialog->relatedNotes());
        for (const QString& text : c.texts)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " in " << texts.join(u" | "_s).toStdString();
        for (const QString& text : c.absent)
            EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        // Every label of the dialog has to be plain text, as Qt would otherwise guess the format
        // and might render a number or a name as markup.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(reads, 3);

    // Edit closes the dialog and opens the editor.
    testing::click(child<QPushButton>(dialog, "invoiceActionEdit"));
    EXPECT_EQ(ran.last(), u"edit:inv-0"_s);
    // The closed dialog is really deleted here, so the next lookup does not find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Pictures: the notes listed, and the failed read.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        for (const bool fails : {false, true}) {
            table->clicked(table->model()->index(rowOf(*page, u"inv-0"_s), 2));
            InvoiceActionDialog* shown = nullptr;
            // A dialog closed in an earlier round may still be a child of the page; the visible
            // one is the one just opened.
            for (InvoiceActionDialog* candidate : page->findChildren<InvoiceActionDialog*>())
                if (candidate->isVisible())
                    shown = candidate;
            ASSERT_NE(shown, nullptr);
            answer = fails ? std::nullopt : std::optional(RelatedNotes{{credit}, {debit}});
            release.trigger();
            ASSERT_TRUE(testing::waitUntil([&] { return shown->relatedNotes()->state() != RelatedNotesPanel::State::loading; }));
            QCoreApplication::processEvents();
            EXPECT_TRUE(shown->grab().save(QDir(testing::screenshotDir()).filePath(
                (fails ? u"invoice-action-dialog-notes-failed-"_s : u"invoice-action-dialog-"_s) + suffix + u".png"_s)));
            // Closed and deleted before the next round, because the texts and colours of a new
            // dialog are read when it is made.
            shown->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
}

// Deleting an invoice waits for the backend with the dialog open; a refusal is told on the screen
// and the row stays listed.
TEST_F(InvoicingScreenTest, DeleteInvoiceWaitsForTheAnswerAndReportsARefusal)
{
    QAction release;
    std::optional<QString> refusal;
    QStringList deleted;
    // The deletion is held at the gate as the backend would hold it. An id is noted only when
    // there is no refusal, so `deleted` shows what was really removed.
    deleteInvoiceRow = [&](Invoice invoice) -> QCoro::Task<std::optional<QString>> {
        co_await qCoro(&release, &QAction::triggered);
        if (!refusal)
            deleted.append(invoice.id.value_or(QString()));
        co_return refusal;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    auto* table = child<QTableView>(page.get(), "invoiceTable");

    const auto askToDelete = [&](const QString& id) -> QDialog* {
        const int row = rowOf(*page, id);
        // The context menu is asked for at the middle of the row's cell, found by id, as a right
        // click there would.
        table->customContextMenuRequested(table->visualRect(table->model()->index(row, 2)).center());
        QMenu* menu = testing::eventuallyLastChild<QMenu>(page.get(), "invoiceRowMenu", [](QMenu* m) { return m->isVisible(); });
        if (!menu)
            return nullptr;
        // The action is fetched while the menu is open and triggered after the menu closed, so the
        // dialog does not come up under an open popup. A null result means that no menu or no
        // dialog appeared.
        QAction* remove = menu->findChild<QAction*>(u"rowMenu_delete"_s);
        EXPECT_NE(remove, nullptr);
        menu->close();
        remove->trigger();
        return testing::eventuallyLastChild<QDialog>(page.get(), "deleteInvoiceDialog", [](QDialog* d) { return d->isVisible(); });
    };

    struct Case {
        const char* what;
        std::optional<QString> refusal;
        QString message; // on the screen afterwards; empty: none
        bool rowStays;
    };
    // The refusal comes first and leaves the row in place, so the second case can ask to delete
    // the same invoice again.
    const Case cases[] = {
        {"refused", u"permission denied for table invoices"_s,
            u"Failed to delete invoices: permission denied for table invoices"_s, true},
        {"deleted", std::nullopt, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        refusal = c.refusal;
        QDialog* dialog = askToDelete(u"inv-2"_s);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(shownTexts(dialog).contains(u"Are you sure you want to delete invoice #0000000042?"_s));
        testing::click(child<QPushButton>(dialog, "deleteInvoiceConfirm"));
        // Gives the dialog the chance to close too early. It must stay open with both buttons
        // disabled, or a second press could send the deletion twice or leave while it runs.
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible()) << "open until the backend answers";
        EXPECT_FALSE(child<QPushButton>(dialog, "deleteInvoiceConfirm")->isEnabled());
        EXPECT_FALSE(child<QPushButton>(dialog, "deleteInvoiceCancel")->isEnabled());
        // Only now does the backend answer; the dialog closes whether it refused or not, and the
        // outcome is told on the screen.
        release.trigger();
        ASSERT_TRUE(testing::waitUntil([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(host->currentText(), c.message);
        if (c.rowStays) {
            EXPECT_GE(rowOf(*page, u"inv-2"_s), 0);
        }
        // Takes the message away, so the next case does not read the text of this one.
        host->dismissCurrent();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(deleted, QStringList{u"inv-2"_s});

    // Cancel deletes nothing; a note row goes to the note's own deletion, not this dialog.
    QDialog* dialog = askToDelete(u"inv-3"_s);
    ASSERT_NE(dialog, nullptr);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-delete-dialog-"_s + suffix + u".png"_s)));
    });
    testing::click(child<QPushButton>(dialog, "deleteInvoiceCancel"));
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(deleted, QStringList{u"inv-2"_s});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int noteRow = rowOf(*page, u"credit-note:c1"_s);
    table->customContextMenuRequested(table->visualRect(table->model()->index(noteRow, 2)).center());
    QMenu* menu = testing::eventuallyLastChild<QMenu>(page.get(), "invoiceRowMenu", [](QMenu* m) { return m->isVisible(); });
    ASSERT_NE(menu, nullptr);
    menu->findChild<QAction*>(u"rowMenu_delete"_s)->trigger();
    menu->close();
    QCoreApplication::processEvents();
    // For a note the screen only asks, through the usual row action, and leaves the question to
    // whoever handles it. The loop below makes sure that the invoice dialog did not open as well.
    EXPECT_EQ(ran, QStringList{u"delete:credit-note:c1"_s});
    for (QDialog* open : page->findChildren<QDialog*>(u"deleteInvoiceDialog"_s))
        EXPECT_FALSE(open->isVisible());
}

// The wide list's states over the real list controller: loading, the first page's failure with
// its text, a company without documents, and the rows.
TEST_F(InvoicingScreenTest, TheWideListShowsLoadingErrorAndEmptyStates)
{
    QAction release;
    std::optional<QString> failure;
    QList<FinanceDocument> rows;
    FinanceListSources sources;
    // Each load waits at the gate and then answers from `failure` or `rows` as they are at that
    // moment, so one source serves the three cases.
    sources.invoicePage = [&](int, std::optional<Instant>, std::optional<QString>) -> QCoro::Task<FinanceDocumentPage> {
        co_await qCoro(&release, &QAction::triggered);
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return FinanceDocumentPage{rows, false, std::nullopt, std::nullopt};
    };
    sources.invalidateInvoices = [] {};
    FinanceDocumentListController list(sources);
    // The model reads the list and the page reads the model, so they are declared in that order
    // and destroyed in the reverse one.
    InvoicingScreenModel listModel(listModelDeps(list));
    InvoicingScreen::Dependencies screenDeps = listScreenDeps(listModel);
    auto window = testing::makeWindow(QSize(1200, 640));
    // The page lives on the stack and is a child of the window. Declared after the window, it is
    // destroyed first and leaves its parent, which would otherwise delete it a second time.
    InvoicingScreen page(std::move(screenDeps), window.get());
    page.setGeometry(window->rect());
    window->show();
    auto* content = child<QStackedWidget>(&page, "invoiceContent");

    Invoice invoice;
    invoice.id = u"i1"_s;
    invoice.invoiceNumber = u"1"_s;
    invoice.createdAt = morningOf(2025, 3, 1);
    struct Case {
        const char* what;
        std::optional<QString> failure;
        QList<FinanceDocument> rows;
        const char* shown;
    };
    // The order matters: the failure and the empty answer come while nothing is loaded yet, and
    // the rows come last.
    const Case cases[] = {
        {"first page failed", u"relation \"invoices\" <does not exist>"_s, {}, "invoiceListErrorView"},
        {"no documents", std::nullopt, {}, "invoiceListEmptyState"},
        {"rows", std::nullopt, {FinanceDocument(invoice)}, "invoiceTable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        failure = c.failure;
        rows = c.rows;
        // The refresh is kept as a task and finished only after the gate was opened; waiting for
        // it here would never end.
        QCoro::Task<void> loading = list.refresh();
        ASSERT_TRUE(testing::waitUntil([&] { return list.state().isLoading; }));
        // The loading view is expected only while there are no rows to show.
        if (list.state().loadedCount() == 0) {
            EXPECT_EQ(content->currentWidget()->objectName(), u"invoiceListLoading"_s);
        }
        release.trigger();
        testing::runTask(std::move(loading));
        EXPECT_EQ(content->currentWidget()->objectName(), QString::fromLatin1(c.shown));
        if (!c.failure)
            continue;
        EXPECT_TRUE(child<QLabel>(&page, "invoiceLoadErrorText")->text().contains(*c.failure));
        EXPECT_TRUE(shownTexts(content->currentWidget()).contains(u"Error loading invoices"_s));
        testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(page.grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-error-"_s + suffix + u".png"_s)));
            // A form already shown follows a change of language.
            const bool bulgarian = suffix.endsWith(u"-bg"_s);
            EXPECT_EQ(child<QToolButton>(&page, "invoiceGridViewButton")->text(), bulgarian ? u"Мрежова форма"_s : u"Grid View"_s);
            EXPECT_EQ(child<QLabel>(&page, "invoicingTitle")->text(), bulgarian ? u"Фактуриране"_s : u"Invoicing"_s);
            EXPECT_TRUE(shownTexts(content->currentWidget())
                            .contains(bulgarian ? u"Грешка при зареждане на фактурите"_s : u"Error loading invoices"_s));
            // So do the icons of its bar: drawn once, they kept the light theme's colours on the dark page.
            const ColorScheme& scheme = themeOf(&page).scheme;
            // The two buttons with a text have 18 px icons in the primary colour, the two with an
            // icon alone have 22 px ones in the text colour.
            const struct {
                const char* button;
                int size;
                QColor ink;
            } icons[] = {{"invoiceGridViewButton", 18, scheme.primary}, {"invoiceSortButton", 18, scheme.primary},
                {"invoiceRefreshButton", 22, scheme.onSurface}, {"invoiceMoreButton", 22, scheme.onSurface}};
            for (const auto& icon : icons)
                EXPECT_EQ(testing::iconInk(child<QToolButton>(&page, icon.button)->icon(), icon.size), icon.ink.rgb())
                    << icon.button << " " << qPrintable(suffix);
        });
    }
}

// The more menu: column settings open the visibility dialog in table view only, the boxes follow
// the hidden set, Show All shows all twelve; Export All only tells it is not there; Ctrl+F
// focuses the search.
// A row in another currency than the base one shows its net and gross converted on a second line:
// 0 and its own gross until the conversion answers, then the converted figures, converted once.
// A row in the base currency has one line and converts nothing.
TEST_F(InvoicingScreenTest, ForeignCurrencyRowsShowTheirNetAndGrossInTheBaseCurrencyOnceConverted)
{
    // Keeps the converted figures for the whole screen, which is what lets each amount be asked
    // for once, however often the cell is drawn.
    InvoiceAmountConversionCache cache;
    QAction release;
    QStringList asked;
    conversions = &cache;
    // EUR is the currency to convert into, and the function halves any amount, so the expected
    // figures are easy to follow. The question is noted before the wait, so those still pending
    // are in the list as well.
    converter = DisplayCurrencyConverter{u"EUR"_s, [&](QString from, QString to, double amount) -> QCoro::Task<double> {
        asked.append(from + u'>' + to + u' ' + QString::number(amount));
        co_await qCoro(&release, &QAction::triggered);
        co_return amount / 2;
    }};
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    InvoiceTableModel* table = page->tableModel();
    ASSERT_NE(table, nullptr);
    // The two lines of one cell: the amount in the row's own currency and, under its own role, the
    // converted one. An id or a column that is not there gives an empty list.
    const auto lines = [&](const QString& id, const QString& column) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->rowAt(r).id == id)
                for (int c = 0; c < table->columnCount(); ++c)
                    if (table->columnId(c) == column) {
                        const QModelIndex index = table->index(r, c);
                        return QStringList{index.data().toString(), index.data(tableRowRoles::secondLine).toString()};
                    }
        return QStringList();
    };
    // Read while nothing is answered yet: the net shows 0.00, while the gross repeats its own 120
    // under the EUR sign. inv-1 is in EUR already and has no second line.
    EXPECT_EQ(lines(u"inv-0"_s, u"subtotal"_s), (QStringList{u"BGN 100.00"_s, u"EUR 0.00"_s}));
    EXPECT_EQ(lines(u"inv-0"_s, u"total"_s), (QStringList{u"BGN 120.00"_s, u"EUR 120.00"_s}));
    EXPECT_EQ(lines(u"inv-1"_s, u"total"_s), (QStringList{u"EUR 240.00"_s, QString()}));
    ASSERT_TRUE(testing::waitUntil([&] {
        // Triggered again at every try. One trigger frees only the conversions waiting at that
        // moment, and a row asks for its net after its gross, so a single one would not be enough.
        release.trigger();
        return lines(u"inv-3"_s, u"total"_s).value(1) == u"EUR 240.00"_s && lines(u"inv-0"_s, u"subtotal"_s).value(1) == u"EUR 50.00"_s;
    })) << lines(u"inv-0"_s, u"subtotal"_s).join(u'|').toStdString() << " / " << asked.join(u',').toStdString();
    // 120 / 2 for the gross of inv-0; for inv-3, 400 / 2 gives 200 net and 480 / 2 gives 240
    // gross.
    EXPECT_EQ(lines(u"inv-0"_s, u"total"_s).value(1), u"EUR 60.00"_s);
    EXPECT_EQ(lines(u"inv-3"_s, u"subtotal"_s).value(1), u"EUR 200.00"_s);
    EXPECT_EQ(asked.indexOf(u"BGN>EUR 120"_s) < asked.indexOf(u"BGN>EUR 100"_s), true) << "the gross first";
    // The order among different rows is not part of the rule, so the list is sorted first. Two
    // rows in BGN with a net and a gross each make four questions.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{u"BGN>EUR 100"_s, u"BGN>EUR 120"_s, u"BGN>EUR 400"_s, u"BGN>EUR 480"_s}))
        << "once a row, none for euro rows";
}

TEST_F(InvoicingScreenTest, TheMoreMenuOpensColumnVisibilityInTableViewOnly)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.hiddenColumns().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    auto* menu = child<QMenu>(page.get(), "invoiceMoreMenu");
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    // Taken while nothing is hidden; the expected number of columns in the steps is counted from
    // it.
    const int allColumns = table->model()->columnCount();

    menu->findChild<QAction*>(u"moreMenu_export_all"_s)->trigger();
    EXPECT_EQ(host->currentText(), u"Export all - Not yet implemented"_s);
    host->dismissCurrent();

    menu->findChild<QAction*>(u"moreMenu_column_settings"_s)->trigger();
    auto* dialog = page->findChild<InvoiceColumnVisibilityDialog*>();
    ASSERT_NE(dialog, nullptr);
    const QList<QCheckBox*> boxes = dialog->findChildren<QCheckBox*>();
    ASSERT_EQ(boxes.size(), 12);
    EXPECT_EQ(boxes[3]->text(), u"Vehicles"_s);
    for (const QCheckBox* box : boxes)
        EXPECT_TRUE(box->isChecked());
    QCoreApplication::processEvents();
    auto* list = dialog->findChild<QScrollArea*>();
    // A maximum of 0 means that there is nothing to scroll, so all twelve boxes fit. The next line
    // sets a limit the other way, to at most 24 px of spare height.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "every box shown";
    EXPECT_LE(list->viewport()->height() - list->widget()->sizeHint().height(), 24) << "no empty room under the boxes";
    auto* vehicles = child<QCheckBox>(dialog, "columnVisible_vehicles");

    struct Step {
        const char* what;
        const char* press; // a box or the Show All button
        QSet<QString> hidden;
    };
    // The steps build on each other: a press toggles its box, so the second press on Vehicles
    // shows the column again, and Show All clears what the two presses before it hid.
    const Step steps[] = {
        {"vehicles cleared", "columnVisible_vehicles", {u"vehicles"_s}},
        {"cleared twice: shown again", "columnVisible_vehicles", {}},
        {"status cleared", "columnVisible_status", {u"status"_s}},
        {"vehicles too", "columnVisible_vehicles", {u"status"_s, u"vehicles"_s}},
        {"Show All", "columnVisibilityShowAll", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        child<QAbstractButton>(dialog, step.press)->click();
        // The stored set, the columns of the table and the box itself are compared after each
        // press, because a change has to reach all three while the dialog is still open.
        EXPECT_EQ(settings.hiddenColumns().value(), step.hidden);
        EXPECT_EQ(table->model()->columnCount(), allColumns - step.hidden.size());
        EXPECT_EQ(vehicles->isChecked(), !step.hidden.contains(u"vehicles"_s));
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    }
    // Hides one column again, so the pictures show a cleared box among the ticked ones.
    child<QAbstractButton>(dialog, "columnVisible_vehicles")->click();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // A dialog of its own for each picture, as the texts are read when it is made. The first
        // dialog stays open in the meantime.
        auto* shown = showInvoiceColumnVisibilityDialog(page.get(), settings.hiddenColumns());
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-column-visibility-"_s + suffix + u".png"_s)));
        shown->close();
    });
    testing::click(child<QAbstractButton>(dialog, "columnVisibilityClose"));
    // No dialog may be left, since the grid case below looks for any of them and expects none.
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChildren<InvoiceColumnVisibilityDialog*>().isEmpty(); }));

    // In grid view the entry only says where it works.
    viewMode.setMode(InvoiceViewMode::grid);
    menu->findChild<QAction*>(u"moreMenu_column_settings"_s)->trigger();
    EXPECT_EQ(host->currentText(), u"Column settings are available only in table view"_s);
    EXPECT_EQ(page->findChild<InvoiceColumnVisibilityDialog*>(), nullptr);
    viewMode.setMode(InvoiceViewMode::table);

    // A shortcut works only in the active window, and nothing activates it by itself here. The
    // focus is put on the table to show that Ctrl+F works from there.
    QApplication::setActiveWindow(window.get());
    table->setFocus();
    QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(child<QLineEdit>(page.get(), "invoiceSearchField")->hasFocus());
}

// A click on a heading, or its context menu, opens one column popup at a time; its Apply narrows
// the table and its sort orders it.
TEST_F(InvoicingScreenTest, AHeaderClickOpensOneColumnFilterWhoseApplyNarrowsTheTable)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    QHeaderView* header = table->horizontalHeader();
    // Looks the column up by its id, so the test does not rest on the order of the columns. An
    // unknown id gives -1.
    const auto sectionOf = [&](const QString& id) {
        for (int i = 0; i < page->tableModel()->columnCount(); ++i)
            if (page->tableModel()->columnId(i) == id)
                return i;
        return -1;
    };
    // A point 8 px inside the heading, halfway down, away from the edge where a press would resize
    // the column.
    const auto cellOf = [&](const QString& id) { return QPoint(header->sectionViewportPosition(sectionOf(id)) + 8, header->height() / 2); };
    const auto openOn = [&](const QString& id) { QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, cellOf(id)); };
    // Looked up from the window, not the page. Counting them is what shows that only one is open
    // at a time.
    const auto popups = [&] { return window->findChildren<QWidget*>(u"invoiceColumnFilterPopup"_s); };

    // The context menu opens the same popup as a click.
    header->customContextMenuRequested(cellOf(u"clientName"_s));
    ASSERT_EQ(popups().size(), 1);
    // Eight rows but three clients: each value is listed once.
    EXPECT_EQ(child<QListWidget>(popups().first(), "columnFilterList")->count(), 3);
    popups().first()->close();
    ASSERT_TRUE(testing::waitUntil([&] { return popups().isEmpty(); }));

    openOn(u"clientName"_s);
    ASSERT_EQ(popups().size(), 1);
    QWidget* popup = popups().first();
    EXPECT_EQ(popup->width(), 280);
    auto* list = child<QListWidget>(popup, "columnFilterList");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    EXPECT_EQ(shown, (QStringList{u"Acme Логистик"_s, u"Beta Cargo"_s, u"Gamma <i>Freight</i>"_s}))
        << "each client once, in code-unit order, the text as stored";

    // The first popup has to be the one that stays: `popup` and `list` point into it and are used
    // on the following lines.
    openOn(u"invoiceNumber"_s);
    header->customContextMenuRequested(cellOf(u"status"_s));
    EXPECT_EQ(popups().size(), 1) << "one popup at a time";

    // Sets every box, not just the wanted one, so the result does not depend on how the boxes were
    // ticked before.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(list->item(i)->text() == u"Beta Cargo" ? Qt::Checked : Qt::Unchecked);
    child<QPushButton>(popup, "columnFilterApply")->click();
    EXPECT_EQ(settings.filters().value().value(u"clientName"_s), (QSet<QString>{u"Beta Cargo"_s}));
    ASSERT_TRUE(testing::waitUntil([&] { return page->tableRows().size() == 3; }))
        << "two invoices and the debit note of Beta Cargo";
    ASSERT_TRUE(testing::waitUntil([&] { return popups().isEmpty(); }));

    // Another column opens once the first has closed: a date column edits its range, kept with
    // an open end as the stored form says.
    settings.filters().setColumnFilter(u"dueDate"_s, {u"range:2025-03-21:"_s});
    openOn(u"dueDate"_s);
    ASSERT_EQ(popups().size(), 1);
    popup = popups().first();
    EXPECT_EQ(popup->findChild<QListWidget*>(u"columnFilterList"_s), nullptr) << "a date column lists no values";
    auto* range = child<DateRangeField>(popup, "invoiceColumnFilterDateRange");
    // Raised as the field itself would after a pick, so no calendar has to be opened.
    range->endChanged(QDate(2025, 3, 23));
    child<QPushButton>(popup, "columnFilterApply")->click();
    EXPECT_EQ(settings.filters().value().value(u"dueDate"_s), (QSet<QString>{u"range:2025-03-21:2025-03-23"_s}));
    ASSERT_TRUE(testing::waitUntil([&] { return popups().isEmpty(); }));
    openOn(u"dueDate"_s);
    ASSERT_EQ(popups().size(), 1);
    child<DateRangeField>(popups().first(), "invoiceColumnFilterDateRange")->cleared();
    child<QPushButton>(popups().first(), "columnFilterApply")->click();
    // The column's entry is gone altogether, not kept with an empty set, so the table does not
    // count as filtered by it.
    EXPECT_FALSE(settings.filters().value().contains(u"dueDate"_s)) << "a cleared range clears the column";
    ASSERT_TRUE(testing::waitUntil([&] { return popups().isEmpty(); }));

    // The popup's sort orders the rows the filter leaves, the other way from a second opening.
    for (const bool ascending : {false, true}) {
        openOn(u"invoiceNumber"_s);
        ASSERT_EQ(popups().size(), 1);
        child<QPushButton>(popups().first(), ascending ? "sortAscending" : "sortDescending")->click();
        EXPECT_EQ(settings.sort().value(), (TableSort{u"invoiceNumber"_s, ascending}));
        ASSERT_TRUE(testing::waitUntil([&] { return popups().isEmpty(); }));
        QStringList numbers;
        for (const Invoice& row : page->tableRows())
            numbers << row.invoiceNumber;
        // The expected order is worked out from the shown numbers themselves, by plain text
        // comparison, and reversed for the descending case.
        QStringList ordered = numbers;
        std::sort(ordered.begin(), ordered.end());
        if (!ascending)
            std::reverse(ordered.begin(), ordered.end());
        EXPECT_EQ(numbers, ordered) << ascending;
    }
}

// A table low on the screen opens its column popup as far up as it takes to show it whole, its
// Apply button on the screen.
TEST_F(InvoicingScreenTest, AColumnPopupLowOnTheScreenStaysWholeOnIt)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1000, 640));
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
    const QRect free = window->screen()->availableGeometry();
    QHeaderView* header = child<QTableView>(page.get(), "invoiceTable")->horizontalHeader();
    // Places the window so that the header's lower edge is 40 px above the end of the usable
    // screen. The window hangs below the screen, which is what leaves the popup no room under the
    // cell.
    window->move(free.left(), free.bottom() - header->mapTo(window.get(), QPoint(0, header->height())).y() - 40);
    // Up to 100 px is accepted, in case the platform puts the window not quite where it was asked
    // to be.
    ASSERT_TRUE(testing::waitUntil([&] { return header->mapToGlobal(QPoint(0, header->height())).y() > free.bottom() - 100; }));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 8, header->height() / 2));
    QWidget* popup = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (popup = window->findChild<QWidget*>(u"invoiceColumnFilterPopup"_s)) && popup->isVisible(); }));
    // Together with the position above this proves the point: a popup of more than 200 px cannot
    // fit in at most 100 px, so it must have moved up to be whole.
    EXPECT_GT(popup->height(), 200) << "a popup taller than the room below the cell";
    EXPECT_TRUE(free.contains(popup->frameGeometry())) << "popup at " << popup->frameGeometry().y() << ", " << popup->frameGeometry().height()
                                                       << " high, on a screen " << free.height() << " high";
    auto* apply = child<QPushButton>(popup, "columnFilterApply");
    // The button is checked for itself, in screen coordinates, because a popup can be on the
    // screen and still cut off its last line.
    EXPECT_TRUE(free.contains(QRect(apply->mapToGlobal(QPoint(0, 0)), apply->size())));
    popup->close();
}

// A column's values come from every loaded row, whatever the stored filters, the column's own
// included; status and payment type show their labels and still store their names.
TEST_F(InvoicingScreenTest, AColumnFilterListsEveryLoadedValueByItsLabelWhateverTheFilters)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    // Set before any window is made and kept for all the cases: the table shows three rows
    // throughout, while the popups must still list the values of all eight.
    settings.filters().setColumnFilter(u"clientName"_s, {u"Beta Cargo"_s});
    struct Case {
        Language language;
        const char* column;
        QStringList values;
        QStringList ticked;
    };
    // The values are ordered by their stored names, not their labels. The Bulgarian statuses come
    // in the same order as the English ones, from cancelled to sent, although that is not
    // alphabetical in Bulgarian.
    const Case cases[] = {
        {Language::english, "clientName", {u"Acme Логистик"_s, u"Beta Cargo"_s, u"Gamma <i>Freight</i>"_s}, {u"Beta Cargo"_s}},
        {Language::english, "status", {u"Cancelled"_s, u"Draft"_s, u"Overdue"_s, u"Paid"_s, u"Received"_s, u"Sent"_s}, {}},
        {Language::bulgarian, "status",
            {u"Анулирана"_s, u"Чернова"_s, u"Просрочена"_s, u"Платена"_s, u"Получена"_s, u"Изпратена"_s}, {}},
        {Language::english, "paymentType", {u"Credit"_s, u"Debit"_s}, {}},
        {Language::bulgarian, "paymentType", {u"Кредитна"_s, u"Дебитна"_s}, {}},
    };
    for (const Case& c : cases) {
        auto window = testing::makeWindow(QSize(1200, 640), c.language);
        auto page = shownScreen(window.get());
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact() && page->tableRows().size() == 3; })) << c.column;
        QHeaderView* header = child<QTableView>(page.get(), "invoiceTable")->horizontalHeader();
        int section = -1;
        for (int i = 0; i < page->tableModel()->columnCount(); ++i)
            if (page->tableModel()->columnId(i) == QLatin1String(c.column))
                section = i;
        // Opened through the heading's context menu, 2 px inside the section.
        header->customContextMenuRequested(QPoint(header->sectionViewportPosition(section) + 2, 2));
        const QList<QWidget*> popups = window->findChildren<QWidget*>(u"invoiceColumnFilterPopup"_s);
        ASSERT_EQ(popups.size(), 1) << c.column;
        auto* list = child<QListWidget>(popups.first(), "columnFilterList");
        QStringList shown;
        QStringList ticked;
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
            if (list->item(i)->checkState() == Qt::Checked)
                ticked << list->item(i)->text();
        }
        EXPECT_EQ(shown, c.values) << c.column << " " << int(c.language);
        EXPECT_EQ(ticked, c.ticked) << c.column << " " << int(c.language);
        // The popup holds its menu whole, the longer Bulgarian links too.
        auto* clear = child<QPushButton>(popups.first(), "columnFilterClearAll");
        // The right end of the last link, in the popup's own coordinates, so it can be compared
        // with the popup's width.
        const auto clearEnd = [&] { return clear->mapTo(popups.first(), QPoint(clear->width(), 0)).x(); };
        EXPECT_TRUE(testing::waitUntil([&] { return clear->isVisible() && clearEnd() <= popups.first()->width(); }))
            << c.column << " " << int(c.language) << ": the links end at " << clearEnd() << " in a popup " << popups.first()->width() << " wide";
        popups.first()->close();
    }

    // A ticked label stores the name the rows are matched by.
    auto window = testing::makeWindow(QSize(1200, 640), Language::bulgarian);
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact() && page->tableRows().size() == 3; }));
    QHeaderView* header = child<QTableView>(page.get(), "invoiceTable")->horizontalHeader();
    for (int i = 0; i < page->tableModel()->columnCount(); ++i)
        if (page->tableModel()->columnId(i) == u"status")
            header->customContextMenuRequested(QPoint(header->sectionViewportPosition(i) + 2, 2));
    QWidget* popup = window->findChild<QWidget*>(u"invoiceColumnFilterPopup"_s);
    ASSERT_NE(popup, nullptr);
    auto* list = child<QListWidget>(popup, "columnFilterList");
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(list->item(i)->text() == u"Изпратена" ? Qt::Checked : Qt::Unchecked);
    child<QPushButton>(popup, "columnFilterApply")->click();
    // The label was ticked in Bulgarian, but the name "sent" is stored, so the filter goes on
    // matching after a change of language. With the client filter it leaves inv-1 alone.
    EXPECT_EQ(settings.filters().value().value(u"status"_s), (QSet<QString>{u"sent"_s}));
    EXPECT_TRUE(testing::waitUntil([&] { return page->tableRows().size() == 1; })) << "Beta Cargo's sent invoice";
}

// Filters that leave no row say so in the table, under the header that changes them, in the
// screen's language; the text goes once a row is back.
TEST_F(InvoicingScreenTest, FiltersThatLeaveNoRowSaySoInTheTable)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.filters().loaded(); }));
    struct Case {
        Language language;
        QString text;
    };
    const Case cases[] = {
        {Language::english, u"No invoices match the current filters"_s},
        {Language::bulgarian, u"Няма фактури, отговарящи на филтрите"_s},
    };
    for (const Case& c : cases) {
        // The settings belong to the fixture and outlive the window, so the filters of the first
        // language must go before the second begins.
        settings.filters().clearAll();
        auto window = testing::makeWindow(QSize(1200, 640), c.language);
        auto page = shownScreen(window.get());
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact() && !page->tableRows().isEmpty(); }));
        auto* table = child<QTableView>(page.get(), "invoiceTable");
        auto* text = child<QLabel>(page.get(), "invoiceTableNoMatch");
        EXPECT_FALSE(text->isVisible()) << "rows are shown";

        // Beta Cargo has nothing paid.
        settings.filters().setColumnFilter(u"clientName"_s, {u"Beta Cargo"_s});
        // The two filters apply together: inv-1 is sent and inv-4 overdue, so nothing of Beta
        // Cargo is paid, although each filter alone leaves rows.
        settings.filters().setColumnFilter(u"status"_s, {u"paid"_s});
        ASSERT_TRUE(testing::waitUntil([&] { return page->tableRows().isEmpty() && text->isVisible(); }));
        EXPECT_EQ(text->text(), c.text);
        EXPECT_TRUE(table->isVisible()) << "the header stays to change the filters";
        EXPECT_TRUE(child<QWidget>(page.get(), "invoiceFilterBanner")->isVisible());

        // Only one of the two filters goes, yet Beta Cargo's rows are back and the text has to
        // disappear by itself.
        settings.filters().removeColumnFilter(u"status"_s);
        EXPECT_TRUE(testing::waitUntil([&] { return !page->tableRows().isEmpty() && !text->isVisible(); }));
    }
}

TEST(InvoiceColumnFilterPreload, RunsOncePerScreenUnlessItCouldNotStart)
{
    struct Case {
        const char* name;
        bool startedBefore;
        bool allLoaded;
        bool hasAction;
        bool starts;
        int expectedRuns;
        bool startedAfter;
    };
    // The action tells whether it could start. Only then is the state marked, so a refused start
    // is tried at the next opening, while one that ran is not repeated on this screen.
    const Case cases[] = {
        {"first opening", false, false, true, true, 1, true},
        {"already started", true, false, true, true, 0, true},
        {"everything loaded", false, true, true, true, 0, false},
        {"no action", false, false, false, true, 0, false},
        {"could not start: tried again later", false, false, true, false, 1, false},
    };
    for (const Case& c : cases) {
        InvoiceColumnFilterState state;
        state.preloadStarted = c.startedBefore;
        int runs = 0;
        std::function<bool()> action;
        // Otherwise the function stays empty; the code under test must look at that before calling
        // it.
        if (c.hasAction)
            action = [&] { ++runs; return c.starts; };
        preloadAllInvoicesForFilter(state, c.allLoaded, action);
        EXPECT_EQ(runs, c.expectedRuns) << c.name;
        EXPECT_EQ(state.preloadStarted, c.startedAfter) << c.name;
    }
}

TEST_F(InvoicingScreenTest, TheSortDialogStoresTheChosenDirection)
{
    realSortDialog = true;
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640), Language::bulgarian);
    auto page = shownScreen(window.get());
    auto* menu = child<QMenu>(page.get(), "invoiceSortMenu");
    // Chooses an entry of the Sort menu and waits for the dialog on screen. Earlier ones may still
    // be waiting to be deleted, so the last visible one is taken.
    const auto dialogFor = [&](const char* entry) -> QDialog* {
        menu->findChild<QAction*>(QString::fromLatin1(entry))->trigger();
        return testing::eventuallyLastChild<QDialog>(page.get(), "invoiceSortDirectionDialog",
            [](QDialog* d) { return d->isVisible(); });
    };
    struct Case {
        const char* entry;
        const char* title;
        const char* press; // none: closed without a choice
        TableSort stored;
    };
    // The third case closes the dialog without a choice, and so expects the sort of the second one
    // to be still there.
    const Case cases[] = {
        {"sortBy_dueDate", "Сортирай Краен срок", "sortOldestFirst", {u"dueDate"_s, true}},
        {"sortBy_updatedAt", "Сортирай Променено", "sortNewestFirst", {u"updatedAt"_s, false}},
        {"sortBy_issueDate", "Сортирай Дата на издаване", nullptr, {u"updatedAt"_s, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QDialog* dialog = dialogFor(c.entry);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(child<QLabel>(dialog, "invoiceSortDirectionTitle")->text(), QString::fromUtf8(c.title));
        if (c.press)
            child<QPushButton>(dialog, c.press)->click();
        else
            dialog->reject();
        ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().value() == c.stored; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The button names the sort that is stored, not the column asked about last.
    EXPECT_EQ(child<QToolButton>(page.get(), "invoiceSortButton")->text(), u"Променено"_s);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QDialog* dialog = dialogFor("sortBy_createdAt");
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-sort-dialog-"_s + suffix + u".png"_s)));
        // Dismissed without a choice, so taking the pictures does not change the stored sort.
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

// The compact list's filter sheet: status, date and sort chips narrow and order the cards, the
// Filter button and the chips follow, Clear Filters puts everything back.
TEST_F(InvoicingScreenTest, TheFilterSheetNarrowsTheCompactListAndClearFiltersUndoesIt)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(420, 760));
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
    auto* button = child<InvoiceFilterButton>(page.get(), "invoiceFilterButton");
    EXPECT_EQ(button->text(), u"Filter"_s);
    EXPECT_FALSE(button->isActive());
    // The number of cards before any filter; clearing must bring back exactly as many.
    const qsizetype everything = page->cardRows().size();
    button->click();
    // The sheet belongs to the window and not to the page, as it covers both.
    auto* sheet = testing::eventuallyLastChild<InvoiceFilterSheet>(window.get(), "invoiceFilterSheet",
        [](InvoiceFilterSheet* s) { return s->isVisible(); });
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QPushButton*>(u"invoiceFilterClear"_s), nullptr) << "nothing to clear yet";

    const auto press = [&](const char* name) {
        // The sheet may make its chips again after a press, so the last one that is not hidden is
        // the current one. An ASSERT in here leaves only this lambda; the test itself goes on.
        auto* chip = testing::eventuallyLastChild<QPushButton>(sheet, name, [](QPushButton* b) { return !b->isHidden(); });
        ASSERT_NE(chip, nullptr) << name;
        chip->click();
        QCoreApplication::processEvents();
    };
    struct Step {
        const char* chip;
        std::function<bool(const Invoice&)> keeps;
        bool active;
    };
    // A chosen sort counts as active too, although it removes no card. The button's word and the
    // chips above the list therefore follow the sort as well as the status.
    const Step steps[] = {
        {"statusChip_paid", [](const Invoice& row) { return row.status == InvoiceStatus::paid; }, true},
        {"statusChip_all", [](const Invoice&) { return true; }, false},
        {"sortChip_issueDate", [](const Invoice&) { return true; }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.chip);
        press(step.chip);
        EXPECT_EQ(page->compactFilters().active(), step.active);
        EXPECT_EQ(button->text(), step.active ? u"Filters"_s : u"Filter"_s);
        for (const Invoice& row : page->cardRows())
            EXPECT_TRUE(step.keeps(row)) << row.id.value_or(QString()).toStdString();
        EXPECT_EQ(page->findChild<InvoiceFilterChips*>() != nullptr, step.active);
    }
    EXPECT_EQ(page->compactFilters().sortField, InvoiceMobileSortField::issueDate);
    // Neighbours are compared with ≥, so equal dates would be in order too. The notes have issue
    // dates of their own and take part.
    for (qsizetype i = 1; i < page->cardRows().size(); ++i)
        EXPECT_GE(page->cardRows()[i - 1].issueDate, page->cardRows()[i].issueDate) << "newest issue date first";
    press("statusChip_paid");
    // Each picture opens the sheet anew: it reads its texts and colours when it is made.
    enclosingSheet(sheet)->done(QVariant());
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // One pixel wider and back, without leaving the compact width.
        page->resize(421, 760); // the compact form is made anew in the new language
        page->resize(420, 760);
        // Looked up again, because the button of the form before is gone once the form was made
        // anew.
        button = child<InvoiceFilterButton>(page.get(), "invoiceFilterButton");
        button->click();
        InvoiceFilterSheet* shown = testing::eventuallyLastChild<InvoiceFilterSheet>(window.get(), "invoiceFilterSheet",
            [](InvoiceFilterSheet* s) { return s->isVisible(); });
        ASSERT_NE(shown, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-filter-sheet-"_s + suffix + u".png"_s)));
        enclosingSheet(shown)->done(QVariant());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    button = child<InvoiceFilterButton>(page.get(), "invoiceFilterButton");
    button->click();
    sheet = testing::eventuallyLastChild<InvoiceFilterSheet>(window.get(), "invoiceFilterSheet",
        [](InvoiceFilterSheet* s) { return s->isVisible(); });
    ASSERT_NE(sheet, nullptr);
    // At this point both a status and a sort are set, and one press has to undo the two.
    press("invoiceFilterClear");
    EXPECT_FALSE(page->compactFilters().active());
    EXPECT_EQ(page->cardRows().size(), everything);
    EXPECT_EQ(button->text(), u"Filter"_s);
    ASSERT_TRUE(testing::waitUntil([&] {
        auto* clear = sheet->findChild<QPushButton*>(u"invoiceFilterClear"_s);
        return !clear || clear->isHidden();
    }));
    // Closed as a user leaves it, so that the list's wait for the sheet ends before the page goes.
    if (sheet->isVisible())
        enclosingSheet(sheet)->done(QVariant());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The selection bar: the count and the duplicate label follow the selection, an action without a
// handler is disabled, while select-all loads only Clear Selection works, and Clear empties it.
TEST_F(InvoicingScreenTest, TheSelectionBarFollowsTheSelectionAndItsBusyState)
{
    // Hides the fixture's list of the same name: this one takes what the bulk actions report, and
    // row actions still go to the other.
    QStringList ran;
    // Three of the actions have a handler. The others are expected to be there but disabled, so a
    // user can see that they exist.
    bulkActions = {InvoiceBulkAction::updateStatus, InvoiceBulkAction::duplicate, InvoiceBulkAction::remove};
    bulkRan = [&](const QString& what) { ran.append(what); };
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    auto* bar = child<InvoiceSelectionBar>(page.get(), "invoiceSelectionBarPanel");
    EXPECT_FALSE(bar->isVisible());

    struct Case {
        const char* what;
        QSet<QString> selection;
        bool busy;
        const char* count;
        const char* duplicate;
    };
    // One and two rows give the singular and the plural of the duplicate button. The third case
    // keeps the two rows and only raises the busy flag, so what differs is due to the flag.
    const Case cases[] = {
        {"one", {u"inv-1"_s}, false, "1 selected", "Duplicate Invoice"},
        {"two", {u"inv-1"_s, u"inv-2"_s}, false, "2 selected", "Duplicate Invoices"},
        {"select-all loading", {u"inv-1"_s, u"inv-2"_s}, true, "2 selected - Loading...", "Duplicate Invoices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selection.setSelection(c.selection);
        selection.setSelectAllInProgress(c.busy);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(child<QLabel>(bar, "invoiceSelectionBar")->text(), QString::fromLatin1(c.count));
        EXPECT_EQ(child<QPushButton>(bar, "selectionDuplicate")->text(), QString::fromLatin1(c.duplicate));
        for (const char* handled : {"selectionDuplicate", "selectionDelete"})
            EXPECT_EQ(child<QWidget>(bar, handled)->isEnabled(), !c.busy) << handled;
        EXPECT_EQ(child<QWidget>(bar, "selectionUpdateStatus")->isEnabled(), !c.busy);
        for (const char* unhandled : {"selectionAttachFiles", "selectionExportPdf", "selectionExportExcel", "selectionEmail"})
            EXPECT_FALSE(child<QWidget>(bar, unhandled)->isEnabled()) << unhandled;
        // Clearing has to work while select-all still loads, as it is the way to stop it.
        EXPECT_TRUE(child<QWidget>(bar, "selectionClear")->isEnabled());
    }
    selection.setSelectAllInProgress(false);
    child<QPushButton>(bar, "selectionDuplicate")->click();
    // An entry of the status menu reports the status itself, which the fixture writes as
    // status:paid.
    child<QMenu>(bar, "selectionStatusMenu")->findChild<QAction*>(u"selectionStatus_paid"_s)->trigger();
    child<QPushButton>(bar, "selectionDelete")->click();
    EXPECT_EQ(ran, (QStringList{u"duplicate"_s, u"status:paid"_s, u"delete"_s}));
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        page->resize(420, 640); // through the compact form: the wide one is made anew in the new language
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
        page->resize(1200, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        testing::expectButtonsWhole(child<QWidget>(page.get(), "invoiceSelectionBarPanel"));
        EXPECT_TRUE(page->findChild<QWidget*>(u"selectionMore"_s)->isHidden()) << "room for every action";
        {
            // The status menu and Delete are drawn as buttons like the actions beside them: the same
            // height, and the status menu the same edge, where a flat one shows only the bar's ground.
            auto* status = child<QWidget>(page.get(), "selectionUpdateStatus");
            auto* duplicate = child<QWidget>(page.get(), "selectionDuplicate");
            // The colour at the left edge, halfway up. Two buttons with the same frame have the
            // same colour there.
            const auto edge = [](QWidget* w) { return w->grab().toImage().pixelColor(0, w->height() / 2).name(); };
            for (const char* name : {"selectionUpdateStatus", "selectionDelete"})
                EXPECT_EQ(child<QWidget>(page.get(), name)->height(), duplicate->height()) << name << suffix.toStdString();
            EXPECT_EQ(edge(status), edge(duplicate)) << suffix.toStdString();
        }
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-selection-bar-"_s + suffix + u".png"_s)));
        // At the narrowest wide form, in a short window, the bar still shows each action whole.
        page->resize(600, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        {
            SCOPED_TRACE(suffix.toStdString());
            // Looked up anew and hiding the outer `bar`, whose form was replaced by the resizing
            // above.
            auto* bar = child<QWidget>(page.get(), "invoiceSelectionBarPanel");
            testing::expectButtonsWhole(bar);
            // An action that has no room is in the More menu, which then shows.
            auto* more = child<QToolButton>(bar, "selectionMore");
            for (const char* name : {"selectionUpdateStatus", "selectionAttachFiles", "selectionDuplicate", "selectionExportPdf",
                     "selectionExportExcel", "selectionEmail", "selectionDelete"}) {
                const bool inMenu = more->menu()->findChild<QAction*>(u"selectionMore_"_s + QLatin1String(name)) != nullptr;
                // Visible and in the menu must differ: each action is in exactly one of the two
                // places, neither lost nor offered twice.
                EXPECT_NE(child<QWidget>(bar, name)->isVisible(), inMenu) << name;
                if (inMenu) {
                    EXPECT_TRUE(more->isVisible());
                }
            }
        }
        // Whether Delete had to move depends on the width of the texts in this language, so the
        // menu's entry is tried only when there is one.
        if (auto* entry = page->findChild<QAction*>(u"selectionMore_selectionDelete"_s)) {
            const qsizetype before = ran.size();
            entry->trigger();
            EXPECT_EQ(ran.mid(before), QStringList{u"delete"_s}) << "the menu's Delete deletes";
        }
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-selection-bar-600-"_s + suffix + u".png"_s)));
    });
    child<QToolButton>(page.get(), "selectionClear")->click();
    EXPECT_TRUE(selection.ids().isEmpty());
    // The bar is fetched once more, since the pictures replaced the form several times.
    EXPECT_FALSE(child<InvoiceSelectionBar>(page.get(), "invoiceSelectionBarPanel")->isVisible());
}

// The Add menu offers the screen's entries in both forms and in both languages; a choice reaches
// the screen once the menu closed, Ctrl+N opens the menu, and without a handler there is no menu.
TEST_F(InvoicingScreenTest, TheAddMenuOffersItsEntriesAndTellsTheChoiceOnceClosed)
{
    {
        auto window = testing::makeWindow(QSize(1200, 640));
        auto page = shownScreen(window.get());
        // Without a handler there is no button at all, rather than one with an empty menu.
        // `addDocument` is set only after this block.
        EXPECT_EQ(page->findChild<QToolButton*>(u"invoiceAddButton"_s), nullptr);
    }
    QList<NewFinanceDocumentAction> chosen;
    addDocument = [&](NewFinanceDocumentAction action) { chosen.append(action); };
    addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note};
    const struct {
        Language language;
        QSize size;
        QStringList labels;
    } cases[] = {
        {Language::english, QSize(1200, 640), {u"Add"_s, u"Invoice"_s, u"Note"_s}},
        {Language::bulgarian, QSize(1200, 640), {u"Добави"_s, u"Фактура"_s, u"Бележка"_s}},
        {Language::english, QSize(500, 640), {u"Add"_s, u"Invoice"_s, u"Note"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels.join(u' ').toStdString() + " at " + std::to_string(c.size.width()));
        auto window = testing::makeWindow(c.size, c.language);
        auto page = shownScreen(window.get());
        ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QToolButton*>(u"invoiceAddButton"_s) != nullptr; }));
        auto* button = page->findChild<QToolButton*>(u"invoiceAddButton"_s);
        EXPECT_EQ(button->text(), c.labels[0]);
        EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup) << "a press opens the menu";
        QStringList entries;
        for (QAction* action : button->menu()->actions())
            entries.append(action->text());
        // The first label is the button's own; the rest must be the menu's entries, in this order
        // and without any more.
        EXPECT_EQ(entries, c.labels.mid(1)) << "only what the screen can open";
    }

    chosen.clear();
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    auto* menu = child<QMenu>(page.get(), "invoiceAddMenu");
    // A change of language reaches the button and its entries.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(child<QToolButton>(page.get(), "invoiceAddButton")->text(), u"Добави"_s);
    EXPECT_EQ(menu->findChild<QAction*>(u"addMenu_note"_s)->text(), u"Бележка"_s);
    AppStrings::setScope(window.get(), Language::english);
    EXPECT_EQ(child<QToolButton>(page.get(), "invoiceAddButton")->text(), u"Add"_s);
    menu->findChild<QAction*>(u"addMenu_note"_s)->trigger();
    // The choice is handed on only when the event loop runs again, after the menu has closed, so
    // whatever it opens does not start inside the popup.
    EXPECT_TRUE(chosen.isEmpty()) << "not from inside the popup";
    ASSERT_TRUE(testing::waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, (QList<NewFinanceDocumentAction>{NewFinanceDocumentAction::note}));

    auto* wide = child<QWidget>(page.get(), "invoicingWide");
    wide->activateWindow();
    // The shortcut needs the active window and the focus within the wide form.
    wide->setFocus();
    bool shown = false;
    // Queued before the key press, because the menu runs a loop of its own and the press does not
    // return until it closes. The timer fires inside that loop, looks at the menu and closes it.
    QTimer::singleShot(0, menu, [&] {
        // The menu's own loop runs now: it is open, and closing it dismisses it without a choice.
        shown = menu->isVisible();
        menu->close();
    });
    QTest::keyClick(wide, Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(shown) << "Ctrl+N opens the menu";
    QCoreApplication::processEvents();
    // The one choice is the note from before; opening the menu by key and dismissing it adds
    // nothing.
    EXPECT_EQ(chosen.size(), 1) << "dismissing the menu tells nothing";
}

// Where the status menu opens and how the cell scales: a cell near the right edge opens it to its
// left; zoom scales the dot and the arrow.
TEST(InvoiceStatusMenu, OpensInsideTheWindowAndScalesWithZoom)
{
    // The numbers show a menu 180 px wide that must end 20 px before the window's edge. From 1000
    // it ends at 1180, just allowed in 1200; from 1001 it would pass that, so it opens 180 px to
    // the left, at 821.
    const struct {
        QPoint cell;
        int windowWidth;
        QPoint expected;
    } cases[] = {
        {{100, 300}, 1200, {100, 300}},
        {{1000, 300}, 1200, {1000, 300}}, // ends exactly 20 px inside
        {{1001, 300}, 1200, {821, 300}},
        {{1150, 40}, 1200, {970, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(invoiceStatusMenuPosition(c.cell, c.windowWidth), c.expected) << c.cell.x();
    // The dot is 12 px and the arrow 16 px at zoom 1, and both grow with it: at 1.5 they are 18
    // and 24.
    EXPECT_EQ(invoiceStatusCellMetrics(1).dot, 12);
    EXPECT_EQ(invoiceStatusCellMetrics(1).arrow, 16);
    EXPECT_EQ(invoiceStatusCellMetrics(1.5).dot, 18);
    EXPECT_EQ(invoiceStatusCellMetrics(1.5).arrow, 24);
    EXPECT_EQ(invoiceStatusCellMetrics(1.5).labelPixelSize, 14);
}

// A menu that was closed may still be among the page's children, so being visible is what counts.
// Null means that none is open.
QMenu* visibleStatusMenu(QWidget* page)
{
    for (QMenu* menu : page->findChildren<QMenu*>(u"invoiceStatusMenu"_s))
        if (menu->isVisible())
            return menu;
    return nullptr;
}

// A click on any row's status cell opens the six statuses; only another status than the row's is
// handed on, once the menu closed.
TEST_F(InvoicingScreenTest, TheStatusCellOpensTheStatusMenuForEveryRowKind)
{
    QStringList changes;
    changeStatus = [&](const Invoice& row, InvoiceStatus status) {
        // Row and new status in one entry, for example inv-1>paid, so the list shows which row was
        // changed as well.
        changes.append(row.id.value_or(QString()) + u'>' + enumName(status));
    };
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    // Looked up by id and checked before use, as the place of the column is not fixed here.
    int statusColumn = -1;
    for (int c = 0; c < page->tableModel()->columnCount(); ++c)
        if (page->tableModel()->columnId(c) == u"status")
            statusColumn = c;
    ASSERT_GE(statusColumn, 0);
    const QPixmap dot = page->tableModel()->index(0, statusColumn).data(Qt::DecorationRole).value<QPixmap>();
    EXPECT_EQ(dot.size(), QSize(12, 12)) << "the status dot at zoom 1";

    // Opens the menu on the row's status cell, notes the entries and then triggers one, or none
    // when `status` is null. A menu that did not open gives "no menu", which shows up in the
    // comparison.
    const auto pick = [&](const QString& id, const char* status) {
        table->clicked(table->model()->index(rowOf(*page, id), statusColumn));
        QMenu* menu = visibleStatusMenu(page.get());
        if (!menu)
            return QStringList{u"no menu"_s};
        QStringList names;
        for (QAction* action : menu->actions())
            names.append(action->objectName());
        if (status)
            menu->findChild<QAction*>(u"statusMenu_"_s + QString::fromLatin1(status))->trigger();
        menu->close();
        // The change is handed on after the menu closed, so the waiting events have to run before
        // `changes` is looked at.
        QCoreApplication::processEvents();
        return names;
    };
    // inv-1 is sent already, so choosing "sent" lists the six entries but must not report a
    // change.
    EXPECT_EQ(pick(u"inv-1"_s, "sent"), (QStringList{u"statusMenu_draft"_s, u"statusMenu_sent"_s, u"statusMenu_received"_s,
                                            u"statusMenu_paid"_s, u"statusMenu_overdue"_s, u"statusMenu_cancelled"_s}));
    EXPECT_TRUE(changes.isEmpty()) << "the row's own status changes nothing";
    pick(u"inv-1"_s, nullptr);
    EXPECT_TRUE(changes.isEmpty()) << "closed without a choice";
    EXPECT_TRUE(ran.isEmpty()) << "the status cell does not open the row";
    pick(u"inv-1"_s, "paid");
    pick(u"credit-note:c1"_s, "cancelled");
    pick(u"debit-note:d1"_s, "paid");
    // The notes are changed through the same menu and keep their prefixed ids, by which a handler
    // can tell the kinds apart.
    EXPECT_EQ(changes, (QStringList{u"inv-1>paid"_s, u"credit-note:c1>cancelled"_s, u"debit-note:d1>paid"_s}));

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        table->clicked(table->model()->index(rowOf(*page, u"inv-2"_s), statusColumn));
        QMenu* menu = visibleStatusMenu(page.get());
        ASSERT_NE(menu, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(menu->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-status-menu-"_s + suffix + u".png"_s)));
        menu->close();
        QCoreApplication::processEvents();
    });
}

// The action dialog of an invoice that links work orders lists them; a tap closes it and goes to
// the work order. An invoice without links has no such section.
TEST_F(InvoicingScreenTest, TheInvoiceActionDialogListsItsLinkedWorkOrders)
{
    QStringList opened;
    // Answers at once with no notes. A loader has to be there, as the action dialog is offered
    // only with one.
    loadRelatedNotes = [](Invoice) -> QCoro::Task<RelatedNotes> { co_return RelatedNotes{}; };
    loadLinkedWorkOrders = [](Invoice invoice) -> QCoro::Task<QList<Trip>> {
        EXPECT_EQ(invoice.id, u"inv-0"_s);
        Trip trip;
        trip.id = u"trip-1"_s;
        // Markup in the number again, which the tile has to show as typed.
        trip.tripNumber = u"WO-<b>7</b>"_s;
        // The tile's route is made from the stops: loading in Sofia and unloading in Plovdiv give
        // "Sofia → Plovdiv".
        trip.activities = {testing::tripStop(TripActivityType::loading, u"Sofia"_s),
            testing::tripStop(TripActivityType::unloading, u"Plovdiv"_s)};
        co_return QList<Trip>{trip};
    };
    openWorkOrder = [&](QString id) { opened.append(id); };
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    const auto openDialog = [&] {
        table->clicked(table->model()->index(rowOf(*page, u"inv-0"_s), 2));
        // The last visible dialog is the one just opened; closed ones may still be waiting to be
        // deleted.
        InvoiceActionDialog* shown = nullptr;
        for (InvoiceActionDialog* candidate : page->findChildren<InvoiceActionDialog*>())
            if (candidate->isVisible())
                shown = candidate;
        return shown;
    };
    InvoiceActionDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->linkedWorkOrders(), nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog->linkedWorkOrders()->isLoading(); }));
    EXPECT_TRUE(shownTexts(dialog).contains(u"Work Orders"_s));
    const QStringList tile = shownTexts(dialog->linkedWorkOrders());
    EXPECT_EQ(tile, (QStringList{u"WO-<b>7</b>"_s, u"Sofia → Plovdiv"_s}));
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    auto* linked = child<QPushButton>(dialog->linkedWorkOrders(), "linkedWorkOrder");
    // Remembered before the click, in screen coordinates, because the click closes the dialog.
    const QPoint linkedAt = linked->mapToGlobal(linked->rect().center());
    testing::click(linked);
    EXPECT_EQ(opened, QStringList{u"trip-1"_s});
    EXPECT_FALSE(dialog->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A double click on the row: the first click opens the dialog, whose work order then lies
    // under the pointer. The second click chooses nothing; a click after the double-click time does.
    QCursor::setPos(linkedAt);
    InvoiceActionDialog* doubled = openDialog();
    ASSERT_NE(doubled, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return !doubled->linkedWorkOrders()->isLoading(); }));
    linked = child<QPushButton>(doubled->linkedWorkOrders(), "linkedWorkOrder");
    // The double-click case below means something only if the work order lies under the pointer
    // again, so the place is checked first.
    ASSERT_EQ(linked->mapToGlobal(linked->rect().center()), linkedAt) << "the dialog opens where it opened before";
    const auto clickThroughTheWindow = [&] {
        // Sent to the window and not to the button, so it reaches whatever widget lies at that
        // point, as a real second click would.
        QTest::mouseClick(doubled->windowHandle(), Qt::LeftButton, Qt::NoModifier, doubled->mapFromGlobal(linkedAt));
        QCoreApplication::processEvents();
    };
    // Right after the opening, within the double-click time: the dialog must stay and no work
    // order may open.
    clickThroughTheWindow();
    EXPECT_EQ(opened, QStringList{u"trip-1"_s});
    EXPECT_TRUE(doubled->isVisible());
    // Past the double-click interval: the next click is one of its own.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    clickThroughTheWindow();
    // The second entry comes from the click after the wait, so the button is not blocked for
    // longer than the double-click time.
    EXPECT_EQ(opened, (QStringList{u"trip-1"_s, u"trip-1"_s}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        InvoiceActionDialog* shown = openDialog();
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(testing::waitUntil([&] {
            return !shown->linkedWorkOrders()->isLoading() && shown->relatedNotes()->state() != RelatedNotesPanel::State::loading;
        }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shown->grab().save(
            QDir(testing::screenshotDir()).filePath(u"invoice-action-dialog-work-orders-"_s + suffix + u".png"_s)));
        shown->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

// Knows a single invoice, number 0000000040, and answers any other number with a default result,
// which the banner shows as not found. Each question is noted, so a test can tell how often a
// dialog looked something up.
class FixedLookup final : public OriginalInvoiceLookup {
public:
    QCoro::Task<InvoiceNumberLookup> findByNumber(QString number) override
    {
        asked.append(number);
        if (number != u"0000000040"_s)
            co_return InvoiceNumberLookup{};
        Invoice invoice;
        invoice.invoiceNumber = number;
        co_return InvoiceNumberLookup{InvoiceNumberLookup::Outcome::found, invoice};
    }
    QStringList asked;
};

// A stored note's action dialog: its title, the original-invoice banner looked up once, and the
// tiles, each closing the dialog before it runs; a note without a PDF opens its editor instead.
TEST(NoteActionDialog, ShowsTheBannerAndRunsEachTileAfterClosing)
{
    FixedLookup lookup;
    QStringList ran;
    // Builds what a dialog is given. The actions write into `ran` and the lookup is borrowed, so
    // both must outlive the dialogs made with it.
    const auto seamsFor = [&](const std::optional<QString>& original) {
        NoteActionDialogSeams seams;
        seams.lookup = &lookup;
        seams.originalInvoiceNumber = original;
        seams.paymentType = PaymentType::credit;
        seams.viewPdf = [&] { ran.append(u"pdf"_s); };
        seams.edit = [&] { ran.append(u"edit"_s); };
        seams.email = [&] { ran.append(u"email"_s); };
        return seams;
    };
    Invoice credit;
    credit.id = u"credit-note:c1"_s;
    credit.invoiceNumber = u"CN-1"_s;
    Invoice debit;
    debit.id = u"debit-note:d1"_s;
    debit.invoiceNumber = u"DN-1"_s;
    debit.fileUrl = u"storage://invoice_files/c/debit_notes/DN_1.pdf"_s;

    auto window = testing::makeWindow(QSize(900, 640));
    window->show();
    // The credit note has no file yet, so no dialog is made: null comes back, the editor action
    // has already run, and no lookup was started.
    EXPECT_EQ(showNoteActionDialog(window.get(), credit, seamsFor(u"0000000040"_s)), nullptr);
    EXPECT_EQ(ran, QStringList{u"edit"_s}) << "no stored PDF: straight to the editor";

    // From here on the same note has a file and gets the dialog.
    credit.fileUrl = u"storage://invoice_files/c/credit_notes/CN_1.pdf"_s;
    const struct {
        const char* tile;
        const char* ran;
    } tiles[] = {{"noteActionViewPdf", "pdf"}, {"noteActionEdit", "edit"}, {"noteActionEmail", "email"}};
    // A new dialog for each tile, since the first press closes it.
    for (const auto& t : tiles) {
        ran.clear();
        NoteActionDialog* dialog = showNoteActionDialog(window.get(), credit, seamsFor(u"0000000040"_s));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->width(), 420);
        EXPECT_TRUE(shownTexts(dialog).contains(u"Credit Note #CN-1"_s));
        ASSERT_NE(dialog->banner(), nullptr);
        // The lookup is asynchronous, so the banner's state is read only once it is no longer
        // loading.
        ASSERT_TRUE(testing::waitUntil([&] { return dialog->banner()->content().state != OriginalInvoiceBannerContent::State::loading; }));
        EXPECT_EQ(dialog->banner()->content().state, OriginalInvoiceBannerContent::State::linked);
        EXPECT_EQ(dialog->banner()->lookupsMade(), 1);
        testing::click(child<QPushButton>(dialog, t.tile));
        // Closed already when the click returns, and the tile's action has run by then.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(ran, QStringList{QString::fromLatin1(t.ran)});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Three dialogs, three questions: each looks its number up once, and the call without a dialog
    // asked nothing.
    EXPECT_EQ(lookup.asked, (QStringList{u"0000000040"_s, u"0000000040"_s, u"0000000040"_s}));

    NoteActionDialog* dialog = showNoteActionDialog(window.get(), debit, seamsFor(u"9999"_s));
    ASSERT_NE(dialog, nullptr);
    QStringList texts = shownTexts(dialog);
    // The tiles' captions belong to buttons, which `shownTexts` leaves out, so they are added
    // here.
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        texts.append(button->text());
    for (const char* text : {"Debit Note #DN-1", "Choose an action:", "View PDF", "Edit Debit Note Details", "Email Debit Note"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->banner()->content().state != OriginalInvoiceBannerContent::State::loading; }));
    EXPECT_EQ(dialog->banner()->content().state, OriginalInvoiceBannerContent::State::notFound);
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Pictures: linked, and a number that finds nothing.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        for (const bool found : {true, false}) {
            NoteActionDialog* shown = showNoteActionDialog(window.get(), found ? credit : debit,
                seamsFor(found ? u"0000000040"_s : u"9999"_s));
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(testing::waitUntil([&] { return shown->banner()->content().state != OriginalInvoiceBannerContent::State::loading; }));
            QCoreApplication::processEvents();
            auto* text = child<QLabel>(shown->banner(), "originalInvoiceLinkText");
            // The text may take several lines at this width; the label must be at least as high as
            // its wrapped text needs.
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the banner's lines are not cut: " << suffix.toStdString();
            EXPECT_TRUE(shown->grab().save(QDir(testing::screenshotDir()).filePath(
                (found ? u"note-action-dialog-"_s : u"note-action-dialog-not-found-"_s) + suffix + u".png"_s)));
            shown->reject();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    });
}

// The linked work orders of an invoice: none linked or none left tell so; one opens at once;
// several ask through the chooser (its tiles: number and customer), and closing it opens none.
TEST(LinkedWorkOrders, OneOpensAtOnceSeveralAskAndNoneTellsSo)
{
    const auto tripOf = [](const QString& id, const QString& number, const QString& customer) {
        Trip trip;
        trip.id = id;
        trip.tripNumber = number;
        trip.customerName = customer;
        return trip;
    };
    // The second work order has no customer, so the chooser must show one line for it instead of
    // an empty second one.
    QHash<QString, Trip> stored{{u"t1"_s, tripOf(u"t1"_s, u"WO-1"_s, u"Acme <i>"_s)}, {u"t2"_s, tripOf(u"t2"_s, u"WO-2"_s, QString())}};
    QStringList reads;
    LinkedWorkOrderNavigation navigation;
    navigation.read = [&](QString id) -> QCoro::Task<std::optional<Trip>> {
        // Counted among the reads before it can fail. An id that is not stored gives no trip, and
        // "broken" throws, so the two ways of not finding a work order can be told apart.
        reads.append(id);
        if (id == u"broken")
            throw std::runtime_error("timeout");
        co_return stored.contains(id) ? std::optional(stored.value(id)) : std::nullopt;
    };
    QStringList went;
    navigation.goToWorkOrder = [&](QString id) { went.append(id); };
    QList<QStringList> asked;
    std::optional<QString> answer;
    // Notes the numbers it was offered and gives the prepared answer; an empty one means the
    // chooser was closed.
    navigation.choose = [&](QList<Trip> trips) -> QCoro::Task<std::optional<QString>> {
        QStringList numbers;
        for (const Trip& t : trips)
            numbers.append(t.tripNumber);
        asked.append(numbers);
        co_return answer;
    };
    QStringList messages;
    FinanceRowActionSurface surface;
    surface.showMessage = [&](QString text, FinanceRowActionSurface::Tone) { messages.append(text); };
    const QString none = u"No linked work orders were found for this invoice."_s;

    // Links can come from the invoice itself and from its lines. Both lists are filled here, as
    // the two have to be taken together.
    const auto invoiceWith = [](QList<QString> ids, QList<QString> lineIds = {}) {
        Invoice invoice;
        invoice.id = u"inv"_s;
        invoice.tripIds = ids;
        for (const QString& id : lineIds) {
            InvoiceLineItem line;
            line.tripId = id;
            invoice.items.append(line);
        }
        return invoice;
    };
    const struct {
        const char* what;
        Invoice invoice;
        std::optional<QString> answer;
        // Where the navigation went, what the chooser was offered and what the user was told; each
        // case leaves the unused ones empty, so an extra question or message fails it.
        QStringList went;
        QList<QStringList> asked;
        QStringList messages;
    } cases[] = {
        {"no links", invoiceWith({}), {}, {}, {}, {none}},
        {"links that are gone", invoiceWith({u"gone"_s, u"broken"_s}), {}, {}, {}, {none}},
        {"one left", invoiceWith({u"gone"_s}, {u"t2"_s}), {}, {u"t2"_s}, {}, {}},
        {"several, one chosen", invoiceWith({u"t1"_s}, {u"t2"_s}), u"t2"_s, {u"t2"_s}, {{u"WO-1"_s, u"WO-2"_s}}, {}},
        {"several, closed", invoiceWith({u"t1"_s, u"t2"_s}), std::nullopt, {}, {{u"WO-1"_s, u"WO-2"_s}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        went.clear();
        asked.clear();
        messages.clear();
        answer = c.answer;
        // The coroutine is run to its end, so the three lists are complete when they are compared.
        testing::runTask(openLinkedWorkOrders(surface, nullptr, navigation, c.invoice));
        EXPECT_EQ(went, c.went);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(messages, c.messages);
    }

    // The chooser itself: a tile per work order, the customer only when there is one.
    auto window = testing::makeWindow(QSize(900, 640));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* dialog = new WorkOrderChooserDialog({stored.value(u"t1"_s), stored.value(u"t2"_s)}, window.get());
        dialog->show();
        const QList<QPushButton*> tiles = dialog->findChildren<QPushButton*>(u"workOrderChoice"_s);
        ASSERT_EQ(tiles.size(), 2);
        EXPECT_EQ(shownTexts(tiles[0]), (QStringList{u"WO-1"_s, u"Acme <i>"_s}));
        EXPECT_EQ(shownTexts(tiles[1]), QStringList{u"WO-2"_s});
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"work-order-chooser-"_s + suffix + u".png"_s)));
        // A press on a tile sets the chosen id, here the second work order's.
        tiles[1]->click();
        EXPECT_EQ(dialog->chosen(), u"t2"_s);
        delete dialog;
    });
}

// A duplicate reads the row's document again and opens a copy in its kind's editor; a row whose
// document is gone, or a failed read, is told and opens nothing.
TEST(DuplicateFinanceDocument, OpensACopyOfTheStoredDocumentOrTellsWhyNot)
{
    Invoice storedInvoice;
    storedInvoice.id = u"inv-9"_s;
    storedInvoice.invoiceNumber = u"0000000009"_s;
    InvoiceLineItem line;
    // The line has an id as well, because a copy must lose both: with the old line id it would
    // still point at the stored line.
    line.id = u"line-1"_s;
    line.description = u"Freight"_s;
    storedInvoice.items = {line};
    DebitNote storedDebit;
    storedDebit.id = u"d9"_s;
    storedDebit.debitNoteNumber = u"DN-9"_s;
    FinanceDocumentReaders read;
    // Reads by id and throws for "broken", so the failed read and the absent document take
    // different ways to the message.
    read.invoice = [&](QString id) -> QCoro::Task<std::optional<Invoice>> {
        if (id == u"broken")
            throw std::runtime_error("connection reset");
        co_return id == storedInvoice.id ? std::optional(storedInvoice) : std::nullopt;
    };
    // No credit note is ever found, which gives the cases of a document that is gone.
    read.creditNote = [](QString) -> QCoro::Task<std::optional<CreditNote>> { co_return std::nullopt; };
    read.debitNote = [&](QString id) -> QCoro::Task<std::optional<DebitNote>> {
        co_return id == u"d9" ? std::optional(storedDebit) : std::nullopt;
    };
    QStringList opened;
    FinanceDocumentEditors open;
    open.invoice = [&](Invoice copy) {
        // Writes number, id and the first line's id, with "new" for an id that is not set. A
        // proper copy gives invoice::new:new: no number and no ids.
        opened.append(u"invoice:"_s + copy.invoiceNumber + u':' + copy.id.value_or(u"new"_s) + u':' +
            copy.items.first().id.value_or(u"new"_s));
    };
    open.creditNote = [&](CreditNote copy) { opened.append(u"credit:"_s + copy.id.value_or(u"new"_s)); };
    open.debitNote = [&](DebitNote copy) { opened.append(u"debit:"_s + copy.id.value_or(u"new"_s)); };
    QStringList messages;
    // Goes up when the loading dialog is shown and down when its closing function runs, so 0 at
    // the end means it was closed exactly as often as it was opened.
    int busyOpen = 0;
    FinanceRowActionSurface surface;
    surface.language = Language::bulgarian;
    surface.showMessage = [&](QString text, FinanceRowActionSurface::Tone) { messages.append(text); };
    surface.showBusy = [&](QString text) {
        EXPECT_EQ(text, u"Зареждане"_s);
        ++busyOpen;
        // The screen gets a function that closes the dialog; it has to be called on failure too.
        return std::function<void()>([&] { --busyOpen; });
    };
    const auto row = [](const QString& id, const QString& number) {
        Invoice r;
        if (!id.isEmpty())
            r.id = id;
        r.invoiceNumber = number;
        return r;
    };
    const struct {
        const char* what;
        Invoice row;
        bool opens;
        QString opened;
        QString message;
    } cases[] = {
        {"an invoice", row(u"inv-9"_s, u"0000000009"_s), true, u"invoice::new:new"_s, {}},
        {"a debit note", row(u"debit-note:d9"_s, u"DN-9"_s), true, u"debit:new"_s, {}},
        {"a credit note that is gone", row(u"credit-note:c404"_s, u"CN-404"_s), false, {},
            u"Грешка при зареждане на фактурите: Фактура CN-404 не е намерена"_s},
        {"a note row without id", row(u"credit-note:"_s, u"CN-0"_s), false, {},
            u"Грешка при зареждане на фактурите: Фактура CN-0 не е намерена"_s},
        {"a failed read", row(u"broken"_s, u"0000000001"_s), false, {},
            u"Грешка при зареждане на фактурите: connection reset"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        messages.clear();
        // The result tells whether an editor was opened. It must agree with the list of opened
        // copies and with the message, of which just one is there.
        EXPECT_EQ(testing::runTask(duplicateFinanceDocument(surface, read, open, c.row)), c.opens);
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(busyOpen, 0) << "the loading dialog is closed in every case";
    }
}

// The progress card sits over both forms, top left, with its texts as plain text; none removes it,
// and a form made anew at the 600 px switch keeps it on top.
TEST_F(InvoicingScreenTest, TheProgressCardSitsOverBothForms)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1280, 640));
    auto page = shownScreen(window.get());
    // Takes the card that is on screen, as one of a dropped form or an earlier text may still
    // exist.
    const auto card = [&]() -> QWidget* {
        for (QWidget* candidate : page->findChildren<QWidget*>(u"invoiceProgressCard"_s))
            if (candidate->isVisible())
                return candidate;
        return nullptr;
    };
    EXPECT_EQ(card(), nullptr);
    page->setProgressCard(InvoiceProgressOverlay{u"Importing credit note..."_s, u"Reading <b>scan.pdf</b> and preparing it for OCR."_s});
    ASSERT_NE(card(), nullptr);
    EXPECT_EQ(card()->pos(), QPoint(16, 16));
    EXPECT_EQ(child<QLabel>(card(), "invoiceProgressMessage")->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QLabel>(card(), "invoiceProgressTitle")->text(), u"Importing credit note..."_s);
    // Across the switch and back, so each form is made with the card already there.
    for (const int width : {599, 1280}) {
        page->resize(width, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact() == (width < 600); }));
        QCoreApplication::processEvents();
        ASSERT_NE(card(), nullptr) << width;
        // Nothing of the form made anew covers it.
        EXPECT_EQ(page->childAt(card()->geometry().center())->window(), page->window());
        QWidget* top = page->childAt(card()->geometry().center());
        // The topmost widget at the card's centre must be the card or something inside it; a new
        // form laid over it would be found here instead.
        EXPECT_TRUE(top == card() || card()->isAncestorOf(top)) << width;
    }
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        for (const int width : {1280, 599}) {
            page->resize(width, 640);
            ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact() == (width < 600); }));
            page->setProgressCard(InvoiceProgressOverlay{u"Extracting data"_s, u"Reading credit note fields with OCR. This may take a minute."_s});
            QCoreApplication::processEvents();
            EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(
                u"invoicing-progress-card-"_s + QString::number(width) + u'-' + suffix + u".png"_s)));
        }
    });
    // An empty value takes the card away.
    page->setProgressCard(std::nullopt);
    EXPECT_EQ(card(), nullptr);
}

// The grid view shows cards while every row is an invoice; a tap opens the editor and the card
// menu runs its key once closed; with a note row among the rows the table stays.
TEST_F(InvoicingScreenTest, TheGridViewShowsInvoiceCardsWithTheirMenu)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1280, 640));
    auto page = shownScreen(window.get());
    auto* content = child<QStackedWidget>(page.get(), "invoiceContent");
    // The grid is chosen, but the set has two notes, and those have no cards, so the table stays
    // until the search has left invoices only.
    viewMode.setMode(InvoiceViewMode::grid);
    EXPECT_EQ(content->currentWidget()->objectName(), u"invoiceTable"_s) << "note rows keep the table";
    QTest::keyClicks(child<QLineEdit>(page.get(), "invoiceSearchField"), u"Gamma"_s);
    ASSERT_EQ(content->currentWidget()->objectName(), u"invoiceCardGrid"_s);
    auto* grid = child<InvoiceCardList>(page.get(), "invoiceCardGrid");
    // Gamma is the client of inv-2 and inv-5.
    EXPECT_EQ(grid->cardCount(), 2);
    const QList<InvoiceGridCard*> cards = grid->findChildren<InvoiceGridCard*>();
    ASSERT_EQ(cards.size(), 2);
    // The newest comes first: inv-5, created on 6 March, 600 net with 20 % tax, so 720. The order
    // of the labels is compared as well.
    EXPECT_EQ(shownTexts(cards[0]), (QStringList{u"Invoice 0000000045"_s, u"Gamma <i>Freight</i>"_s, u"Created: 06 Mar 2025"_s,
                                        u"EUR 720.00"_s, u"Cancelled"_s}));
    for (const QLabel* label : cards[0]->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    QStringList keys;
    for (const QAction* action : cards[1]->findChild<QMenu*>(u"invoiceGridCardMenu"_s)->actions())
        keys.append(action->objectName());
    EXPECT_EQ(keys, (QStringList{u"gridMenu_edit"_s, u"gridMenu_export"_s, u"gridMenu_delete"_s}))
        << "only what has a handler; no work-order links on this invoice";

    // A point near the corner, away from the menu button and the status.
    QTest::mouseClick(cards[0], Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(ran, QStringList{u"edit:inv-5"_s});
    cards[1]->findChild<QMenu*>(u"invoiceGridCardMenu"_s)->findChild<QAction*>(u"gridMenu_delete"_s)->trigger();
    // As with the Add menu, the choice arrives once the menu's own work is done, so it is waited
    // for.
    EXPECT_EQ(ran.size(), 1) << "not from inside the menu";
    ASSERT_TRUE(testing::waitUntil([&] { return ran.size() == 2; }));
    EXPECT_EQ(ran.last(), u"delete:inv-2"_s);
    // "Export PDF" asks for an export, not for the stored PDF.
    cards[1]->findChild<QMenu*>(u"invoiceGridCardMenu"_s)->findChild<QAction*>(u"gridMenu_export"_s)->trigger();
    ASSERT_TRUE(testing::waitUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran.last(), u"export:inv-2"_s);

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The form made anew reads the new texts.
        page->resize(599, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
        page->resize(1280, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
        // The form made anew fades the search's clear button in beside its text.
        EXPECT_TRUE(testing::untilStill(page.get())) << suffix.toStdString();
        EXPECT_TRUE(page->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-grid-"_s + suffix + u".png"_s)));
    });
    // Back to the table, the mode the fixture starts in.
    viewMode.setMode(InvoiceViewMode::table);
}

// The card list asks for the next page when scrolled to within 200 px of its end, only while more
// pages exist and none is loading.
TEST(InvoiceCardList, AsksForTheNextPageNearTheEndOnlyWhenOneIsDue)
{
    auto window = testing::makeWindow(QSize(600, 400));
    int asked = 0;
    InvoiceCardList::Callbacks callbacks;
    // Only the callback under test is given; the others stay empty.
    callbacks.loadMore = [&] { ++asked; };
    InvoiceCardList list(callbacks, window.get());
    list.resize(600, 400);
    window->show();
    QList<Invoice> rows;
    // Enough cards to make the list scroll far beyond its window.
    for (int i = 0; i < 30; ++i) {
        Invoice row;
        row.id = u"inv-%1"_s.arg(i);
        row.invoiceNumber = QString::number(i);
        row.issueDate = morningOf(2025, 3, 1);
        rows.append(row);
    }
    const struct {
        bool hasMore;
        bool loadingMore;
        int expected;
    } cases[] = {{true, false, 1}, {true, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        asked = 0;
        // The rows, the current day, whether there are more pages, and whether one is being
        // loaded.
        list.setInputs({rows, morningOf(2025, 3, 1), c.hasMore, c.loadingMore});
        // More than 1000 px of travel puts the halfway point over 500 px from the end, well
        // outside the 200 px where the list asks.
        ASSERT_TRUE(testing::waitUntil([&] { return list.verticalScrollBar()->maximum() > 1000; }));
        // Back to the top first, so each of the following values is a real change and the list is
        // told of it.
        list.verticalScrollBar()->setValue(0);
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        EXPECT_EQ(asked, 0) << "far from the end";
        // 150 px before the end is inside the limit. Of the three cases only the one with more
        // pages and none loading may ask, and it may ask just once.
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() - 150);
        EXPECT_EQ(asked, c.expected) << c.hasMore << c.loadingMore;
    }
}

// Finds a card by the number at the end of its title. The label's name is checked too, as another
// label of the card may end with the same digits. Null when no such card exists.
SwipeActions* swipeOf(QWidget* page, const QString& number)
{
    for (SwipeActions* swipe : page->findChildren<SwipeActions*>())
        for (const QLabel* label : swipe->findChildren<QLabel*>())
            if (label->text().endsWith(number) && label->objectName() == u"invoiceCardTitle")
                return swipe;
    return nullptr;
}

// Below 600 px each card can be swiped: towards the start it deletes after the question, towards
// the end it marks an unpaid invoice paid (not a paid one, not a note); a long press opens the
// row's actions sheet, whose tile runs once the sheet closed.
TEST_F(InvoicingScreenTest, CompactCardsSwipeAndOpenTheirActionsSheet)
{
    withMarkPaid = true;
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(420, 700));
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
    // inv-1 is sent and inv-3 paid, so only the first can still be marked as paid; the credit note
    // can be deleted but not marked.
    SwipeActions* sent = swipeOf(page.get(), u"0000000041"_s);
    SwipeActions* paid = swipeOf(page.get(), u"0000000043"_s);
    SwipeActions* note = swipeOf(page.get(), u"CN-1"_s);
    ASSERT_TRUE(sent && paid && note);
    EXPECT_TRUE(sent->canSwipeToStart());
    EXPECT_FALSE(paid->canSwipeToStart()) << "a paid invoice is not marked paid again";
    EXPECT_FALSE(note->canSwipeToStart());
    EXPECT_TRUE(note->canSwipeToDelete());

    // `false` finishes the swipe that marks as paid, `true` the one that deletes.
    testing::runTask(sent->completeSwipe(false));
    EXPECT_EQ(ran, QStringList{u"paid:inv-1"_s}) << "at once, without a question";
    ran.clear();
    // Queued beforehand: the deletion waits for its question, and the timer presses Yes from
    // inside that wait. Without it the next call would not come back.
    QTimer::singleShot(0, [&] {
        QDialog* question = nullptr;
        for (QDialog* dialog : window->findChildren<QDialog*>(u"swipeConfirmDialog"_s))
            if (dialog->isVisible())
                question = dialog;
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(child<QLabel>(question, "swipeConfirmMessage")->text(), u"Are you sure you want to delete this? 0000000041?"_s);
        testing::click(child<QPushButton>(question, "swipeConfirmYes"));
    });
    testing::runTask(sent->completeSwipe(true));
    EXPECT_EQ(ran, QStringList{u"delete:inv-1"_s});
    ran.clear();

    // The sheet of an unpaid outgoing invoice with a linked work order... and of a note row.
    const auto sheetKeys = [&](SwipeActions* swipe) {
        auto* card = swipe->findChild<InvoiceListCard*>();
        // The context menu event stands for the long press. It is sent to the card itself, with
        // the matching screen position.
        QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(10, 10), card->mapToGlobal(QPoint(10, 10)));
        QCoreApplication::sendEvent(card, &press);
        auto* sheet = testing::eventuallyShown<InvoiceActionsSheet>(20000);
        QStringList keys;
        // The tiles' names in the order of the children. The sheet may be null, so it is returned
        // with them and checked by the caller.
        if (sheet)
            for (const QPushButton* tile : sheet->findChildren<QPushButton*>())
                keys.append(tile->objectName());
        return std::make_pair(sheet, keys);
    };
    auto [invoiceSheet, invoiceKeys] = sheetKeys(swipeOf(page.get(), u"0000000040"_s));
    ASSERT_NE(invoiceSheet, nullptr);
    // inv-0 is an unpaid draft with a linked trip, so marking as paid and the work orders are both
    // offered. The note's sheet below lacks exactly these two.
    EXPECT_EQ(invoiceKeys, (QStringList{u"sheetAction_view_details"_s, u"sheetAction_edit"_s, u"sheetAction_mark_paid"_s,
                               u"sheetAction_export"_s, u"sheetAction_open_linked_work_orders"_s, u"sheetAction_delete"_s}))
        << "no e-mail handler here";
    EXPECT_TRUE(shownTexts(invoiceSheet).contains(u"Acme Логистик"_s));
    testing::click(child<QPushButton>(invoiceSheet, "sheetAction_open_linked_work_orders"));
    // The tile's action runs after the sheet has closed, so it has to be waited for.
    ASSERT_TRUE(testing::waitUntil([&] { return !ran.isEmpty(); }));
    EXPECT_EQ(ran, QStringList{u"linked:inv-0"_s});
    auto [noteSheet, noteKeys] = sheetKeys(swipeOf(page.get(), u"CN-1"_s));
    ASSERT_NE(noteSheet, nullptr);
    EXPECT_EQ(noteKeys, (QStringList{u"sheetAction_view_details"_s, u"sheetAction_edit"_s, u"sheetAction_export"_s,
                            u"sheetAction_delete"_s}));
    // Dismissed without a tile, so no further action is reported.
    enclosingSheet(noteSheet)->dismiss();
    QCoreApplication::processEvents();

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The compact form is made anew in the new language.
        page->resize(1200, 700);
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
        page->resize(420, 700);
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
        auto [shown, keys] = sheetKeys(swipeOf(page.get(), u"0000000040"_s));
        ASSERT_NE(shown, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-actions-sheet-"_s + suffix + u".png"_s)));
        enclosingSheet(shown)->dismiss();
        QCoreApplication::processEvents();
    });
}

// The note-rows guard of the selection bar, as the screen shows it over a selection with a note
// row (the message exists in English only).
TEST_F(InvoicingScreenTest, TheNoteRowsGuardPicture)
{
    bulkActions = {InvoiceBulkAction::remove};
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1280, 640));
    auto page = shownScreen(window.get());
    // One invoice and one note, so the guard has a note row to tell of.
    selection.setSelection({u"inv-0"_s, u"credit-note:c1"_s});
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        page->resize(599, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
        page->resize(1280, 640);
        ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
        // The message is shown directly, for one note row, instead of through the Delete button.
        showSnackMessage(page.get(), noteRowsGuardText(u"Delete Invoices"_s, 1));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"invoicing-note-rows-guard-"_s + suffix + u".png"_s)));
        // The clock is moved by hand, so the message runs out at once and the next picture does
        // not have two of them.
        clock.advance(std::chrono::seconds(10));
        QCoreApplication::processEvents();
    });
}

// The first column ticks rows, with Shift the range from the last tick to this one, to the clicked
// row's new state; the header's box shows none, some or all and selects every match, then clears.
TEST_F(InvoicingScreenTest, ShiftRangesAndTheHeaderBoxSelectRows)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1280, 640));
    auto page = shownScreen(window.get());
    // Turns row numbers into ids by the order shown now, so the expected sets can be written as
    // positions.
    const auto idsAt = [&](std::initializer_list<int> rows) {
        QSet<QString> ids;
        for (int r : rows)
            ids.insert(*page->tableRows()[r].id);
        return ids;
    };
    const auto header = [&] { return page->tableModel()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(); };
    EXPECT_EQ(header(), u"☐"_s);
    // Row 1 is the start; Shift on row 4 then ticks 1 to 4. Shift on row 2, ticked by now, turns
    // it off and takes the range back to row 4 with it, so 2, 3 and 4 go and row 1 is left.
    page->toggleRowSelection(1, false);
    page->toggleRowSelection(4, true);
    EXPECT_EQ(selection.ids(), idsAt({1, 2, 3, 4}));
    EXPECT_EQ(header(), u"⊟"_s);
    page->toggleRowSelection(2, true);
    EXPECT_EQ(selection.ids(), idsAt({1})) << "the range from row 4 to row 2 unticked with it";
    page->toggleRowSelection(6, false);
    EXPECT_EQ(selection.ids(), idsAt({1, 6})) << "without Shift one row";

    auto* table = child<QTableView>(page.get(), "invoiceTable");
    const TableSort sortBefore = settings.sort().value();
    // The heading's signal is raised as a click would. Select-all runs as a task, so its result is
    // waited for, while the second click clears the selection within the call.
    table->horizontalHeader()->sectionClicked(0);
    ASSERT_TRUE(testing::waitUntil([&] { return selection.ids().size() == page->tableRows().size(); }));
    EXPECT_EQ(header(), u"☑"_s);
    EXPECT_EQ(settings.sort().value(), sortBefore) << "the box does not sort";
    table->horizontalHeader()->sectionClicked(0);
    EXPECT_TRUE(selection.ids().isEmpty());
}

// The left edge of what is drawn in `area` of `shot` over its ground (the colour just inside its
// left edge), looked for across the area's middle; -1 when nothing is.
int firstDrawnColumn(const QImage& shot, const QRect& area)
{
    // Goes column by column over seven rows around the middle. The ground is sampled in each row
    // for itself, so a shaded ground does not count as ink, and a difference in lightness of 40 or
    // less is ignored.
    for (int x = area.left() + 2; x < area.right() - 2; ++x)
        for (int y = area.center().y() - 3; y <= area.center().y() + 3; ++y)
            if (std::abs(shot.pixelColor(x, y).lightness() - shot.pixelColor(area.left() + 2, y).lightness()) > 40)
                return x;
    return -1;
}

// The header's box stands straight over the rows' tick boxes, at every zoom and in each theme:
// the two boxes' left edges are drawn in the same column of pixels.
TEST_F(InvoicingScreenTest, TheHeadersBoxStandsOverTheRowsBoxes)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1280, 640));
    auto page = shownScreen(window.get());
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    QHeaderView* header = table->horizontalHeader();
    const auto edges = [&] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const QImage shot = table->grab().toImage();
        // The header's cell, in the table's coordinates, because that is what the picture shows.
        const QRect headerCell(header->mapTo(table, QPoint(header->sectionViewportPosition(0), 0)), QSize(header->sectionSize(0), header->height()));
        // visualRect counts from the viewport, which starts below the header, so it has to be
        // moved to the table's coordinates as well.
        const QRect rowCell = table->visualRect(table->model()->index(0, 0)).translated(table->viewport()->mapTo(table, QPoint(0, 0)));
        return std::pair{firstDrawnColumn(shot, headerCell), firstDrawnColumn(shot, rowCell)};
    };
    for (const double zoom : {1.0, 0.6, 1.4}) {
        SCOPED_TRACE(zoom);
        settings.zoom().setZoom(zoom);
        const auto [headerBox, rowBox] = edges();
        // Checked first, because two boxes that were not drawn would both give -1 and compare as
        // equal.
        ASSERT_GE(rowBox, 0) << "no row box drawn";
        EXPECT_EQ(headerBox, rowBox) << "the header's box starts at " << headerBox << ", the rows' at " << rowBox;
    }
    settings.zoom().setZoom(1.0);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        const auto [headerBox, rowBox] = edges();
        EXPECT_EQ(headerBox, rowBox) << suffix.toStdString();
        EXPECT_TRUE(table->grab(QRect(0, 0, 420, 200)).save(QDir(testing::screenshotDir()).filePath(u"invoice-table-select-all-"_s + suffix + u".png"_s)));
    });
}

// The compact list's full-page states: their texts in both languages, the button only with an
// action, which it runs; the error's own text as plain text.
TEST(InvoiceListStateView, EachStateSaysWhatHappenedAndOffersItsWayOn)
{
    // The view gets the error text in every case but only the error state may show it; the exact
    // list of texts makes sure of that.
    const struct {
        InvoiceListState state;
        Language language;
        const char* name;
        QStringList texts;
        const char* button;
    } cases[] = {
        {InvoiceListState::empty, Language::english, "invoiceCompactEmptyState",
            {u"No invoices yet"_s, u"Create your first invoice to get started"_s}, "New Invoice"},
        {InvoiceListState::noResults, Language::bulgarian, "invoiceCompactNoResultsState",
            {u"Няма намерени резултати"_s, u"Опитайте с различна заявка"_s}, "Изчисти филтрите"},
        {InvoiceListState::error, Language::english, "invoiceCompactErrorState",
            {u"Error loading invoices"_s, u"<b>timeout</b>"_s}, "Retry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = testing::makeWindow(QSize(420, 600), c.language);
        int ran = 0;
        InvoiceListStateView view(c.state, u"<b>timeout</b>"_s, [&] { ++ran; }, window.get());
        EXPECT_EQ(view.objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(shownTexts(&view), c.texts);
        for (const QLabel* label : view.findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        auto* button = child<QPushButton>(&view, "invoiceListStateAction");
        EXPECT_EQ(button->text(), QString::fromUtf8(c.button));
        button->click();
        EXPECT_EQ(ran, 1);
        // The same state without an action: a button that does nothing must not be there.
        InvoiceListStateView bare(c.state, QString(), {}, window.get());
        EXPECT_EQ(bare.findChild<QPushButton*>(), nullptr) << "no action, no button";
    }
    auto window = testing::makeWindow(QSize(420, 600));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        for (const auto& [state, name] : {std::pair{InvoiceListState::empty, "empty"}, std::pair{InvoiceListState::noResults, "no-results"},
                 std::pair{InvoiceListState::error, "error"}}) {
            InvoiceListStateView view(state, u"Connection reset by the backend"_s, [] {}, window.get());
            view.resize(420, 600);
            view.show();
            QCoreApplication::processEvents();
            EXPECT_TRUE(view.grab().save(QDir(testing::screenshotDir()).filePath(
                u"invoice-list-state-"_s + QString::fromLatin1(name) + u'-' + suffix + u".png"_s)));
        }
    });
}

// Below 600 px a search that leaves nothing shows "No results found"; Clear Filters empties the
// search and the filters, and the cards come back.
TEST_F(InvoicingScreenTest, TheCompactListTellsNoResultsAndClearFiltersBringsTheCardsBack)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(420, 700));
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
    CompactListFilters filters;
    // inv-3 is the paid invoice, and its client is Acme. With the search for Beta nothing is left,
    // although each of the two alone leaves cards.
    filters.status = InvoiceStatus::paid;
    page->setCompactFilters(filters);
    QTest::keyClicks(child<QLineEdit>(page.get(), "invoiceCompactSearchField"), u"Beta"_s);
    ASSERT_TRUE(page->cardRows().isEmpty());
    auto* state = child<InvoiceListStateView>(page.get(), "invoiceCompactNoResultsState");
    testing::click(child<QPushButton>(state, "invoiceListStateAction"));
    // All eight cards again, so one press has cleared the search and the status together.
    ASSERT_TRUE(testing::waitUntil([&] { return page->cardRows().size() == 8; }));
    EXPECT_TRUE(child<QLineEdit>(page.get(), "invoiceCompactSearchField")->text().isEmpty());
    EXPECT_FALSE(page->compactFilters().active());
    EXPECT_EQ(page->findChild<InvoiceListStateView*>(), nullptr);
}

// Below 600 px the cards ask for the next page near their end, only while the list has more.
TEST_F(InvoicingScreenTest, TheCompactCardsAskForTheNextPageNearTheirEnd)
{
    // Read by the source at each load, so a refresh is enough to change whether the list has a
    // further page.
    bool more = true;
    FinanceListSources sources;
    sources.invoicePage = [&](int, std::optional<Instant>, std::optional<QString>) -> QCoro::Task<FinanceDocumentPage> {
        QList<FinanceDocument> rows;
        for (int i = 0; i < 30; ++i) {
            Invoice invoice;
            invoice.id = u"i%1"_s.arg(i);
            invoice.invoiceNumber = QString::number(i);
            invoice.createdAt = morningOf(2025, 3, 1);
            rows.append(FinanceDocument(invoice));
        }
        co_return FinanceDocumentPage{rows, more, std::nullopt, std::nullopt};
    };
    sources.invalidateInvoices = [] {};
    FinanceDocumentListController list(sources);
    InvoicingScreenModel listModel(listModelDeps(list));
    int asked = 0;
    InvoicingScreen::Dependencies screenDeps = listScreenDeps(listModel);
    // The screen asks for more rows only when paging is offered, which the shared dependencies
    // leave off.
    screenDeps.offers.paging = true;
    auto window = testing::makeWindow(QSize(420, 700));
    InvoicingScreen page(std::move(screenDeps), window.get());
    QObject::connect(&page, &InvoicingScreen::moreRowsWanted, &page, [&] { ++asked; });
    page.setGeometry(window->rect());
    window->show();
    for (const bool hasMore : {true, false}) {
        SCOPED_TRACE(hasMore);
        more = hasMore;
        asked = 0;
        // Loads the same 30 rows again with the new value of `more`; the number of cards stays,
        // and only the answer about further pages differs.
        testing::runTask(list.refresh());
        ASSERT_TRUE(testing::waitUntil([&] { return page.isCompact() && page.cardRows().size() == 30; }));
        auto* bar = child<QScrollArea>(&page, "invoiceCardList")->verticalScrollBar();
        ASSERT_TRUE(testing::waitUntil([&] { return bar->maximum() > 1000; }));
        bar->setValue(bar->maximum() / 2);
        EXPECT_EQ(asked, 0) << "far from the end";
        bar->setValue(bar->maximum() - 100);
        EXPECT_EQ(asked, hasMore ? 1 : 0);
        // Back to the top, so the next round does not start near the end and ask before it is
        // meant to.
        bar->setValue(0);
    }
}

// A search answer that filled its page asks for the next one by itself while the table or the
// cards cannot scroll, so a short answer does not wait for a scroll that cannot come; not once
// the search has sent every match, nor while the view can scroll.
TEST_F(InvoicingScreenTest, AFullSearchAnswerTooShortToScrollAsksForTheNextPage)
{
    FinanceListSources sources;
    // The list holds a document the search does not find.
    sources.invoicePage = [](int, std::optional<Instant>, std::optional<QString>) -> QCoro::Task<FinanceDocumentPage> {
        Invoice plain;
        plain.id = u"p1"_s;
        plain.invoiceNumber = u"PLAIN-1"_s;
        plain.clientName = u"Plain Haulage"_s;
        plain.createdAt = morningOf(2025, 2, 1);
        // The list itself has no further page, so a request for more rows can come only from the
        // search's answer.
        co_return FinanceDocumentPage{{FinanceDocument(plain)}, false, std::nullopt, std::nullopt};
    };
    sources.invalidateInvoices = [] {};
    FinanceDocumentListController list(sources);
    testing::runTask(list.refresh());
    const auto matches = [](int count) {
        QList<Invoice> rows;
        for (int i = 0; i < count; ++i) {
            Invoice invoice;
            invoice.id = u"s%1"_s.arg(i);
            invoice.invoiceNumber = u"ODD-%1"_s.arg(i);
            invoice.clientName = u"Odd Cargo"_s;
            invoice.createdAt = morningOf(2025, 3, 1);
            rows.append(invoice);
        }
        return rows;
    };
    // The same number of rows with and without more, then many rows with more: this separates the
    // two conditions, an answer that goes on and a view too short to scroll.
    const struct {
        const char* name;
        QSize size;
        int rows;
        bool more;
        bool asks;
    } cases[] = {
        {"a short full answer in the table", QSize(1200, 800), 3, true, true},
        {"a short full answer in the cards", QSize(420, 700), 2, true, true},
        {"a short answer that holds every match", QSize(1200, 800), 3, false, false},
        {"a full answer the table can scroll", QSize(1200, 800), 40, true, false},
        {"a full answer the cards can scroll", QSize(420, 700), 40, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case over the one list, so no search answer is carried over to the
        // next.
        InvoicingScreenModel searched(listModelDeps(list));
        InvoicingScreen::Dependencies screenDeps = listScreenDeps(searched);
        screenDeps.offers.paging = true;
        auto window = testing::makeWindow(c.size);
        InvoicingScreen page(std::move(screenDeps), window.get());
        int asked = 0;
        QObject::connect(&page, &InvoicingScreen::moreRowsWanted, &page, [&] { ++asked; });
        page.setGeometry(window->rect());
        window->show();
        searched.setSearchText(u"odd"_s);
        searched.setServerSearchResults(u"odd"_s,
            FinanceSearchResult{matches(c.rows), {}, {}, {{c.more, {}, {}}, {false, {}, {}}, {false, {}, {}}}});
        // Waits until the form shows as many rows as the answer has: the list's own document does
        // not match, so it must not be among them.
        ASSERT_TRUE(testing::waitUntil([&] {
            return int(page.isCompact() ? page.cardRows().size() : page.tableRows().size()) == c.rows;
        }));
        // That something does not happen can only be watched for a while, here 300 ms, while the
        // positive cases end as soon as the request comes.
        if (c.asks)
            EXPECT_TRUE(testing::waitUntil([&] { return asked > 0; }));
        else
            EXPECT_FALSE(testing::waitUntil([&] { return asked > 0; }, 300));
    }
}

// The "Create" sheet: a tile per action offered, in the screen's language; a tile closes the sheet
// before its action runs, so the note chooser it opens is the only sheet on screen.
TEST(NewDocumentChooserTest, OffersItsTilesAndRunsTheChoiceAfterTheSheetClosed)
{
    const struct {
        Language language;
        bool eurowag;
        QStringList titles;
        QString subtitle;
    } cases[] = {
        {Language::english, false, {u"New Invoice"_s, u"Note"_s}, u"Create a credit or debit note"_s},
        {Language::bulgarian, true, {u"Нова фактура"_s, u"Бележка"_s, u"Импорт от Eurowag"_s}, u"Създайте кредитно или дебитно известие"_s},
    };
    for (const auto& c : cases) {
        auto window = testing::makeWindow(QSize(420, 760), c.language);
        window->show();
        QStringList ran;
        // Stays at -1 if the note's action never ran, so that cannot pass for "no sheet was open".
        int sheetsWhenRun = -1;
        NewDocumentChooser::Actions actions;
        actions.onNewInvoice = [&] { ran.append(u"invoice"_s); };
        actions.onNote = [&] {
            ran.append(u"note"_s);
            int open = 0;
            for (AppBottomSheet* sheet : window->findChildren<AppBottomSheet*>())
                open += sheet->isVisible() && !sheet->isFinished();
            sheetsWhenRun = open;
        };
        // Left unset in the English case, where the tile must then be absent instead of disabled.
        if (c.eurowag)
            actions.onImportEurowag = [&] { ran.append(u"eurowag"_s); };
        auto shown = showNewDocumentChooser(window.get(), actions);
        ASSERT_TRUE(testing::eventuallyChild<NewDocumentChooser>(window.get(), "newDocumentChooser", [](QWidget* w) { return w->isVisible(); }));
        auto* chooser = window->findChild<NewDocumentChooser*>(u"newDocumentChooser"_s);
        QStringList titles;
        for (auto* tile : chooser->findChildren<DocumentOptionTile*>())
            titles.append(tile->findChild<QLabel*>(u"optionTileTitle"_s)->text());
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(child<QLabel>(child<DocumentOptionTile>(chooser, "newDocument_note"), "optionTileSubtitle")->text(), c.subtitle);
        if (c.language == Language::english) {
            EXPECT_EQ(chooser->findChild<DocumentOptionTile*>(u"newDocument_eurowag"_s), nullptr) << "no import without its handler";
        }
        testing::click(child<DocumentOptionTile>(chooser, "newDocument_note"));
        // The task is ready once the sheet has closed and the chosen action has run, so both can
        // be compared.
        ASSERT_TRUE(testing::eventually([&] { return shown.isReady(); }));
        EXPECT_EQ(ran, QStringList{u"note"_s});
        EXPECT_EQ(sheetsWhenRun, 0) << "the Create sheet is gone before the note's chooser opens";
    }

    // Dismissed: nothing runs.
    auto window = testing::makeWindow(QSize(420, 760));
    window->show();
    bool ran = false;
    // Only the invoice action is given. Dismissing the sheet ends the task without running it.
    auto shown = showNewDocumentChooser(window.get(), {[&] { ran = true; }, {}, {}});
    ASSERT_TRUE(testing::eventually([&] { return !window->findChildren<AppBottomSheet*>().isEmpty(); }));
    for (AppBottomSheet* sheet : window->findChildren<AppBottomSheet*>())
        sheet->dismiss();
    ASSERT_TRUE(testing::eventually([&] { return shown.isReady(); }));
    EXPECT_FALSE(ran);
}

TEST(DocumentOptionTileTest, ATileWithoutSubtitleKeepsItsHeightAndADestructiveOneIsRed)
{
    auto window = testing::makeWindow(QSize(400, 300));
    int taps = 0;
    // The last field marks a destructive entry. Neither tile has a subtitle, and then no label is
    // made for one, while the row keeps at least 56 px of height.
    auto* plain = new DocumentOptionTile({materialIcon::edit, u"Edit"_s, QString(), false}, [&] { ++taps; }, window.get());
    auto* danger = new DocumentOptionTile({materialIcon::deleteBin, u"Delete"_s, QString(), true}, {}, window.get());
    plain->setGeometry(0, 0, 400, plain->sizeHint().height());
    window->show();
    EXPECT_GE(plain->minimumHeight(), 56);
    EXPECT_EQ(plain->findChild<QLabel*>(u"optionTileSubtitle"_s), nullptr);
    // The windows of these tests start in the light theme, so its colours are what the tiles
    // should have taken: the error colour for the destructive one's row and title, the usual text
    // colour for the other.
    const AppTheme theme = buildLightTheme();
    EXPECT_EQ(danger->rowColour(), theme.scheme.error);
    EXPECT_EQ(child<QLabel>(danger, "optionTileTitle")->palette().color(QPalette::WindowText), theme.scheme.error);
    EXPECT_EQ(plain->rowColour(), theme.scheme.onSurface);
    testing::click(plain);
    EXPECT_EQ(taps, 1) << "a tap anywhere on the row";
}

TEST(NewDocumentChooserTest, Pictures)
{
    // The fonts must be there before anything is drawn, or the pictures would differ.
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(420, 620));
    window->show();
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The three actions are set but do nothing, so the picture shows the sheet with every
        // tile.
        auto shown = showNewDocumentChooser(window.get(), {[] {}, [] {}, [] {}});
        ASSERT_TRUE(testing::eventuallyChild<NewDocumentChooser>(window.get(), "newDocumentChooser", [](QWidget* w) { return w->isVisible(); }));
        EXPECT_TRUE(testing::untilStill(window.get())) << suffix.toStdString(); // the sheet has risen
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"new-document-chooser-"_s + suffix + u".png"_s)));
        for (AppBottomSheet* sheet : window->findChildren<AppBottomSheet*>())
            sheet->dismiss();
        // The sheet has to be gone before the next one opens in another theme or language.
        ASSERT_TRUE(testing::eventually([&] { return shown.isReady(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

// The compact list's Create button and the notes it could not read: a banner per failed list
// above the cards, the English notice when no row is left at all, and the other notice when only
// the search and filters leave nothing.
TEST_F(InvoicingScreenTest, TheCompactListOpensCreateAndTellsOfNoteListsItCouldNotRead)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    QList<NewFinanceDocumentAction> chosen;
    addDocument = [&](NewFinanceDocumentAction action) { chosen.append(action); };
    addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note};
    auto window = testing::makeWindow(QSize(420, 760));
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
    testing::click(child<QToolButton>(page.get(), "invoiceCompactCreateButton"));
    ASSERT_TRUE(testing::eventuallyChild<NewDocumentChooser>(window.get(), "newDocumentChooser", [](QWidget* w) { return w->isVisible(); }));
    testing::click(child<DocumentOptionTile>(window->findChild<NewDocumentChooser*>(u"newDocumentChooser"_s), "newDocument_invoice"));
    // The chosen action arrives after the sheet closed, so it is waited for.
    ASSERT_TRUE(testing::waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QList<NewFinanceDocumentAction>{NewFinanceDocumentAction::invoice});

    const auto shownNames = [&] {
        QStringList names;
        auto* list = child<QScrollArea>(page.get(), "invoiceCardList")->widget();
        // Follows the layout from top to bottom. A spacer has no widget and is passed over; a
        // widget without a name is listed by its class, which is how the swipeable cards appear.
        for (int i = 0; i < list->layout()->count(); ++i)
            if (QWidget* w = list->layout()->itemAt(i)->widget())
                names.append(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        return names;
    };
    // With cards left, each failed list has its own banner above them, debit before credit. With
    // none left, a failure gives the one general notice, and without a failure the usual "no
    // results" state is shown.
    const struct {
        bool debit, credit;
        QString search;
        QStringList firstItems;
        QString notice;
    } cases[] = {
        {true, false, QString(), {u"debitNotesUnavailableBanner"_s, u"quorvane::SwipeActions"_s}, QString()},
        {true, true, QString(), {u"debitNotesUnavailableBanner"_s, u"creditNotesUnavailableBanner"_s, u"quorvane::SwipeActions"_s}, QString()},
        {false, true, u"no such client"_s, {u"invoiceCompactSomeUnavailable"_s}, u"Some finance documents are unavailable. Try refreshing."_s},
        {false, false, u"no such client"_s, {u"invoiceCompactNoResultsState"_s}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstItems.join(u',').toStdString());
        auto* search = child<QLineEdit>(page.get(), "invoiceCompactSearchField");
        search->setText(c.search);
        page->setNoteListFailures(c.debit, c.credit);
        QCoreApplication::processEvents();
        // Only the beginning is compared, since the rest of the cards follow.
        EXPECT_EQ(shownNames().mid(0, c.firstItems.size()), c.firstItems);
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(child<QLabel>(page.get(), "invoiceCompactSomeUnavailable")->text(), c.notice);
        }
    }
    child<QLineEdit>(page.get(), "invoiceCompactSearchField")->clear();
    page->setNoteListFailures(true, false);
    QCoreApplication::processEvents();
    // The floating add button and the filter's funnel, made in the light theme, take each theme's
    // primary colours.
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        auto* create = child<QToolButton>(page.get(), "invoiceCompactCreateButton");
        const AppTheme& theme = themeOf(create);
        // The button's ground is set by its style sheet and the plus by its icon, so the two are
        // checked apart.
        EXPECT_TRUE(create->styleSheet().contains(cssColor(theme.scheme.primary))) << qPrintable(suffix);
        EXPECT_EQ(testing::iconInk(create->icon(), 24), theme.scheme.onPrimary.rgb()) << qPrintable(suffix);
        EXPECT_EQ(testing::iconInk(child<QPushButton>(page.get(), "invoiceFilterButton")->icon(), 18), theme.scheme.primary.rgb())
            << qPrintable(suffix);
    });
    testing::saveThemedPictures(window.get(), u"invoicing-compact-notes-unavailable"_s);
}

// A dashboard's set without documents says so on the compact list in the screen's language, with
// neither the first-invoice prompt nor a Clear Filters that would have nothing to clear.
TEST_F(InvoicingScreenTest, AnEmptyDrilldownSetSaysNoMatchingResultsOnTheCompactList)
{
    InvoicingScreenModel::Dependencies deps = modelDeps();
    // A set that is given but holds nothing, which is not the same as no set: the screen is still
    // a dashboard's.
    deps.drilldown = FinanceDrilldownDocuments{};
    InvoicingScreenModel empty{deps};
    // Taken by `screen` instead of the fixture's own model. The model is declared before the
    // windows of the loop, so it outlives them.
    otherModel = &empty;
    addDocument = [](NewFinanceDocumentAction) {};
    addActions = {NewFinanceDocumentAction::invoice};
    for (const auto& [language, said] : {std::pair{Language::english, u"No matching results"_s},
             std::pair{Language::bulgarian, u"Няма съвпадащи резултати"_s}}) {
        auto window = testing::makeWindow(QSize(420, 760), language);
        auto page = shownScreen(window.get());
        ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(child<QLabel>(page.get(), "invoiceCompactDrilldownEmpty")->text(), said);
        // Neither of the other two states may be there: the company may well have invoices, and
        // there is no filter to clear.
        EXPECT_EQ(page->findChild<QWidget*>(u"invoiceCompactEmptyState"_s), nullptr);
        EXPECT_EQ(page->findChild<QWidget*>(u"invoiceCompactNoResultsState"_s), nullptr);
        page.reset();
    }
}

TEST(CompactNoteNotices, TheNoticesSayWhichListsFailed)
{
    // The debit notes are named first and the two sentences are joined by a space; with no failure
    // the text is empty.
    EXPECT_EQ(notesUnavailableText(true, true), u"Debit notes are unavailable. Credit notes are unavailable."_s);
    EXPECT_EQ(notesUnavailableText(false, true), u"Credit notes are unavailable."_s);
    EXPECT_EQ(notesUnavailableText(false, false), QString());
    auto window = testing::makeWindow(QSize(400, 200), Language::bulgarian);
    // `false` means the credit notes, as the expected title shows.
    NoteListUnavailableBanner banner(false, window.get());
    EXPECT_EQ(child<QLabel>(&banner, "noteUnavailableTitle")->text(), u"Кредитните известия не са налични"_s);
    EXPECT_EQ(child<QLabel>(&banner, "noteUnavailableSubtitle")->text(), u"Съществуващите документи остават видими."_s);
}

// The skeleton's shimmer rises from 0.3 to 0.6 in 800 ms and then starts again.
TEST(InvoiceListSkeletonTest, TheShimmerRisesAndStartsAgain)
{
    auto window = testing::makeWindow(QSize(400, 600));
    auto* skeleton = new InvoiceListSkeleton(3, window.get());
    window->show();
    auto* shimmer = skeleton->findChild<InvoiceListShimmer*>();
    ASSERT_NE(shimmer, nullptr);
    // The animation may have moved on a little by now, hence the wide tolerance around its start.
    EXPECT_NEAR(shimmer->opacity(), 0.3, 0.05);
    EXPECT_EQ(shimmer->animation()->duration(), 800);
    EXPECT_EQ(shimmer->animation()->endValue().toDouble(), 0.6);
    QSignalSpy ended(shimmer->animation(), &QAbstractAnimation::finished);
    // A round takes 800 ms, and the limit of 3 s leaves room for a slow machine. The animation is
    // started again by the shimmer after it finished, which the next wait checks.
    ASSERT_TRUE(testing::eventually([&] { return ended.size() >= 1; }, 3000));
    ASSERT_TRUE(testing::eventually([&] { return shimmer->animation()->state() == QAbstractAnimation::Running; }));
    EXPECT_LT(shimmer->opacity(), 0.45) << "a new round starts low again";
    // The pictures hold every shimmer half-way up: a running one is drawn wherever it happens to be.
    for (InvoiceListShimmer* each : skeleton->findChildren<InvoiceListShimmer*>()) {
        // Pausing works only on an animation that runs, so one caught between two rounds is
        // started first.
        if (each->animation()->state() == QAbstractAnimation::Stopped)
            each->animation()->start();
        each->animation()->pause();
        // Half of the 800 ms, which puts the opacity halfway between 0.3 and 0.6, at 0.45.
        each->animation()->setCurrentTime(400);
    }
    EXPECT_NEAR(shimmer->opacity(), 0.45, 0.01);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(skeleton);
    window->setAutoFillBackground(true);
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        // The window has no themed ground of its own here, so the surface colour of the current
        // theme is put into its palette for the picture.
        QPalette surface = window->palette();
        surface.setColor(QPalette::Window, themeOf(window.get()).scheme.surface);
        window->setPalette(surface);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(u"invoice-list-skeleton-"_s + suffix + u".png"_s)));
    });
}

// A tap on a compact card's status chip opens the status menu instead of the row.
TEST_F(InvoicingScreenTest, TheCompactCardsStatusChipOpensTheStatusMenu)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    std::optional<InvoiceStatus> changed;
    changeStatus = [&](const Invoice&, InvoiceStatus status) { changed = status; };
    auto window = testing::makeWindow(QSize(420, 760));
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return page->isCompact() && !page->findChildren<InvoiceListCard*>().isEmpty(); }));
    InvoiceListCard* card = page->findChildren<InvoiceListCard*>().first();
    auto* chip = card->findChild<InvoiceStatusChip*>();
    ASSERT_NE(chip, nullptr);
    const QPoint at = chip->mapTo(card, chip->rect().center());
    // The click goes to the card at the chip's place, so it is the card that has to tell the chip
    // from the rest of its area.
    QTest::mouseClick(card, Qt::LeftButton, {}, at);
    ASSERT_TRUE(testing::eventually([&] { return page->findChild<QMenu*>(u"invoiceStatusMenu"_s) != nullptr; }));
    EXPECT_TRUE(ran.isEmpty()) << "the row did not open";
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    // The first click left `ran` empty, so the one entry comes from this second click.
    EXPECT_EQ(ran.size(), 1) << "elsewhere the card opens its row";
}

// The invoice table's headings follow the shared space rule: a filtered or sorted column shows its
// marks in order, and a narrow one drops its title for them; a note's original invoice is a second
// line of its own, and a selected row has the start bar.
TEST_F(InvoicingScreenTest, TheTableHeadingsShowTheirMarksAndRowsTheirSecondLinesAndSelectionBar)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1400, 640));
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    // The marks are laid out by this header class, so the cast has to succeed before its layout
    // can be asked for.
    auto* header = dynamic_cast<TableHeaderView*>(table->horizontalHeader());
    ASSERT_NE(header, nullptr);
    const auto sectionOf = [&](const QString& id) {
        for (int c = 0; c < page->tableModel()->columnCount(); ++c)
            if (page->tableModel()->columnId(c) == id)
                return c;
        return -1;
    };
    settings.sort().update(u"status"_s, false);
    // All six statuses are let through: the column counts as filtered and gets its mark, while no
    // row is dropped for it.
    settings.filters().setColumnFilter(u"status"_s, {u"draft"_s, u"sent"_s, u"paid"_s, u"overdue"_s, u"received"_s, u"cancelled"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return page->tableModel()->inputs().filteredColumns.contains(u"status"_s); }));
    const int status = sectionOf(u"status"_s);
    std::optional<TableHeaderCellLayout> cell = header->layoutOf(status);
    ASSERT_TRUE(cell && cell->label && cell->filter && cell->sort);
    EXPECT_EQ(cell->sort->left() - cell->filter->right(), 2) << "the arrow 2 px after the filter mark";
    EXPECT_FALSE(header->layoutOf(0)) << "the check-box heading keeps its own look";
    // At 60 % the status column's least stored width of 129 is 77 px: 77 - 8 - 19.2 - 21.6 leaves
    // under 30 px, so the title gives way and the marks sit at the end.
    settings.zoom().setZoom(0.6);
    ASSERT_TRUE(testing::waitUntil([&] { return header->sectionSize(status) < 100; }));
    // 60 is below the column's least width of 129, which is used instead: 129 × 0.6 is 77.4, shown
    // as 77 px.
    settings.widths().setWidth(u"status"_s, 60);
    ASSERT_TRUE(testing::waitUntil([&] { return header->sectionSize(status) == 77; }));
    cell = header->layoutOf(status);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->label);
    // 77 less the 8 px of padding and the 9.6 px arrow that 16 px make at 60 % puts the arrow's
    // right edge at 59.4.
    EXPECT_NEAR(cell->sort->right(), 77 - 8 - 16 * 0.6, 0.01) << "the marks pushed to the end";
    settings.zoom().setZoom(1.0);

    // The status filter is gone again, so the rest of the test looks at an unfiltered table.
    settings.filters().clearAll();
    ASSERT_TRUE(testing::waitUntil([&] { return page->tableModel()->inputs().filteredColumns.isEmpty(); }));
    const int creditRow = rowOf(*page, u"credit-note:c1"_s);
    const QModelIndex kind = table->model()->index(creditRow, sectionOf(u"documentType"_s));
    EXPECT_EQ(kind.data(Qt::DisplayRole).toString(), u"Credit Note"_s);
    EXPECT_EQ(kind.data(tableRowRoles::secondLine).toString(), u"Original: 0000000040"_s);
    EXPECT_TRUE(kind.data(Qt::ToolTipRole).toString().contains(u"Original: 0000000040"_s));
    // A client's name that looks like markup reads as typed in its cell's tooltip.
    const QModelIndex gamma = table->model()->index(rowOf(*page, u"inv-2"_s), sectionOf(u"clientName"_s));
    table->scrollTo(gamma);
    QCoreApplication::processEvents();
    const QRect gammaCell = table->visualRect(gamma);
    // The tooltip is asked for with the event a resting pointer causes, at the middle of the cell,
    // which was scrolled into view first.
    QHelpEvent hover(QEvent::ToolTip, gammaCell.center(), table->viewport()->mapToGlobal(gammaCell.center()));
    QApplication::sendEvent(table->viewport(), &hover);
    ASSERT_TRUE(testing::waitUntil([] { return QToolTip::isVisible(); }));
    // The tooltip is rich text with the name escaped in it. Reading it through a document gives
    // back what the user sees, and that must be the name as typed.
    QTextDocument shownTip;
    shownTip.setHtml(QToolTip::text());
    EXPECT_TRUE(Qt::mightBeRichText(QToolTip::text()));
    EXPECT_EQ(shownTip.toPlainText(), u"Gamma <i>Freight</i>"_s) << QToolTip::text().toStdString();
    QToolTip::hideText();

    // Set from outside the table; the model has to follow and report the row as selected before
    // the picture is taken.
    selection.setSelection({u"credit-note:c1"_s});
    ASSERT_TRUE(testing::waitUntil([&] { return table->model()->index(creditRow, 0).data(tableRowRoles::selected).toBool(); }));
    table->scrollTo(kind);
    QCoreApplication::processEvents();
    const QImage image = table->viewport()->grab().toImage();
    const QRect box = table->visualRect(table->model()->index(creditRow, 0));
    // One pixel inside the row's start, halfway down, where the bar is drawn in the primary colour
    // over the note's tint.
    EXPECT_EQ(image.pixelColor(box.left() + 1, box.center().y()), buildLightTheme().scheme.primary) << "the selection bar";
}

// Each entry of the row menu carries its icon, and Delete is drawn in the error colour.
TEST_F(InvoicingScreenTest, TheRowMenuEntriesHaveIconsAndDeleteIsRed)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1200, 640));
    auto page = shownScreen(window.get());
    auto* table = child<QTableView>(page.get(), "invoiceTable");
    table->customContextMenuRequested(table->visualRect(table->model()->index(rowOf(*page, u"inv-0"_s), 2)).center());
    QMenu* menu = testing::eventuallyLastChild<QMenu>(page.get(), "invoiceRowMenu", [](QMenu* m) { return m->isVisible(); });
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
        // Delete is drawn by a button of its own, so its icon is looked for there, below.
        if (action->objectName() == u"rowMenu_delete")
            continue;
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    }
    // A menu cannot colour a single entry's text, so this one is a widget with a style sheet,
    // compared without regard to the case of the colour's letters.
    auto* remove = menu->findChild<QPushButton*>(u"rowMenuButton_delete"_s);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(remove->styleSheet().contains(cssColor(buildLightTheme().scheme.error), Qt::CaseInsensitive));
    EXPECT_FALSE(remove->icon().isNull());
    menu->close();
}

// The work-order link drop-down keeps its choice as the "workOrderLink" filter: linked or unlinked
// rows only, with the filter banner; All removes the filter again. It is named by the stored choice.
TEST_F(InvoicingScreenTest, TheWorkOrderLinkChoiceFiltersTheRowsAndIsKept)
{
    ASSERT_TRUE(testing::waitUntil([&] { return settings.sort().loaded() && settings.filters().loaded(); }));
    auto window = testing::makeWindow(QSize(1400, 640), Language::bulgarian);
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return !page->isCompact(); }));
    // The box is named after its current choice, which is "all" at the start. The pointer is kept,
    // since the name changes with each step.
    auto* links = child<QComboBox>(page.get(), "work-order-link-filter-all");
    ASSERT_NE(links, nullptr);
    QStringList labels;
    for (int i = 0; i < links->count(); ++i)
        labels.append(links->itemText(i));
    EXPECT_EQ(labels, (QStringList{u"Всички"_s, u"Свързани с поръчки"_s, u"Без връзка с поръчки"_s}));
    const qsizetype all = page->tableRows().size();
    const struct {
        int index;
        QSet<QString> stored;
        const char* name;
        bool linkedOnly;
        bool unlinkedOnly;
    } steps[] = {
        {1, {u"linked"_s}, "work-order-link-filter-linked", true, false},
        {2, {u"unlinked"_s}, "work-order-link-filter-unlinked", false, true},
        {0, {}, "work-order-link-filter-all", false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // Raised by hand, because this signal stands for a choice by the user and is not sent when
        // the index is set from code.
        emit links->activated(step.index);
        EXPECT_EQ(settings.filters().value().value(u"workOrderLink"_s), step.stored);
        EXPECT_EQ(links->objectName(), QString::fromLatin1(step.name));
        // For "all" the stored set is empty, so the filter must not count as one and the banner
        // goes.
        EXPECT_EQ(child<QWidget>(page.get(), "invoiceFilterBanner")->isVisibleTo(page.get()), !step.stored.isEmpty());
        for (const Invoice& row : page->tableRows()) {
            if (step.linkedOnly) {
                EXPECT_FALSE(row.tripIds.isEmpty()) << row.id.value_or(QString()).toStdString();
            }
            if (step.unlinkedOnly) {
                EXPECT_TRUE(row.tripIds.isEmpty()) << row.id.value_or(QString()).toStdString();
            }
        }
        // Only inv-0 has a link, so both choices really drop rows: the notes and the other
        // invoices in one case, inv-0 in the other.
        if (step.stored.isEmpty())
            EXPECT_EQ(page->tableRows().size(), all);
        else
            EXPECT_LT(page->tableRows().size(), all);
    }
}

// The width of the text `menu` draws for `action`, read from its picture: from the first to the
// last column of ink right of the icon's column. A text cut at the menu's edge draws less than
// its font's advance.
int drawnTextWidth(QMenu* menu, QAction* action, const QImage& picture)
{
    // Cut to the picture, so that the scan below cannot read pixels outside it when an entry is
    // wider than the menu.
    const QRect item = menu->actionGeometry(action) & picture.rect();
    // The ground inside the menu's border and right padding.
    const QColor ground = picture.pixelColor(item.right() - 6, item.center().y());
    int first = -1;
    int last = -1;
    // Right of the icon: the item's padding and its 20 px icon.
    const int textStart = item.left() + menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu) + 8;
    for (int x = textStart; x <= item.right(); ++x)
        for (int y = item.top() + 2; y < item.bottom() - 2; ++y) {
            const QColor c = picture.pixelColor(x, y);
            // A difference in lightness of more than 60 counts as ink, which leaves out the faint
            // edges of smoothed letters. One such pixel is enough for the column.
            if (std::abs(c.lightness() - ground.lightness()) > 60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    // Both ends are included, hence the + 1; nothing drawn gives 0.
    return first < 0 ? 0 : last - first + 1;
}

// In Bulgarian, with the application's theme and fonts, the add menu of the invoices shows each
// entry whole in both themes: what it draws of each text is as wide as the text.
TEST_F(InvoicingScreenTest, TheAddMenuShowsEachEntryWholeInBulgarian)
{
    // Puts the application's theme and fonts in place for the life of this object. It comes first,
    // as the width of the texts depends on them.
    testing::ApplicationAppearance appearance;
    addDocument = [](NewFinanceDocumentAction) {};
    // Four entries instead of the usual two, so the longer Bulgarian texts are measured too.
    addActions = {NewFinanceDocumentAction::invoice, NewFinanceDocumentAction::note, NewFinanceDocumentAction::bulkInvoiceImport,
        NewFinanceDocumentAction::eurowagImport};
    auto window = testing::makeWindow(QSize(1024, 768), Language::bulgarian);
    auto page = shownScreen(window.get());
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QToolButton*>(u"invoiceAddButton"_s) != nullptr; }));
    auto* button = child<QToolButton>(page.get(), "invoiceAddButton");
    testing::expectButtonsWhole(button->parentWidget());
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    // Opened with popup, which returns at once, so the test can go on to draw the menu while it is
    // open.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(testing::waitUntil([&] { return menu->isVisible(); }));
    QCoreApplication::processEvents();
    const QImage picture = menu->grab().toImage();
    picture.save(QDir(testing::screenshotDir()).filePath(u"invoicing-add-menu-light-bg-app-fonts.png"_s));
    for (QAction* action : menu->actions()) {
        // A separator has no text to measure.
        if (action->isSeparator())
            continue;
        SCOPED_TRACE(action->text().toStdString());
        const int advance = menu->fontMetrics().horizontalAdvance(action->text());
        const int drawn = drawnTextWidth(menu, action, picture);
        // 4 px may be lacking, since a text's advance includes the small gaps before its first and
        // after its last letter, where nothing is drawn.
        EXPECT_GE(drawn, advance - 4) << "drawn " << drawn << " px of " << advance << " in a menu " << menu->width() << " wide";
    }
    menu->close();
}

} // namespace
} // namespace quorvane
