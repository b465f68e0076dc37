// The settings screen's company and bank-account views against the real local backend, with
// their live data: the owner's bank accounts edited, added and deleted through the dialog, the
// company details dialog and the default currency, and the MOL and company e-mail that save
// themselves once the typing stops.

#include "core/ui/MessageHost.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyController.h"
#include "partners/api/ViesProviders.h"
#include "settings/api/OnboardingCompanyProfile.h"
#include "settings/tests/SettingsScreenFixture.h"
#include "settings/ui/CurrencyPicker.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/TestSupport.h"
#include "testing/fakes/FakeTls.h"
#include "testing/fakes/ViesFake.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>

#include <chrono>

namespace quorvane {
namespace {

using testing::SettingsScreenTest;
using testing::runTask;

// The owner's bank accounts through the dialog: an edit keeps the account (codes keep A to Z and 0
// to 9 only, an emptied code is absent, the card then says "Not provided"), an add needs a bank
// name, a failed save says why, a delete asks first; pictures of the dialog in each theme and language.
TEST_F(SettingsScreenTest, BankAccountsAreEditedAddedAndDeletedThroughTheDialog)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1100, 800));
    auto* messages = new MessageHost(window.get(), testing::systemClock());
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
    auto* messages = new MessageHost(window.get(), testing::systemClock());
    SettingsScreen* screen = showSection(container, SettingsSection::company, *window);
    const auto dialog = [&] { return window->findChild<QDialog*>(u"companyDetailsDialog"_qs); };
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QWidget*>(u"editCompanyDetails"_qs) != nullptr; }));

    dialogPictures(*window, "editCompanyDetails", "companyDetailsDialog", u"settings-company-details-dialog"_qs);
    EXPECT_TRUE(testing::child<QLabel>(screen, "companyVatChip")->text().startsWith(u"VAT: "_qs));
    QStringList contactTexts;
    for (const QLabel* label : testing::child(screen, "companyContactCard")->findChildren<QLabel*>())
        contactTexts << label->text();
    EXPECT_TRUE(contactTexts.contains(u"MOL (Materially Responsible Person)"_qs)) << contactTexts.join(u'|').toStdString();
    EXPECT_TRUE(contactTexts.contains(u"Company Email"_qs));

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
// The MOL and e-mail fields show their whole hint, in both languages, beside their row's texts on
// a wide window and under them on a narrow one.
TEST_F(SettingsScreenTest, TheContactFieldsShowTheirWholeHint)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    for (const Language language : {Language::english, Language::bulgarian})
        for (const int width : {1100, 760}) {
            auto window = testing::makeWindow(QSize(width, 900));
            AppStrings::setScope(window.get(), language);
            SettingsScreen* screen = showSection(container, SettingsSection::company, *window);
            ASSERT_TRUE(testing::eventually([&] {
                auto* email = screen->findChild<QLineEdit*>(u"companyEmailField"_qs);
                return email && email->isVisible() && !email->placeholderText().isEmpty();
            }));
            testing::settleWindow(window.get());
            for (const char* name : {"companyMolField", "companyEmailField"}) {
                auto* entry = testing::child<QLineEdit>(screen, name);
                EXPECT_LE(entry->fontMetrics().horizontalAdvance(entry->placeholderText()) + 1, testing::entryTextRoom(entry).width() - 4)
                    << name << " at " << width << ": \"" << entry->placeholderText().toStdString() << "\" is cut";
            }
        }
}

