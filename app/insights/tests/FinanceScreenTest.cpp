// The Finance tab against the real local backend: a seeded company's key figures and its months
// as a chart, hidden amounts, the period, the links, and the wide, compact and very narrow forms
// by width, with pictures in both themes and languages.

#include "core/auth/AccountSession.h"
#include "core/backend/AuthClient.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/auth/AuthProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/RouteTable.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/DateRangeControls.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/SideNavigation.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/FinanceFigures.h"
#include "finance/api/FinanceScreenChoices.h"
#include "work_orders/api/WorkOrderInvoicing.h"
#include "finance/tests/FinanceTestMember.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "core/shell/AppModules.h"
#include "core/util/SofiaTime.h"
#include "finance/FinanceModule.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/ui/FinanceDrilldownPage.h"
#include "finance/ui/InvoicingScreen.h"
#include "insights/tests/PeriodFuelDocuments.h"
#include "insights/tests/ScreenContext.h"
#include "insights/ui/FinanceCardGrid.h"
#include "insights/ui/FinanceDashboardCardGrid.h"
#include "insights/ui/FinanceDashboardLayoutDialog.h"
#include "insights/ui/FinanceScreen.h"
#include "insights/ui/finance/FinanceDashboardBody.h"
#include "insights/ui/finance/FinanceFigureCard.h"
#include "insights/ui/finance/FinanceKpiSection.h"
#include "insights/ui/finance/FinanceLinkCard.h"
#include "insights/ui/finance/FinancePieChart.h"
#include "insights/ui/finance/FinanceTypeDonutPanel.h"
#include "insights/ui/finance/RevenueExpensesChart.h"
#include "insights/ui/FinanceChartDrawing.h"
#include "insights/ui/FinanceTruckFilter.h"
#include "testing/AppComposition.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QDragEnterEvent>
#include <QFontMetricsF>
#include <QMimeData>
#include <qcoro/qcorotimer.h>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::eventually;
using testing::runTask;

QStringList labelTexts(const QList<ChartAxisLabel>& labels)
{
    QStringList texts;
    for (const ChartAxisLabel& label : labels)
        texts.append(label.text);
    return texts;
}

QStringList monthLabels(RevenueExpensesChart* chart)
{
    return labelTexts(chart->figure().xLabels);
}

QStringList amountLabels(RevenueExpensesChart* chart)
{
    return labelTexts(chart->figure().yLabels);
}

// The middle of a section of a pie as drawn, in the coordinates of the place its pointer lands:
// half way through its ring at half its angle (angles run clockwise from 12 o'clock).
QPoint sectionMiddle(const FinancePieChart& pie, int section)
{
    const PieChartDrawn drawn = pie.drawn();
    const QRectF plot = drawn.plot;
    const double outer = std::min(plot.width(), plot.height()) / 2;
    const double radius = outer * (1 + drawn.holeShare) / 2;
    const PieChartDrawnSection& slice = drawn.sections.at(section);
    const double angle = qDegreesToRadians(slice.startAngle + slice.angleSpan / 2);
    const QPointF at = plot.center() + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
    return pie.surface()->mapFrom(&pie, at.toPoint());
}

bool kpiWide(QWidget& window)
{
    auto* section = window.findChild<FinanceKpiSection*>();
    return section && section->isWide();
}

bool chooseFromMenu(QWidget& root, const QString& menuName, const QString& actionName)
{
    auto* menu = root.findChild<QMenu*>(menuName);
    if (!menu)
        return false;
    for (QAction* action : menu->actions())
        if (action->objectName() == actionName) {
            action->trigger();
            return true;
        }
    return false;
}

bool isFrameOf(const FinanceDashboardCardFrame* frame, FinanceDashboardCardId id)
{
    return frame && frame->objectName() == u"financeCardFrame_"_qs + enumName(id);
}

FinanceDashboardCardFrame* cardFrame(QWidget& root, FinanceDashboardCardId id)
{
    return root.findChild<FinanceDashboardCardFrame*>(u"financeCardFrame_"_qs + enumName(id));
}

// Another card dragged over `target` and dropped there, as the drag of its handle delivers it;
// whether the frame showed itself as a place to drop while the card hovered.
bool dropCardOn(FinanceDashboardCardFrame* target, FinanceDashboardCardId dragged)
{
    std::unique_ptr<QMimeData> data(financeCardMimeData(dragged));
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    const bool highlighted = enter.isAccepted() && target->property("dropHighlighted").toBool();
    QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return highlighted;
}

// Sources whose every figure fails, or never arrives: the tab's error and loading states.
QCoro::Task<FinanceSummary> failingSummary(Ref, const FinanceScope&)
{
    throw StateError(u"The figures could not be read"_qs);
    co_return FinanceSummary{};
}

QCoro::Task<TripInvoicingSummary> pendingCoverage(Ref, const FinanceScope&)
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return TripInvoicingSummary{};
}

QCoro::Task<QList<CounterpartyTotal>> pendingVendors(Ref, const FinanceScope&)
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
    co_return QList<CounterpartyTotal>{};
}

const FutureProviderFamily<FinanceSummary, FinanceScope> failingSummaryProvider{"testFailingSummary",
    ProviderScope::account, failingSummary, Retention::disposeImmediately()};
const FutureProviderFamily<TripInvoicingSummary, FinanceScope> pendingCoverageProvider{"testPendingCoverage",
    ProviderScope::account, pendingCoverage, Retention::disposeImmediately()};
const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope> pendingVendorsProvider{"testPendingVendors",
    ProviderScope::account, pendingVendors, Retention::disposeImmediately()};

// The product's sources but for the summary, which fails, and the coverage and suppliers, which
// never arrive.
class FailingSources : public FinanceDashboardSources {
public:
    const FutureProviderFamily<FinanceSummary, FinanceScope>& summary() const override { return failingSummaryProvider; }
    const FutureProviderFamily<TripInvoicingSummary, FinanceScope>& invoicingCoverage() const override
    {
        return pendingCoverageProvider;
    }
    const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope>& vendorExpenses() const override
    {
        return pendingVendorsProvider;
    }
    const FutureProviderFamily<QList<CounterpartyTotal>, FinanceScope>& customerRevenue() const override
    {
        return m_product->customerRevenue();
    }
    const FutureProviderFamily<QList<TruckFinance>, FinanceScope>& truckFinance() const override
    {
        return m_product->truckFinance();
    }
    const FutureProviderFamily<FinanceTypeBreakdown, FinanceScope>& typeBreakdown() const override
    {
        return m_product->typeBreakdown();
    }
    const FutureProviderFamily<QList<TruckFuelExpenditure>, FinanceScope>& fuelByTruck() const override
    {
        return m_product->fuelByTruck();
    }
    const FutureProviderFamily<UninvoicedTripAging, FinanceScope>& uninvoicedAging() const override
    {
        return m_product->uninvoicedAging();
    }
    void refresh(ProviderContainer&) const override {}

private:
    std::unique_ptr<FinanceDashboardSources> m_product = makeFinanceDashboardSources();
};

class FinanceScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        companyId = seed.createCompany(u"Tab Freight"_qs);
        // The finance module's sources, as the application registers them.
        std::vector<ProviderOverride> app;
        app.push_back(financeDashboardSourcesPoint.overrideWith([](Ref&) { return makeFinanceDashboardSources(); }));
        app.push_back(transportHubFinancePoint.overrideWith(
            [](Ref&) { return std::shared_ptr<TransportHubFinance>(std::make_shared<testing::PeriodFuelDocuments>()); }));
        app.push_back(localPreferenceStoreProvider.overrideWithValue(PreferenceStoreFactory(preferences.factory())));
        // A changed document (or a Retry) drops every figure, as the finance module implements it.
        app.push_back(financeDependentViewsPoint.overrideWith(
            [](Ref&) { return std::shared_ptr<FinanceDependentViews>(makeFinanceFigureViews()); }));
        owner = std::make_unique<testing::FinanceTestMember>(seed, companyId, u"owner"_qs, clock,
            std::vector<ProviderOverride>{}, std::move(app));
        InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
        // February: two million of revenue (the year that drew a grey block of grid lines);
        // March: 1,000 of revenue and a paid expense of 100 to Fuel Ltd, 20 % VAT on each.
        Invoice big = testing::sampleInvoice(u"F-1"_qs, 1, 2000000, u"2025-03-20"_qs);
        big.issueDate = *Instant::parseIso(u"2025-02-03"_qs);
        runTask(invoices.createInvoice(big));
        runTask(invoices.createInvoice(testing::sampleInvoice(u"F-2"_qs, 1, 1000, u"2025-03-20"_qs)));
        Invoice fuel = testing::sampleInvoice(u"S-1"_qs, 1, 100);
        fuel.paymentType = PaymentType::credit;
        fuel.clientName = u"Fuel Ltd"_qs;
        fuel.status = InvoiceStatus::paid;
        fuel.issueDate = *Instant::parseIso(u"2025-03-05"_qs);
        runTask(invoices.createInvoice(fuel));
        auth.user = owner->userId;
        router = std::make_unique<AppRouter>(quorvane::testing::appRouteTable(), auth);
        router->go(u"/finance"_qs);
    }

    PageContext context()
    {
        return testing::navigateThroughRouter(
            testing::screenContext(*owner->account, *owner->app, clock, nullptr, router.get(), &navigation), *router);
    }

    static QString text(QWidget& root, const QString& name)
    {
        auto* label = root.findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    void resize(QWidget& window, FinanceScreen* screen, int width)
    {
        window.resize(width, 900);
        screen->resize(window.size());
        QCoreApplication::processEvents();
    }

    void pictures(QWidget& window, const QString& name)
    {
        testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
            // The tab builds itself again in the new theme or language on the next turn.
            eventually([&] { return window.findChild<RevenueExpensesChart*>() != nullptr; }, 3000);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            // The pies grow into their sections over 150 ms.
            EXPECT_TRUE(testing::untilStill(&window)) << suffix.toStdString();
            EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
        });
        // Back in light and English: the tab is built once more, in English.
        ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueExpensesTitle"_qs) == u"Revenue vs Expenses"_qs; }));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The tab at 1280 px in the company's layout first (the types as lists), then with the types
    // as donuts; false when the lists never came or the menu had no such choice.
    [[nodiscard]] bool showWithTypesAsDonuts(QWidget& window, FinanceScreen*& screen)
    {
        screen = new FinanceScreen(context(), &window);
        resize(window, screen, 1280);
        window.show();
        return eventually([&] { return window.findChild<QWidget*>(u"financeTypesIncome_1"_qs) != nullptr; }, 20000)
            && chooseFromMenu(window, u"financeCardViewMenu_financeTypes"_qs, u"chart"_qs);
    }

    // March: an invoice of five more line types beside the seeded income, six in all: more than
    // either form of the type card shows at first.
    void addFiveIncomeTypes()
    {
        Invoice typed = testing::sampleInvoice(u"T-1"_qs, 1, 100, u"2025-04-20"_qs);
        typed.items[0].itemType = u"Type 1"_qs;
        for (int i = 2; i <= 5; ++i) {
            InvoiceLineItem item = typed.items[0];
            item.itemType = QStringLiteral("Type %1").arg(i);
            item.unitPrice = 10 * i;
            typed.items.append(item);
        }
        typed.issueDate = *Instant::parseIso(u"2025-03-06"_qs);
        runTask(owner->account->read(invoiceRepositoryProvider).createInvoice(typed));
    }

    // One card (found again after each rebuild) in every theme and language.
    void cardPictures(QWidget& window, const QString& cardName, const QString& name)
    {
        testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
            QWidget* card = nullptr;
            eventually([&] { return (card = window.findChild<QWidget*>(cardName)) != nullptr && card->isVisible(); }, 3000);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            // Its pies and bars grow in first.
            EXPECT_TRUE(testing::untilStill(&window)) << suffix.toStdString();
            card = window.findChild<QWidget*>(cardName);
            ASSERT_NE(card, nullptr) << cardName.toStdString();
            EXPECT_TRUE(card->grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
        });
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    testing::AccountSeed seed;
    testing::MemoryPreferenceStore preferences;
    testing::ManualClock clock{*Instant::parseIso(u"2025-03-10T14:00:00Z"_qs)};
    QString companyId;
    std::unique_ptr<testing::FinanceTestMember> owner;
    testing::FakeRouterAuth auth;
    std::unique_ptr<AppRouter> router;
    quorvane::testing::AppNavigationState navigation;
};

