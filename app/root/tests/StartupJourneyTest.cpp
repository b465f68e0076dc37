// The program's start and its connection to the service, through the real window, as a person
// meets them: only clicks on what is shown, typed keys and the window's own buttons. The program is
// opened while the service is still starting (it waits, then offers Try Again, and comes up once
// the service answers); the sign-in screen refuses what is missing; the connection goes while the
// user works and the banner says so, counts down, retries and says when it is back; two companies'
// users sign in one after the other on the same desk and neither sees anything of the other's; and
// the sign-in screen's own language menu leads into a Bulgarian part at 1024 px, where the service
// is unavailable for a while. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/startup/.
#include "BulgarianWalk.h"
#include "JourneySteps.h"
#include "RealApp.h"

#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/ui/OutsideScopeReads.h"
#include "harness/BackendClient.h"
#include "root/MainWindow.h"
#include "testing/ExpectedWarnings.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::JourneyAccount;
using quorvane::testing::RealApp;
using quorvane::testing::shown;
using quorvane::testing::shownStartingWith;

namespace {

using quorvane::testing::kSlow;

// One company's user with what they made on their screens: a customer and a worker.
struct Desk {
    JourneyAccount account;
    QString firstName;
    QString lastName;
    QString customer;
    QString worker;
};

// The service as the start finds it while it is still starting: its reads wait long past what the
// program waits for an answer.
void theServiceStillStarting(quorvane::testing::AccountSeed& seed)
{
    seed.fault({{"kind", "delay"}, {"path", "/rest/v1/"}, {"delay_ms", 60000}, {"times", -1}});
}

// The service gone from the network: every read and sign-in has its connection dropped.
void theServiceGone(quorvane::testing::AccountSeed& seed)
{
    seed.fault({{"kind", "drop"}, {"path", "/rest/"}, {"times", -1}});
    seed.fault({{"kind", "drop"}, {"path", "/auth/"}, {"times", -1}});
}

// The service there but overloaded: it answers, with 503 Service Unavailable, to every read; the
// program's own reads lose their connection first, which is what makes it look.
void theServiceUnavailable(quorvane::testing::AccountSeed& seed)
{
    seed.fault({{"kind", "error"}, {"path", "/rest/v1/profiles"}, {"status", 503}, {"code", "503"},
        {"message", "Service Unavailable"}, {"times", -1}});
    seed.fault({{"kind", "drop"}, {"path", "/rest/"}, {"times", -1}});
}

// The sign-in service's access tokens last `seconds` from the next sign-in on; the lifetime
// before is given back.
int accessTokensLasting(RealApp& app, int seconds)
{
    backend::testing::BackendClient admin(app.backend());
    admin.setApiKey(app.backend().serviceKey());
    admin.setBearer(app.backend().serviceKey());
    const auto before = admin.get("/_standin/auth/settings");
    EXPECT_EQ(before.status, 200) << before.body.toStdString();
    const int was = nlohmann::json::parse(before.body.toStdString(), nullptr, false).value("access_token_seconds", 3600);
    const auto answer = admin.post("/_standin/auth/settings", {{"access_token_seconds", seconds}});
    EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
    return was;
}

// The program opened while the service is starting: "Connecting", then, when the service has not
// answered, "Unable to connect" with Try Again; once the service answers, Try Again brings the
// sign-in screen. The window is the program's: its title and its least size.
void openedWhileTheServiceStarts(RealApp& app, quorvane::testing::AccountSeed& seed)
{
    // What the failed starts write to the log, as they should.
    const quorvane::testing::ExpectedWarning failedStart(QStringLiteral("Start-up failed: the backend did not respond"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Connecting to Quorvane"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("This can take a little longer when the service is starting.")))
        << shown(app).toStdString();
    EXPECT_EQ(app.find(QStringLiteral("Try Again")), nullptr) << "Try Again shows only once a start failed";
    app.screenshot(QStringLiteral("connecting"));
    EXPECT_EQ(app.window().windowTitle(), QStringLiteral("Quorvane"));
    EXPECT_EQ(app.window().minimumSize(), QSize(1024, 768));

    ASSERT_TRUE(app.waitFor(QStringLiteral("Unable to connect to Quorvane"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("The service did not respond. Your account and company settings have not been changed.")))
        << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Connecting to Quorvane"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("unable-to-connect"));

    // Still not answering: Try Again ends where it began.
    app.click(QStringLiteral("Try Again"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Unable to connect to Quorvane"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* again = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Try Again")));
        return again && again->isEnabled();
    }, kSlow)) << shown(app).toStdString();
    EXPECT_EQ(app.find(QStringLiteral("Login")), nullptr) << shown(app).toStdString();