TEST_F(SettingsScreenTest, CompanyMolAndEmailSaveTwoSecondsAfterTheTypingStops)
{
    using namespace std::chrono_literals;
    seedCompanyData();
    testing::ManualClock clock{testing::systemClock().now()};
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

// A saved company field leaves the page where it was scrolled to. In Bulgarian, with the
// application's theme and fonts, at the application's smallest window: the MOL and the e-mail save
// themselves, the company details are saved through their dialog and the default currency is
// chosen, each with the page scrolled down to it, and the page stays there after each save and
// the reload that follows it.
TEST_F(SettingsScreenTest, ASavedCompanyFieldKeepsThePageWhereItWasScrolled)
{
    using namespace std::chrono_literals;
    testing::ApplicationAppearance appearance;
    seedCompanyData();
    testing::ManualClock clock{testing::systemClock().now()};
    containerClock = &clock;
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    auto window = testing::makeWindow(QSize(1024, 768), Language::bulgarian);
    auto* messages = new MessageHost(window.get(), clock);
    SettingsScreen* screen = showSection(container, SettingsSection::company, *window);
    const auto shown = [&](const char* name) {
        auto* widget = screen->findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisible();
    };
    const auto stored = [&](const char* column) {
        return seed.value(u"select coalesce(%1, '<none>') from public.company_profiles where id = $1"_qs.arg(QLatin1String(column)),
            Json::array({userId.toStdString()}));
    };
    ASSERT_TRUE(testing::eventually([&] { return shown("companyMolField") && shown("defaultCurrencyField"); }));
    // The scroll area the company page shows in, as it stands now (a rebuild may replace it).
    const auto scrollBar = [&]() -> QScrollBar* {
        auto* field = screen->findChild<QWidget*>(u"companyMolField"_qs);
        for (QWidget* w = field ? field->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w))
                return area->verticalScrollBar();
        return nullptr;
    };
    ASSERT_NE(scrollBar(), nullptr);
    ASSERT_TRUE(testing::eventually([&] { return scrollBar()->maximum() > 100; })) << "the page scrolls at this size";
    // Scrolled down the way a person leaves it, less than to its very end (which a page that
    // grows or shrinks would move).
    const auto flushLayout = [] {
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    const auto scrollDown = [&] {
        flushLayout();
        QScrollBar* bar = scrollBar();
        bar->setValue(bar->maximum() - 20);
        QCoreApplication::processEvents();
        return bar->value();
    };
    // The position once the layout that a save's rebuild asked for is done.
    const auto settledPosition = [&] {
        flushLayout();
        return scrollBar() ? scrollBar()->value() : -1;
    };
    const auto dismissMessages = [&] {
        while (!messages->currentText().isEmpty())
            messages->dismissCurrent();
    };

    const struct {
        const char* field;
        const char* column;
        QString typed;
        QString saved;
    } autoSaved[] = {
        {"companyMolField", "mol_name", u" Petrova"_qs, u"Maria Ivanova Petrova"_qs},
        {"companyEmailField", "email", u"office@balkan-freight.example"_qs, u"office@balkan-freight.example"_qs},
    };
    for (const auto& c : autoSaved) {
        SCOPED_TRACE(c.field);
        const int before = scrollDown();
        auto* field = testing::child<QLineEdit>(screen, c.field);
        field->setFocus();
        field->end(false);
        QTest::keyClicks(field, c.typed);
        clock.advance(2s);
        ASSERT_TRUE(testing::eventually([&] { return stored(c.column) == c.saved; }));
        ASSERT_TRUE(testing::eventually([&] {
            return !shown((std::string(c.field) + "Saving").c_str()) && !messages->currentText().isEmpty();
        }));
        EXPECT_EQ(settledPosition(), before);
        dismissMessages();
    }

    // The details through their dialog.
    {
        SCOPED_TRACE("companyDetailsDialog");
        const int before = scrollDown();
        testing::click(testing::child(screen, "editCompanyDetails"));
        QDialog* dialog = nullptr;
        ASSERT_TRUE(testing::eventually([&] { return (dialog = window->findChild<QDialog*>(u"companyDetailsDialog"_qs)) != nullptr; }));
        testing::child<QLineEdit>(dialog, "companyCityField")->setText(u"Пловдив"_qs);
        testing::click(testing::child(dialog, "companyDetailsSave"));
        ASSERT_TRUE(testing::eventually([&] { return stored("city") == u"Пловдив"_qs && !window->findChild<QDialog*>(u"companyDetailsDialog"_qs); }));
        ASSERT_TRUE(testing::eventually([&] { return !messages->currentText().isEmpty(); }));
        EXPECT_EQ(settledPosition(), before);
        dismissMessages();
    }

    // The default currency.
    {
        SCOPED_TRACE("defaultCurrencyField");
        const int before = scrollDown();
        auto* picker = testing::child<CurrencyPicker>(screen, "defaultCurrencyField");
        for (int i = 0; i < picker->count(); ++i)
            if (picker->itemData(i).toString().startsWith(u"RON"_qs))
                picker->setCurrentIndex(i);
        ASSERT_EQ(picker->currencyCode(), u"RON"_qs);
        emit picker->activated(picker->currentIndex());
        ASSERT_TRUE(testing::eventually([&] { return !messages->currentText().isEmpty(); }));
        EXPECT_EQ(seed.value(u"select default_currency from public.profiles where id = $1"_qs, Json::array({userId.toStdString()})),
            u"RON"_qs);
        EXPECT_EQ(settledPosition(), before);
        EXPECT_TRUE(testing::eventually([&] {
            auto* shownPicker = screen->findChild<CurrencyPicker*>(u"defaultCurrencyField"_qs);
            return shownPicker && shownPicker->isEnabled() && shownPicker->currencyCode() == u"RON"_qs;
        })) << "held while saving, then open to the next choice";
    }
}

// The set-up from a VAT number stored the profile but could not read it back (so no country sets
// the currency): the stored set-up is still reported as done, not left without a word.
TEST_F(SettingsScreenTest, ACompanySetUpThatCannotBeReadBackStillSaysItSucceeded)
{
    testing::FakeHttpServer viesServer(testing::fakeTlsServerOptions());
    testing::ViesFake viesFake(viesServer);
    ViesSettings vies;
    vies.host = viesServer.baseUrl();
    vies.trustRootPem = testing::fakeCaPem();
    appOverrides.push_back(viesSettingsProvider.overrideWithValue(vies));
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    ASSERT_TRUE(std::holds_alternative<CompanyProfileStateEmpty>(container.read(companyProfileControllerProvider).state()));
    auto window = testing::makeWindow(QSize(1100, 800));
    auto* messages = new MessageHost(window.get(), testing::systemClock());
    SettingsScreen* screen = showSection(container, SettingsSection::company, *window);
    testing::child<QLineEdit>(screen, "vatSetupNumber")->setText(u"BG123456789"_qs);
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/company_profiles"}, {"code", "42501"}});
    testing::click(testing::child(screen, "vatSetupSave"));
    ASSERT_TRUE(testing::eventually([&] { return messages->currentText() == u"Company profile updated successfully"_qs; }, 10000))
        << messages->currentText().toStdString();
    seed.clearFaults();
    EXPECT_EQ(seed.value(u"select count(*) from public.company_profiles where id = $1"_qs, nlohmann::json::array({userId.toStdString()})),
        std::optional<QString>(u"1"_qs))
        << "the profile was stored";
}

// A company made from its VAT number at onboarding: the profile holds what VIES confirmed there, so
// Settings shows the number instead of asking for it, and says that the company still awaits its
// review until a platform administrator approved it.
TEST_F(SettingsScreenTest, ACompanyMadeAtOnboardingShowsItsVerifiedNumberAndItsPendingReview)
{
    seed.exec(u"update public.companies set verification_status = 'pending_vat_verification' where id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    ASSERT_TRUE(std::holds_alternative<CompanyProfileStateEmpty>(container.read(companyProfileControllerProvider).state()));
    VatCheckResult verified;
    verified.valid = true;
    verified.companyName = u"ТРАНСПОРТ ДЕМО ЕООД"_qs;
    verified.street = u"1 Vitosha Blvd"_qs;
    verified.city = u"Sofia"_qs;
    verified.postalCode = u"1000"_qs;
    verified.countryCode = u"BG"_qs;
    verified.vatNumber = u"175074752"_qs;
    runTask(storeOnboardingCompanyProfile(container, u"BG175074752"_qs, u"ТРАНСПОРТ ДЕМО ЕООД"_qs, u"1 Vitosha Blvd\n1000 Sofia"_qs, verified));

    auto window = testing::makeWindow(QSize(1100, 800));
    SettingsScreen* screen = showSection(container, SettingsSection::company, *window);
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QLabel*>(u"companyVatChip"_qs) != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(screen, "companyVatChip")->text(), u"VAT: BG175074752"_qs);
    EXPECT_EQ(testing::child<QLabel>(screen, "companyName")->text(), u"ТРАНСПОРТ ДЕМО ЕООД"_qs);
    EXPECT_EQ(screen->findChild<QWidget*>(u"vatSetupNumber"_qs), nullptr) << "the number is not asked for again";
    const std::optional<CompanyProfile> stored = container.read(companyProfileControllerProvider).profile();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->city, u"Sofia"_qs);
    EXPECT_EQ(stored->postalCode, u"1000"_qs);
    EXPECT_EQ(stored->countryCode, u"BG"_qs);

    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QLabel*>(u"companyVerificationPending"_qs) != nullptr; }));
    EXPECT_EQ(testing::child<QLabel>(screen, "companyVerificationPending")->text(), u"Pending verification"_qs);
    picture(container, {{SettingsSection::company, "company-pending-verification", true},
                           {SettingsSection::company, "company-pending-verification", false}});
    // The header's name takes the card's width: one line, and the round logo above it whole.
    for (const Language language : {Language::english, Language::bulgarian}) {
        auto shown = testing::makeWindow(QSize(1100, 800), language);
        screen = showSection(container, SettingsSection::company, *shown);
        // The header is laid out over the card's width once it is shown.
        ASSERT_TRUE(testing::eventually([&] {
            const auto* name = screen->findChild<QLabel*>(u"companyName"_qs);
            return name != nullptr && name->height() < 2 * name->fontMetrics().lineSpacing();
        }));
        auto* name = testing::child<QLabel>(screen, "companyName");
        EXPECT_LT(name->height(), 2 * name->fontMetrics().lineSpacing()) << name->width();
        QWidget* logo = testing::child(screen, "companyLogo");
        EXPECT_GE(logo->height(), logo->width());
        EXPECT_LE(logo->geometry().bottom(), logo->parentWidget()->height() - 1) << "its slot cuts the logo";
        EXPECT_GE(name->mapTo(screen, QPoint(0, 0)).y(), logo->mapTo(screen, QPoint(0, logo->height())).y());
        // The VAT chip names its field in the language.
        EXPECT_TRUE(testing::child<QLabel>(screen, "companyVatChip")->text().startsWith(
            language == Language::bulgarian ? QString::fromUtf8("ДДС: ") : u"VAT: "_qs));
    }

    // The overview reads the review, not the VAT lookup's validity: pending while it waits.
    const auto companyCardSummary = [](SettingsScreen* shown) {
        for (auto* label : shown->findChildren<QLabel*>(u"settingsCardSummary"_qs))
            if (label->text().startsWith(u"ТРАНСПОРТ ДЕМО ЕООД"_qs))
                return label->text();
        return QString();
    };
    auto overviewWindow = testing::makeWindow(QSize(1100, 800));
    SettingsScreen* overview = showSection(container, SettingsSection::overview, *overviewWindow);
    EXPECT_TRUE(testing::eventually([&] { return companyCardSummary(overview) == u"ТРАНСПОРТ ДЕМО ЕООД · Pending"_qs; }))
        << companyCardSummary(overview).toStdString();

    // Approved by an administrator: the company page and the overview follow at once, with no
    // new sign-in or refresh.
    screen = showSection(container, SettingsSection::company, *window);
    ASSERT_TRUE(testing::eventually([&] { return screen->findChild<QLabel*>(u"companyVerificationPending"_qs) != nullptr; }));
    seed.exec(u"update public.companies set verification_status = 'verified' where id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    EXPECT_TRUE(testing::eventually([&] { return screen->findChild<QLabel*>(u"companyVerificationPending"_qs) == nullptr; }, 10000));
    EXPECT_TRUE(testing::eventually([&] { return companyCardSummary(overview) == u"ТРАНСПОРТ ДЕМО ЕООД · Approved"_qs; }))
        << companyCardSummary(overview).toStdString();

    // And back, read by the page's Refresh.
    seed.exec(u"update public.companies set verification_status = 'pending_vat_verification' where id = $1"_qs,
        nlohmann::json::array({companyId.toStdString()}));
    testing::click(testing::child(screen, "companyRefresh"));
    EXPECT_TRUE(testing::eventually([&] { return screen->findChild<QLabel*>(u"companyVerificationPending"_qs) != nullptr; }, 10000));
}