TEST_F(FinanceScreenTest, KeyFiguresAndTheMonthsChartOfTheSeededCompany)
{
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();
    EXPECT_EQ(screen->preset(), DateRangePreset::allTime);
    EXPECT_EQ(formatShortDateRange(screen->range(), Language::english), u"1/1/2020 - 10/3/2025"_qs);

    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
    struct Figure {
        const char* name;
        const char* text;
    };
    const Figure figures[] = {
        {"financeRevenueBreakdownGrossLabel", "Revenue (gross)"},
        {"financeRevenueBreakdownGrossPercent", "100.0%"},
        {"financeRevenueBreakdownNetAmount", "2,001,000.00 EUR"},
        {"financeRevenueBreakdownNetPercent", "83.3%"},
        {"financeRevenueBreakdownVatAmount", "400,200.00 EUR"},
        {"financeRevenueBreakdownVatPercent", "16.7%"},
        {"financeExpenseBreakdownGrossAmount", "120.00 EUR"},
        {"financeExpenseBreakdownNetPercent", "83.3%"},
        {"financeNetProfitGrossAmount", "2,401,080.00 EUR"},
        {"financeNetProfitNetAmount", "2,000,900.00 EUR"},
        {"financeNetProfitVatLabel", "VAT Balance"},
        {"financeNetProfitVatAmount", "400,180.00 EUR"},
        {"financeCollectionsVatLabel", "VAT Payable"},
        {"financeCollectionsVatAmount", "400,180.00 EUR"},
        {"financeCollectionsTotalVat", "Total VAT: 400,180.00 EUR"},
    };
    for (const Figure& f : figures)
        EXPECT_EQ(text(window, QString::fromLatin1(f.name)), QString::fromUtf8(f.text)) << f.name;
    // The one supplier of the period.
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeVendor_1"_qs) != nullptr; }));
    auto* vendor = window.findChild<QWidget*>(u"financeVendor_1"_qs);
    EXPECT_EQ(text(*vendor, u"rankedAmountTitle"_qs), u"Fuel Ltd"_qs);
    EXPECT_EQ(text(*vendor, u"rankedAmountSubtitle"_qs), u"1 document"_qs);
    EXPECT_EQ(text(*vendor, u"rankedAmountValue"_qs), u"120.00 EUR"_qs);
    EXPECT_EQ(window.findChild<QWidget*>(u"financeVendor_2"_qs), nullptr);
    // No work orders: every row of the order card counts nothing.
    ASSERT_TRUE(eventually([&] { return !text(window, u"financeOrderStatusTotalAmount"_qs).isEmpty(); }));
    EXPECT_EQ(text(window, u"financeOrderStatusTotalAmount"_qs), u"0 • 0.00 EUR"_qs);

    // The months as two curves; two million keeps its grid to a few lines of half a million.
    RevenueExpensesChart* chart = nullptr;
    ASSERT_TRUE(eventually([&] { return (chart = window.findChild<RevenueExpensesChart*>()) != nullptr; }));
    ASSERT_NE(chart->surface(), nullptr);
    const QList<ChartCurve>& curves = chart->figure().curves;
    ASSERT_EQ(curves.size(), 2);
    EXPECT_EQ(curves[0].points, (QList<QPointF>{{0, 2400000}, {1, 1200}}));
    EXPECT_EQ(curves[1].points, (QList<QPointF>{{0, 0}, {1, 120}}));
    EXPECT_EQ(curves[0].colour, QColor(0x2F, 0xA5, 0x6A));
    EXPECT_EQ(curves[1].colour, QColor(0xD0, 0x4B, 0x4B));
    EXPECT_EQ(amountLabels(chart), (QStringList{u"0k"_qs, u"500k"_qs, u"1000k"_qs, u"1500k"_qs,
                                                          u"2000k"_qs, u"2500k"_qs}));
    // Both months are labelled once the chart has its width.
    EXPECT_TRUE(eventually([&] {
        chart = window.findChild<RevenueExpensesChart*>();
        return chart && monthLabels(chart) == QStringList{u"2025-02"_qs, u"2025-03"_qs};
    }));
    // The last month's label is centred on the plot's right edge and shows whole.
    {
        auto* view = chart->findChild<QChartView*>();
        ASSERT_NE(view, nullptr);
        auto* axis = qobject_cast<QCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
        ASSERT_NE(axis, nullptr);
        const double half = QFontMetricsF(axis->labelsFont()).horizontalAdvance(u"2025-03"_qs) / 2;
        const auto labelEnd = [&] { return view->mapFromScene(view->chart()->plotArea().topRight()).x() + half; };
        EXPECT_TRUE(eventually([&] { return labelEnd() <= view->viewport()->width(); }))
            << labelEnd() << " > " << view->viewport()->width();
    }
    // The page stands as high as its cards need: none of them cut short at the foot.
    for (FinanceDashboardCardFrame* frame : window.findChildren<FinanceDashboardCardFrame*>()) {
        SCOPED_TRACE(frame->objectName().toStdString());
        EXPECT_GE(frame->height(), frame->minimumSizeHint().height());
    }
    pictures(window, u"finance-tab-1280"_qs);
    // A press on February's revenue point shows its amount in the revenue colour; one far from
    // every point shows nothing; the release on the point opens February's revenue.
    {
        // The pictures built the page again in each theme and language: the chart of now.
        ASSERT_TRUE(eventually([&] {
            chart = window.findChild<RevenueExpensesChart*>();
            return chart && monthLabels(chart).size() == 2;
        }));
        const QPoint february = chart->positionOf(0, 0).toPoint();
        const QString tip = chart->tooltipNear(QPointF(february) + QPointF(3, 4));
        EXPECT_TRUE(tip.contains(u"2,400,000.00 EUR"_qs)) << tip.toStdString();
        EXPECT_TRUE(tip.contains(u"#2fa56a"_qs, Qt::CaseInsensitive)) << tip.toStdString();
        EXPECT_EQ(chart->tooltipNear(QPointF(february) + QPointF(9, 9)), QString());
        QSignalSpy taps(chart, &RevenueExpensesChart::pointTapped);
        QTest::mousePress(chart->surface(), Qt::LeftButton, {}, february);
        EXPECT_TRUE(QToolTip::text().contains(u"2,400,000.00 EUR"_qs)) << QToolTip::text().toStdString();
        QTest::mouseRelease(chart->surface(), Qt::LeftButton, {}, february);
        ASSERT_EQ(taps.size(), 1);
        EXPECT_EQ(taps.first(), (QVariantList{0, 0}));
        EXPECT_TRUE(router->currentLocation().startsWith(u"/finance/invoicing?"_qs)) << router->currentLocation().toStdString();
        EXPECT_TRUE(router->currentLocation().contains(u"2025-02"_qs)) << router->currentLocation().toStdString();
        router->pop();
        QToolTip::hideText();
    }

    // Hidden amounts: every amount, percent and axis label is masked; the labels stay.
    auto* toggle = window.findChild<QToolButton*>(u"financeAmountsToggle"_qs);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->toolTip(), u"Hide"_qs);
    toggle->click();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"••••"_qs; }));
    for (const char* name : {"financeRevenueBreakdownGrossPercent", "financeNetProfitVatAmount", "financeNetProfitVatPercent",
             "financeCollectionsVatAmount", "financeOrderStatusTotalAmount"})
        EXPECT_EQ(text(window, QString::fromLatin1(name)), u"••••"_qs) << name;
    EXPECT_EQ(text(window, u"financeCollectionsTotalVat"_qs), u"Total VAT: ••••"_qs);
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeVendor_1"_qs) != nullptr; }));
    vendor = window.findChild<QWidget*>(u"financeVendor_1"_qs);
    EXPECT_EQ(text(*vendor, u"rankedAmountSubtitle"_qs), u"••••"_qs);
    EXPECT_EQ(text(*vendor, u"rankedAmountValue"_qs), u"••••"_qs);
    EXPECT_EQ(text(*vendor, u"rankedAmountTitle"_qs), u"Fuel Ltd"_qs);
    EXPECT_EQ(text(window, u"financeCollectionsVatLabel"_qs), u"VAT Payable"_qs);
    chart = window.findChild<RevenueExpensesChart*>();
    ASSERT_NE(chart, nullptr);
    for (const QString& label : amountLabels(chart))
        EXPECT_TRUE(label.startsWith(u"••••"_qs)) << label.toStdString();
    {
        const QPoint february = chart->positionOf(0, 0).toPoint();
        const QString tip = chart->tooltipNear(QPointF(february));
        EXPECT_TRUE(tip.contains(u"••••"_qs)) << tip.toStdString();
        EXPECT_FALSE(tip.contains(u"2,400"_qs)) << tip.toStdString();
    }
    toggle = window.findChild<QToolButton*>(u"financeAmountsToggle"_qs);
    EXPECT_EQ(toggle->toolTip(), u"Show"_qs);
    pictures(window, u"finance-tab-hidden-1280"_qs);
    toggle = window.findChild<QToolButton*>(u"financeAmountsToggle"_qs);
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));

    // March alone: the period chip's choice reaches every figure, in place: the page, its body and
    // the chip stay, each card follows the new period.
    auto* chip = window.findChild<DateRangePresetChip*>(u"financePeriodChip"_qs);
    ASSERT_NE(chip, nullptr);
    const QPointer<DateRangePresetChip> keptChip(chip);
    const QPointer<FinanceDashboardBody> keptBody(screen->body());
    const QPointer<QWidget> keptVendors(window.findChild<QWidget*>(u"financeVendorExpenses"_qs));
    const QString allTimeText = chip->text();
    emit chip->changed(dateRangeForPreset(DateRangePreset::currentMonth, clock.now()), DateRangePreset::currentMonth);
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"1,200.00 EUR"_qs; }));
    EXPECT_EQ(screen->preset(), DateRangePreset::currentMonth);
    EXPECT_TRUE(keptChip && keptBody && keptVendors);
    EXPECT_EQ(screen->body(), keptBody.data());
    EXPECT_NE(chip->text(), allTimeText);
    ASSERT_TRUE(eventually([&] {
        chart = window.findChild<RevenueExpensesChart*>();
        return chart && chart->figure().curves[0].points == QList<QPointF>{{0, 1200}};
    }));
    EXPECT_EQ(amountLabels(chart), (QStringList{u"0k"_qs, u"1k"_qs}));
    EXPECT_EQ(chart->figure().minX, -0.5);
    EXPECT_EQ(chart->figure().maxX, 0.5);
    // A card built again afterwards (its view switched) takes the period of now, not of the page's build.
    FinanceDashboardLayoutStore& layoutStore = owner->account->read(financeDashboardLayoutProvider);
    layoutStore.setVariant(FinanceDashboardCardId::revenueExpenses, FinanceDashboardCardVariant::list);
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeMonthRow_2025-03"_qs) != nullptr; }));
    EXPECT_EQ(window.findChild<QWidget*>(u"financeMonthRow_2025-02"_qs), nullptr);
    layoutStore.setVariant(FinanceDashboardCardId::revenueExpenses, FinanceDashboardCardVariant::chart);
    ASSERT_TRUE(eventually([&] { return window.findChild<RevenueExpensesChart*>() != nullptr; }));

    // Refresh reads every figure afresh: an invoice saved elsewhere shows.
    runTask(owner->account->read(invoiceRepositoryProvider).createInvoice(testing::sampleInvoice(u"F-3"_qs, 1, 500, u"2025-03-25"_qs)));
    auto* refresh = window.findChild<QToolButton*>(u"financeRefresh"_qs);
    ASSERT_NE(refresh, nullptr);
    refresh->click();
    EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"1,800.00 EUR"_qs; }))
        << text(window, u"financeRevenueBreakdownGrossAmount"_qs).toStdString();
}

TEST_F(FinanceScreenTest, FailedAndLoadingFiguresShowInTheirOwnCards)
{
    ProviderContainer app({financeDashboardSourcesPoint.overrideWith([](Ref&) { return std::make_unique<FailingSources>(); }),
                              overrideBackendClient(*owner->client)},
        clock);
    ProviderContainer account(app, ProviderScope::account, {accountUserIdProvider.overrideWithValue(owner->userId)});
    PageContext c = context();
    c.app = &app;
    c.account = &account;
    QWidget window;
    auto* screen = new FinanceScreen(c, &window);
    resize(window, screen, 1280);
    window.show();
    // The four summary cards say why; the order card and the suppliers still load.
    ASSERT_TRUE(eventually([&] { return !text(window, u"financeRevenueBreakdownError"_qs).isEmpty(); }));
    for (const char* name : {"financeRevenueBreakdownError", "financeExpenseBreakdownError", "financeNetProfitError",
             "financeCollectionsError"})
        EXPECT_EQ(text(window, QString::fromLatin1(name)), u"Error loading KPIs: The figures could not be read"_qs) << name;
    EXPECT_EQ(text(window, u"financeRevenueExpensesError"_qs), u"Error: The figures could not be read"_qs);
    EXPECT_NE(window.findChild<QWidget*>(u"financeOrderStatusLoading"_qs), nullptr);
    EXPECT_NE(window.findChild<QWidget*>(u"financeVendorExpensesLoading"_qs), nullptr);
    testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(u"finance-tab-errors-loading-"_qs + suffix + u".png"_qs)));
    });
}

// The open balances of the tab's documents cannot be read: every figure made of those documents
// says so in its card, never an amount that counts each invoice as owed whole, and Refresh reads
// them once the backend answers again.
TEST_F(FinanceScreenTest, FiguresWhoseBalancesCannotBeReadShowTheirErrorUntilRefreshReadsThem)
{
    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/invoice_balances"}, {"status", 500},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    const auto cleared = qScopeGuard([&] { seed.clearFaults(); });
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();
    // Whichever the tab shows first: its error, or the amounts it would show without the balances.
    ASSERT_TRUE(eventually([&] {
        return !text(window, u"financeRevenueBreakdownError"_qs).isEmpty()
            || !text(window, u"financeRevenueBreakdownGrossAmount"_qs).isEmpty();
    }, 20000));
    const QString why = u"Service temporarily unavailable"_qs;
    for (const char* kpi : {"financeRevenueBreakdownError", "financeExpenseBreakdownError", "financeNetProfitError",
             "financeCollectionsError"})
        EXPECT_TRUE(eventually([&] { return text(window, QString::fromLatin1(kpi)) == u"Error loading KPIs: "_qs + why; }))
            << kpi << ": " << text(window, QString::fromLatin1(kpi)).toStdString();
    for (const char* card : {"financeRevenueExpensesError", "financeUpcomingError", "financeTopCustomersError"})
        EXPECT_TRUE(eventually([&] { return text(window, QString::fromLatin1(card)) == u"Error: "_qs + why; }))
            << card << ": " << text(window, QString::fromLatin1(card)).toStdString();
    for (const char* amount : {"financeRevenueBreakdownGrossAmount", "financeCollectionsVatAmount", "financeNetProfitGrossAmount"})
        EXPECT_EQ(window.findChild<QLabel*>(QString::fromLatin1(amount)), nullptr) << amount;
    EXPECT_EQ(window.findChild<RevenueExpensesChart*>(), nullptr);

    seed.clearFaults();
    window.findChild<QToolButton*>(u"financeRefresh"_qs)->click();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }, 20000));
    EXPECT_EQ(text(window, u"financeCollectionsVatAmount"_qs), u"400,180.00 EUR"_qs);
    EXPECT_EQ(window.findChild<QLabel*>(u"financeRevenueBreakdownError"_qs), nullptr);
}

TEST_F(FinanceScreenTest, ANarrowWindowKeepsItsWidth)
{
    // In a laid-out window, as in the application: the tab takes the compact form for the width it
    // is given and never holds the window wider.
    for (const int width : {560, 359}) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new FinanceScreen(context(), &window));
        window.resize(width, 800);
        window.show();
        ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeCompact"_qs) != nullptr; })) << width;
        EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(window.width(), width);
        EXPECT_EQ(window.findChild<QWidget*>(u"financeWide"_qs), nullptr);
    }
}

// Opened in Bulgarian, wide and compact: the period and truck chips read in Bulgarian too, as
// they do after a switch of language (each build makes them again).
TEST_F(FinanceScreenTest, ThePeriodAndTruckChipsReadInTheScreensLanguage)
{
    for (const int width : {1280, 560}) {
        SCOPED_TRACE(width);
        QWidget window;
        AppStrings::setScope(&window, Language::bulgarian);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new FinanceScreen(context(), &window));
        window.resize(width, 800);
        window.show();
        const auto chipTexts = [&] {
            auto* period = window.findChild<DateRangePresetChip*>(u"financePeriodChip"_qs);
            auto* truck = window.findChild<DashboardTruckChip*>(u"financeTruckChip"_qs);
            return period && truck ? period->text() + u'|' + truck->text() : QString();
        };
        EXPECT_TRUE(eventually([&] { return chipTexts() == u"Всички|Всички камиони"_qs; })) << chipTexts().toStdString();
    }
}

