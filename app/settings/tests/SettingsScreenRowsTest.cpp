// The settings screen's rows against the real local backend: the invoicing rows saved through the
// save status with the company settings followed live, the attachment-dates row while the settings
// cannot be read, the traffic-ban alert chips, the interface language, the number rows and the
// reminders block, the operations rows and the support diagnostics. The company routing provider
// and the personal profile are in SettingsScreenRoutingAndProfileTest.cpp.

#include "core/runtime/Json.h"
#include "core/shell/ReleaseVersion.h"
#include "core/tests/ui/StillPicture.h"
#include "core/ui/MessageHost.h"
#include "domain/catalogue/RoutingEnums.h"
#include "core/shell/AppModules.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceService.h"
#include "settings/SettingsModule.h"
#include "settings/prefs/PreferenceProviders.h"
#include "settings/tests/SettingsScreenFixture.h"
#include "settings/ui/TwoLineMenuItemDelegate.h"
#include "testing/TestSupport.h"
#include "testing/ExpectedWarnings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QPainter>

namespace quorvane {
namespace {

using testing::SettingsScreenTest;
using testing::runTask;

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
    // Nothing stored: the default quantity type reads as no unit, not as an empty choice.
    auto* quantity = testing::child<QComboBox>(screen, "invoiceQuantityTypeChoice");
    EXPECT_EQ(quantity->currentData().toString(), u"none"_qs);
    EXPECT_EQ(quantity->currentText(), u"No unit"_qs);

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
// Lines made from work orders read the account's stored line settings, waiting for them to load.
TEST_F(SettingsScreenTest, WorkOrderLineSettingsReachTheInvoiceEditorOnceLoaded)
{
    AppModules modules;
    registerSettingsModule(modules);
    for (const ProviderOverride& o : modules.appOverrides())
        appOverrides.push_back(o);
    const QString scope = storageScopeKey(companyId, userId);
    preferences.values.insert(u"invoice_show_truck_number_in_description."_qs + scope, u"false"_qs);
    preferences.values.insert(u"invoice_include_work_order_load_comment."_qs + scope, u"true"_qs);
    preferences.values.insert(u"invoice_default_quantity_type."_qs + scope, u"tonnes"_qs);
    preferences.values.insert(u"invoice_language."_qs + scope, u"bg"_qs);
    ProviderContainer& container = openAccount(*client, userId);
    const InvoiceServicePreferences& read = container.read(invoiceServicePreferencesProvider);
    const WorkOrderLineOptions options = runTask(read.workOrderLineOptions());
    EXPECT_EQ(options, (WorkOrderLineOptions{.includeLoadComment = true, .includeTruck = false, .includeNumber = true,
                           .documentLanguage = u"bg"_qs, .quantityType = InvoiceQuantityType::tonnes}));
}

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
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Traffic notification preference save failed"));
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 900));
    auto* messages = new MessageHost(window.get(), testing::systemClock());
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
    // The country in Bulgarian too.
    EXPECT_EQ(bgScreen->findChild<QPushButton*>(u"trafficBanAlert-DE"_qs)->text(), u"Известия за Германия"_qs);
    EXPECT_EQ(bgScreen->findChild<QPushButton*>(u"trafficBanAlert-GB"_qs)->text(), u"Известия за Обединеното кралство"_qs);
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
    // The build's one version, as the navigation shows it.
    EXPECT_EQ(testing::child<QLabel>(screen, "settingsVersion")->text(), u"Version "_qs + currentAppVersion());
    EXPECT_EQ(choice->itemText(1), u"Български"_qs);
    QLabel* description = nullptr;
    for (QLabel* label : screen->findChildren<QLabel*>(u"settingsRowDescription"_qs))
        if (label->text() == u"English (English)"_qs)
            description = label;
    EXPECT_NE(description, nullptr);
    // The English name is the open list's second line, not a tooltip.
    ASSERT_NE(qobject_cast<TwoLineMenuItemDelegate*>(choice->itemDelegate()), nullptr);
    EXPECT_EQ(choice->itemData(1, TwoLineMenuItemDelegate::detailRole).toString(), u"Bulgarian"_qs);
    SettingsSaveStatusNotifier& status = container.read(settingsSaveStatusNotifierProvider);
    choice->activated(1);
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::saved; }));
    EXPECT_EQ(locale.localeName(), u"bg"_qs);
    EXPECT_EQ(preferences.values.value(u"app_locale"_qs).toString(), u"bg"_qs);
}

