// The compact billing section against the real local backend: the cards, actions and editor
// sheet, the owner-only controls, the error view with Retry, the messages, and pictures in both
// themes and languages.

#include "core/shell/AppModules.h"
#include "core/tests/ui/StillPicture.h"
#include "core/ui/MessageHost.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "settings/SettingsModule.h"
#include "settings/api/CompanyProfileControllers.h"
#include "settings/data/SettingsDataProviders.h"
#include "core/ui/ModalDialogs.h"
#include "settings/tests/SettingsScreenFixture.h"
#include "settings/ui/BankAccountViews.h"
#include "testing/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <vector>

namespace quorvane {
namespace {

using testing::SettingsScreenTest;
using testing::runTask;

// Searches all descendants of root and returns the first visible widget whose object name starts
// with prefix. Hidden widgets are skipped, so null means that no such card is on screen yet.
// Callers therefore poll this through eventually() before they click the result.
QWidget* cardWithPrefix(const QWidget* root, const QString& prefix)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->objectName().startsWith(prefix) && w->isVisible())
            return w;
    }
    return nullptr;
}

// Adds a window and a message host to the shared settings fixture. Results are checked on two
// sides: widgets found in the window, and rows read back from the backend through stored(), which
// does not depend on what the section shows.
class BankAccountScreenTest : public SettingsScreenTest {
protected:
    // Builds a new window of the given size and shows the billing section in it. Assigning the
    // window destroys the previous one, so widget pointers taken from an earlier window must not
    // be used after this call.
    SettingsScreen* openBilling(ProviderContainer& container, QSize size)
    {
        window = testing::makeWindow(size);
        messages = new MessageHost(window.get(), testing::systemClock());
        return showSection(container, SettingsSection::billing, *window);
    }

    // Reads through a repository made for this one call, not through the section's controller, so
    // it reports what was really written. It uses the fixture's own client and field encryption,
    // and so it still works after the opened account has been released.
    QList<BankAccount> stored() { return runTask(BankAccountRepository(*client, encryption.fields).getBankAccounts()); }

    // Waits until the current message equals the text exactly. The add, edit and delete messages
    // differ, so a message left over from one step cannot satisfy the wait of the next.
    bool messageShown(const QString& text)
    {
        return testing::eventually([&] { return messages && messages->currentText() == text; });
    }

    std::unique_ptr<QWidget> window;
    // Turns null by itself when the host is destroyed, which is why messageShown() tests it before
    // reading the text.
    QPointer<MessageHost> messages;
};

