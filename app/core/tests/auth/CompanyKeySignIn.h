#pragma once

// The start of a case against the shared backend over encrypted rows: a member signed in and the
// company's key loaded, as the application loads it after signing in.

#include "core/backend/BackendClient.h"
#include "core/encryption/CompanyKeyLoader.h"
#include "core/encryption/EncryptionService.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "testing/RunTask.h"

#include <QString>

namespace quorvane::testing {

// The company key of the user signed in on `client` loaded into `keys`, as the application loads
// it after signing in; false when no key could be loaded.
inline bool loadCompanyKey(BackendClient& client, EncryptionService& keys)
{
    CompanyKeyLoader loader(client, keys);
    return runTask(ensureCompanyKeyLoaded(loader));
}

// A new `role` of `companyId` signed in on `client` (AccountSeed::signInMember), their id in
// `userId`, with the company key loaded into `keys`; false when no key could be loaded.
inline bool signInMemberWithCompanyKey(AccountSeed& seed, BackendClient& client, EncryptionService& keys,
    const QString& companyId, const QString& emailTag, QString& userId,
    const QString& profileName = QStringLiteral("Dispatcher"), const QString& role = QStringLiteral("owner"))
{
    userId = seed.signInMember(client, companyId, emailTag, profileName, role);
    return loadCompanyKey(client, keys);
}

} // namespace quorvane::testing