// The company details and bank account dialogs: a field's message goes once the field is changed,
// and the dialog is tall enough to show it.
TEST_F(SettingsScreenTest, ADialogsFieldMessageGoesWhenTheFieldChangesAndTheDialogShowsIt)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    const struct {
        const char* name;
        SettingsSection section;
        const char* opener;
        const char* dialog;
        const char* field;
        const char* save;
        const char* message;
    } cases[] = {
        {"company details", SettingsSection::company, "editCompanyDetails", "companyDetailsDialog", "companyNameField",
            "companyDetailsSave", "companyNameError"},
        {"bank account", SettingsSection::billing, "addBankAccount", "bankAccountDialog", "bankNameField", "bankAccountSave",
            "bankNameError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = testing::makeWindow(QSize(1100, 800));
        SettingsScreen* screen = showSection(container, c.section, *window);
        QWidget* opener = nullptr;
        ASSERT_TRUE(testing::eventually([&] {
            for (QWidget* w : screen->findChildren<QWidget*>(QString::fromLatin1(c.opener)))
                if (w->isVisible())
                    opener = w;
            return opener != nullptr;
        }));
        testing::click(opener);
        auto* dialog = testing::eventuallyShown<QDialog>(QString::fromLatin1(c.dialog));
        ASSERT_NE(dialog, nullptr);
        auto* field = testing::child<QLineEdit>(dialog, c.field);
        field->clear();
        testing::click(testing::child(dialog, c.save));
        auto* message = testing::child<QLabel>(dialog, c.message);
        ASSERT_TRUE(message->isVisible());
        EXPECT_GE(dialog->height(), dialog->sizeHint().height()) << "the message fits without hiding a field";
        QTest::keyClicks(field, u"A"_qs);
        EXPECT_FALSE(message->isVisible()) << "the message goes once the field changes";
        dialog->reject();
        ASSERT_TRUE(testing::eventually([&] { return !dialog->isVisible(); }));
    }
}

} // namespace
} // namespace quorvane
