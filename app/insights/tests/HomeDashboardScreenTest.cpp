// The home dashboard's page against the real local backend: a seeded company's totals (deleted
// customers not counted), the queues and cards, the wide and compact forms by width, the pairs by
// the body's width, entries without a screen disabled, and pictures in both themes and languages.

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/runtime/LocalPreferences.h"
#include "core/shell/AppRouter.h"
#include "core/shell/RouteTable.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/SettledSignIn.h"
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/CardFrameProbe.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/NavigationState.h"
#include "insights/api/HomeActionRunner.h"
#include "insights/ui/HomeDashboardCards.h"
#include "insights/ui/HomeDashboardScreen.h"
#include "insights/home/HomeBusyController.h"
#include "insights/ui/HomeRecordTile.h"
#include "insights/tests/ScreenContext.h"
#include "testing/AppComposition.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane {
namespace {

using Json = nlohmann::json;
using testing::CardFrameProbe;
using testing::eventually;
using testing::kTestPassword;
using testing::runTask;

class HomeDashboardScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        companyId = seed.createCompany(u"Home Haulage"_qs);
        userId = seed.signInMember(*client, companyId, u"home"_qs, u"Home"_qs);
        auth.user = userId;
        router = std::make_unique<AppRouter>(quorvane::testing::appRouteTable(), auth);
        router->go(u"/dashboard"_qs);
        std::vector<ProviderOverride> list;
        list.push_back(overrideBackendClient(*client));
        list.push_back(encryption.override());
        list.push_back(localPreferenceStoreProvider.overrideWithValue(preferences.factory()));
        // Only the people pages and the work-order editor are built here.
        list.push_back(homeActionRunnerProvider.overrideWith([](Ref&) {
            HomeActionRunner runner;
            runner.action(HomeAction::invoicing).location = u"/finance/invoicing"_qs;
            runner.action(HomeAction::workOrder).location = u"/transport/work-orders"_qs;
            runner.opener(HomeRecordType::workOrder).locationPrefix = u"/transport/work-orders/edit-trip/"_qs;
            runner.maintenanceTypeLabel = [](Language, MaintenanceType type, const std::optional<QString>&) {
                return type == MaintenanceType::oilChange ? u"Oil change"_qs : u"Service"_qs;
            };
            return runner;
        }));
        app = std::make_unique<ProviderContainer>(std::move(list), testing::systemClock());
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        profile = account->listen(currentProfileProvider);
        // A screen built while the profile loads again is built again once it has loaded, leaving a
        // test with cards that are no longer shown.
        ASSERT_TRUE(testing::waitForSettledSignIn(*account, userId, companyId));
        navigation.setAvailability([](const QString& location) {
            return location.startsWith(u"/people") || location.startsWith(u"/transport/work-orders/edit-trip/")
                || location.startsWith(u"/transport/fleet");
        });
    }

    void exec(const char* sql) { seed.exec(QString::fromUtf8(sql), Json::array({companyId.toStdString()})); }

    QString addTruck(const QString& plate)
    {
        return *seed.value(u"insert into public.trucks (company_id, plate_number) values ($1, $2) returning id"_qs,
            Json::array({companyId.toStdString(), plate.toStdString()}));
    }

    // An oil change every 180 days, last done 200 days ago.
    void overdueOilChange(const QString& truck)
    {
        const QString schedule = *seed.value(u"insert into public.maintenance_schedules (company_id, truck_id, maintenance_type, interval_km, interval_days, reminders_enabled) values ($1, $2, 'oil_change', 0, 180, true) returning id"_qs,
            Json::array({companyId.toStdString(), truck.toStdString()}));
        seed.exec(u"insert into public.maintenance_records (company_id, truck_id, schedule_id, maintenance_type, service_date, odometer_at_service) values ($1, $2, $3, 'oil_change', now() - interval '200 days', 100000)"_qs,
            Json::array({companyId.toStdString(), truck.toStdString(), schedule.toStdString()}));
    }

    PageContext context()
    {
        return testing::navigateThroughRouter(
            testing::screenContext(*account, *app, testing::systemClock(), nullptr, router.get(), &navigation), *router);
    }

    QString totalText(QWidget& window, const char* button)
    {
        auto* b = window.findChild<QPushButton*>(QString::fromLatin1(button));
        if (!b)
            return {};
        auto* total = b->findChild<QLabel*>(QStringLiteral("homeActionTotal"));
        return total ? total->text() : QString();
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::MemoryPreferenceStore preferences;
    QString companyId;
    QString userId;
    std::unique_ptr<ProviderContainer> app;
    std::unique_ptr<ProviderContainer> account;
    std::unique_ptr<ProviderSubscription> profile;
    testing::FakeRouterAuth auth;
    std::unique_ptr<AppRouter> router;
    quorvane::testing::AppNavigationState navigation;
};

