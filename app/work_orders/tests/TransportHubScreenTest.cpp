// The transport hub on the real local backend: revenue per fleet truck for a period (by plate,
// cancelled and out-of-period orders left out, a truck outside the fleet not counted), the page's
// two forms and their headers by width, its section links, the revenue card's all-trucks list,
// and pictures of both forms in both themes and languages.

#include "core/shell/AppModules.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRepositories.h"
#include "fleet/FleetModule.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckActionsController.h"
#include "insights/TransportDashboardScopeProvider.h"
#include "insights/TransportStatisticsProviders.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "routing/ui/RoutingUiModule.h"
#include "testing/WaitUntil.h"
#include "work_orders/lists/TransportHubProviders.h"
#include "work_orders/api/TruckPlateKeyBackfill.h"
#include "work_orders/api/TripSavePayload.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/hub/ui/PlannedVsActualDistanceCard.h"
#include "work_orders/hub/ui/RevenuePerTruckCard.h"
#include "work_orders/hub/TransportHubDataProviders.h"
#include "work_orders/hub/ui/DistanceVarianceExplorer.h"
#include "work_orders/api/WorkOrderRouteViews.h"
#include "work_orders/hub/ui/TransportHubScreen.h"
#include "work_orders/hub/ui/FuelByTruckCard.h"
#include "work_orders/bulk/StoredDocumentRemover.h"
#include "work_orders/services/TripActualDistanceService.h"
#include "work_orders/services/WorkOrderStatusService.h"
#include "work_orders/api/WorkOrderFollowUps.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/repository/TripController.h"

#include <QApplication>
#include <algorithm>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QTextLayout>
#include <QTextOption>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane::testing {
namespace {

// A route comparison that is a plain card and records the work orders it is told; its button
// ("recordedComparisonFullscreen", shown while it is given a toggle) switches the full screen.
class RecordedComparison : public RouteComparisonEmbed {
public:
    RecordedComparison(QStringList& compared, QWidget* parent)
        : m_compared(compared), m_card(new QLabel(u"comparison"_qs, parent)), m_toggle(new QToolButton(m_card))
    {
        m_toggle->setObjectName(u"recordedComparisonFullscreen"_qs);
        QObject::connect(m_toggle, &QToolButton::clicked, m_card, [this] {
            if (m_onToggle)
                m_onToggle();
        });
    }
    QWidget* card() const override { return m_card; }
    void setInputs(const Trip& workOrder, const std::optional<TripActualDistanceResult>&, bool fullscreen,
        std::function<void()> onToggleFullscreen) override
    {
        m_compared.append(workOrder.tripNumber + (fullscreen ? u" fullscreen"_qs : QString()));
        m_onToggle = std::move(onToggleFullscreen);
        m_toggle->setVisible(bool(m_onToggle));
    }

private:
    QStringList& m_compared;
    QLabel* m_card;
    QToolButton* m_toggle;
    std::function<void()> m_onToggle;
};

// The routing module's hub parts, with the recorded comparison in place of its own.
class ComparisonRecordingViews : public TransportHubRouteViews {
public:
    ComparisonRecordingViews(std::shared_ptr<TransportHubRouteViews> routing, QStringList& compared, int& cards)
        : m_routing(std::move(routing)), m_compared(compared), m_cards(cards)
    {
    }
    QWidget* trafficBans(const PageContext& context, QWidget* parent) const override { return m_routing->trafficBans(context, parent); }
    void invalidateTrafficBans(ProviderContainer& account) const override { m_routing->invalidateTrafficBans(account); }
    std::unique_ptr<RouteComparisonEmbed> routeComparison(ProviderContainer&, QWidget* parent) const override
    {
        ++m_cards;
        return std::make_unique<RecordedComparison>(m_compared, parent);
    }

private:
    std::shared_ptr<TransportHubRouteViews> m_routing;
    QStringList& m_compared;
    int& m_cards;
};

// December 2026, the month of the fixture's loadings, as whole local days.
DateTimeRange december()
{
    return {localMidnight(QDate(2026, 12, 1)), localMidnight(QDate(2026, 12, 31))};
}

// The GPS capture after a completion, as the numbers of the work orders it was handed.
class RecordingCompletionCapture final : public WorkOrderCompletionCapture {
public:
    explicit RecordingCompletionCapture(std::shared_ptr<QList<QString>> measured) : m_measured(std::move(measured)) {}
    QCoro::Task<void> afterCompletion(ProviderContainer&, Trip completed) const override
    {
        m_measured->append(completed.tripNumber);
        co_return;
    }

private:
    std::shared_ptr<QList<QString>> m_measured;
};

class TransportHubTest : public WorkOrderListPagesTest {
protected:
    // Pricing of a work order that is not forwarded: the client price of its pricing block.
    static TripSaveValues pricedAt(TripSaveValues values, double price)
    {
        PricingConfiguration pricing;
        pricing.clientPrice = price;
        pricing.currency = u"EUR"_qs;
        values.pricingConfiguration = pricing;
        return values;
    }

    void SetUp() override
    {
        ensureFonts();
        WorkOrderListPagesTest::SetUp();
        // Fleet trucks for two of the fixture's plates; CB 2222 BB is no fleet truck.
        TrucksRepository trucks(*client, encryption.fields);
        for (const char* plate : {"CB 1111 AA", "CB 3333 CC"}) {
            VehicleValues values;
            values.plateNumber = QString::fromLatin1(plate);
            runTask(trucks.createTruck(values));
        }
        // Priced orders: one on a typed plate that only matches after normalisation, one
        // cancelled, one loading in November.
        TripSaveValues priced = pricedAt(valuesFor("Acme Logistics", "2026-12-05T09:00:00", "cb-1111.aa"), 1250.5);
        runTask(repository->createTripWithNumber(priced, u"W-5"_qs));
        TripSaveValues cancelled = pricedAt(valuesFor("Acme Logistics", "2026-12-06T09:00:00", "CB 3333 CC"), 900);
        runTask(repository->createTripWithNumber(cancelled, u"W-6"_qs));
        seed.exec(u"update public.trips set status = 'cancelled' where company_id = $1 and trip_number = 'W-6'"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        TripSaveValues november = pricedAt(valuesFor("Acme Logistics", "2026-11-28T09:00:00", "CB 3333 CC"), 700);
        runTask(repository->createTripWithNumber(november, u"W-7"_qs));
        // Made before the month of their loadings, whatever day the test runs: a period reads the
        // work orders created before the month after it. The order they were made in stays.
        seed.exec(u"update public.trips set created_at = created_at - (now() - timestamptz '2026-11-20 08:00:00+00') "
                  "where company_id = $1"_qs,
            nlohmann::json::array({companyId.toStdString()}));
        repository->invalidateAll();
        // The hub as the application shows it: the routing and fleet areas fill its outlook and
        // its error card; the traffic-ban calendar is a given one (its site is another test's).
        registerRoutingUiModule(modules);
        registerFleetModule(modules);
        modules.implement(workOrderCompletionCapturePoint, [this](Ref&) { return std::make_shared<RecordingCompletionCapture>(measured); });
        TrafficBanCalendar calendar;
        calendar.fetchedAt = QDateTime(QDate(2026, 12, 20), QTime(8, 0));
        calendar.days = {{QDate(2026, 12, 20), u"Sunday"_qs,
            {{u"Austria"_qs, u"AT"_qs, {u"Sunday 00:00-22:00"_qs}, std::nullopt}, {u"Germany"_qs, u"DE"_qs, {u"Sunday 00:00-22:00"_qs}, std::nullopt}}}};
        openAccount({overrideCustomersRepository(), trafficBanCalendarProvider.overrideWithValue(AsyncValue<TrafficBanCalendar>::data(calendar)),
                        trafficBanTripAlertsProvider.overrideWithValue(AsyncValue<QList<TripTrafficBanAlert>>::data({}))},
            modules.appOverrides());
    }

    void TearDown() override
    {
        if (QDialog* explorer = visibleWidget<QDialog>(u"distanceVarianceExplorerPage"_qs))
            explorer->close();
        if (account) {
            waitUntil([&] { return !account->read(transportDistanceSnapshotProvider(december())).isLoading(); });
            waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(december())).isLoading(); });
            waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(december())).isLoading(); });
        }
        if (window)
            closeOpenSurfaces(window.get());
        window.reset();
        WorkOrderListPagesTest::TearDown();
    }

    // A page context whose navigation is recorded.
    PageContext hubContext()
    {
        PageContext context;
        context.account = account.get();
        context.app = app.get();
        context.navigate = [this](const QString& location, bool push) { navigations.append({location, push}); };
        return context;
    }

    TransportHubScreen* openHub(QSize size, std::optional<DateTimeRange> initialRange = std::nullopt)
    {
        window = makeWindow(size);
        new MessageHost(window.get(), systemClock());
        (new QVBoxLayout(window.get()))->setContentsMargins(0, 0, 0, 0);
        auto* hub = new TransportHubScreen(hubContext(), window.get(), initialRange);
        window->layout()->addWidget(hub);
        window->show();
        QCoreApplication::processEvents();
        return hub;
    }

    template<typename T = QWidget>
    T* named(const QString& name)
    {
        return window->findChild<T*>(name);
    }

    // Planned and driven kilometres as stored on completed work orders: CB 3333 CC drove 120 km
    // more than planned (W-3), CB 1111 AA 30 more (W-1) and 10 fewer (W-4); W-2 has no distance.
    void seedDistances()
    {
        const struct {
            const char* number;
            double planned;
            std::optional<double> driven;
        } rows[] = {{"W-1", 300000, 330000}, {"W-4", 200000, 190000}, {"W-3", 100000, 220000}, {"W-2", 150000, std::nullopt}};
        for (const auto& row : rows) {
            seed.exec(u"update public.trips set status = 'completed', total_distance = $2, actual_distance = $3, "
                      "actual_distance_source = 'manual' where company_id = $1 and trip_number = $4"_qs,
                nlohmann::json::array({companyId.toStdString(), row.planned,
                    row.driven ? nlohmann::json(*row.driven) : nlohmann::json(nullptr), row.number}));
        }
        repository->invalidateAll();
        refreshWorkOrderViews(*account);
    }

    // The explorer's route comparisons recorded in place of the routing area's own.
    void recordComparisons(QStringList& compared, int& cards)
    {
        std::shared_ptr<TransportHubRouteViews>& routing = account->read(transportHubRouteViewsPoint);
        routing = std::make_shared<ComparisonRecordingViews>(routing, compared, cards);
    }

    QList<TruckPeriodRevenue> revenueOf(const DateTimeRange& range)
    {
        return runTask(readFuture(*account, truckRevenueForPeriodProvider(range)));
    }

    AppModules modules;
    // What the completion capture was handed.
    std::shared_ptr<QList<QString>> measured = std::make_shared<QList<QString>>();
    std::unique_ptr<QWidget> window;
    QList<std::pair<QString, bool>> navigations;
};

