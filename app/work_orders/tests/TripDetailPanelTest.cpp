// The work-order detail panel on the real local backend: an own and a forwarded work order saved
// and read back (stops in other time zones and in a skipped hour, legs with tolls, notes), read
// by object name offscreen; the menu and action bar for each set of callbacks; a stop toggle with
// its pending state; the vehicle copy; the read-only dialog of the drivers' attention list; and
// the pictures in both themes and languages.

#include "core/auth/AccountProviders.h"
#include "core/shell/AppModules.h"
#include "core/tests/ui/StillPicture.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/util/SofiaTime.h"
#include "documents/api/DocumentProviders.h"
#include "domain/tests/catalogue/TripStops.h"
#include "people/PeopleModule.h"
#include "domain/customers/CustomerDataProviders.h"
#include "work_orders/ui/WorkOrderQuickEditDialog.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/detail/ui/CopyableWorkOrderTitle.h"
#include "work_orders/detail/ui/DetailTiles.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/ui/TripStatusChip.h"
#include "work_orders/tests/WorkOrderListPagesFixture.h"
#include "work_orders/detail/ui/FollowingDetailScroll.h"
#include "work_orders/lists/ui/WorkOrderListPanelParts.h"
#include "testing/WaitUntil.h"

#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QKeySequence>
#include <QMenu>
#include <QMultiMap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolButton>

#include <qcoro/qcorofuture.h>

namespace quorvane {
namespace {

using testing::runTask;
using testing::WorkOrderListPagesTest;

Instant wall(const char* iso)
{
    return Instant::fromLocalMicros(Instant::parseIso(QString::fromLatin1(iso))->microsSinceEpoch());
}

TripActivity stop(const char* id, TripActivityType type, const char* at, const char* address, double lat, double lng)
{
    TripActivity s = testing::tripStop(type, address, wall(at), lat, lng, QString::fromLatin1(id));
    s.timeType = TimeType::fixed;
    return s;
}

// Sofia to Munich over a midpoint in Serbia: a toll on the first leg, a failed toll on the second,
// the unloading in Berlin's zone and the midpoint in Sofia's skipped spring hour.
TripSaveValues ownOrder()
{
    TripSaveValues v;
    TripActivity load = stop("a", TripActivityType::loading, "2026-03-28T08:00:00", "Sofia, Business Park 1", 42.62, 23.37);
    load.companyName = u"Balkan Steel AD"_qs;
    load.distanceToNext = 392000;
    load.timeToNext = 17400;
    load.tollCostToNext = 38.4;
    load.timeZone = u"Europe/Sofia"_qs;
    TripActivity middle = stop("b", TripActivityType::midpoint, "2026-03-29T03:30:00", "Niš, Bulevar Nemanjića 2", 43.32, 21.9);
    middle.timeZone = u"Europe/Sofia"_qs;
    middle.distanceToNext = 1310000;
    middle.timeToNext = 50400;
    middle.tollCostToNext = 120;
    middle.tollErrorToNext = u"The toll service did not answer"_qs;
    TripActivity unload = stop("c", TripActivityType::unloading, "2026-03-31T09:00:00", "München, Landsberger Str. 10", 48.14, 11.53);
    unload.timeType = TimeType::slot;
    unload.slotEndTime = wall("2026-03-31T12:00:00");
    unload.timeZone = u"Europe/Berlin"_qs;
    unload.companyName = u"Isar Handel GmbH"_qs;
    load.routePointsToNext = QList<QList<double>>{{42.62, 23.37}, {43.32, 21.9}};
    middle.routePointsToNext = QList<QList<double>>{{43.32, 21.9}, {48.14, 11.53}};
    v.stops = {load, middle, unload};
    v.typedTruckPlate = u"CB 4821 KT"_qs;
    v.trailerPlateNumber = u"CB 7710 EE"_qs;
    v.driverName = u"Georgi Ivanov"_qs;
    v.driverPhone = u"+359 888 321 654"_qs;
    v.customerName = u"  Acme Logistics  "_qs;
    v.additionalComments = u"<p>Call <b>before</b> arrival.</p><p>Gate 4, ramp <a href=\"https://example.com/ramp\">map</a>.</p>"_qs;
    v.pricingConfiguration = PricingConfiguration{.calculatedTotal = 2450, .currency = u"EUR"_qs};
    return v;
}

TripSaveValues forwardedOrder()
{
    TripSaveValues v;
    TripActivity load = stop("a", TripActivityType::loading, "2026-07-10T07:00:00", "Plovdiv, Industrial Zone", 42.15, 24.75);
    load.distanceToNext = 151000;
    load.timeToNext = 7200;
    load.isCompleted = true;
    load.routePointsToNext = QList<QList<double>>{{42.15, 24.75}, {42.66, 23.28}};
    TripActivity unload = stop("b", TripActivityType::unloading, "2026-07-10T13:00:00", "Sofia, Ring Road 5", 42.66, 23.28);
    unload.timeType = TimeType::deadline;
    v.stops = {load, unload};
    v.isForwarder = true;
    v.customerName = u"Express Carriers"_qs;
    v.supplierName = u""_qs;
    v.contractorName = u"Thrace Forwarding Ltd"_qs;
    v.supplierPrice = 1000;
    v.clientPrice = 800;
    v.typedTruckPlate = u""_qs;
    v.pricingConfiguration = PricingConfiguration{.currency = u"EUR"_qs, .isForwarder = true, .supplierOrderNumber = u"SO-5521"_qs,
        .supplierPrice = 1000, .clientPrice = 800, .profit = 200};
    return v;
}

QString shown(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? testing::shownText(label) : u"<none>"_qs;
}

QString tileValue(QWidget* root, const char* name)
{
    auto* tile = root->findChild<DetailMetricTile*>(QString::fromLatin1(name));
    return tile ? tile->value() : u"<none>"_qs;
}

// How many pixels of the button's sides, inside its border and clear of its corners, differ from
// its ground: a label drawn whole keeps off the sides, one too wide for the button runs into them.
int inkAtTheSides(QWidget* button)
{
    const QImage picture = button->grab().toImage();
    const int band = 8;
    const QRgb ground = picture.pixel(3, picture.height() / 2);
    int ink = 0;
    for (int y = 8; y < picture.height() - 8; ++y) {
        for (int i = 0; i < band; ++i) {
            for (const int x : {3 + i, picture.width() - 4 - i}) {
                const QRgb p = picture.pixel(x, y);
                if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) + std::abs(qBlue(p) - qBlue(ground)) > 24)
                    ++ink;
            }
        }
    }
    return ink;
}

