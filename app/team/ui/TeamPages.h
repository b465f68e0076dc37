#pragma once

// The onboarding and invitation pages on their routes, wired to the signed-in account's
// services, and the follower of the account's own membership that sends a removed member back to
// onboarding.

#include <QString>

#include <functional>
#include <memory>

namespace quorvane {

class MembershipWatch;
class PageRegistry;
class ProviderContainer;

struct TeamPagesContext {
    // The signed-in account's container; null while signed out.
    ProviderContainer* account = nullptr;
    // The application's container (the backend client of a signed-out visitor).
    ProviderContainer* app = nullptr;
    std::function<void(const QString& location)> navigate;
    std::function<void()> signOut;
    std::function<void(const QString& text)> showMessage;
};

// "/onboarding" and "/accept-invitation".
void registerTeamPages(PageRegistry& pages, std::function<TeamPagesContext()> context);

// Follows the account's own membership row: a deletion (the member was removed) reloads the
// membership and goes to "/onboarding"; an insertion reloads the membership.
std::unique_ptr<MembershipWatch> followOwnMembership(ProviderContainer& account, std::function<void(const QString&)> navigate);

} // namespace quorvane
