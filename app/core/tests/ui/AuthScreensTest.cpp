/*
 * Drives the login, registration, password reset and welcome pages through their widgets and
 * checks what they show, what they ask of the account services and where they navigate. A test
 * builds an AuthScreensFixture, puts a page in a window, types and clicks, then reads the requests
 * recorded in f.auth.calls or f.account.calls. The outcome of a sign-in or sign-up is played by
 * hand with f.auth.set, and recovery links with f.intent.set; the page redraws from that state and
 * f.router tells where it went. A login or registration page must submit before an outcome is set,
 * because it ignores outcomes of attempts that are not its own. The fixture is declared before the
 * window, so the window and its page are destroyed first, while the state they use still exists.
 */
#include "core/ui/auth/LoginPage.h"
#include "core/ui/auth/RegisterPage.h"
#include "core/ui/auth/ResetPasswordPage.h"
#include "core/ui/auth/WelcomePage.h"

#include "AuthFakes.h"
#include "UiTestSupport.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AuthErrorMapping.h"
#include "core/auth/ProfileController.h"
#include "core/auth/ProfileRepository.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/auth/AuthFields.h"
#include "core/ui/auth/BusyButton.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/ExpectedWarnings.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace quorvane;
using namespace quorvane::testing;

namespace {
// A window holding one page, the way the application root holds it.
template<typename Page, typename... Args>
Page* showPage(QWidget* window, Args&&... args)
{
    // Constructing the layout with the window installs it there, so the window owns it. With zero
    // margins the page fills the window, which the tests that compare page and window sizes depend
    // on.
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // The page is built from the caller's arguments alone; addWidget then makes it a child of the
    // window. The returned pointer is therefore not to be deleted and is good only while the
    // window lives.
    auto* page = new Page(std::forward<Args>(args)...);
    layout->addWidget(page);
    // Shown only after the page is in the layout, so the page appears with the window. The
    // isVisible checks in the tests need this, since a widget counts as visible only when its
    // ancestors are shown too.
    window->show();
    return page;
}

// Brings the login page to the state where it waits for an outcome, with details that pass its
// field checks. It uses setText, which replaces earlier input, so it can follow a rejected attempt
// on the same page.
void fillAndSubmitLogin(QWidget* page)
{
    child<QLineEdit>(page, "loginEmail")->setText(QStringLiteral("ana@firm.bg"));
    child<QLineEdit>(page, "loginPassword")->setText(QStringLiteral("secret1"));
    click(child<QPushButton>(page, "loginSignIn"));
}

// Finds the message label by the field's name plus "Error", so "loginEmail" looks for
// "loginEmailError". A missing label and a hidden one both give an empty string, so an empty
// result means only that no message is showing. Visibility is asked relative to the page, so it
// does not depend on the window being on screen.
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
    // Submitting the untouched form has to report both fields at once, not stop at the first empty
    // one.
    click(child<QPushButton>(page, "loginSignIn"));
    EXPECT_EQ(errorOf(page, "loginEmail"), QStringLiteral("Please enter email"));
    EXPECT_EQ(errorOf(page, "loginPassword"), QStringLiteral("Please enter your password"));
    // An empty call list proves that the field checks ended the submit before a request was made.
    EXPECT_TRUE(f.auth.calls.isEmpty());

    QTest::keyClicks(child<QLineEdit>(page, "loginEmail"), QStringLiteral("ana@localhost"));
    // The spaces around the password are deliberate: they must reach the sign-in call unchanged,
    // while those around the address are removed.
    QTest::keyClicks(child<QLineEdit>(page, "loginPassword"), QStringLiteral(" pass "));
    click(child<QPushButton>(page, "loginSignIn"));
    EXPECT_EQ(errorOf(page, "loginEmail"), QStringLiteral("Please enter email")); // no dot after "@"
    EXPECT_TRUE(f.auth.calls.isEmpty());

    // setText replaces the rejected address, whereas keyClicks would have added to it. The
    // password field still holds " pass " from the step above.
    child<QLineEdit>(page, "loginEmail")->setText(QStringLiteral("  ana@firm.bg "));
    QTest::keyClick(child<QLineEdit>(page, "loginPassword"), Qt::Key_Return); // "done" submits
    // The recorded call reads operation, address, password. The address has lost its outer spaces
    // and the password has kept them; a single entry also shows that the two rejected submits sent
    // nothing.
    EXPECT_EQ(f.auth.calls, QStringList{QStringLiteral("signIn|ana@firm.bg| pass ")});
    EXPECT_TRUE(errorOf(page, "loginEmail").isEmpty());

