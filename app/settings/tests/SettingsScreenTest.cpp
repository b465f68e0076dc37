// The settings screen against the real local backend: the sections a user may see, navigation
// from the sidebar, the hub and search, the anchors, and pictures of every section in both themes
// and both languages. The rows that save a setting are in SettingsScreenRowsTest.cpp and
// SettingsScreenRoutingAndProfileTest.cpp, the company and bank-account views with their live data
// in SettingsScreenCompanyTest.cpp.

#include "settings/tests/SettingsScreenFixture.h"
#include "settings/ui/SettingsHub.h"
#include "settings/ui/TwoLineMenuItemDelegate.h"

#include <QDialog>
#include <QListWidget>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSet>

namespace quorvane {
namespace {

using testing::SettingsScreenTest;
using testing::kTestPassword;
using testing::runTask;

TEST(VatSetupFormTest, FormatChecks)
{
    const std::pair<QString, std::optional<QString>> cases[] = {
        {u""_qs, u"VAT number is required"_qs},
        {u"de123456789"_qs, std::nullopt},
        {u"NL123456789B01"_qs, std::nullopt},
        {u"BG 175074752"_qs, u"Invalid VAT format (e.g. NL123456789B01)"_qs},
        {u"B175074752"_qs, u"Invalid VAT format (e.g. NL123456789B01)"_qs},
        {u"BG"_qs, u"Invalid VAT format (e.g. NL123456789B01)"_qs},
    };
    for (const auto& [text, error] : cases)
        EXPECT_EQ(vatSetupFormatError(text, true), error) << text.toStdString();
    EXPECT_EQ(vatSetupFormatError(QString(), false), u"ДДС номерът е задължителен"_qs);
}

// The search page lists each match as a tile of two lines: the setting's title, and under it the
// section it is in and what it does; a click on a tile chooses its entry.
TEST(SettingsSearchPageTest, EachMatchIsItsTitleOverWhereItIs)
{
    auto window = testing::makeWindow(QSize(900, 700));
    window->show();
    const QList<SettingsSearchEntry> entries{
        {SettingsSection::invoicing, u"Invoicing"_qs, u"Invoice defaults, numbering, PDF output, and reminders"_qs, u"Settings"_qs, {}, {}},
        {SettingsSection::general, u"Theme"_qs, u"Appearance"_qs, u"General"_qs, {}, u"display"_qs},
        {SettingsSection::invoicing, u"Show amount in words"_qs, u"Display the total amount in words on invoices"_qs,
            u"Invoicing"_qs, u"PDF content"_qs, u"pdf-content"_qs}};
    auto task = showSettingsSearch(window.get(), entries);
    auto* page = testing::child<QDialog>(window.get(), "settingsSearchPage");
    QTest::keyClicks(testing::child<QLineEdit>(page, "settingsSearchField"), u"pdf"_qs);
    auto* list = testing::child<QListWidget>(page, "settingsSearchResults");
    ASSERT_EQ(list->count(), 2);
    const struct {
        QString title;
        QString where;
    } tiles[] = {{u"Invoicing"_qs, u"Settings • Invoice defaults, numbering, PDF output, and reminders"_qs},
        {u"Show amount in words"_qs, u"Invoicing • Display the total amount in words on invoices"_qs}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(list->item(i)->text(), tiles[i].title);
        EXPECT_EQ(list->item(i)->data(TwoLineMenuItemDelegate::detailRole).toString(), tiles[i].where);
        EXPECT_GE(list->visualItemRect(list->item(i)).height(), 2 * list->fontMetrics().height()) << "one line: " << i;
    }
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
    const std::optional<SettingsSearchEntry> chosen = testing::runTask(std::move(task));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->title, u"Show amount in words"_qs);
    EXPECT_EQ(chosen->anchor, u"pdf-content"_qs);
}

TEST_F(SettingsScreenTest, SidebarHubAndSearchNavigate)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 760));
    auto* screen = new SettingsScreen(context(container), SettingsSection::overview, std::nullopt, std::nullopt,
        std::nullopt, window.get());
    screen->resize(window->size());
    window->show();
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QWidget*>(u"settingsSidebarItem-audit"_qs) != nullptr; }));

    testing::click(testing::child(screen, "settingsSidebarItem-billing"));
    ASSERT_EQ(navigations.size(), 1);
    EXPECT_EQ(navigations.last(), std::make_pair(u"/settings/billing"_qs, false));

    // Card summaries follow the loaded data.
    QStringList summaries;
    for (auto* label : screen->findChildren<QLabel*>(u"settingsCardSummary"_qs))
        summaries << label->text();
    EXPECT_TRUE(summaries.contains(u"Balkan Freight · Approved"_qs)) << summaries.join(u" | "_qs).toStdString();
    EXPECT_TRUE(summaries.contains(u"1 bank account(s)"_qs));

    // A search result of another section goes there with its anchor.
    screen->navigateTo(SettingsSection::operations, false, u"routing"_qs);
    EXPECT_EQ(navigations.last(), std::make_pair(u"/settings/operations?anchor=routing"_qs, false));

    // Compact: a card opened from the overview is pushed.
    auto compactWindow = testing::makeWindow(QSize(420, 760));
    auto* compact = new SettingsScreen(context(container), SettingsSection::overview, std::nullopt, std::nullopt,
        std::nullopt, compactWindow.get());
    compact->resize(compactWindow->size());
    compactWindow->show();
    ASSERT_TRUE(testing::eventually([&] { return compact->findChild<QWidget*>(u"settingsCard-general"_qs) != nullptr; }));
    testing::click(testing::child(compact, "settingsCard-general"));
    EXPECT_EQ(navigations.last(), std::make_pair(u"/settings/general"_qs, true));
}

