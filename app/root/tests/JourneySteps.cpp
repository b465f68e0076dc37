#include "JourneySteps.h"

#include "core/tests/auth/AccountTestBackend.h"
#include "core/ui/MessageHost.h"
#include "root/MainWindow.h"
#include "partners/tests/UrlCapture.h"
#include "testing/PdfReadBack.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <exception>

namespace quorvane::testing {

namespace {
// The office's machine keeps Sofia's time, as the company's calendar days are Sofia's: set before
// the application starts and reads the system's zone, for every walk.
const bool walksKeepSofiaTime = [] {
    setenv("TZ", "Europe/Sofia", 1);
    tzset();
    return true;
}();
} // namespace

void walkThrough(RealApp& app, const std::function<void()>& walk)
{
    GTEST_FLAG_SET(throw_on_failure, true);
    try {
        walk();
    } catch (const std::exception& error) {
        // A failed check is recorded already; anything else came out of the application's own
        // event handling, which is a fault of its own. The picture shows where the walk stopped.
        GTEST_FLAG_SET(throw_on_failure, false);
        if (!::testing::Test::HasFailure())
            ADD_FAILURE() << "the application threw out of its event loop: " << error.what();
        app.screenshot(QStringLiteral("failed"));
    }
    GTEST_FLAG_SET(throw_on_failure, false);
}

SignUpTexts SignUpTexts::english()
{
    return {QStringLiteral("Login"), QStringLiteral("Create an account"), QStringLiteral("Register"), QStringLiteral("First Name"),
        QStringLiteral("Last Name"), QStringLiteral("Email"), QStringLiteral("Password"), QStringLiteral("Confirm Password"),
        QStringLiteral("Create Account"), QStringLiteral("Go to Login"), QStringLiteral("Account created successfully!"),
        QStringLiteral("Sign In"), QStringLiteral("How do you want to continue?"), QStringLiteral("Create a new company"),
        QStringLiteral("Settings"), QStringLiteral("Sign Out"), QStringLiteral("Are you sure you want to sign out of your account?")};
}

SignUpTexts SignUpTexts::bulgarian()
{
    return {QStringLiteral("Вход"), QStringLiteral("Създай акаунт"), QStringLiteral("Регистрация"), QStringLiteral("Име"),
        QStringLiteral("Фамилия"), QStringLiteral("Имейл"), QStringLiteral("Парола"), QStringLiteral("Потвърди парола"),
        QStringLiteral("Създай акаунт"), QStringLiteral("Към вход"), QStringLiteral("Акаунтът е създаден успешно!"),
        QStringLiteral("Влез"), QStringLiteral("Как искате да продължите?"), QStringLiteral("Създайте нова компания"),
        QStringLiteral("Настройки"), QStringLiteral("Изход"), QStringLiteral("Сигурни ли сте, че искате да излезете от акаунта си?")};
}

void signOut(RealApp& app, const SignUpTexts& texts)
{
    app.click(texts.settings);
    app.click(texts.signOut);
    ASSERT_TRUE(app.waitFor(texts.signOutQuestion));
    app.clickNear(texts.signOutQuestion, texts.signOut);
    ASSERT_TRUE(app.waitFor(texts.login, kSlow)) << app.visibleTexts().join(u'|').toStdString();
}

void toBulgarianAtTheLeastWidth(RealApp& app)
{
    // The messages given in English go before the switch, as they would while the user reads them.
    ASSERT_TRUE(QTest::qWaitFor([] {
        const MessageHost* host = MessageHost::appHost();
        return !host || (host->currentText().isEmpty() && host->queuedCount() == 0);
    }, 60000));
    app.click(QStringLiteral("Settings"));
    app.click(QStringLiteral("General"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("App appearance and interface language")));
    app.click(QStringLiteral("English"));
    app.clickItem(QStringLiteral("Български"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Настройки"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.window().resize(1024, 768);
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window().width() == 1024; }, kSlow)) << app.window().width();
}