TEST_F(FinanceScreenTest, FormsByWidthLinksAndActions)
{
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 901);
    window.show();
    ASSERT_TRUE(eventually([&] { return kpiWide(window); }));
    EXPECT_FALSE(screen->isCompact());

    // The links: Invoicing pushes the invoice list; Reports opens the finance reports (driven in
    // the report flow's tests).
    auto* reports = window.findChild<FinanceLinkCard*>(u"financeLinkReports"_qs);
    ASSERT_NE(reports, nullptr);
    EXPECT_TRUE(reports->isEnabled());
    EXPECT_NE(reports->toolTip(), u"Not available yet"_qs);
    auto* invoicing = window.findChild<FinanceLinkCard*>(u"financeLinkInvoicing"_qs);
    ASSERT_NE(invoicing, nullptr);
    QTest::mouseClick(invoicing, Qt::LeftButton);
    EXPECT_EQ(router->currentLocation(), u"/finance/invoicing"_qs);
    EXPECT_TRUE(router->canPop());
    router->pop();

    resize(window, screen, 900);
    ASSERT_TRUE(eventually([&] { return !kpiWide(window); }));
    pictures(window, u"finance-tab-900"_qs);
    resize(window, screen, 600);
    EXPECT_FALSE(screen->isCompact());

    resize(window, screen, 599);
    ASSERT_TRUE(eventually([&] { return screen->isCompact(); }));
    ASSERT_TRUE(eventually([&] { return window.findChild<QToolButton*>(u"financeSelectRange"_qs) != nullptr; }));
    EXPECT_NE(window.findChild<QToolButton*>(u"financeAmountsToggle"_qs), nullptr);
    EXPECT_EQ(window.findChild<QToolButton*>(u"financeOverflow"_qs), nullptr);
    EXPECT_FALSE(text(window, u"financeLinkReportsDescription"_qs).isEmpty());
    EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
    pictures(window, u"finance-tab-compact-599"_qs);

    resize(window, screen, 360);
    EXPECT_NE(window.findChild<QToolButton*>(u"financeSelectRange"_qs), nullptr);
    resize(window, screen, 359);
    ASSERT_TRUE(eventually([&] { return window.findChild<QToolButton*>(u"financeOverflow"_qs) != nullptr; }));
    // The page keeps to the window's width: nothing in it asks for a horizontal scroll bar.
    EXPECT_TRUE(testing::untilLaidOut(&window));
    auto* scroll = window.findChild<QScrollArea*>(u"financeScroll"_qs);
    ASSERT_NE(scroll, nullptr);
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
    EXPECT_EQ(window.findChild<QToolButton*>(u"financeAmountsToggle"_qs), nullptr);
    EXPECT_EQ(window.findChild<QLabel*>(u"financeLinkReportsDescription"_qs), nullptr);
    // The overflow menu's amounts entry hides the amounts, and then offers to show them.
    auto* menu = window.findChild<QMenu*>(u"financeOverflowMenu"_qs);
    ASSERT_NE(menu, nullptr);
    QAction* privacy = menu->findChild<QAction*>(u"toggle_privacy"_qs);
    ASSERT_NE(privacy, nullptr);
    EXPECT_EQ(privacy->text(), u"Hide"_qs);
    EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
    privacy->trigger();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"••••"_qs; }));
    menu = window.findChild<QMenu*>(u"financeOverflowMenu"_qs);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->findChild<QAction*>(u"toggle_privacy"_qs)->text(), u"Show"_qs);
    // The Bulgarian texts are longer: the page still keeps to the window, with the amounts hidden
    // and shown, naming what reaches past it.
    AppStrings::setScope(&window, Language::bulgarian);
    const auto keepsToTheWindow = [&](const char* amounts) {
        EXPECT_TRUE(testing::untilLaidOut(&window));
        auto* page = window.findChild<QScrollArea*>(u"financeScroll"_qs);
        ASSERT_NE(page, nullptr);
        const int room = page->viewport()->width();
        QStringList wider;
        for (QWidget* widget : page->widget()->findChildren<QWidget*>())
            if (widget->isVisibleTo(page->widget()) && widget->minimumSizeHint().width() > room - 2 * 16)
                wider.append(QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName() + u' '
                    + QString::number(widget->minimumSizeHint().width()));
        EXPECT_LE(page->widget()->minimumSizeHint().width(), room) << amounts << ": " << wider.join(u", "_qs).toStdString();
    };
    const auto togglePrivacy = [&] {
        auto* overflow = window.findChild<QMenu*>(u"financeOverflowMenu"_qs);
        ASSERT_NE(overflow, nullptr);
        overflow->findChild<QAction*>(u"toggle_privacy"_qs)->trigger();
    };
    keepsToTheWindow("amounts hidden");
    togglePrivacy();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
    keepsToTheWindow("amounts shown");
    togglePrivacy();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"••••"_qs; }));
    AppStrings::setScope(&window, Language::english);
    pictures(window, u"finance-tab-hidden-359"_qs);
}

// At the desktop window's least width, 1024 px, the expanded side navigation (250 px) leaves the
// page 774 px: the window is still wide, so the links and the key figures stand three across, and
// in Bulgarian, whose texts are the longer, with the seeded millions shown or hidden, the three
// fit the page: nothing of it asks for a horizontal scroll bar.
TEST_F(FinanceScreenTest, AtTheLeastDesktopWidthBesideTheSideNavigationThreeAcrossFitThePage)
{
    QWidget window;
    AppStrings::setScope(&window, Language::bulgarian);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new FinanceScreen(context(), &window));
    window.resize(1024, 900);
    window.show();
    ASSERT_TRUE(eventually([&] { return kpiWide(window); }));
    const auto fits = [&](const char* amounts) {
        SCOPED_TRACE(amounts);
        EXPECT_TRUE(testing::untilLaidOut(&window));
        auto* page = window.findChild<QScrollArea*>(u"financeScroll"_qs);
        ASSERT_NE(page, nullptr);
        auto* navigation = window.findChild<SideNavigation*>();
        ASSERT_NE(navigation, nullptr);
        EXPECT_EQ(navigation->width(), navigationMetrics::sideExpandedWidth);
        EXPECT_GE(page->width(), 1024 - navigationMetrics::sideExpandedWidth - 2 * 24);
        const int room = page->viewport()->width();
        QStringList wider;
        for (QWidget* card : window.findChild<FinanceKpiSection*>()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            wider.append(card->objectName() + u' ' + QString::number(card->minimumSizeHint().width()));
        EXPECT_LE(page->widget()->minimumSizeHint().width(), room) << "the cards need " << wider.join(u", "_qs).toStdString();
        EXPECT_FALSE(page->horizontalScrollBar()->isVisible());
        // Three across: the third link and the third card of each row stand beside the first.
        for (const char* names : {"financeLinkInvoicing financeLinkReports", "financeRevenueBreakdown financeNetProfit",
                 "financeCollections financeTruckFinance"}) {
            const QStringList pair = QString::fromLatin1(names).split(u' ');
            auto* first = window.findChild<QWidget*>(pair[0]);
            auto* third = window.findChild<QWidget*>(pair[1]);
            ASSERT_TRUE(first && third) << names;
            EXPECT_EQ(third->mapTo(&window, QPoint()).y(), first->mapTo(&window, QPoint()).y()) << names;
            EXPECT_LE(third->mapTo(page->viewport(), QPoint(third->width(), 0)).x(), room) << names;
        }
    };
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
    fits("amounts shown");
    auto* toggle = window.findChild<QToolButton*>(u"financeAmountsToggle"_qs);
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"••••"_qs; }));
    fits("amounts hidden");
    toggle = window.findChild<QToolButton*>(u"financeAmountsToggle"_qs);
    ASSERT_NE(toggle, nullptr);
    toggle->click();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
    pictures(window, u"finance-tab-1024"_qs);
}

TEST_F(FinanceScreenTest, TheTruckChipKeepsEveryFigureToOneTruckAndShowsAStoredTruckThatLeftTheFleet)
{
    // A fixed id: the chip shows it once the truck has left the fleet, in the pictures too. A run
    // stopped before the truck left may have left it behind.
    const QString volvo = u"5b0c7e2a-0d4f-4c1e-9a6b-3f2d8e71c4a9"_qs;
    seed.exec(u"delete from public.trucks where id = $1"_qs, nlohmann::json::array({volvo.toStdString()}));
    seed.exec(u"insert into public.trucks (id, company_id, plate_number, make, model) values "
              "($1, $2, 'CA 1234 AB', 'Volvo', 'FH')"_qs,
        nlohmann::json::array({volvo.toStdString(), companyId.toStdString()}));
    seed.exec(u"insert into public.trucks (company_id, plate_number) values ($1, 'PB 9 XX')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
    const auto chip = [&] { return window.findChild<DashboardTruckChip*>(u"financeTruckChip"_qs); };
    ASSERT_NE(chip(), nullptr);
    EXPECT_EQ(chip()->text(), u"All Trucks"_qs);
    EXPECT_FALSE(chip()->property("highlighted").toBool());

    const auto openPicker = [&]() -> DashboardTruckPickerDialog* {
        chip()->click();
        DashboardTruckPickerDialog* picker = nullptr;
        eventually([&] { return (picker = window.findChild<DashboardTruckPickerDialog*>()) != nullptr && picker->isVisible(); });
        return picker;
    };
    // Search by make with blanks and capitals; a query that fits nothing says so; Cancel keeps all.
    DashboardTruckPickerDialog* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(picker->findChild<QWidget*>(u"financeTruckAllCheck"_qs), nullptr);
    auto* search = picker->findChild<QLineEdit*>(u"financeTruckSearch"_qs);
    search->setText(u"  VOLVO "_qs);
    EXPECT_NE(picker->findChild<QPushButton*>(u"financeTruck_"_qs + volvo), nullptr);
    EXPECT_EQ(picker->findChildren<QPushButton*>(QRegularExpression(u"^financeTruck_"_qs)).size(), 1);
    EXPECT_EQ(text(*picker, u"financeTruck_"_qs + volvo + u"Subtitle"_qs), u"Volvo FH"_qs);
    search->setText(u"zzz"_qs);
    EXPECT_EQ(text(*picker, u"financeTrucksNone"_qs), u"No trucks found"_qs);
    search->clear();
    testing::saveThemedPictures(picker, u"finance-truck-picker"_qs);
    // The picker follows the language it is shown in.
    AppStrings::setScope(picker, Language::bulgarian);
    EXPECT_EQ(text(*picker, u"financeTruckPickerTitle"_qs), u"Избор на камиони"_qs);
    EXPECT_EQ(text(*picker, u"financeTruckAllTitle"_qs), u"Всички камиони"_qs);
    EXPECT_EQ(picker->findChild<QPushButton*>(u"financeTruckPickerCancel"_qs)->text(), u"Отказ"_qs);
    AppStrings::setScope(picker, Language::english);
    EXPECT_EQ(text(*picker, u"financeTruckPickerTitle"_qs), u"Select Trucks"_qs);
    picker->findChild<QPushButton*>(u"financeTruckPickerCancel"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(chip()->text(), u"All Trucks"_qs);

    // One truck: the chip names it and every figure is its share (none of these documents is).
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    picker->findChild<QPushButton*>(u"financeTruck_"_qs + volvo)->click();
    ASSERT_TRUE(eventually([&] { return chip() && chip()->text() == u"CA 1234 AB"_qs; }));
    EXPECT_TRUE(chip()->property("highlighted").toBool());
    EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"0.00 EUR"_qs; }));
    EXPECT_TRUE(eventually([&] { return text(window, u"financeVendorExpensesEmpty"_qs) == u"No expense data"_qs; }));

    // The truck leaves the fleet: the stored id keeps limiting the figures and the chip shows it.
    seed.exec(u"delete from public.trucks where id = $1"_qs, nlohmann::json::array({volvo.toStdString()}));
    runTask(owner->account->read(trucksNotifierProvider).reload());
    // The id is long: the chip cuts it with an ellipsis and its tooltip holds it whole.
    ASSERT_TRUE(eventually([&] { return chip() && chip()->toolTip() == volvo; }));
    EXPECT_TRUE(chip()->text().startsWith(volvo.left(8))) << chip()->text().toStdString();
    EXPECT_LE(chip()->sizeHint().width(), 260);
    EXPECT_TRUE(chip()->property("highlighted").toBool());
    EXPECT_EQ(text(window, u"financeRevenueBreakdownGrossAmount"_qs), u"0.00 EUR"_qs);
    pictures(window, u"finance-tab-missing-truck-1280"_qs);

    // "All Trucks" clears it.
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->findChild<QWidget*>(u"financeTruckAllCheck"_qs), nullptr);
    picker->findChild<QPushButton*>(u"financeTruckAll"_qs)->click();
    ASSERT_TRUE(eventually([&] { return chip() && chip()->text() == u"All Trucks"_qs; }));
    EXPECT_FALSE(chip()->property("highlighted").toBool());
    EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }));
}

// The truck's cost view leaves its period and truck before it opens the tab, and the reports
// preselect the tab's truck: the tab opens on what it was left, follows a later change, and
// writes its own choices back.
TEST_F(FinanceScreenTest, TheTabOpensOnThePeriodAndTruckItWasLeftAndWritesItsChoicesBack)
{
    const QString volvo = *seed.value(u"insert into public.trucks (company_id, plate_number) values "
                                      "($1, 'CA 1234 AB') returning id"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    ProviderContainer& account = *owner->account;
    // As the cost view writes them: March 2025 in local wall times, its last day's midnight.
    account.set(financeReportPeriodProvider, std::optional<FinanceReportPeriod>(FinanceReportPeriod{
        Instant::fromDateTime(QDate(2025, 3, 1).startOfDay()), Instant::fromDateTime(QDate(2025, 3, 31).startOfDay())}));
    account.set(financeTruckFilterProvider, std::optional<QString>(volvo));
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();
    const auto chip = [&] { return window.findChild<DashboardTruckChip*>(u"financeTruckChip"_qs); };
    ASSERT_TRUE(eventually([&] { return chip() && chip()->text() == u"CA 1234 AB"_qs; }));
    EXPECT_EQ(screen->preset(), DateRangePreset::custom);
    EXPECT_EQ(sofiaCalendarDay(screen->range().start), QDate(2025, 3, 1));
    EXPECT_EQ(sofiaCalendarDay(screen->range().end), QDate(2025, 3, 31));
    EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"0.00 EUR"_qs; }))
        << "the truck's share of March: none of the documents names it";

    // All trucks from the picker: March of the whole company, and no truck for the reports.
    chip()->click();
    DashboardTruckPickerDialog* picker = nullptr;
    ASSERT_TRUE(eventually([&] { return (picker = window.findChild<DashboardTruckPickerDialog*>()) && picker->isVisible(); }));
    picker->findChild<QPushButton*>(u"financeTruckAll"_qs)->click();
    ASSERT_TRUE(eventually([&] { return chip() && chip()->text() == u"All Trucks"_qs; }));
    EXPECT_EQ(account.read(financeTruckFilterProvider), std::nullopt);
    EXPECT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"1,200.00 EUR"_qs; }))
        << "March alone, February's two million left out";

    // Another screen chooses the truck while the tab is open: the tab follows. A period that is a
    // preset's today (1 to 10 March on 10 March) is shown as that preset.
    account.set(financeTruckFilterProvider, std::optional<QString>(volvo));
    EXPECT_TRUE(eventually([&] { return chip() && chip()->text() == u"CA 1234 AB"_qs; }));
    account.set(financeReportPeriodProvider, std::optional<FinanceReportPeriod>(FinanceReportPeriod{
        localMidnight(QDate(2025, 3, 1)), localMidnight(QDate(2025, 3, 10))}));
    EXPECT_EQ(screen->preset(), DateRangePreset::currentMonth);
    // The untouched default, 1 January 2020 to today, reads as all time again; another range is custom.
    account.set(financeReportPeriodProvider, std::optional<FinanceReportPeriod>(FinanceReportPeriod{
        localMidnight(QDate(2020, 1, 1)), localMidnight(QDate(2025, 3, 10))}));
    EXPECT_EQ(screen->preset(), DateRangePreset::allTime);
    account.set(financeReportPeriodProvider, std::optional<FinanceReportPeriod>(FinanceReportPeriod{
        localMidnight(QDate(2020, 1, 1)), localMidnight(QDate(2025, 3, 9))}));
    EXPECT_EQ(screen->preset(), DateRangePreset::custom);

    // A period chosen on the tab is the one the finance screens read.
    const DateTimeRange february{localMidnight(QDate(2025, 2, 1)), localMidnight(QDate(2025, 2, 28))};
    screen->setPeriod(february, DateRangePreset::custom);
    const std::optional<FinanceReportPeriod> shared = account.read(financeReportPeriodProvider);
    ASSERT_TRUE(shared.has_value());
    EXPECT_EQ(sofiaCalendarDay(shared->start), QDate(2025, 2, 1));
    EXPECT_EQ(sofiaCalendarDay(shared->end), QDate(2025, 2, 28));
    EXPECT_EQ(account.read(financeTruckFilterProvider), std::optional<QString>(volvo));
}