class TripDetailPanelTest : public WorkOrderListPagesTest {
protected:
    void SetUp() override
    {
        WorkOrderListPagesTest::SetUp();
        testing::ensureFonts();
        ensureTimeZonesInitialized();
        AppModules modules;
        registerPeopleModule(modules);
        std::vector<ProviderOverride> appOverrides = modules.appOverrides();
        appOverrides.push_back(overrideCustomersRepository());
        openAccount({currentCompanyNameProvider.overrideWithValue(std::optional<QString>(u"Lists Transport"_qs))}, appOverrides);
        const Trip savedOwn = runTask(repository->createTripWithNumber(ownOrder(), u"2026-0318"_qs));
        const Trip savedForwarded = runTask(repository->createTripWithNumber(forwardedOrder(), u"2026-0319"_qs));
        own = *runTask(repository->fetchTrip(savedOwn.id, true));
        forwarded = *runTask(repository->fetchTrip(savedForwarded.id, true));
        window = testing::makeWindow(QSize(460, 1400));
        host = new MessageHost(window.get(), testing::systemClock());
    }

    void TearDown() override
    {
        testing::closeOpenSurfaces(window.get());
        window.reset();
        WorkOrderListPagesTest::TearDown();
    }

    PageContext context() { return PageContext{.account = account.get()}; }

    TripDetailPanel* open(TripDetailPanelSetup setup)
    {
        auto* panel = new TripDetailPanel(context(), std::move(setup), window.get());
        panel->resize(panel->width(), window->height());
        panel->show();
        window->show();
        QCoreApplication::processEvents();
        return panel;
    }

    Trip own;
    Trip forwarded;
    std::unique_ptr<QWidget> window;
    MessageHost* host = nullptr;
};

TEST_F(TripDetailPanelTest, AnOwnOrderReadBackFromTheBackend)
{
    TripDetailPanel* panel = open({.trip = own, .allowQuickEdits = false, .width = 460});
    EXPECT_EQ(testing::child<CopyableWorkOrderTitle>(panel, "detailTitle")->text(), u"Work Order 2026-0318"_qs);
    // The number in the header copies only itself, each click again.
    for (int click = 0; click < 2; ++click) {
        QGuiApplication::clipboard()->clear();
        testing::click(testing::child<QToolButton>(testing::child<CopyableWorkOrderTitle>(panel, "detailTitle"), "copyableWorkOrderNumber"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"2026-0318"_qs);
        EXPECT_EQ(host->currentText(), u"Copied to clipboard"_qs);
    }
    host->dismissCurrent();
    EXPECT_EQ(testing::child<TripStatusChip>(panel, "detailStatusChip")->text(), u"Active"_qs);
    EXPECT_EQ(shown(panel, "detailPrimaryRole"), u"Supplier"_qs);
    EXPECT_EQ(shown(panel, "detailPrimaryName"), u"Acme Logistics"_qs);
    EXPECT_EQ(shown(panel, "detailSecondaryLine"), u"Carrier: Lists Transport"_qs);
    EXPECT_EQ(panel->findChild<QWidget*>(u"detailShipperOrder"_qs), nullptr) << "an own order names no orders";

    const struct {
        const char* chip;
        const char* value;
    } chips[] = {{"detailChip-truck", "CB 4821 KT"}, {"detailChip-trailer", "CB 7710 EE"}, {"detailChip-driver", "Georgi Ivanov"},
        {"detailChip-phone", "+359 888 321 654"}};
    for (const auto& c : chips) {
        QWidget* chip = panel->findChild<QWidget*>(QString::fromLatin1(c.chip));
        ASSERT_NE(chip, nullptr) << c.chip;
        EXPECT_EQ(shown(chip, "value"), QString::fromUtf8(c.value));
    }

    EXPECT_EQ(shown(panel, "detailTimelineCount"), u"0/3"_qs);
    EXPECT_EQ(panel->findChild<QLabel*>(u"detailTimelineCount"_qs)->toolTip(), u"0 of 3 stops completed"_qs);
    const struct {
        const char* name;
        const char* text;
    } lines[] = {
        {"activity-type-0", "Loading"},
        {"activity-company-0", "Balkan Steel AD"},
        {"activity-schedule-0", "28 Mar 2026, 08:00 • Europe/Sofia - EET (UTC+2)"},
        {"activity-type-1", "Midpoint"},
        {"activity-schedule-1", "29 Mar 2026, 03:30 • Europe/Sofia - invalid local time"},
        {"activity-schedule-2", "31 Mar 2026, 09:00 – 12:00 • Europe/Berlin - CEST (UTC+2)"},
        {"activity-address-2", "München, Landsberger Str. 10"},
    };
    for (const auto& l : lines)
        EXPECT_EQ(shown(panel, l.name), QString::fromUtf8(l.text)) << l.name;
    // The second leg's toll failed: the route total knows no toll, its card shows none.
    QWidget* first = testing::child(panel, "detailLeg-1");
    QWidget* second = testing::child(panel, "detailLeg-2");
    QWidget* total = testing::child(panel, "detailRouteTotal");
    EXPECT_EQ(shown(first, "routeEstimateTitle"), u"Stop 1 → Stop 2"_qs);
    EXPECT_EQ(shown(first, "routeEstimateSummary"), u"392 km · ≈ 4 h 50 min"_qs);
    EXPECT_EQ(shown(first, "routeEstimateToll"), u"Toll costs  €38.40"_qs);
    EXPECT_EQ(shown(second, "routeEstimateSummary"), u"1,310 km · ≈ 14 h"_qs);
    EXPECT_EQ(second->findChild<QLabel*>(u"routeEstimateToll"_qs), nullptr);
    EXPECT_EQ(shown(total, "routeEstimateTitle"), u"Planned route"_qs);
    EXPECT_EQ(shown(total, "routeEstimateSummary"), u"1,702 km · ≈ 18 h 50 min"_qs);

    EXPECT_EQ(tileValue(panel, "detailTile-price"), u"2450.00 EUR"_qs);
    EXPECT_EQ(panel->findChild<QWidget*>(u"detailTile-profit"_qs), nullptr);
    EXPECT_NE(panel->findChild<QWidget*>(u"detailCreatedValue"_qs), nullptr);
    auto* notes = testing::child<QTextBrowser>(panel, "detailNotesView");
    EXPECT_EQ(notes->toPlainText(), u"Call before arrival.\nGate 4, ramp map."_qs);
    // Without a route view there is neither a route button nor a tachograph panel of its own.
    EXPECT_EQ(panel->findChild<QWidget*>(u"detailViewRoute"_qs), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>(u"detailDriverHours"_qs), nullptr) << "no driver id, no hours";

    // The driver app's panels of the people area sit in the body.
    EXPECT_NE(panel->findChild<QWidget*>(u"workOrderDriverPanel"_qs), nullptr);

    // A copy puts only the shown values on the clipboard.
    testing::click(testing::child(panel, "detailVehicleRow"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"CB 4821 KT\nCB 7710 EE\nGeorgi Ivanov\n+359 888 321 654"_qs);
    EXPECT_EQ(host->currentText(), u"Vehicle info copied to clipboard"_qs);

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        auto* shownPanel = window->findChildren<TripDetailPanel*>().constLast();
        shownPanel->resize(460, window->height());
        EXPECT_TRUE(shownPanel->grab().save(QDir(testing::screenshotDir()).filePath(u"work-order-detail-own-"_qs + suffix + u".png"_qs)));
    });
}

