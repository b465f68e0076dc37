#include "JourneySteps.h"

#include "core/tests/auth/AccountTestBackend.h"
#include "partners/tests/UrlCapture.h"
#include "testing/PdfReadBack.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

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
        GTEST_FLAG_SET(throw_on_failure, false);
        if (!::testing::Test::HasFailure())
            ADD_FAILURE() << "the application threw out of its event loop: " << error.what();
        app.screenshot(QStringLiteral("failed"));
    }
    GTEST_FLAG_SET(throw_on_failure, false);
}

void startCompany(RealApp& app, JourneyAccount& account)
{
    // Register.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Login"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("sign-in"));
    app.click(QStringLiteral("Create an account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Register")));
    const QString email = account.email = quorvane::testing::uniqueEmail(QStringLiteral("journey"));
    const QString password = account.password = QStringLiteral("Journey-Secret-7");
    app.fill(QStringLiteral("First Name"), QStringLiteral("Vesela"));
    app.fill(QStringLiteral("Last Name"), QStringLiteral("Dimova"));
    app.fill(QStringLiteral("Email"), email);
    app.fill(QStringLiteral("Password"), password);
    app.fill(QStringLiteral("Confirm Password"), password);
    app.screenshot(QStringLiteral("register"));
    app.click(QStringLiteral("Create Account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Go to Login"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Account created successfully!")));
    app.screenshot(QStringLiteral("registered"));

    // Confirm through the e-mail in the outbox, as the browser opens its link.
    const QString confirmation = app.outboxLink(email, QStringLiteral("signup"));
    ASSERT_FALSE(confirmation.isEmpty());
    app.followLink(confirmation);

    // Sign in: an account without a company is asked to join or create one.
    app.click(QStringLiteral("Go to Login"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Sign In")));
    app.fill(QStringLiteral("Email"), email);
    app.fill(QStringLiteral("Password"), password);
    app.press(Qt::Key_Return);
    ASSERT_TRUE(app.waitFor(QStringLiteral("How do you want to continue?"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.shows(QStringLiteral("Create a new company")));
    app.screenshot(QStringLiteral("onboarding"));

    // The company from its VAT number: VIES (the fake) fills in its name and address.
    const QString vat = QStringLiteral("BG2%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000, 8, 10, QLatin1Char('0'));
    app.fill(QStringLiteral("EU VAT number"), vat);
    app.click(QStringLiteral("Validate and create"));
    // The new company lands on its dashboard, with nothing in it yet.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Quick Actions"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    EXPECT_TRUE(app.waitFor(QStringLiteral("Total customers: 0")));
    app.screenshot(QStringLiteral("company-dashboard"));
}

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

QString shownAfter(const RealApp& app, const QString& label)
{
    const QStringList texts = app.visibleTexts();
    const qsizetype at = texts.indexOf(label);
    return at >= 0 && at + 1 < texts.size() ? texts[at + 1] : QString();
}

} // namespace quorvane::testing