// The period's work orders by first stop time: the day after the range and the month before are out,
// and so is a cancelled one inside it.
TEST_F(TransportHubTest, PeriodWorkOrdersByFirstStopWithoutCancelled)
{
    const DateTimeRange range{localMidnight(QDate(2026, 12, 1)), localMidnight(QDate(2026, 12, 19))};
    QStringList numbers = numbersOf(runTask(readFuture(*account, periodWorkOrdersProvider(range))));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QStringList{u"W-2"_qs, u"W-3"_qs, u"W-4"_qs, u"W-5"_qs}));
}

TEST_F(TransportHubTest, RevenuePerFleetTruckForAPeriod)
{
    const QList<TruckPeriodRevenue> rows = revenueOf(december());
    // CB 1111 AA: W-1, W-4 and the priced W-5 (typed "cb-1111.aa"); CB 3333 CC: W-3 only (W-6 is
    // cancelled, W-7 loads in November); CB 2222 BB is not in the fleet.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].label, u"CB 1111 AA"_qs);
    EXPECT_EQ(rows[0].workOrders, 3);
    EXPECT_DOUBLE_EQ(rows[0].revenue, 1250.5);
    EXPECT_EQ(rows[1].label, u"CB 3333 CC"_qs);
    EXPECT_EQ(rows[1].workOrders, 1);
    EXPECT_DOUBLE_EQ(rows[1].revenue, 0);

    // November holds only W-7; a period with no loadings holds no truck.
    const QList<TruckPeriodRevenue> late = revenueOf({localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))});
    ASSERT_EQ(late.size(), 1);
    EXPECT_EQ(late[0].label, u"CB 3333 CC"_qs);
    EXPECT_DOUBLE_EQ(late[0].revenue, 700);
    EXPECT_TRUE(revenueOf({localMidnight(QDate(2026, 10, 1)), localMidnight(QDate(2026, 10, 31))}).isEmpty());
}

// A truck added through the fleet's form after the shared truck list was read takes its work
// orders into the figures: CB 2222 BB's W-2 counts once the plate is a fleet truck's, and no
// longer once the truck is deleted.
TEST_F(TransportHubTest, RevenueCountsATruckAddedAfterTheFleetWasRead)
{
    const auto labels = [](const QList<TruckPeriodRevenue>& rows) {
        QStringList out;
        for (const TruckPeriodRevenue& row : rows)
            out.append(row.label + u':' + QString::number(row.workOrders));
        std::sort(out.begin(), out.end());
        return out;
    };
    ASSERT_EQ(labels(revenueOf(december())), (QStringList{u"CB 1111 AA:3"_qs, u"CB 3333 CC:1"_qs}));
    ASSERT_TRUE(account->read(trucksNotifierProvider).hasLoadedList());

    const std::unique_ptr<ProviderSubscription> watching = account->listen(truckRevenueForPeriodProvider(december()));
    VehicleValues values;
    values.plateNumber = u"CB 2222 BB"_qs;
    const TruckState saved = runTask(account->read(truckActionsControllerProvider).create(values));
    ASSERT_EQ(saved.kind, TruckState::Kind::success) << saved.message.toStdString();
    const auto shows = [&](const QStringList& expected) {
        return waitUntil([&] {
            const AsyncValue<QList<TruckPeriodRevenue>>& value = account->read(truckRevenueForPeriodProvider(december()));
            return value.hasValue() && !value.isLoading() && labels(value.value()) == expected;
        });
    };
    ASSERT_TRUE(shows({u"CB 1111 AA:3"_qs, u"CB 2222 BB:1"_qs, u"CB 3333 CC:1"_qs}))
        << labels(revenueOf(december())).join(u' ').toStdString();

    // Deleted again, the truck and its order leave the figures.
    const TruckState deleted = runTask(account->read(truckActionsControllerProvider).deleteTruck(saved.truck->id));
    ASSERT_EQ(deleted.kind, TruckState::Kind::deleted) << deleted.message.toStdString();
    EXPECT_TRUE(shows({u"CB 1111 AA:3"_qs, u"CB 3333 CC:1"_qs})) << labels(revenueOf(december())).join(u' ').toStdString();
}

TEST_F(TransportHubTest, WidthChoosesTheFormAndItsHeader)
{
    struct Case {
        int width;
        bool compact;
        bool menu;
    } cases[] = {{599, true, false}, {600, false, false}, {1280, false, false}, {399, true, true}, {400, true, false}};
    for (const Case& c : cases) {
        TransportHubScreen* hub = openHub(QSize(c.width, 900));
        QCoreApplication::processEvents();
        EXPECT_EQ(hub->isCompact(), c.compact) << c.width;
        EXPECT_EQ(named(u"transportHubMore"_qs) != nullptr, c.menu) << c.width;
        EXPECT_EQ(named(u"transportHubPeriod"_qs) != nullptr, !c.menu) << c.width;
        auto* refresh = named<QToolButton>(u"transportHubRefresh"_qs);
        ASSERT_EQ(refresh != nullptr, !c.menu) << c.width;
        // The compact refresh carries a tooltip, the wide one none.
        if (refresh) {
            EXPECT_EQ(refresh->toolTip().isEmpty(), !c.compact) << c.width;
        }
        auto* add = named<QPushButton>(u"transportHubAddTrip"_qs);
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->text().isEmpty(), c.menu) << "below 400 px the add button is an icon only";
        EXPECT_EQ(hub->period().preset, DateRangePreset::currentMonth);
        waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(hub->revenueRange())).isLoading(); });
        window.reset();
    }
}