    // Loading: inputs, links and menus are off; the button shows the busy label.
    auto* signIn = child<BusyButton>(page, "loginSignIn");
    // No outcome has been set on f.auth, so the attempt is still running and the page has to stay
    // in its busy state.
    EXPECT_TRUE(signIn->isBusy());
    EXPECT_EQ(signIn->busyLabel(), QStringLiteral("Signing in…"));
    for (const char* name : {"loginEmail", "loginPassword", "loginForgotPassword", "loginCreateAccount",
                             "languageMenu", "themeMenu"})
        EXPECT_FALSE(child(page, name)->isEnabled()) << name;
    auto* password = child<PasswordField>(page, "loginPassword");
    // Called directly, since this tests the field's own rule: while the page is loading, a toggle
    // must not reveal the password.
    password->toggleVisibility();
    EXPECT_TRUE(password->isObscured());
}

TEST(LoginPage, PanelsForConfirmationAndErrorAndTheWayOnAfterSignIn)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    // The code carries outer spaces and mixed case, so the routes checked below show that it is
    // trimmed but keeps its case.
    auto* page = showPage<LoginPage>(window.get(), f.context(), QStringLiteral("  AbC-12 "));
    fillAndSubmitLogin(page);
    // The outcome is set after the submit, because only then does the page treat it as the answer
    // to its own attempt. Waiting for confirmation leaves the sign-in button in place, unlike the
    // error state further down.
    f.auth.set(AuthView::Kind::confirmationNeeded);
    EXPECT_EQ(child<QLabel>(page, "authStatusTitle")->text(), QStringLiteral("Confirm your email"));
    EXPECT_TRUE(child(page, "loginSignIn")->isVisible());
    EXPECT_TRUE(child(page, "authStatusHint")->isVisible());

    f.auth.set(AuthView::Kind::error, QStringLiteral("An unexpected error occurred. Please try again."));
    // The general error text is not shown as it stands: the page puts its own sign-in wording in
    // both the title and the message.
    const QString fixed = QStringLiteral("We couldn't sign you in. Please check your details and try again.");
    EXPECT_EQ(child<QLabel>(page, "authStatusTitle")->text(), fixed);
    EXPECT_EQ(child<QLabel>(page, "authStatusMessage")->text(), fixed);
    EXPECT_FALSE(child(page, "loginSignIn")->isVisible());
    EXPECT_TRUE(child(page, "loginTryAgain")->isVisible());

    // Going to registration must not lose the invitation, so the code travels in the route's
    // query.
    click(child<QPushButton>(page, "loginCreateAccount"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/register?inviteCode=AbC-12"));

    // The router's user is set before the authenticated state is announced, so both already agree
    // when the page reacts by navigating.
    f.routerAuth.user = QStringLiteral("u1");
    f.auth.set(AuthView::Kind::authenticated);
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/accept-invitation?code=AbC-12"));
    // Without an invitation the way on is onboarding. A code made only of spaces counts as none,
    // so it does not lead to an invitation page with an empty code.
    EXPECT_EQ(locationAfterSignIn(std::nullopt), QStringLiteral("/onboarding"));
    EXPECT_EQ(locationAfterSignIn(QStringLiteral("  ")), QStringLiteral("/onboarding"));
}

// The service being down, the e-mail limit and wrong details are three different things to do
// about, so the panel names each cause, in the page's language.
TEST(LoginPage, ErrorPanelNamesTheCause)
{
    // One row is a failure cause, the language of the page and the exact text expected. The text
    // is a UTF-8 literal, hence fromUtf8 where it is compared.
    struct Case {
        AuthErrorCategory category;
        Language language;
        const char* shown;
    };
    const Case cases[] = {
        {AuthErrorCategory::serviceUnavailable, Language::english,
            "The service is temporarily unavailable. Your login details were not checked. Please try again."},
        {AuthErrorCategory::serviceUnavailable, Language::bulgarian,
            "Услугата временно не е налична. Данните за вход не са проверени. Моля, опитайте отново."},
        {AuthErrorCategory::rateLimited, Language::english, "Too many attempts. Please try again later."},
        {AuthErrorCategory::rateLimited, Language::bulgarian, "Твърде много опити. Моля, опитайте отново по-късно."},
        {AuthErrorCategory::confirmationResendFailed, Language::english,
            "We could not send the confirmation email. Please try again."},
        {AuthErrorCategory::invalidCredentials, Language::english, "The email or password is incorrect."},
        {AuthErrorCategory::invalidCredentials, Language::bulgarian, "Имейлът или паролата са неправилни."},
        {AuthErrorCategory::unexpected, Language::bulgarian,
            "Входът не бе успешен. Проверете данните си и опитайте отново."},
    };
    for (const Case& c : cases) {
        // The assertions are shared by all rows, so the expected text is added to a failure to
        // tell which row broke.
        SCOPED_TRACE(std::string(c.shown));
        // A new fixture and window for each row keep the previous row's error and language from
        // making the next one pass.
        AuthScreensFixture f;
        auto window = makeWindow(QSize(1024, 768), c.language);
        auto* page = showPage<LoginPage>(window.get(), f.context(), std::nullopt);
        fillAndSubmitLogin(page);
        // The state carries a message and not the category, so the page has to recognise the
        // canonical text and choose its own wording in the window's language. If the two sides
        // stopped agreeing on that text, these rows would fail.
        f.auth.set(AuthView::Kind::error, authErrorCanonicalMessage(c.category));
        EXPECT_EQ(child<QLabel>(page, "authStatusTitle")->text(), QString::fromUtf8(c.shown));
        EXPECT_TRUE(child(page, "loginTryAgain")->isVisible());
    }
}

// The sign-in state is shared by the pages; what one page's attempt left in it is not shown by
// the next page, which starts clean until its own attempt.
TEST(AuthPages, EachPageStartsCleanAndShowsOnlyItsOwnAttempt)
{
    AuthScreensFixture f;
    // This error exists before any page does, as if left by an earlier login attempt.
    f.auth.set(AuthView::Kind::error, QStringLiteral("The email or password is incorrect."));
    {
        // The inner block ends this window's life, so the registration page is gone before the
        // login page is built on the same state.
        auto window = makeWindow();
        auto* page = showPage<RegisterPage>(window.get(), f.context(), std::nullopt);
        EXPECT_FALSE(child(page, "registerError")->isVisible());
        EXPECT_TRUE(child(page, "registerCreateAccount")->isVisible());
        f.auth.set(AuthView::Kind::confirmationNeeded); // another page's sign-in outcome
        EXPECT_FALSE(child(page, "registerSuccess")->isVisible());
    }
    // Now the other way round: a failure worded for registration is waiting when the login page
    // opens.
    f.auth.set(AuthView::Kind::error, QStringLiteral("We could not create the account. Please try again."));
    auto window = makeWindow();
    auto* page = showPage<LoginPage>(window.get(), f.context(), std::nullopt);
    EXPECT_FALSE(child(page, "loginStatusPanel")->isVisible());
    EXPECT_TRUE(child(page, "loginSignIn")->isVisible());
    EXPECT_FALSE(child(page, "loginTryAgain")->isVisible());
    // After the page's own submit the same kind of state must appear. Without this half, a page
    // that never showed errors would pass.
    fillAndSubmitLogin(page);
    f.auth.set(AuthView::Kind::error, QStringLiteral("The email or password is incorrect."));
    EXPECT_TRUE(child(page, "loginStatusPanel")->isVisible());
}

// Texts already on screen, the field checks and the error panel, follow a language switch.
TEST(AuthPages, MessagesOnScreenFollowTheLanguage)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* login = showPage<LoginPage>(window.get(), f.context(), std::nullopt);
    click(child<QPushButton>(login, "loginSignIn"));
    EXPECT_EQ(errorOf(login, "loginEmail"), QStringLiteral("Please enter email"));
    // Only the language changes here; there is no new submit. The messages must therefore be
    // produced again from the failed check rather than kept as finished text.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(errorOf(login, "loginEmail"), QStringLiteral("Моля, въведете имейл"));
    EXPECT_EQ(errorOf(login, "loginPassword"), QStringLiteral("Моля, въведете парола"));
    fillAndSubmitLogin(login);
    // The error arrives while the page is Bulgarian and is read after the switch back, so the
    // English title shows that the panel was translated anew.
    f.auth.set(AuthView::Kind::error, QStringLiteral("The email or password is incorrect."));
    AppStrings::setScope(window.get(), Language::english);
    EXPECT_EQ(child<QLabel>(login, "authStatusTitle")->text(), QStringLiteral("The email or password is incorrect."));

    // The second window starts in English although the first was switched to Bulgarian and back:
    // the language scope belongs to a window, so the reset page is switched through its own.
    auto resetWindow = makeWindow();
    auto* reset = showPage<ResetPasswordPage>(resetWindow.get(), f.context());
    click(child<QPushButton>(reset, "resetSendLink"));
    EXPECT_EQ(errorOf(reset, "resetEmail"), QStringLiteral("Enter your email address."));
    AppStrings::setScope(resetWindow.get(), Language::bulgarian);
    EXPECT_EQ(errorOf(reset, "resetEmail"), QStringLiteral("Въведете имейл адреса си."));
}

