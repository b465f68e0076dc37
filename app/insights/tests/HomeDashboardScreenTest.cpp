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
#include "core/tests/encryption/TestEncryption.h"
#include "core/tests/ui/AuthFakes.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/NavigationState.h"
#include "insights/api/HomeActionRunner.h"
#include "insights/ui/HomeDashboardCards.h"
#include "insights/ui/HomeDashboardScreen.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using Json = nlohmann::json;
using testing::eventually;
using testing::kTestPassword;
using testing::runTask;

class HomeDashboardScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureFonts();
        companyId = seed.createCompany(u"Home Haulage"_qs);
        const QString email = testing::uniqueEmail(u"home"_qs);
        userId = seed.createUser(email, kTestPassword);
        seed.addMember(companyId, userId, u"owner"_qs);
        seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Home', $2)"_qs,
            Json::array({userId.toStdString(), companyId.toStdString()}));
        runTask(client->auth().signInWithPassword(email, kTestPassword));
        auth.user = userId;
        router = std::make_unique<AppRouter>(RouteTable::app(), auth);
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
            return runner;
        }));
        app = std::make_unique<ProviderContainer>(std::move(list), testing::systemClock());
        account = std::make_unique<ProviderContainer>(*app, ProviderScope::account,
            std::vector<ProviderOverride>{accountUserIdProvider.overrideWithValue(userId)});
        profile = account->listen(currentProfileProvider);
        ASSERT_TRUE(eventually([&] { return account->read(profileCompanyIdProvider) == companyId; }));
        navigation.setAvailability([](const QString& location) {
            return location.startsWith(u"/people") || location.startsWith(u"/transport/work-orders/edit-trip/")
                || location.startsWith(u"/transport/fleet");
        });
    }

    void exec(const char* sql) { seed.exec(QString::fromUtf8(sql), Json::array({companyId.toStdString()})); }

    PageContext context()
    {
        PageContext c;
        c.account = account.get();
        c.app = app.get();
        c.router = router.get();
        c.navigation = &navigation;
        c.clock = &testing::systemClock();
        c.navigate = [this](const QString& location, bool push) {
            if (push)
                router->push(location);
            else
                router->go(location);
        };
        return c;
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
    NavigationState navigation;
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
    window.resize(1280, 900);
    auto* screen = new HomeDashboardScreen(context(), &window);
    screen->resize(window.size());
    window.show();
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

TEST_F(HomeDashboardScreenTest, ACompanyWithoutAnythingShowsItsEmptyTexts)
{
    QWidget window;
    window.resize(1280, 900);
    auto* screen = new HomeDashboardScreen(context(), &window);
    screen->resize(window.size());
    window.show();
    ASSERT_TRUE(eventually([&] { return totalText(window, "homeActionWorker") == u"Total workers: 0"_qs; }));
    ASSERT_TRUE(eventually([&] {
        auto* recent = window.findChild<QWidget*>(u"homeRecentRecords"_qs);
        auto* empty = recent ? recent->findChild<QLabel*>(u"homeRecordListEmpty"_qs) : nullptr;
        return empty && empty->text() == u"Open an invoice, note, or work order to find it here next time."_qs;
    }));
    testing::inEveryThemeAndLanguage(&window, [&](const QString& suffix) {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QDir(testing::screenshotDir()).filePath(u"home-dashboard-empty-"_qs + suffix + u".png"_qs)));
    });
}

} // namespace
} // namespace quorvane