TEST_F(FinanceScreenTest, TheCardGridLaysOutTheVisibleCardsInOneOrTwoColumns)
{
    using Card = FinanceDashboardCardId;
    FinanceDashboardLayoutStore store(u"finance_dashboard_layout_grid"_qs, preferences.factory());
    QWidget window;
    auto* grid = new FinanceDashboardCardGrid(&store,
        [](Card id, FinanceDashboardCardVariant variant, QWidget* parent) -> QWidget* {
            auto* content = new QLabel(enumName(id) + u' ' + enumName(variant), parent);
            content->setMinimumHeight(120);
            return content;
        },
        &window);
    window.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(grid);
    window.resize(920, 1400);
    window.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->frames().size(), 8);
    EXPECT_EQ(grid->columns(), 2);
    EXPECT_EQ(grid->frames()[0]->width(), 452);
    EXPECT_EQ(grid->frames()[1]->x(), 452 + 16);
    window.resize(919, 1400);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->columns(), 1);
    EXPECT_EQ(grid->frames()[0]->width(), 919);

    // A card without view modes has no view menu; one with them offers both and shows its own.
    EXPECT_EQ(window.findChild<QToolButton*>(u"financeCardView_paymentCalendar"_qs), nullptr);
    auto* view = window.findChild<QToolButton*>(u"financeCardView_financeTypes"_qs);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->toolTip(), u"Switch view"_qs);
    EXPECT_EQ(window.findChild<QWidget*>(u"financeCardGrip"_qs)->toolTip(), u"Drag handle to reorder"_qs);
    EXPECT_EQ(window.findChild<QToolButton*>(u"financeCardOptions_topCustomers"_qs)->toolTip(), u"Card options"_qs);

    // Dropping a card on itself changes nothing; the calendar onto the revenue card swaps exactly these.
    EXPECT_FALSE(dropCardOn(cardFrame(window, Card::paymentCalendar), Card::paymentCalendar));
    EXPECT_TRUE(dropCardOn(cardFrame(window, Card::revenueExpenses), Card::paymentCalendar));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(store.layout().order, (QList<Card>{Card::paymentCalendar, Card::invoiceStatus, Card::financeTypes,
                                        Card::revenueExpenses, Card::expenseBreakdown, Card::topCustomers,
                                        Card::fuelExpenditureByTruck, Card::uninvoicedTripAging}));
    ASSERT_EQ(grid->frames().size(), 8);
    EXPECT_TRUE(isFrameOf(grid->frames()[0], Card::paymentCalendar));
    EXPECT_TRUE(isFrameOf(grid->frames()[3], Card::revenueExpenses));

    // Every card hidden: the banner counts eight over the panel that says so.
    for (Card card : allFinanceDashboardCardIds())
        ASSERT_TRUE(chooseFromMenu(window, u"financeCardOptionsMenu_"_qs + enumName(card), u"hide"_qs)) << enumName(card).toStdString();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->frames().isEmpty());
    EXPECT_EQ(text(window, u"financeHiddenCardsText"_qs), u"8 cards are hidden from the dashboard."_qs);
    EXPECT_EQ(text(window, u"financeAllCardsHiddenTitle"_qs), u"No data available"_qs);
    EXPECT_EQ(text(window, u"financeAllCardsHiddenText"_qs),
        u"All finance cards are hidden. Restore them from the layout menu."_qs);
    window.resize(920, 300);
    testing::saveThemedPictures(&window, u"finance-cards-all-hidden"_qs);
    window.findChild<QPushButton*>(u"financeHiddenCardsRestore"_qs)->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->frames().size(), 8);
    EXPECT_EQ(window.findChild<QWidget*>(u"financeHiddenCardsBanner"_qs), nullptr);
}

TEST_F(FinanceScreenTest, CustomisingTheCardsIsKeptForTheCompanyAcrossARestart)
{
    using Card = FinanceDashboardCardId;
    const QString key = u"finance_dashboard_layout_"_qs + companyId;
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();
    ASSERT_TRUE(eventually([&] { return window.findChild<RevenueExpensesChart*>() != nullptr; }));
    // Once the profile names the company, the tab follows the company's layout.
    ASSERT_TRUE(eventually([&] { return owner->account->read(financeDashboardLayoutProvider).key() == key; }, 20000));
    ASSERT_TRUE(eventually([&] { return cardFrame(window, Card::expenseBreakdown) != nullptr; }, 20000));
    auto* grid = window.findChild<FinanceDashboardCardGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->columns(), 2);

    // The revenue card as a list: a row per month with both amounts and the net.
    ASSERT_TRUE(chooseFromMenu(window, u"financeCardViewMenu_revenueExpenses"_qs, u"list"_qs));
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"revenue-expense-list"_qs) != nullptr; }, 20000));
    EXPECT_EQ(window.findChild<RevenueExpensesChart*>(), nullptr);
    EXPECT_EQ(text(window, u"financeMonthRow_2025-02Revenue"_qs), u"Revenue: 2,400,000.00 EUR"_qs);
    EXPECT_EQ(text(window, u"financeMonthRow_2025-03Expenses"_qs), u"Expenses: 120.00 EUR"_qs);
    EXPECT_EQ(text(window, u"financeMonthRow_2025-03Net"_qs), u"1,080.00 EUR"_qs);

    // The vendors dragged onto the revenue card: they swap places.
    EXPECT_TRUE(dropCardOn(cardFrame(window, Card::revenueExpenses), Card::expenseBreakdown));
    ASSERT_TRUE(eventually([&] {
        const QList<FinanceDashboardCardFrame*> frames = window.findChild<FinanceDashboardCardGrid*>()->frames();
        return !frames.isEmpty() && isFrameOf(frames.first(), Card::expenseBreakdown);
    }));

    // Hidden from its menu: the banner names one card; Manage opens the dialog.
    ASSERT_TRUE(chooseFromMenu(window, u"financeCardOptionsMenu_expenseBreakdown"_qs, u"hide"_qs));
    ASSERT_TRUE(eventually([&] { return text(window, u"financeHiddenCardsText"_qs) == u"1 cards are hidden from the dashboard."_qs; }));
    EXPECT_EQ(cardFrame(window, Card::expenseBreakdown), nullptr);
    pictures(window, u"finance-tab-cards-customised-1280"_qs);
    ASSERT_TRUE(eventually([&] { return window.findChild<QPushButton*>(u"financeHiddenCardsManage"_qs) != nullptr; }));
    window.findChild<QPushButton*>(u"financeHiddenCardsManage"_qs)->click();
    auto* dialog = window.findChild<FinanceDashboardLayoutDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(*dialog, u"financeLayoutDialogTitle"_qs), u"Finance dashboard layout"_qs);
    EXPECT_FALSE(dialog->findChild<QCheckBox*>(u"financeLayoutVisible_expenseBreakdown"_qs)->isChecked());
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(u"financeLayoutVisible_topCustomers"_qs)->isChecked());
    EXPECT_EQ(dialog->findChild<QComboBox*>(u"financeLayoutMode_paymentCalendar"_qs), nullptr);
    EXPECT_EQ(dialog->findChild<QComboBox*>(u"financeLayoutMode_revenueExpenses"_qs)->currentText(), u"List"_qs);
    testing::saveThemedPictures(dialog, u"finance-layout-dialog"_qs);
    dialog = window.findChild<FinanceDashboardLayoutDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QCheckBox*>(u"financeLayoutVisible_expenseBreakdown"_qs)->setChecked(true);
    ASSERT_TRUE(eventually([&] { return cardFrame(window, Card::expenseBreakdown) != nullptr; }));
    EXPECT_EQ(window.findChild<QWidget*>(u"financeHiddenCardsBanner"_qs), nullptr);
    // The dialog follows: the invoice status card hidden from the grid shows unchecked in it.
    dialog->findChild<QCheckBox*>(u"financeLayoutVisible_invoiceStatus"_qs)->setChecked(false);
    ASSERT_TRUE(eventually([&] {
        auto* open = window.findChild<FinanceDashboardLayoutDialog*>();
        auto* box = open ? open->findChild<QCheckBox*>(u"financeLayoutVisible_invoiceStatus"_qs) : nullptr;
        return box && !box->isChecked() && text(window, u"financeHiddenCardsText"_qs) == u"1 cards are hidden from the dashboard."_qs;
    }));
    dialog->findChild<QPushButton*>(u"financeLayoutClose"_qs)->click();
    QCoreApplication::processEvents();

    // Kept under the company's key; a new tab after the layout is read again finds it all.
    ASSERT_TRUE(eventually([&] { return preferences.values.contains(key); }));
    const auto stored = financeDashboardLayoutOfText(preferences.values.value(key).toString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->order.first(), Card::expenseBreakdown);
    EXPECT_EQ(stored->hidden, (QSet<Card>{Card::invoiceStatus}));
    EXPECT_EQ(stored->variantOf(Card::revenueExpenses), FinanceDashboardCardVariant::list);
    delete screen;
    owner->account->invalidate(financeDashboardLayoutProvider);
    QWidget next;
    auto* again = new FinanceScreen(context(), &next);
    resize(next, again, 1280);
    next.show();
    ASSERT_TRUE(eventually([&] { return next.findChild<QWidget*>(u"revenue-expense-list"_qs) != nullptr; }, 20000));
    ASSERT_TRUE(eventually([&] {
        auto* g = next.findChild<FinanceDashboardCardGrid*>();
        return g && !g->frames().isEmpty() && isFrameOf(g->frames().first(), Card::expenseBreakdown);
    }));

    // Reset from the header's button: the default layout, the revenue chart back.
    auto* customize = next.findChild<QToolButton*>(u"financeCustomize"_qs);
    ASSERT_NE(customize, nullptr);
    EXPECT_EQ(customize->toolTip(), u"Customize dashboard"_qs);
    customize->click();
    dialog = next.findChild<FinanceDashboardLayoutDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>(u"financeLayoutReset"_qs)->click();
    ASSERT_TRUE(eventually([&] { return next.findChild<RevenueExpensesChart*>() != nullptr; }));
    EXPECT_TRUE(isFrameOf(next.findChild<FinanceDashboardCardGrid*>()->frames().first(), Card::revenueExpenses));
    EXPECT_NE(next.findChild<FinanceDashboardLayoutDialog*>(), nullptr);
}

TEST_F(FinanceScreenTest, EveryFigureOpensItsDocumentsUnderABannerAndClearShowsThePlainList)
{
    // The user's own list: a search and a selection that the drill-down must leave as they are.
    owner->account->set(invoiceSearchQueryProvider, u"F-"_qs);
    owner->account->read(financeDocumentSelectionProvider).setSelection({u"kept"_qs});
    AppModules modules;
    registerFinanceModule(modules);
    const AppModules::Page* invoicing = modules.page(u"/finance/invoicing"_qs);
    ASSERT_NE(invoicing, nullptr);
    const auto openList = [&](QWidget& host) {
        delete host.findChild<QWidget*>(u"financeDrilldownPage"_qs);
        QWidget* page = invoicing->build(context(), router->current().state);
        page->setParent(&host);
        host.layout()->addWidget(page);
        page->show();
        return page;
    };

    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();
    // The one supplier: its expenses, under a banner that repeats them.
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeVendor_1"_qs) != nullptr; }));
    QTest::mouseClick(window.findChild<QWidget*>(u"financeVendor_1"_qs), Qt::LeftButton);
    ASSERT_TRUE(router->canPop());
    const std::optional<FinanceDashboardDrilldown> vendor = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(vendor);
    EXPECT_EQ(vendor->direction, PaymentType::credit);
    EXPECT_EQ(vendor->entity, u"Fuel Ltd"_qs);
    EXPECT_EQ(vendor->range, screen->range());

    QWidget list;
    list.setAutoFillBackground(true);
    new QVBoxLayout(&list);
    list.resize(1280, 800);
    list.show();
    QWidget* page = openList(list);
    ASSERT_NE(qobject_cast<FinanceDrilldownPage*>(page), nullptr);
    ASSERT_TRUE(eventually([&] { return list.findChild<InvoicingScreen*>() != nullptr; }));
    auto* shown = list.findChild<InvoicingScreen*>();
    ASSERT_TRUE(eventually([&] { return shown->tableRows().size() == 1; }));
    EXPECT_EQ(shown->tableRows().first().invoiceNumber, u"S-1"_qs);
    EXPECT_EQ(text(list, u"financeDrilldownSummary"_qs), u"Expenses · 1/1/2020 – 10/3/2025 · Fuel Ltd"_qs);
    EXPECT_EQ(text(list, u"financeDrilldownAmount"_qs), u"Dashboard amount: 120.00 EUR"_qs);
    testing::saveThemedPictures(&list, u"finance-drilldown-vendor"_qs);
    // The banner follows a switch of theme: its close icon kept the light theme's dark ink.
    testing::inEveryThemeAndLanguage(&list, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        auto* clear = list.findChild<QToolButton*>(u"financeDrilldownClear"_qs);
        ASSERT_NE(clear, nullptr);
        EXPECT_EQ(testing::iconInk(clear->icon()), themeOf(clear).scheme.onSurface.rgb()) << qPrintable(suffix);
    });

    // The revenue figure: every income document, the banner's amount the figure's.
    router->pop();
    auto* revenue = window.findChild<QWidget*>(u"financeRevenueBreakdownGrossLink"_qs);
    ASSERT_NE(revenue, nullptr);
    QTest::mouseClick(revenue, Qt::LeftButton);
    openList(list);
    ASSERT_TRUE(eventually([&] { return text(list, u"financeDrilldownAmount"_qs) == u"Dashboard amount: "_qs
                                        + text(window, u"financeRevenueBreakdownGrossAmount"_qs); }))
        << text(list, u"financeDrilldownAmount"_qs).toStdString();
    shown = list.findChild<InvoicingScreen*>();
    ASSERT_TRUE(eventually([&] { return shown->tableRows().size() == 2; }));
    EXPECT_EQ(text(list, u"financeDrilldownSummary"_qs), u"Revenue · 1/1/2020 – 10/3/2025"_qs);

    // A month of the list: March's expenses alone; hidden amounts stay hidden there.
    router->pop();
    ASSERT_TRUE(chooseFromMenu(window, u"financeCardViewMenu_revenueExpenses"_qs, u"list"_qs));
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeMonthRow_2025-03Expenses"_qs) != nullptr; }, 20000));
    window.findChild<QToolButton*>(u"financeAmountsToggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeMonthRow_2025-03Expenses"_qs) == u"••••"_qs; }));
    QTest::mouseClick(window.findChild<QWidget*>(u"financeMonthRow_2025-03Expenses"_qs), Qt::LeftButton);
    const std::optional<FinanceDashboardDrilldown> month = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(month);
    EXPECT_EQ(month->direction, PaymentType::credit);
    EXPECT_EQ(sofiaCalendarDay(month->range.start), QDate(2025, 3, 1));
    EXPECT_EQ(sofiaCalendarDay(month->range.end), QDate(2025, 3, 10));
    openList(list);
    ASSERT_TRUE(eventually([&] { return text(list, u"financeDrilldownAmount"_qs) == u"Dashboard amount: ••••"_qs; }));
    EXPECT_EQ(text(list, u"financeDrilldownSummary"_qs), u"Expenses · 1/3/2025 – 10/3/2025"_qs);

    // Clear: the plain list in its place, with nothing to go back to.
    auto* clear = list.findChild<QToolButton*>(u"financeDrilldownClear"_qs);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->toolTip(), u"Clear dashboard filters"_qs);
    clear->click();
    EXPECT_EQ(router->currentLocation(), u"/finance/invoicing"_qs);
    EXPECT_FALSE(router->canPop());
    EXPECT_FALSE(parseFinanceDrilldown(router->current().state.location.query));
    // The user's own search and selection were neither read nor changed.
    EXPECT_EQ(owner->account->read(invoiceSearchQueryProvider), u"F-"_qs);
    EXPECT_EQ(owner->account->read(financeDocumentSelectionProvider).ids(), QSet<QString>{u"kept"_qs});
}

