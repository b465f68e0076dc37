// A new user's work orders handled together from the list's selection, through the real window, as
// a person does it: only clicks on what is shown, typed keys, Enter, Escape and Tab. Three work
// orders are made in the editor; then rows are ticked, all of them selected from the header's
// box, their status changed, some exported to a spreadsheet and some deleted, the list, its totals
// and its counts read after each. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/bulk/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"
#include "testing/TestSupport.h"

#include "core/tests/ui/OutsideScopeReads.h"
#include "core/util/SofiaTime.h"
#include "partners/tests/UrlCapture.h"
#include "root/MainWindow.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace quorvane;
using quorvane::testing::RealApp;
using quorvane::testing::expectBulgarianOnly;
using quorvane::testing::expectMessage;
using quorvane::testing::kSlow;
using quorvane::testing::nextOpenedFile;
using quorvane::testing::shown;
using quorvane::testing::spreadsheetRows;
using quorvane::testing::tickInvoiceRow;
using quorvane::testing::tickWorkOrders;

namespace {

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop);

} // namespace

TEST(BulkJourney, TheListsSelectionChangedExportedAndDeletedThroughTheRealWindow)
{
    // What the application hands to the desktop: the spreadsheets it opens.
    quorvane::testing::UrlCapture desktop({QStringLiteral("file")});
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    RealApp app(QStringLiteral("bulk"));
    quorvane::testing::walkThrough(app, [&] { walk(app, desktop); });
    quorvane::testing::expectNoneRefusedOnTheWay();
    EXPECT_TRUE(outsideScopeReads.shown().isEmpty()) << "Shown after reading the language or theme from no scope:\n"
                                                     << outsideScopeReads.shown().join(u'\n').toStdString();
}

namespace {

// The three work orders of the walk: two of Balkan Cargo's, one of Trans Express's, all in euros.
struct ThreeWorkOrders {
    QString first;  // Balkan Cargo, 1,000.00 EUR
    QString second; // Balkan Cargo, 1,500.00 EUR
    QString third;  // Trans Express, 800.00 EUR
};

// While it lives, the texts the bulk actions' progress dialog shows, however briefly.
class ProgressWatch {
public:
    explicit ProgressWatch(const RealApp& app)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, &app] {
            for (const QLabel* label : app.window().findChildren<QLabel*>(QStringLiteral("bulkProgressMessage")))
                if (label->isVisible() && !m_seen.contains(label->text()))
                    m_seen.append(label->text());
        });
        m_timer.start(2);
    }
    const QStringList& seen() const { return m_seen; }

private:
    QTimer m_timer;
    QStringList m_seen;
};

// The header's select-all box of the work-order table, as shown; null while none shows.
QCheckBox* selectAllBox(const RealApp& app)
{
    auto* box = app.window().findChild<QCheckBox*>(QStringLiteral("work_orders_tableSelectAll"));
    return box && box->isVisible() ? box : nullptr;
}

// The header's box stands over the rows' boxes: the squares a person sees line up in one column.
void theBoxesLineUp(RealApp& app, const QString& number)
{
    QTableView* table = quorvane::testing::invoiceTable(app);
    ASSERT_NE(table, nullptr);
    QCheckBox* box = selectAllBox(app);
    ASSERT_NE(box, nullptr);
    QModelIndex cell;
    for (int r = 0; r < table->model()->rowCount() && !cell.isValid(); ++r)
        if (table->model()->index(r, 1).data().toString() == number)
            cell = table->model()->index(r, 0);
    ASSERT_TRUE(cell.isValid()) << number.toStdString() << " not in the list: " << shown(app).toStdString();
    QStyleOptionViewItem row;
    row.initFrom(table->viewport());
    row.rect = table->visualRect(cell);
    row.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect rowTick = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &row, table);
    QStyleOptionButton header;
    header.initFrom(box);
    header.rect = box->rect();
    const QRect headerTick = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &header, box);
    EXPECT_EQ(box->mapToGlobal(headerTick.topLeft()).x(), table->viewport()->mapToGlobal(rowTick.topLeft()).x())
        << "the header's box and the rows' stand apart";
}