TEST(LoginPage, LanguageAndThemeMenusStoreTheChoice)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Unhandled error: Could not save locale preference"));
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<LoginPage>(window.get(), f.context(), std::nullopt);
    auto* themeMenu = child<QToolButton>(page, "themeMenu");
    EXPECT_EQ(themeMenu->toolTip(), QStringLiteral("Theme"));
    // The pointer left while the menu was open: no hover highlight stays behind.
    QCursor::setPos(window->mapToGlobal(QPoint(1, window->height() - 2)));
    // The hover flag is set by hand because no real pointer entered the button. The cursor was
    // first moved to the window's lower left corner, away from the button; at a height of 768 that
    // is x 1, y 766.
    themeMenu->setAttribute(Qt::WA_UnderMouse, true);
    // Emitting the signal directly runs the button's clean-up without opening a popup, which would
    // depend on the platform's window handling.
    emit themeMenu->menu()->aboutToHide();
    EXPECT_FALSE(themeMenu->testAttribute(Qt::WA_UnderMouse));
    themeMenu->menu()->findChild<QAction*>(QStringLiteral("themeDark"))->trigger();
    EXPECT_EQ(f.preferences.values.value(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    // The count is remembered and compared after the second choice, because the stored value would
    // read "dark" whether or not it had been written again.
    const int writes = f.preferences.writes;
    page->findChild<QAction*>(QStringLiteral("themeDark"))->trigger(); // already current: no write
    EXPECT_EQ(f.preferences.writes, writes);

    // Each language by its own name, whatever the page speaks.
    EXPECT_EQ(page->findChild<QAction*>(QStringLiteral("languageBulgarian"))->text(), QString::fromUtf8("Български"));
    EXPECT_EQ(page->findChild<QAction*>(QStringLiteral("languageEnglish"))->text(), QStringLiteral("English"));
    page->findChild<QAction*>(QStringLiteral("languageBulgarian"))->trigger();
    EXPECT_EQ(f.preferences.values.value(QStringLiteral("app_locale")), QStringLiteral("bg"));
    // The choice must reach both the stored preference and the running locale; checking one alone
    // would miss a language that is lost at restart or not applied now.
    EXPECT_EQ(f.locale.language(), Language::bulgarian);

    // A refused write keeps the state and reaches the error hooks instead of the log alone.
    BackendClient client(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon")},
                         buildBackendHttpClient(nullptr, quorvane::testing::systemClock()), quorvane::testing::systemClock());
    // The reporter runs on the fixture's clock and is connected before the refusal is switched on.
    // The failed write is then the first event it can receive from this test's language choice.
    AppErrorReporter reporter(f.clock);
    runTask(configureDiagnostics(reporter, client, []() -> QCoro::Task<QString> { co_return QString("1.0.0+1"); }));
    f.preferences.refuse = true;
    page->findChild<QAction*>(QStringLiteral("languageEnglish"))->trigger();
    // The locale stays at "bg", so the running language does not get ahead of what was stored when
    // the write fails.
    EXPECT_EQ(f.locale.localeName(), QStringLiteral("bg"));
    // ASSERT and not EXPECT: the next line takes the first event, which must not happen on an
    // empty list.
    ASSERT_EQ(reporter.recentEvents().size(), 1);
    const Json& event = reporter.recentEvents().front();
    EXPECT_EQ(event["feature"], "framework");
    EXPECT_EQ(event["category"], "invalid_state");

    // The page takes its texts from the scope on its window, so the test sets this itself, apart
    // from the locale stored above.
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(child<QLabel>(page, "loginHeading")->text(), QStringLiteral("Вход"));
    EXPECT_EQ(child<QPushButton>(page, "loginSignIn")->text(), QStringLiteral("Влез"));
    EXPECT_EQ(child<QToolButton>(page, "languageMenu")->toolTip(), QStringLiteral("Език"));
}

TEST(RegisterPage, MismatchInviteNoteAndErrorTexts)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    // The same code is shown in two forms: upper case in the note the user reads, but only
    // trimmed, as "inv-7x", in the route back to login at the end.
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
    // The disabled button would swallow a click, so submit is called directly to show that the
    // mismatch is also refused inside it, as when another path such as a key press leads there.
    page->submit(); // differing texts: nothing happens
    EXPECT_TRUE(f.auth.calls.isEmpty());

    // keyClicks adds to the field, so "secret" becomes "secret1" and matches. The warning has to
    // go while typing, without a submit.
    QTest::keyClicks(child<QLineEdit>(page, "registerConfirmPassword"), QStringLiteral("1"));
    EXPECT_FALSE(child(page, "registerMismatch")->isVisible());
    click(child<QPushButton>(page, "registerCreateAccount"));
    // The recorded call reads operation, address, first name, last name, password. The
    // confirmation is used only for the comparison and is not passed on.
    EXPECT_EQ(f.auth.calls, QStringList{QStringLiteral("signUp|ana@firm.bg |Ana|Petrova|secret1")});
    EXPECT_TRUE(child(page, "registerProgress")->isVisible());

    f.auth.set(AuthView::Kind::error, QStringLiteral("An unexpected error occurred. Please try again."));
    EXPECT_EQ(child<QLabel>(page, "registerError")->text(),
              QStringLiteral("We couldn't sign you in. Please check your details and try again."));
    // A text the page has no wording of its own for is shown word for word, unlike the general
    // error before it.
    f.auth.set(AuthView::Kind::error, QStringLiteral("Something the backend said"));
    EXPECT_EQ(child<QLabel>(page, "registerError")->text(), QStringLiteral("Something the backend said"));

    // Success replaces the create button with the way to login, so the same account cannot be
    // requested again from this view.
    f.auth.set(AuthView::Kind::confirmationNeeded);
    EXPECT_TRUE(child(page, "registerSuccess")->isVisible());
    EXPECT_FALSE(child(page, "registerCreateAccount")->isVisible());
    click(child<QPushButton>(page, "registerGoToLogin"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/login?inviteCode=inv-7x"));
}

// Every message over the page's button keeps 12 px clear of it: the confirmation stood on the
// top edge of "Go to Login".
TEST(RegisterPage, AMessageStandsTwelvePixelsAboveItsButton)
{
    // Each row brings a fresh page to one state through reach, then names the message and the
    // button to measure. The two labels used with the create button are separate widgets, so each
    // needs its own row.
    const struct Case {
        const char* name;
        const char* message;
        const char* button;
        std::function<void(AuthScreensFixture&, RegisterPage*)> reach;
    } cases[] = {
        {"confirmation", "registerSuccess", "registerGoToLogin",
            [](AuthScreensFixture& f, RegisterPage* page) {
                // On an untouched form both password fields are empty and so equal, which means
                // the mismatch rule does not stop this submit. It makes the outcome set next the
                // page's own.
                page->submit();
                f.auth.set(AuthView::Kind::confirmationNeeded);
            }},
        {"error", "registerError", "registerCreateAccount",
            [](AuthScreensFixture& f, RegisterPage* page) {
                page->submit();
                f.auth.set(AuthView::Kind::error, QStringLiteral("Something the backend said"));
            }},
        {"mismatch", "registerMismatch", "registerCreateAccount",
            [](AuthScreensFixture&, RegisterPage* page) {
                // No submit is needed: "other" against an empty password already differs, and the
                // warning follows the typing.
                QTest::keyClicks(child<QLineEdit>(page, "registerConfirmPassword"), QStringLiteral("other"));
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AuthScreensFixture f;
        auto window = makeWindow();
        auto* page = showPage<RegisterPage>(window.get(), f.context(), std::nullopt);
        c.reach(f, page);
        auto* message = child<QLabel>(page, c.message);
        QWidget* button = child(page, c.button);
        ASSERT_TRUE(eventually([&] { return message->isVisible() && button->isVisible(); }));
        // Visible does not yet mean placed. Pending layout events are handled first, or the
        // positions could be those from before the message appeared.
        QApplication::processEvents();
        // Measured from the label's contents and not its frame, so space made by the label's own
        // bottom margin counts as distance. QRect's bottom is the last row inside the rectangle.
        const int textBottom = message->mapTo(page, message->contentsRect().bottomLeft()).y();
        const int buttonTop = button->mapTo(page, QPoint(0, 0)).y();
        // The 1 is taken off because both ends are pixel rows: with the text ending at row 99 and
        // the button starting at row 112, 112 - 99 - 1 leaves 12 free rows.
        EXPECT_GE(buttonTop - textBottom - 1, 12);
    }
}

TEST(ResetPasswordPage, RequestThenLinkSentWithCountdown)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    EXPECT_EQ(page->currentView(), ResetPasswordPage::View::request);
    click(child<QPushButton>(page, "resetSendLink"));
    EXPECT_EQ(errorOf(page, "resetEmail"), QStringLiteral("Enter your email address."));
    // An address without a dot after the "@" gets a different message from an empty field, so the
    // user can tell missing from malformed.
    QTest::keyClicks(child<QLineEdit>(page, "resetEmail"), QStringLiteral("ana@localhost"));
    click(child<QPushButton>(page, "resetSendLink"));
    EXPECT_EQ(errorOf(page, "resetEmail"), QStringLiteral("Enter a valid email address."));
    child<QLineEdit>(page, "resetEmail")->setText(QStringLiteral(" anastasia@firm.bg "));
    click(child<QPushButton>(page, "resetSendLink"));
    // The request runs as a task, so the view changes only after events are handled. ASSERT ends
    // the test here, because the checks below make sense only in the link-sent view.
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::linkSent; }));
    EXPECT_EQ(f.account.calls, QStringList{QStringLiteral("reset|anastasia@firm.bg")});
    // The name before the "@" is masked after two letters: the nine letters of "anastasia" become
    // "an" and seven stars, and the domain stays readable.
    EXPECT_EQ(child<QLabel>(page, "resetSentAddress")->text(), QStringLiteral("an*******@firm.bg"));
    EXPECT_EQ(page->resendCountdown(), 30);
    auto* resend = child<QPushButton>(page, "resetResend");
    EXPECT_EQ(resend->text(), QStringLiteral("Resend in 30 seconds"));
    EXPECT_FALSE(resend->isEnabled());
    // The countdown runs on the fixture's clock, so no real time passes: 30 - 29 leaves 1 with the
    // button still disabled, and one more second ends it exactly at the limit.
    f.clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(resend->text(), QStringLiteral("Resend in 1 seconds"));
    f.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(resend->text(), QStringLiteral("Resend link"));
    EXPECT_TRUE(resend->isEnabled());
    click(resend); // the address sent before goes again and the count starts over
    // The count had run out, so reading 30 again can only come from the second request. The email
    // field is no longer on view, so the page must have kept the address.
    ASSERT_TRUE(eventually([&] { return page->resendCountdown() == 30; }));
    EXPECT_EQ(f.account.calls.last(), QStringLiteral("reset|anastasia@firm.bg"));
    EXPECT_EQ(f.account.calls.size(), 2);
}

