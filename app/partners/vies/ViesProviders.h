#pragma once

// The VIES client of the signed-in account and what it is built from.

#include "core/auth/AuthProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "partners/vies/VatValidationAudit.h"
#include "partners/vies/ViesClient.h"

#include <memory>

namespace quorvane {

// Host, trust root, time-out and retry delay; the start-up overrides them from its settings.
inline const Provider<ViesSettings> viesSettingsProvider{"viesSettings", [](Ref&) { return ViesSettings::defaults(); }};

// Where VIES answers are recorded: the company's audit trail.
inline const Provider<std::shared_ptr<VatValidationAuditSink>> vatValidationAuditSinkProvider{
    "vatValidationAuditSink", ProviderScope::account, [](Ref& ref) {
        return std::shared_ptr<VatValidationAuditSink>(
            std::make_shared<BackendVatValidationAudit>(ref.watch(backendClientProvider)));
    }};

// The account's client: it lives with the account's container (a sign-out or an account switch
// closes it), and records every answer in the audit trail without waiting for the write.
std::unique_ptr<ViesClient> makeViesClient(Ref& ref);
inline const Provider<ViesClient> viesClientProvider{"viesClient", ProviderScope::account, makeViesClient};

} // namespace quorvane