TEST_F(BankAccountScreenTest, CompactSheetAddsAndEditsAndMembersOnlyLook)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    // At this width the section lists its accounts as bankAccountCard- widgets, and a tap on one
    // opens the editor as a bottom sheet.
    SettingsScreen* screen = openBilling(container, QSize(420, 800));
    ASSERT_TRUE(testing::eventually([&] { return cardWithPrefix(screen, u"bankAccountCard-"_qs) != nullptr; }));

    // A tap opens the editor sheet on the account; a blank name is refused.
    testing::click(cardWithPrefix(screen, u"bankAccountCard-"_qs));
    // The sheet is looked up from the window, not from the screen, because it joins the window.
    ASSERT_TRUE(testing::eventuallyChild(window.get(), "bankAccountEditorSheet", [](QWidget* w) { return w->isVisible(); }));
    QWidget* sheet = window->findChild<QWidget*>(u"bankAccountEditorSheet"_qs);
    auto* name = testing::child<QLineEdit>(sheet, "sheetBankName");
    name->clear();
    testing::click(testing::child(sheet, "sheetSave"));
    // The refused save leaves the sheet open, so the steps below go on typing into the same fields
    // and press the same button again.
    EXPECT_EQ(testing::child<QLabel>(sheet, "sheetBankNameError")->text(), u"Required"_qs);
    name->setText(u"First Investment Bank"_qs);
    testing::child<QLineEdit>(sheet, "sheetCurrency")->setText(u" bgn "_qs);
    testing::click(testing::child(sheet, "sheetSave"));
    ASSERT_TRUE(messageShown(u"Bank account updated successfully"_qs));
    // The currency typed as " bgn " is stored as "BGN", trimmed and in capitals. Index 0 is
    // unambiguous here because the seeded account is still the only one.
    EXPECT_EQ(stored()[0].currency, u"BGN"_qs);

    // "Add New" opens an empty sheet with EUR.
    ASSERT_TRUE(testing::eventuallyChild(screen, "addBankAccount", [](QWidget* w) { return w->isVisible(); }));
    testing::click(testing::child(screen, "addBankAccount"));
    ASSERT_TRUE(testing::eventuallyChild(window.get(), "bankAccountEditorSheet", [](QWidget* w) { return w->isVisible(); }));
    // Fetched again because the earlier pointer belongs to the sheet that was saved.
    sheet = window->findChild<QWidget*>(u"bankAccountEditorSheet"_qs);
    EXPECT_EQ(testing::child<QLineEdit>(sheet, "sheetCurrency")->text(), u"EUR"_qs);
    EXPECT_EQ(testing::child<QPushButton>(sheet, "sheetSave")->text(), u"Add"_qs);
    testing::child<QLineEdit>(sheet, "sheetBankName")->setText(u"  UniCredit Bulbank "_qs);
    testing::child<QLineEdit>(sheet, "sheetSwift")->setText(u"unc rbgsf"_qs);
    testing::click(testing::child(sheet, "sheetSave"));
    ASSERT_TRUE(messageShown(u"Bank account added successfully"_qs));
    const QList<BankAccount> accounts = stored();
    ASSERT_EQ(accounts.size(), 2);
    // Looks for the new account anywhere in the list, so the order of rows does not matter. The
    // name loses its outer spaces, while "unc rbgsf" becomes "UNC RBGSF": capitals are applied but
    // the inner space stays. The untouched currency keeps its EUR default.
    EXPECT_TRUE(std::any_of(accounts.cbegin(), accounts.cend(), [](const BankAccount& a) {
        return a.bankName == u"UniCredit Bulbank"_qs && a.swiftCode == u"UNC RBGSF"_qs && a.currency == u"EUR"_qs;
    }));

    // The more button opens the actions; Delete asks first.
    const auto visible = [](QWidget* w) { return w->isVisible(); };
    ASSERT_TRUE(testing::eventually([&] { return cardWithPrefix(screen, u"bankAccountCard-"_qs) != nullptr; }));
    // The more button is searched for inside one card, so the menu belongs to that card. Whichever
    // account comes first is deleted, hence the check below looks only at the count, which goes
    // from 2 to 1.
    testing::click(cardWithPrefix(screen, u"bankAccountCard-"_qs)->findChild<QWidget*>(u"bankAccountMore"_qs));
    ASSERT_TRUE(testing::eventuallyChild(window.get(), "bankAccountActionDelete", visible));
    testing::click(window->findChild<QWidget*>(u"bankAccountActionDelete"_qs));
    ASSERT_TRUE(testing::eventuallyChild(window.get(), "confirmSheetConfirm", visible));
    testing::click(window->findChild<QWidget*>(u"confirmSheetConfirm"_qs));
    ASSERT_TRUE(messageShown(u"Bank account deleted successfully"_qs));
    EXPECT_EQ(stored().size(), 1);

    // A member sees the list without any control, and a tap does nothing.
    auto memberClient = testing::newBackendClient();
    const QString member = signIn(*memberClient, u"member"_qs, u"Mila"_qs);
    // The row belongs to the member's own user id and is inserted before the account opens, so the
    // list has a card to show and to tap.
    seed.exec(u"insert into public.bank_accounts (user_id, bank_name, currency) values ($1, 'Member Bank', 'EUR')"_qs,
        Json::array({member.toStdString()}));
    window.reset();
    ProviderContainer& memberContainer = openAccount(*memberClient, member);
    waitForData(memberContainer);
    // Ownership has to be known before the checks for missing controls. Otherwise an absent button
    // could just mean that the answer had not arrived yet.
    ASSERT_TRUE(testing::eventually([&] { return memberContainer.read(isCompanyOwnerProvider).hasValue(); }));
    SettingsScreen* memberScreen = openBilling(memberContainer, QSize(420, 800));
    ASSERT_TRUE(testing::eventually([&] { return cardWithPrefix(memberScreen, u"bankAccountCard-"_qs) != nullptr; }));
    // findChild also returns hidden widgets, so null proves that the control was not created at
    // all.
    EXPECT_EQ(memberScreen->findChild<QWidget*>(u"addBankAccount"_qs), nullptr);
    EXPECT_EQ(memberScreen->findChild<QWidget*>(u"bankAccountMore"_qs), nullptr);
    testing::click(cardWithPrefix(memberScreen, u"bankAccountCard-"_qs));
    // Time for an editor to open: a member's tap opens none.
    QTest::qWait(50);
    EXPECT_EQ(window->findChild<QWidget*>(u"bankAccountEditorSheet"_qs), nullptr);
    // memberClient is local to this test, while account and app belong to the fixture and would
    // outlive it. They are released here, after the window that shows their data and before the
    // client goes away.
    window.reset();
    account.reset();
    app.reset();
}