// The carrier's quick edit offers the customers its search finds on the backend, a name written
// in Cyrillic typed in Latin letters too.
TEST_F(TripDetailPanelTest, TheCarrierQuickEditOffersTheCustomersItsSearchFinds)
{
    for (const char* name : {"Балкан Транс", "Gamma Cargo", "Delta Freight"})
        seed.exec(u"insert into public.customers (company_id, name, email) values ($1, $2, '')"_qs,
                  nlohmann::json::array({companyId.toStdString(), name}));
    TripDetailPanel* panel = open({.trip = forwarded, .allowQuickEdits = true, .width = 460});
    testing::click(panel->findChild<QToolButton*>(u"detailChangeCarrier"_qs));
    QListWidget* list = nullptr;
    QLineEdit* search = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<WorkOrderQuickEditDialog*>(top); dialog && dialog->isVisible()) {
                list = dialog->findChild<QListWidget*>(u"quick-edit-carriers"_qs);
                search = dialog->findChild<QLineEdit*>(u"quick-edit-carrier-search"_qs);
            }
        return list && search && list->count() == 3;
    }, 15000)) << (list ? list->count() : -1);
    const auto offered = [&](const QString& text) {
        search->setText(text);
        QStringList names;
        testing::eventually([&] {
            names.clear();
            for (int row = 0; row < list->count(); ++row)
                names << list->item(row)->text();
            return names.size() == 1;
        }, 15000);
        return names;
    };
    EXPECT_EQ(offered(u"balkan"_qs), QStringList{u"Балкан Транс"_qs});
    EXPECT_EQ(offered(u"freight"_qs), QStringList{u"Delta Freight"_qs});
    testing::closeOpenSurfaces(window.get());
}

// The vehicle quick edit offers the first saved drivers of the company and, as a name is typed,
// those holding it: one used less than a hundred others is found by part of its Cyrillic name.
TEST_F(TripDetailPanelTest, TheVehicleQuickEditFindsSavedDriversByTyping)
{
    const QString carrier = seed.value(u"insert into public.customers (company_id, name, email) values ($1, 'Carrier Ltd', '') returning id"_qs,
        nlohmann::json::array({companyId.toStdString()})).value_or(QString());
    const Json ids = nlohmann::json::array({carrier.toStdString(), companyId.toStdString()});
    seed.exec(u"insert into public.customer_drivers (customer_id, company_id, name, usage_count) "
              "select $1::uuid, $2::uuid, 'Helper ' || g, 10 + g from generate_series(1, 120) g"_qs, ids);
    seed.exec(u"insert into public.customer_drivers (customer_id, company_id, name, phone, usage_count) "
              "values ($1::uuid, $2::uuid, 'Тодор Жеков', '+359 2', 1)"_qs, ids);
    TripDetailPanel* panel = open({.trip = forwarded, .allowQuickEdits = true, .width = 460});
    testing::click(panel->findChild<QToolButton*>(u"detailEditVehicle"_qs));
    QComboBox* driver = nullptr;
    const auto names = [&] {
        QStringList shown;
        for (int row = 0; driver && row < driver->count(); ++row)
            shown << driver->itemText(row);
        return shown;
    };
    ASSERT_TRUE(testing::eventually([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<WorkOrderQuickEditDialog*>(top); dialog && dialog->isVisible())
                driver = dialog->findChild<QComboBox*>(u"quick-edit-driver-name"_qs);
        return names().contains(u"Helper 120"_qs);
    }, 15000)) << names().join(u'|').toStdString();
    EXPECT_FALSE(names().contains(u"Тодор Жеков"_qs)) << "past the first page";
    driver->lineEdit()->selectAll();
    driver->lineEdit()->insert(u"тодор"_qs);
    EXPECT_TRUE(testing::eventually([&] { return names().contains(u"Тодор Жеков"_qs); }, 15000)) << names().join(u'|').toStdString();
    EXPECT_EQ(driver->currentText(), u"тодор"_qs) << "the typed text stays";
    testing::closeOpenSurfaces(window.get());
}

// The account ends (a sign-out) while a quick edit is open over the panel, which stays: what is
// typed and saved afterwards (a driver's name the dialog would look up, a price) reads and writes
// nothing of the ended account, and the work order stays as it was.
TEST_F(TripDetailPanelTest, AQuickEditSavedAfterTheAccountEndedWritesNothing)
{
    struct Case {
        const char* what;
        bool forwardedOrder;
        const char* button;
        std::function<void(WorkOrderQuickEditDialog*)> edit;
    };
    const Case cases[] = {
        {"the price", false, "detailEdit-price",
            [](WorkOrderQuickEditDialog* dialog) { dialog->findChild<QLineEdit*>(u"quick-edit-price"_qs)->setText(u"1234"_qs); }},
        {"the vehicle, a driver's name typed", true, "detailEditVehicle",
            [](WorkOrderQuickEditDialog* dialog) {
                QComboBox* driver = dialog->findChild<QComboBox*>(u"quick-edit-driver-name"_qs);
                driver->lineEdit()->selectAll();
                driver->lineEdit()->insert(u"Тодор"_qs);
                // Past the rest after typing, when the page of drivers would be asked.
                QTest::qWait(400);
            }},
    };
    const auto row = [&](const Trip& trip) {
        return *seed.value(u"select row_to_json(t)::text from public.trips t where id = $1"_qs,
            nlohmann::json::array({trip.id.toStdString()}));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Trip& trip = c.forwardedOrder ? forwarded : own;
        const QString before = row(trip);
        // Each case ends an account of its own over the same application.
        if (!account)
            account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
                std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId),
                    currentCompanyNameProvider.overrideWithValue(std::optional<QString>(u"Lists Transport"_qs))});
        TripDetailPanel* panel = open({.trip = trip, .allowQuickEdits = true, .width = 460});
        // The driver's part (another area's) settles first: only the quick edit waits as the
        // account ends.
        ASSERT_TRUE(testing::eventually([&] {
            const QWidget* loading = panel->findChild<QWidget*>(u"driverPanelLoading"_qs);
            return loading == nullptr || !loading->isVisible();
        }, 15000));
        ASSERT_TRUE(testing::untilStill(panel));
        testing::click(panel->findChild<QToolButton*>(QString::fromLatin1(c.button)));
        WorkOrderQuickEditDialog* dialog = testing::eventuallyShown<WorkOrderQuickEditDialog>(15000);
        ASSERT_NE(dialog, nullptr);
        const QPointer<WorkOrderQuickEditDialog> stillOpen(dialog);
        account.reset();
        c.edit(dialog);
        testing::click(dialog->findChild<QPushButton*>(u"quick-edit-save"_qs));
        // Time for a write that was sent to reach the backend: none may come.
        QTest::qWait(200);
        EXPECT_EQ(row(trip), before);
        testing::closeOpenSurfaces(window.get());
        EXPECT_TRUE(testing::eventually([&] { return !stillOpen || !stillOpen->isVisible(); }));
        delete panel;
    }
}