TEST_F(TransportHubTest, ALinksPeriodIsTheWideFormsCustomRange)
{
    // As the fleet's cost analysis links here: its days become the period, the preset custom.
    const DateTimeRange days{localMidnight(QDate(2026, 3, 2)), localMidnight(QDate(2026, 3, 31))};
    TransportHubScreen* hub = openHub(QSize(1280, 900), days);
    EXPECT_FALSE(hub->isCompact());
    EXPECT_EQ(hub->period().range, days);
    EXPECT_EQ(hub->period().preset, DateRangePreset::custom);
    EXPECT_EQ(hub->revenueRange(), days) << "a custom period is not stretched to its month";
    waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(hub->revenueRange())).isLoading(); });
    window.reset();

    // Without one the hub starts on the current month.
    hub = openHub(QSize(1280, 900));
    EXPECT_EQ(hub->period().preset, DateRangePreset::currentMonth);
    EXPECT_EQ(hub->period().range, initialTransportHubRange(account->clock().now()));
    waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(hub->revenueRange())).isLoading(); });
    window.reset();
}

TEST_F(TransportHubTest, SectionsAndAddTripNavigate)
{
    openHub(QSize(1280, 900));
    auto* orders = named(u"transportHubWorkOrders"_qs);
    auto* fleet = named(u"transportHubFleet"_qs);
    ASSERT_TRUE(orders && fleet);
    QTest::mouseClick(orders, Qt::LeftButton);
    QTest::mouseClick(fleet, Qt::LeftButton);
    // The reports flow has no screen yet: its card is there and does nothing.
    auto* reports = named(u"transportHubReports"_qs);
    ASSERT_NE(reports, nullptr);
    EXPECT_FALSE(reports->isEnabled());
    QTest::mouseClick(reports, Qt::LeftButton);
    QTest::mouseClick(named(u"transportHubAddTrip"_qs), Qt::LeftButton);
    const QList<std::pair<QString, bool>> expected{
        {u"/transport/work-orders"_qs, true}, {u"/transport/fleet"_qs, true}, {u"/transport/work-orders/add-trip"_qs, false}};
    EXPECT_EQ(navigations, expected);
}

// In Bulgarian, with the application's theme and fonts, the section cards show their texts in
// Bulgarian and their subtitles in whole words (four lines at most, an ellipsis after): beside the
// rail of a 700 px window, beside the side navigation of the default window and wide; a form made
// anew as the page narrows and widens again reads the page's language too.
TEST_F(TransportHubTest, TheSectionCardsShowTheirTextsInWholeWordsAtEveryWidth)
{
    testing::ApplicationAppearance appearance;
    TransportHubScreen* hub = openHub(QSize(1400, 900));
    AppStrings::setScope(window.get(), Language::bulgarian);
    const QStringList titles{u"Заявки"_qs, u"Автопарк"_qs, u"Отчети"_qs};
    for (const int width : {620, 1030, 1400, 500, 620}) {
        SCOPED_TRACE(width);
        window->resize(width, 900);
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            const QList<QLabel*> shown = window->findChildren<QLabel*>(u"transportSectionTitle"_qs);
            return hub->width() == width && std::any_of(shown.begin(), shown.end(), [](QLabel* l) { return l->isVisible(); });
        }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QStringList shownTitles;
        for (QLabel* title : window->findChildren<QLabel*>(u"transportSectionTitle"_qs))
            if (title->isVisible())
                shownTitles << title->text();
        EXPECT_EQ(shownTitles, titles);
        for (QLabel* subtitle : window->findChildren<QLabel*>(u"transportSectionSubtitle"_qs)) {
            if (!subtitle->isVisible())
                continue;
            // The lines word wrap makes of the text at the label's width.
            QTextLayout layout(subtitle->text(), subtitle->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WordWrap);
            layout.setTextOption(option);
            QStringList lines;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(subtitle->contentsRect().width());
                lines << subtitle->text().mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
            EXPECT_LE(lines.size(), 4) << lines.join(u'|').toStdString();
            for (const QString& line : lines) {
                const int needs = subtitle->fontMetrics().horizontalAdvance(line);
                EXPECT_LE(needs, subtitle->contentsRect().width()) << "\"" << line.toStdString() << "\" cut mid-word";
            }
            EXPECT_GE(subtitle->height(), subtitle->heightForWidth(subtitle->width())) << subtitle->text().toStdString();
        }
        if (width == 620) {
            auto* orders = named(u"transportHubWorkOrders"_qs);
            auto* reports = named(u"transportHubReports"_qs);
            ASSERT_TRUE(orders && reports);
            EXPECT_GT(reports->y(), orders->y()) << "Reports lies below the other two";
        }
    }
    window->resize(620, 900);
    testing::saveThemedPictures(window.get(), u"transport-hub-620"_qs);
}

TEST_F(TransportHubTest, RevenueCardFollowsThePeriodAndListsAllTrucks)
{
    TransportHubScreen* hub = openHub(QSize(1280, 900));
    hub->setPeriod(december(), DateRangePreset::custom);
    EXPECT_EQ(hub->revenueRange(), december());
    ASSERT_TRUE(waitUntil([&] {
        auto* first = named<QLabel>(u"revenuePerTruckRow0"_qs);
        return first && first->text() == u"CB 1111 AA"_qs;
    }));
    EXPECT_EQ(named<QLabel>(u"revenuePerTruckTotalWorkOrders"_qs)->text(), u"4"_qs);
    // Rows built after the page was shown are shown too.
    EXPECT_TRUE(named(u"revenuePerTruckRow0"_qs)->isVisible());
    EXPECT_TRUE(named(u"revenuePerTruckTitle"_qs)->isVisible());
    EXPECT_EQ(named<QLabel>(u"revenuePerTruckTotalRevenue"_qs)->text(), u"1,250.50 EUR"_qs);
    // Two trucks are fewer than the card shows: no all-trucks action.
    EXPECT_EQ(named(u"revenuePerTruckViewAll"_qs), nullptr);

    // The list of all trucks searches and sorts.
    QDialog* dialog = hub->openAllTrucks();
    ASSERT_NE(dialog, nullptr);
    auto* search = dialog->findChild<QLineEdit*>(u"revenuePerTruckSearch"_qs);
    QTest::keyClicks(search, u" cb 33"_qs);
    ASSERT_TRUE(waitUntil([&] {
        auto* row = dialog->findChild<QLabel*>(u"revenuePerTruckRow0"_qs);
        return row && row->text() == u"CB 3333 CC"_qs && !dialog->findChild<QLabel*>(u"revenuePerTruckRow1"_qs);
    }));
    search->clear();
    dialog->findChild<QComboBox*>(u"revenuePerTruckSort"_qs)->setCurrentIndex(1);
    ASSERT_TRUE(waitUntil([&] {
        auto* row = dialog->findChild<QLabel*>(u"revenuePerTruckRow0"_qs);
        return row && row->text() == u"CB 1111 AA"_qs;
    }));
    dialog->close();

    // November's period is another provider: the card shows its one truck.
    hub->setPeriod({localMidnight(QDate(2026, 11, 1)), localMidnight(QDate(2026, 11, 30))}, DateRangePreset::custom);
    ASSERT_TRUE(waitUntil([&] {
        auto* first = named<QLabel>(u"revenuePerTruckRow0"_qs);
        auto* total = named<QLabel>(u"revenuePerTruckTotalRevenue"_qs);
        return first && first->text() == u"CB 3333 CC"_qs && total && total->text() == u"700.00 EUR"_qs;
    }));
    waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(hub->revenueRange())).isLoading(); });
}

TEST_F(TransportHubTest, OutlookIsPlacedAndAFailedRevenueShowsTheErrorCardOnlyWhenCompact)
{
    for (const int width : {1280, 599}) {
        TransportHubScreen* hub = openHub(QSize(width, 1000));
        ASSERT_NE(named(u"transportHubTrafficBans"_qs), nullptr) << width;
        QTest::mouseClick(named(u"transportHubTrafficBans"_qs)->findChild<QPushButton*>(u"trafficBanOutlookViewAll"_qs),
                          Qt::LeftButton);
        ASSERT_FALSE(navigations.isEmpty());
        EXPECT_EQ(navigations.last(), (std::pair{u"/traffic-bans"_qs, true}));
        const DateTimeRange range = hub->revenueRange();
        ASSERT_TRUE(waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(range)).isLoading(); }));
        account->set(truckRevenueForPeriodProvider(range),
                     AsyncValue<QList<TruckPeriodRevenue>>::failure(std::make_exception_ptr(std::runtime_error("offline"))));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const bool compact = width < TransportHubScreen::wideFrom;
        EXPECT_EQ(named(u"transportHubRevenueError"_qs) != nullptr, compact) << width;
        EXPECT_EQ(named(u"revenuePerTruckCard"_qs) != nullptr, !compact) << width;
        if (compact) {
            // Retry reloads the period's revenue and brings the card back.
            QTest::mouseClick(named(u"transportHubRevenueError"_qs)->findChild<QPushButton*>(u"listLoadErrorRetry"_qs), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return named(u"revenuePerTruckCard"_qs) != nullptr; }));
            ASSERT_TRUE(waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(range)).isLoading(); }));
        } else {
            EXPECT_NE(named(u"revenuePerTruckEmpty"_qs), nullptr) << "the wide form shows an empty list";
        }
        window.reset();
    }
}

