/*
 * Sorts a caught exception into a category and gives each category a fixed message and a
 * translated text. mapAuthError() first asks whether the failure is temporary, then looks at the
 * backend's error code, and finally falls back on the operation that failed. The error state
 * carries only the fixed English message, so the display functions find the category again by
 * comparing that message with the table.
 */
#include "core/auth/AuthErrorMapping.h"

#include "core/backend/BackendErrors.h"

#include <array>

namespace quorvane {

namespace {

// The canonical text doubles as a lookup key, so it must be unique in the table and is compared
// exactly. The display pair is free to differ from it, as it does in the last row.
struct CategoryTexts {
    const char* canonical;
    TextPair display;
};

// In the order of AuthErrorCategory.
const std::array<CategoryTexts, 12> kTexts{{
    {"The email or password is incorrect.",
        {"The email or password is incorrect.", "Имейлът или паролата са неправилни."}},
    {"Please confirm your email address.", {"Please confirm your email address.", "Моля, потвърдете имейл адреса си."}},
    {"Please check the entered information.",
        {"Please check the entered information.", "Моля, проверете въведената информация."}},
    {"Choose a stronger password.", {"Choose a stronger password.", "Изберете по-силна парола."}},
    {"Too many attempts. Please try again later.",
        {"Too many attempts. Please try again later.", "Твърде много опити. Моля, опитайте отново по-късно."}},
    {"We could not send the confirmation email. Please try again.",
        {"We could not send the confirmation email. Please try again.",
            "Имейлът за потвърждение не може да бъде изпратен. Моля, опитайте отново."}},
    {"We could not create the account. Please try again.",
        {"We could not create the account. Please try again.",
            "Акаунтът не може да бъде създаден. Моля, опитайте отново."}},
    {"We could not sign out. Please try again.",
        {"We could not sign out. Please try again.", "Излизането от акаунта не бе успешно. Моля, опитайте отново."}},
    {"We could not start password recovery. Please try again.",
        {"We could not start password recovery. Please try again.",
            "Възстановяването на паролата не може да започне. Моля, опитайте отново."}},
    {"We could not finish account setup. Please try again.",
        {"We could not finish account setup. Please try again.",
            "Настройването на акаунта не може да бъде завършено. Моля, опитайте отново."}},
    {"The service is temporarily unavailable. Your login details were not checked. Please try again.",
        {"The service is temporarily unavailable. Your login details were not checked. Please try again.",
            "Услугата временно не е налична. Данните за вход не са проверени. Моля, опитайте отново."}},
    {"An unexpected error occurred. Please try again.",
        {"We couldn't sign you in. Please check your details and try again.",
            "Входът не бе успешен. Проверете данните си и опитайте отново."}},
}};

// The comparison is case-sensitive: callers lower the text first, and the needles must be written
// in lower case.
bool containsAny(const QString& text, std::initializer_list<const char*> needles)
{
    for (const char* needle : needles) {
        if (text.contains(QLatin1String(needle)))
            return true;
    }
    return false;
}

// The last resort, when neither a temporary failure nor a known code explains the error. Sign-in
// has no failure category of its own here and shares the unexpected one.
AuthErrorCategory defaultCategory(AuthOperation operation)
{
    switch (operation) {
    case AuthOperation::signIn:
        return AuthErrorCategory::unexpected;
    case AuthOperation::signUp:
        return AuthErrorCategory::signUpFailed;
    case AuthOperation::resendConfirmation:
        return AuthErrorCategory::confirmationResendFailed;
    case AuthOperation::signOut:
        return AuthErrorCategory::signOutFailed;
    case AuthOperation::accountSetup:
        return AuthErrorCategory::accountSetupFailed;
    }
    return AuthErrorCategory::unexpected;
}

// The error must hold an exception, since rethrowing a null pointer is undefined; the null test in
// isTransientAuthFailure() does not cover the rethrow here.
AuthErrorCategory categoryOf(const std::exception_ptr& error, AuthOperation operation)
{
    // Tested first so that an outage is not blamed on the user's input: a status of 503 gives
    // serviceUnavailable whatever the error code says.
    if (isTransientAuthFailure(error))
        return AuthErrorCategory::serviceUnavailable;
    try {
        std::rethrow_exception(error);
    } catch (const AuthException& auth) {
        // A missing code becomes an empty string, which matches none of the codes below. Trimming
        // and lowering make " Weak_Password" match too.
        const QString code = auth.errorCode().value_or(QString()).trimmed().toLower();
        const bool signIn = operation == AuthOperation::signIn;
        // The message is checked as well as the code, because AuthController::signIn() relies on
        // this category to send the confirmation e-mail again.
        if (signIn && (code == u"email_not_confirmed" || auth.message().toLower().contains(u"email not confirmed")))
            return AuthErrorCategory::emailNotConfirmed;
        if (code == u"weak_password")
            return AuthErrorCategory::weakPassword;
        if (code == u"over_request_rate_limit" || code == u"over_email_send_rate_limit"
            || code == u"over_sms_send_rate_limit")
            return AuthErrorCategory::rateLimited;
        if (code == u"validation_failed")
            return AuthErrorCategory::invalidInput;
        // These codes count only while signing in. During a sign-up, "user_banned" falls through
        // to signUpFailed.
        if (signIn && (code == u"invalid_credentials" || code == u"user_not_found" || code == u"user_banned"))
            return AuthErrorCategory::invalidCredentials;
    } catch (...) {
    }
    return defaultCategory(operation);
}

} // namespace

// Rethrows the exception to learn its type. Handlers are tried from top to bottom, so the one for
// std::exception has to follow the specific types; placed earlier, it would catch any of them that
// derive from it.
bool isTransientAuthFailure(const std::exception_ptr& error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException&) {
        return true;
    } catch (const HttpClientException& http) {
        // A socket failure is enough by its kind; other kinds are judged by their text.
        if (http.kind() == HttpClientException::Kind::Socket)
            return true;
        return containsAny(QString::fromUtf8(http.what()).toLower(),
            {"timeout", "socketexception", "connection refused", "connection reset"});
    } catch (const BackendException& rest) {
        // Only the first character is tested: "503" counts as temporary, "409" does not unless its
        // message matches.
        return rest.code().startsWith(u'5')
            || containsAny(rest.message().toLower(), {"timeout", "temporarily unavailable", "connection"});
    } catch (const AuthException& auth) {
        const QString code = auth.errorCode().value_or(QString()).trimmed().toLower();
        // A rejected API key concerns the application and not the user's password, so it is
        // grouped with outages.
        return code == u"unauthorized_invalid_api_key" || code == u"unexpected_failure"
            || auth.statusCode().startsWith(u'5')
            || containsAny(auth.message().toLower(),
                {"invalid api key", "timeout", "temporarily unavailable", "failed host lookup", "connection"});
    } catch (const std::exception& other) {
        return containsAny(QString::fromUtf8(other.what()).toLower(),
            {"timeout", "socketexception", "connection refused", "connection reset"});
    } catch (...) {
    }
    // Reached for exceptions of unknown type, which the last handler swallows; they count as not
    // temporary.
    return false;
}

