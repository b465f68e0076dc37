/*
 * Grants and withdraws a driver's app access through one server function, with the `action` field
 * of the body choosing between the two. Each call awaits the function once and turns a
 * FunctionException into a StateError with a readable text; other exceptions pass through to the
 * caller. The reply to an invitation is reduced to two optional values, while the reply to a
 * removal is dropped.
 */
#include "people/data/DriverAppAccess.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/FunctionsClient.h"
#include "core/runtime/AppErrors.h"

namespace quorvane {

namespace {

const QString kFunction = QStringLiteral("invite-driver");

Json inviteBody(const QString& email, const QString& workerId)
{
    return Json{{"action", "invite"}, {"worker_id", workerId.toStdString()}, {"email", email.trimmed().toLower().toStdString()}};
}

Json revokeBody(const QString& workerId)
{
    return Json{{"action", "revoke"}, {"worker_id", workerId.toStdString()}};
}

// An `error` that is not a text is shown as its JSON, so {"error": {"code": 7}} gives {"code":7}.
QString refusalText(const FunctionException& error)
{
    const Json& body = error.body();
    // The key is tested first because operator[] on a const Json must not be given a missing key.
    if (body.is_object() && body.contains("error") && !body["error"].is_null())
        return body["error"].is_string() ? QString::fromStdString(body["error"].get<std::string>())
                                         : QString::fromStdString(body["error"].dump());
    return QStringLiteral("Unable to send driver invitation.");
}

// Only a reply that is not an object is an error. A missing or non-text field leaves its optional
// empty.
DriverInviteResult inviteResultFrom(const Json& data)
{
    if (!data.is_object())
        throw FormatError(QStringLiteral("Unexpected driver invitation response"));
    DriverInviteResult result;
    if (const auto it = data.find("email"); it != data.end() && it->is_string())
        result.email = QString::fromStdString(it->get<std::string>());
    if (const auto it = data.find("expires_at"); it != data.end() && it->is_string())
        result.expiresAt = Instant::parseIso(QString::fromStdString(it->get<std::string>()));
    return result;
}

} // namespace

// The strings are taken by value so that the coroutine owns them while suspended; `client` is a
// reference and must outlive the task.
QCoro::Task<DriverInviteResult> inviteDriverToApp(BackendClient& client, QString email, QString workerId)
{
    FunctionResponse response;
    try {
        response = co_await client.functions().invoke(kFunction, inviteBody(email, workerId));
    } catch (const FunctionException& error) {
        throw StateError(refusalText(error));
    }
    co_return inviteResultFrom(response.data);
}

QCoro::Task<void> revokeDriverAppAccess(BackendClient& client, QString workerId)
{
    try {
        co_await client.functions().invoke(kFunction, revokeBody(workerId));
    } catch (const FunctionException&) {
        throw StateError(QString::fromLatin1("Unable to remove driver app access."));
    }
}

} // namespace quorvane
