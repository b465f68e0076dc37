// The settings screen against the real local backend: the sections a user may see, navigation
// from the sidebar, the hub and search, the anchors, the company and bank-account views with
// their live data, and pictures of every section in both themes and both languages.

#include "core/enums/RoutingEnums.h"
#include "core/ui/MessageHost.h"
#include "settings/ui/CurrencyPicker.h"
#include "settings/tests/SettingsScreenFixture.h"
#include "settings/ui/SettingsHub.h"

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

TEST_F(SettingsScreenTest, InvoicingRowsSaveThroughTheStatusAndCompanySettingsFollowLive)
{
    // Realtime carries the session's token, as the signed-in application's keeper gives it.
    RealtimeTokenKeeper keeper;
    keeper.start(*client);
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    const QString scope = storageScopeKey(companyId, userId);
    SettingsSaveStatusNotifier& status = container.read(settingsSaveStatusNotifierProvider);
    auto window = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* screen = showSection(container, SettingsSection::invoicing, *window);

    // A drop-down saves at once, shows the new value only after the store took it.
    auto* method = testing::child<QComboBox>(screen, "invoicePaymentMethodChoice");
    ASSERT_EQ(method->currentData().toString(), u"none"_qs);
    method->activated(method->findData(u"cash"_qs));
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::saved; }));
    EXPECT_EQ(preferences.values.value(u"invoice_payment_method."_qs + scope).toString(), u"cash"_qs);
    EXPECT_EQ(method->currentData().toString(), u"cash"_qs);

    // A refused write: the switch stays where it was and the header offers the retry.
    auto* words = testing::child<QCheckBox>(screen, "invoiceAmountInWordsSwitch");
    ASSERT_TRUE(words->isChecked());
    preferences.failWrites = true;
    testing::click(words);
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::error; }));
    EXPECT_TRUE(words->isChecked());
    EXPECT_EQ(status.state().message, u"Could not save invoice preference"_qs);
    preferences.failWrites = false;
    runTask(status.retry());
    EXPECT_FALSE(words->isChecked());
    EXPECT_EQ(preferences.values.value(u"invoice_show_amount_in_words."_qs + scope).toString(), u"false"_qs);

    // The owner's attachment-dates switch writes the company setting; a change made elsewhere shows.
    CompanySettingsFeed& feed = container.read(companySettingsFeedProvider);
    ASSERT_TRUE(testing::eventually([&] { return feed.isFollowing(); }, 10000));
    QCheckBox* dates = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        dates = screen->findChild<QCheckBox*>(u"attachmentDatesSwitch"_qs);
        return dates && dates->isEnabled();
    }));
    testing::click(dates);
    ASSERT_TRUE(testing::eventually([&] {
        return seed.value(u"select attachment_payment_terms_enabled::text from public.company_settings where company_id = $1"_qs,
                   Json::array({companyId.toStdString()})) == u"true"_qs;
    }));
    ASSERT_TRUE(testing::eventually([&] {
        dates = screen->findChild<QCheckBox*>(u"attachmentDatesSwitch"_qs);
        return dates && dates->isChecked();
    }));
    seed.exec(u"update public.company_settings set attachment_payment_terms_enabled = false, routing_provider = 'tomtom' "
              "where company_id = $1"_qs,
        Json::array({companyId.toStdString()}));
    ASSERT_TRUE(testing::eventually([&] {
        dates = screen->findChild<QCheckBox*>(u"attachmentDatesSwitch"_qs);
        return dates && !dates->isChecked();
    }, 10000));
    EXPECT_EQ(feed.values().routingProvider, RoutingProvider::tomtom);

    // A member sees the switch disabled with the owner note.
    auto memberClient = testing::newBackendClient();
    const QString member = signIn(*memberClient, u"member"_qs, u"Mila"_qs);
    ProviderContainer& memberAccount = openAccount(*memberClient, member);
    waitForData(memberAccount);
    auto memberWindow = testing::makeWindow(QSize(1100, 900));
    auto* memberScreen = new SettingsScreen(context(memberAccount), SettingsSection::invoicing, std::nullopt,
        std::nullopt, std::nullopt, memberWindow.get());
    memberWindow->show();
    ASSERT_TRUE(testing::eventually([&] { return memberScreen->findChild<QCheckBox*>(u"attachmentDatesSwitch"_qs) != nullptr; }));
    EXPECT_FALSE(memberScreen->findChild<QCheckBox*>(u"attachmentDatesSwitch"_qs)->isEnabled());
    EXPECT_TRUE(memberScreen->findChild<QLabel*>(u"attachmentDatesDescription"_qs)->text().endsWith(
        u"\nOnly the company owner can change this setting."_qs));
    // The account ends before the client it was built on, as in the application.
    account.reset();
    app.reset();
}