TEST_F(TransportHubTest, CardOffersAllTrucksFromSevenAndTotalsThemAll)
{
    window = makeWindow(QSize(900, 600));
    QList<TruckPeriodRevenue> rows;
    for (int i = 0; i < 7; ++i)
        rows.append({u"CB %1"_qs.arg(i), 1, 100.0 * (i + 1)});
    int opened = 0;
    auto* card = new RevenuePerTruckCard({rows, false, true, 6, [&] { ++opened; }, u"BGN"_qs}, window.get());
    window->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(card->findChild<QLabel*>(u"revenuePerTruckRow5"_qs)->text(), u"CB 1"_qs);
    EXPECT_EQ(card->findChild<QLabel*>(u"revenuePerTruckRow6"_qs), nullptr);
    EXPECT_EQ(card->findChild<QLabel*>(u"revenuePerTruckTotalRevenue"_qs)->text(), u"2,800.00 BGN"_qs);
    EXPECT_EQ(card->findChild<QLabel*>(u"revenuePerTruckTotalWorkOrders"_qs)->text(), u"7"_qs);
    QTest::mouseClick(card->findChild<QPushButton*>(u"revenuePerTruckViewAll"_qs), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    card->setSettings({rows.mid(0, 6), false, true, 6, [&] { ++opened; }, u"BGN"_qs});
    EXPECT_EQ(card->findChild<QPushButton*>(u"revenuePerTruckViewAll"_qs), nullptr);
    card->setSettings({{}, false, true, 6, {}, u"BGN"_qs});
    EXPECT_NE(card->findChild<QLabel*>(u"revenuePerTruckEmpty"_qs), nullptr);

    // The list of all trucks: searched, then by work orders; its total is that of the trucks shown.
    rows[2].workOrders = 9;
    auto* dialog = new RevenuePerTruckDialog(rows, u"BGN"_qs, window.get());
    dialog->resize(738, 492);
    dialog->show();
    QCoreApplication::processEvents();
    QTest::keyClicks(dialog->findChild<QLineEdit*>(u"revenuePerTruckSearch"_qs), u" cb "_qs);
    dialog->findChild<QComboBox*>(u"revenuePerTruckSort"_qs)->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->findChild<QLabel*>(u"revenuePerTruckRow0"_qs)->text(), u"CB 2"_qs);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"revenuePerTruckRow0"_qs)->toolTip(), u"CB 2"_qs);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"revenuePerTruckTotalWorkOrders"_qs)->text(), u"15"_qs);
    EXPECT_EQ(dialog->findChild<QPushButton*>(u"revenuePerTruckDialogClose"_qs)->toolTip(), u"Close"_qs);
    saveThemedPictures(dialog, u"transport-hub-revenue-all-trucks"_qs);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(u"revenuePerTruckSearch"_qs), u"6"_qs);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->findChild<QLabel*>(u"revenuePerTruckTotalRevenue"_qs)->text(), u"700.00 BGN"_qs);
    dialog->close();
}

// An amount cell is never narrower than its amount: a narrow card widens its columns rather than
// cut the leading digits of a right-aligned amount.
TEST_F(TransportHubTest, AmountCellsShowEveryDigitOfTheirAmounts)
{
    window = makeWindow(QSize(420, 600));
    const QList<TruckPeriodRevenue> rows{{u"CB 1200 AB"_qs, 2, 1200.0}, {u"CB 99 XX"_qs, 1, 1234567.89}};
    for (const bool compact : {true, false}) {
        auto* card = new RevenuePerTruckCard({rows, false, compact, 6, {}, u"EUR"_qs}, window.get());
        card->resize(300, 400);
        window->show();
        QCoreApplication::processEvents();
        int amounts = 0;
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().endsWith(u" EUR"_qs) || label->objectName() == u"revenuePerTruckTotalChip"_qs)
                continue;
            ++amounts;
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->text().toStdString() << (compact ? " compact" : " full");
        }
        EXPECT_GE(amounts, 6) << (compact ? "compact" : "full");
        delete card;
    }
}

// The dashboard's compact card at a third of a wide page: the figures keep their widths, and the
// truck's plate, squeezed into what they leave, breaks onto a second line rather than losing its
// end unseen.
TEST_F(TransportHubTest, CompactRevenueCardShowsTheWholePlateBesideItsFigures)
{
    window = makeWindow(QSize(420, 600));
    const QList<TruckPeriodRevenue> rows{{u"CA 1234 KX"_qs, 1, 1850.0}};
    for (const Language language : {Language::english, Language::bulgarian}) {
        AppStrings::setScope(window.get(), language);
        auto* card = new RevenuePerTruckCard({rows, false, true, 6, {}, u"EUR"_qs}, window.get());
        card->resize(350, 300);
        window->show();
        card->show();
        QCoreApplication::processEvents();
        auto* plate = card->findChild<QLabel*>(u"revenuePerTruckRow0"_qs);
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->text(), u"CA 1234 KX"_qs);
        testing::expectTextWhole(plate);
        EXPECT_LE(card->minimumSizeHint().width(), 350) << "the card fits its third of the page";
        delete card;
    }
    AppStrings::setScope(window.get(), Language::english);
}

