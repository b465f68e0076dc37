#pragma once

// The VIES client of the signed-in account and what it is built from.

#include "core/auth/AuthProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "partners/api/VatValidationAudit.h"
#include "partners/api/ViesClient.h"

#include <memory>

namespace quorvane {

// Host, trust root, time-out and retry delay; the start-up overrides them from its settings.
extern const Provider<ViesSettings> viesSettingsProvider;

// Where VIES answers are recorded: the company's audit trail.
extern const Provider<std::shared_ptr<VatValidationAuditSink>> vatValidationAuditSinkProvider;

// The account's client: it lives with the account's container (a sign-out or an account switch
// closes it), and records every answer in the audit trail without waiting for the write.
std::unique_ptr<ViesClient> makeViesClient(Ref& ref);
extern const Provider<ViesClient> viesClientProvider;

} // namespace quorvane