TEST_F(TripDetailPanelTest, AForwardedOrderWithQuickEditsAndItsMoney)
{
    TripDetailPanel* panel = open({.trip = forwarded, .allowQuickEdits = true, .plannedDistanceKm = 150.0, .width = 460});
    EXPECT_EQ(shown(panel, "detailPrimaryRole"), u"Carrier"_qs);
    EXPECT_EQ(shown(panel, "detailPrimaryName"), u"Express Carriers"_qs);
    EXPECT_EQ(shown(panel, "detailSecondaryLine"), u"Supplier: Thrace Forwarding Ltd"_qs);
    EXPECT_EQ(shown(panel, "detailSupplierOrderValue"), u"SO-5521"_qs);
    EXPECT_EQ(shown(panel, "detailShipperOrderValue"), u"2026-0319"_qs);
    EXPECT_NE(panel->findChild<QToolButton*>(u"detailChangeCarrier"_qs), nullptr);
    EXPECT_EQ(panel->findChild<QToolButton*>(u"detailChangeCarrier"_qs)->toolTip(), u"Change carrier"_qs);
    EXPECT_EQ(shown(testing::child(panel, "detailChip-truck"), "value"), u"Not assigned"_qs);
    EXPECT_EQ(shown(panel, "detailTimelineCount"), u"1/2"_qs);
    EXPECT_EQ(panel->findChild<QWidget*>(u"detailRouteTotal"_qs), nullptr) << "two stops have no route total";
    EXPECT_EQ(shown(panel, "activity-schedule-1"), u"10 Jul 2026, deadline 13:00"_qs);
    EXPECT_EQ(panel->findChild<QToolButton*>(u"activity-date-edit-0"_qs)->toolTip(), u"Edit loading date"_qs);
    EXPECT_EQ(panel->findChild<QToolButton*>(u"activity-date-edit-1"_qs)->toolTip(), u"Edit unloading date"_qs);

    EXPECT_EQ(tileValue(panel, "detailTile-supplierPrice"), u"1000.00 EUR"_qs);
    EXPECT_EQ(tileValue(panel, "detailTile-carrierCost"), u"800.00 EUR"_qs);
    EXPECT_EQ(tileValue(panel, "detailTile-profit"), u"200.00 EUR"_qs);
    EXPECT_EQ(tileValue(panel, "detailTile-duration"), u"2h"_qs);
    // Planned 150 km from the caller; nothing measured yet.
    EXPECT_EQ(tileValue(panel, "detailPlannedKm"), u"150.00 km"_qs);
    EXPECT_EQ(tileValue(panel, "detailActualKm"), u"No GPS data"_qs);
    EXPECT_EQ(tileValue(panel, "detailVariance"), QString::fromUtf8("—"));
    EXPECT_EQ(panel->findChild<QWidget*>(u"open-order-variance"_qs), nullptr) << "not completed, no route view";
    EXPECT_EQ(panel->findChild<QWidget*>(u"detailNotes"_qs), nullptr);

    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        QCoreApplication::processEvents();
        auto* shownPanel = window->findChildren<TripDetailPanel*>().constLast();
        shownPanel->resize(460, window->height());
        EXPECT_TRUE(
            shownPanel->grab().save(QDir(testing::screenshotDir()).filePath(u"work-order-detail-forwarded-"_qs + suffix + u".png"_qs)));
        // The tiles' edit buttons fill their 44 px box under the app's style sheet too, whose tool
        // buttons are larger and made each tile's first line taller.
        for (const char* name : {"detailEdit-supplierPrice", "detailEdit-carrierCost"})
            EXPECT_EQ(testing::child<QToolButton>(shownPanel, name)->size(), QSize(44, 44)) << name << ' ' << qPrintable(suffix);
    });
    AppStrings::setScope(window.get(), Language::bulgarian);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(panel, "detailPrimaryRole"), QString::fromUtf8("Превозвач"));
    EXPECT_EQ(shown(panel, "activity-schedule-1"), QString::fromUtf8("10 юли 2026, краен срок 13:00"));
}

