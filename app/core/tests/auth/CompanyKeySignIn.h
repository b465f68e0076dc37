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

// A new `role` of `companyId` signed in on `client` (AccountSeed::signInMember), their id in
// `userId`, with the company key loaded into `keys`; false when no key could be loaded.
inline bool signInMemberWithCompanyKey(AccountSeed& seed, BackendClient& client, EncryptionService& keys,
    const QString& companyId, const QString& emailTag, QString& userId,
    const QString& profileName = QStringLiteral("Dispatcher"), const QString& role = QStringLiteral("owner"))
{
    userId = seed.signInMember(client, companyId, emailTag, profileName, role);
    CompanyKeyLoader loader(client, keys);
    return runTask(ensureCompanyKeyLoaded(loader));
}

} // namespace quorvane::testing
