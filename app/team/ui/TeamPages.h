#pragma once

// The onboarding and invitation pages on their routes, wired to the signed-in session's services.

namespace quorvane {

class AppModules;

// "/onboarding" and "/accept-invitation".
void registerTeamPages(AppModules& modules);

} // namespace quorvane
