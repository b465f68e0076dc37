#pragma once

// A new dispatcher of the company, signed in on the client (realtime too, as the application's
// token keeper does); returns the user's id.

#include "core/backend/AuthClient.h"
#include "core/backend/RealtimeClient.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "testing/RunTask.h"

namespace quorvane::testing {

inline QString signInDispatcher(AccountSeed& seed, BackendClient& client, const QString& company, const QString& emailPrefix)
{
    const QString id = seed.signInMember(client, company, emailPrefix);
    client.realtime().setAuth(client.auth().currentSession()->accessToken);
    return id;
}

} // namespace quorvane::testing
