#pragma once

// A member's Gmail as connected in the company for the server's alert mails: the tokens the Google
// fake granted, sealed for the server as the application seals them.

#include "core/backend/BackendClient.h"
#include "core/encryption/BackendSeal.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "testing/RunTask.h"
#include "testing/fakes/GoogleOAuthFake.h"

#include <QString>

#include <chrono>

namespace quorvane::testing {

inline void connectSealedGmail(AccountSeed& seed, BackendClient& member, const QString& userId, const QString& companyId,
    GoogleOAuthFake& google, const QString& email)
{
    auto [access, refresh] = google.grant(email);
    seed.exec(QStringLiteral("insert into public.gmail_connections (user_id, company_id, email, access_token, refresh_token, "
                             "expires_at) values ($1, $2, $3, 'envelope:a', 'envelope:r', '2099-01-01T00:00:00Z')"),
        nlohmann::json::array({userId.toStdString(), companyId.toStdString(), email.toStdString()}));
    const QByteArray key = runTask(fetchBackendSealingKey(member), std::chrono::seconds(20));
    const nlohmann::json tokens{{"email", email.toStdString()}, {"access_token", access.toStdString()},
        {"refresh_token", refresh.toStdString()}, {"expires_at", "2099-01-01T00:00:00.000Z"},
        {"company_id", companyId.toStdString()}, {"user_id", userId.toStdString()}};
    runTask(member.rpc(QStringLiteral("store_gmail_sender_seal"),
                nlohmann::json{{"p_sealed", sealForBackend(key, QByteArray::fromStdString(tokens.dump())).toStdString()}})
                .execute(),
        std::chrono::seconds(20));
}

} // namespace quorvane::testing