// A theme chosen on the general page shows at once, as the application applies it: the theme row's
// description and segment, and the sidebar in the new theme's colours. Light on a light desktop
// changes no palette and is shown all the same; a choice that cannot be stored is not shown.
TEST_F(SettingsScreenTest, TheThemeRowAndTheSidebarFollowTheChosenTheme)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 900));
    // As the application root does, on a light desktop.
    QObject::connect(&themeMode, &ThemeModeController::modeChanged, window.get(), [&window](ThemeMode mode) {
        const AppTheme theme = mode == ThemeMode::dark ? buildDarkTheme() : buildLightTheme();
        applyApplicationTheme(theme);
        applyTheme(theme, window.get());
    });
    SettingsScreen* screen = showSection(container, SettingsSection::general, *window);
    const auto description = [screen] {
        const QWidget* display = screen->findChild<QWidget*>(u"anchor-display"_qs);
        const QLabel* label = display ? display->findChild<QLabel*>(u"settingsRowDescription"_qs) : nullptr;
        return label ? label->text() : QString();
    };
    EXPECT_EQ(description(), u"Follows your device appearance setting"_qs);
    // A choice that cannot be stored leaves the mode in force shown, with the failure in the header.
    SettingsSaveStatusNotifier& status = container.read(settingsSaveStatusNotifierProvider);
    preferences.failWrites = true;
    testing::click(testing::child(screen, "themeDark"));
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::error; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(themeMode.mode(), ThemeMode::system);
    EXPECT_TRUE(testing::child<QPushButton>(screen, "themeSystem")->isChecked());
    EXPECT_FALSE(testing::child<QPushButton>(screen, "themeDark")->isChecked());
    EXPECT_EQ(description(), u"Follows your device appearance setting"_qs);
    preferences.failWrites = false;
    const struct {
        const char* segment;
        ThemeMode mode;
        const char* description;
        const char* bulgarian;
    } choices[] = {
        {"themeLight", ThemeMode::light, "Currently using light theme", "В момента използвате светла тема"},
        {"themeDark", ThemeMode::dark, "Currently using dark theme", "В момента използвате тъмна тема"},
        {"themeSystem", ThemeMode::system, "Follows your device appearance setting", "Следва настройката за изглед на устройството"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.segment);
        testing::click(testing::child(screen, choice.segment));
        ASSERT_TRUE(testing::eventually([&] { return description() == QString::fromUtf8(choice.description); }))
            << description().toStdString();
        EXPECT_EQ(themeMode.mode(), choice.mode);
        EXPECT_TRUE(testing::child<QPushButton>(screen, choice.segment)->isChecked());
        const AppTheme theme = choice.mode == ThemeMode::dark ? buildDarkTheme() : buildLightTheme();
        EXPECT_TRUE(testing::child(screen, "settingsSidebarItem-personal")->styleSheet().contains(cssColor(theme.scheme.onSurfaceVariant)));
        EXPECT_TRUE(testing::child(screen, "settingsSidebarItem-general")->styleSheet().contains(cssColor(theme.scheme.primary)));
        // The page as switched to, in both languages.
        for (Language language : {Language::english, Language::bulgarian}) {
            AppStrings::setScope(window.get(), language);
            QCoreApplication::processEvents();
            EXPECT_EQ(description(), QString::fromUtf8(language == Language::english ? choice.description : choice.bulgarian));
            EXPECT_TRUE(testing::untilStill(window.get()));
            const QString file = u"settings-theme-chosen-%1-%2.png"_qs.arg(
                QString::fromLatin1(choice.segment), language == Language::english ? u"en"_qs : u"bg"_qs);
            EXPECT_TRUE(window->grab().save(QDir(testing::screenshotDir()).filePath(file)));
        }
        AppStrings::setScope(window.get(), Language::english);
        QCoreApplication::processEvents();
    }
    applyApplicationTheme(buildLightTheme());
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
    // In a dark Bulgarian window the rows' errors take the dark theme's colour: they are made below
    // their row, never before they join the window.
    {
        auto dark = testing::makeWindow(QSize(1100, 900), Language::bulgarian);
        applyTheme(buildDarkTheme(), dark.get());
        SettingsScreen* darkScreen = showSection(container, SettingsSection::invoicing, *dark);
        EXPECT_EQ(testing::child<QLabel>(darkScreen, "defaultTaxRateError")->styleSheet(),
            u"color: %1;"_qs.arg(cssColor(buildDarkTheme().scheme.error)));
    }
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