TEST_F(FinanceScreenTest, UpcomingPaymentsAndTopCustomersOpenTheirDocuments)
{
    AppModules modules;
    registerFinanceModule(modules);
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();
    // Both open invoices are due on 20 March, nine whole days from 14:00 on the 10th; nothing is
    // owed to suppliers.
    ASSERT_TRUE(eventually([&] { return !text(window, u"financeUpcomingReceiveTotal"_qs).isEmpty(); }));
    EXPECT_EQ(text(window, u"financeUpcomingReceiveTotal"_qs), u"2,401,200.00 EUR"_qs);
    EXPECT_EQ(text(window, u"financeUpcomingReceive_1Due"_qs), u"Due in 9d"_qs);
    EXPECT_NE(window.findChild<QWidget*>(u"financeUpcomingReceive_2"_qs), nullptr);
    EXPECT_EQ(text(window, u"financeUpcomingPayEmpty"_qs), u"No supplier payments due"_qs);
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeTopCustomer_1"_qs) != nullptr; }));
    auto* top = window.findChild<QWidget*>(u"financeTopCustomer_1"_qs);
    // One customer holds both invoices.
    EXPECT_EQ(text(*top, u"rankedAmountValue"_qs), u"2,401,200.00 EUR"_qs);
    EXPECT_EQ(text(*top, u"rankedAmountSubtitle"_qs), u"2 invoices"_qs);

    // The receivables open as the money to receive within 30 days, the same total.
    QTest::mouseClick(window.findChild<QWidget*>(u"financeUpcomingReceive"_qs), Qt::LeftButton);
    const auto upcoming = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(upcoming);
    EXPECT_EQ(upcoming->kind, FinanceDashboardDrilldownKind::upcoming);
    EXPECT_EQ(upcoming->incoming, true);
    EXPECT_EQ(upcoming->dueBefore, clock.now().addMicros(std::int64_t(30) * 24 * 3600 * 1000000));
    QWidget list;
    auto* column = new QVBoxLayout(&list);
    list.resize(1280, 800);
    list.show();
    QWidget* page = modules.page(u"/finance/invoicing"_qs)->build(context(), router->current().state);
    column->addWidget(page);
    ASSERT_TRUE(eventually([&] { return text(list, u"financeDrilldownAmount"_qs) == u"Dashboard amount: 2,401,200.00 EUR"_qs; }))
        << text(list, u"financeDrilldownAmount"_qs).toStdString();
    EXPECT_TRUE(text(list, u"financeDrilldownSummary"_qs).startsWith(u"Upcoming Payments · To receive · Due Date ≤ "_qs))
        << text(list, u"financeDrilldownSummary"_qs).toStdString();
    delete page;

    // The first customer: its revenue documents.
    router->pop();
    QTest::mouseClick(window.findChild<QWidget*>(u"financeTopCustomer_1"_qs), Qt::LeftButton);
    const auto customer = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->direction, PaymentType::debit);
    EXPECT_EQ(customer->entity, text(*window.findChild<QWidget*>(u"financeTopCustomer_1"_qs), u"rankedAmountTitle"_qs));
    pictures(window, u"finance-tab-cards-1280"_qs);

    // The statuses as a pie: a slice per status with its count; a slice opens its documents.
    router->pop();
    FinancePieChart* pie = nullptr;
    ASSERT_TRUE(eventually([&] { return (pie = window.findChild<FinancePieChart*>(u"financeInvoiceStatusPie"_qs)) != nullptr; }, 20000));
    const PieChartDrawn drawn = pie->drawn();
    EXPECT_EQ(drawn.holeShare, 40.0 / 60.0);
    ASSERT_EQ(drawn.sections.size(), 2) << drawn.sections.size();
    // Once the pie has grown in, a click on its first section.
    ASSERT_TRUE(testing::untilStill(pie));
    QTest::mouseClick(pie->surface(), Qt::LeftButton, {}, sectionMiddle(*pie, 0));
    const auto status = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, FinanceDashboardDrilldownKind::status);
    ASSERT_TRUE(status->status);
    const QWidget* statusPage = modules.page(u"/finance/invoicing"_qs)->build(context(), router->current().state);
    QWidget statusList;
    (new QVBoxLayout(&statusList))->addWidget(const_cast<QWidget*>(statusPage));
    ASSERT_TRUE(eventually([&] { return text(statusList, u"financeDrilldownAmount"_qs).endsWith(u"document"_qs)
                                        || text(statusList, u"financeDrilldownAmount"_qs).endsWith(u"documents"_qs); }));
    EXPECT_EQ(text(statusList, u"financeDrilldownAmount"_qs),
        drawn.sections.first().value == 1 ? u"1 document"_qs
                                          : QString::number(drawn.sections.first().value) + u" documents"_qs);
    // As a list: largest first, with its share.
    router->pop();
    ASSERT_TRUE(chooseFromMenu(window, u"financeCardViewMenu_invoiceStatus"_qs, u"list"_qs));
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeInvoiceStatusRow_paid"_qs) != nullptr; }, 20000));
    EXPECT_EQ(text(window, u"financeInvoiceStatusRow_paidAmount"_qs), u"1 · 33%"_qs);
    EXPECT_EQ(text(window, u"financeInvoiceStatusRow_paidLabel"_qs), u"Paid"_qs);
    cardPictures(window, u"financeInvoiceStatus"_qs, u"finance-status-list"_qs);
}

TEST_F(FinanceScreenTest, ThePieAndTheDonutsMoveTheirSectionsToAnotherPeriodAndATapNamesTheSectionUnderIt)
{
    QWidget window;
    FinanceScreen* screen = nullptr;
    ASSERT_TRUE(showWithTypesAsDonuts(window, screen));
    FinancePieChart* pie = nullptr;
    FinancePieChart* donut = nullptr;
    ASSERT_TRUE(eventually([&] {
        pie = window.findChild<FinancePieChart*>(u"financeInvoiceStatusPie"_qs);
        donut = window.findChild<FinancePieChart*>(u"financeTypesIncomeDonut"_qs);
        return pie && donut && donut->isVisible();
    }, 20000)) << (pie != nullptr) << (donut != nullptr) << (donut && donut->isVisible())
               << (window.findChild<FinanceTypeDonutPanel*>(u"financeTypesIncome"_qs) != nullptr);
    const auto sections = [](FinancePieChart* view) {
        QList<double> values;
        for (const PieChartDrawnSection& section : view->drawn().sections)
            values.append(section.value);
        return values;
    };
    // Every time: two open invoices in one status, the paid expense in the other.
    ASSERT_EQ(sections(pie).size(), 2);
    for (FinancePieChart* view : {pie, donut}) {
        const PieChartDrawn drawn = view->drawn();
        EXPECT_TRUE(drawn.animated) << view->objectName().toStdString();
        EXPECT_EQ(drawn.animationMs, 150);
        for (const PieChartDrawnSection& section : drawn.sections) {
            EXPECT_EQ(section.gapWidth, 2);
            EXPECT_EQ(section.titleColour, QColor(Qt::white));
            EXPECT_TRUE(section.titleBold);
            EXPECT_TRUE(section.titleVisible);
        }
    }
    const QList<double> before = sections(pie);
    EXPECT_EQ(before[0] + before[1], 3);
    const QString totalBefore = text(window, u"financeTypesIncomeTotal"_qs);

    // March alone: the same pie and donut move to one invoice and one expense.
    const QPointer<FinancePieChart> keptPie(pie);
    const QPointer<FinancePieChart> keptDonut(donut);
    const DateTimeRange march = dateRangeForPreset(DateRangePreset::currentMonth, clock.now());
    screen->setPeriod(march, DateRangePreset::currentMonth);
    ASSERT_TRUE(eventually([&] {
        return keptPie && keptPie->isVisible() && sections(keptPie) == QList<double>{1, 1}
            && !text(window, u"financeTypesIncomeTotal"_qs).isEmpty()
            && text(window, u"financeTypesIncomeTotal"_qs) != totalBefore;
    }, 20000)) << sections(keptPie).size();
    EXPECT_EQ(window.findChild<FinancePieChart*>(u"financeInvoiceStatusPie"_qs), keptPie.data());
    ASSERT_TRUE(keptDonut);
    EXPECT_EQ(window.findChild<FinancePieChart*>(u"financeTypesIncomeDonut"_qs), keptDonut.data());
    EXPECT_TRUE(keptDonut->isVisible());

    // Once the sections have moved, a press and release on the second one ("sent", after "paid" in
    // the summary's order) opens its status in March; one on the hole opens nothing.
    ASSERT_TRUE(testing::untilStill(keptPie));
    const QString current = router->current().state.location.toString();
    QTest::mouseClick(keptPie->surface(), Qt::LeftButton, {}, keptPie->surface()->rect().center());
    EXPECT_EQ(router->current().state.location.toString(), current);
    QTest::mouseClick(keptPie->surface(), Qt::LeftButton, {}, sectionMiddle(*keptPie, 1));
    const auto status = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, FinanceDashboardDrilldownKind::status);
    EXPECT_EQ(status->status, std::optional<QString>(u"sent"_qs));
    EXPECT_EQ(status->range, march);
    router->pop();
    // The legend wraps where the card is too narrow for it, a line of 4 px between its lines.
    auto* legend = window.findChild<QWidget*>(u"financeInvoiceStatusLegend"_qs);
    ASSERT_NE(legend, nullptr);
    const int oneLine = legend->layout()->heightForWidth(10000);
    EXPECT_EQ(legend->layout()->heightForWidth(1), 2 * oneLine + 4);
    cardPictures(window, u"financeInvoiceStatus"_qs, u"finance-status-pie"_qs);

    // Hidden amounts: the titles are masked (the pie's) or gone (the donut's).
    screen->toggleAmountsVisible();
    ASSERT_TRUE(eventually([&] {
        auto* now = window.findChild<FinancePieChart*>(u"financeInvoiceStatusPie"_qs);
        return now && !now->drawn().sections.isEmpty() && now->drawn().sections[0].title == u"••••"_qs;
    }, 20000));
}

TEST_F(FinanceScreenTest, CardsThatLoadWhileShownAreDrawnWithTheirContentAtItsHeight)
{
    QWidget window;
    FinanceScreen* screen = nullptr;
    // The types as donuts: that chart, like the status pie, lives on across its card's rebuilds.
    ASSERT_TRUE(showWithTypesAsDonuts(window, screen));
    ASSERT_TRUE(eventually([&] {
        auto* donut = window.findChild<FinancePieChart*>(u"financeTypesIncomeDonut"_qs);
        auto* pie = window.findChild<FinancePieChart*>(u"financeInvoiceStatusPie"_qs);
        return donut && donut->isVisible() && pie && pie->isVisible();
    }, 20000));
    const QString totalBefore = text(window, u"financeTypesIncomeTotal"_qs);
    // The key figures, and the cards below them.
    auto* keyFigures = window.findChild<QWidget*>(u"financeKpiSection"_qs);
    ASSERT_NE(keyFigures, nullptr);
    QList<QWidget*> cards;
    for (FinanceFigureCard* card : window.findChildren<FinanceFigureCard*>())
        cards.append(card);
    ASSERT_GE(cards.size(), 8);
    const QList<QWidget*> probed = QList<QWidget*>{keyFigures} << cards;
    testing::CardFrameProbe probe(probed);
    const auto faults = [&] { return probe.faults.join(u'\n').toStdString(); };
    const auto seenLoading = [&](const QString& card, const QString& figure) {
        return probe.seen.contains(card, figure + u"Loading"_qs);
    };
    const auto loading = [&] {
        return std::any_of(cards.cbegin(), cards.cend(),
                   [](const QWidget* card) { return card->findChild<QWidget*>(card->objectName() + u"Loading"_qs) != nullptr; })
            || keyFigures->findChild<QWidget*>(u"financeNetProfitLoading"_qs) != nullptr;
    };
    // The looks that the last rebuilds asked for, before what those rebuilds left for later.
    const auto lookedAtLastRebuilds = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); };

    // March alone: what follows the period loads its figures while shown, then shows them, the
    // charts moved to them.
    screen->setPeriod(dateRangeForPreset(DateRangePreset::currentMonth, clock.now()), DateRangePreset::currentMonth);
    ASSERT_TRUE(eventually([&] { return text(window, u"financeTypesIncomeTotal"_qs) != totalBefore && !loading(); }, 20000));
    lookedAtLastRebuilds();
    EXPECT_TRUE(seenLoading(u"financeKpiSection"_qs, u"financeNetProfit"_qs));
    EXPECT_TRUE(seenLoading(u"financeInvoiceStatus"_qs, u"financeInvoiceStatus"_qs));
    EXPECT_TRUE(seenLoading(u"financeTypes"_qs, u"financeTypes"_qs));
    EXPECT_TRUE(probe.faults.isEmpty()) << faults();

    // Refresh: every figure loads again, then shows.
    probe.seen.clear();
    window.findChild<QToolButton*>(u"financeRefresh"_qs)->click();
    ASSERT_TRUE(eventually([&] { return seenLoading(u"financeKpiSection"_qs, u"financeNetProfit"_qs); }, 20000));
    for (const QWidget* card : cards) {
        const QString name = card->objectName();
        ASSERT_TRUE(eventually([&] { return seenLoading(name, name); }, 20000)) << name.toStdString();
    }
    ASSERT_TRUE(eventually([&] { return !loading(); }, 20000));
    lookedAtLastRebuilds();
    EXPECT_TRUE(probe.faults.isEmpty()) << faults();

    // And once every turn ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* card : probed)
        probe.look(card);
    EXPECT_TRUE(probe.faults.isEmpty()) << faults();
}