// A company whose settings row cannot be read shows the row's own load failure, never a switch;
// its Retry reads again.
TEST_F(SettingsScreenTest, AttachmentDatesRowShowsItsLoadFailureUntilTheSettingsCanBeRead)
{
    seed.exec(u"delete from public.company_settings where company_id = $1"_qs, Json::array({companyId.toStdString()}));
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    CompanySettingsFeed& feed = container.read(companySettingsFeedProvider);
    auto window = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* screen = showSection(container, SettingsSection::invoicing, *window);
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QLabel*>(u"attachmentDatesUnavailable"_qs) != nullptr; }));
    EXPECT_EQ(feed.attachmentPaymentTermsFailure(), std::optional<QString>(u"Company settings are unavailable."_qs));
    EXPECT_EQ(screen->findChild<QCheckBox*>(u"attachmentDatesSwitch"_qs), nullptr);
    EXPECT_EQ(screen->findChild<QLabel*>(u"attachmentDatesUnavailable"_qs)->text(),
        u"Could not load payment-date settings. Retry before changing dates."_qs);
    picture(container, {{SettingsSection::invoicing, "invoicing-payment-dates-unavailable", true}});

    seed.exec(u"insert into public.company_settings (company_id, attachment_payment_terms_enabled) values ($1, true)"_qs,
        Json::array({companyId.toStdString()}));
    testing::click(testing::child(screen, "attachmentDatesRetry"));
    QCheckBox* dates = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        dates = screen->findChild<QCheckBox*>(u"attachmentDatesSwitch"_qs);
        return dates && dates->isChecked();
    }));
    EXPECT_FALSE(feed.attachmentPaymentTermsFailure());
}

// The general section's traffic-ban alert chips: a chip moves once the server and the device hold
// the change; a change the server refuses leaves it and says so.
TEST_F(SettingsScreenTest, TrafficBanAlertChipsSaveThroughTheServer)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 900));
    auto* messages = new MessageHost(window.get());
    SettingsScreen* screen = showSection(container, SettingsSection::general, *window);
    QPushButton* germany = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        germany = screen->findChild<QPushButton*>(u"trafficBanAlert-DE"_qs);
        const TrafficBanAlertCountries& countries = container.read(trafficBanAlertCountriesProvider);
        return germany && countries.isLoaded() && countries.storageKey() != u"traffic_ban_alert_country_codes"_qs;
    }));
    EXPECT_EQ(germany->text(), u"Germany alerts"_qs);
    EXPECT_FALSE(germany->isChecked());
    const auto serverSet = [&] {
        return seed.value(u"select coalesce((select array_to_string(traffic_ban_countries, ',') from public.erp_push_preferences "
                          "where user_id = $1), '<none>')"_qs,
            Json::array({userId.toStdString()}));
    };
    testing::click(germany);
    ASSERT_TRUE(testing::eventually([&] { return germany->isChecked(); }));
    EXPECT_EQ(serverSet(), u"DE"_qs);
    EXPECT_EQ(preferences.values.value(u"traffic_ban_alert_country_codes:"_qs + userId + u':' + companyId).toString(),
        u"[\"DE\"]"_qs);

    seed.fault({{"kind", "error"}, {"method", "POST"}, {"path", "/rest/v1/rpc/set_erp_push_countries"}, {"status", 500},
        {"code", "XX000"}, {"message", "push down"}, {"times", 1}});
    auto* austria = testing::child<QPushButton>(screen, "trafficBanAlert-AT");
    testing::click(austria);
    ASSERT_TRUE(testing::eventually([&] {
        return messages->currentText() == u"Could not save notification preferences. Please try again."_qs;
    })) << messages->currentText().toStdString();
    EXPECT_FALSE(austria->isChecked());
    EXPECT_EQ(serverSet(), u"DE"_qs);

    // In Bulgarian the country follows the words.
    auto bgWindow = testing::makeWindow(QSize(1100, 900));
    AppStrings::setScope(bgWindow.get(), Language::bulgarian);
    SettingsScreen* bgScreen = showSection(container, SettingsSection::general, *bgWindow);
    ASSERT_TRUE(testing::eventually([&] { return bgScreen->findChild<QPushButton*>(u"trafficBanAlert-DE"_qs) != nullptr; }));
    EXPECT_EQ(bgScreen->findChild<QPushButton*>(u"trafficBanAlert-DE"_qs)->text(), u"Известия за Germany"_qs);
    EXPECT_TRUE(bgScreen->findChild<QPushButton*>(u"trafficBanAlert-DE"_qs)->isChecked());
    picture(container, {{SettingsSection::general, "general-traffic-ban-alerts", true}, {SettingsSection::general, "general-traffic-ban-alerts", false}});
    account.reset();
    app.reset();
}

// The interface language is a drop-down of native names described with the English one; a choice
// goes through the save status and stays shown as it was until the locale changed.
TEST_F(SettingsScreenTest, InterfaceLanguageRowSavesTheLocale)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* screen = showSection(container, SettingsSection::general, *window);
    auto* choice = testing::child<QComboBox>(screen, "interfaceLanguageChoice");
    EXPECT_EQ(choice->currentText(), u"English"_qs);
    EXPECT_EQ(choice->itemText(1), u"Български"_qs);
    QLabel* description = nullptr;
    for (QLabel* label : screen->findChildren<QLabel*>(u"settingsRowDescription"_qs))
        if (label->text() == u"English (English)"_qs)
            description = label;
    EXPECT_NE(description, nullptr);
    SettingsSaveStatusNotifier& status = container.read(settingsSaveStatusNotifierProvider);
    choice->activated(1);
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::saved; }));
    EXPECT_EQ(locale.localeName(), u"bg"_qs);
    EXPECT_EQ(preferences.values.value(u"app_locale"_qs).toString(), u"bg"_qs);
}