TEST(ResetPasswordPage, NewPasswordViewValidatesAndShowsTheInvalidLinkPanel)
{
    AuthScreensFixture f;
    auto window = makeWindow(QSize(1024, 768), Language::bulgarian);
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    // A provisional recovery without a user is enough to open the new-password form, but not to
    // change the password, as the end of this test shows.
    f.intent.set(AuthRecoveryIntentStatus::provisional, std::nullopt);
    EXPECT_EQ(page->currentView(), ResetPasswordPage::View::newPassword);
    // Five characters, one below the minimum of six. With the confirmation left empty, both fields
    // have to report their own error.
    QTest::keyClicks(child<QLineEdit>(page, "resetNewPassword"), QStringLiteral("12345"));
    click(child<QPushButton>(page, "resetUpdatePassword"));
    EXPECT_EQ(errorOf(page, "resetNewPassword"), QStringLiteral("Паролата трябва да съдържа поне 6 знака."));
    EXPECT_EQ(errorOf(page, "resetConfirmPassword"), QStringLiteral("Въведете парола."));
    // Adds to the five characters already there, giving "123456", exactly the minimum, which must
    // be accepted.
    QTest::keyClicks(child<QLineEdit>(page, "resetNewPassword"), QStringLiteral("6"));
    QTest::keyClicks(child<QLineEdit>(page, "resetConfirmPassword"), QStringLiteral("123456"));
    click(child<QPushButton>(page, "resetUpdatePassword"));
    // The recovery is not confirmed for the session user: the invalid-link panel.
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::invalidLink; }));
    EXPECT_EQ(child<QLabel>(page, "resetNoticeTitle")->text(), QStringLiteral("Невалидна или изтекла връзка"));
    click(child<QPushButton>(page, "resetNoticeAction"));
    // The button first signs out and only then leads to login, so the new location has to be
    // waited for.
    ASSERT_TRUE(eventually([&] { return f.router.currentLocation() == QStringLiteral("/login"); }));
    EXPECT_TRUE(f.intent.isIdle());
    // The sign-out is the only account request: the new password was not sent for the unconfirmed
    // recovery.
    EXPECT_EQ(f.account.calls, QStringList{QStringLiteral("signOut")});
}