// Reminders switched on from a Bulgarian interface go out in Bulgarian; changing the days later
// from an English one keeps that language. The Bulgarian block fits the section at the least width;
// the section shown again shows the stored days.
TEST_F(SettingsScreenTest, RemindersSwitchedOnKeepTheInterfaceLanguageOfThatMoment)
{
    seed.exec(u"insert into public.worker_heartbeats (name, last_seen) values ('invoice_reminders', now()) "
              "on conflict (name) do update set last_seen = now()"_qs);
    seed.exec(u"insert into public.gmail_connections (user_id, company_id, email, access_token, refresh_token, expires_at) "
              "values ($1, $2, 'reminders@example.com', 'envelope:a', 'envelope:r', '2099-01-01T00:00:00Z')"_qs,
        Json::array({userId.toStdString(), companyId.toStdString()}));
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    const auto stored = [&] {
        return seed.rows(u"select enabled, overdue_days, language from public.invoice_reminder_settings where company_id = $1"_qs,
            Json::array({companyId.toStdString()}));
    };

    auto bgWindow = testing::makeWindow(QSize(1100, 900));
    AppStrings::setScope(bgWindow.get(), Language::bulgarian);
    SettingsScreen* bgScreen = showSection(container, SettingsSection::invoicing, *bgWindow);
    EXPECT_EQ(testing::child<QComboBox>(bgScreen, "invoiceQuantityTypeChoice")->currentText(), u"Без мерна единица"_qs);
    QCheckBox* reminders = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        reminders = bgScreen->findChild<QCheckBox*>(u"remindersSwitch"_qs);
        return reminders != nullptr && reminders->isEnabled();
    }));
    reminders->click();
    ASSERT_TRUE(testing::eventually([&] {
        const Json rows = stored();
        return rows.size() == 1 && rows[0]["enabled"] == "t";
    })) << stored().dump();
    EXPECT_EQ(stored()[0]["language"], "bg");
    // The attachments' long Bulgarian words wrap in the section as the window's least width leaves
    // it (1024 px less both navigations), and a click on them ticks the box.
    QCheckBox* attachments = nullptr;
    QLabel* words = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        attachments = bgScreen->findChild<QCheckBox*>(u"remindersAttachments"_qs);
        words = attachments ? attachments->parentWidget()->findChild<QLabel*>(u"remindersAttachmentsText"_qs) : nullptr;
        // Laid out: the words beside the box.
        return words && attachments->isEnabled() && words->x() > attachments->geometry().right();
    }));
    EXPECT_LE(testing::child<QWidget>(bgScreen, "invoicingSection")->minimumSizeHint().width(), 500);
    QTest::mouseClick(words, Qt::LeftButton);
    ASSERT_TRUE(testing::eventually([&] {
        return seed.value(u"select include_attachments::text from public.invoice_reminder_settings where company_id = $1"_qs,
                   Json::array({companyId.toStdString()})) == u"true"_qs;
    }));
    // The next window opens at once, perhaps from the settings read before that save answered:
    // its save still goes from the revision that save left.
    bgWindow.reset();

    auto window = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* screen = showSection(container, SettingsSection::invoicing, *window);
    QLineEdit* days = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        days = screen->findChild<QLineEdit*>(u"reminderDays"_qs);
        return days != nullptr && days->isEnabled();
    }));
    days->selectAll();
    QTest::keyClicks(days, u"9"_qs);
    QTest::keyClick(days, Qt::Key_Return);
    ASSERT_TRUE(testing::eventually([&] { return stored()[0]["overdue_days"] == "9"; })) << stored().dump();
    EXPECT_EQ(stored()[0]["language"], "bg");

    // The section shown again, from the settings read before: the stored days, not the default
    // that leaving the field would save over them.
    ASSERT_TRUE(testing::eventually([&] {
        const auto& settings = container.read(invoiceReminderSettingsProvider);
        return settings.hasValue() && settings.value().overdueDays == 9;
    }));
    window.reset();
    auto again = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* shownAgain = showSection(container, SettingsSection::invoicing, *again);
    ASSERT_TRUE(testing::eventually([&] { return shownAgain->findChild<QLineEdit*>(u"reminderDays"_qs) != nullptr; }));
    EXPECT_EQ(shownAgain->findChild<QLineEdit*>(u"reminderDays"_qs)->text(), u"9"_qs);
}

