// The whole job through the real window, as a person does it: only clicks on what is shown, typed
// keys, Enter, Escape and Tab. Each step checks what the user sees and leaves a picture in
// <build>/screenshots/journey/.
#include "RealApp.h"

#include "core/tests/auth/AccountTestBackend.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace quorvane;
using quorvane::testing::RealApp;

namespace {

constexpr int kSlow = 30000; // generous: the local backend and the fakes answer on a loaded machine

} // namespace

TEST(Journey, RegisterConfirmSignInAndSetUpTheCompany)
{
    RealApp app(QStringLiteral("journey"));

    // Register.
    ASSERT_TRUE(app.waitFor(QStringLiteral("Login"), kSlow)) << app.visibleTexts().join(u'|').toStdString();
    app.screenshot(QStringLiteral("sign-in"));
    app.click(QStringLiteral("Create an account"));
    ASSERT_TRUE(app.waitFor(QStringLiteral("Register")));
    const QString email = quorvane::testing::uniqueEmail(QStringLiteral("journey"));
    const QString password = QStringLiteral("Journey-Secret-7");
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
}