TEST(ResetPasswordPage, SuccessPanelContinuesToLogin)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    // Confirmed for a named user, in contrast to the provisional recovery above; this is what lets
    // the update go through.
    f.intent.set(AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"));
    QTest::keyClicks(child<QLineEdit>(page, "resetNewPassword"), QStringLiteral("secret1"));
    QTest::keyClicks(child<QLineEdit>(page, "resetConfirmPassword"), QStringLiteral("secret1"));
    // Return in the last field must submit just as the update button does.
    QTest::keyClick(child<QLineEdit>(page, "resetConfirmPassword"), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::success; }));
    EXPECT_EQ(child<QLabel>(page, "resetNoticeMessage")->text(),
              QStringLiteral("Your password has been updated. You can now sign in with your new password."));
    // The recovery is reported finished exactly once, so a second report from the same update
    // would fail here.
    EXPECT_EQ(f.finished, 1);
    click(child<QPushButton>(page, "resetNoticeAction"));
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/login"));
}

// "Password updated" has no field: Enter goes on as its one button does.
TEST(ResetPasswordPage, EnterOnTheSuccessPanelContinuesToLogin)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    window->show();
    window->activateWindow();
    f.intent.set(AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"));
    QTest::keyClicks(child<QLineEdit>(page, "resetNewPassword"), QStringLiteral("secret1"));
    QTest::keyClicks(child<QLineEdit>(page, "resetConfirmPassword"), QStringLiteral("secret1"));
    QTest::keyClick(child<QLineEdit>(page, "resetConfirmPassword"), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::success; }));
    // The key goes to whichever widget the page left in focus, not to the button by name; sending
    // it to the button would pass even if focus had stayed on a hidden field. The null check must
    // come first, as a key cannot be sent to no widget.
    QWidget* focused = window->focusWidget();
    ASSERT_NE(focused, nullptr);
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/login"));
}

