/*
 * Runs the password recovery controller against a fake account that records each call as
 * "action|value" and can be told to fail. Each test sets the recovery intent, runs a task to its
 * end, then compares the controller's state and the recorded calls. The calls matter as much as
 * the state: they show that bad input never reaches the account and that a password is set only
 * once. The last test checks the helpers for addresses and error texts.
 */
#include "AuthFakes.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace quorvane::testing;

namespace {
// Builds a whole expected state; leaving the error out expects a state that carries none.
PasswordRecoveryState state(PasswordRecoveryStatus status, std::optional<PasswordRecoveryErrorCategory> error = {})
{
    return {status, error};
}
} // namespace

TEST(PasswordRecoveryController, RequestTrimsAndReportsFailures)
{
    AuthScreensFixture f;
    runTask(f.recovery.requestReset(QStringLiteral("  ana@firm.bg ")));
    EXPECT_EQ(f.account.calls, QStringList{QStringLiteral("reset|ana@firm.bg")});
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::sent));

    runTask(f.recovery.requestReset(QStringLiteral("ana@localhost")));
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::invalidEmail));
    // Still one call: the address was refused before the account was asked.
    EXPECT_EQ(f.account.calls.size(), 1);

    // The address is valid again, so this failure can only come from the account, and it gets its
    // own category. The controller must be free for another attempt afterwards.
    f.account.failRequest = true;
    runTask(f.recovery.requestReset(QStringLiteral("ana@firm.bg")));
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::requestFailed));
    EXPECT_FALSE(f.recovery.isBusy());
}

TEST(PasswordRecoveryController, UpdateNeedsARecoveryConfirmedForTheSessionUser)
{
    // Each row fails for one reason. The first two have a good password but an intent that is
    // unconfirmed or belongs to another user; the next two have a good intent but five characters,
    // or two texts that differ. Six characters are accepted.
    const struct {
        AuthRecoveryIntentStatus intent;
        std::optional<QString> intentUser;
        const char* password;
        const char* confirmation;
        PasswordRecoveryState expected;
    } cases[] = {
        {AuthRecoveryIntentStatus::provisional, std::nullopt, "secret1", "secret1",
         state(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::invalidRecoverySession)},
        {AuthRecoveryIntentStatus::confirmed, QStringLiteral("other"), "secret1", "secret1",
         state(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::invalidRecoverySession)},
        {AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"), "12345", "12345",
         state(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::invalidPassword)},
        {AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"), "secret1", "secret2",
         state(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::invalidPassword)},
        {AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"), "123456", "123456",
         state(PasswordRecoveryStatus::success)},
    };
    for (const auto& c : cases) {
        AuthScreensFixture f;
        f.intent.set(c.intent, c.intentUser);
        runTask(f.recovery.updatePassword(QString::fromLatin1(c.confirmation), QString::fromLatin1(c.password)));
        EXPECT_EQ(f.recovery.state(), c.expected) << c.password;
        if (c.expected.status == PasswordRecoveryStatus::success) {
            // Comparing the whole list fixes the order as well: the password is set while the
            // session still exists, and signing out comes after it.
            EXPECT_EQ(f.account.calls, (QStringList{QStringLiteral("update|123456"), QStringLiteral("signOut")}));
            EXPECT_TRUE(f.intent.isIdle());
            EXPECT_EQ(f.finished, 1);
        }
    }
}

TEST(PasswordRecoveryController, FailedCleanUpIsRetriedWithoutSettingThePasswordAgain)
{
    AuthScreensFixture f;
    f.intent.set(AuthRecoveryIntentStatus::confirmed, QStringLiteral("u1"));
    f.account.failSignOut = true;
    runTask(f.recovery.updatePassword(QStringLiteral("secret1"), QStringLiteral("secret1")));
    // The password has already changed, so a failed sign-out is reported as clean-up still to do
    // and not as a failed update.
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::cleanupRequired));
    EXPECT_TRUE(f.recovery.passwordUpdated());
    runTask(f.recovery.retryFinish());
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::cleanupRequired));
    f.account.failSignOut = false;
    // Cancelling at this point also finishes the clean-up, but the state ends as cancelled and not
    // as success.
    runTask(f.recovery.cancel());
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::cancelled));
    // Three attempts to finish, one update: retrying repeats only the sign-out.
    EXPECT_EQ(f.account.calls.count(QStringLiteral("update|secret1")), 1);
    EXPECT_EQ(f.finished, 1);

    runTask(f.recovery.retryFinish()); // nothing updated: back to idle
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::idle));
}

TEST(PasswordRecoveryController, CancelSignsAPendingRecoveryOut)
{
    AuthScreensFixture f;
    runTask(f.recovery.cancel());
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::cancelled));
    // With no recovery pending there is no session to end, so cancelling makes no account call.
    EXPECT_TRUE(f.account.calls.isEmpty());

    // A provisional intent is enough to require signing out; confirmation is not needed for that.
    f.intent.set(AuthRecoveryIntentStatus::provisional, std::nullopt);
    f.account.failSignOut = true;
    runTask(f.recovery.cancel());
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::error, PasswordRecoveryErrorCategory::cancelFailed));
    f.account.failSignOut = false;
    runTask(f.recovery.cancel());
    EXPECT_EQ(f.recovery.state(), state(PasswordRecoveryStatus::cancelled));
    EXPECT_TRUE(f.intent.isIdle());
}

TEST(RecoveryTexts, MaskingAndPlausibleAddresses)
{
    // The first two characters before the at sign stay and each further one becomes a star, so ten
    // letters give "ab" and eight stars. Text with no at sign, or with nothing before it, is only
    // trimmed.
    const struct {
        const char* in;
        const char* out;
    } masks[] = {
        {"a@x.bg", "a@x.bg"},       {"ab@x.bg", "ab@x.bg"},   {"abc@x.bg", "ab*@x.bg"},
        {"abcdefghij@x.bg", "ab********@x.bg"}, {"  no-at-sign  ", "no-at-sign"}, {"@x.bg", "@x.bg"},
    };
    for (const auto& m : masks)
        EXPECT_EQ(maskEmailForDisplay(QString::fromLatin1(m.in)), QString::fromLatin1(m.out)) << m.in;
    // Spaces around an address are forgiven, one inside it is not.
    EXPECT_TRUE(isPlausibleEmail(QStringLiteral(" ana@firm.bg ")));
    EXPECT_FALSE(isPlausibleEmail(QStringLiteral("ana@localhost")));
    EXPECT_FALSE(isPlausibleEmail(QStringLiteral("an a@firm.bg")));
    EXPECT_FALSE(isPlausibleEmail(QString()));
    EXPECT_EQ(passwordRecoveryErrorText(PasswordRecoveryErrorCategory::cancelFailed, Language::bulgarian),
              QStringLiteral("Възникна проблем. Моля, опитайте отново."));
    // No error gives an empty text, so a caller can pass a state's optional error without checking
    // it first.
    EXPECT_TRUE(passwordRecoveryErrorText(std::nullopt, Language::english).isEmpty());
}
