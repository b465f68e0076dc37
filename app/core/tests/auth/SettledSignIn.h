#pragma once

// The start of a test whose account container opens before the sign-in has settled. The
// application's auth controller names the signed-in user on its first turn of the event loop, and
// a profile that loaded before that loads again then: the profile's company stays named meanwhile,
// but the profile itself is gone, and whatever was built from it in that moment is built again.

#include "core/auth/AccountProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/ProviderContainer.h"
#include "testing/WaitUntil.h"

#include <QString>

#include <optional>

namespace quorvane::testing {

// Runs the event loop until the session names `userId` and a profile loaded since then names
// `companyId` (any company, or none, when no company is given); false when that did not come.
inline bool waitForSettledSignIn(ProviderContainer& account, const QString& userId,
    const std::optional<QString>& companyId = std::nullopt)
{
    return waitUntil([&] {
        if (account.read(signedInUserIdProvider) != userId)
            return false;
        const std::optional<UserProfile>& profile = account.read(currentProfileProvider);
        return profile && (!companyId || profile->companyId == companyId);
    });
}

} // namespace quorvane::testing