    // The service up: the next Try Again opens the program on its sign-in screen.
    seed.clearFaults();
    app.click(QStringLiteral("Try Again"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Login"), kSlow)) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Unable to connect to Quorvane"))) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    app.screenshot(QStringLiteral("signed-out-after-try-again"));
}

// Sign In with nothing filled in, then with an address that has no domain: each field says what
// it needs, and nothing is sent.
void theSignInRefusesWhatIsMissing(RealApp& app)
{
    app.click(QStringLiteral("Sign In"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Please enter email"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Please enter your password"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("sign-in-empty"));
    app.fill(QStringLiteral("Email"), QStringLiteral("vesela@firm"));
    app.fill(QStringLiteral("Password"), QStringLiteral("anything"));
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Please enter email"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Please enter your password"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Signing in…"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("sign-in-no-domain"));
    app.fill(QStringLiteral("Email"), QString());
    app.fill(QStringLiteral("Password"), QString());
}

// A new user's company (registered here unless they have registered before) with its first
// customer and worker, made on the dashboard.
void aCompanyWithItsFirstRecords(RealApp& app, Desk& desk)
{
    if (desk.account.email.isEmpty())
        quorvane::testing::registerAccount(app, desk.account, desk.firstName, desk.lastName);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::createTheCompany(app, desk.account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::addCustomer(app, desk.customer, QStringLiteral("office@") + desk.customer.section(u' ', 0, 0).toLower()
        + QStringLiteral(".bg"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total customers: 1"), kSlow)) << shown(app).toStdString();
    quorvane::testing::messagesRead();
    quorvane::testing::addWorker(app, {desk.worker, QStringLiteral("Driver"), QStringLiteral("+359 887 555 010")},
        QStringLiteral("Total workers: 1"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.screenshot(QStringLiteral("first-records-") + desk.firstName.toLower());
}

// The second user's registration as it goes for someone in a hurry: the confirmation typed
// differently (said at once, the button held back), a password too short (refused by the service
// in its own words), then the right one; signing in before the address is confirmed asks for the
// confirmation; the mail's link confirmed, the sign-in leads to the onboarding.
void aRegistrationWithItsRefusals(RealApp& app, Desk& desk)
{
    ASSERT_TRUE(app.waitFor(QStringLiteral("Login"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Create an account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Register"), kSlow)) << shown(app).toStdString();
    // There and back: the link under the form leads to the sign-in.
    app.click(QStringLiteral("Already have an account? Login"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Forgot password?"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Create an account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Register"), kSlow)) << shown(app).toStdString();

    desk.account.email = quorvane::testing::uniqueEmail(QStringLiteral("startup"));
    desk.account.password = QStringLiteral("Startup-Secret-9");
    app.fill(QStringLiteral("First Name"), desk.firstName);
    app.fill(QStringLiteral("Last Name"), desk.lastName);
    app.fill(QStringLiteral("Email"), desk.account.email);
    app.fill(QStringLiteral("Password"), desk.account.password);
    app.fill(QStringLiteral("Confirm Password"), QStringLiteral("Startup-Secret-6"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Passwords do not match"))) << shown(app).toStdString();
    auto* create = qobject_cast<QAbstractButton*>(app.find(QStringLiteral("Create Account")));
    ASSERT_NE(create, nullptr) << shown(app).toStdString();
    EXPECT_FALSE(create->isEnabled());
    app.screenshot(QStringLiteral("register-passwords-differ"));

    app.fill(QStringLiteral("Password"), QStringLiteral("abc"));
    app.fill(QStringLiteral("Confirm Password"), QStringLiteral("abc"));
    ASSERT_TRUE(app.waitUntilGone(QStringLiteral("Passwords do not match"))) << shown(app).toStdString();
    app.click(QStringLiteral("Create Account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Choose a stronger password."), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("register-weak-password"));

    app.fill(QStringLiteral("Password"), desk.account.password);
    app.fill(QStringLiteral("Confirm Password"), desk.account.password);
    app.click(QStringLiteral("Create Account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Account created successfully!"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Please check your email for confirmation link"))) << shown(app).toStdString();
    EXPECT_FALSE(app.shows(QStringLiteral("Choose a stronger password."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("registered-unconfirmed"));

    // Signed in before the mail is read: the address wants its confirmation first.
    app.click(QStringLiteral("Go to Login"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Forgot password?"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("Email"), desk.account.email);
    app.fill(QStringLiteral("Password"), desk.account.password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Confirm your email"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Your email address needs confirmation before you can sign in."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("sign-in-unconfirmed"));

    const QString confirmation = app.outboxLink(desk.account.email, QStringLiteral("signup"));
    ASSERT_FALSE(confirmation.isEmpty());
    app.followLink(confirmation);
    app.click(QStringLiteral("Sign In"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("How do you want to continue?"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("onboarding-after-confirming"));
}

// Minimised and brought back, as a person does who returns to the program, until the banner with
// `title` shows: the return makes the program look at its connection (a look only every few
// seconds).
void untilTheBannerShows(RealApp& app, const QString& title)
{
    for (int round = 0; round < 8 && !app.shows(title); ++round) {
        app.window().showMinimized();
        app.window().showNormal();
        app.window().activateWindow();
        app.waitFor(title, 7000);
    }
    ASSERT_TRUE(app.waitFor(title, 1000)) << shown(app).toStdString();
}

// The banner sits at the top of the window, no wider than its card may be, inside the window.
void theBannerFits(RealApp& app, const QString& title)
{
    QWidget* label = app.find(title);
    ASSERT_NE(label, nullptr) << shown(app).toStdString();
    QWidget* card = label;
    while (card && card->objectName() != QStringLiteral("connectionBannerCard"))
        card = card->parentWidget();
    ASSERT_NE(card, nullptr);
    const QRect shownAt(card->mapTo(&app.window(), QPoint(0, 0)), card->size());
    EXPECT_LE(shownAt.width(), 620);
    EXPECT_TRUE(app.window().rect().contains(shownAt)) << shownAt.x() << ',' << shownAt.y() << ' ' << shownAt.width() << 'x'
                                                       << shownAt.height();
    EXPECT_LT(shownAt.top(), app.window().height() / 4) << "at the top of the window";
    EXPECT_GE(shownAt.height(), label->sizeHint().height());
}

// What the banner says of one state of the connection, in one language.
struct BannerTexts {
    QString title;
    QString message;
    // The countdown line's start, and its word for one second and for more.
    QString retryingIn;
    QString second;
    QString seconds;
    QString retryNow;
    // Once it is back.
    QString restored;
    QString refreshing;
    // Where the customers list is reached from the navigation.
    QString people;
    QString customers;
};

// Once the user comes back to the program, the banner `texts` tells of the lost connection: its
// message, the seconds to the next try (the word in the number's form, within the longest pause)
// and its button, at the top of the window.
void theBannerTells(RealApp& app, const BannerTexts& texts)
{
    untilTheBannerShows(app, texts.title);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.shows(texts.message)) << shown(app).toStdString();
    const QRegularExpression countdown(u'^' + QRegularExpression::escape(texts.retryingIn) + QStringLiteral("(\\d+) (\\S+)…$"));
    QString line;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(line = shownStartingWith(app, texts.retryingIn)).isEmpty(); }, kSlow))
        << shown(app).toStdString();
    const QRegularExpressionMatch m = countdown.match(line);
    ASSERT_TRUE(m.hasMatch()) << line.toStdString();
    const int seconds = m.captured(1).toInt();
    EXPECT_GE(seconds, 1);
    EXPECT_LE(seconds, 30);
    EXPECT_EQ(m.captured(2), seconds == 1 ? texts.second : texts.seconds) << line.toStdString();
    EXPECT_NE(app.find(texts.retryNow), nullptr) << shown(app).toStdString();
    theBannerFits(app, texts.title);
}

// The service back: the user's try now finds it, the banner says the connection is restored
// (without a button or a countdown) and goes, and `customer` shows on the list again. `picture`
// takes each step's picture.
void backOnTryNow(RealApp& app, quorvane::testing::AccountSeed& seed, const BannerTexts& texts, const QString& customer,
    const std::function<void(const QString&)>& picture)
{
    seed.clearFaults();
    app.click(texts.retryNow);
    ASSERT_TRUE(app.waitFor(texts.restored, kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(texts.refreshing)) << shown(app).toStdString();
    EXPECT_EQ(app.find(texts.retryNow), nullptr) << "no retry once restored";
    EXPECT_TRUE(shownStartingWith(app, texts.retryingIn).isEmpty()) << shown(app).toStdString();
    picture(QStringLiteral("connection-restored"));
    ASSERT_TRUE(app.waitUntilGone(texts.restored, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitFor(customer, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    picture(QStringLiteral("customers-after-the-connection"));
}

// The service goes away (as `away` makes it) while the user works on the customers list: the
// banner `texts` says so, counts down to its next try, and Try again now tries at once while the
// service stays away. Once it is back, the next try says the connection is restored and the banner
// goes; the customers read before show again. `picture` takes each step's picture.
void theConnectionGoesAndComesBack(RealApp& app, quorvane::testing::AccountSeed& seed,
    const std::function<void(quorvane::testing::AccountSeed&)>& away, const BannerTexts& texts, const Desk& desk,
    const std::function<void(const QString&)>& picture)
{
    app.click(texts.people);
    app.click(texts.customers);
    ASSERT_TRUE(app.waitFor(desk.customer, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());

    // What the reads that the loss cuts short write to the log, as they should.
    const quorvane::testing::ExpectedWarning trafficAlerts(QStringLiteral("Traffic notification preferences unavailable"), false);
    away(seed);
    const auto giveBack = qScopeGuard([&] { seed.clearFaults(); });
    theBannerTells(app, texts);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    picture(QStringLiteral("connection-lost"));

    // Still away: a try now ends in the same state, its button usable again for the next.
    app.click(texts.retryNow);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* retry = qobject_cast<QAbstractButton*>(app.find(texts.retryNow));
        return retry && retry->isEnabled() && app.shows(texts.title);
    }, kSlow)) << shown(app).toStdString();

    // Back: the try says so, then the banner goes and the list is the company's still.
    backOnTryNow(app, seed, texts, desk.customer, picture);
}

// Nothing of `other`'s company on the screens of `own`, signed in: the dashboard, the customers
// and the workers (each once its own records show), and the settings.
void nothingOf(RealApp& app, const Desk& own, const Desk& other, const QString& shot)
{
    const QStringList theirs{other.customer, other.worker, other.account.email, other.firstName + u' ' + other.lastName};
    const auto expectNoneShown = [&](const QString& where) {
        const QStringList texts = app.everyShownText();
        for (const QString& text : texts)
            for (const QString& their : theirs)
                EXPECT_FALSE(text.contains(their)) << where.toStdString() << " shows \"" << text.toStdString() << '"';
    };
    app.click(QStringLiteral("Dashboard"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    expectNoneShown(QStringLiteral("the dashboard"));
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Customers"));
    ASSERT_TRUE(app.waitFor(own.customer, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    expectNoneShown(QStringLiteral("the customers"));
    app.screenshot(shot + QStringLiteral("-customers"));
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Workers"));
    ASSERT_TRUE(app.waitFor(own.worker, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    expectNoneShown(QStringLiteral("the workers"));
    app.screenshot(shot + QStringLiteral("-workers"));
    app.click(QStringLiteral("Settings"));
    ASSERT_TRUE(app.waitForAnswers());
    expectNoneShown(QStringLiteral("the settings"));
}

// The office's other company on the same desk: its user registers and starts it once the first
// has signed out, and sees nothing of the first one's; then the first signs in again and finds
// their own records, and nothing of the second's.
void twoCompaniesOnOneDesk(RealApp& app, Desk& first, Desk& second)
{
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::english());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_FALSE(app.shows(first.customer)) << shown(app).toStdString();
    aRegistrationWithItsRefusals(app, second);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    aCompanyWithItsFirstRecords(app, second);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    nothingOf(app, second, first, QStringLiteral("second-company"));
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::english());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::signIn(app, first.account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total customers: 1"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total workers: 1"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("first-company-again"));
    nothingOf(app, first, second, QStringLiteral("first-company-again"));
}

// The second user's forgotten password, in English: the request refuses a missing and a malformed
// address, then tells the link sent and holds its resend back a while; the link (opened in the
// browser, which hands it to the program) leads to the new password, which refuses one too short
// and one confirmed differently; once it is set, the mail's link opened again is refused as used,
// and the new password signs in.
void aForgottenPasswordWithItsRefusals(RealApp& app, Desk& desk)
{
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::english());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("Forgot password?"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Reset your password"), kSlow)) << shown(app).toStdString();
    app.click(QStringLiteral("Send reset link"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enter your email address."))) << shown(app).toStdString();
    app.fill(QStringLiteral("Email address"), QStringLiteral("boris@"));
    app.click(QStringLiteral("Send reset link"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Enter a valid email address."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("reset-malformed-address"));
    app.fill(QStringLiteral("Email address"), desk.account.email);
    app.click(QStringLiteral("Send reset link"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Check your email"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("If an account exists for this email, we've sent a password reset link. Check your inbox and spam folder.")))
        << shown(app).toStdString();
    static const QRegularExpression resendIn(QStringLiteral("^Resend in (\\d+) seconds$"));
    const QRegularExpressionMatch held = resendIn.match(shownStartingWith(app, QStringLiteral("Resend in ")));
    ASSERT_TRUE(held.hasMatch()) << shown(app).toStdString();
    EXPECT_GE(held.captured(1).toInt(), 25);
    EXPECT_LE(held.captured(1).toInt(), 30);
    auto* resend = qobject_cast<QAbstractButton*>(app.find(held.captured(0)));
    ASSERT_NE(resend, nullptr);
    EXPECT_FALSE(resend->isEnabled());
    app.screenshot(QStringLiteral("reset-link-sent"));

    const QString mail = app.outboxLink(desk.account.email, QStringLiteral("recovery"));
    ASSERT_FALSE(mail.isEmpty());
    const QByteArray opened = app.followLink(mail);
    ASSERT_TRUE(app.handOverLink(QString::fromUtf8(opened))) << opened.toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Create a new password"), kSlow)) << shown(app).toStdString();
    app.fill(QStringLiteral("New password"), QStringLiteral("abc"));
    app.fill(QStringLiteral("Confirm new password"), QStringLiteral("abc"));
    app.click(QStringLiteral("Update password"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Password must be at least 6 characters."))) << shown(app).toStdString();
    app.fill(QStringLiteral("New password"), QStringLiteral("Startup-Renewed-4"));
    app.fill(QStringLiteral("Confirm new password"), QStringLiteral("Startup-Renewed-5"));
    app.click(QStringLiteral("Update password"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Passwords do not match."))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("new-password-refused"));
    desk.account.password = QStringLiteral("Startup-Renewed-4");
    app.fill(QStringLiteral("Confirm new password"), desk.account.password);
    app.click(QStringLiteral("Update password"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Password updated"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Your password has been updated. You can now sign in with your new password.")))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("password-updated"));
    app.click(QStringLiteral("Continue"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Forgot password?"), kSlow)) << shown(app).toStdString();

    // The mail's link once more, from the browser: the service refuses it as used, and the program
    // it hands the refusal to says so.
    const QByteArray refused = app.followLink(mail);
    ASSERT_NE(refused, opened);
    ASSERT_TRUE(app.handOverLink(QString::fromUtf8(refused))) << refused.toStdString();
    ASSERT_TRUE(app.waitFor(QStringLiteral("Invalid or expired link"), kSlow)) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("This password reset link is invalid or has expired. Request a new link to continue.")))
        << shown(app).toStdString();
    app.screenshot(QStringLiteral("used-link-refused"));
    app.click(QStringLiteral("Try again"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Forgot password?"), kSlow)) << shown(app).toStdString();
    quorvane::testing::signIn(app, desk.account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    ASSERT_TRUE(app.waitFor(QStringLiteral("Total customers: 1"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("signed-in-with-the-new-password"));
}

// The user's sessions ended elsewhere (every device signed out, as a password changed on another
// computer does) while the program runs: at its next renewal of the sign-in the service refuses
// it, and the program goes back to its sign-in screen with nothing of the company left on it; the
// user signs in again and works on.
void theSessionEndedElsewhere(RealApp& app, quorvane::testing::AccountSeed& seed, const Desk& desk)
{
    // Short-lived sign-ins, so that the renewal comes within the walk.
    const int lifetime = accessTokensLasting(app, 40);
    const auto giveBack = qScopeGuard([&] { accessTokensLasting(app, lifetime); });
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::english());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    quorvane::testing::signIn(app, desk.account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Customers"));
    ASSERT_TRUE(app.waitFor(desk.customer, kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());

    seed.exec(QStringLiteral("delete from auth.sessions where user_id = (select id from auth.users where email = $1)"),
        nlohmann::json::array({desk.account.email.toStdString()}));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Login"), 60000)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    EXPECT_TRUE(app.shows(QStringLiteral("Forgot password?"))) << shown(app).toStdString();
    for (const QString& text : app.everyShownText())
        for (const QString& theirs : {desk.customer, desk.worker, desk.firstName + u' ' + desk.lastName})
            EXPECT_FALSE(text.contains(theirs)) << "the sign-in screen shows \"" << text.toStdString() << '"';
    app.screenshot(QStringLiteral("session-ended-elsewhere"));

    accessTokensLasting(app, lifetime);
    quorvane::testing::signIn(app, desk.account);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.click(QStringLiteral("People"));
    app.click(QStringLiteral("Customers"));
    ASSERT_TRUE(app.waitFor(desk.customer, kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("signed-in-again"));
}

// Signed out, the sign-in screen's language menu turns it Bulgarian and its theme menu dark; at the
// least width a wrong password is refused in Bulgarian, the right one signs in, and the service,
// unavailable for a while, is told of in Bulgarian until it is back.
void inBulgarianFromTheSignInScreen(RealApp& app, quorvane::testing::AccountSeed& seed, const Desk& desk)
{
    quorvane::testing::messagesRead();
    quorvane::testing::signOut(app, quorvane::testing::SignUpTexts::english());
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    app.clickMenuEntry(QStringLiteral("Language"), QStringLiteral("Български"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Вход"), kSlow)) << shown(app).toStdString();
    quorvane::testing::bulgarianMessages().clear();
    quorvane::testing::watchMessages(&app.window());
    app.window().resize(600, app.window().height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == app.window().minimumWidth(); }, kSlow)) << app.window().width();
    ASSERT_EQ(app.window().width(), 1024);
    app.screenshot(QStringLiteral("sign-in-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    // And dark, from the theme menu beside it: the sign-in screen turns dark, and so does what
    // follows the sign-in.
    EXPECT_FALSE(quorvane::testing::isDark(app));
    app.clickMenuEntry(QStringLiteral("Тема"), QStringLiteral("Тъмна"));
    ASSERT_TRUE(app.waitForThemeSettled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return quorvane::testing::isDark(app); }, kSlow));
    app.screenshot(QStringLiteral("sign-in-dark-bg"));
    quorvane::testing::expectBulgarianOnly(app);

    app.click(QStringLiteral("Влез"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Моля, въведете имейл"))) << shown(app).toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Моля, въведете парола"))) << shown(app).toStdString();
    app.screenshot(QStringLiteral("sign-in-empty-bg"));
    quorvane::testing::expectBulgarianOnly(app);

    app.fill(QStringLiteral("Имейл"), desk.account.email);
    app.fill(QStringLiteral("Парола"), QStringLiteral("Not-The-Password-1"));
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("Опитай отново"), kSlow)) << shown(app).toStdString();
    app.screenshot(QStringLiteral("wrong-password-bg"));
    quorvane::testing::expectBulgarianOnly(app);
    app.fill(QStringLiteral("Парола"), desk.account.password);
    app.click(QStringLiteral("Опитай отново"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Бързи действия"), kSlow)) << shown(app).toStdString();
    ASSERT_TRUE(app.waitForAnswers());
    EXPECT_TRUE(quorvane::testing::isDark(app));
    app.screenshot(QStringLiteral("dashboard-bg"));
    quorvane::testing::expectBulgarianOnly(app);

    const BannerTexts bulgarian{QStringLiteral("Quorvane временно не е достъпна"),
        QStringLiteral("Сървърите не отговарят. Данните ви са в безопасност и ще се свържем отново автоматично."),
        QStringLiteral("Нов опит след "), QStringLiteral("секунда"), QStringLiteral("секунди"), QStringLiteral("Опитай сега"),
        QStringLiteral("Връзката е възстановена"), QStringLiteral("Текущите данни се обновяват."), QStringLiteral("Персонал"),
        QStringLiteral("Клиенти")};
    theConnectionGoesAndComesBack(app, seed, theServiceUnavailable, bulgarian, desk, [&](const QString& step) {
        app.screenshot(step + QStringLiteral("-bg"));
        quorvane::testing::expectBulgarianOnly(app);
    });
}

} // namespace

TEST(StartupJourney, OpenedWhileTheServiceStartsThenItsConnectionLostAndTwoCompaniesOnOneDesk)
{
    // The first failed check ends the walk: every later step stands on the ones before it.
    GTEST_FLAG_SET(throw_on_failure, true);
    quorvane::testing::OutsideScopeReads outsideScopeReads;
    quorvane::testing::AccountSeed seed;
    const auto giveBack = qScopeGuard([&] { seed.clearFaults(); });
    theServiceStillStarting(seed);
    RealApp app(QStringLiteral("startup"));
    Desk first{{}, QStringLiteral("Vesela"), QStringLiteral("Dimova"), QStringLiteral("Alpha Freight Ltd"),
        QStringLiteral("Petar Alphov")};
    Desk second{{}, QStringLiteral("Boris"), QStringLiteral("Betov"), QStringLiteral("Beta Cargo Ltd"),
        QStringLiteral("Stoyan Betski")};
    quorvane::testing::walkThrough(app, [&] {
        openedWhileTheServiceStarts(app, seed);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        theSignInRefusesWhatIsMissing(app);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        aCompanyWithItsFirstRecords(app, first);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const BannerTexts english{QStringLiteral("Connection interrupted"),
            QStringLiteral("Quorvane could not confirm a connection. We will retry automatically. If this continues, check your network connection."),
            QStringLiteral("Retrying in "), QStringLiteral("second"), QStringLiteral("seconds"), QStringLiteral("Try again now"),
            QStringLiteral("Connection restored"), QStringLiteral("Your current data is being refreshed."), QStringLiteral("People"),
            QStringLiteral("Customers")};
        theConnectionGoesAndComesBack(app, seed, theServiceGone, english, first, [&](const QString& step) { app.screenshot(step); });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        twoCompaniesOnOneDesk(app, first, second);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        aForgottenPasswordWithItsRefusals(app, second);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        theSessionEndedElsewhere(app, seed, first);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        inBulgarianFromTheSignInScreen(app, seed, first);
    });
    quorvane::testing::expectTheWalksEnd(outsideScopeReads);
}