TEST_F(FinanceScreenTest, TypeListsAndDonutsThatExpandWhileShownAreDrawnWithAllTheirRows)
{
    addFiveIncomeTypes();
    QWidget window;
    const auto more = [&] { return window.findChild<QPushButton*>(u"financeTypesIncomeMore"_qs); };
    // The rows of the income side, all of them on the turn after its toggle was tapped: shown, and
    // with `heights`, at their height inside the side.
    const auto expanded = [&](QWidget* side, bool heights) {
        testing::CardFrameProbe probe({side});
        more()->click();
        const bool looked = eventually([&] { return probe.seen.contains(side->objectName(), u"financeTypesIncome_6"_qs); }, 20000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        const QStringList faults = heights ? probe.faults : probe.faults.filter(u", hidden"_qs);
        if (looked && faults.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (looked ? "" : "never looked at all six rows\n") << faults.join(u'\n').toStdString();
    };

    resize(window, new FinanceScreen(context(), &window), 1280);
    window.show();

    // As lists, five rows at first.
    ASSERT_TRUE(eventually([&] { return more() && more()->isVisible(); }, 20000));
    EXPECT_TRUE(expanded(window.findChild<QWidget*>(u"financeTypesIncome"_qs), true));

    // As donuts, three; expanded, the rows scroll under the donut, in the chart's fixed height.
    ASSERT_TRUE(chooseFromMenu(window, u"financeCardViewMenu_financeTypes"_qs, u"chart"_qs));
    FinanceTypeDonutPanel* donuts = nullptr;
    ASSERT_TRUE(eventually([&] {
        donuts = window.findChild<FinanceTypeDonutPanel*>(u"financeTypesIncome"_qs);
        return donuts && more() && more()->isVisible();
    }, 20000));
    EXPECT_TRUE(expanded(donuts, true));
}

// The donut form keeps the chart's fixed height whatever the number of types it shows. Collapsed,
// its three rows and the toggle stand whole under the donut, with nothing to scroll; expanded, the
// rows scroll in the room under the donut, each one whole inside the card once scrolled to. Either
// way no row lies over another and the card keeps to its place in the grid, over none of the cards
// around it.
TEST_F(FinanceScreenTest, TheDonutFormKeepsItsRowsInsideItsCardCollapsedAndExpandedAtTheTabsWidths)
{
    addFiveIncomeTypes();
    QWidget window;
    FinanceScreen* screen = nullptr;
    ASSERT_TRUE(showWithTypesAsDonuts(window, screen));
    const auto more = [&] { return window.findChild<QPushButton*>(u"financeTypesIncomeMore"_qs); };
    ASSERT_TRUE(eventually([&] {
        auto* donuts = window.findChild<FinanceTypeDonutPanel*>(u"financeTypesIncome"_qs);
        return donuts && donuts->donut() && more() && more()->isVisible();
    }, 20000));

    // What is wrong with the income side's first `shown` rows and its toggle, each looked at once
    // scrolled to, and with the type card's frame among the others.
    const auto faults = [&](int shown) {
        QStringList found;
        auto* card = window.findChild<FinanceFigureCard*>(u"financeTypes"_qs);
        auto* chart = window.findChild<QWidget*>(u"financeTypesChart"_qs);
        if (!card || !chart)
            return QStringList{u"no type card or chart"_qs};
        if (chart->height() != 300)
            found << u"the chart is "_qs + QString::number(chart->height()) + u" px high"_qs;
        const auto* scrolls = window.findChild<QScrollArea*>(u"financeTypesIncomeRows"_qs);
        if (shown == 3 && scrolls && scrolls->verticalScrollBar()->isVisible())
            found << u"the three rows and the toggle need scrolling"_qs;
        QStringList rows;
        for (int i = 1; i <= shown; ++i)
            rows << u"financeTypesIncome_"_qs + QString::number(i);
        rows << u"financeTypesIncomeMore"_qs;
        QList<QWidget*> laidOut;
        for (const QString& name : rows) {
            auto* row = window.findChild<QWidget*>(name);
            if (!row || !row->isVisible()) {
                found << name + u" not shown"_qs;
                continue;
            }
            const int least = std::max(row->minimumHeight(), row->minimumSizeHint().height());
            if (row->height() < least)
                found << QStringLiteral("%1 is %2 px high of its %3").arg(name).arg(row->height()).arg(least);
            for (QWidget* other : laidOut)
                if (other->parentWidget() == row->parentWidget() && other->geometry().intersects(row->geometry()))
                    found << name + u" over "_qs + other->objectName();
            laidOut << row;
            // Scrolled to, it is drawn whole: inside the card, the chart and every view it scrolls in.
            QList<QWidget*> clips{card, chart};
            for (QWidget* up = row->parentWidget(); up && up != card; up = up->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                    scroll->ensureWidgetVisible(row, 0, 0);
                    clips << scroll->viewport();
                }
            for (QWidget* clip : clips) {
                const QRect at(row->mapTo(clip, QPoint()), row->size());
                if (!clip->rect().contains(at))
                    found << QStringLiteral("%1 at %2,%3 %4x%5 in %6 of %7x%8")
                                 .arg(name).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                                 .arg(clip->objectName()).arg(clip->width()).arg(clip->height());
            }
        }
        auto* frame = cardFrame(window, FinanceDashboardCardId::financeTypes);
        if (!frame)
            return found << u"no frame around the type card"_qs;
        const QRect at(frame->mapTo(&window, QPoint()), frame->size());
        for (FinanceDashboardCardFrame* other : window.findChildren<FinanceDashboardCardFrame*>()) {
            const QRect its(other->mapTo(&window, QPoint()), other->size());
            if (other != frame && other->isVisible() && its.intersects(at))
                found << u"over "_qs + other->objectName();
        }
        return found;
    };

    for (const auto& [form, shown] : {std::pair{"collapsed", 3}, std::pair{"expanded", 6}}) {
        if (shown == 6) {
            more()->click();
            ASSERT_TRUE(eventually([&] {
                auto* last = window.findChild<QWidget*>(u"financeTypesIncome_6"_qs);
                return last && last->isVisible();
            }, 20000));
        }
        for (const int width : {1024, 1280, 1600}) {
            SCOPED_TRACE(std::string(form) + " at " + std::to_string(width));
            resize(window, screen, width);
            ASSERT_TRUE(testing::untilLaidOut(&window));
            EXPECT_EQ(faults(shown), QStringList());
            // Scrolled back to the top, as the user finds it.
            if (auto* rows = window.findChild<QScrollArea*>(u"financeTypesIncomeRows"_qs))
                rows->verticalScrollBar()->setValue(0);
            EXPECT_TRUE(testing::savePicture(cardFrame(window, FinanceDashboardCardId::financeTypes),
                QStringLiteral("finance-types-chart-%1-%2.png").arg(QLatin1StringView(form)).arg(width)));
        }
    }
}

// The drill-down page of the current route: its banner's amount.
QString drilldownAmount(AppModules& modules, const PageContext& context, const RouterState& state)
{
    QWidget list;
    (new QVBoxLayout(&list))->addWidget(modules.page(u"/finance/invoicing"_qs)->build(context, state));
    list.resize(1280, 800);
    list.show();
    eventually([&] {
        auto* label = list.findChild<QLabel*>(u"financeDrilldownAmount"_qs);
        return label && !label->text().isEmpty();
    });
    auto* label = list.findChild<QLabel*>(u"financeDrilldownAmount"_qs);
    return label ? label->text() : QString();
}

TEST_F(FinanceScreenTest, WithoutTheChartsComponentEachChartShowsANoticeInItsPlace)
{
    overrideFinanceChartDrawing(nullptr);
    const auto restore = qScopeGuard([] { overrideFinanceChartDrawing(std::nullopt); });
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();
    ASSERT_TRUE(eventually([&] {
        return !text(window, u"financeRevenueExpensesChartUnavailable"_qs).isEmpty()
            && !text(window, u"financeInvoiceStatusPieUnavailable"_qs).isEmpty();
    }, 20000));
    EXPECT_EQ(text(window, u"financeRevenueExpensesChartUnavailable"_qs),
        u"The chart cannot be shown: the charts component is missing or damaged."_qs);
    auto* chart = window.findChild<RevenueExpensesChart*>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->surface(), nullptr);
    // The chart still knows what it would show; a press on it finds no point and opens nothing.
    EXPECT_EQ(chart->figure().curves.size(), 2);
    const QString current = router->current().state.location.toString();
    QTest::mouseClick(chart, Qt::LeftButton, {}, chart->rect().center());
    EXPECT_EQ(router->current().state.location.toString(), current);
    // Another period reaches the pie without its drawing.
    screen->setPeriod(dateRangeForPreset(DateRangePreset::currentMonth, clock.now()), DateRangePreset::currentMonth);
    ASSERT_TRUE(eventually([&] {
        auto* pie = window.findChild<FinancePieChart*>(u"financeInvoiceStatusPie"_qs);
        return pie && pie->sections().size() == 2 && pie->drawn().sections.isEmpty();
    }, 20000));
    cardPictures(window, u"financeRevenueExpenses"_qs, u"finance-chart-unavailable"_qs);
}

TEST_F(FinanceScreenTest, TheTypeCardSplitsEachSideByLineTypeAndEveryTypeOpensItsDocuments)
{
    AppModules modules;
    registerFinanceModule(modules);
    // March: transport of 500 and customs of 100 on one invoice, 20 % VAT.
    Invoice typed = testing::sampleInvoice(u"T-1"_qs, 1, 500, u"2025-04-20"_qs);
    typed.items[0].itemType = u"Transport"_qs;
    InvoiceLineItem customs = typed.items[0];
    customs.itemType = u"Customs"_qs;
    customs.unitPrice = 100;
    typed.items.append(customs);
    typed.issueDate = *Instant::parseIso(u"2025-03-06"_qs);
    runTask(owner->account->read(invoiceRepositoryProvider).createInvoice(typed));
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();

    // The list by default: revenue largest first, each with its documents and gross.
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeTypesIncome_3"_qs) != nullptr; }, 20000));
    const auto row = [&](const QString& name, const char* part) {
        auto* at = window.findChild<QWidget*>(name);
        return at ? text(*at, QString::fromLatin1(part)) : QString();
    };
    EXPECT_EQ(row(u"financeTypesIncome_1"_qs, "financeTypeName"), u"Income"_qs);
    EXPECT_EQ(row(u"financeTypesIncome_1"_qs, "financeTypeAmount"), u"2 · 2,401,200.00 EUR"_qs);
    EXPECT_EQ(row(u"financeTypesIncome_2"_qs, "financeTypeName"), u"Transport"_qs);
    EXPECT_EQ(row(u"financeTypesIncome_2"_qs, "financeTypeAmount"), u"1 · 600.00 EUR"_qs);
    EXPECT_EQ(row(u"financeTypesIncome_3"_qs, "financeTypeAmount"), u"1 · 120.00 EUR"_qs);
    EXPECT_EQ(row(u"financeTypesExpense_1"_qs, "financeTypeAmount"), u"1 · 120.00 EUR"_qs);
    EXPECT_EQ(window.findChild<QWidget*>(u"financeTypesIncome_1"_qs)->toolTip(), u"View source documents"_qs);
    cardPictures(window, u"financeTypes"_qs, u"finance-types-list"_qs);

    // A type opens exactly its share of the documents, under the same amount.
    QTest::mouseClick(window.findChild<QWidget*>(u"financeTypesIncome_2"_qs), Qt::LeftButton);
    auto drilldown = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(drilldown);
    EXPECT_EQ(drilldown->direction, PaymentType::debit);
    EXPECT_EQ(drilldown->type, std::optional<QString>(u"Transport"_qs));
    EXPECT_EQ(drilldownAmount(modules, context(), router->current().state), u"Dashboard amount: 600.00 EUR"_qs);
    router->pop();
    QTest::mouseClick(window.findChild<QWidget*>(u"financeTypesExpense_1"_qs), Qt::LeftButton);
    drilldown = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(drilldown);
    EXPECT_EQ(drilldown->direction, PaymentType::credit);
    EXPECT_EQ(drilldownAmount(modules, context(), router->current().state), u"Dashboard amount: 120.00 EUR"_qs);
    router->pop();

    // As donuts: a section per type in the side's colours, its share as its title.
    ASSERT_TRUE(chooseFromMenu(window, u"financeCardViewMenu_financeTypes"_qs, u"chart"_qs));
    FinanceTypeDonutPanel* income = nullptr;
    ASSERT_TRUE(eventually([&] {
        income = window.findChild<FinanceTypeDonutPanel*>(u"financeTypesIncome"_qs);
        return income && income->donut();
    }, 20000));
    FinancePieChart* donut = income->donut();
    const PieChartDrawn drawn = donut->drawn();
    EXPECT_EQ(drawn.holeShare, 24.0 / 38.0);
    ASSERT_EQ(drawn.sections.size(), 3);
    EXPECT_EQ(drawn.sections[0].title, u"100%"_qs);
    EXPECT_EQ(drawn.sections[1].title, u"0%"_qs);
    EXPECT_EQ(drawn.sections[1].colour, QColor(0x47, 0x55, 0x69));
    EXPECT_EQ(text(window, u"financeTypesIncomeTotal"_qs), u"2,401,920.00 EUR"_qs);
    // The third type's section is a sliver: its tap, as the pie reports it.
    emit donut->sectionTapped(2);
    drilldown = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(drilldown);
    EXPECT_EQ(drilldown->type, std::optional<QString>(u"Customs"_qs));
    router->pop();
    cardPictures(window, u"financeTypes"_qs, u"finance-types-chart"_qs);

    // Hidden amounts: names stay, shares and amounts are masked, the sections lose their titles.
    screen->toggleAmountsVisible();
    ASSERT_TRUE(eventually([&] {
        income = window.findChild<FinanceTypeDonutPanel*>(u"financeTypesIncome"_qs);
        return income && income->donut() && income->donut()->drawn().sections.value(0).title.isEmpty()
            && !income->donut()->drawn().sections.isEmpty();
    }, 20000));
    auto* first = window.findChild<QWidget*>(u"financeTypesIncome_1"_qs);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text(*first, u"financeTypeName"_qs), u"Income"_qs);
    EXPECT_EQ(text(*first, u"financeTypeShare"_qs), u"••••"_qs);
    EXPECT_EQ(text(*first, u"financeTypeAmount"_qs), u"••••"_qs);
}