// A narrow compact card puts its chips on a line of their own; rebuilding it, or widening it past
// that line, leaves one set of chips and no stale one behind.
TEST_F(TransportHubTest, RevenueCardKeepsOneSetOfChipsOverRebuilds)
{
    window = makeWindow(QSize(500, 600));
    auto* column = new QVBoxLayout(window.get());
    const QList<TruckPeriodRevenue> rows{{u"CB 1"_qs, 2, 300.0}, {u"CB 2"_qs, 1, 100.0}};
    auto* card = new RevenuePerTruckCard({rows, false, true, 6, {}, u"BGN"_qs}, window.get());
    column->addWidget(card);
    window->show();
    QCoreApplication::processEvents();
    const auto chips = [&] { return card->findChildren<QLabel*>(u"revenuePerTruckTotalChip"_qs).size(); };
    ASSERT_EQ(chips(), 1);
    card->setSettings({rows, true, true, 6, {}, u"BGN"_qs});
    card->setSettings({rows, false, true, 6, {}, u"BGN"_qs});
    EXPECT_EQ(chips(), 1);
    window->resize(900, 600);
    ASSERT_TRUE(waitUntil([&] { return card->width() >= 700; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(chips(), 1);
}

TEST_F(TransportHubTest, DistanceCardTotalsThePeriodAndOpensTheExplorerOnATruck)
{
    seedDistances();
    // The detail embeds the route comparison the routing area gives it, one card for the detail's
    // life, told every record the detail shows.
    QStringList compared;
    int cards = 0;
    recordComparisons(compared, cards);
    // Below 1100 px the figures' cards are stacked, each as wide as the page.
    TransportHubScreen* hub = openHub(QSize(1000, 1000));
    hub->setPeriod(december(), DateRangePreset::custom);
    ASSERT_TRUE(waitUntil([&] {
        auto* first = named<QLabel>(u"distanceCardTruck0Label"_qs);
        return first && first->text() == u"CB 3333 CC"_qs;
    }));
    // Five work orders in December (the cancelled one left out), three of them compared.
    EXPECT_EQ(named<QLabel>(u"distanceCardPeriodTotalCompared"_qs)->text(), u"3/5"_qs);
    EXPECT_EQ(named<QLabel>(u"distanceCardPeriodTotalPlanned"_qs)->text(), u"600"_qs);
    EXPECT_EQ(named<QLabel>(u"distanceCardPeriodTotalActual"_qs)->text(), u"740"_qs);
    EXPECT_EQ(named<QLabel>(u"distanceCardPeriodTotalDifference"_qs)->text(), u"+140"_qs);
    // Over plan in the palette's warning amber.
    EXPECT_TRUE(named<QLabel>(u"distanceCardPeriodTotalDifference"_qs)->styleSheet().contains(cssColor(AppPalette::light().warning)))
        << named<QLabel>(u"distanceCardPeriodTotalDifference"_qs)->styleSheet().toStdString();
    EXPECT_EQ(named<QLabel>(u"distanceCardTruck1Label"_qs)->text(), u"CB 1111 AA"_qs);
    EXPECT_TRUE(named(u"distanceCardTruck0"_qs)->isVisible());
    EXPECT_FALSE(account->exists(expiringTruckDocumentsProvider)) << "the hub draws no truck document and reads none";

    QTest::mouseClick(named(u"distanceCardTruck1"_qs), Qt::LeftButton);
    QDialog* page = eventuallyShown<QDialog>(u"distanceVarianceExplorerPage"_qs, 20000);
    ASSERT_NE(page, nullptr);
    auto* explorer = page->findChild<DistanceVarianceExplorer*>();
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(page->findChild<QComboBox*>(u"distanceExplorerTruck"_qs)->currentText(), u"CB 1111 AA"_qs);
    // The period in the medium date of the language.
    EXPECT_EQ(page->findChild<QLabel*>(u"distanceExplorerPeriod"_qs)->text(), u"Dec 1, 2026 - Dec 31, 2026"_qs);
    ASSERT_TRUE(waitUntil([&] {
        auto* variance = page->findChild<QLabel*>(u"distanceExplorerTotalVariance"_qs);
        return variance && variance->text() == u"+20 km (+4%)"_qs;
    }));
    EXPECT_EQ(page->findChild<QLabel*>(u"distanceExplorerOrdersCompared"_qs)->text(), u"2/3"_qs);
    EXPECT_TRUE(page->findChild<QLabel*>(u"distanceExplorerTotalVariance"_qs)->styleSheet().contains(cssColor(AppPalette::light().warning)))
        << page->findChild<QLabel*>(u"distanceExplorerTotalVariance"_qs)->styleSheet().toStdString();
    // The truck opens on its largest variance: W-1's +30 km.
    ASSERT_TRUE(explorer->selectedOrderId().has_value());
    const QString w1 = *explorer->selectedOrderId();
    const auto detailShows = [&](const QString& number) {
        return waitUntil([&] {
            auto* label = page->findChild<QLabel*>(u"varianceDetailNumber"_qs);
            return label && label->text() == number;
        });
    };
    EXPECT_TRUE(detailShows(u"W-1"_qs));
    ASSERT_NE(page->findChild<QLabel*>(u"varianceRouteComparison"_qs), nullptr);
    EXPECT_EQ(compared.value(compared.size() - 1), u"W-1"_qs);
    EXPECT_GE(cards, 1);

    // Searching narrows the truck's list; another truck clears the search.
    QTest::keyClicks(page->findChild<QLineEdit*>(u"distanceExplorerSearch"_qs), u" w-4"_qs);
    ASSERT_TRUE(waitUntil([&] { return explorer->visibleOrders().size() == 1; }));
    EXPECT_EQ(explorer->visibleOrders().first().trip.tripNumber, u"W-4"_qs);
    EXPECT_TRUE(detailShows(u"W-4"_qs)) << "the first visible order stands in for a hidden selection";

    // A GPS result arriving while the explorer is open regroups it: W-4 drove 260 km.
    TripActualDistanceResult fresh;
    fresh.status = TripActualDistanceStatus::available;
    fresh.actual_distance_meters = 260000;
    QHash<QString, TripActualDistanceResult> live;
    for (const TripDistanceVariance& row : explorer->visibleOrders())
        live.insert(row.trip.id, fresh);
    account->set(tripActualDistancesProvider(december()), AsyncValue<QHash<QString, TripActualDistanceResult>>::data(live));
    ASSERT_TRUE(waitUntil([&] {
        auto* variance = page->findChild<QLabel*>(u"distanceExplorerTotalVariance"_qs);
        return variance && variance->text() == u"+90 km (+18%)"_qs;
    }));
    EXPECT_EQ(explorer->selectedOrderId(), std::optional(w1)) << "the chosen order stays chosen";
    EXPECT_TRUE(compared.contains(u"W-4"_qs));

    // Opening a work order closes the page first and goes to its editor.
    page->findChild<QLineEdit*>(u"distanceExplorerSearch"_qs)->clear();
    ASSERT_TRUE(detailShows(u"W-1"_qs));
    QTest::mouseClick(page->findChild<QToolButton*>(u"varianceDetailOpen"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return visibleWidget<QDialog>(u"distanceVarianceExplorerPage"_qs) == nullptr; }));
    ASSERT_FALSE(navigations.isEmpty());
    EXPECT_EQ(navigations.last(), (std::pair{u"/transport/work-orders/edit-trip/"_qs + w1, false}));
}

// The explorer's widths and its full-screen comparison: list and detail side by side from 900 px
// (the list 23 % of the width between 265 and 345 px), taking turns below; the full screen hides
// the header, list and dividers, and the system back leaves it before it closes the page.
TEST_F(TransportHubTest, ExplorerWidthsAndTheFullScreenComparisonThatBackLeavesFirst)
{
    seedDistances();
    QStringList compared;
    int cards = 0;
    recordComparisons(compared, cards);
    TransportHubScreen* hub = openHub(QSize(1000, 900));
    hub->setPeriod(december(), DateRangePreset::custom);
    ASSERT_TRUE(waitUntil([&] { return named(u"distanceCardTruck1"_qs) != nullptr; }));
    QTest::mouseClick(named(u"distanceCardTruck1"_qs), Qt::LeftButton);
    QDialog* page = eventuallyShown<QDialog>(u"distanceVarianceExplorerPage"_qs, 20000);
    ASSERT_NE(page, nullptr);
    auto* explorer = page->findChild<DistanceVarianceExplorer*>();
    ASSERT_NE(explorer, nullptr);
    const auto visible = [&](const QString& name) {
        auto* widget = page->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    };
    const auto listWidthAt = [&](int width) {
        page->resize(width, 900);
        waitUntil([&] { return explorer->width() == width && visible(u"distanceExplorerList"_qs)
                               && page->findChild<QWidget*>(u"distanceExplorerList"_qs)->width() == std::clamp(int(width * 0.23), 265, 345); });
        auto* list = page->findChild<QWidget*>(u"distanceExplorerList"_qs);
        return list ? list->width() : -1;
    };
    // The header's forms: the truck summary below the row, in it from 1280 px; below 600 px the
    // truck drop-down on a line of its own.
    const auto rectOf = [&](const char* name) {
        auto* widget = page->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible() ? QRect(widget->mapTo(page, QPoint(0, 0)), widget->size()) : QRect();
    };
    EXPECT_EQ(listWidthAt(1000), 265);
    EXPECT_TRUE(waitUntil([&] { return rectOf("distanceExplorerSummary").top() > rectOf("distanceExplorerTruckBox").bottom(); }));
    EXPECT_LT(rectOf("distanceExplorerTruckBox").top(), rectOf("distanceExplorerTitle").bottom());
    EXPECT_EQ(listWidthAt(2000), 345);
    EXPECT_TRUE(waitUntil([&] {
        const QRect summary = rectOf("distanceExplorerSummary");
        return summary.isValid() && summary.top() < rectOf("distanceExplorerTruckBox").bottom();
    }));
    // Narrowed the way a window is, through the widths between.
    for (const int width : {1000, 899, 599}) {
        page->resize(width, 900);
        waitUntil([&] { return explorer->width() == width; });
    }
    EXPECT_TRUE(waitUntil([&] {
        const QRect truck = rectOf("distanceExplorerTruckBox");
        return truck.isValid() && truck.top() > rectOf("distanceExplorerTitle").bottom();
    })) << explorer->width() << " " << page->minimumSizeHint().width();

    // 900 px: side by side, no back button.
    EXPECT_EQ(listWidthAt(900), 265);
    ASSERT_TRUE(waitUntil([&] { return visible(u"varianceDetailNumber"_qs); }));
    EXPECT_FALSE(visible(u"varianceDetailBack"_qs));
    // 899 px: the list alone; a tapped order replaces it by its detail with a back button.
    page->resize(899, 900);
    ASSERT_TRUE(waitUntil([&] { return visible(u"distanceExplorerList"_qs) && !visible(u"varianceDetailNumber"_qs); }));
    const QList<TripDistanceVariance> orders = explorer->visibleOrders();
    ASSERT_GE(orders.size(), 2);
    const QString tapped = orders.last().trip.id;
    QTest::mouseClick(page->findChild<QWidget*>(u"variance-order-row-"_qs + tapped), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return visible(u"varianceDetailBack"_qs) && !visible(u"distanceExplorerList"_qs); }));
    EXPECT_EQ(page->findChild<QLabel*>(u"varianceDetailNumber"_qs)->text(), orders.last().trip.tripNumber);
    QTest::mouseClick(page->findChild<QToolButton*>(u"varianceDetailBack"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return visible(u"distanceExplorerList"_qs) && !visible(u"varianceDetailBack"_qs); }));

    // Full screen from the comparison's button: only the comparison is left, told so.
    page->resize(1280, 900);
    ASSERT_TRUE(waitUntil([&] { return visible(u"recordedComparisonFullscreen"_qs) && visible(u"distanceExplorerList"_qs); }));
    const int cardsBefore = cards;
    QTest::mouseClick(page->findChild<QToolButton*>(u"recordedComparisonFullscreen"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return explorer->isRouteFullscreen() && visible(u"varianceRouteComparison"_qs)
                                       && !visible(u"distanceExplorerHeader"_qs); }));
    EXPECT_EQ(cards, cardsBefore) << "the order keeps its comparison and what it loaded";
    for (const char* gone : {"distanceExplorerList", "distanceExplorerHeaderDivider", "varianceDetailNumber", "varianceDetailTotals"})
        EXPECT_FALSE(visible(QString::fromLatin1(gone))) << gone;
    EXPECT_TRUE(compared.last().endsWith(u" fullscreen"_qs)) << compared.last().toStdString();

    // The first back leaves the full screen, the page stays; the second closes it.
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return visible(u"distanceExplorerHeader"_qs) && visible(u"distanceExplorerList"_qs); }));
    EXPECT_FALSE(explorer->isRouteFullscreen());
    EXPECT_EQ(visibleWidget<QDialog>(u"distanceVarianceExplorerPage"_qs), page);
    EXPECT_FALSE(compared.last().endsWith(u" fullscreen"_qs));
    // The button leaves it too.
    QTest::mouseClick(page->findChild<QToolButton*>(u"recordedComparisonFullscreen"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return explorer->isRouteFullscreen() && !visible(u"distanceExplorerHeader"_qs); }));
    QTest::mouseClick(page->findChild<QToolButton*>(u"recordedComparisonFullscreen"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !explorer->isRouteFullscreen() && visible(u"distanceExplorerHeader"_qs); }));
    QTest::keyClick(page, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return visibleWidget<QDialog>(u"distanceVarianceExplorerPage"_qs) == nullptr; }));
}