TEST_F(HomeDashboardScreenTest, SeededCompanyShowsItsTotalsQueuesAndCardsInEveryForm)
{
    exec("insert into public.customers (company_id, name, email) values ($1, 'Acme', ''), ($1, 'Beta', '')");
    exec("insert into public.customers (company_id, name, email, is_deleted) values ($1, 'Gone', '', true)");
    exec("insert into public.workers (company_id, name) values ($1, 'Ivan'), ($1, 'Maria'), ($1, 'Petar')");
    // Another company's rows never count.
    const QString other = seed.createCompany(u"Other"_qs);
    seed.exec(u"insert into public.workers (company_id, name) values ($1, 'Else')"_qs, Json::array({other.toStdString()}));

    QWidget window;
    auto* screen = testing::showInWindow(window, QSize(1280, 900), [&] { return new HomeDashboardScreen(context(), &window); });
    ASSERT_TRUE(eventually([&] { return totalText(window, "homeActionWorker") == u"Total workers: 3"_qs; }));
    EXPECT_TRUE(eventually([&] { return totalText(window, "homeActionCustomer") == u"Total customers: 2"_qs; }));
    EXPECT_TRUE(eventually([&] { return totalText(window, "homeActionInvoicing") == u"Total Invoices: 0"_qs; }));
    EXPECT_FALSE(screen->isCompact());
    ASSERT_TRUE(eventually([&] {
        auto* title = window.findChild<QLabel*>(u"homeQueueDraftsCardTitle"_qs);
        return title && title->text() == u"Saved drafts · 0"_qs;
    }));
    auto* empty = window.findChild<QWidget*>(u"homeQueueDrafts"_qs)->findChild<QLabel*>(u"homeRecordListEmpty"_qs);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), u"No saved drafts to finish."_qs);
    EXPECT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"homeExpiringNone"_qs) != nullptr; }));
    EXPECT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"homeMaintenanceAllClear"_qs) != nullptr; }));

    // Entries without a screen are disabled and say so; Add Worker has its handler here? No: the
    // override above gives none, so it is disabled too.
    auto* invoicing = window.findChild<QPushButton*>(u"homeActionInvoicing"_qs);
    EXPECT_FALSE(invoicing->isEnabled());
    EXPECT_EQ(invoicing->toolTip(), u"Not available yet"_qs);
    EXPECT_FALSE(window.findChild<QPushButton*>(u"homeQueueDraftsViewAll"_qs)->isEnabled());

    // Three buttons a row from 900 px of the card's width; the pairs side by side from 850.
    EXPECT_TRUE(eventually([&] { return window.findChild<HomeQuickActionsCard*>()->columns() == 3; }));
    EXPECT_TRUE(screen->body()->isWide());

    const auto pictures = [&](const QString& name) {
        testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
            // The page builds itself again in the new theme or language on the next turn.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            eventually([&] { return !totalText(window, "homeActionWorker").contains(u"—"_qs); }, 3000);
            EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
        });
    };
    pictures(u"home-dashboard-1280"_qs);

    window.resize(850, 900);
    screen->resize(window.size());
    QCoreApplication::processEvents();
    EXPECT_FALSE(screen->isCompact());
    window.resize(849, 900);
    screen->resize(window.size());
    ASSERT_TRUE(eventually([&] { return !screen->body()->isWide(); }));
    pictures(u"home-dashboard-849"_qs);

    window.resize(599, 900);
    screen->resize(window.size());
    ASSERT_TRUE(eventually([&] { return screen->isCompact(); }));
    EXPECT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"homeCompactExpiringDocuments"_qs) != nullptr; }));
    EXPECT_TRUE(eventually([&] { return totalText(window, "homeActionWorker") == u"Total workers: 3"_qs; }));
    pictures(u"home-dashboard-599"_qs);
}