TEST_F(TripDetailPanelTest, MenuAndActionBarFollowTheOfferedActions)
{
    using A = TripDetailAction;
    const struct {
        const char* name;
        TripDetailPanelSetup setup;
        const char* entries; // visible entries, "" when the panel has no menu
        const char* enabledBar; // invoice, attach, edit
    } cases[] = {
        {"read-only", {.offers = A::close | A::edit}, "", "--E"},
        {"only pdf and delete", {.offers = A::remove | A::generatePdf | A::openPdf}, "", "---"},
        {"quick edits", {.allowQuickEdits = true}, "edit_price_distance", "---"},
        {"everything",
            {.offers = A::close | A::edit | A::remove | A::invoice | A::copyDriverInstructions | A::sendToDriver | A::attachDocuments
                    | A::markCompleted | A::generatePdf | A::openPdf | A::email,
                .allowQuickEdits = true},
            "edit_price_distance email complete copy_driver send_driver pdf open_pdf delete", "IAE"},
    };
    for (const auto& c : cases) {
        TripDetailPanelSetup setup = c.setup;
        setup.trip = own;
        TripDetailPanel* panel = open(setup);
        std::unique_ptr<QMenu> menu(panel->buildMoreMenu(nullptr));
        QStringList entries;
        if (menu)
            for (QAction* action : menu->actions())
                entries << action->objectName();
        EXPECT_EQ(entries.join(u' '), QString::fromLatin1(c.entries)) << c.name;
        // A menu entry's "&" is drawn as itself, not taken as an Alt shortcut.
        if (menu && !menu->actions().isEmpty() && menu->actions().front()->objectName() == u"edit_price_distance") {
            const QString text = menu->actions().front()->text();
            EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << c.name;
            EXPECT_EQ(QString(text).replace(u"&&"_qs, u"&"_qs), u"Edit price & kilometers"_qs) << c.name;
        }
        EXPECT_EQ(panel->findChild<QToolButton*>(u"detailMore"_qs) != nullptr, menu != nullptr) << c.name;
        QString bar;
        const char* names[] = {"detailInvoice", "detailAttach", "detailEdit"};
        for (int i = 0; i < 3; ++i) {
            auto* button = testing::child<QPushButton>(panel, names[i]);
            EXPECT_TRUE(button->isVisible()) << c.name << names[i];
            bar += button->isEnabled() ? QChar(u"IAE"[i]) : u'-';
        }
        EXPECT_EQ(bar, QString::fromLatin1(c.enabledBar)) << c.name;
        EXPECT_EQ(panel->findChild<QPushButton*>(u"detailSendToDriver"_qs) != nullptr, c.setup.offers.testFlag(A::sendToDriver)) << c.name;
        delete panel;
    }

    // A work order whose stops are all done drops "complete"; the choice still asks for it, and
    // nothing is asked for what is not offered.
    Trip done = forwarded;
    done.activities[1].isCompleted = true;
    done.status = u"completed"_qs;
    TripDetailPanel* panel = open({.trip = done, .offers = A::markCompleted | A::email});
    QSignalSpy completed(panel, &TripDetailPanel::markCompletedRequested);
    QSignalSpy deleted(panel, &TripDetailPanel::deleteRequested);
    std::unique_ptr<QMenu> menu(panel->buildMoreMenu(nullptr));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->objectName(), u"email"_qs);
    panel->chooseMenuEntry(u"complete"_qs);
    panel->chooseMenuEntry(u"delete"_qs);
    EXPECT_EQ(completed.size(), 1) << "a choice asks for what is offered";
    EXPECT_EQ(deleted.size(), 0);
}

// At the width the list gives the panel, which a 1024 px window leaves it too, each action of the
// bar shows its whole label in every theme and language: the two driver actions still share their
// row equally, and "Копирай инструкциите", too long for its half, takes a second line, its
// neighbour as tall beside it.
TEST_F(TripDetailPanelTest, TheActionBarShowsEveryLabelWholeAtTheListsWidth)
{
    using A = TripDetailAction;
    open({.trip = own,
        .offers = A::close | A::edit | A::invoice | A::copyDriverInstructions | A::sendToDriver | A::attachDocuments,
        .width = workOrderListParts::detailPanelWidth});
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        auto* panel = window->findChildren<TripDetailPanel*>().constLast();
        testing::settleWindow(window.get());
        ASSERT_EQ(panel->width(), workOrderListParts::detailPanelWidth);
        auto* copy = testing::child<QPushButton>(panel, "detailCopyInstructions");
        auto* send = testing::child<QPushButton>(panel, "detailSendToDriver");
        EXPECT_EQ(copy->text(), suffix.endsWith(u"-bg"_qs) ? u"Копирай инструкциите"_qs : u"Copy instructions"_qs);
        EXPECT_LE(std::abs(copy->width() - send->width()), 1);
        EXPECT_EQ(copy->height(), send->height());
        EXPECT_EQ(copy->y(), send->y());
        for (const char* name : {"detailCopyInstructions", "detailSendToDriver", "detailInvoice", "detailAttach", "detailEdit"}) {
            auto* button = testing::child<QPushButton>(panel, name);
            EXPECT_EQ(inkAtTheSides(button), 0) << name << ": its label runs into its sides";
            EXPECT_EQ(button->visibleRegion(), QRegion(button->rect())) << name << " cut";
        }
        testing::savePicture(testing::child<QWidget>(panel, "detailActionBar"), u"work-order-detail-actions-420-"_qs + suffix + u".png"_qs);
    });
}

// At the list's width, with every tile keeping room for an edit button, a tile's caption of one
// long word ("Продължителност") is cut with an ellipsis, never clipped mid-letter; captions of
// several words take a second line.
TEST_F(TripDetailPanelTest, TheTilesCaptionsShowWholeOrCutAtTheListsWidth)
{
    TripDetailPanel* panel = open({.trip = forwarded, .allowQuickEdits = true, .plannedDistanceKm = 150.0,
        .width = workOrderListParts::detailPanelWidth});
    testing::inEveryThemeAndLanguage(window.get(), [&](const QString& suffix) {
        SCOPED_TRACE(suffix.toStdString());
        auto* shownPanel = window->findChildren<TripDetailPanel*>().constLast();
        testing::settleWindow(window.get());
        for (DetailMetricTile* tile : shownPanel->findChildren<DetailMetricTile*>()) {
            auto* caption = tile->findChild<QLabel*>(u"label"_qs);
            ASSERT_NE(caption, nullptr) << tile->objectName().toStdString();
            const int room = caption->contentsRect().width();
            for (const QString& word : caption->text().split(u' ', Qt::SkipEmptyParts))
                EXPECT_LE(caption->fontMetrics().horizontalAdvance(word), room)
                    << tile->objectName().toStdString() << ": " << word.toStdString() << " clipped";
        }
    });
    (void)panel;
}

