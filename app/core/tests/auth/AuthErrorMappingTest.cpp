/*
 * Checks the pure functions behind the account screens with tables of input and expected result;
 * no backend or event loop takes part. An exception and the operation it interrupted are mapped to
 * a category, the category to a canonical message, and that message back to the category and to a
 * text in English or Bulgarian. The canonical message is thus the key that ties the steps
 * together, and the tests check it in both directions. The remaining tests fix the text forms of
 * the states and the exact shape of the recovery link.
 */
#include "core/auth/AuthErrorMapping.h"
#include "core/auth/AuthenticationState.h"
#include "core/auth/PasswordRecoveryListener.h"
#include "core/backend/BackendErrors.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

// Packs an error as the mapping receives it. The type is deduced from the argument, so the pointer
// holds the concrete exception and the mapping can tell an AuthException from a BackendException
// or a plain runtime_error.
template<typename E>
std::exception_ptr failure(E error)
{
    return std::make_exception_ptr(std::move(error));
}

// Takes the status and code first, as these vary most between the rows, and reorders them for the
// constructor. The default message "refused" is neutral, so in rows that leave it out the status,
// the code and the operation decide.
AuthException authError(int status, std::optional<QString> code, QString message = u"refused"_qs)
{
    return AuthException(std::move(message), status, std::move(code));
}

TEST(AuthErrorMappingTest, CategoriesByOperationAndCode)
{
    // The rows show what takes precedence. Outages and rate limits win whatever the operation: a
    // 503 during sign-in is `serviceUnavailable`. Other codes depend on the operation:
    // `invalid_credentials` is `invalidCredentials` for a sign-in but `signUpFailed` for a
    // sign-up. With nothing recognised the operation's own default applies, so a bare 400 is
    // `signOutFailed` for a sign-out and `unexpected` for a sign-in. Where the code is missing the
    // message text can decide, as with "Email not confirmed".
    const struct {
        std::exception_ptr error;
        AuthOperation operation;
        AuthErrorCategory expected;
    } cases[] = {
        {failure(authError(400, u"invalid_credentials"_qs)), AuthOperation::signIn, AuthErrorCategory::invalidCredentials},
        {failure(authError(400, u"user_banned"_qs)), AuthOperation::signIn, AuthErrorCategory::invalidCredentials},
        {failure(authError(400, u"user_not_found"_qs)), AuthOperation::signIn, AuthErrorCategory::invalidCredentials},
        {failure(authError(400, u"invalid_credentials"_qs)), AuthOperation::signUp, AuthErrorCategory::signUpFailed},
        {failure(authError(400, u"email_not_confirmed"_qs)), AuthOperation::signIn, AuthErrorCategory::emailNotConfirmed},
        {failure(authError(400, std::nullopt, u"Email not confirmed"_qs)), AuthOperation::signIn, AuthErrorCategory::emailNotConfirmed},
        {failure(authError(400, u"email_not_confirmed"_qs)), AuthOperation::resendConfirmation, AuthErrorCategory::confirmationResendFailed},
        {failure(authError(422, u"weak_password"_qs)), AuthOperation::signUp, AuthErrorCategory::weakPassword},
        {failure(authError(429, u"over_request_rate_limit"_qs)), AuthOperation::signIn, AuthErrorCategory::rateLimited},
        {failure(authError(429, u"over_email_send_rate_limit"_qs)), AuthOperation::resendConfirmation, AuthErrorCategory::rateLimited},
        {failure(authError(429, u"over_sms_send_rate_limit"_qs)), AuthOperation::signUp, AuthErrorCategory::rateLimited},
        {failure(authError(400, u"validation_failed"_qs)), AuthOperation::signUp, AuthErrorCategory::invalidInput},
        {failure(authError(422, u"user_already_exists"_qs)), AuthOperation::signUp, AuthErrorCategory::signUpFailed},
        {failure(authError(400, std::nullopt)), AuthOperation::signOut, AuthErrorCategory::signOutFailed},
        {failure(authError(400, std::nullopt)), AuthOperation::signIn, AuthErrorCategory::unexpected},
        {failure(BackendException(u"42501"_qs, u"permission denied"_qs)), AuthOperation::accountSetup, AuthErrorCategory::accountSetupFailed},
        // Passing outages: the details were not checked, whatever the operation.
        {failure(authError(503, std::nullopt)), AuthOperation::signIn, AuthErrorCategory::serviceUnavailable},
        {failure(authError(400, u"unexpected_failure"_qs)), AuthOperation::signUp, AuthErrorCategory::serviceUnavailable},
        {failure(authError(401, std::nullopt, u"Invalid API key"_qs)), AuthOperation::signIn, AuthErrorCategory::serviceUnavailable},
        {failure(authError(0, std::nullopt, u"Failed host lookup: x"_qs)), AuthOperation::signIn, AuthErrorCategory::serviceUnavailable},
        {failure(BackendException(u"520"_qs, u"origin error"_qs)), AuthOperation::accountSetup, AuthErrorCategory::serviceUnavailable},
        {failure(BackendException(u"PGRST000"_qs, u"Could not open a connection"_qs)), AuthOperation::accountSetup, AuthErrorCategory::serviceUnavailable},
        {failure(TimeoutException(u"deadline"_qs, std::chrono::seconds(10))), AuthOperation::signOut, AuthErrorCategory::serviceUnavailable},
        {failure(HttpClientException(HttpClientException::Kind::Socket, u"refused"_qs)), AuthOperation::signIn, AuthErrorCategory::serviceUnavailable},
        {failure(std::runtime_error("SocketException: Connection reset by peer")), AuthOperation::signIn, AuthErrorCategory::serviceUnavailable},
        {failure(std::runtime_error("odd")), AuthOperation::signUp, AuthErrorCategory::signUpFailed},
    };
    for (const auto& c : cases) {
        const AuthErrorResult result = mapAuthError(c.error, c.operation);
        // The rows have no names, so a failure prints the expected category to help find the row.
        EXPECT_EQ(result.category, c.expected) << enumTextForm(c.expected).toStdString();
        // The message has to be the canonical one of the category, not the text of the exception,
        // so that later lookups by message succeed.
        EXPECT_EQ(result.message, authErrorCanonicalMessage(c.expected));
    }
}