TEST_F(SettingsScreenTest, NumberRowsAndTheRemindersBlock)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    const QString scope = storageScopeKey(companyId, userId);
    SettingsSaveStatusNotifier& status = container.read(settingsSaveStatusNotifierProvider);
    auto window = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* screen = showSection(container, SettingsSection::invoicing, *window);

    auto* rate = testing::child<QLineEdit>(screen, "defaultTaxRateField");
    const auto typeAndEnter = [&](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        if (!text.isEmpty())
            QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    typeAndEnter(rate, u"20,5"_qs);
    ASSERT_TRUE(testing::eventually([&] { return preferences.values.value(u"invoice_default_tax_rate."_qs + scope).toString() == u"20.5"_qs; }));
    typeAndEnter(rate, u"100.01"_qs);
    EXPECT_EQ(testing::child<QLabel>(screen, "defaultTaxRateError")->text(), u"Please enter a valid number"_qs);
    EXPECT_EQ(preferences.values.value(u"invoice_default_tax_rate."_qs + scope).toString(), u"20.5"_qs);
    typeAndEnter(rate, QString());
    ASSERT_TRUE(testing::eventually([&] { return preferences.values.value(u"invoice_default_tax_rate."_qs + scope).toString().isEmpty(); }));
    // A refused write puts the stored value back.
    typeAndEnter(rate, u"9.5"_qs);
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::saved; }));
    preferences.failWrites = true;
    typeAndEnter(rate, u"7"_qs);
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::error; }));
    EXPECT_EQ(rate->text(), u"9.5"_qs);
    preferences.failWrites = false;

    // The last used number shows only while numbering is consecutive.
    auto* lastNumber = testing::child<QWidget>(screen, "lastUsedInvoiceNumber");
    EXPECT_FALSE(lastNumber->isVisible());
    runTask(container.read(invoiceNumberingModeControllerProvider).save(u"consecutive"_qs));
    EXPECT_TRUE(lastNumber->isVisible());
    typeAndEnter(testing::child<QLineEdit>(screen, "lastUsedInvoiceNumberField"), u"150"_qs);
    ASSERT_TRUE(testing::eventually([&] { return preferences.values.value(u"invoice_last_used_number."_qs + scope).toString() == u"150"_qs; }));

    // Without the scheduler and a Gmail sender reminders cannot be switched on, and the block says why.
    QCheckBox* reminders = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        reminders = screen->findChild<QCheckBox*>(u"remindersSwitch"_qs);
        return reminders != nullptr;
    }));
    EXPECT_FALSE(reminders->isEnabled());
    EXPECT_EQ(testing::child<QLabel>(screen, "remindersSenderNote")->text(), u"Connect Gmail before enabling reminders."_qs);
    EXPECT_EQ(screen->findChild<QLineEdit*>(u"reminderDays"_qs), nullptr);
}

TEST_F(SettingsScreenTest, OperationsRowsAndSupportDiagnostics)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* screen = showSection(container, SettingsSection::operations, *window);
    SettingsSaveStatusNotifier& status = container.read(settingsSaveStatusNotifierProvider);
    auto* gps = testing::child<QComboBox>(screen, "gpsMapModeChoice");
    gps->activated(gps->findData(u"satellite"_qs));
    ASSERT_TRUE(testing::eventually([&] { return gps->currentData().toString() == u"satellite"_qs; }));
    EXPECT_EQ(preferences.values.value(u"gps_default_map_mode_"_qs + userId).toString(), u"satellite"_qs);
    EXPECT_EQ(testing::child<QWidget>(screen, "gpsMapMode")->findChild<QLabel*>(u"settingsRowDescription"_qs)->text(),
        u"Use Satellite when opening GPS maps"_qs);
    auto* language = testing::child<QComboBox>(screen, "workOrderLanguageChoice");
    language->activated(language->findData(u"bg"_qs));
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::saved; }));
    EXPECT_EQ(preferences.values.value(u"work_order_language"_qs).toString(), u"bg"_qs);

    auto* general = new SettingsScreen(context(container), SettingsSection::general, std::nullopt, std::nullopt,
        std::nullopt, window.get());
    general->resize(window->size());
    general->show();
    QApplication::clipboard()->clear();
    testing::click(testing::child(general, "copySupportDiagnostics"));
    const Json copied = Json::parse(QApplication::clipboard()->text().toStdString());
    EXPECT_EQ(copied["events"], Json::array());
    EXPECT_TRUE(copied.contains("app") && copied.contains("release"));
}