TEST_F(TripDetailPanelTest, AStopToggleShowsAtOnceBlocksQuickEditsAndComesBack)
{
    auto promise = std::make_shared<QPromise<bool>>();
    QList<std::pair<int, bool>> calls;
    TripDetailPanelSetup setup{.trip = own, .showStopCompletionButtons = true, .allowQuickEdits = true, .width = 460};
    setup.onToggleStopCompleted = [&calls, promise](int index, bool completed) -> QCoro::Task<bool> {
        calls.append({index, completed});
        promise->start();
        co_return co_await promise->future();
    };
    TripDetailPanel* panel = open(setup);
    auto* completion = testing::child<QPushButton>(panel, "activity-completion-0");
    EXPECT_EQ(completion->text(), u"Mark as Completed"_qs);
    testing::click(completion);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls.front(), std::make_pair(0, true));
    // Shown done at once, pending: the number and the quick edits wait.
    EXPECT_EQ(shown(panel, "detailTimelineCount"), u"1/3"_qs);
    EXPECT_EQ(testing::child<TripStatusChip>(panel, "detailStatusChip")->status(), TripStatus::inProgress);
    EXPECT_FALSE(testing::child<QAbstractButton>(panel, "activity-number-0")->isEnabled());
    EXPECT_FALSE(testing::child<QPushButton>(panel, "activity-completion-0")->isEnabled());
    EXPECT_FALSE(testing::child<QToolButton>(panel, "detailEdit-price")->isEnabled());
    EXPECT_FALSE(testing::child<QToolButton>(panel, "activity-date-edit-2")->isEnabled());
    std::unique_ptr<QMenu> menu(panel->buildMoreMenu(nullptr));
    EXPECT_FALSE(menu->actions().front()->isEnabled()) << "Edit price & kilometers waits too";
    // Another stop may be toggled meanwhile; the pending one may not.
    EXPECT_TRUE(testing::child<QAbstractButton>(panel, "activity-number-1")->isEnabled());

    promise->addResult(false);
    promise->finish();
    ASSERT_TRUE(testing::eventually([&] { return panel->state().pendingStopToggles().isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(panel, "detailTimelineCount"), u"0/3"_qs) << "a failed change goes back";
    EXPECT_EQ(host->currentText(), u"Operation failed"_qs);
    EXPECT_TRUE(testing::child<QToolButton>(panel, "detailEdit-price")->isEnabled());

    // Another work order in the same place starts afresh.
    auto second = std::make_shared<QPromise<bool>>();
    setup.onToggleStopCompleted = [second](int, bool) -> QCoro::Task<bool> {
        second->start();
        co_return co_await second->future();
    };
    panel->setSetup(setup);
    testing::click(testing::child(panel, "activity-number-1"));
    EXPECT_FALSE(panel->state().completionOverrides().isEmpty());
    TripDetailPanelSetup next = setup;
    next.trip = forwarded;
    panel->setSetup(next);
    EXPECT_TRUE(panel->state().completionOverrides().isEmpty());
    EXPECT_TRUE(panel->state().pendingStopToggles().isEmpty());
    EXPECT_EQ(testing::child<CopyableWorkOrderTitle>(panel, "detailTitle")->text(), u"Work Order 2026-0319"_qs);
    // The earlier work order's change ends after the switch and changes nothing shown.
    second->addResult(true);
    second->finish();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->state().completionOverrides().isEmpty());
    EXPECT_EQ(shown(panel, "detailTimelineCount"), u"1/2"_qs);
}

// The body scrolls in one area for the panel's life: a reader at the end stays there while the
// body grows, a rebuild of the same work order keeps the area, another work order starts at the top.
TEST_F(TripDetailPanelTest, TheBodyScrollFollowsTheReaderAndStartsAtTheTopForAnother)
{
    TripDetailPanelSetup setup{.trip = own, .showStopCompletionButtons = true, .width = 460};
    TripDetailPanel* panel = open(setup);
    panel->resize(460, 420);
    QCoreApplication::processEvents();
    auto* scroll = panel->findChild<FollowingDetailScroll*>(u"trip-detail-scroll-"_qs + own.id);
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the body is taller than the panel";
    const auto grow = [&] {
        auto* more = new QWidget;
        more->setFixedHeight(300);
        scroll->widget()->layout()->addWidget(more);
        QCoreApplication::processEvents();
    };

    grow();
    EXPECT_EQ(bar->value(), 0) << "a reader who never scrolled is not moved";
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    const int end = bar->maximum();
    grow();
    ASSERT_TRUE(testing::eventually([&] { return bar->maximum() > end && bar->value() == bar->maximum(); }))
        << "the reader at the end follows the grown body";

    panel->setSetup(setup);
    EXPECT_EQ(panel->findChild<FollowingDetailScroll*>(u"trip-detail-scroll-"_qs + own.id), scroll) << "the same area";

    TripDetailPanelSetup next = setup;
    next.trip = forwarded;
    panel->setSetup(next);
    EXPECT_EQ(scroll->objectName(), u"trip-detail-scroll-"_qs + forwarded.id);
    ASSERT_TRUE(testing::eventually([&] { return bar->value() == 0; }));
    grow();
    EXPECT_EQ(bar->value(), 0) << "the earlier reader's scrolling does not carry over";
}