// A screen that rebuilds detaches its old overview and deletes it once control returns. Should the
// screen go first, the detached hub stops following the account: the account's next change would
// otherwise call the gone screen's summary callback.
TEST_F(SettingsScreenTest, ADetachedHubStopsFollowingTheAccountWhenItsScreenGoes)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto screen = std::make_unique<QObject>();
    SettingsHub hub({SettingsDestination{SettingsSection::general, SettingsDestinationGroup::workspace, u"General"_qs, QString()}},
        false);
    int calls = 0;
    hub.summary = [&calls](SettingsSection) {
        ++calls;
        return u"summary"_qs;
    };
    hub.build(&container, screen.get());
    ASSERT_EQ(calls, 1);
    ProfileController& profile = container.read(profileControllerProvider);
    emit profile.stateChanged();
    EXPECT_EQ(calls, 2) << "the summaries follow the profile while the screen lives";

    screen.reset();
    emit profile.stateChanged();
    emit container.read(bankAccountsControllerProvider).stateChanged();
    emit container.read(companyProfileControllerProvider).stateChanged();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(hub.summary);
}

TEST_F(SettingsScreenTest, DriverSeesNoAuditTrailAndAnchorsScroll)
{
    auto driverClient = testing::newBackendClient();
    const QString driver = signIn(*driverClient, u"driver"_qs, u"Dimitar"_qs);
    ProviderContainer& container = openAccount(*driverClient, driver);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 500));
    auto* screen = new SettingsScreen(context(container), SettingsSection::audit, std::nullopt, std::nullopt,
        std::nullopt, window.get());
    screen->resize(window->size());
    window->show();
    EXPECT_EQ(screen->currentSection(), SettingsSection::overview);
    EXPECT_EQ(screen->findChild<QWidget*>(u"settingsSidebarItem-audit"_qs), nullptr);

    auto* general = new SettingsScreen(context(container), SettingsSection::general, u"language"_qs, std::nullopt,
        std::nullopt, window.get());
    general->resize(1100, 300);
    general->show();
    EXPECT_TRUE(general->scrollToAnchor(u"language"_qs));
    EXPECT_FALSE(general->scrollToAnchor(u"no-such-group"_qs));
    // The scroll is animated: 280 ms on an ease-out cubic, ending at its target.
    QPropertyAnimation* scroll = general->anchorScroll();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->duration(), 280);
    EXPECT_EQ(scroll->easingCurve().type(), QEasingCurve::BezierSpline);
    EXPECT_NEAR(scroll->easingCurve().valueForProgress(0.5), QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5), 0.05);
    auto* bar = qobject_cast<QScrollBar*>(scroll->targetObject());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(testing::eventually([&] { return scroll->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(bar->value(), scroll->endValue().toInt());
    // The account ends before the client it was built on, as in the application.
    account.reset();
    app.reset();
}

TEST_F(SettingsScreenTest, TeamAndVerificationSectionsFollowTheLayoutAndTheAdministratorCheck)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    // Not a platform administrator: the review is not listed and its location shows the overview.
    ASSERT_TRUE(testing::eventually([&] { return container.read(isPlatformAdminProvider).hasValue(); }));
    auto window = testing::makeWindow(QSize(1100, 700));
    auto* refused = new SettingsScreen(context(container), SettingsSection::companyVerification, std::nullopt,
        std::nullopt, std::nullopt, window.get());
    EXPECT_EQ(refused->currentSection(), SettingsSection::overview);
    EXPECT_EQ(refused->findChild<QWidget*>(u"settingsSidebarItem-company-verification"_qs), nullptr);
    delete refused;

    auto* team = new SettingsScreen(context(container), SettingsSection::team, std::nullopt, std::nullopt, std::nullopt,
        window.get());
    team->resize(window->size());
    window->show();
    ASSERT_TRUE(testing::eventually([&] { return team->findChild<QWidget*>(u"teamManagementView"_qs) != nullptr; }));
    EXPECT_EQ(team->findChild<QWidget*>(u"teamManagementCompactView"_qs), nullptr);
    EXPECT_EQ(team->findChild<QWidget*>(u"settingsUnavailableSection"_qs), nullptr);
    ASSERT_TRUE(testing::eventually([&] { return team->findChild<QWidget*>(u"invitationsEmpty"_qs) != nullptr; }));
    team->resize(420, 700);
    ASSERT_TRUE(testing::eventually([&] { return team->findChild<QWidget*>(u"teamManagementCompactView"_qs) != nullptr; }));
    delete team;

    // Once the server lists the user, a screen already open on the review's location shows it.
    seed.exec(u"insert into public.platform_admins (user_id) values ($1)"_qs, Json::array({userId.toStdString()}));
    auto* review = new SettingsScreen(context(container), SettingsSection::companyVerification, std::nullopt,
        std::nullopt, std::nullopt, window.get());
    review->resize(window->size());
    review->show();
    container.invalidate(isPlatformAdminProvider);
    ASSERT_TRUE(testing::eventually([&] { return review->currentSection() == SettingsSection::companyVerification; }));
    EXPECT_NE(review->findChild<QWidget*>(u"settingsSidebarItem-company-verification"_qs), nullptr);
    ASSERT_TRUE(testing::eventually([&] { return review->findChild<QWidget*>(u"companyVerificationView"_qs) != nullptr; }));
}

TEST_F(SettingsScreenTest, Screenshots)
{
    seedCompanyData();
    runTask(client->from(u"customers"_qs).insert({{"name", "Danube Logistics"}}).execute());
    // The claim review lists the pending companies of earlier tests too, and when each came: at
    // the test's times, an hour apart in the order they came, not the run's.
    seed.exec(u"update public.companies c set created_at = $1::timestamptz + n.rank * interval '1 hour' from (select id, "
              "row_number() over (order by created_at, id) as rank from public.companies "
              "where verification_status = 'pending_vat_verification') n where n.id = c.id"_qs,
        Json::array({"2025-03-05T08:00:00Z"}));
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    const QList<Shot> shots = {
        {SettingsSection::overview, "overview", true}, {SettingsSection::company, "company", true},
        {SettingsSection::billing, "billing", true}, {SettingsSection::general, "general", true},
        {SettingsSection::audit, "audit", true}, {SettingsSection::team, "team", true},
        {SettingsSection::operations, "operations", true}, {SettingsSection::personal, "personal", true},
        {SettingsSection::invoicing, "invoicing", true}, {SettingsSection::invoicing, "invoicing", false},
        {SettingsSection::operations, "operations", false}, {SettingsSection::general, "general", false},
        {SettingsSection::companyVerification, "company-verification", true},
        {SettingsSection::overview, "overview", false}, {SettingsSection::billing, "billing", false},
        {SettingsSection::team, "team", false}, {SettingsSection::companyVerification, "company-verification", false},
    };
    seed.exec(u"insert into public.platform_admins (user_id) values ($1)"_qs, Json::array({userId.toStdString()}));
    ASSERT_TRUE(testing::eventually([&] {
        const auto& admin = container.read(isPlatformAdminProvider);
        return admin.hasValue() && admin.value();
    }));
    fixTheAuditTrail(testing::utc("2025-03-05T09:00:00Z"));
    picture(container, shots);
}

TEST_F(SettingsScreenTest, CompanySetUpCardPictures)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    ASSERT_TRUE(std::holds_alternative<CompanyProfileStateEmpty>(container.read(companyProfileControllerProvider).state()));
    auto window = testing::makeWindow(QSize(1100, 800));
    SettingsScreen* screen = showSection(container, SettingsSection::company, *window);
    // A number in the wrong form is refused on the spot and nothing is sent.
    // The label's "&" is shown as it is, not taken for a shortcut mark ("Validate _Save").
    EXPECT_EQ(testing::child<QPushButton>(screen, "vatSetupSave")->text(), u"Validate && Save"_qs);
    testing::child<QLineEdit>(screen, "vatSetupNumber")->setText(u"BG 175"_qs);
    testing::click(testing::child(screen, "vatSetupSave"));
    EXPECT_EQ(testing::child<QLabel>(screen, "vatSetupNumberError")->text(), u"Invalid VAT format (e.g. NL123456789B01)"_qs);
    EXPECT_FALSE(testing::child<VatSetupForm>(screen, "vatSetupForm")->isSaving());
    EXPECT_EQ(testing::child<QLabel>(screen, "companySetupCurrencyInfo")->text(),
        u"Your default currency will be automatically set based on your country."_qs);
    picture(container, {{SettingsSection::company, "company-setup", true}, {SettingsSection::company, "company-setup", false}});

    // A failed load: the error view with its title and "Retry", which loads again.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/company_profiles"}, {"code", "42501"}});
    CompanyProfileController& controller = container.read(companyProfileControllerProvider);
    runTask(controller.load());
    ASSERT_TRUE(std::holds_alternative<CompanyProfileStateError>(controller.state()));
    screen = showSection(container, SettingsSection::company, *window);
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QLabel*>(u"companyProfileErrorTitle"_qs) != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(screen, "companyProfileErrorTitle")->text(), u"Error loading company profile"_qs);
    EXPECT_EQ(testing::child<QPushButton>(screen, "companyProfileRetry")->text(), u"Retry"_qs);
    picture(container, {{SettingsSection::company, "company-error", true}});
    seed.clearFaults();
    testing::click(testing::child(screen, "companyProfileRetry"));
    ASSERT_TRUE(testing::eventually([&] { return std::holds_alternative<CompanyProfileStateEmpty>(controller.state()); }));
}

// The hub's cards stand two a row from 720 px of width on, and one a row below.
TEST_F(SettingsScreenTest, TheHubsCardsFollowItsWidth)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1300, 800));
    SettingsScreen* screen = showSection(container, SettingsSection::overview, *window);
    const auto columns = [&] {
        QSet<int> lefts;
        for (QWidget* card : screen->findChildren<QWidget*>())
            if (card->objectName().startsWith(u"settingsCard-"_qs) && card->isVisible())
                lefts.insert(card->mapTo(screen, QPoint(0, 0)).x());
        return lefts.size();
    };
    ASSERT_TRUE(testing::eventually([&] { return columns() == 2; }));
    screen->resize(900, 800);
    ASSERT_TRUE(testing::eventually([&] { return columns() == 1; })) << "the hub is narrower than 720 px";
    screen->resize(1300, 800);
    ASSERT_TRUE(testing::eventually([&] { return columns() == 2; }));
}

} // namespace
} // namespace quorvane