// The days changed twice in a row, the second typed while the first save runs: both are stored,
// each from the revision the one before it left. A change made meanwhile by another client is
// still refused with the block's message, and once the settings were read again the next save
// goes through.
TEST_F(SettingsScreenTest, ReminderDaysChangedTwiceInARowAreBothStoredWhileAnotherClientsChangeIsRefused)
{
    seed.exec(u"insert into public.invoice_reminder_settings (company_id, enabled, overdue_days, revision) values ($1, true, 4, 1)"_qs,
        Json::array({companyId.toStdString()}));
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    SettingsSaveStatusNotifier& status = container.read(settingsSaveStatusNotifierProvider);
    QStringList failures;
    QObject::connect(&status, &SettingsSaveStatusNotifier::stateChanged, &status, [&] {
        if (status.state().phase == SettingsSavePhase::error)
            failures.append(status.state().message.value_or(QString()));
    });
    const auto stored = [&] {
        const Json rows = seed.rows(u"select overdue_days::text as days, revision::text as revision "
                                    "from public.invoice_reminder_settings where company_id = $1"_qs,
            Json::array({companyId.toStdString()}));
        return rows.size() == 1 ? QString::fromStdString(rows[0]["days"].get<std::string>() + "@" + rows[0]["revision"].get<std::string>())
                                : QString();
    };
    auto window = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* screen = showSection(container, SettingsSection::invoicing, *window);
    QLineEdit* days = nullptr;
    ASSERT_TRUE(testing::eventually([&] {
        days = screen->findChild<QLineEdit*>(u"reminderDays"_qs);
        return days != nullptr && days->isEnabled() && days->text() == u"4"_qs;
    }));
    days->setFocus();
    const auto typeDays = [&](const QString& text) {
        days->selectAll();
        QTest::keyClicks(days, text);
        QTest::keyClick(days, Qt::Key_Return);
    };
    typeDays(u"9"_qs);
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::saving; }));
    typeDays(u"12"_qs);
    // Two saves, the second one's days last.
    ASSERT_TRUE(testing::eventually([&] { return stored() == u"12@3"_qs && status.state().phase == SettingsSavePhase::saved; }))
        << stored().toStdString() << " " << failures.join(u" | "_qs).toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u" | "_qs).toStdString();

    // Another client changes the settings meanwhile: a save from what this screen read is refused.
    auto adminClient = testing::newBackendClient();
    signIn(*adminClient, u"admin"_qs, u"Petar"_qs);
    InvoiceReminderRepository admin(*adminClient);
    runTask(admin.saveSettings(runTask(admin.fetchSettings()), true, 30, false, u"en"_qs));
    ASSERT_EQ(stored(), u"30@4"_qs);
    typeDays(u"15"_qs);
    ASSERT_TRUE(testing::eventually([&] { return status.state().phase == SettingsSavePhase::error; })) << stored().toStdString();
    EXPECT_EQ(status.state().message,
        u"Could not save reminder settings. Refresh and check the scheduler and Gmail connection."_qs);
    EXPECT_EQ(stored(), u"30@4"_qs);

    // Read again after the refusal, the screen saves from the other client's revision.
    ASSERT_TRUE(testing::eventually([&] {
        const auto& settings = container.read(invoiceReminderSettingsProvider);
        return settings.hasValue() && settings.value().overdueDays == 30;
    }));
    typeDays(u"16"_qs);
    ASSERT_TRUE(testing::eventually([&] { return stored() == u"16@5"_qs && status.state().phase == SettingsSavePhase::saved; }))
        << stored().toStdString();
}

TEST_F(SettingsScreenTest, OperationsRowsAndSupportDiagnostics)
{
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 900));
    SettingsScreen* screen = showSection(container, SettingsSection::operations, *window);
    SettingsSaveStatusNotifier& status = container.read(settingsSaveStatusNotifierProvider);
    auto* gps = testing::child<QComboBox>(screen, "gpsMapModeChoice");
    ASSERT_NE(qobject_cast<TwoLineMenuItemDelegate*>(gps->itemDelegate()), nullptr);
    EXPECT_FALSE(gps->itemData(gps->findData(u"satellite"_qs), TwoLineMenuItemDelegate::detailRole).toString().isEmpty())
        << "a map mode is described under its name";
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
    const Json copied = parseJson(QApplication::clipboard()->text().toUtf8());
    EXPECT_EQ(copied["events"], Json::array());
    EXPECT_TRUE(copied.contains("app") && copied.contains("release"));
}

// An item with a detail is drawn on two lines, the detail under the label; one without keeps
// the height of a plain item.
TEST(TwoLineMenuItemDelegateTest, ADetailIsASecondLineUnderTheLabel)
{
    QComboBox combo;
    combo.addItem(u"English"_qs);
    combo.addItem(u"Български"_qs);
    TwoLineMenuItemDelegate::setDetail(&combo, 1, u"Bulgarian"_qs);
    auto* delegate = qobject_cast<TwoLineMenuItemDelegate*>(combo.itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(combo.view());
    option.font = combo.font();
    const QModelIndex plain = combo.model()->index(0, 0);
    const QModelIndex described = combo.model()->index(1, 0);
    const QSize one = delegate->sizeHint(option, plain);
    const QSize two = delegate->sizeHint(option, described);
    EXPECT_GE(two.height(), one.height() + QFontMetrics(combo.font()).height() / 2);

    // Something is drawn in the lower half of the described item: its second line.
    QImage image(QSize(240, two.height()), QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        option.rect = image.rect();
        option.palette.setColor(QPalette::Base, Qt::white);
        delegate->paint(&painter, option, described);
    }
    int inked = 0;
    for (int y = image.height() / 2 + 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(inked, 10);
}

} // namespace
} // namespace quorvane