TEST_F(SettingsScreenTest, RoutingProviderOwnerSavesOthersAreRefused)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(900, 400));
    auto* row = new RoutingProviderSetting(container, window.get());
    row->resize(900, 300);
    window->show();
    ASSERT_TRUE(testing::eventually([&] {
        return row->provider() == RoutingProvider::ptv && row->findChild<QWidget*>(u"company-routing-provider"_qs);
    }));
    QWidget* control = testing::child(row, "company-routing-provider");
    EXPECT_EQ(control->property("value").toString(), u"ptv"_qs);
    EXPECT_TRUE(control->isEnabled());
    EXPECT_TRUE(testing::child<QPushButton>(control, "routingProvider-ptv")->isChecked());
    EXPECT_EQ(testing::child<QPushButton>(control, "routingProvider-hybrid")->text(), u"Compare"_qs);

    // A tap on a segment stores its member name and the row follows the stored value.
    testing::click(testing::child(control, "routingProvider-tomtom"));
    ASSERT_TRUE(testing::eventually([&] {
        QWidget* shown = row->findChild<QWidget*>(u"company-routing-provider"_qs);
        return row->provider() == RoutingProvider::tomtom && shown && shown->isEnabled() &&
            shown->property("value").toString() == u"tomtom"_qs;
    }));
    EXPECT_EQ(seed.value(u"select routing_provider from public.company_settings where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"tomtom"_qs);
    runTask(row->saveProvider(RoutingProvider::hybrid));
    EXPECT_EQ(seed.value(u"select routing_provider from public.company_settings where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"hybrid"_qs);
    ASSERT_TRUE(testing::eventually([&] {
        QWidget* shown = row->findChild<QWidget*>(u"company-routing-provider"_qs);
        return shown && shown->property("value").toString() == u"hybrid"_qs;
    }));

    // The segments stand side by side from 440 wide, one above the other below it.
    const auto placed = [&](bool sideBySide) {
        QWidget* shown = row->findChild<QWidget*>(u"company-routing-provider"_qs);
        if (!shown || shown->property("sideBySide").toBool() != sideBySide)
            return false;
        int tops[3] = {};
        int i = 0;
        for (const char* name : {"routingProvider-ptv", "routingProvider-tomtom", "routingProvider-hybrid"}) {
            QWidget* segment = shown->findChild<QWidget*>(QString::fromLatin1(name));
            if (!segment)
                return false;
            tops[i++] = segment->geometry().top();
        }
        return sideBySide ? tops[0] == tops[1] && tops[1] == tops[2] : tops[0] < tops[1] && tops[1] < tops[2];
    };
    EXPECT_TRUE(testing::eventually([&] { return placed(true); }));
    row->resize(16 + 439 + 16, 400);
    EXPECT_TRUE(testing::eventually([&] { return placed(false); }));
    row->resize(16 + 440 + 16, 400);
    EXPECT_TRUE(testing::eventually([&] { return placed(true); }));

    // A member's row is disabled with the owner note; a save forced through it is refused by the
    // server, reported, and the stored provider stays shown.
    auto memberClient = testing::newBackendClient();
    const QString member = signIn(*memberClient, u"member"_qs, u"Mila"_qs);
    ProviderContainer& memberAccount = openAccount(*memberClient, member);
    waitForData(memberAccount);
    auto memberWindow = testing::makeWindow(QSize(600, 400));
    auto* messages = new MessageHost(memberWindow.get());
    auto* memberRow = new RoutingProviderSetting(memberAccount, memberWindow.get());
    memberRow->resize(600, 300);
    memberWindow->show();
    ASSERT_TRUE(testing::eventually([&] {
        QWidget* shown = memberRow->findChild<QWidget*>(u"company-routing-provider"_qs);
        return shown && shown->property("value").toString() == u"hybrid"_qs &&
            memberRow->findChild<QWidget*>(u"routingOwnerOnly"_qs);
    }));
    EXPECT_FALSE(testing::child(memberRow, "company-routing-provider")->isEnabled());
    runTask(memberRow->saveProvider(RoutingProvider::ptv));
    EXPECT_EQ(messages->currentText(), u"Could not save the routing provider. Your previous selection is retained."_qs);
    EXPECT_EQ(memberRow->provider(), RoutingProvider::hybrid);
    ASSERT_TRUE(testing::eventually([&] {
        QWidget* shown = memberRow->findChild<QWidget*>(u"company-routing-provider"_qs);
        return shown && shown->property("value").toString() == u"hybrid"_qs && !shown->isEnabled() &&
            !memberRow->findChild<QWidget*>(u"routingSaving"_qs);
    }));
    EXPECT_EQ(seed.value(u"select routing_provider from public.company_settings where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"hybrid"_qs);

    // An admin sees the owner-only note, and the server refuses the change anyway.
    auto adminClient = testing::newBackendClient();
    signIn(*adminClient, u"admin"_qs, u"Admin"_qs);
    Json arguments = {{"p_company_id", companyId.toStdString()}, {"p_provider", "hybrid"}};
    EXPECT_THROW(runTask(adminClient->rpc(u"set_company_routing_provider"_qs, arguments).execute()), BackendException);
    EXPECT_THROW(runTask(adminClient->rpc(u"set_company_attachment_payment_terms_enabled"_qs,
                     {{"p_company_id", companyId.toStdString()}, {"p_enabled", true}})
                         .execute()),
        BackendException);
    runTask(client->rpc(u"set_company_attachment_payment_terms_enabled"_qs,
        {{"p_company_id", companyId.toStdString()}, {"p_enabled", true}}).execute());
    EXPECT_EQ(seed.value(u"select attachment_payment_terms_enabled::text from public.company_settings where company_id = $1"_qs,
                  Json::array({companyId.toStdString()})),
        u"true"_qs);
}

TEST_F(SettingsScreenTest, PersonalProfileSavesAndWarnsBeforeLeavingUnsavedEdits)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 700));
    auto* screen = new SettingsScreen(context(container), SettingsSection::personal, std::nullopt, std::nullopt,
        std::nullopt, window.get());
    screen->resize(window->size());
    window->show();
    auto* name = testing::child<QLineEdit>(screen, "profileName");
    ASSERT_TRUE(testing::eventually([&] { return name->text() == u"Olga Petrova"_qs; }));
    name->setText(u"  Olga P. Petrova "_qs);
    EXPECT_TRUE(screen->hasUnsavedChanges());
    // Leaving asks first; dismissing the question keeps the page.
    screen->navigateTo(SettingsSection::billing, false);
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"confirmSheetCancel"_qs) != nullptr; }));
    testing::click(window->findChild<QWidget*>(u"confirmSheetCancel"_qs));
    QTest::qWait(0);
    EXPECT_TRUE(navigations.isEmpty());

    testing::click(testing::child(screen, "profileSave"));
    ASSERT_TRUE(testing::eventually([&] {
        return seed.value(u"select name from public.profiles where id = $1"_qs, Json::array({userId.toStdString()})) ==
            u"Olga P. Petrova"_qs;
    }));
    ASSERT_TRUE(testing::eventually([&] { return !screen->hasUnsavedChanges(); }));
    screen->navigateTo(SettingsSection::billing, false);
    EXPECT_EQ(navigations.last(), std::make_pair(u"/settings/billing"_qs, false));

    name->setText(QString());
    testing::click(testing::child(screen, "profileSave"));
    EXPECT_EQ(testing::child<QLabel>(screen, "profileNameError")->text(), u"Please enter your name"_qs);
}

