/*
 * Fetches the profile controller from the account's container and runs its reload as a task owned
 * by that controller, so the caller returns without waiting.
 */
#include "core/auth/ProfileReload.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/ProfileController.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"

namespace quorvane {

void reloadCurrentProfile(ProviderContainer& account)
{
    ProfileController* controller = &account.read(profileControllerProvider);
    startOwnedTask(controller, QStringLiteral("profileReload"), [controller] { return controller->reload(); });
}

} // namespace quorvane
