#include "core/ui/auth/LoginPage.h"
#include "core/ui/auth/RegisterPage.h"
#include "core/ui/auth/ResetPasswordPage.h"
#include "core/ui/auth/WelcomePage.h"

#include "AuthFakes.h"
#include "UiTestSupport.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/ui/auth/AuthWidgets.h"
#include "testing/RunTask.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

using namespace quorvane;
using namespace quorvane::testing;

namespace {
// A window holding one page, the way the application root holds it.
template<typename Page, typename... Args>
Page* showPage(QWidget* window, Args&&... args)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new Page(std::forward<Args>(args)...);
    layout->addWidget(page);
    window->show();
    return page;
}

QString errorOf(QWidget* page, const char* field)
{
    auto* label = page->findChild<QLabel*>(QString::fromLatin1(field) + QStringLiteral("Error"));
    return label && label->isVisibleTo(page) ? label->text() : QString();
}
} // namespace

TEST(LoginPage, ValidatesOnSubmitAndSendsTheTrimmedAddress)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<LoginPage>(window.get(), f.context(), std::nullopt);
    click(child<QPushButton>(page, "loginSignIn"));
    EXPECT_EQ(errorOf(page, "loginEmail"), QStringLiteral("Please enter email"));
    EXPECT_EQ(errorOf(page, "loginPassword"), QStringLiteral("Please enter your password"));
    EXPECT_TRUE(f.auth.calls.isEmpty());

    QTest::keyClicks(child<QLineEdit>(page, "loginEmail"), QStringLiteral("ana@localhost"));
    QTest::keyClicks(child<QLineEdit>(page, "loginPassword"), QStringLiteral(" pass "));
    click(child<QPushButton>(page, "loginSignIn"));
    EXPECT_EQ(errorOf(page, "loginEmail"), QStringLiteral("Please enter email")); // no dot after "@"
    EXPECT_TRUE(f.auth.calls.isEmpty());

    child<QLineEdit>(page, "loginEmail")->setText(QStringLiteral("  ana@firm.bg "));
    QTest::keyClick(child<QLineEdit>(page, "loginPassword"), Qt::Key_Return); // "done" submits
    EXPECT_EQ(f.auth.calls, QStringList{QStringLiteral("signIn|ana@firm.bg| pass ")});
    EXPECT_TRUE(errorOf(page, "loginEmail").isEmpty());

    // Loading: inputs, links and menus are off; the button shows the busy label.
    auto* signIn = child<BusyButton>(page, "loginSignIn");
    EXPECT_TRUE(signIn->isBusy());
    EXPECT_EQ(signIn->busyLabel(), QStringLiteral("Signing in…"));
    for (const char* name : {"loginEmail", "loginPassword", "loginForgotPassword", "loginCreateAccount",
                             "languageMenu", "themeMenu"})
        EXPECT_FALSE(child(page, name)->isEnabled()) << name;
    auto* password = child<PasswordField>(page, "loginPassword");
    password->toggleVisibility();
    EXPECT_TRUE(password->isObscured());
}

