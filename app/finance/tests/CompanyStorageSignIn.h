#pragma once

// The start of a finance case against the shared backend: a member of a company of their own
// signed in with the company key loaded, and the company's document storage opened for them.

#include "core/tests/auth/CompanyKeySignIn.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentSession.h"

#include <QString>

#include <memory>

namespace quorvane::testing {

// A new company called `name`, its id in `companyId`, with a new `role` signed in on `client`
// (signInMemberWithCompanyKey), their id in `userId`; false when no key could be loaded.
inline bool signInToNewCompany(AccountSeed& seed, BackendClient& client, EncryptionService& keys, const QString& name,
    const QString& emailTag, QString& companyId, QString& userId,
    const QString& profileName = QStringLiteral("Dispatcher"), const QString& role = QStringLiteral("owner"))
{
    companyId = seed.createCompany(name);
    return signInMemberWithCompanyKey(seed, client, keys, companyId, emailTag, userId, profileName, role);
}

// `session` begun for `userId` of `companyId`, and the company's document storage over it.
inline std::unique_ptr<CompanyDocumentStorage> openCompanyStorage(BackendClient& client, DocumentSession& session,
    const QString& userId, const QString& companyId)
{
    session.begin(userId, companyId);
    return std::make_unique<CompanyDocumentStorage>(client, session, userId, companyId);
}

} // namespace quorvane::testing