TEST_F(FinanceScreenTest, TheAgingCardBucketsTheWaitingWorkOrdersAndOpensThem)
{
    const auto workOrder = [&](const char* number, const char* loading, double price) {
        const Json stops = Json::array({Json{{"stop_id", "s1"}, {"type", "loading"}, {"dateTime", loading},
            {"timeType", "fixed"}, {"address", "Sofia"}}});
        return *seed.value(u"insert into public.trips (company_id, trip_number, truck_plate_number, client_price, "
                           "activities) values ($1, $2, 'CB 3000 CC', $3, $4::jsonb) returning id::text"_qs,
            nlohmann::json::array({companyId.toStdString(), number, price, stops.dump()}));
    };
    const QString old = workOrder("WO-OLD", "2025-01-01T08:00:00.000", 1500000);
    workOrder("WO-NEW", "2025-03-05T08:00:00.000", 999.99);
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();

    // The list by default: the oldest first, its age and revenue in short.
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeAgingTrip_2"_qs) != nullptr; }, 20000));
    auto* oldest = window.findChild<QWidget*>(u"financeAgingTrip_1"_qs);
    EXPECT_EQ(text(*oldest, u"financeAgingTripNumber"_qs), u"WO-OLD"_qs);
    EXPECT_EQ(text(*oldest, u"financeAgingTripValue"_qs), u"68d  1.50M EUR"_qs);
    EXPECT_EQ(text(*window.findChild<QWidget*>(u"financeAgingTrip_2"_qs), u"financeAgingTripValue"_qs), u"5d  999.99 EUR"_qs);
    cardPictures(window, u"financeAging"_qs, u"finance-aging-list"_qs);
    // The pictures built the card again.
    ASSERT_TRUE(eventually([&] { return (oldest = window.findChild<QWidget*>(u"financeAgingTrip_1"_qs)) != nullptr; }));
    QTest::mouseClick(oldest, Qt::LeftButton);
    EXPECT_EQ(router->current().state.location.path, u"/transport/work-orders/edit-trip/"_qs + old);
    router->go(u"/finance"_qs);

    // As bars: each bucket's count and revenue; an empty bucket cannot be tapped.
    ASSERT_TRUE(chooseFromMenu(window, u"financeCardViewMenu_uninvoicedTripAging"_qs, u"chart"_qs));
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeAgingBucket_60+"_qs) != nullptr; }, 20000));
    const auto bucket = [&](const QString& label, const char* part) {
        auto* at = window.findChild<QWidget*>(u"financeAgingBucket_"_qs + label);
        return at ? text(*at, QString::fromLatin1(part)) : QString();
    };
    EXPECT_EQ(bucket(u"60+"_qs, "financeAgingBucketCount"), u"1"_qs);
    EXPECT_EQ(bucket(u"60+"_qs, "financeAgingBucketAmount"), u"1.50M EUR"_qs);
    EXPECT_EQ(bucket(u"0-7"_qs, "financeAgingBucketAmount"), u"999.99 EUR"_qs);
    EXPECT_EQ(bucket(u"8-30"_qs, "financeAgingBucketCount"), u"0"_qs);
    EXPECT_EQ(window.findChild<QWidget*>(u"financeAgingBucket_8-30"_qs)->cursor().shape(), Qt::ArrowCursor);
    cardPictures(window, u"financeAging"_qs, u"finance-aging-chart"_qs);

    // A bucket lists its work orders; one of them closes the list and opens in its editor.
    QTest::mouseClick(window.findChild<QWidget*>(u"financeAgingBucket_60+"_qs), Qt::LeftButton);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window.findChild<QDialog*>(u"financeAgingDialog"_qs)) != nullptr; }));
    EXPECT_EQ(text(*dialog, u"financeAgingDialogTitle"_qs), u"Uninvoiced trips aged by days · 60+"_qs);
    EXPECT_EQ(dialog->findChild<QWidget*>(u"financeAgingTrip_2"_qs), nullptr);
    // Its one row keeps its own height at the top of the list.
    EXPECT_TRUE(testing::untilStill(dialog));
    auto* only = dialog->findChild<QWidget*>(u"financeAgingTrip_1"_qs);
    EXPECT_LE(only->height(), only->sizeHint().height() + 8) << only->sizeHint().height();
    // Without a customer the number stands level with the rank, not over an empty second line.
    const auto middle = [&](const char* name) { return only->findChild<QWidget*>(QString::fromLatin1(name))->geometry().center().y(); };
    EXPECT_LE(std::abs(middle("financeAgingTripNumber") - middle("financeAgingTripRank")), 2);
    // The list builds itself again in each theme and language of its pictures, while shown.
    testing::CardFrameProbe probe({dialog});
    testing::saveThemedPictures(dialog, u"finance-aging-dialog"_qs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(probe.seen.contains(u"financeAgingDialog"_qs, u"financeAgingDialogClose"_qs));
    EXPECT_TRUE(probe.faults.isEmpty()) << probe.faults.join(u'\n').toStdString();
    QPointer<QDialog> open(dialog);
    QTest::mouseClick(dialog->findChild<QWidget*>(u"financeAgingTrip_1"_qs), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return !open || !open->isVisible(); }));
    EXPECT_EQ(router->current().state.location.path, u"/transport/work-orders/edit-trip/"_qs + old);
}

TEST_F(FinanceScreenTest, TheFuelCardListsTheTrucksFuelAndEachOpensItsFuelDocuments)
{
    AppModules modules;
    registerFinanceModule(modules);
    seed.exec(u"insert into public.trucks (company_id, plate_number) values ($1, 'CA 1234 AB')"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    // A supplier's invoice: 100 litres for one truck at 1.50, 50 unpriced litres for another.
    Invoice fuel = testing::sampleInvoice(u"D-1"_qs, 100, 1.5);
    fuel.paymentType = PaymentType::credit;
    fuel.clientName = u"Petrol Co"_qs;
    fuel.issueDate = *Instant::parseIso(u"2025-03-07"_qs);
    fuel.items[0].itemType = u" FUEL "_qs;
    fuel.items[0].quantityType = InvoiceQuantityType::litres;
    fuel.items[0].vehicle = u"CA 1234 AB"_qs;
    InvoiceLineItem unpriced = fuel.items[0];
    unpriced.quantity = 50;
    unpriced.unitPrice = 0;
    unpriced.vehicle = u"PB 9876 XX"_qs;
    fuel.items.append(unpriced);
    runTask(owner->account->read(invoiceRepositoryProvider).createInvoice(fuel));
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();

    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeFuelRow_2"_qs) != nullptr; }, 20000));
    struct Row {
        const char* name;
        const char* truck;
        const char* litres;
        const char* spend;
        const char* price;
    };
    const Row rows[] = {
        {"financeFuelRow_1", "CA1234AB", "100 L · 1 document", "150.00 EUR", "1.50 EUR/L"},
        {"financeFuelRow_2", "PB9876XX", "50 L · 1 document", "0.00 EUR", "0.00 EUR/L"},
    };
    for (const Row& r : rows) {
        auto* row = window.findChild<QWidget*>(QString::fromLatin1(r.name));
        ASSERT_NE(row, nullptr) << r.name;
        EXPECT_EQ(text(*row, u"financeFuelTruck"_qs), QString::fromUtf8(r.truck)) << r.name;
        EXPECT_EQ(text(*row, u"financeFuelLitres"_qs), QString::fromUtf8(r.litres)) << r.name;
        EXPECT_EQ(text(*row, u"financeFuelSpend"_qs), QString::fromUtf8(r.spend)) << r.name;
        EXPECT_EQ(text(*row, u"financeFuelPrice"_qs), QString::fromUtf8(r.price)) << r.name;
    }
    cardPictures(window, u"financeFuel"_qs, u"finance-fuel-card"_qs);

    // A truck opens its fuel documents, under the spend booked to it.
    QTest::mouseClick(window.findChild<QWidget*>(u"financeFuelRow_1"_qs), Qt::LeftButton);
    auto drilldown = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(drilldown);
    EXPECT_EQ(drilldown->kind, FinanceDashboardDrilldownKind::fuel);
    EXPECT_EQ(drilldown->fuelTruck, std::optional<QString>(u"CA1234AB"_qs));
    EXPECT_EQ(drilldownAmount(modules, context(), router->current().state), u"Dashboard amount: 150.00 EUR"_qs);
    router->pop();

    // The search over every truck; a truck found closes the dialog and opens its documents.
    QPushButton* all = nullptr;
    ASSERT_TRUE(eventually([&] { return (all = window.findChild<QPushButton*>(u"financeFuelSearchAll"_qs)) != nullptr; }));
    all->click();
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window.findChild<QDialog*>(u"financeFuelDialog"_qs)) != nullptr; }));
    EXPECT_NE(dialog->findChild<QWidget*>(u"financeFuelDialogRow_2"_qs), nullptr);
    testing::saveThemedPictures(dialog, u"finance-fuel-dialog"_qs);
    dialog->findChild<QLineEdit*>(u"financeFuelDialogSearch"_qs)->setText(u" pb "_qs);
    EXPECT_TRUE(eventually([&] { return dialog->findChild<QWidget*>(u"financeFuelDialogRow_2"_qs) == nullptr; }));
    auto* found = dialog->findChild<QWidget*>(u"financeFuelDialogRow_1"_qs);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(text(*found, u"financeFuelTruck"_qs), u"PB9876XX"_qs);
    dialog->findChild<QLineEdit*>(u"financeFuelDialogSearch"_qs)->setText(u"zz"_qs);
    EXPECT_TRUE(eventually([&] { return dialog->findChild<QWidget*>(u"financeFuelDialogEmpty"_qs) != nullptr; }));
    dialog->findChild<QLineEdit*>(u"financeFuelDialogSearch"_qs)->setText(u"pb"_qs);
    QPointer<QDialog> open(dialog);
    ASSERT_TRUE(eventually([&] { return dialog->findChild<QWidget*>(u"financeFuelDialogRow_1"_qs) != nullptr; }));
    QTest::mouseClick(dialog->findChild<QWidget*>(u"financeFuelDialogRow_1"_qs), Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return !open || !open->isVisible(); }));
    drilldown = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(drilldown);
    EXPECT_EQ(drilldown->fuelTruck, std::optional<QString>(u"PB9876XX"_qs));
    EXPECT_EQ(drilldownAmount(modules, context(), router->current().state), u"Dashboard amount: 0.00 EUR"_qs);
    router->pop();

    // Hidden amounts: the plate stays, every number is masked.
    screen->toggleAmountsVisible();
    ASSERT_TRUE(eventually([&] {
        auto* row = window.findChild<QWidget*>(u"financeFuelRow_1"_qs);
        return row && text(*row, u"financeFuelSpend"_qs) == u"••••"_qs;
    }, 20000));
    auto* masked = window.findChild<QWidget*>(u"financeFuelRow_1"_qs);
    EXPECT_EQ(text(*masked, u"financeFuelTruck"_qs), u"CA1234AB"_qs);
    EXPECT_EQ(text(*masked, u"financeFuelLitres"_qs), u"••••"_qs);
    EXPECT_EQ(text(*masked, u"financeFuelPrice"_qs), u"••••"_qs);
}