TEST_F(SettingsScreenTest, Screenshots)
{
    seedCompanyData();
    runTask(client->from(u"customers"_qs).insert({{"name", "Danube Logistics"}}).execute());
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
    testing::child<QLineEdit>(screen, "vatSetupNumber")->setText(u"BG 175"_qs);
    testing::click(testing::child(screen, "vatSetupSave"));
    EXPECT_EQ(testing::child<QLabel>(screen, "vatSetupNumberError")->text(), u"Invalid VAT format (e.g. NL123456789B01)"_qs);
    EXPECT_FALSE(testing::child<VatSetupForm>(screen, "vatSetupForm")->isSaving());
    picture(container, {{SettingsSection::company, "company-setup", true}, {SettingsSection::company, "company-setup", false}});
}

// The owner's bank accounts through the dialog: an edit keeps the account (codes keep A to Z and 0
// to 9 only, an emptied code is absent, the card then says "Not provided"), an add needs a bank
// name, a failed save says why, a delete asks first; pictures of the dialog in each theme and language.
TEST_F(SettingsScreenTest, BankAccountsAreEditedAddedAndDeletedThroughTheDialog)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 800));
    auto* messages = new MessageHost(window.get());
    SettingsScreen* screen = showSection(container, SettingsSection::billing, *window);
    const auto dialog = [&] { return window->findChild<QDialog*>(u"bankAccountDialog"_qs); };
    const auto message = [&] { return messages->currentText(); };
    const auto stored = [&] { return runTask(BankAccountRepository(*client, encryption.fields).getBankAccounts()); };
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QWidget*>(u"editBankAccount"_qs) != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(screen, "bankAccountSwift")->text(), u"FINVBGSF"_qs);

    dialogPictures(*window, "editBankAccount", "bankAccountDialog", u"settings-bank-account-dialog"_qs);
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QWidget*>(u"editBankAccount"_qs) != nullptr; }));

    testing::click(screen->findChild<QWidget*>(u"editBankAccount"_qs));
    ASSERT_TRUE(testing::eventually([&] { return dialog() != nullptr; }));
    EXPECT_EQ(testing::child<QComboBox>(dialog(), "currencyField")->currentText(), u"EUR - Euro"_qs);
    auto* swift = testing::child<QLineEdit>(dialog(), "swiftField");
    swift->clear();
    QTest::keyClicks(swift, u"unCR bgsf"_qs);
    EXPECT_EQ(swift->text(), u"CR"_qs) << "lower-case letters and blanks are dropped";
    swift->clear();
    auto* currency = testing::child<QComboBox>(dialog(), "currencyField");
    currency->setCurrentIndex(currency->findText(u"USD - US Dollar"_qs));
    testing::click(testing::child(dialog(), "bankAccountSave"));
    ASSERT_TRUE(testing::eventually([&] { return message() == u"Bank account updated successfully"_qs; })) << message().toStdString();
    QList<BankAccount> accounts = stored();
    ASSERT_EQ(accounts.size(), 1);
    EXPECT_FALSE(accounts[0].swiftCode.has_value());
    EXPECT_EQ(accounts[0].currency, u"USD"_qs);
    EXPECT_EQ(accounts[0].iban, u"BG80BNBG96611020345678"_qs);
    ASSERT_TRUE(testing::eventually([&] {
        auto* code = screen->findChild<QLabel*>(u"bankAccountSwift"_qs);
        return code && code->text() == u"Not provided"_qs;
    }));

    // Adding needs a bank name; without a currency none is stored.
    testing::click(testing::child(screen, "addBankAccount"));
    ASSERT_TRUE(testing::eventually([&] { return dialog() != nullptr; }));
    testing::click(testing::child(dialog(), "bankAccountSave"));
    EXPECT_TRUE(testing::child(dialog(), "bankNameError")->isVisible());
    EXPECT_TRUE(dialog()->isVisible());
    testing::child<QLineEdit>(dialog(), "bankNameField")->setText(u"Postbank"_qs);
    testing::click(testing::child(dialog(), "bankAccountSave"));
    ASSERT_TRUE(testing::eventually([&] { return message() == u"Bank account added successfully"_qs; })) << message().toStdString();
    accounts = stored();
    ASSERT_EQ(accounts.size(), 2);
    const auto added = std::find_if(accounts.begin(), accounts.end(), [](const BankAccount& a) { return a.bankName == u"Postbank"_qs; });
    ASSERT_NE(added, accounts.end());
    EXPECT_FALSE(added->currency || added->iban || added->swiftCode);

    // A refused save says why.
    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/bank_accounts"}, {"status", 500},
        {"code", "XX000"}, {"message", "accounts down"}, {"times", 1}});
    ASSERT_TRUE(testing::eventually([&] { return screen->findChildren<QWidget*>(u"editBankAccount"_qs).size() == 2; }));
    testing::click(screen->findChildren<QWidget*>(u"editBankAccount"_qs).first());
    ASSERT_TRUE(testing::eventually([&] { return dialog() != nullptr; }));
    testing::click(testing::child(dialog(), "bankAccountSave"));
    ASSERT_TRUE(testing::eventually([&] { return message().startsWith(u"Error: "_qs) && message().endsWith(u"Failed to update bank account: accounts down"_qs); })) << message().toStdString();
    seed.clearFaults();

    // Deleting asks first.
    ASSERT_TRUE(testing::eventually([&] { return testing::child(screen, "bankAccountsRetry") != nullptr; }));
    testing::click(testing::child(screen, "bankAccountsRetry"));
    ASSERT_TRUE(testing::eventually([&] { return screen->findChildren<QWidget*>(u"deleteBankAccount"_qs).size() == 2; }));
    testing::click(screen->findChildren<QWidget*>(u"deleteBankAccount"_qs).first());
    ASSERT_TRUE(testing::eventually([&] { return window->findChild<QWidget*>(u"confirmSheetConfirm"_qs) != nullptr; }));
    testing::click(window->findChild<QWidget*>(u"confirmSheetConfirm"_qs));
    ASSERT_TRUE(testing::eventually([&] { return message() == u"Bank account deleted successfully"_qs; })) << message().toStdString();
    EXPECT_EQ(stored().size(), 1u);
}