TEST(LoginPage, PanelsForConfirmationAndErrorAndTheWayOnAfterSignIn)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<LoginPage>(window.get(), f.context(), QStringLiteral("  AbC-12 "));
    f.auth.set(AuthView::Kind::confirmationNeeded);
    EXPECT_EQ(child<QLabel>(page, "authStatusTitle")->text(), QStringLiteral("Confirm your email"));
    EXPECT_TRUE(child(page, "loginSignIn")->isVisible());
    EXPECT_TRUE(child(page, "authStatusHint")->isVisible());

    f.auth.set(AuthView::Kind::error, QStringLiteral("The email or password is incorrect."));
    const QString fixed = QStringLiteral("We couldn't sign you in. Please check your details and try again.");
    EXPECT_EQ(child<QLabel>(page, "authStatusTitle")->text(), fixed);
    EXPECT_EQ(child<QLabel>(page, "authStatusMessage")->text(), fixed);
    EXPECT_FALSE(child(page, "loginSignIn")->isVisible());
    EXPECT_TRUE(child(page, "loginTryAgain")->isVisible());

    click(child<QPushButton>(page, "loginCreateAccount"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/register?inviteCode=AbC-12"));

    f.routerAuth.user = QStringLiteral("u1");
    f.auth.set(AuthView::Kind::authenticated);
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/accept-invitation?code=AbC-12"));
    EXPECT_EQ(locationAfterSignIn(std::nullopt), QStringLiteral("/onboarding"));
    EXPECT_EQ(locationAfterSignIn(QStringLiteral("  ")), QStringLiteral("/onboarding"));
}

TEST(LoginPage, LanguageAndThemeMenusStoreTheChoice)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<LoginPage>(window.get(), f.context(), std::nullopt);
    auto* themeMenu = child<QToolButton>(page, "themeMenu");
    EXPECT_EQ(themeMenu->toolTip(), QStringLiteral("Theme"));
    themeMenu->menu()->findChild<QAction*>(QStringLiteral("themeDark"))->trigger();
    EXPECT_EQ(f.preferences.values.value(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    const int writes = f.preferences.writes;
    page->findChild<QAction*>(QStringLiteral("themeDark"))->trigger(); // already current: no write
    EXPECT_EQ(f.preferences.writes, writes);

    page->findChild<QAction*>(QStringLiteral("languageBulgarian"))->trigger();
    EXPECT_EQ(f.preferences.values.value(QStringLiteral("app_locale")), QStringLiteral("bg"));
    EXPECT_EQ(f.locale.language(), Language::bulgarian);

    // A refused write keeps the state and reaches the error hooks instead of the log alone.
    BackendClient client(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon")},
                         buildBackendHttpClient(nullptr));
    AppErrorReporter reporter(f.clock);
    runTask(configureDiagnostics(reporter, client, []() -> QCoro::Task<QString> { co_return QString("1.0.0+1"); }));
    f.preferences.refuse = true;
    page->findChild<QAction*>(QStringLiteral("languageEnglish"))->trigger();
    EXPECT_EQ(f.locale.localeName(), QStringLiteral("bg"));
    ASSERT_EQ(reporter.recentEvents().size(), 1);
    const Json& event = reporter.recentEvents().front();
    EXPECT_EQ(event["feature"], "framework");
    EXPECT_EQ(event["category"], "invalid_state");

    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(child<QLabel>(page, "loginHeading")->text(), QStringLiteral("Вход"));
    EXPECT_EQ(child<QPushButton>(page, "loginSignIn")->text(), QStringLiteral("Влез"));
    EXPECT_EQ(child<QToolButton>(page, "languageMenu")->toolTip(), QStringLiteral("Език"));
}

TEST(RegisterPage, MismatchInviteNoteAndErrorTexts)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<RegisterPage>(window.get(), f.context(), QStringLiteral("  inv-7x "));
    EXPECT_EQ(child<QLabel>(page, "registerInviteNote")->text(),
              QStringLiteral("Create your account, then you will return to invitation INV-7X."));
    QTest::keyClicks(child<QLineEdit>(page, "registerFirstName"), QStringLiteral("Ana"));
    QTest::keyClicks(child<QLineEdit>(page, "registerLastName"), QStringLiteral("Petrova"));
    QTest::keyClicks(child<QLineEdit>(page, "registerEmail"), QStringLiteral("ana@firm.bg "));
    QTest::keyClicks(child<QLineEdit>(page, "registerPassword"), QStringLiteral("secret1"));
    QTest::keyClicks(child<QLineEdit>(page, "registerConfirmPassword"), QStringLiteral("secret"));
    EXPECT_TRUE(child(page, "registerMismatch")->isVisible());
    EXPECT_FALSE(child(page, "registerCreateAccount")->isEnabled());
    page->submit(); // differing texts: nothing happens
    EXPECT_TRUE(f.auth.calls.isEmpty());

    QTest::keyClicks(child<QLineEdit>(page, "registerConfirmPassword"), QStringLiteral("1"));
    EXPECT_FALSE(child(page, "registerMismatch")->isVisible());
    click(child<QPushButton>(page, "registerCreateAccount"));
    EXPECT_EQ(f.auth.calls, QStringList{QStringLiteral("signUp|ana@firm.bg |Ana|Petrova|secret1")});
    EXPECT_TRUE(child(page, "registerProgress")->isVisible());

    f.auth.set(AuthView::Kind::error, QStringLiteral("An unexpected error occurred. Please try again."));
    EXPECT_EQ(child<QLabel>(page, "registerError")->text(),
              QStringLiteral("We couldn't sign you in. Please check your details and try again."));
    f.auth.set(AuthView::Kind::error, QStringLiteral("Something the backend said"));
    EXPECT_EQ(child<QLabel>(page, "registerError")->text(), QStringLiteral("Something the backend said"));

    f.auth.set(AuthView::Kind::confirmationNeeded);
    EXPECT_TRUE(child(page, "registerSuccess")->isVisible());
    EXPECT_FALSE(child(page, "registerCreateAccount")->isVisible());
    click(child<QPushButton>(page, "registerGoToLogin"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/login?inviteCode=inv-7x"));
}

TEST(ResetPasswordPage, RequestThenLinkSentWithCountdown)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    EXPECT_EQ(page->currentView(), ResetPasswordPage::View::request);
    click(child<QPushButton>(page, "resetSendLink"));
    EXPECT_EQ(errorOf(page, "resetEmail"), QStringLiteral("Enter your email address."));
    QTest::keyClicks(child<QLineEdit>(page, "resetEmail"), QStringLiteral("ana@localhost"));
    click(child<QPushButton>(page, "resetSendLink"));
    EXPECT_EQ(errorOf(page, "resetEmail"), QStringLiteral("Enter a valid email address."));
    child<QLineEdit>(page, "resetEmail")->setText(QStringLiteral(" anastasia@firm.bg "));
    click(child<QPushButton>(page, "resetSendLink"));
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::linkSent; }));
    EXPECT_EQ(f.account.calls, QStringList{QStringLiteral("reset|anastasia@firm.bg")});
    EXPECT_EQ(child<QLabel>(page, "resetSentAddress")->text(), QStringLiteral("an*******@firm.bg"));
    EXPECT_EQ(page->resendCountdown(), 30);
    auto* resend = child<QPushButton>(page, "resetResend");
    EXPECT_EQ(resend->text(), QStringLiteral("Resend in 30 seconds"));
    EXPECT_FALSE(resend->isEnabled());
    f.clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(resend->text(), QStringLiteral("Resend in 1 seconds"));
    f.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(resend->text(), QStringLiteral("Resend link"));
    EXPECT_TRUE(resend->isEnabled());
    click(resend); // the address sent before goes again and the count starts over
    ASSERT_TRUE(eventually([&] { return page->resendCountdown() == 30; }));
    EXPECT_EQ(f.account.calls.last(), QStringLiteral("reset|anastasia@firm.bg"));
    EXPECT_EQ(f.account.calls.size(), 2);
}