QString childText(QWidget* root, const QString& name)
{
    auto* label = root ? root->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QString();
}

TEST_F(HomeDashboardScreenTest, QueuesDocumentsMaintenanceAndRecentRecordsOpenTheirScreens)
{
    // Seven drafts and two completed work orders without paperwork, one of them with an attachment.
    for (int i = 1; i <= 7; ++i)
        seed.exec(u"insert into public.trips (company_id, trip_number, status, updated_at) values ($1, $2, 'draft', now() - make_interval(mins => $3))"_qs,
            Json::array({companyId.toStdString(), QStringLiteral("D-%1").arg(i).toStdString(), i}));
    const QString completed = *seed.value(u"insert into public.trips (company_id, trip_number, status) values ($1, 'C-1', 'completed') returning id"_qs,
        Json::array({companyId.toStdString()}));
    const QString truck = addTruck(u"CA 1234 AB"_qs);
    seed.exec(u"insert into public.truck_documents (company_id, truck_id, document_type, title, expiration_date) values ($1, $2, 'insurance', 'Insurance', (now() at time zone 'Europe/Sofia')::date - 3), ($1, $2, 'technical_inspection', 'Inspection', (now() at time zone 'Europe/Sofia')::date + 5), ($1, $2, 'custom', 'Permit', (now() at time zone 'Europe/Sofia')::date - 10), ($1, $2, 'custom', 'Vignette', (now() at time zone 'Europe/Sofia')::date - 20)"_qs,
        Json::array({companyId.toStdString(), truck.toStdString()}));
    const QString worker = *seed.value(u"insert into public.workers (company_id, name) values ($1, 'Ivan Petrov') returning id"_qs,
        Json::array({companyId.toStdString()}));
    seed.exec(u"insert into public.worker_documents (company_id, worker_id, type, file_url, file_name, expiry_date) values ($1, $2, 'license', 'x', 'x.pdf', now() + interval '10 days')"_qs,
        Json::array({companyId.toStdString(), worker.toStdString()}));
    overdueOilChange(truck);

    QWidget window;
    testing::showInWindow(window, QSize(1280, 1400), [&] { return new HomeDashboardScreen(context(), &window); });
    ASSERT_TRUE(eventually([&] { return childText(&window, u"homeQueueDraftsCardTitle"_qs) == u"Saved drafts · 7"_qs; }));
    const auto draftTiles = window.findChild<QWidget*>(u"homeQueueDrafts"_qs)->findChildren<HomeRecordTile*>();
    ASSERT_EQ(draftTiles.size(), 5);
    // Most recently updated first.
    EXPECT_EQ(childText(draftTiles[0], u"homeRecordTitle"_qs), u"Work Order D-1"_qs);
    EXPECT_TRUE(childText(draftTiles[0], u"homeRecordUpdated"_qs).startsWith(u"Updated "_qs));
    EXPECT_TRUE(eventually([&] {
        return childText(&window, u"homeQueueMissingPaperworkCardTitle"_qs) == u"Missing delivery paperwork · 1"_qs;
    }));

    // Expiring documents in their buckets, counted by the backend: three expired truck documents
    // (the first two shown, one more told) and a critical one, the worker's warning.
    ASSERT_TRUE(eventually([&] { return childText(&window, u"homeExpiringCount"_qs) == u"5"_qs; }));
    EXPECT_EQ(childText(&window, u"homeExpiringBucket_0Label"_qs), u"Expired (3)"_qs);
    EXPECT_EQ(childText(&window, u"homeExpiringBucket_0More"_qs), u"+1 more"_qs);
    EXPECT_EQ(childText(&window, u"homeExpiringBucket_1Label"_qs), u"Critical (0-7 days)" " (1)"_qs);
    EXPECT_EQ(childText(&window, u"homeExpiringBucket_2Label"_qs), u"Warning (8-14 days) (1)"_qs);
    // The maintenance row speaks of the overdue date in days.
    ASSERT_TRUE(eventually([&] { return window.findChild<QWidget*>(u"homeMaintenanceRow_"_qs + truck) != nullptr; }))
        << (window.findChild<QWidget*>(u"homeMaintenanceAllClear"_qs) ? "all clear" : "")
        << (window.findChild<QWidget*>(u"homeMaintenanceError"_qs) ? "error" : "")
        << (window.findChild<QWidget*>(u"homeMaintenanceLoading"_qs) ? "loading" : "");
    auto* maintenanceRow = window.findChild<QWidget*>(u"homeMaintenanceRow_"_qs + truck);
    EXPECT_TRUE(childText(maintenanceRow, u"homeMaintenanceStatus"_qs).startsWith(u"Oil change • Overdue by "_qs))
        << childText(maintenanceRow, u"homeMaintenanceStatus"_qs).toStdString();
    EXPECT_TRUE(childText(maintenanceRow, u"homeMaintenanceStatus"_qs).endsWith(u" days"_qs));
    testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        eventually([&] { return window.findChild<QWidget*>(u"homeMaintenanceRow_"_qs + truck) != nullptr; }, 3000);
        EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(u"home-dashboard-data-"_qs + suffix + u".png"_qs)));
    });

    // Back in English (the page builds itself again on the next turn).
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    // A truck row pushes the truck's details; a worker's document opens the workers list.
    auto* truckRow = window.findChild<QWidget*>(u"homeMaintenanceRow_"_qs + truck);
    ASSERT_NE(truckRow, nullptr);
    testing::click(truckRow);
    EXPECT_EQ(router->currentLocation(), u"/transport/fleet/trucks/"_qs + truck);
    EXPECT_TRUE(router->canPop());
    router->pop();
    EXPECT_EQ(router->currentLocation(), u"/dashboard"_qs);
    QWidget* workerRow = nullptr;
    ASSERT_TRUE(eventually([&] {
        for (QWidget* row : window.findChildren<QWidget*>()) {
            if (row->objectName().startsWith(u"expiringDocumentRow_") && childText(row, u"expiringDocumentName"_qs) == u"Ivan Petrov"_qs)
                workerRow = row;
        }
        return workerRow != nullptr;
    }));
    EXPECT_EQ(childText(workerRow, u"expiringDocumentDays"_qs), u"10 days"_qs);
    testing::click(workerRow);
    EXPECT_EQ(router->currentLocation(), u"/people/workers"_qs);
    router->pop();

    // A work order opened from the queue: its page is pushed, and once the editor remembered it,
    // it comes first in "Recently opened"; deleted elsewhere, it is forgotten.
    const auto draftTilesNow = [&] {
        auto* card = window.findChild<QWidget*>(u"homeQueueDrafts"_qs);
        return card ? card->findChildren<HomeRecordTile*>() : QList<HomeRecordTile*>{};
    };
    ASSERT_TRUE(eventually([&] { return !draftTilesNow().isEmpty(); }));
    QPointer<HomeRecordTile> first = draftTilesNow().front();
    const QString opened = first->record().recordId;
    testing::click(first.data());
    EXPECT_EQ(router->currentLocation(), u"/transport/work-orders/edit-trip/"_qs + opened);
    EXPECT_TRUE(first->busy().isBusy());
    // A second press while it opens does nothing.
    testing::click(first.data());
    EXPECT_EQ(router->currentLocation(), u"/transport/work-orders/edit-trip/"_qs + opened);
    rememberRecentRecord(*account, HomeRecordType::workOrder, opened);
    router->pop();
    // Back on the dashboard, every card reloads (the tile may be rebuilt meanwhile).
    ASSERT_TRUE(eventually([&] { return !first || !first->busy().isBusy(); }));
    ASSERT_TRUE(eventually([&] {
        auto* recent = window.findChild<QWidget*>(u"homeRecentRecords"_qs);
        const auto tiles = recent ? recent->findChildren<HomeRecordTile*>() : QList<HomeRecordTile*>{};
        return !tiles.isEmpty() && tiles.front()->record().recordId == opened;
    }));
    seed.exec(u"delete from public.trips where id = $1"_qs, Json::array({opened.toStdString()}));
    invalidateHomeDashboard(*account);
    ASSERT_TRUE(eventually([&] {
        auto* recent = window.findChild<QWidget*>(u"homeRecentRecords"_qs);
        return recent && recent->findChildren<HomeRecordTile*>().isEmpty();
    }));
    RecentRecordsNotifier& notifier = account->read(recentRecordsProvider);
    EXPECT_TRUE(eventually([&] { return notifier.records() && notifier.records()->isEmpty(); }));
    (void)completed;
    (void)worker;
}

