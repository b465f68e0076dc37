// The invoice mark beside a work order's number: nothing (and no space) while the invoice numbers
// are read or when they cannot be read, nothing for an order no invoice holds, the "INV" chip with
// the invoice's number as its tooltip in both languages otherwise, every mark following a reload
// of the numbers together, and an older read never overwriting a newer one; in the work-order
// table, the chip's tooltip wherever the chip is drawn.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/SignalWait.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/tests/HeldInvoiceNumbers.h"
#include "work_orders/lists/ui/WorkOrderDataTable.h"
#include "work_orders/lists/ui/WorkOrderInvoiceBadge.h"
#include "core/shell/AppTheme.h"
#include "core/ui/GenericTable.h"
#include "core/ui/ThemeAccess.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

const Provider<int> invoiceNumbersReloads{"testInvoiceNumbersReloads", [](Ref&) { return 0; }};

// The company's invoice numbers, each read held open until the test answers it.
struct InvoiceNumbersFake {
    ManualClock clock;
    ProviderContainer account{{}, clock};
    std::shared_ptr<HeldInvoiceNumbers> held = std::make_shared<HeldInvoiceNumbers>(invoiceNumbersReloads);
    std::deque<HeldInvoiceNumbers::Read>& reads = held->reads;

    InvoiceNumbersFake() { account.read(workOrderInvoicingPoint) = held; }
    ~InvoiceNumbersFake() { held->endEveryRead(); }
    void answer(std::size_t read, QHash<QString, QString> numbers, bool fails = false) { held->answer(read, std::move(numbers), fails); }
    void reload() { account.invalidate(invoiceNumbersReloads); }
};

bool empty(const WorkOrderInvoiceBadge& badge)
{
    return badge.sizeHint() == QSize(0, 0) && badge.size() == QSize(0, 0) && badge.toolTip().isEmpty()
        && badge.invoiceNumber().isEmpty();
}

TEST(WorkOrderInvoiceBadge, NothingUntilTheNumbersArriveThenTheChipOfItsOrder)
{
    InvoiceNumbersFake fake;
    auto window = makeWindow(QSize(240, 60));
    WorkOrderInvoiceBadge held(fake.account, u"wo-1"_s, window.get());
    WorkOrderInvoiceBadge free(fake.account, u"wo-2"_s, window.get());
    ASSERT_EQ(fake.reads.size(), 2u);
    EXPECT_TRUE(empty(held));
    EXPECT_TRUE(empty(free));

    fake.answer(0, {{u"wo-1"_s, u"INV-2026-0042"_s}});
    fake.answer(1, {{u"wo-1"_s, u"INV-2026-0042"_s}});
    ASSERT_TRUE(eventually([&] { return !held.invoiceNumber().isEmpty(); }));
    EXPECT_EQ(held.toolTip(), u"Invoice: INV-2026-0042"_s);
    EXPECT_EQ(held.size(), WorkOrderInvoiceBadge::chipSize(held.font()));
    EXPECT_GT(held.width(), 22);
    EXPECT_EQ(held.height(), 18);
    EXPECT_TRUE(empty(free));

    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(held.toolTip(), u"Фактура: INV-2026-0042"_s);
}

TEST(WorkOrderInvoiceBadge, AFailedReadHidesEveryMarkWithoutAMessage)
{
    InvoiceNumbersFake fake;
    auto window = makeWindow(QSize(240, 60));
    WorkOrderInvoiceBadge badge(fake.account, u"wo-1"_s, window.get());
    fake.answer(0, {{u"wo-1"_s, u"INV-1"_s}}, true);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(empty(badge));
    EXPECT_TRUE(window->findChildren<QLabel*>().isEmpty());
}

// Both marks read again when the numbers change; the one whose newer read ends first keeps it
// even when the older read ends later.
TEST(WorkOrderInvoiceBadge, AReloadMovesEveryMarkAndTheNewestReadWins)
{
    InvoiceNumbersFake fake;
    auto window = makeWindow(QSize(240, 60));
    WorkOrderInvoiceBadge first(fake.account, u"wo-1"_s, window.get());
    WorkOrderInvoiceBadge second(fake.account, u"wo-2"_s, window.get());
    fake.answer(0, {{u"wo-1"_s, u"INV-1"_s}});
    fake.answer(1, {{u"wo-1"_s, u"INV-1"_s}});
    ASSERT_TRUE(eventually([&] { return first.invoiceNumber() == u"INV-1"_s; }));
    EXPECT_TRUE(empty(second));

    fake.reload();
    ASSERT_EQ(fake.reads.size(), 4u);
    // While the numbers are read again nothing is shown.
    EXPECT_TRUE(empty(first));
    const QHash<QString, QString> moved{{u"wo-2"_s, u"INV-7"_s}};
    fake.answer(2, moved);
    fake.answer(3, moved);
    ASSERT_TRUE(eventually([&] { return second.invoiceNumber() == u"INV-7"_s; }));
    EXPECT_TRUE(empty(first));

    // A third read answered before the second: the second's late answer is dropped.
    fake.reload();
    fake.reload();
    ASSERT_EQ(fake.reads.size(), 8u);
    fake.answer(6, {{u"wo-1"_s, u"INV-9"_s}});
    ASSERT_TRUE(eventually([&] { return first.invoiceNumber() == u"INV-9"_s; }));
    fake.answer(4, {{u"wo-1"_s, u"INV-OLD"_s}});
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(first.invoiceNumber(), u"INV-9"_s);
}

