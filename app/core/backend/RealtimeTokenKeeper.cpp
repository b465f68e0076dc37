/*
 * Copies the current session's access token into the realtime client once at start, then again
 * from each authentication event that carries a session.
 */
#include "core/backend/RealtimeTokenKeeper.h"

#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/RealtimeClient.h"

namespace quorvane {

void RealtimeTokenKeeper::start(BackendClient& client)
{
    if (const auto& session = client.auth().currentSession())
        client.realtime().setAuth(session->accessToken);
    connect(&client.auth(), &AuthClient::authStateChanged, this,
        [&client](AuthChangeEvent event, const std::optional<AuthSession>& session) {
            // An event other than a sign-out that carries no session leaves the realtime token as
            // it was.
            if (event == AuthChangeEvent::signedOut)
                client.realtime().setAuth(client.config().anonKey);
            else if (session)
                client.realtime().setAuth(session->accessToken);
        });
}

} // namespace quorvane