TEST_F(HomeDashboardScreenTest, CardsLoadingAndFailedEachOnTheirOwnAndRetryReloads)
{
    const auto pictures = [&](QWidget& window, const QString& name) {
        testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(name + u'-' + suffix + u".png"_qs)));
        });
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    const auto faultAll = [&](const nlohmann::json& rule) {
        for (const char* path : {"/rest/v1/rpc/dashboard_home_queue", "/rest/v1/rpc/dashboard_expiring_document_groups"}) {
            nlohmann::json r = rule;
            r["path"] = path;
            seed.fault(r);
        }
    };
    {
        // Slow answers: every card shows its loading state, the totals a dash.
        faultAll({{"kind", "delay"}, {"method", "POST"}, {"delay_ms", 1500}, {"times", 2}});
        QWidget window;
        testing::showInWindow(window, QSize(1280, 900), [&] { return new HomeDashboardScreen(context(), &window); });
        QCoreApplication::processEvents();
        auto* drafts = window.findChild<QWidget*>(u"homeQueueDrafts"_qs);
        ASSERT_NE(drafts, nullptr);
        EXPECT_TRUE(drafts->findChild<QLabel*>(u"sectionLoading"_qs)->isVisible());
        EXPECT_NE(window.findChild<QWidget*>(u"homeExpiringLoading"_qs), nullptr);
        pictures(window, u"home-dashboard-loading"_qs);
        seed.clearFaults();
    }
    faultAll({{"kind", "error"}, {"method", "POST"}, {"status", 400}, {"code", "22023"}, {"times", -1}});
    // The slow loads of the first page may still be under way: the second page loads anew.
    invalidateHomeDashboard(*account);
    QWidget window;
    testing::showInWindow(window, QSize(1280, 900), [&] { return new HomeDashboardScreen(context(), &window); });
    const auto visibleError = [&](const char* card) {
        auto* root = window.findChild<QWidget*>(QString::fromLatin1(card));
        auto* error = root ? root->findChild<QLabel*>(u"sectionError"_qs) : nullptr;
        return error && error->isVisible();
    };
    ASSERT_TRUE(eventually([&] { return visibleError("homeQueueDrafts") && visibleError("homeQueueMissingPaperwork"); }))
        << window.findChild<QLabel*>(u"homeQueueDraftsCardTitle"_qs)->text().toStdString();
    EXPECT_EQ(window.findChild<QWidget*>(u"homeQueueDrafts"_qs)->findChild<QLabel*>(u"sectionError"_qs)->text(),
        u"Could not refresh this section. Please retry."_qs);
    ASSERT_TRUE(eventually([&] { return window.findChild<QLabel*>(u"homeExpiringError"_qs) != nullptr; }));
    EXPECT_EQ(window.findChild<QLabel*>(u"homeExpiringError"_qs)->text(), u"Error loading data"_qs);
    // The totals and "Recently opened" are not touched by the other cards' failures.
    EXPECT_TRUE(eventually([&] { return totalText(window, "homeActionWorker") == u"Total workers: 0"_qs; }));
    pictures(window, u"home-dashboard-failed"_qs);

    // Retry reloads both queues once the backend answers again.
    seed.clearFaults();
    auto* drafts = window.findChild<QWidget*>(u"homeQueueDrafts"_qs);
    testing::click(drafts->findChild<QPushButton*>(u"sectionRetry"_qs));
    EXPECT_TRUE(eventually([&] { return !visibleError("homeQueueDrafts") && !visibleError("homeQueueMissingPaperwork"); }));
    EXPECT_TRUE(eventually([&] {
        auto* title = window.findChild<QLabel*>(u"homeQueueMissingPaperworkCardTitle"_qs);
        return title && title->text().endsWith(u" · 0"_qs);
    }));
}