// After one reset went through, the user signs in again; a second link that the backend refuses
// shows the invalid-link view, not the earlier "Password updated", and no view is a dead end.
TEST(ResetPasswordPage, ALaterRefusedLinkIsNotHiddenByAnEarlierSuccess)
{
    AuthScreensFixture f;
    auto window = makeWindow();
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    f.intent.set(AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"));
    child<QLineEdit>(page, "resetNewPassword")->setText(QStringLiteral("secret1"));
    child<QLineEdit>(page, "resetConfirmPassword")->setText(QStringLiteral("secret1"));
    click(child<QPushButton>(page, "resetUpdatePassword"));
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::success; }));

    // The user signs in again on the same page object, which still remembers its earlier success.
    f.routerAuth.user = QStringLiteral("u1");
    f.auth.set(AuthView::Kind::authenticated);
    f.intent.set(AuthRecoveryIntentStatus::failed, std::nullopt);
    // A failed recovery takes precedence over the remembered success. Checked in the reverse
    // order, the page would tell the user that a refused link had worked.
    EXPECT_EQ(page->currentView(), ResetPasswordPage::View::invalidLink);
    EXPECT_EQ(child<QLabel>(page, "resetNoticeTitle")->text(), QStringLiteral("Invalid or expired link"));

    // The stale success seen by a signed-in user leads on to the application.
    f.intent.set(AuthRecoveryIntentStatus::idle, std::nullopt);
    // With the recovery idle again, the remembered success is back on view, so it was covered and
    // not erased.
    EXPECT_EQ(page->currentView(), ResetPasswordPage::View::success);
    click(child<QPushButton>(page, "resetNoticeAction"));
    // The same button led to login in the tests without a signed-in user; here there is one, so it
    // goes to the dashboard.
    EXPECT_EQ(f.router.currentLocation(), QStringLiteral("/dashboard"));
}

