#include "settings/prefs/PreferenceProviders.h"

namespace quorvane {

std::unique_ptr<LocalPreference> startLocalPreference(Ref& ref, const LocalPreferenceDefinition& definition, const QString& key)
{
    auto holder = std::make_unique<LocalPreference>(definition, key, ref.watch(localPreferenceStoreProvider));
    LocalPreference* loading = holder.get();
    startOwnedTask(loading, QStringLiteral("preferenceLoad"), [loading] { return loading->load(); });
    return holder;
}

std::unique_ptr<LocalPreference> startScopedPreference(Ref& ref, const LocalPreferenceDefinition& definition)
{
    return startLocalPreference(ref, definition, scopedPreferenceKey(QString::fromLatin1(definition.baseKey), ref.watch(storageScopeKeyProvider)));
}

} // namespace quorvane

namespace quorvane {

const Provider<LocalPreference> workOrderLanguageControllerProvider{"workOrderLanguageController",
    [](Ref& ref) {
        return startLocalPreference(ref, preferenceDefinitions::workOrderLanguage, QString::fromLatin1(preferenceDefinitions::workOrderLanguage.baseKey));
    }};

const Provider<LocalPreference> gpsMapModeControllerProvider{"gpsMapModeController", ProviderScope::account,
    [](Ref& ref) { return startLocalPreference(ref, preferenceDefinitions::gpsMapMode, gpsMapModeKey(ref.watch(storageScopeKeyProvider))); }};

} // namespace quorvane
