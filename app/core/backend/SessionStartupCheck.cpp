/*
 * Turns the outcome of one refresh attempt into a choice: keep the session, sign it out, or at
 * least take the realtime connection off it.
 */
#include "core/backend/SessionStartupCheck.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/RealtimeClient.h"

namespace quorvane {

QCoro::Task<void> checkSessionAtStartup(BackendClient& client)
{
    AuthClient& auth = client.auth();
    const auto& session = auth.currentSession();
    if (!session || !session->expiresWithin(client.clock().now(), AuthClient::kExpiryMargin))
        co_return;
    // A catch handler cannot contain co_await, so the handlers only leave a flag and the follow-up
    // calls run after them.
    bool fatal = false;
    try {
        co_await auth.refreshSession();
        co_return;
    } catch (const AuthException& error) {
        fatal = isFatalRefreshError(error);
    } catch (...) {
    }
    if (!fatal)
        co_return;
    bool signedOut = false;
    try {
        co_await auth.signOut();
        signedOut = true;
    } catch (...) {
    }
    if (!signedOut)
        client.realtime().setAuth(client.config().anonKey);
}

} // namespace quorvane