TEST_F(TransportHubTest, ExplorerEmptiesWhenThePeriodLosesItsWorkOrders)
{
    seedDistances();
    TransportHubScreen* hub = openHub(QSize(1280, 1000));
    hub->setPeriod(december(), DateRangePreset::custom);
    ASSERT_TRUE(waitUntil([&] { return named(u"distanceCardTruck0"_qs) != nullptr; }));
    QTest::mouseClick(named<QPushButton>(u"distanceCardViewAll"_qs), Qt::LeftButton);
    QDialog* page = eventuallyShown<QDialog>(u"distanceVarianceExplorerPage"_qs, 20000);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<QComboBox*>(u"distanceExplorerTruck"_qs)->currentText(), u"CB 3333 CC"_qs)
        << "View all opens on the largest variance";
    account->set(transportDistanceSnapshotProvider(december()), AsyncValue<TransportDashboardSnapshot>::data({}));
    ASSERT_TRUE(waitUntil([&] {
        auto* text = page->findChild<QLabel*>(u"distanceExplorerEmptyText"_qs);
        return text && text->isVisible() && text->text() == u"No work orders found in the selected scope."_qs;
    }));
    EXPECT_EQ(page->findChild<DistanceVarianceExplorer*>(), nullptr);
    QTest::mouseClick(page->findChild<QToolButton*>(u"distanceExplorerEmptyClose"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return visibleWidget<QDialog>(u"distanceVarianceExplorerPage"_qs) == nullptr; }));
}

TEST_F(TransportHubTest, FailedDistancesShowTheErrorUntilRetried)
{
    seedDistances();
    TransportHubScreen* hub = openHub(QSize(1280, 1000));
    hub->setPeriod(december(), DateRangePreset::custom);
    ASSERT_TRUE(waitUntil([&] { return named(u"distanceCardTruck0"_qs) != nullptr; }));
    account->set(transportDistanceSnapshotProvider(december()),
        AsyncValue<TransportDashboardSnapshot>::failure(std::make_exception_ptr(std::runtime_error("offline"))));
    ASSERT_TRUE(waitUntil([&] {
        auto* error = named<QLabel>(u"distanceCardError"_qs);
        return error && error->text() == u"Distance insights could not be loaded. Please try again."_qs;
    }));
    EXPECT_EQ(named(u"distanceCardPeriodTotal"_qs), nullptr);
    QTest::mouseClick(named<QPushButton>(u"distanceCardRetry"_qs), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return named(u"distanceCardTruck0"_qs) != nullptr; }));

    // The compact page opens no explorer for a period without trucks.
    window.reset();
    TransportHubScreen* compact = openHub(QSize(599, 1000));
    const DateTimeRange october{localMidnight(QDate(2026, 10, 1)), localMidnight(QDate(2026, 10, 31))};
    compact->setPeriod(october, DateRangePreset::custom);
    ASSERT_TRUE(waitUntil([&] { return !account->read(transportDistanceSnapshotProvider(october)).isLoading(); }));
    EXPECT_EQ(compact->openDistanceExplorer(QString()), nullptr);
    waitUntil([&] { return !account->read(truckRevenueForPeriodProvider(compact->revenueRange())).isLoading(); });
}