TEST_F(FinanceScreenTest, TheVendorAndCustomerSearchesKeepTheNamedRowsAndOpenTheirDocuments)
{
    InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
    for (const char* name : {"Beta Oil", "Gamma Tyres", "Delta Parts", "Epsilon Wash", "Zeta Road", "Eta Tolls"}) {
        Invoice bill = testing::sampleInvoice(u"S-"_qs + QString::fromLatin1(name), 1, 10);
        bill.paymentType = PaymentType::credit;
        bill.clientName = QString::fromLatin1(name);
        runTask(invoices.createInvoice(bill));
    }
    Invoice other = testing::sampleInvoice(u"F-9"_qs, 1, 50);
    other.clientName = u"Omega Foods"_qs;
    runTask(invoices.createInvoice(other));
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();

    // Seven suppliers: five on the card, all seven in the search, the search by any case.
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeVendor_5"_qs) != nullptr; }, 20000));
    EXPECT_EQ(window.findChild<QWidget*>(u"financeVendor_6"_qs), nullptr);
    window.findChild<QPushButton*>(u"financeVendorSearchAll"_qs)->click();
    QDialog* vendors = nullptr;
    ASSERT_TRUE(eventually([&] { return (vendors = window.findChild<QDialog*>(u"financeVendorDialog"_qs)) != nullptr; }));
    // Largest first; the six of equal amounts by name, not in the order they were saved.
    const QStringList byAmountThenName{u"Fuel Ltd"_qs, u"Beta Oil"_qs, u"Delta Parts"_qs, u"Epsilon Wash"_qs, u"Eta Tolls"_qs,
        u"Gamma Tyres"_qs, u"Zeta Road"_qs};
    for (qsizetype i = 0; i < byAmountThenName.size(); ++i) {
        auto* row = vendors->findChild<QWidget*>(u"financeVendorDialogRow_"_qs + QString::number(i + 1));
        ASSERT_NE(row, nullptr) << i + 1;
        EXPECT_EQ(text(*row, u"rankedAmountTitle"_qs), byAmountThenName[i]) << i + 1;
        if (i < 5) {
            EXPECT_EQ(text(*window.findChild<QWidget*>(u"financeVendor_"_qs + QString::number(i + 1)), u"rankedAmountTitle"_qs),
                byAmountThenName[i]) << "the card's row " << i + 1;
        }
    }
    // An amount that fits the amount column stays on one line, in the font the dialog draws it with.
    const auto amountLines = [&] {
        auto* row = vendors->findChild<QWidget*>(u"financeVendorDialogRow_1"_qs);
        const auto* value = row ? row->findChild<QLabel*>(u"rankedAmountValue"_qs) : nullptr;
        if (!value)
            return 0;
        const int lineSpacing = value->fontMetrics().lineSpacing();
        return (value->heightForWidth(value->width()) + lineSpacing / 2) / lineSpacing;
    };
    EXPECT_EQ(text(*vendors->findChild<QWidget*>(u"financeVendorDialogRow_1"_qs), u"rankedAmountValue"_qs), u"120.00 EUR"_qs);
    EXPECT_EQ(amountLines(), 1);
    testing::saveThemedPictures(vendors, u"finance-vendor-dialog"_qs);
    vendors->findChild<QLineEdit*>(u"financeVendorDialogSearch"_qs)->setText(u"  OIL "_qs);
    ASSERT_TRUE(eventually([&] { return vendors->findChild<QWidget*>(u"financeVendorDialogRow_2"_qs) == nullptr; }));
    auto* oil = vendors->findChild<QWidget*>(u"financeVendorDialogRow_1"_qs);
    ASSERT_NE(oil, nullptr);
    EXPECT_EQ(text(*oil, u"rankedAmountTitle"_qs), u"Beta Oil"_qs);
    EXPECT_EQ(text(*oil, u"rankedAmountSubtitle"_qs), u"1 document"_qs);
    QPointer<QDialog> open(vendors);
    QTest::mouseClick(oil, Qt::LeftButton);
    EXPECT_TRUE(eventually([&] { return !open || !open->isVisible(); }));
    auto drilldown = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(drilldown);
    EXPECT_EQ(drilldown->direction, PaymentType::credit);
    EXPECT_EQ(drilldown->entity, std::optional<QString>(u"Beta Oil"_qs));
    router->pop();

    // The customers: both, largest first, counted in invoices.
    QPushButton* customersButton = nullptr;
    ASSERT_TRUE(eventually([&] {
        customersButton = window.findChild<QPushButton*>(u"financeTopCustomersSearchAll"_qs);
        return customersButton && customersButton->isEnabled();
    }, 20000));
    customersButton->click();
    QDialog* customers = nullptr;
    ASSERT_TRUE(eventually([&] { return (customers = window.findChild<QDialog*>(u"financeCustomerDialog"_qs)) != nullptr; }));
    auto* second = customers->findChild<QWidget*>(u"financeCustomerDialogRow_2"_qs);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(text(*second, u"rankedAmountTitle"_qs), u"Omega Foods"_qs);
    EXPECT_EQ(text(*second, u"rankedAmountSubtitle"_qs), u"1 invoices"_qs);
    EXPECT_EQ(text(*second, u"rankedAmountValue"_qs), u"60.00 EUR"_qs);
    testing::saveThemedPictures(customers, u"finance-customer-dialog"_qs);
    customers->findChild<QLineEdit*>(u"financeCustomerDialogSearch"_qs)->setText(u"omega"_qs);
    ASSERT_TRUE(eventually([&] { return customers->findChild<QWidget*>(u"financeCustomerDialogRow_2"_qs) == nullptr; }));
    QTest::mouseClick(customers->findChild<QWidget*>(u"financeCustomerDialogRow_1"_qs), Qt::LeftButton);
    drilldown = parseFinanceDrilldown(router->current().state.location.query);
    ASSERT_TRUE(drilldown);
    EXPECT_EQ(drilldown->direction, PaymentType::debit);
    EXPECT_EQ(drilldown->entity, std::optional<QString>(u"Omega Foods"_qs));
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// In Bulgarian the names the figures are counted under read in Bulgarian too: a fixed line type,
// the side a line without a type counts on, and the expenses that name no truck; a type of the
// company's own stays as it was typed.
TEST_F(FinanceScreenTest, InBulgarianTheTypeAndTruckCardsNameWhatTheyCountInBulgarian)
{
    Invoice typed = testing::sampleInvoice(u"T-2"_qs, 1, 500, u"2025-04-20"_qs);
    typed.items[0].itemType = u"Transport"_qs;
    InvoiceLineItem customs = typed.items[0];
    customs.itemType = u"Customs"_qs;
    customs.unitPrice = 100;
    typed.items.append(customs);
    typed.issueDate = *Instant::parseIso(u"2025-03-06"_qs);
    InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
    runTask(invoices.createInvoice(typed));
    Invoice supplier = testing::sampleInvoice(u"S-9"_qs, 1, 250);
    supplier.paymentType = PaymentType::credit;
    supplier.clientName = u"Garage"_qs;
    runTask(invoices.createInvoice(supplier));
    QWidget window;
    AppStrings::setScope(&window, Language::bulgarian);
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();

    const auto names = [&](const QString& panel) {
        QStringList shown;
        for (int i = 1;; ++i) {
            auto* row = window.findChild<QWidget*>(panel + u'_' + QString::number(i));
            if (!row)
                return shown;
            shown.append(text(*row, u"financeTypeName"_qs));
        }
    };
    ASSERT_TRUE(eventually([&] { return names(u"financeTypesIncome"_qs).size() == 3; }, 20000))
        << names(u"financeTypesIncome"_qs).join(u',').toStdString();
    EXPECT_EQ(names(u"financeTypesIncome"_qs), (QStringList{u"Приход"_qs, u"Транспорт"_qs, u"Customs"_qs}));
    EXPECT_EQ(names(u"financeTypesExpense"_qs), QStringList{u"Разход"_qs});
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeTruckFinanceTile_1"_qs) != nullptr; }, 20000));
    QStringList trucks;
    for (int i = 1; auto* tile = window.findChild<QWidget*>(u"financeTruckFinanceTile_"_qs + QString::number(i)); ++i)
        trucks.append(text(*tile, u"financeTruckFinanceTile_"_qs + QString::number(i) + u"Truck"_qs));
    EXPECT_TRUE(trucks.contains(u"Неразпределени"_qs)) << trucks.join(u',').toStdString();
    EXPECT_FALSE(trucks.contains(u"Unassigned"_qs)) << trucks.join(u',').toStdString();
}

TEST_F(FinanceScreenTest, TheTruckCardRanksTheFleetsTrucksByProfitAndItsDialogSearchesAllOfThem)
{
    // Six fleet trucks, each named on a line of one invoice (100 to 600 net, 20 % VAT); the first
    // also on a supplier's invoice of 250: a loss of 180. The seeded documents name no truck.
    Invoice freight = testing::sampleInvoice(u"F-7"_qs, 1, 100);
    freight.items.clear();
    for (int i = 1; i <= 6; ++i) {
        const QString plate = u"CA 100"_qs + QString::number(i) + u" AB"_qs;
        seed.exec(u"insert into public.trucks (company_id, plate_number) values ($1, $2)"_qs,
            nlohmann::json::array({companyId.toStdString(), plate.toStdString()}));
        InvoiceLineItem line;
        line.description = u"Freight"_qs;
        line.quantity = 1;
        line.unitPrice = 100.0 * i;
        line.vehicle = plate;
        freight.items.append(line);
    }
    InvoiceRepository& invoices = owner->account->read(invoiceRepositoryProvider);
    runTask(invoices.createInvoice(freight));
    Invoice repair = testing::sampleInvoice(u"S-7"_qs, 1, 250);
    repair.paymentType = PaymentType::credit;
    repair.clientName = u"Garage"_qs;
    repair.items[0].vehicle = u"CA1001AB"_qs;
    runTask(invoices.createInvoice(repair));
    QWidget window;
    auto* screen = new FinanceScreen(context(), &window);
    resize(window, screen, 1280);
    window.show();

    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"financeTruckFinanceTile_5"_qs) != nullptr; }, 20000));
    EXPECT_EQ(window.findChild<QWidget*>(u"financeTruckFinanceTile_6"_qs), nullptr);
    auto* best = window.findChild<QWidget*>(u"financeTruckFinanceTile_1"_qs);
    EXPECT_EQ(text(*best, u"financeTruckFinanceTile_1Truck"_qs), u"CA1006AB"_qs);
    EXPECT_EQ(text(*best, u"financeTruckFinanceTile_1Profit"_qs), u"720.00 EUR"_qs);
    EXPECT_EQ(text(*best, u"financeTruckFinanceTile_1Figures"_qs), u"Revenue: 720.00 EUR • Expenses: 0.00 EUR"_qs);
    // Both rows of three KPI cards above 900 px: the truck card is the sixth, beside the order card.
    auto* section = window.findChild<FinanceKpiSection*>();
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(testing::untilLaidOut(&window));
    const auto at = [&](const char* name) {
        auto* card = section->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
        return card ? card->geometry() : QRect();
    };
    EXPECT_GT(at("financeTruckFinance").top(), at("financeNetProfit").bottom());
    EXPECT_EQ(at("financeTruckFinance").top(), at("financeOrderStatus").top());
    EXPECT_GT(at("financeTruckFinance").left(), at("financeOrderStatus").right());
    EXPECT_EQ(at("financeTruckFinance").left(), at("financeNetProfit").left());
    cardPictures(window, u"financeTruckFinance"_qs, u"finance-truck-card"_qs);

    // The dialog holds all six, the loss in red at the end; the search keeps the named ones.
    QTest::mouseClick(window.findChild<QWidget*>(u"financeTruckFinanceTiles"_qs), Qt::LeftButton);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] { return (dialog = window.findChild<QDialog*>(u"financeTruckFinanceDialog"_qs)) != nullptr; }));
    EXPECT_EQ(text(*dialog, u"financeTruckFinanceDialogTitle"_qs), u"Truck Performance Details"_qs);
    ASSERT_NE(dialog->findChild<QWidget*>(u"financeTruckFinanceDialogRow_6"_qs), nullptr);
    EXPECT_EQ(text(*dialog, u"financeTruckFinanceDialogRow_6Profit"_qs), u"-180.00 EUR"_qs);
    auto* loss = dialog->findChild<QLabel*>(u"financeTruckFinanceDialogRow_6Profit"_qs);
    loss->ensurePolished();
    EXPECT_EQ(loss->palette().color(QPalette::WindowText), themeOf(dialog).scheme.error);
    testing::saveThemedPictures(dialog, u"finance-truck-dialog"_qs);
    dialog->findChild<QLineEdit*>(u"financeTruckFinanceDialogSearch"_qs)->setText(u" ca1001 "_qs);
    ASSERT_TRUE(eventually([&] { return dialog->findChild<QWidget*>(u"financeTruckFinanceDialogRow_2"_qs) == nullptr; }));
    EXPECT_EQ(text(*dialog, u"financeTruckFinanceDialogRow_1Truck"_qs), u"CA1001AB"_qs);
    dialog->findChild<QPushButton*>(u"financeTruckFinanceDialogClose"_qs)->click();

    // Hidden amounts: the plates stay, the profit and the figures are masked.
    window.findChild<QToolButton*>(u"financeAmountsToggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeTruckFinanceTile_1Profit"_qs) == u"••••"_qs; }));
    EXPECT_EQ(text(window, u"financeTruckFinanceTile_1Figures"_qs), u"••••"_qs);
    EXPECT_EQ(text(window, u"financeTruckFinanceTile_1Truck"_qs), u"CA1006AB"_qs);
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

TEST_F(FinanceScreenTest, ADrilldownThatCannotReadItsDocumentsOffersRetryWhichReadsThemAgain)
{
    AppModules modules;
    registerFinanceModule(modules);
    const AppModules::Page* invoicing = modules.page(u"/finance/invoicing"_qs);
    ASSERT_NE(invoicing, nullptr);
    // The supplier's expenses of March, as the tab writes them; every read of the invoices fails
    // until the faults are cleared.
    FinanceDashboardDrilldown drilldown;
    drilldown.range = {*Instant::parseIso(u"2025-03-01T00:00:00+02:00"_qs), *Instant::parseIso(u"2025-03-10T23:59:59+02:00"_qs)};
    drilldown.direction = PaymentType::credit;
    drilldown.entity = u"Fuel Ltd"_qs;
    router->push(buildFinanceDrilldownLocation(drilldown));
    ASSERT_TRUE(parseFinanceDrilldown(router->current().state.location.query));
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/invoices"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", -1}});
    QWidget list;
    new QVBoxLayout(&list);
    list.resize(1280, 800);
    QWidget* page = invoicing->build(context(), router->current().state);
    page->setParent(&list);
    list.layout()->addWidget(page);
    list.show();
    QPushButton* retry = nullptr;
    ASSERT_TRUE(eventually([&] { return (retry = list.findChild<QPushButton*>(u"financeDrilldownRetry"_qs)) != nullptr; }, 20000));
    EXPECT_NE(list.findChild<QLabel*>(u"financeDrilldownError"_qs), nullptr);
    EXPECT_EQ(list.findChild<InvoicingScreen*>(), nullptr);
    // Written again in each language.
    testing::inEveryThemeAndLanguage(&list, [&](const QString& suffix) {
        const QString expected = suffix.endsWith(u"bg"_qs) ? u"Опитай отново"_qs : u"Retry"_qs;
        EXPECT_TRUE(eventually([&] {
            auto* button = list.findChild<QPushButton*>(u"financeDrilldownRetry"_qs);
            return button && button->text() == expected;
        }, 3000)) << suffix.toStdString();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(list.grab().save(QDir(testing::screenshotDir()).filePath(u"finance-drilldown-error-"_qs + suffix + u".png"_qs)));
    });

    seed.clearFaults();
    retry = list.findChild<QPushButton*>(u"financeDrilldownRetry"_qs);
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(eventually([&] {
        auto* shown = list.findChild<InvoicingScreen*>();
        return shown && shown->tableRows().size() == 1;
    }, 20000));
    EXPECT_EQ(list.findChild<InvoicingScreen*>()->tableRows().first().invoiceNumber, u"S-1"_qs);
    EXPECT_EQ(text(list, u"financeDrilldownAmount"_qs), u"Dashboard amount: 120.00 EUR"_qs);
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

TEST_F(FinanceScreenTest, AnotherAccountStartsTheTabAfreshWithItsOwnCompanysFigures)
{
    const QString otherCompany = seed.createCompany(u"Other Haulage"_qs);
    const QString otherEmail = testing::uniqueEmail(u"financeother"_qs);
    const QString otherUser = seed.createUser(otherEmail, testing::kTestPassword);
    seed.addMember(otherCompany, otherUser, u"owner"_qs);
    seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Other', $2)"_qs,
        nlohmann::json::array({otherUser.toStdString(), otherCompany.toStdString()}));
    AccountSession session(*owner->app);
    const PageContext c = testing::followingSession(session, owner->userId, context());
    QWidget window;
    testing::showInWindow(window, QSize(1280, 900), [&] { return new FinanceScreen(c, &window); });
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"2,401,200.00 EUR"_qs; }, 20000));
    window.findChild<QToolButton*>(u"financeAmountsToggle"_qs)->click();
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"••••"_qs; }));

    // The other company's member: none of the first company's figures, amounts shown again.
    runTask(owner->client->auth().signInWithPassword(otherEmail, testing::kTestPassword));
    session.follow(otherUser);
    ASSERT_TRUE(eventually([&] { return text(window, u"financeRevenueBreakdownGrossAmount"_qs) == u"0.00 EUR"_qs; }, 20000))
        << text(window, u"financeRevenueBreakdownGrossAmount"_qs).toStdString();
    EXPECT_TRUE(eventually([&] { return text(window, u"financeVendorExpensesEmpty"_qs) == u"No expense data"_qs; }));
    EXPECT_EQ(window.findChild<QToolButton*>(u"financeAmountsToggle"_qs)->toolTip(), u"Hide"_qs);
    EXPECT_EQ(window.findChild<QWidget*>(u"financeVendor_1"_qs), nullptr);
}

} // namespace
} // namespace quorvane