// A sign-out while the editor sheet or the delete question is open: once it is answered the
// section (still shown) stores nothing and reads nothing of the ended account.
TEST_F(BankAccountScreenTest, AnAnswerGivenAfterTheAccountEndedStoresNothing)
{
    struct Case {
        // Names the case in the failure output through SCOPED_TRACE.
        const char* what;
        // Opens the sheet or question on the screen's first card; answers with the returned button.
        std::function<QWidget*(SettingsScreen*)> ask;
    };
    const auto visible = [](QWidget* w) { return w->isVisible(); };
    const std::vector<Case> cases = {
        {"an edited account",
            [&](SettingsScreen* screen) -> QWidget* {
                testing::click(cardWithPrefix(screen, u"bankAccountCard-"_qs));
                // A lambda that returns a value cannot use the ASSERT macros, so a sheet that
                // never appears is reported as null and the loop below asserts on it.
                if (!testing::eventuallyChild(window.get(), "bankAccountEditorSheet", visible))
                    return nullptr;
                QWidget* sheet = window->findChild<QWidget*>(u"bankAccountEditorSheet"_qs);
                testing::child<QLineEdit>(sheet, "sheetBankName")->setText(u"Ended Account Bank"_qs);
                return testing::child(sheet, "sheetSave");
            }},
        {"a deleted account",
            [&](SettingsScreen* screen) -> QWidget* {
                testing::click(cardWithPrefix(screen, u"bankAccountCard-"_qs)->findChild<QWidget*>(u"bankAccountMore"_qs));
                if (!testing::eventuallyChild(window.get(), "bankAccountActionDelete", visible))
                    return nullptr;
                testing::click(window->findChild<QWidget*>(u"bankAccountActionDelete"_qs));
                if (!testing::eventuallyChild(window.get(), "confirmSheetConfirm", visible))
                    return nullptr;
                return window->findChild<QWidget*>(u"confirmSheetConfirm"_qs);
            }},
    };
    // Seeding once is enough for both cases, since neither may change the stored rows.
    seedCompanyData();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        ProviderContainer& container = openAccount(*client, userId);
        waitForData(container);
        SettingsScreen* screen = openBilling(container, QSize(420, 800));
        ASSERT_TRUE(testing::eventually([&] { return cardWithPrefix(screen, u"bankAccountCard-"_qs) != nullptr; }));
        const QList<BankAccount> before = stored();
        QWidget* answer = c.ask(screen);
        ASSERT_NE(answer, nullptr);
        // The order is the point of the test: the question is already open when the account ends,
        // and the answer comes afterwards. The window is kept, so the button is still there to
        // click.
        account.reset();
        testing::click(answer);
        // Time for a write of the ended account to reach the backend: none may.
        QTest::qWait(300);
        const QList<BankAccount> after = stored();
        // An unwanted delete would show in the count, an unwanted edit in the name.
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after[0].bankName, before[0].bankName);
        EXPECT_TRUE(screen->isVisible()) << "the section outlives its account";
    }
    window.reset();
}

TEST_F(BankAccountScreenTest, AFailedLoadShowsTheErrorViewAndRetries)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    SettingsScreen* screen = openBilling(container, QSize(420, 800));
    // Set only after the section has opened, and limited to GET on the bank accounts path, so the
    // explicit load() below is what runs into the error.
    seed.fault({{"kind", "error"}, {"method", "GET"}, {"path", "/rest/v1/bank_accounts"}, {"status", 503},
        {"code", "XX000"}, {"message", "Service temporarily unavailable"}, {"times", 10}});
    BankAccountsController& controller = container.read(bankAccountsControllerProvider);
    runTask(controller.load());
    ASSERT_TRUE(testing::eventuallyChild(screen, "bankAccountsError", [](QWidget* w) { return w->isVisible(); }));
    QWidget* error = screen->findChild<QWidget*>(u"bankAccountsError"_qs);
    EXPECT_TRUE(testing::child<QLabel>(error, "bankAccountsErrorText")->text().startsWith(u"Failed to load bank accounts: "_qs));
    // The fault has to go before Retry is clicked, or the new load could meet the same 503.
    seed.clearFaults();
    testing::click(testing::child(screen, "bankAccountsRetry"));
    ASSERT_TRUE(testing::eventually([&] { return cardWithPrefix(screen, u"bankAccountCard-"_qs) != nullptr; }));
}