// The dashboard's backend statistics over the account's own scope (the last 30 days by default),
// kept until the work orders change and read afresh after that.
TEST_F(TransportHubTest, StatisticsFollowTheScopeAndReloadAfterChanges)
{
    seedDistances();
    // December as the dashboard's period, whatever day the test runs on.
    TransportDashboardScope december;
    december.rangeStart = *Instant::parseIso(u"2026-11-30T22:00:00Z"_qs);
    december.rangeEnd = *Instant::parseIso(u"2026-12-31T22:00:00Z"_qs);
    const auto useDecember = [&] {
        account->set(transportDashboardScopeProvider, AsyncValue<TransportDashboardScope>::data(december));
    };
    useDecember();
    const TransportTripOverview trips = runTask(readFuture(*account, transportTripOverviewProvider));
    EXPECT_EQ(trips.completedTrips, 4);
    EXPECT_EQ(trips.totalTrips, 5) << "the cancelled order is not counted";
    const TransportFleetOverview fleet = runTask(readFuture(*account, transportFleetOverviewProvider));
    EXPECT_EQ(fleet.truckCount, 2);
    const QList<TransportTopRoute> routes = runTask(readFuture(*account, transportTopRoutesProvider));
    ASSERT_FALSE(routes.isEmpty());
    EXPECT_LE(routes.size(), 5);
    EXPECT_FALSE(routes.first().routeLabel.isEmpty());
    runTask(readFuture(*account, transportFleetUtilizationProvider));
    ASSERT_TRUE(waitUntil([&] { return account->read(transportDashboardLoadProgressProvider).loaded == 6; }));

    // A fifth completed order shows only once the dashboards are refreshed.
    seed.exec(u"update public.trips set status = 'completed' where company_id = $1 and trip_number = 'W-5'"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    EXPECT_EQ(runTask(readFuture(*account, transportTripOverviewProvider)).completedTrips, 4);
    invalidateTransportStatistics(*account);
    useDecember();
    EXPECT_EQ(runTask(readFuture(*account, transportTripOverviewProvider)).completedTrips, 5);
}

// Work orders stored before their plate key was kept get it filled in when the fleet figures are
// first read, from the decrypted plate (normalised), once for the company in this run.
TEST_F(TransportHubTest, FleetFiguresFillInMissingPlateKeysOnce)
{
    const nlohmann::json company = nlohmann::json::array({companyId.toStdString()});
    seed.exec(u"update public.trips set truck_plate_dashboard_key = null where company_id = $1"_qs, company);
    const auto missing = [&] {
        return seed.value(u"select count(*)::text from public.trips where company_id = $1 and truck_plate_dashboard_key is null "
                          "and truck_plate_number is not null"_qs, company).value_or(QString());
    };
    const auto keyOf = [&](const char* number) {
        return seed.value(u"select coalesce(truck_plate_dashboard_key, '-') from public.trips where company_id = $1 and trip_number = $2"_qs,
                   nlohmann::json::array({companyId.toStdString(), number}))
            .value_or(QString());
    };
    ASSERT_NE(missing(), u"0"_qs);
    EXPECT_EQ(keyOf("W-5"), u"-"_qs);
    TruckPlateKeyBackfill& backfill = account->read(truckPlateKeyBackfillProvider);
    EXPECT_FALSE(backfill.isDone(companyId));
    runTask(readFuture(*account, transportFleetUtilizationProvider));
    ASSERT_TRUE(waitUntil([&] { return backfill.isDone(companyId); }));
    EXPECT_EQ(missing(), u"0"_qs);
    EXPECT_EQ(keyOf("W-5"), u"CB1111AA"_qs) << "the typed plate cb-1111.aa, normalised";
    EXPECT_EQ(keyOf("W-7"), u"CB3333CC"_qs);

    // Done for this run: a later read leaves a key that went missing again alone.
    seed.exec(u"update public.trips set truck_plate_dashboard_key = null where company_id = $1 and trip_number = 'W-7'"_qs, company);
    invalidateTransportStatistics(*account);
    runTask(readFuture(*account, transportFleetOverviewProvider));
    runTask(backfill.run(companyId));
    EXPECT_EQ(keyOf("W-7"), u"-"_qs);
}

// The services a bulk operation is handed are the account's own, in the language of its documents.
TEST_F(TransportHubTest, BulkOperationsGetTheAccountsServices)
{
    const WorkOrderStatusService& bundle = account->read(workOrderStatusServiceProvider);
    EXPECT_EQ(bundle.tripsRepository, &account->read(tripsRepositoryProvider));
    EXPECT_EQ(bundle.actualDistanceService, &account->read(tripActualDistanceServiceProvider));
    EXPECT_EQ(bundle.gpsRouteRecorder, &account->read(tripGpsRouteRecorderProvider));
    EXPECT_EQ(bundle.storedDocumentRemover, &account->read(storedDocumentRemoverProvider));
    EXPECT_EQ(bundle.workOrderLanguage, u"en"_qs);
    EXPECT_FALSE(bundle.gpsRouteRecorder->canCapture()) << "no GPS history here: routes are not recorded";
}

// The GPS distance of a work order is measured once a stop change completes it, not before and
// not when a stop is opened again.
TEST_F(TransportHubTest, CompletingTheLastStopStartsTheDistanceCapture)
{
    TripController& controller = account->read(tripControllerProvider);
    const QList<QString>& measured = *this->measured;
    const QList<Trip> found = runTask(account->read(tripsRepositoryProvider).fetchTripsByTripNumber(u"W-5"_qs));
    ASSERT_EQ(found.size(), 1);
    const QString id = found.first().id;
    ASSERT_TRUE(runTask(controller.setActivityCompleted(id, 0, true)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(measured.isEmpty()) << "the unloading is still open";
    ASSERT_TRUE(runTask(controller.setActivityCompleted(id, 1, true)));
    ASSERT_TRUE(waitUntil([&] { return measured.size() == 1; }));
    EXPECT_EQ(measured.first(), u"W-5"_qs);
    ASSERT_TRUE(runTask(controller.setActivityCompleted(id, 1, false)));
    QCoreApplication::processEvents();
    EXPECT_EQ(measured.size(), 1);
}

TEST_F(TransportHubTest, FuelCardShowsItsOwnStatesAndLinksToTheFleet)
{
    TransportHubScreen* hub = openHub(QSize(1280, 1000));
    hub->setPeriod(december(), DateRangePreset::custom);
    // No finance area here: the period has no fuel figures.
    ASSERT_TRUE(waitUntil([&] { return named(u"fuelByTruckEmpty"_qs) != nullptr; }));
    QTest::mouseClick(named<QPushButton>(u"fuelByTruckFleet"_qs), Qt::LeftButton);
    ASSERT_FALSE(navigations.isEmpty());
    EXPECT_EQ(navigations.last(), (std::pair{u"/transport/fleet"_qs, true}));

    // The card itself: the figures over all rows, the three trucks that spent most.
    auto* frame = makeWindow(QSize(600, 400)).release();
    std::unique_ptr<QWidget> owner(frame);
    (new QVBoxLayout(frame))->setContentsMargins(0, 0, 0, 0);
    int retried = 0;
    const auto rowsOf = [](QList<TruckFuelExpenditure> rows) { return AsyncValue<QList<TruckFuelExpenditure>>::data(std::move(rows)); };
    const QList<TruckFuelExpenditure> five{{u"CB1111AA"_qs, 100, 100, 150, 2}, {u"CB2222BB"_qs, 50, 0, 0, 1},
        {u"CB3333CC"_qs, 1234.5678, 1234.5678, 120, 1}, {u"CB4444DD"_qs, -20, -20, -30, 1}, {u"CB5555EE"_qs, 500, 500, 10, 1}};
    auto* card = new FuelByTruckCard({rowsOf(five.mid(0, 2)), u"BGN"_qs, [&] { ++retried; }, {}}, frame);
    frame->layout()->addWidget(card);
    frame->show();
    QCoreApplication::processEvents();
    const auto text = [&](const char* name) {
        auto* label = card->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : u"(none)"_qs;
    };
    // Only the priced litres weigh the price: 150 spent over 100 priced of 150 litres.
    EXPECT_EQ(text("fuelByTruckTotalLitres"), u"Total litres: <b>150 L</b>"_qs);
    EXPECT_EQ(text("fuelByTruckTotalSpend"), u"Fuel spend: <b>150.00 BGN</b>"_qs);
    EXPECT_EQ(text("fuelByTruckWeightedPrice"), u"Weighted net price: <b>1.5 BGN/L</b>"_qs);
    EXPECT_EQ(text("fuelByTruckFigures1"), u"50 L · 0.00 BGN · 0 BGN/L"_qs) << "no priced litre: a price of 0";
    card->setSettings({rowsOf(five), u"BGN"_qs, [&] { ++retried; }, {}});
    EXPECT_EQ(text("fuelByTruckRow2"), u"CB3333CC"_qs);
    EXPECT_EQ(text("fuelByTruckFigures2"), u"1234.567 L · 120.00 BGN · 0.097 BGN/L"_qs) << "cut, not rounded; no grouping";
    EXPECT_EQ(text("fuelByTruckRow3"), u"(none)"_qs) << "three trucks at most, no button for the others";
    EXPECT_EQ(text("fuelByTruckTotalLitres"), u"Total litres: <b>1864.567 L</b>"_qs) << "a credit note's negative litres count";
    // A refresh keeps the rows; a failure without them shows only Retry; loading only the progress.
    card->setSettings({AsyncValue<QList<TruckFuelExpenditure>>::refreshing(rowsOf(five)), u"BGN"_qs, [&] { ++retried; }, {}});
    EXPECT_EQ(text("fuelByTruckRow0"), u"CB1111AA"_qs);
    card->setSettings({AsyncValue<QList<TruckFuelExpenditure>>::failure(std::make_exception_ptr(std::runtime_error("offline"))),
        u"BGN"_qs, [&] { ++retried; }, {}});
    EXPECT_EQ(text("fuelByTruckRow0"), u"(none)"_qs);
    EXPECT_EQ(text("fuelByTruckTotalLitres"), u"(none)"_qs);
    QTest::mouseClick(card->findChild<QPushButton*>(u"fuelByTruckRetry"_qs), Qt::LeftButton);
    EXPECT_EQ(retried, 1);
    card->setSettings({AsyncValue<QList<TruckFuelExpenditure>>::loading(), u"BGN"_qs, {}, {}});
    EXPECT_NE(card->findChild<QProgressBar*>(u"fuelByTruckProgress"_qs), nullptr);
    EXPECT_EQ(card->findChild<QPushButton*>(u"fuelByTruckRetry"_qs), nullptr);
    card->setSettings({rowsOf({}), u"BGN"_qs, {}, {}});
    EXPECT_EQ(text("fuelByTruckEmpty"), u"No litre-based fuel purchases were found for the selected period."_qs);
    EXPECT_EQ(text("fuelByTruckTotalLitres"), u"(none)"_qs);

    card->setSettings({rowsOf(five), u"BGN"_qs, {}, {}});
    frame->resize(520, 300);
    saveThemedPictures(frame, u"transport-hub-fuel-card"_qs);
}

// Rebuilt while shown, the distance card shows its loading and failure states, not an empty frame.
TEST_F(TransportHubTest, DistanceCardShowsItsLoadingAndFailureWhenRebuiltWhileShown)
{
    auto frame = makeWindow(QSize(600, 400));
    auto* column = new QVBoxLayout(frame.get());
    auto* card = new PlannedVsActualDistanceCard({}, frame.get());
    column->addWidget(card);
    frame->show();
    QCoreApplication::processEvents();
    PlannedVsActualDistanceCard::Settings loading;
    loading.loading = true;
    card->setSettings(loading);
    EXPECT_TRUE(card->findChild<QLabel*>(u"distanceCardTitle"_qs)->isVisible());
    EXPECT_TRUE(card->findChild<QProgressBar*>(u"distanceCardProgress"_qs)->isVisible());
    PlannedVsActualDistanceCard::Settings failed;
    failed.error = std::make_exception_ptr(std::runtime_error("offline"));
    card->setSettings(failed);
    EXPECT_TRUE(card->findChild<QLabel*>(u"distanceCardError"_qs)->isVisible());
    EXPECT_TRUE(card->findChild<QPushButton*>(u"distanceCardRetry"_qs)->isVisible());
}

TEST_F(TransportHubTest, ExplorerPictures)
{
    seedDistances();
    for (const auto& [size, name] : {std::pair{QSize(1280, 900), "distance-variance-explorer"},
             std::pair{QSize(599, 900), "distance-variance-explorer-narrow"}}) {
        TransportHubScreen* hub = openHub(size);
        hub->setPeriod(december(), DateRangePreset::custom);
        ASSERT_TRUE(waitUntil([&] { return !account->read(transportDistanceSnapshotProvider(december())).isLoading()
                                               && !hub->findChildren<QWidget*>(u"distanceCardTruck0"_qs).isEmpty(); }));
        QDialog* page = hub->openDistanceExplorer(u"plate:CB1111AA"_qs);
        ASSERT_NE(page, nullptr);
        page->resize(size);
        ASSERT_TRUE(waitUntil([&] { return page->findChild<QLabel*>(u"varianceDetailNumber"_qs) != nullptr
                                               || page->findChild<QWidget*>(u"distanceExplorerList"_qs) != nullptr; }));
        if (size.width() >= DistanceVarianceExplorer::narrowBelow) {
            // The selected order's route comparison has read its GPS track: its refresh is off while it loads.
            ASSERT_TRUE(waitUntil([&] {
                const QList<QToolButton*> refreshes = page->findChildren<QToolButton*>(u"routeComparisonRefresh"_qs);
                return !refreshes.isEmpty() && std::all_of(refreshes.begin(), refreshes.end(), [](QToolButton* refresh) { return refresh->isEnabled(); });
            }));
        }
        saveThemedPictures(page, QString::fromLatin1(name));
        if (size.width() >= DistanceVarianceExplorer::narrowBelow) {
            // The selected order's header follows a switch of theme: its buttons kept the light
            // theme's dark ink on the dark page.
            testing::inEveryThemeAndLanguage(page, [&](const QString& suffix) {
                QCoreApplication::processEvents();
                auto* info = page->findChild<QToolButton*>(u"varianceDetailGps"_qs);
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(testing::iconInk(info->icon()), themeOf(info).scheme.onSurface.rgb()) << qPrintable(suffix);
                const QColor route = page->findChild<QLabel*>(u"varianceDetailRoute"_qs)->palette().color(QPalette::WindowText);
                EXPECT_EQ(route, themeOf(info).scheme.onSurfaceVariant) << qPrintable(suffix);
            });
            // The selected order's totals follow the page into another language.
            AppStrings::setScope(page, Language::bulgarian);
            EXPECT_TRUE(waitUntil([&] {
                auto* chip = page->findChild<QLabel*>(u"varianceDetailTotalsChip0"_qs);
                return chip && chip->text().contains(u"Общо планирани"_qs);
            }));
            // The dates in Bulgarian order: the period's day, month and year, each order's day and month.
            EXPECT_TRUE(waitUntil([&] {
                auto* period = page->findChild<QLabel*>(u"distanceExplorerPeriod"_qs);
                return period && period->text() == u"1.12.2026 г. - 31.12.2026 г."_qs;
            }));
            const QList<QLabel*> orderDates = page->findChildren<QLabel*>(u"varianceOrderDates"_qs);
            EXPECT_FALSE(orderDates.isEmpty());
            for (const QLabel* dates : orderDates)
                EXPECT_TRUE(QRegularExpression(u"^\\d{1,2} дек – \\d{1,2} дек$"_qs).match(dates->text()).hasMatch())
                    << dates->text().toStdString();
            AppStrings::setScope(page, Language::english);
            // The GPS details of the selected order, then its route comparison alone.
            auto* gps = page->findChild<QToolButton*>(u"varianceDetailGps"_qs);
            ASSERT_NE(gps, nullptr);
            QTest::mouseClick(gps, Qt::LeftButton);
            QDialog* details = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (details = page->findChild<QDialog*>(u"varianceGpsDetailsDialog"_qs)) != nullptr; }));
            // The stored distance's source, else the status alone.
            EXPECT_TRUE(details->findChild<QLabel*>(u"varianceGpsFactsChip0"_qs) || details->findChild<QLabel*>(u"varianceGpsDetailsStatus"_qs));
            saveThemedPictures(details, u"distance-variance-gps-details"_qs);
            QPointer<QDialog> shown(details);
            QTest::mouseClick(details->findChild<QPushButton*>(u"varianceGpsDetailsClose"_qs), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return !shown || !shown->isVisible(); }));
            auto* explorer = page->findChild<DistanceVarianceExplorer*>();
            explorer->toggleRouteFullscreen();
            ASSERT_TRUE(waitUntil([&] { return explorer->isRouteFullscreen() && !page->findChild<QWidget*>(u"distanceExplorerHeader"_qs); }));
            saveThemedPictures(page, u"distance-variance-explorer-fullscreen"_qs);
        }
        page->close();
        QCoreApplication::processEvents();
        window.reset();
    }
}