// The owner edits the company details in their dialog (a name is required; the country list shows
// the stored code), the default currency in its row and the company e-mail (a refused save says
// so); a member sees none of these controls.
TEST_F(SettingsScreenTest, CompanyDetailsDialogAndDefaultCurrency)
{
    seedCompanyData();
    seed.exec(u"update public.profiles set default_currency = 'BGN' where id = $1"_qs, Json::array({userId.toStdString()}));
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 900));
    auto* messages = new MessageHost(window.get());
    SettingsScreen* screen = showSection(container, SettingsSection::company, *window);
    const auto dialog = [&] { return window->findChild<QDialog*>(u"companyDetailsDialog"_qs); };
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QWidget*>(u"editCompanyDetails"_qs) != nullptr; }));

    dialogPictures(*window, "editCompanyDetails", "companyDetailsDialog", u"settings-company-details-dialog"_qs);

    testing::click(screen->findChild<QWidget*>(u"editCompanyDetails"_qs));
    ASSERT_TRUE(testing::eventually([&] { return dialog() != nullptr; }));
    EXPECT_EQ(testing::child<QComboBox>(dialog(), "companyCountryField")->currentText(), u"Bulgaria"_qs);
    for (const char* field : {"companyNameField", "companyAddressField", "companyCityField", "companyPostalCodeField",
             "companyPhoneField", "companyWebsiteField"})
        EXPECT_EQ(testing::child<QLineEdit>(dialog(), field)->actions().size(), 1) << field << " has its icon";
    EXPECT_TRUE(testing::child(dialog(), "companyCountryIcon")->isVisible());
    testing::child<QLineEdit>(dialog(), "companyNameField")->setText(u"   "_qs);
    testing::click(testing::child(dialog(), "companyDetailsSave"));
    EXPECT_TRUE(testing::child(dialog(), "companyNameError")->isVisible());
    testing::child<QLineEdit>(dialog(), "companyNameField")->setText(u"  Balkan Freight Ltd  "_qs);
    testing::child<QLineEdit>(dialog(), "companyCityField")->setText(u"Plovdiv"_qs);
    auto* country = testing::child<QComboBox>(dialog(), "companyCountryField");
    country->setCurrentIndex(country->findData(u"RO"_qs));
    emit country->activated(country->currentIndex());
    testing::click(testing::child(dialog(), "companyDetailsSave"));
    ASSERT_TRUE(testing::eventually([&] { return messages->currentText() == u"Company details updated successfully"_qs; }))
        << messages->currentText().toStdString();
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(seed.value(u"select company_name || '|' || city || '|' || country_code from public.company_profiles where id = $1"_qs,
                  Json::array({userId.toStdString()})),
        u"Balkan Freight Ltd|Plovdiv|RO"_qs);
    EXPECT_EQ(seed.value(u"select name from public.companies where id = $1"_qs, Json::array({companyId.toStdString()})),
        u"Balkan Freight Ltd"_qs);

    // The default currency: a code the list does not hold shows EUR and stays stored as it is until a
    // choice, which is stored at once.
    CurrencyPicker* picker = nullptr;
    ASSERT_TRUE(testing::eventually([&] { return (picker = screen->findChild<CurrencyPicker*>(u"defaultCurrencyField"_qs)) != nullptr; }));
    EXPECT_EQ(picker->currentText(), u"EUR - Euro"_qs);
    EXPECT_EQ(seed.value(u"select default_currency from public.profiles where id = $1"_qs, Json::array({userId.toStdString()})),
        u"BGN"_qs);
    EXPECT_TRUE(picker->isEnabled());
    picker->setCurrentIndex(picker->findText(u"RON - Romanian Leu"_qs));
    emit picker->activated(picker->currentIndex());
    ASSERT_TRUE(testing::eventually([&] { return messages->currentText() == u"Default currency updated successfully"_qs; }))
        << messages->currentText().toStdString();
    EXPECT_EQ(seed.value(u"select default_currency from public.profiles where id = $1"_qs, Json::array({userId.toStdString()})),
        u"RON"_qs);

    // A member: no edit button, the currency shown but not changeable.
    ProviderContainer& memberContainer = openMemberAccount();
    auto memberWindow = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* memberScreen = showSection(memberContainer, SettingsSection::company, *memberWindow);
    ASSERT_TRUE(testing::eventually([&] { return memberScreen->findChild<CurrencyPicker*>(u"defaultCurrencyField"_qs) != nullptr; }));
    EXPECT_FALSE(memberScreen->findChild<CurrencyPicker*>(u"defaultCurrencyField"_qs)->isEnabled());
    EXPECT_EQ(memberScreen->findChild<QWidget*>(u"editCompanyDetails"_qs), nullptr);
    for (const char* name : {"companyMolField", "companyEmailField"}) {
        auto* field = testing::child<QLineEdit>(memberScreen, name);
        EXPECT_FALSE(field->isEnabled()) << name;
        EXPECT_TRUE(field->placeholderText().isEmpty()) << name;
    }
    EXPECT_FALSE(testing::child(memberScreen, "companyMolFieldClear")->isEnabled());
}