TEST(ResetPasswordPage, NewPasswordViewValidatesAndShowsTheInvalidLinkPanel)
{
    AuthScreensFixture f;
    auto window = makeWindow(QSize(1024, 768), Language::bulgarian);
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    f.intent.set(AuthRecoveryIntentStatus::provisional, std::nullopt);
    EXPECT_EQ(page->currentView(), ResetPasswordPage::View::newPassword);
    QTest::keyClicks(child<QLineEdit>(page, "resetNewPassword"), QStringLiteral("12345"));
    click(child<QPushButton>(page, "resetUpdatePassword"));
    EXPECT_EQ(errorOf(page, "resetNewPassword"), QStringLiteral("Паролата трябва да съдържа поне 6 знака."));
    EXPECT_EQ(errorOf(page, "resetConfirmPassword"), QStringLiteral("Въведете парола."));
    QTest::keyClicks(child<QLineEdit>(page, "resetNewPassword"), QStringLiteral("6"));
    QTest::keyClicks(child<QLineEdit>(page, "resetConfirmPassword"), QStringLiteral("123456"));
    click(child<QPushButton>(page, "resetUpdatePassword"));
    // The recovery is not confirmed for the session user: the invalid-link panel.
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::invalidLink; }));
    EXPECT_EQ(child<QLabel>(page, "resetNoticeTitle")->text(), QStringLiteral("Невалидна или изтекла връзка"));
    click(child<QPushButton>(page, "resetNoticeAction"));
    ASSERT_TRUE(eventually([&] { return f.router.currentLocation() == QStringLiteral("/login"); }));
    EXPECT_TRUE(f.intent.isIdle());
    EXPECT_EQ(f.account.calls, QStringList{QStringLiteral("signOut")});
}

TEST(ResetPasswordPage, SuccessPanelContinuesToLogin)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    f.intent.set(AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"));
    QTest::keyClicks(child<QLineEdit>(page, "resetNewPassword"), QStringLiteral("secret1"));
    QTest::keyClicks(child<QLineEdit>(page, "resetConfirmPassword"), QStringLiteral("secret1"));
    QTest::keyClick(child<QLineEdit>(page, "resetConfirmPassword"), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::success; }));
    EXPECT_EQ(child<QLabel>(page, "resetNoticeMessage")->text(),
              QStringLiteral("Your password has been updated. You can now sign in with your new password."));
    EXPECT_EQ(f.finished, 1);
    click(child<QPushButton>(page, "resetNoticeAction"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/login"));
}

TEST(WelcomePage, GreetsWideAndMovesOnWhenNarrow)
{
    AuthScreensFixture f;
    f.auth.set(AuthView::Kind::authenticated, {}, QStringLiteral("Ana"));
    f.routerAuth.user = QStringLiteral("u1");
    auto window = makeWindow(QSize(600, 600));
    auto* page = showPage<WelcomePage>(window.get(), f.context());
    ASSERT_TRUE(eventually([&] { return page->width() == 600; }));
    EXPECT_EQ(child<QLabel>(page, "welcomeGreeting")->text(), QStringLiteral("Welcome Ana!"));
    f.auth.set(AuthView::Kind::authenticated);
    EXPECT_EQ(child<QLabel>(page, "welcomeGreeting")->text(), QStringLiteral("Welcome User!"));
    window->resize(599, 600);
    ASSERT_TRUE(eventually([&] { return f.router.currentLocation() == QStringLiteral("/dashboard"); }));
}