TEST(AuthErrorMappingTest, EveryCategoryHasItsTextsInBothLanguages)
{
    // A null `english` means the English display text equals the canonical message. That holds for
    // all categories but `unexpected`, whose canonical text speaks of an unexpected error while
    // the user reads that the sign-in failed.
    const struct {
        AuthErrorCategory category;
        const char* canonical;
        const char* english;
        const char* bulgarian;
    } cases[] = {
        {AuthErrorCategory::invalidCredentials, "The email or password is incorrect.", nullptr, "Имейлът или паролата са неправилни."},
        {AuthErrorCategory::emailNotConfirmed, "Please confirm your email address.", nullptr, "Моля, потвърдете имейл адреса си."},
        {AuthErrorCategory::invalidInput, "Please check the entered information.", nullptr, "Моля, проверете въведената информация."},
        {AuthErrorCategory::weakPassword, "Choose a stronger password.", nullptr, "Изберете по-силна парола."},
        {AuthErrorCategory::rateLimited, "Too many attempts. Please try again later.", nullptr, "Твърде много опити. Моля, опитайте отново по-късно."},
        {AuthErrorCategory::confirmationResendFailed, "We could not send the confirmation email. Please try again.", nullptr,
            "Имейлът за потвърждение не може да бъде изпратен. Моля, опитайте отново."},
        {AuthErrorCategory::signUpFailed, "We could not create the account. Please try again.", nullptr,
            "Акаунтът не може да бъде създаден. Моля, опитайте отново."},
        {AuthErrorCategory::signOutFailed, "We could not sign out. Please try again.", nullptr,
            "Излизането от акаунта не бе успешно. Моля, опитайте отново."},
        {AuthErrorCategory::resetPasswordFailed, "We could not start password recovery. Please try again.", nullptr,
            "Възстановяването на паролата не може да започне. Моля, опитайте отново."},
        {AuthErrorCategory::accountSetupFailed, "We could not finish account setup. Please try again.", nullptr,
            "Настройването на акаунта не може да бъде завършено. Моля, опитайте отново."},
        {AuthErrorCategory::serviceUnavailable,
            "The service is temporarily unavailable. Your login details were not checked. Please try again.", nullptr,
            "Услугата временно не е налична. Данните за вход не са проверени. Моля, опитайте отново."},
        {AuthErrorCategory::unexpected, "An unexpected error occurred. Please try again.",
            "We couldn't sign you in. Please check your details and try again.",
            "Входът не бе успешен. Проверете данните си и опитайте отново."},
    };
    // Ties the table to the enum: a category added there without a row here makes the sizes differ
    // and stops the test.
    ASSERT_EQ(std::size(cases), EnumSpec<AuthErrorCategory>::members.size());
    for (const auto& c : cases) {
        const QString canonical = QString::fromUtf8(c.canonical);
        EXPECT_EQ(authErrorCanonicalMessage(c.category), canonical);
        EXPECT_EQ(authErrorDisplayText(c.category, Language::english), QString::fromUtf8(c.english ? c.english : c.canonical));
        EXPECT_EQ(authErrorDisplayText(c.category, Language::bulgarian), QString::fromUtf8(c.bulgarian));
        // The lookup back from text to category works because no two categories share a canonical
        // message. Giving two of them the same wording would fail here for one of them.
        EXPECT_EQ(authErrorCategoryOfMessage(canonical), c.category);
        EXPECT_EQ(authErrorDisplayTextForMessage(canonical, Language::bulgarian), QString::fromUtf8(c.bulgarian));
    }
    // A message that belongs to no category is shown unchanged, even when Bulgarian is asked for.
    EXPECT_EQ(authErrorDisplayTextForMessage(u"Something else"_qs, Language::bulgarian), u"Something else"_qs);
}