// The gaps between the rows of the short views stay as designed however tall the window is.
TEST(ResetPasswordPage, ViewsKeepTheirGapsAtEveryHeight)
{
    // Distance from the lower edge of one widget to the top of the next, both in page coordinates
    // so that different parents do not matter. With the upper one at y 100 and 30 high and the
    // lower one at 138, the gap is 138 - 130 = 8.
    const auto gap = [](QWidget* page, const char* above, const char* below) {
        QWidget* a = child(page, above);
        QWidget* b = child(page, below);
        return b->mapTo(page, QPoint(0, 0)).y() - (a->mapTo(page, QPoint(0, 0)).y() + a->height());
    };
    // Three heights, because a layout that spreads spare room between the rows could match the
    // design at one height by chance.
    for (const int height : {600, 900, 1400}) {
        SCOPED_TRACE(height);
        AuthScreensFixture f;
        auto window = makeWindow(QSize(1024, height));
        auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
        // The window's size reaches the page through layout events; measuring earlier would test
        // some other height.
        ASSERT_TRUE(eventually([&] { return page->height() == height; }));
        EXPECT_EQ(gap(page, "resetRequestTitle", "resetRequestText"), 8);
        child<QLineEdit>(page, "resetEmail")->setText(QStringLiteral("ana@firm.bg"));
        click(child<QPushButton>(page, "resetSendLink"));
        ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::linkSent; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(gap(page, "resetSentTitle", "resetSentText"), 12);
        EXPECT_EQ(gap(page, "resetSentText", "resetSentAddress"), 16);
        EXPECT_EQ(gap(page, "resetSentAddress", "resetResend"), 24);
        EXPECT_EQ(gap(page, "resetResend", "resetSentBack"), 8);

        // A confirmed recovery moves the same page from the link-sent view to the new-password
        // form, so the notice view can be measured without a second page.
        f.intent.set(AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"));
        child<QLineEdit>(page, "resetNewPassword")->setText(QStringLiteral("secret1"));
        child<QLineEdit>(page, "resetConfirmPassword")->setText(QStringLiteral("secret1"));
        click(child<QPushButton>(page, "resetUpdatePassword"));
        ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::success; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(gap(page, "resetNoticeTitle", "resetNoticeMessage"), 12);
        EXPECT_EQ(gap(page, "resetNoticeMessage", "resetNoticeAction"), 24);
    }
}

// The card is as tall as the view it shows, not as the tallest of its views.
TEST(ResetPasswordPage, TheCardIsAsTallAsTheViewShown)
{
    AuthScreensFixture f;
    auto window = makeWindow(QSize(1024, 768), Language::bulgarian);
    auto* page = showPage<ResetPasswordPage>(window.get(), f.context());
    // The card holds the views in turn, so its height is compared with the last row of the view on
    // show.
    QWidget* card = child(page, "resetPasswordCard");
    // Room under a view's last row, inside the card's padding of 32.
    const auto roomBelow = [&](const char* last) {
        // The card may still have the previous view's height until pending layout events are
        // handled.
        QCoreApplication::processEvents();
        QWidget* row = child(page, last);
        // What is left between the row's lower edge and the card's. With a card 400 high and the
        // row ending at 365, this gives 35.
        return card->height() - row->mapTo(card, QPoint(0, row->height())).y();
    };
    // The limit of 40 is the padding of 32 and 8 to spare. A card sized for a taller view would
    // leave much more room than that.
    EXPECT_LE(roomBelow("resetRequestBack"), 40) << "the request view";
    child<QLineEdit>(page, "resetEmail")->setText(QStringLiteral("ana@firm.bg"));
    click(child<QPushButton>(page, "resetSendLink"));
    ASSERT_TRUE(eventually([&] { return page->currentView() == ResetPasswordPage::View::linkSent; }));
    EXPECT_LE(roomBelow("resetSentBack"), 40) << "the link-sent view";
}

// The welcome view asks for the profile again once it has started and drawn, never inside its
// start: here the account has no session, so each reading ends in the profile's error again.
TEST(WelcomePage, ReadsTheProfileAgainOnceStarted)
{
    AuthScreensFixture f;
    f.auth.set(AuthView::Kind::authenticated, {}, QStringLiteral("Ana"));
    f.routerAuth.user = QStringLiteral("u1");
    BackendClient client(BackendConfig{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("anon")},
                         buildBackendHttpClient(nullptr, quorvane::testing::systemClock()), quorvane::testing::systemClock());
    ProfileRepository repository(client);
    ProviderContainer app({}, quorvane::testing::systemClock());
    // Locals are destroyed in reverse order, so this container and the controller in it go before
    // the app container, the repository and the client they refer to. Keep the declarations in
    // this order.
    ProviderContainer account(app, ProviderScope::account,
        {profileControllerProvider.overrideWith([&repository](Ref&) { return std::make_unique<ProfileController>(repository); })});
    // Reading the provider creates the controller, whose first reading then runs. The wait lets it
    // end in an error, so that reading cannot be mistaken for one the page asked for.
    ProfileController& profile = account.read(profileControllerProvider);
    ASSERT_TRUE(eventually([&] { return std::holds_alternative<ProfileStateError>(profile.state()); }));
    int changes = 0;
    // Connected only after the first reading has ended, so the counter starts from a settled
    // state.
    QObject::connect(&profile, &ProfileController::stateChanged, [&changes] { ++changes; });

    auto window = makeWindow(QSize(1000, 700));
    PageContext context = f.context();
    context.account = &account;
    // Built here and not with showPage, which constructs and shows in one step: the counter has to
    // be checked between the two.
    auto* page = new WelcomePage(context, window.get());
    EXPECT_EQ(changes, 0) << "nothing is read inside the start";
    page->show();
    // The state was already an error before the page opened, so the state alone would prove
    // nothing. At least two changes mean it left that error and came back to it.
    ASSERT_TRUE(eventually([&] { return changes >= 2 && std::holds_alternative<ProfileStateError>(profile.state()); }));
}

TEST(WelcomePage, GreetsWideAndMovesOnWhenNarrow)
{
    AuthScreensFixture f;
    f.auth.set(AuthView::Kind::authenticated, {}, QStringLiteral("Ana"));
    f.routerAuth.user = QStringLiteral("u1");
    auto window = makeWindow(QSize(600, 600));
    auto* page = showPage<WelcomePage>(window.get(), f.context());
    // Waits for the real width, since the page chooses between staying and moving on by it. 600 is
    // the narrowest width at which this test expects the greeting.
    ASSERT_TRUE(eventually([&] { return page->width() == 600; }));
    EXPECT_EQ(child<QLabel>(page, "welcomeGreeting")->text(), QStringLiteral("Welcome Ana!"));
    // The state now has no name, and the greeting already on screen must fall back to "User"
    // instead of keeping the old name or leaving a blank.
    f.auth.set(AuthView::Kind::authenticated);
    EXPECT_EQ(child<QLabel>(page, "welcomeGreeting")->text(), QStringLiteral("Welcome User!"));
    // One pixel below 600 is enough to send the user on to the dashboard, which fixes the limit
    // exactly and shows that a resize is noticed after the page has opened.
    window->resize(599, 600);
    ASSERT_TRUE(eventually([&] { return f.router.currentLocation() == QStringLiteral("/dashboard"); }));
}
