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
    const QString email = uniqueEmail(emailPrefix);
    const QString id = seed.createUser(email, kTestPassword);
    seed.addMember(company, id, u"owner"_qs);
    seed.exec(u"insert into public.profiles (id, name, company_id) values ($1, 'Dispatcher', $2)"_qs,
        nlohmann::json::array({id.toStdString(), company.toStdString()}));
    runTask(client.auth().signInWithPassword(email, kTestPassword));
    client.realtime().setAuth(client.auth().currentSession()->accessToken);
    return id;
}

} // namespace quorvane::testing
