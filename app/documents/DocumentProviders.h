#pragma once

// The company document storage of the signed-in account, and the session it checks against. The
// session outlives accounts (it is the application's); the storage is built per account and
// company, and ending it ends the session, so an operation still in flight hands nothing out.

#include "core/auth/AccountProviders.h"
#include "documents/CompanyDocumentStorage.h"

namespace quorvane {

inline const Provider<DocumentSession> documentSessionProvider{"documentSession",
    [](Ref&) { return std::make_unique<DocumentSession>(); }};

inline const Provider<CompanyDocumentStorage> companyDocumentStorageProvider{"companyDocumentStorage",
    ProviderScope::account, [](Ref& ref) {
    DocumentSession& session = ref.watch(documentSessionProvider);
    const QString userId = ref.watch(accountUserIdProvider);
    const QString companyId = ref.watch(profileCompanyIdProvider).value_or(QString());
    if (!userId.isEmpty() && !companyId.isEmpty())
        session.begin(userId, companyId);
    ref.onDispose([&session] { session.end(); });
    return std::make_unique<CompanyDocumentStorage>(ref.watch(backendClientProvider), session, userId, companyId);
}};

} // namespace quorvane