// What the totals bar under the table reads, left to right, its texts joined with '|'.
QString totalsLine(const RealApp& app)
{
    const QWidget* bar = app.window().findChild<QWidget*>(QStringLiteral("workOrderListTotals"));
    if (!bar || !bar->isVisible())
        return {};
    QList<const QLabel*> labels;
    for (const QLabel* label : bar->findChildren<QLabel*>())
        if (label->isVisibleTo(bar) && !label->text().isEmpty())
            labels.append(label);
    std::stable_sort(labels.begin(), labels.end(), [bar](const QLabel* a, const QLabel* b) {
        return a->mapTo(bar, QPoint(0, 0)).x() < b->mapTo(bar, QPoint(0, 0)).x();
    });
    QStringList texts;
    for (const QLabel* label : labels)
        texts.append(label->text());
    return texts.join(u'|');
}

// Waits until the totals bar begins with the count `count` ("Work Orders|3" for the list, "2 selected"
// for a selection) and reads `revenue` as the revenue of what it counts.
void expectTotals(const RealApp& app, const QString& count, const QString& revenue)
{
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QString line = totalsLine(app);
        return line.startsWith(count + u'|') && line.contains(revenue);
    }, kSlow)) << "the totals read " << totalsLine(app).toStdString() << ", not " << count.toStdString() << " ... "
               << revenue.toStdString();
}

// The status update of the selection to the menu's entry `entry`, asked with `question` and
// confirmed with `update`; the progress `progress` shows while it runs, then the result `result`
// with `total` and `successful`. Ends once the result is closed with `ok`.
struct StatusUpdateTexts {
    QString entry;
    QString question;
    QString update;
    QString progress;
    QString result;
    QString total;
    QString successful;
    QString ok;
};

void updateTheSelectionsStatus(RealApp& app, const StatusUpdateTexts& texts, const QString& shot)
{
    QWidget* status = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (status = app.window().findChild<QWidget*>(QStringLiteral("workOrderSelectionUpdateStatus"))) && status->isVisible();
    }, kSlow)) << shown(app).toStdString();
    app.clickMenuEntry(status, texts.entry);
    ASSERT_TRUE(app.waitFor(texts.question, kSlow)) << shown(app).toStdString();
    app.screenshot(shot + QStringLiteral("-question"));
    ProgressWatch progress(app);
    app.clickNear(texts.question, texts.update);
    ASSERT_TRUE(app.waitFor(texts.result, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(progress.seen().contains(texts.progress)) << progress.seen().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(texts.total)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(texts.successful)) << shown(app).toStdString();
    app.screenshot(shot + QStringLiteral("-result"));
    app.click(texts.ok);
    ASSERT_TRUE(app.waitUntilGone(texts.result, kSlow)) << shown(app).toStdString();
}

// Three work orders made in the editor, the list showing them with their totals.
void threeWorkOrders(RealApp& app, ThreeWorkOrders& orders)
{
    orders.first = quorvane::testing::aWorkOrderOfToday(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("1000"), QStringLiteral("EUR"));
    ASSERT_FALSE(orders.first.isEmpty());
    orders.second = quorvane::testing::aWorkOrderOfToday(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("1500"), QStringLiteral("EUR"),
        {orders.first});
    ASSERT_FALSE(orders.second.isEmpty());
    orders.third = quorvane::testing::aWorkOrderOfToday(app, QStringLiteral("Trans Express EOOD"), QStringLiteral("800"), QStringLiteral("EUR"),
        {orders.first, orders.second});
    ASSERT_FALSE(orders.third.isEmpty());
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Work Orders"));
    for (const QString& number : {orders.first, orders.second, orders.third})
        ASSERT_TRUE(app.waitFor(number, kSlow)) << number.toStdString() << ": " << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    // The save's message has gone, as it does while the user reads the list.
    EXPECT_TRUE(app.waitUntilGone(QStringLiteral("Work order %1 saved successfully").arg(orders.third), kSlow));
    expectTotals(app, QStringLiteral("Work Orders|3"), QStringLiteral("Total Revenue|3,300.00 EUR"));
    app.screenshot(QStringLiteral("list-three"));
}

