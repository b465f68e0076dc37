#include "documents/api/DocumentProviders.h"

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"

namespace quorvane {

const Provider<DocumentSession> documentSessionProvider{"documentSession",
    [](Ref&) { return std::make_unique<DocumentSession>(); }};

const Provider<CompanyDocumentStorage> companyDocumentStorageProvider{"companyDocumentStorage",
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