// The MOL and the company e-mail save themselves 2 s after the last key, with the pending mark
// meanwhile; typing back to the stored text saves nothing; text typed while a save runs follows it;
// a refused save says so and keeps the text pending.
TEST_F(SettingsScreenTest, CompanyMolAndEmailSaveTwoSecondsAfterTheTypingStops)
{
    using namespace std::chrono_literals;
    seedCompanyData();
    testing::ManualClock clock{Instant::nowUtc()};
    containerClock = &clock;
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 900));
    auto* messages = new MessageHost(window.get(), clock);
    const auto dismissMessages = [&] {
        while (!messages->currentText().isEmpty())
            messages->dismissCurrent();
    };
    SettingsScreen* screen = showSection(container, SettingsSection::company, *window);
    const auto shown = [&](const char* name) {
        auto* widget = screen->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    };
    const auto stored = [&](const char* column) {
        return seed.value(u"select coalesce(%1, '<none>') from public.company_profiles where id = $1"_qs.arg(QLatin1String(column)),
            Json::array({userId.toStdString()}));
    };
    ASSERT_TRUE(testing::eventually([&] { return shown("companyMolField"); }));
    auto* mol = testing::child<QLineEdit>(screen, "companyMolField");
    EXPECT_EQ(mol->text(), u"Maria Ivanova"_qs);
    EXPECT_EQ(mol->placeholderText(), u"Enter MOL name"_qs);
    EXPECT_TRUE(shown("companyMolFieldClear"));
    EXPECT_FALSE(shown("companyMolFieldPending"));
    EXPECT_FALSE(shown("companyEmailFieldClear")) << "nothing to clear in an empty field";

    // Typed and typed back within the pause: no save, no mark.
    mol->setFocus();
    mol->end(false);
    QTest::keyClicks(mol, u"x"_qs);
    EXPECT_TRUE(shown("companyMolFieldPending"));
    EXPECT_FALSE(shown("companyMolFieldClear"));
    clock.advance(1500ms);
    QTest::keyClick(mol, Qt::Key_Backspace);
    EXPECT_FALSE(shown("companyMolFieldPending"));
    EXPECT_TRUE(shown("companyMolFieldClear"));
    clock.advance(3s);
    EXPECT_FALSE(shown("companyMolFieldSaving"));

    // Each key restarts the pause; the save starts 2 s after the last one.
    QTest::keyClicks(mol, u" Petrova"_qs);
    clock.advance(1900ms);
    QTest::keyClicks(mol, u"-Koleva"_qs);
    clock.advance(1999ms);
    EXPECT_FALSE(shown("companyMolFieldSaving"));
    EXPECT_TRUE(shown("companyMolFieldPending"));
    clock.advance(1ms);
    EXPECT_TRUE(shown("companyMolFieldSaving"));
    EXPECT_FALSE(shown("companyMolFieldPending"));
    // Typed while that save runs: saved in turn once it ends and a new pause has passed.
    QTest::keyClicks(mol, u" "_qs);
    clock.advance(2s);
    ASSERT_TRUE(testing::eventually([&] { return messages->currentText() == u"MOL saved"_qs; })) << messages->currentText().toStdString();
    // A short confirmation: one second on the screen.
    clock.advance(999ms);
    EXPECT_EQ(messages->currentText(), u"MOL saved"_qs);
    clock.advance(1ms);
    EXPECT_TRUE(messages->currentText().isEmpty());
    EXPECT_EQ(stored("mol_name"), u"Maria Ivanova Petrova-Koleva"_qs);
    ASSERT_TRUE(testing::eventually([&] { return shown("companyMolFieldPending") && !shown("companyMolFieldSaving"); }));
    EXPECT_EQ(mol, screen->findChild<QLineEdit*>(u"companyMolField"_qs)) << "the field outlives the view's rebuild";
    EXPECT_EQ(mol->text(), u"Maria Ivanova Petrova-Koleva "_qs);
    clock.advance(2s);
    ASSERT_TRUE(testing::eventually([&] { return stored("mol_name") == u"Maria Ivanova Petrova-Koleva "_qs; }))
        << "kept as typed, blanks included";
    ASSERT_TRUE(testing::eventually([&] { return shown("companyMolFieldClear"); }));
    dismissMessages();

    // The clear button empties the field and saves the empty name after the pause.
    testing::click(testing::child(screen, "companyMolFieldClear"));
    EXPECT_TRUE(mol->text().isEmpty());
    EXPECT_TRUE(shown("companyMolFieldPending"));
    clock.advance(2s);
    ASSERT_TRUE(testing::eventually([&] { return stored("mol_name") == QString(); }));
    ASSERT_TRUE(testing::eventually([&] { return !shown("companyMolFieldSaving") && !shown("companyMolFieldPending"); }));
    dismissMessages();

    // A refused e-mail: the message, the text and its mark stay, with no retry of its own; the next
    // edit saves again.
    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/company_profiles"}, {"status", 500},
        {"code", "XX000"}, {"message", "profiles down"}, {"times", 1}});
    auto* email = testing::child<QLineEdit>(screen, "companyEmailField");
    email->setFocus();
    QTest::keyClicks(email, u"office@balkan-freight.example"_qs);
    clock.advance(2s);
    ASSERT_TRUE(testing::eventually([&] { return messages->currentText().startsWith(u"Error saving email: "_qs); }))
        << messages->currentText().toStdString();
    EXPECT_TRUE(messages->currentText().endsWith(u"profiles down"_qs)) << messages->currentText().toStdString();
    // The failure's rebuild shows the kept field again on the next turns.
    ASSERT_TRUE(testing::eventually([&] { return shown("companyEmailFieldPending") && !shown("companyEmailFieldSaving"); }));
    EXPECT_EQ(email->text(), u"office@balkan-freight.example"_qs);
    clock.advance(10s);
    EXPECT_FALSE(shown("companyEmailFieldSaving"));
    EXPECT_EQ(stored("email"), u"<none>"_qs);
    QTest::keyClicks(email, u" "_qs);
    QTest::keyClick(email, Qt::Key_Backspace);
    clock.advance(2s);
    ASSERT_TRUE(testing::eventually([&] { return stored("email") == u"office@balkan-freight.example"_qs; }));
    ASSERT_TRUE(testing::eventually([&] { return !shown("companyEmailFieldPending") && shown("companyEmailFieldClear"); }));
}

} // namespace
} // namespace quorvane
