/*
 * Turns failures of the Eurowag server functions into typed errors, and those into the text a
 * failed sign-in keeps. decodeFunctionErrorDetails gives a response body map form, and
 * parseEurowagFunctionError reduces its wording to one code. eurowagLoginErrorText branches on
 * that code, so the code strings in the two functions must stay identical. The account id check
 * stands apart from this path and rejects an id by throwing.
 */
#include "gps/providers/eurowag/EurowagErrors.h"

#include "core/runtime/AppErrors.h"
#include "core/backend/BackendErrors.h"
#include "gps/history/GpsProviderFailure.h"

#include <QRegularExpression>

namespace quorvane {

// White space around the id is trimmed before the match, so a padded id passes. Code that goes on
// to use the id has to trim it too, as requirePersistedEurowagAccountId does.
bool isPersistedAccountId(const QString& text)
{
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[1-5][0-9a-fA-F]{3}-[89abAB][0-9a-fA-F]{3}-[0-9a-fA-F]{12}$"));
    return uuid.match(text.trimmed()).hasMatch();
}

QString requirePersistedEurowagAccountId(const QString& accountId)
{
    if (!isPersistedAccountId(accountId))
        throw ArgumentError(QStringLiteral("Invalid argument (accountId): ") + QLatin1String(kEurowagAccountIdMessage));
    return accountId.trimmed();
}

Json decodeFunctionErrorDetails(const Json& body)
{
    if (body.is_object())
        return body;
    if (body.is_null())
        return Json();
    // A plain text body "Bad gateway" becomes {"error": "Bad gateway"} and a list [1,2] becomes
    // {"error": "[1,2]"}, which lets parseEurowagFunctionError search it under its "error" key.
    return Json{{"error", body.is_string() ? body.get<std::string>() : body.dump()}};
}

EurowagRequestException parseEurowagFunctionError(const Json& details, int status)
{
    // Details that are no map read as this empty one, so every lookup misses and the result is
    // EUROWAG_REQUEST_FAILED without a wait.
    static const Json empty = Json::object();
    const Json& body = details.is_object() ? details : empty;
    std::optional<std::chrono::milliseconds> retryAfter;
    if (const auto wait = body.find("retry_after_seconds"); wait != body.end() && !wait->is_null()) {
        // Number and string share one parse through text: 30 and "30" both give 30 seconds, while
        // 1.5 is no whole number and leaves the wait unset.
        const QString text = wait->is_string() ? QString::fromStdString(wait->get<std::string>()) : QString::fromStdString(wait->dump());
        bool ok = false;
        const qint64 seconds = text.trimmed().toLongLong(&ok);
        if (ok)
            retryAfter = std::chrono::seconds(seconds);
    }
    QString serverCode;
    if (const auto code = body.find("code"); code != body.end() && code->is_string())
        serverCode = QString::fromStdString(code->get<std::string>());
    QList<QString> candidates;
    for (const char* key : {"message", "error", "detail"})
        if (const auto found = body.find(key); found != body.end() && found->is_string())
            candidates.append(QString::fromStdString(found->get<std::string>()));
    if (const auto data = body.find("data"); data != body.end() && data->is_object())
        if (const auto detail = data->find("detail"); detail != data->end() && detail->is_string())
            candidates.append(QString::fromStdString(detail->get<std::string>()));
    QString code;
    for (const QString& text : candidates) {
        // This phrase ends the search at once. After the others the loop goes on, so a later text
        // can replace their code: "EW_USERNAME" in message followed by "Customer API key" in error
        // gives EUROWAG_CUSTOMER_API_KEY_INVALID.
        if (text.contains(QLatin1String("Desired api_key does not exist"))) {
            code = QStringLiteral("EUROWAG_CUSTOMER_API_KEY_REJECTED");
            break;
        }
        if (text.contains(QLatin1String("Customer API key")) || text.contains(QLatin1String("EW_API_KEY")))
            code = QStringLiteral("EUROWAG_CUSTOMER_API_KEY_INVALID");
        else if (text.contains(QLatin1String("EW_USERNAME")) || text.contains(QLatin1String("EW_PASSWORD")))
            code = QStringLiteral("EUROWAG_CREDENTIALS_MISSING");
        else if (text.contains(QLatin1String("Eurowag auth failed with HTTP 401"))
            || text.contains(QLatin1String("Eurowag auth failed with HTTP 403")))
            code = QStringLiteral("EUROWAG_CREDENTIALS_REJECTED");
    }
    if (code.isEmpty()) {
        // The server's own code counts only when no phrase matched and it has this form; a code
        // like "bad key" is replaced by EUROWAG_REQUEST_FAILED.
        static const QRegularExpression stable(QStringLiteral("^[A-Z0-9_]{1,80}$"));
        code = stable.match(serverCode).hasMatch() ? serverCode : QStringLiteral("EUROWAG_REQUEST_FAILED");
    }
    return EurowagRequestException(code, status, retryAfter);
}

QString eurowagLoginErrorText(const std::exception_ptr& error)
{
    // Stays "Error" for an exception that no typed handler below names. The generic text carries
    // this type name and not the exception's own message.
    QString typeName = QStringLiteral("Error");
    try {
        // The pointer must hold an exception, since rethrowing a null one is undefined behaviour.
        std::rethrow_exception(error);
    } catch (const StateError& state) {
        if (QString::fromUtf8(state.what()) == QLatin1String(kEurowagAccountIdMessage))
            return QString::fromLatin1(kEurowagAccountIdMessage);
        typeName = QStringLiteral("StateError");
    } catch (const EurowagRequestException& eurowag) {
        const QString& code = eurowag.errorCode();
        if (code == QLatin1String("EUROWAG_CUSTOMER_API_KEY_REJECTED"))
            return QStringLiteral("Eurowag accepted the login but rejected the Customer API key. Check that the key is active "
                                  "and linked to this Telematics fleet.");
        if (code == QLatin1String("EUROWAG_CUSTOMER_API_KEY_INVALID"))
            return QStringLiteral("The Eurowag Customer API key is missing or invalid.");
        if (code == QLatin1String("EUROWAG_CREDENTIALS_MISSING"))
            return QStringLiteral("The saved Eurowag username or password is missing.");
        if (code == QLatin1String("EUROWAG_CREDENTIALS_REJECTED"))
            return QStringLiteral("Eurowag rejected the saved username or password.");
        // Reached by codes without a sentence of their own, such as EUROWAG_REQUEST_FAILED, which
        // share the generic retry text.
        typeName = QStringLiteral("EurowagApiError");
    } catch (const EurowagGatewayUnavailableException&) {
        typeName = QStringLiteral("EurowagGatewayError");
    } catch (const GpsRequestTimeout&) {
        typeName = QStringLiteral("TimeoutException");
    } catch (const TimeoutException&) {
        typeName = QStringLiteral("TimeoutException");
    } catch (const TimeoutError&) {
        typeName = QStringLiteral("TimeoutException");
    } catch (const HttpClientException&) {
        typeName = QStringLiteral("NetworkException");
    } catch (const ArgumentError&) {
        typeName = QStringLiteral("ArgumentError");
    } catch (const FormatError&) {
        typeName = QStringLiteral("FormatException");
    } catch (...) {
    }
    return QStringLiteral("Eurowag backend connection failed (") + typeName + QStringLiteral("). Please retry.");
}

} // namespace quorvane
