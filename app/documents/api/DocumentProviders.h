#pragma once

// The company document storage of the signed-in account, and the session it checks against. The
// session outlives accounts (it is the application's); the storage is built per account and
// company, and ending it ends the session, so an operation still in flight hands nothing out.

#include "core/auth/AccountProviders.h"
#include "documents/api/CompanyDocumentStorage.h"

namespace quorvane {

extern const Provider<DocumentSession> documentSessionProvider;

extern const Provider<CompanyDocumentStorage> companyDocumentStorageProvider;

} // namespace quorvane