TEST(AuthenticationStateTest, TextForms)
{
    // Both metadata objects are empty but present; the checks below rely on the id alone.
    const AuthenticatedUser user{.id = u"u1"_qs, .email = u"a@b.bg"_qs, .userMetadata = Json::object(), .appMetadata = Json::object()};
    EXPECT_EQ(records::textForm(AuthenticationState{AuthenticationStateInitial{}}), u"AuthenticationState.initial()"_qs);
    EXPECT_EQ(records::textForm(AuthenticationState{AuthenticationStateConfirmationNeeded{}}),
        u"AuthenticationState.confirmationNeeded()"_qs);
    EXPECT_EQ(records::textForm(AuthenticationState{AuthenticationStateError{.message = u"x"_qs}}),
        u"AuthenticationState.error(message: x)"_qs);
    // Compares just the beginning, up to the user's id, so the test does not depend on how the
    // rest of the user is written out.
    EXPECT_TRUE(records::textForm(AuthenticationState{AuthenticationStateAuthenticated{.user = user}})
                    .startsWith(u"AuthenticationState.authenticated(user: AuthenticatedUser(id: u1"_qs));
    // The single alternative converts to the state variant on the call. An authenticated state
    // gives its user's id, while one without a user, such as loading, gives nullopt and not an
    // empty string.
    EXPECT_EQ(authenticatedUserId(AuthenticationStateAuthenticated{.user = user}), u"u1"_qs);
    EXPECT_EQ(authenticatedUserId(AuthenticationStateLoading{}), std::nullopt);
}

TEST(PasswordResetLinkTest, RecognisesOnlyTheRecoveryLink)
{
    // Scheme and host match in any letter case, but the path must match exactly: a trailing slash
    // is enough to be refused. The parameters do not decide, so a link that carries an error in
    // its fragment is still recognised, and the failure can be reported as part of the recovery. A
    // text that is no link at all gives false.
    const struct {
        const char* link;
        bool expected;
    } cases[] = {
        {"quorvane://auth/reset-password?code=abc", true},
        {"QUORVANE://AUTH/reset-password#error=access_denied", true},
        {"quorvane://auth/reset-password/?code=abc", false},
        {"quorvane://auth/other?code=abc", false},
        {"https://auth/reset-password?code=abc", false},
        {"quorvane://other/reset-password?code=abc", false},
        {"not a link", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePasswordResetLink(QString::fromUtf8(c.link)), c.expected) << c.link;
}

} // namespace