TEST(HomeQuickActionsCardTest, ButtonsPerRowByWidthAndADashWithoutACompany)
{
    struct Case {
        int width;
        int columns;
        int buttonWidth;
    };
    // The card's content width; buttons 12 apart: (460 - 12) / 2 = 224, (900 - 24) / 3 = 292.
    const Case cases[] = {{459, 1, 459}, {460, 2, 224}, {899, 2, 443}, {900, 3, 292}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        QWidget window;
        auto* card = new HomeQuickActionsCard(PageContext{}, std::nullopt, &window);
        // 16 px of padding and the 1 px outline on either side of the buttons.
        card->resize(c.width + 34, 400);
        window.resize(c.width + 34, 400);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(card->columns(), c.columns);
        auto* button = card->findChild<QPushButton*>(u"homeActionWorker"_qs);
        ASSERT_NE(button, nullptr);
        EXPECT_NEAR(button->width(), c.buttonWidth, 1);
        EXPECT_GE(button->height(), 52);
        // No company: every total is a dash and nothing can run.
        EXPECT_EQ(button->findChild<QLabel*>(u"homeActionTotal"_qs)->text(), u"Total workers: —"_qs);
        EXPECT_FALSE(button->isEnabled());
    }
}

TEST_F(HomeDashboardScreenTest, AfterAnAccountSwitchOnlyTheNewCompanysRecordsShow)
{
    exec("insert into public.workers (company_id, name) values ($1, 'A1'), ($1, 'A2'), ($1, 'A3')");
    exec("insert into public.trips (company_id, trip_number, status) values ($1, 'A-DRAFT', 'draft')");
    const QString otherCompany = seed.createCompany(u"Other Haulage"_qs);
    const QString otherEmail = testing::uniqueEmail(u"homeother"_qs);
    const QString otherUser = seed.createUser(otherEmail, kTestPassword);
    seed.addMember(otherCompany, otherUser, u"owner"_qs);
    seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Other', $2)"_qs,
        Json::array({otherUser.toStdString(), otherCompany.toStdString()}));
    seed.exec(u"insert into public.workers (company_id, name) values ($1, 'B1')"_qs, Json::array({otherCompany.toStdString()}));
    seed.exec(u"insert into public.trips (company_id, trip_number, status) values ($1, 'B-DRAFT', 'draft')"_qs,
        Json::array({otherCompany.toStdString()}));

    AccountSession session(*app);
    const PageContext c = testing::followingSession(session, userId, context());
    QWidget window;
    testing::showInWindow(window, QSize(1280, 900), [&] { return new HomeDashboardScreen(c, &window); });
    const auto draftNumbers = [&] {
        QStringList numbers;
        if (auto* card = window.findChild<QWidget*>(u"homeQueueDrafts"_qs))
            for (HomeRecordTile* tile : card->findChildren<HomeRecordTile*>())
                numbers.append(tile->record().recordNumber);
        return numbers;
    };
    ASSERT_TRUE(eventually([&] { return totalText(window, "homeActionWorker") == u"Total workers: 3"_qs; }));
    ASSERT_TRUE(eventually([&] { return draftNumbers() == QStringList{u"A-DRAFT"_qs}; }));

    runTask(client->auth().signInWithPassword(otherEmail, kTestPassword));
    session.follow(otherUser);
    ASSERT_TRUE(eventually([&] { return totalText(window, "homeActionWorker") == u"Total workers: 1"_qs; }))
        << totalText(window, "homeActionWorker").toStdString();
    ASSERT_TRUE(eventually([&] { return draftNumbers() == QStringList{u"B-DRAFT"_qs}; })) << draftNumbers().join(u',').toStdString();
    EXPECT_FALSE(draftNumbers().contains(u"A-DRAFT"_qs));
}