TEST_F(BankAccountScreenTest, Pictures)
{
    seedCompanyData();
    ProviderContainer& container = openAccount(*client, userId);
    waitForData(container);
    // A screen built anew in each theme and language, as the application builds it.
    const auto shoot = [&](QSize size, const char* name, const char* opener, const char* shown) {
        // Each call takes four pictures, two themes times two languages, with names such as
        // settings-billing-compact-cards-dark-bg.png. A failed ASSERT leaves only this lambda, so
        // the next call still runs.
        for (bool dark : {false, true}) {
            for (Language language : {Language::english, Language::bulgarian}) {
                window = testing::makeWindow(size, language);
                const AppTheme theme = dark ? buildDarkTheme() : buildLightTheme();
                // Both the application and the window get the theme before the section is built,
                // so its widgets are created with the right colours.
                applyApplicationTheme(theme);
                applyTheme(theme, window.get());
                window->setAutoFillBackground(true);
                messages = new MessageHost(window.get(), testing::systemClock());
                SettingsScreen* screen = showSection(container, SettingsSection::billing, *window);
                ASSERT_TRUE(testing::eventually([&] {
                    return cardWithPrefix(screen, u"bankAccountDetailCard-"_qs) || cardWithPrefix(screen, u"bankAccountCard-"_qs);
                }));
                QWidget* target = window.get();
                if (opener) {
                    QWidget* card = cardWithPrefix(screen, u"bankAccountDetailCard-"_qs);
                    // On a detail card, opener names the button to click. On a compact card the
                    // card itself is clicked and opener only has to be non-null.
                    testing::click(card ? card->findChild<QWidget*>(QString::fromLatin1(opener))
                                        : cardWithPrefix(screen, u"bankAccountCard-"_qs));
                    ASSERT_TRUE(testing::eventuallyChild(window.get(), shown, [](QWidget* w) { return w->isVisible(); }));
                    EXPECT_TRUE(testing::untilStill(window.get()));
                    // Made before it joins the window, the editor sheet still takes the window's colours.
                    if (const QLabel* error = window->findChild<QLabel*>(u"sheetBankNameError"_qs)) {
                        EXPECT_EQ(error->styleSheet(), u"color: %1;"_qs.arg(cssColor(theme.scheme.error))) << dark;
                    }
                    // A dialog is a window of its own and would be missing from a grab of the main
                    // window, so it is pictured itself. A sheet lies inside the window, which then
                    // stays the target.
                    if (auto* dialog = window->findChild<QDialog*>(QString::fromLatin1(shown)))
                        target = dialog;
                }
                EXPECT_TRUE(testing::untilStill(target));
                const QString file = QStringLiteral("settings-billing-%1-%2-%3.png")
                                         .arg(QString::fromLatin1(name), dark ? u"dark"_qs : u"light"_qs,
                                             language == Language::english ? u"en"_qs : u"bg"_qs);
                EXPECT_TRUE(target->grab().save(QDir(testing::screenshotDir()).filePath(file))) << file.toStdString();
                if (auto* dialog = window->findChild<QDialog*>(u"bankAccountDialog"_qs))
                    dialog->reject();
                if (auto* sheet = window->findChild<AppBottomSheet*>())
                    sheet->dismiss();
                // The dismissed sheet's deferred deletion runs before the next picture.
                EXPECT_TRUE(testing::eventually([&] { return window->findChild<AppBottomSheet*>() == nullptr; }));
            }
        }
        // The application theme outlives this test and the last round was dark, so the light theme
        // is put back.
        applyApplicationTheme(buildLightTheme());
        window.reset();
    };
    shoot(QSize(420, 800), "compact-cards", nullptr, nullptr);
    shoot(QSize(420, 800), "editor-sheet", "sheet", "bankAccountEditorSheet");
}

// With the settings module in place, a bank account written through the settings' controller
// tells the finance documents, which read the accounts again for their next PDF.
TEST_F(BankAccountScreenTest, AWrittenBankAccountReachesTheDocuments)
{
    AppModules modules;
    registerSettingsModule(modules);
    // The module's overrides are added before openAccount(), so that the container is created with
    // them in place.
    for (const ProviderOverride& o : modules.appOverrides())
        appOverrides.push_back(o);
    ProviderContainer& container = openAccount(*client, userId);
    BankAccountsController& controller = container.read(bankAccountsControllerProvider);
    // The first load has to finish before the revision is read. The 0 below shows that loading
    // alone does not raise it; the single write then takes it to 1.
    ASSERT_TRUE(testing::eventually([&] { return !controller.state().isLoading; }));
    EXPECT_EQ(container.read(bankAccountsRevisionProvider), 0);
    BankAccount account;
    account.bankName = u"Documents Bank"_qs;
    account.iban = u"BG55DOCS00000000000005"_qs;
    account.swiftCode = u"UNCRBGSF"_qs;
    account.currency = u"EUR"_qs;
    runTask(controller.addBankAccount(account));
    EXPECT_EQ(container.read(bankAccountsRevisionProvider), 1);
    const QList<BankAccount> printed =
        runTask(container.read(financeDocumentsExtensionsPoint)->fetchBankAccounts(container));
    // No company data is seeded in this test, so the account added above is the only one the
    // documents can find.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.front().iban, u"BG55DOCS00000000000005"_qs) << "the documents read the decrypted account";
}

} // namespace
} // namespace quorvane