// Two rows ticked, then every work order from the header's box; the selection bar and the totals
// follow, and the three change status together.
void theStatusOfAll(RealApp& app, const ThreeWorkOrders& orders)
{
    tickWorkOrders(app, {orders.first, orders.second}, QStringLiteral("2 selected"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectTotals(app, QStringLiteral("2 selected"), QStringLiteral("Total Revenue|2,500.00 EUR"));
    theBoxesLineUp(app, orders.first);
    app.screenshot(QStringLiteral("two-ticked"));

    // Some rows ticked: the header's box clears them; then, none ticked, it selects all.
    app.click(selectAllBox(app));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("2 selected"), kSlow)) << shown(app).toStdString();
    app.click(selectAllBox(app));
    ASSERT_TRUE(app.waitFor(QStringLiteral("3 selected"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(selectAllBox(app)->isChecked());
    expectTotals(app, QStringLiteral("3 selected"), QStringLiteral("Total Revenue|3,300.00 EUR"));
    app.screenshot(QStringLiteral("all-selected"));

    updateTheSelectionsStatus(app, {QStringLiteral("Mark as In Progress"),
        QStringLiteral("Update status to \"in_progress\" for 3 work order(s)?"), QStringLiteral("Update"),
        QStringLiteral("Updating trip status..."), QStringLiteral("Status Update Result"), QStringLiteral("Total: 3"),
        QStringLiteral("Successful: 3"), QStringLiteral("OK")}, QStringLiteral("status"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_FALSE(app.shows(QStringLiteral("Failed:")));
    // The selection is let go once the change is done, and every row reads its new status.
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("3 selected"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.visibleTexts().count(QStringLiteral("in_progress")) == 3; }, kSlow))
        << shown(app).toStdString();
    EXPECT_FALSE(selectAllBox(app)->isChecked());
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    expectTotals(app, QStringLiteral("Work Orders|3"), QStringLiteral("Total Revenue|3,300.00 EUR"));
    app.screenshot(QStringLiteral("status-changed"));
}

// Two of the three exported to a spreadsheet from the selection bar: the file holds those two under
// the headings, with their figures; the selection is let go.
void theSelectionExported(RealApp& app, const quorvane::testing::UrlCapture& desktop, const ThreeWorkOrders& orders)
{
    tickWorkOrders(app, {orders.third, orders.first}, QStringLiteral("2 selected"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    expectTotals(app, QStringLiteral("2 selected"), QStringLiteral("Total Revenue|1,800.00 EUR"));
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Export Excel"));
    const QString workbook = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(workbook.endsWith(QStringLiteral(".xlsx"))) << workbook.toStdString() << "\n" << shown(app).toStdString();
    expectMessage(app, QStringLiteral("Exported 2 work order(s) to Excel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("2 selected"), kSlow)) << "the selection stayed: " << shown(app).toStdString();
    expectTotals(app, QStringLiteral("Work Orders|3"), QStringLiteral("Total Revenue|3,300.00 EUR"));
    app.screenshot(QStringLiteral("selection-exported"));

    const QHash<int, QStringList> rows = spreadsheetRows(workbook);
    ASSERT_EQ(rows.size(), 3) << "the headings and the two exported";
    EXPECT_EQ(rows.value(0), (QStringList{QStringLiteral("Work Order Number"), QStringLiteral("Customer"), QStringLiteral("Customer VAT Number"),
        QStringLiteral("Contractor"), QStringLiteral("Truck"), QStringLiteral("Driver"), QStringLiteral("Status"), QStringLiteral("Created Date"),
        QStringLiteral("Currency"), QStringLiteral("Price (excl. VAT)"), QStringLiteral("VAT (20%)"), QStringLiteral("Total (incl. VAT)"),
        QStringLiteral("Distance (km)")}));
    const QString today = sofiaCalendarDay(Instant::nowUtc()).toString(QStringLiteral("dd.MM.yyyy"));
    const struct {
        QString number;
        QString customer;
        QString price;
        QString vat;
        QString total;
    } expected[] = {
        {orders.third, QStringLiteral("Trans Express EOOD"), QStringLiteral("800"), QStringLiteral("160"), QStringLiteral("960")},
        {orders.first, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("1000"), QStringLiteral("200"), QStringLiteral("1200")},
    };
    QStringList numbers;
    for (int r = 1; r < 3; ++r)
        numbers << rows.value(r).value(0);
    EXPECT_TRUE(numbers.contains(orders.third) && numbers.contains(orders.first) && !numbers.contains(orders.second)) << numbers.join(u' ').toStdString();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.number.toStdString());
        const int r = 1 + int(numbers.indexOf(e.number));
        const QStringList row = rows.value(r);
        ASSERT_GE(row.size(), 13) << row.join(u'|').toStdString();
        EXPECT_EQ(row[1], e.customer);
        EXPECT_EQ(row[4], QStringLiteral("CA 1234 AB"));
        EXPECT_EQ(row[6], QStringLiteral("IN_PROGRESS"));
        EXPECT_EQ(row[7], today);
        EXPECT_EQ(row[8], QStringLiteral("EUR"));
        EXPECT_EQ(row[9], e.price);
        EXPECT_EQ(row[10], e.vat);
        EXPECT_EQ(row[11], e.total);
    }
}

// Every work order selected, one unticked again, and the other two deleted after the question:
// first the question is cancelled (nothing goes), then confirmed.
void theSelectionDeleted(RealApp& app, const ThreeWorkOrders& orders)
{
    app.click(selectAllBox(app));
    ASSERT_TRUE(app.waitFor(QStringLiteral("3 selected"), kSlow)) << shown(app).toStdString();
    tickInvoiceRow(app, orders.first);
    ASSERT_TRUE(app.waitFor(QStringLiteral("2 selected"), kSlow)) << "one unticked of all: " << shown(app).toStdString();
    expectTotals(app, QStringLiteral("2 selected"), QStringLiteral("Total Revenue|2,300.00 EUR"));
    app.screenshot(QStringLiteral("two-of-all"));

    const QString question = QStringLiteral("Are you sure you want to delete 2 trip(s)? This action cannot be undone.");
    app.click(QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(question, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("delete-question"));
    app.clickNear(question, QStringLiteral("Cancel"));
    ASSERT_TRUE(app.waitUntilGone(question, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("2 selected"))) << "the selection as it was: " << shown(app).toStdString();
    for (const QString& number : {orders.first, orders.second, orders.third})
        EXPECT_TRUE(app.shows(number)) << number.toStdString();
    expectTotals(app, QStringLiteral("2 selected"), QStringLiteral("Total Revenue|2,300.00 EUR"));

    app.click(QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(question, kSlow)) << shown(app).toStdString();
    ProgressWatch progress(app);
    app.clickNear(question, QStringLiteral("Delete"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Delete Result"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(progress.seen().contains(QStringLiteral("Deleting trips..."))) << progress.seen().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Total: 2")));
    EXPECT_TRUE(app.shows(QStringLiteral("Successful: 2")));
    app.screenshot(QStringLiteral("delete-result"));
    app.click(QStringLiteral("OK"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Delete Result"), kSlow));
    ASSERT_TRUE(app.waitUntilGone(orders.second, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitUntilGone(orders.third, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(orders.first));
    EXPECT_FALSE(app.shows(QStringLiteral("selected"))) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    expectTotals(app, QStringLiteral("Work Orders|1"), QStringLiteral("Total Revenue|1,000.00 EUR"));
    app.screenshot(QStringLiteral("deleted"));
}

// In Bulgarian at the least width: the one left selected, completed from the bar's menu, then
// exported with the headings in Bulgarian.
void theSelectionInBulgarian(RealApp& app, const quorvane::testing::UrlCapture& desktop, const ThreeWorkOrders& orders)
{
    quorvane::testing::switchToBulgarianAtTheLeastWidth(app);
    app.screenshot(QStringLiteral("settings-bg"));
    app.click(QStringLiteral("Транспорт"));
    app.click(QStringLiteral("Заявки"));
    ASSERT_TRUE(app.waitFor(orders.first, kSlow)) << shown(app).toStdString();
    tickWorkOrders(app, {orders.first}, QStringLiteral("1 избрани"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    expectTotals(app, QStringLiteral("1 избрани"), QStringLiteral("Общи приходи|1,000.00 EUR"));
    app.screenshot(QStringLiteral("one-selected-bg"));
    expectBulgarianOnly(app);

    updateTheSelectionsStatus(app, {QStringLiteral("Маркирай като завършен"),
        QStringLiteral("Обнови статуса на \"completed\" за 1 заявка(и)?"), QStringLiteral("Обнови"),
        QStringLiteral("Обновяване на статус на курс..."), QStringLiteral("Резултат от Обновяване на статус"), QStringLiteral("Общо: 1"),
        QStringLiteral("Успешни: 1"), QStringLiteral("ОК")}, QStringLiteral("status-bg"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("1 избрани"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.visibleTexts().contains(QStringLiteral("completed")); }, kSlow)) << shown(app).toStdString();
    app.waitForAnswers(std::chrono::milliseconds(kSlow));
    expectTotals(app, QStringLiteral("Заявки|1"), QStringLiteral("Общи приходи|1,000.00 EUR"));
    app.screenshot(QStringLiteral("completed-bg"));
    expectBulgarianOnly(app);

    tickWorkOrders(app, {orders.first}, QStringLiteral("1 избрани"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    qsizetype seen = desktop.opened.size();
    app.click(QStringLiteral("Експорт в Excel"));
    const QString workbook = nextOpenedFile(desktop, seen);
    ASSERT_TRUE(workbook.endsWith(QStringLiteral(".xlsx"))) << workbook.toStdString() << "\n" << shown(app).toStdString();
    expectMessage(app, QStringLiteral("Експортирани 1 заявка(и) в Excel"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("1 избрани"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("exported-bg"));
    expectBulgarianOnly(app);
    const QHash<int, QStringList> rows = spreadsheetRows(workbook);
    ASSERT_EQ(rows.size(), 2) << "the headings and the one exported";
    EXPECT_EQ(rows.value(0).mid(0, 2), (QStringList{QStringLiteral("Номер на заявка"), QStringLiteral("Клиент")}));
    EXPECT_EQ(rows.value(1).value(0), orders.first);
    EXPECT_EQ(rows.value(1).value(6), QStringLiteral("COMPLETED"));
}

void walk(RealApp& app, const quorvane::testing::UrlCapture& desktop)
{
    quorvane::testing::JourneyAccount account;
    quorvane::testing::startCompany(app, account);
    quorvane::testing::watchMessages(&app.window());
    quorvane::testing::addCustomer(app, QStringLiteral("Balkan Cargo OOD"), QStringLiteral("office@balkancargo.bg"));
    quorvane::testing::addCustomer(app, QStringLiteral("Trans Express EOOD"), QStringLiteral("office@transexpress.bg"));
    quorvane::testing::addTruck(app, QStringLiteral("CA 1234 AB"));
    // The spreadsheets go to the user's documents folder (this run's).
    QDir(app.folder().path()).mkpath(QStringLiteral("documents"));
    app.folder().write(QStringLiteral("config/user-dirs.dirs"),
        QStringLiteral("XDG_DOCUMENTS_DIR=\"%1\"\n").arg(app.folder().filePath(QStringLiteral("documents"))).toUtf8());

    ThreeWorkOrders orders;
    threeWorkOrders(app, orders);
    theStatusOfAll(app, orders);
    theSelectionExported(app, desktop, orders);
    theSelectionDeleted(app, orders);
    theSelectionInBulgarian(app, desktop, orders);
}

} // namespace