AuthErrorResult mapAuthError(const std::exception_ptr& error, AuthOperation operation)
{
    const AuthErrorCategory category = categoryOf(error, operation);
    return AuthErrorResult{category, authErrorCanonicalMessage(category)};
}

QString authErrorCanonicalMessage(AuthErrorCategory category)
{
    // The category's number is the row index, so a new category needs its row at the same position
    // in kTexts.
    return QString::fromUtf8(kTexts[enumIndex(category)].canonical);
}

QString authErrorDisplayText(AuthErrorCategory category, Language language)
{
    return kTexts[enumIndex(category)].display.pick(language);
}

// Finds the category by exact comparison with the canonical texts. An already translated text, or
// the English display text of the unexpected category, finds nothing.
std::optional<AuthErrorCategory> authErrorCategoryOfMessage(const QString& message)
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (message == QString::fromUtf8(kTexts[i].canonical))
            return static_cast<AuthErrorCategory>(i);
    }
    return std::nullopt;
}

// For example, "An unexpected error occurred. Please try again." becomes "We couldn't sign you in.
// Please check your details and try again." in English. A message that is not in the table comes
// back unchanged.
QString authErrorDisplayTextForMessage(const QString& message, Language language)
{
    if (const auto category = authErrorCategoryOfMessage(message))
        return authErrorDisplayText(*category, language);
    return message;
}

} // namespace quorvane