TEST(WorkOrderInvoiceBadge, Pictures)
{
    ensureFonts();
    InvoiceNumbersFake fake;
    auto window = makeWindow(QSize(220, 44));
    window->setObjectName(u"invoiceBadgeWindow"_s);
    auto* row = new QHBoxLayout(window.get());
    auto* number = new QLabel(u"WO-2026-0107"_s, window.get());
    number->setTextFormat(Qt::PlainText);
    row->addWidget(number);
    auto* badge = new WorkOrderInvoiceBadge(fake.account, u"wo-1"_s, window.get());
    row->addWidget(badge);
    row->addStretch();
    window->show();
    fake.answer(0, {{u"wo-1"_s, u"INV-2026-0042"_s}});
    ASSERT_TRUE(eventually([&] { return !badge->invoiceNumber().isEmpty(); }));
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        window->setStyleSheet(u"QWidget#invoiceBadgeWindow { background: %1; }"_s.arg(themeOf(window.get()).scheme.surface.name()));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(QDir(screenshotDir()).filePath(u"work-order-invoice-badge-%1.png"_s.arg(suffix))));
    });
}

// The table's number cell draws the chip at its right, centred across the row: resting the pointer
// anywhere on the drawn chip, from its top to its bottom edge, tells the invoice; left of it, on
// the number, nothing.
TEST(WorkOrderInvoiceBadge, TheTablesChipTellsItsInvoiceWhereverItIsDrawn)
{
    auto window = makeWindow(QSize(900, 300));
    auto* table = new WorkOrderDataTable(nullptr, {}, window.get());
    table->resize(window->size());
    window->show();
    TripTableRow row;
    row.id = u"wo-1"_s;
    row.tripNumber = u"202701-00001"_s;
    row.status = u"completed"_s;
    table->setRows({row}, 1);
    table->setInvoiceNumbers({{u"wo-1"_s, u"INV-7"_s}});
    QTableView* view = table->table()->view();
    QCoreApplication::processEvents();
    const QRect cell = view->visualRect(view->model()->index(0, 1));
    ASSERT_FALSE(cell.isEmpty());
    const QImage shot = view->viewport()->grab().toImage();
    const QColor fill = themeOf(view).scheme.primaryContainer;
    QRect drawn;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (shot.pixelColor(x, y) == fill)
                drawn |= QRect(x, y, 1, 1);
    ASSERT_GT(drawn.height(), 10) << "no chip drawn in the number cell";
    const auto tipAt = [&](QPoint at) {
        // A tooltip told to hide fades out first: the next one is read once it has gone.
        QToolTip::hideText();
        EXPECT_TRUE(eventually([] { return !QToolTip::isVisible(); }));
        QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &hover);
        if (!QToolTip::isVisible())
            return QString();
        QTextDocument read;
        read.setHtml(QToolTip::text());
        return read.toPlainText();
    };
    for (const int y : {drawn.top() + 1, drawn.center().y(), drawn.bottom() - 1})
        EXPECT_EQ(tipAt(QPoint(drawn.center().x(), y)), u"Invoice: INV-7"_s) << "at " << y - drawn.top() << " px into the chip";
    EXPECT_EQ(tipAt(QPoint(drawn.left() - 12, drawn.center().y())), QString());
    QToolTip::hideText();
}

// At the column's width as the table opens, a number of the company's form stands whole beside
// its invoice mark: its drawn ink spans the number's full advance, not an elided "202701-…". The
// picture shows the row in both languages' fonts.
TEST(WorkOrderInvoiceBadge, TheMarkedNumberStandsWholeInTheColumnAsItOpens)
{
    ensureFonts();
    auto window = makeWindow(QSize(900, 300));
    auto* table = new WorkOrderDataTable(nullptr, {}, window.get());
    table->resize(window->size());
    window->show();
    TripTableRow row;
    row.id = u"wo-1"_s;
    row.tripNumber = u"202701-00008"_s;
    row.status = u"completed"_s;
    TripTableRow forwarded = row;
    forwarded.id = u"wo-2"_s;
    forwarded.isForwarder = true;
    table->setRows({row, forwarded}, 2);
    table->setInvoiceNumbers({{u"wo-1"_s, u"INV-7"_s}, {u"wo-2"_s, u"INV-8"_s}});
    QTableView* view = table->table()->view();
    QCoreApplication::processEvents();
    QFont number = view->font();
    number.setPixelSize(13);
    number.setWeight(QFont::DemiBold);
    const QRect whole = QFontMetrics(number).boundingRect(row.tripNumber);
    const QImage shot = view->viewport()->grab().toImage();
    const QColor fill = themeOf(view).scheme.primaryContainer;
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r == 0 ? "own order" : "forwarded order");
        const QRect cell = view->visualRect(view->model()->index(r, 1));
        ASSERT_FALSE(cell.isEmpty());
        int chipLeft = cell.right();
        for (int x = cell.left(); x <= cell.right(); ++x)
            if (shot.pixelColor(x, cell.center().y()) == fill) {
                chipLeft = x;
                break;
            }
        ASSERT_LT(chipLeft, cell.right()) << "no chip drawn in the number cell";
        // The number's ink: the darkest pixels of the cell left of the chip, on the number's line.
        const int ground = shot.pixelColor(cell.left() + 2, cell.top() + 2).lightness();
        int left = -1;
        int right = -1;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x < chipLeft; ++x)
                if (ground - shot.pixelColor(x, y).lightness() > 120) {
                    left = left < 0 ? x : std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(left, 0) << "no number drawn";
        EXPECT_GE(right - left + 1, whole.width() - 2) << "the number is cut: " << right - left + 1 << " of " << whole.width() << " px";
    }
    inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->viewport()->grab().save(QDir(screenshotDir()).filePath(u"work-order-marked-number-%1.png"_s.arg(suffix))));
    });
}

} // namespace
} // namespace quorvane::testing