// Whether `screen` shows the company without anything again after a change of theme or language:
// the change rebuilds the page on a later turn (`before`, the body it replaces), which puts the
// pairs side by side once it has its width, each card of the new one loads anew, a card shows what
// it built only on a turn after, and an empty text that wraps may be laid out first at the narrow
// width of a card just built, lines taller than it needs.
bool emptyCardsShownLoaded(const HomeDashboardScreen& screen, const HomeDashboardBody* before)
{
    const HomeDashboardBody* body = screen.body();
    if (!body || body == before || !body->isWide())
        return false;
    const auto shown = [body](const char* name) {
        QList<QWidget*> found = body->findChildren<QWidget*>(QString::fromLatin1(name));
        found.removeIf([](const QWidget* widget) { return !widget->isVisible(); });
        return found;
    };
    const QList<QWidget*> empty = shown("homeRecordListEmpty");
    const QList<QLabel*> totals = body->findChildren<QLabel*>(u"homeActionTotal"_qs);
    return shown("homeMaintenanceAllClear").size() == 1 && shown("homeExpiringNone").size() == 1 && empty.size() == 3
        && shown("sectionProgress").isEmpty()
        && std::all_of(empty.begin(), empty.end(),
            [](const QWidget* text) { return text->height() == text->heightForWidth(text->width()); })
        && std::none_of(totals.begin(), totals.end(), [](const QLabel* total) { return total->text().contains(u"—"_qs); });
}

