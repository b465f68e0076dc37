/*
 * Hands the default GPS map mode to a callback once the stored preference is loaded, in a task
 * owned by the context object.
 */
#include "settings/api/GpsMapModeSetting.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "settings/prefs/PreferenceProviders.h"

#include <QPointer>

namespace quorvane {

void whenGpsDefaultMapModeKnown(ProviderContainer& account, QObject* context, std::function<void(const QString& mode)> apply)
{
    // The subscription keeps the preference's holder while the context waits for it.
    std::shared_ptr<ProviderSubscription> hold = account.listen(gpsMapModeControllerProvider);
    // Both pointers become null when their object is destroyed, so the task tests them again after
    // the load and skips the callback if either is gone.
    QPointer<LocalPreference> preference(&account.read(gpsMapModeControllerProvider));
    QPointer<QObject> owner(context);
    startOwnedTask(context, QStringLiteral("gpsDefaultMapMode"),
        [preference, owner, hold, apply = std::move(apply)]() -> QCoro::Task<void> {
            if (preference && !preference->isLoaded())
                co_await preference->load();
            if (preference && owner)
                apply(preference->value());
        });
}

} // namespace quorvane
