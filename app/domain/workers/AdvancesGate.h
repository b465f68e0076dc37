#pragma once

// Who is offered the Advances entries of the navigation: the members of the one configured
// company, drivers excepted.

#include "core/auth/CompanyMemberProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/FutureProvider.h"

#include <QString>

#include <optional>

namespace quorvane {

// True only for a non-driver member of the one configured company ("owner", "admin", "driver";
// any other role text is a member). An empty setting hides the entries.
bool advancesMenuVisible(const std::optional<QString>& memberCompanyId, const QString& memberRole,
                         const QString& advancesCompanyId);

// The configured company (a deployment setting); the start-up overrides it, empty hides the
// entries.
extern const Provider<QString> advancesCompanyIdProvider;

// The gate over the membership: closed while it loads, when it fails and without one.
extern const Provider<bool> advancesMenuVisibleProvider;

} // namespace quorvane
