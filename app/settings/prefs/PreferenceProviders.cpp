#include "settings/prefs/PreferenceProviders.h"

namespace quorvane {

std::unique_ptr<LocalPreference> startLocalPreference(Ref& ref, const LocalPreferenceSpec& spec, const QString& key)
{
    auto holder = std::make_unique<LocalPreference>(spec, key, ref.watch(localPreferenceStoreProvider));
    LocalPreference* loading = holder.get();
    startOwnedTask(loading, QStringLiteral("preferenceLoad"), [loading] { return loading->load(); });
    return holder;
}

std::unique_ptr<LocalPreference> startScopedPreference(Ref& ref, const LocalPreferenceSpec& spec)
{
    return startLocalPreference(ref, spec, scopedPreferenceKey(QString::fromLatin1(spec.baseKey), ref.watch(storageScopeKeyProvider)));
}

} // namespace quorvane