TEST_F(TransportHubTest, Pictures)
{
    seedDistances();
    for (const auto& [width, name] : {std::pair{1280, "transport-hub-wide"}, std::pair{599, "transport-hub-compact"}}) {
        TransportHubScreen* hub = openHub(QSize(width, 1000));
        hub->setPeriod(december(), DateRangePreset::custom);
        ASSERT_TRUE(waitUntil([&] { return named<QLabel>(u"revenuePerTruckRow0"_qs) != nullptr; }));
        // The shell tells every widget of a new page at once that its language is set: nothing the
        // page drops in answer may be told after that.
        refreshFromScope(window.get());
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] { return named<QLabel>(u"revenuePerTruckRow0"_qs) != nullptr
                                               && !account->read(transportDistanceSnapshotProvider(december())).isLoading()
                                               && !hub->findChildren<QWidget*>(u"distanceCardTruck0"_qs).isEmpty(); }));
        // Each language change rebuilds the cards: the distance card's rows are waited for in every picture.
        inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(waitUntil([&] {
                for (QWidget* row : hub->findChildren<QWidget*>(u"distanceCardTruck0"_qs))
                    if (row->isVisible())
                        return true;
                return false;
            })) << suffix.toStdString();
            EXPECT_TRUE(savePicture(window.get(), QString::fromLatin1(name) + u'-' + suffix + u".png"_qs));
        });
        window.reset();
    }
}

} // namespace
} // namespace quorvane::testing