void registerAccount(RealApp& app, JourneyAccount& account, const QString& firstName, const QString& lastName,
    const SignUpTexts& texts)
{
    // Register.
    ASSERT_TRUE(app.waitFor(texts.login, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("sign-in"));
    app.click(texts.createAnAccount);
    ASSERT_TRUE(app.waitFor(texts.registerHeading));
    // An address known beforehand (the one a colleague was invited at), else a new one.
    if (account.email.isEmpty())
        account.email = quorvane::testing::uniqueEmail(QStringLiteral("journey"));
    const QString email = account.email;
    const QString password = account.password = QStringLiteral("Journey-Secret-7");
    app.fill(texts.firstName, firstName);
    app.fill(texts.lastName, lastName);
    app.fill(texts.email, email);
    app.fill(texts.password, password);
    app.fill(texts.confirmPassword, password);
    app.screenshot(QStringLiteral("register"));
    app.click(texts.createAccount);
    ASSERT_TRUE(app.waitFor(texts.goToLogin, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(texts.created));
    app.screenshot(QStringLiteral("registered"));

    // Confirm through the e-mail in the outbox, as the browser opens its link.
    const QString confirmation = app.outboxLink(email, QStringLiteral("signup"));
    ASSERT_FALSE(confirmation.isEmpty());
    app.followLink(confirmation);

    // Sign in: an account without a company is asked to join or create one.
    app.click(texts.goToLogin);
    ASSERT_TRUE(app.waitFor(texts.signIn));
    app.fill(texts.email, email);
    app.fill(texts.password, password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(texts.onboardingHeading, kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(texts.createCompany));
    app.screenshot(QStringLiteral("onboarding"));
}

// The text of a PDF file, through poppler.
QString pdfText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const TempDir temp;
    return pdfToText(file.readAll(), temp);
}

QString nextOpenedFile(const UrlCapture& desktop, qsizetype& before)
{
    QString path;
    // None opened in time leaves the path empty, which the caller's check names.
    (void)QTest::qWaitFor([&] {
        for (qsizetype i = before; i < desktop.opened.size(); ++i)
            if (desktop.opened[i].isLocalFile()) {
                path = desktop.opened[i].toLocalFile();
                before = i + 1;
                return true;
            }
        return false;
    }, kSlow);
    return path;
}

void startCompany(RealApp& app, JourneyAccount& account)
{
    registerAccount(app, account, QStringLiteral("Vesela"), QStringLiteral("Dimova"));
    if (::testing::Test::HasFatalFailure())
        return;

    // The company from its VAT number: VIES (the fake) fills in its name and address.
    const QString vat = QStringLiteral("BG2%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
    app.fill(QStringLiteral("EU VAT number"), vat);
    app.click(QStringLiteral("Validate and create"));
    // The new company lands on its dashboard, with nothing in it yet.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total customers: 0")));
    app.screenshot(QStringLiteral("company-dashboard"));
}

QString shownAfter(const RealApp& app, const QString& label)
{
    const QStringList texts = app.visibleTexts();
    const qsizetype at = texts.indexOf(label);
    return at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QString();
}

QString shown(const RealApp& app)
{
    return app.visibleTexts().join(u'|');
}

void addTruck(RealApp& app, const QString& plate)
{
    app.click(QStringLiteral("Transport"));
    app.click(QStringLiteral("Fleet"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management")));
    app.click(QStringLiteral("+ Add Vehicle"));
    app.fill(QStringLiteral("Plate Number"), plate);
    app.click(QStringLiteral("Select the vehicle category"));
    app.clickItem(QStringLiteral("Truck"));
    app.fill(QStringLiteral("Search brands..."), QStringLiteral("Ive"));
    app.clickItem(QStringLiteral("Iveco"));
    app.click(QStringLiteral("Select the vehicle's model"));
    app.clickItem(QStringLiteral("Daily"));
    app.click(QStringLiteral("Select year"));
    app.clickItem(QStringLiteral("2021"));
    app.click(QStringLiteral("Add truck"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Fleet Management"), kSlow)) << shown(app).toStdString();
}

} // namespace quorvane::testing