TEST_F(HomeDashboardScreenTest, ACompanyWithoutAnythingShowsItsEmptyTexts)
{
    QWidget window;
    auto* screen = testing::showInWindow(window, QSize(1280, 900), [&] { return new HomeDashboardScreen(context(), &window); });
    ASSERT_TRUE(eventually([&] { return totalText(window, "homeActionWorker") == u"Total workers: 0"_qs; }));
    ASSERT_TRUE(eventually([&] {
        auto* recent = window.findChild<QWidget*>(u"homeRecentRecords"_qs);
        auto* empty = recent ? recent->findChild<QLabel*>(u"homeRecordListEmpty"_qs) : nullptr;
        return empty && empty->text() == u"Open an invoice, note, or work order to find it here next time."_qs;
    }));
    QPointer<HomeDashboardBody> before = screen->body();
    testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
        // Checked once the layouts that the cards' last changes asked for have run, as the picture
        // draws them.
        ASSERT_TRUE(eventually([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return emptyCardsShownLoaded(*screen, before);
        })) << suffix.toStdString();
        EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(u"home-dashboard-empty-"_qs + suffix + u".png"_qs)));
        before = screen->body();
    });
}

TEST_F(HomeDashboardScreenTest, CardsThatLoadWhileShownAreDrawnWithTheirContentAtItsHeight)
{
    // A truck with its oil change overdue and, at first, no documents.
    const QString truck = addTruck(u"CA 7788 KX"_qs);
    overdueOilChange(truck);

    QWidget window;
    testing::showInWindow(window, QSize(1280, 900), [&] { return new HomeDashboardScreen(context(), &window); });
    auto* expiring = window.findChild<QWidget*>(u"homeExpiringDocuments"_qs);
    auto* maintenance = window.findChild<QWidget*>(u"homeMaintenance"_qs);
    ASSERT_TRUE(expiring && maintenance);
    CardFrameProbe probe({expiring, maintenance});
    const auto looked = [&](const QString& card, const QString& part) { return probe.seen.contains(card, part); };
    const auto faults = [&] { return probe.faults.join(u'\n').toStdString(); };
    // On a loaded machine the first answers may have come while the window was being shown, before
    // the probe watched: what the cards show by then is looked at as it stands.
    probe.look(expiring);
    probe.look(maintenance);

    // Loading when shown, then nothing expiring, and the truck's row.
    ASSERT_TRUE(eventually([&] { return looked(u"homeExpiringDocuments"_qs, u"homeExpiringNone"_qs); })) << faults();
    ASSERT_TRUE(eventually([&] { return looked(u"homeMaintenance"_qs, u"homeMaintenanceRow_"_qs + truck); })) << faults();

    // Refreshed with an expired and a critical document: loading again, then their buckets.
    seed.exec(u"insert into public.truck_documents (company_id, truck_id, document_type, title, expiration_date) values ($1, $2, 'insurance', 'Insurance', (now() at time zone 'Europe/Sofia')::date - 3), ($1, $2, 'technical_inspection', 'Inspection', (now() at time zone 'Europe/Sofia')::date + 5)"_qs,
        Json::array({companyId.toStdString(), truck.toStdString()}));
    probe.seen.clear();
    testing::click(window.findChild<QWidget*>(u"homeDashboardRefresh"_qs));
    ASSERT_TRUE(eventually([&] { return looked(u"homeExpiringDocuments"_qs, u"homeExpiringBucket_1"_qs); })) << faults();
    EXPECT_TRUE(looked(u"homeExpiringDocuments"_qs, u"homeExpiringLoading"_qs));
    ASSERT_TRUE(eventually([&] { return looked(u"homeMaintenance"_qs, u"homeMaintenanceRow_"_qs + truck); })) << faults();
    EXPECT_TRUE(looked(u"homeMaintenance"_qs, u"homeMaintenanceLoading"_qs));

    // And once every turn ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    probe.look(expiring);
    probe.look(maintenance);
    EXPECT_TRUE(probe.faults.isEmpty()) << faults();
}

} // namespace
} // namespace quorvane