// A long work order shows what fills the screen in the first frame and the rest in later turns,
// in order; another work order drops what the earlier one still had queued; a rebuild of one
// scrolled down builds at once, so that the reader stays where they were.
TEST_F(TripDetailPanelTest, ALongOrderShowsItsFirstScreenfulAtOnceAndTheRestLater)
{
    const auto longOrder = [&](const char* company, const char* number) {
        TripSaveValues v;
        for (int i = 0; i < 30; ++i) {
            const TripActivityType type = i == 0 ? TripActivityType::loading : i == 29 ? TripActivityType::unloading : TripActivityType::midpoint;
            TripActivity s = stop(QByteArray::number(i).constData(), type, "2026-05-04T08:00:00", "Sofia, Ring Road 5", 42.6 + i * 0.01, 23.3);
            s.companyName = QString::fromLatin1(company) + u' ' + QString::number(i);
            s.distanceToNext = 50000;
            s.timeToNext = 3600;
            v.stops.append(s);
        }
        v.customerName = u"Acme Logistics"_qs;
        v.typedTruckPlate = u"CB 4821 KT"_qs;
        const Trip saved = runTask(repository->createTripWithNumber(v, QString::fromLatin1(number)));
        return *runTask(repository->fetchTrip(saved.id, true));
    };
    const Trip north = longOrder("North", "2026-0401");
    const Trip south = longOrder("South", "2026-0402");
    window->show();
    const auto rows = [](QWidget* panel) {
        return panel->findChildren<QWidget*>(QRegularExpression(u"^activity-row-\\d+$"_qs)).size();
    };

    TripDetailPanelSetup setup{.trip = north, .showStopCompletionButtons = true, .width = 460};
    auto* panel = new TripDetailPanel(context(), setup, window.get());
    panel->resize(460, window->height());
    panel->show();
    QCoreApplication::sendPostedEvents();
    const qsizetype first = rows(panel);
    EXPECT_FALSE(panel->bodyComplete());
    EXPECT_GE(first, 4);
    EXPECT_LT(first, 30);
    EXPECT_EQ(panel->findChild<QWidget*>(u"activity-row-29"_qs), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>(u"detailOrderSection"_qs), nullptr) << "the sections under the stops come after them";
    // What the first frame shows reaches below the visible part of the body.
    auto* scroll = panel->findChild<FollowingDetailScroll*>(u"trip-detail-scroll-"_qs + north.id);
    ASSERT_NE(scroll, nullptr);
    QWidget* lastBuilt = testing::child(panel, QStringLiteral("activity-row-%1").arg(first - 1).toLatin1().constData());
    EXPECT_GE(lastBuilt->mapTo(scroll->viewport(), QPoint(0, lastBuilt->height())).y(), scroll->viewport()->height());

    // Another work order before the first is whole: only its own stops are built.
    TripDetailPanelSetup next = setup;
    next.trip = south;
    panel->setSetup(next);
    ASSERT_TRUE(testing::waitUntil([&] { return panel->bodyComplete(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(panel), 30);
    int previousTop = -1;
    for (int i = 0; i < 30; ++i) {
        const QString index = QString::number(i);
        EXPECT_EQ(shown(panel, (u"activity-company-"_qs + index).toLatin1().constData()), u"South "_qs + index);
        QWidget* row = testing::child(panel, (u"activity-row-"_qs + index).toLatin1().constData());
        EXPECT_TRUE(row->isVisible()) << i;
        const int top = row->mapTo(scroll->widget(), QPoint()).y();
        EXPECT_GT(top, previousTop) << "stop " << i << " below the one before";
        previousTop = top;
    }
    QWidget* order = testing::child(panel, "detailOrderSection");
    EXPECT_GT(order->mapTo(scroll->widget(), QPoint()).y(), previousTop) << "the order's section under the last stop";
    // The earlier body is taken apart in the slices after the switch, not left behind.
    const auto retiredBodies = [] {
        qsizetype count = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            count += top->objectName() == u"detailBody" ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(testing::waitUntil([&] { return retiredBodies() == 0; }));
    // It waits hidden in the scroll area, without names, and is gone once the new one is whole.
    EXPECT_TRUE(testing::waitUntil([&] { return panel->findChildren<QWidget*>(u"detailBodyRetired"_qs).isEmpty(); }));
    EXPECT_EQ(panel->findChildren<QWidget*>(u"detailBody"_qs).size(), 1);

    // Scrolled down, a rebuild of the same work order is whole at once and keeps the place.
    QScrollBar* bar = scroll->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    ASSERT_GT(place, 0);
    panel->setSetup(next);
    EXPECT_TRUE(panel->bodyComplete());
    EXPECT_EQ(rows(panel), 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), place);
}

// Another work order, or another state of this one, is shown in the stop rows already there:
// rows of the same kind take the new texts, a row of another kind (a completed stop, the last one)
// is built anew in its place, and the rows a shorter order has no use for go. What waits below
// the fold never shows the order before.
TEST_F(TripDetailPanelTest, AnotherOrderIsShownInTheRowsOfTheOneBefore)
{
    const auto order = [&](const char* company, const char* number, int stops, std::optional<int> completed) {
        TripSaveValues v;
        for (int i = 0; i < stops; ++i) {
            const TripActivityType type = i == 0 ? TripActivityType::loading
                : i + 1 == stops                 ? TripActivityType::unloading
                                                 : TripActivityType::midpoint;
            TripActivity s = stop(QByteArray::number(i).constData(), type, "2026-05-04T08:00:00",
                (QByteArray(company) + " Street " + QByteArray::number(i)).constData(), 42.6 + i * 0.01, 23.3);
            s.companyName = QString::fromLatin1(company) + u' ' + QString::number(i);
            s.distanceToNext = 50000 + i * 1000;
            s.timeToNext = 3600;
            s.routePointsToNext = QList<QList<double>>{{42.6 + i * 0.01, 23.3}, {42.61 + i * 0.01, 23.3}};
            s.isCompleted = completed == i;
            v.stops.append(s);
        }
        v.customerName = u"Acme Logistics"_qs;
        v.typedTruckPlate = u"CB 4821 KT"_qs;
        const Trip saved = runTask(repository->createTripWithNumber(v, QString::fromLatin1(number)));
        return *runTask(repository->fetchTrip(saved.id, true));
    };
    const Trip north = order("North", "2026-0501", 30, std::nullopt);
    const Trip south = order("South", "2026-0502", 30, 1);
    const Trip shortOne = order("East", "2026-0503", 3, std::nullopt);
    window->show();
    TripDetailPanelSetup setup{.trip = north, .showStopCompletionButtons = true, .width = 460};
    auto* panel = new TripDetailPanel(context(), setup, window.get());
    panel->resize(460, window->height());
    panel->show();
    ASSERT_TRUE(testing::waitUntil([&] { return panel->bodyComplete(); }));
    QCoreApplication::processEvents();
    QWidget* firstRow = testing::child(panel, "activity-row-0");
    QWidget* secondRow = testing::child(panel, "activity-row-1");
    QWidget* body = testing::child(panel, "detailBody");
    // From the top down, as the reader sees them.
    const auto visibleTexts = [&](const QString& prefix) {
        QMultiMap<int, QString> byTop;
        for (QLabel* label : panel->findChildren<QLabel*>(QRegularExpression(u"^"_qs + prefix + u"\\d+$"_qs)))
            if (label->isVisibleTo(panel))
                byTop.insert(label->mapTo(panel, QPoint()).y(), label->text());
        return QStringList(byTop.begin(), byTop.end());
    };
    const auto switchTo = [&](const Trip& trip) {
        TripDetailPanelSetup next = setup;
        next.trip = trip;
        panel->setSetup(next);
    };

    switchTo(south);
    EXPECT_EQ(testing::child(panel, "detailBody"), body) << "the same body";
    EXPECT_EQ(testing::child(panel, "activity-row-0"), firstRow) << "a row of the same kind is kept";
    EXPECT_EQ(shown(panel, "activity-company-0"), u"South 0"_qs);
    EXPECT_EQ(shown(panel, "activity-address-0"), u"South Street 0"_qs);
    EXPECT_NE(testing::child(panel, "activity-row-1"), secondRow) << "a completed stop has a row of its own kind";
    EXPECT_NE(panel->findChild<QLabel*>(u"activity-completed-at-1"_qs), nullptr);
    for (const QString& text : visibleTexts(u"activity-company-"_qs))
        EXPECT_TRUE(text.startsWith(u"South "_qs)) << text.toStdString();
    ASSERT_TRUE(testing::waitUntil([&] { return panel->bodyComplete(); }));
    QCoreApplication::processEvents();
    QStringList expected;
    for (int i = 0; i < 30; ++i)
        expected << u"South "_qs + QString::number(i);
    EXPECT_EQ(visibleTexts(u"activity-company-"_qs), expected);
    EXPECT_EQ(shown(panel, "detailTimelineCount"), u"1/30"_qs);
    EXPECT_EQ(shown(testing::child(panel, "detailLeg-29"), "routeEstimateSummary"), u"78 km · ≈ 1 h"_qs);

    // A shorter order: three rows, the last without a leg, and the route total.
    switchTo(shortOne);
    ASSERT_TRUE(testing::waitUntil([&] { return panel->bodyComplete() && panel->findChildren<QWidget*>(u"detailBodyRetired"_qs).isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleTexts(u"activity-company-"_qs), (QStringList{u"East 0"_qs, u"East 1"_qs, u"East 2"_qs}));
    EXPECT_EQ(panel->findChildren<QWidget*>(QRegularExpression(u"^activity-row-\\d+$"_qs)).size(), 3);
    EXPECT_NE(panel->findChild<QWidget*>(u"detailLeg-2"_qs), nullptr);
    EXPECT_EQ(panel->findChild<QWidget*>(u"detailLeg-3"_qs), nullptr);
    EXPECT_EQ(shown(testing::child(panel, "detailRouteTotal"), "routeEstimateSummary"), u"101 km · ≈ 2 h"_qs);

    // And back to the long one, every stop in order under the one before.
    switchTo(north);
    ASSERT_TRUE(testing::waitUntil([&] { return panel->bodyComplete(); }));
    QCoreApplication::processEvents();
    expected.clear();
    for (int i = 0; i < 30; ++i)
        expected << u"North "_qs + QString::number(i);
    EXPECT_EQ(visibleTexts(u"activity-company-"_qs), expected);
    int previousTop = -1;
    for (int i = 0; i < 30; ++i) {
        QWidget* row = testing::child(panel, QStringLiteral("activity-row-%1").arg(i).toLatin1().constData());
        const int top = row->mapTo(body, QPoint()).y();
        EXPECT_GT(top, previousTop) << i;
        previousTop = top;
    }
    EXPECT_GT(testing::child(panel, "detailOrderSection")->mapTo(body, QPoint()).y(), previousTop);

    // Switched while off screen, every row shows once the panel is back.
    panel->hide();
    switchTo(south);
    ASSERT_TRUE(testing::waitUntil([&] { return panel->bodyComplete(); }));
    panel->show();
    QCoreApplication::processEvents();
    expected.clear();
    for (int i = 0; i < 30; ++i)
        expected << u"South "_qs + QString::number(i);
    EXPECT_EQ(visibleTexts(u"activity-company-"_qs), expected);
}

// A file attached to the work order opens from its row in the panel through the company storage
// and stays in the session's document cache as a trip attachment.
TEST_F(TripDetailPanelTest, ADocumentRowOpensItsFileThroughTheStorageAsATripAttachment)
{
    struct Opener final : SystemOpener {
        QStringList files;
        bool canOpenUrl(const QUrl&) override { return false; }
        bool openUrl(const QUrl&) override { return false; }
        Result openFile(const QString& localPath) override
        {
            files << localPath;
            return Result(true);
        }
        QCoro::Task<> offerToSave(QWidget*, const QString&) override { co_return; }
    } opener;
    account->read(companyDocumentStorageProvider);
    ASSERT_TRUE(testing::waitUntil([&] { return account->read(profileCompanyIdProvider).has_value(); }));
    CompanyDocumentStorage& storage = account->read(companyDocumentStorageProvider);
    StorageFileOptions options;
    options.contentType = u"application/pdf"_qs;
    const QString reference = runTask(storage.uploadDocument(u"work_order_documents"_qs, QByteArray("%PDF-1.4 signed cmr"), options,
        u"trips/"_qs + own.id + u"/cmr.pdf"_qs));
    const Json rows = runTask(client->from(u"trip_custom_attachments"_qs)
                                  .insert(Json::array({Json{{"trip_id", own.id.toStdString()}, {"file_url", reference.toStdString()},
                                      {"file_name", "cmr.pdf"}, {"file_type", "application/pdf"}, {"file_size", 19}, {"source", "erp"},
                                      {"uploaded_at", "2026-03-01T08:00:00Z"}, {"label_key", "cmr_consignment_note"}}}))
                                  .select(u"id"_qs)
                                  .execute());
    const QString attachmentId = QString::fromStdString(rows[0]["id"].get<std::string>());

    PageContext withOpener = context();
    withOpener.opener = &opener;
    auto* panel = new TripDetailPanel(withOpener, {.trip = own, .showAttachments = true, .width = 460}, window.get());
    panel->resize(460, window->height());
    panel->show();
    window->show();
    const QString rowName = u"workOrderAttachment_"_qs + attachmentId;
    QWidget* row = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        row = panel->findChild<QWidget*>(rowName);
        return row && row->isVisibleTo(panel);
    }));
    testing::click(row);
    ASSERT_TRUE(testing::waitUntil([&] { return !opener.files.isEmpty(); }));
    EXPECT_EQ(account->read(documentCacheProvider).findDocumentCache(reference, u"trip-attachment"_qs), std::optional(opener.files[0]));
    QFile opened(opener.files[0]);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("%PDF-1.4 signed cmr"));
}

TEST_F(TripDetailPanelTest, TheAttentionDialogsReadOnlyDetail)
{
    bool edited = false;
    QDialog* dialog = makeReadOnlyTripDetailDialog(context(), own, [&] { edited = true; }, window.get());
    dialog->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->width(), 640);
    auto* panel = testing::child<TripDetailPanel>(dialog, "tripDetailPanel");
    EXPECT_EQ(panel->width(), 640);
    EXPECT_EQ(panel->findChild<QToolButton*>(u"detailMore"_qs), nullptr);
    EXPECT_EQ(panel->findChild<QPushButton*>(u"activity-completion-0"_qs), nullptr);
    EXPECT_EQ(panel->findChild<QToolButton*>(u"detailEdit-price"_qs), nullptr);
    EXPECT_FALSE(testing::child<QPushButton>(panel, "detailInvoice")->isEnabled());
    EXPECT_FALSE(testing::child<QPushButton>(panel, "detailAttach")->isEnabled());
    EXPECT_TRUE(testing::child<QToolButton>(panel, "detailClose")->isEnabled());
    testing::inEveryThemeAndLanguage(dialog, [&](const QString& suffix) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->grab().save(QDir(testing::screenshotDir()).filePath(u"work-order-detail-attention-"_qs + suffix + u".png"_qs)));
    });
    panel = testing::child<TripDetailPanel>(dialog, "tripDetailPanel");
    testing::click(testing::child(panel, "detailEdit"));
    EXPECT_TRUE(edited);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

} // namespace
} // namespace quorvane
