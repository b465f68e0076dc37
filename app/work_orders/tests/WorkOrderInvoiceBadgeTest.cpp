// The invoice mark beside a work order's number: nothing (and no space) while the invoice numbers
// are read or when they cannot be read, nothing for an order no invoice holds, the "INV" chip with
// the invoice's number as its tooltip in both languages otherwise, every mark following a reload
// of the numbers together, and an older read never overwriting a newer one.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/SignalWait.h"
#include "core/tests/ui/UiTestSupport.h"
#include "testing/ManualClock.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "work_orders/tests/HeldInvoiceNumbers.h"
#include "work_orders/lists/ui/WorkOrderInvoiceBadge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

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

} // namespace
} // namespace quorvane::testing
