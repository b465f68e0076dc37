#pragma once

namespace quorvane {

class AppModules;

// The onboarding and invitation pages, the follower of the account's own membership, and the
// team and claim review sections of the settings.
void registerTeamModule(AppModules& modules);

} // namespace quorvane
