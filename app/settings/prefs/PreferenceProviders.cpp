/*
 * Preference holders are built inside providers and begin loading in the background, so a reader
 * gets a holder at once, showing its default, and follows its signals. What a provider watches
 * decides when it is rebuilt under another key or account. The alert countries are a notifier,
 * from which a second provider derives a plain set of codes; changes go back through the notifier.
 */
#include "settings/prefs/PreferenceProviders.h"

#include "settings/api/TrafficBanAlertCodes.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/util/PreferenceKeys.h"

#include "core/runtime/LocalPreferences.h"
namespace quorvane {

std::unique_ptr<LocalPreference> startLocalPreference(Ref& ref, const LocalPreferenceDefinition& definition, const QString& key)
{
    auto holder = std::make_unique<LocalPreference>(definition, key, ref.watch(localPreferenceStoreProvider));
    // Taken before the holder is returned: moving the unique_ptr leaves the object where it is, so
    // the task's pointer stays right.
    LocalPreference* loading = holder.get();
    startOwnedTask(loading, QStringLiteral("preferenceLoad"), [loading] { return loading->load(); });
    return holder;
}

std::unique_ptr<LocalPreference> startScopedPreference(Ref& ref, const LocalPreferenceDefinition& definition)
{
    // A holder's key is never changed, so the scope key is watched and a new scope builds a new
    // holder.
    return startLocalPreference(ref, definition, scopedPreferenceKey(QString::fromLatin1(definition.baseKey), ref.watch(storageScopeKeyProvider)));
}

} // namespace quorvane

namespace quorvane {

const Provider<LocalPreference> workOrderLanguageControllerProvider{"workOrderLanguageController",
    [](Ref& ref) {
        return startLocalPreference(ref, preferenceDefinitions::workOrderLanguage, QString::fromLatin1(preferenceDefinitions::workOrderLanguage.baseKey));
    }};

// Scope keys that differ only in the part before the user give the same stored key, so a rebuilt
// holder finds the same mode.
const Provider<LocalPreference> gpsMapModeControllerProvider{"gpsMapModeController", ProviderScope::account,
    [](Ref& ref) { return startLocalPreference(ref, preferenceDefinitions::gpsMapMode, gpsMapModeKey(ref.watch(storageScopeKeyProvider))); }};

const Provider<TrafficBanAlertCountries> trafficBanAlertCountriesProvider{"trafficBanAlertCountries", ProviderScope::account,
    [](Ref& ref) {
        const QString userId = ref.watch(accountUserIdProvider);
        const std::optional<QString> companyId = ref.watch(profileCompanyIdProvider);
        BackendClient& client = ref.watch(backendClientProvider);
        std::optional<TrafficBanAlertCountries::Account> account;
        if (!userId.isEmpty() && companyId && !companyId->isEmpty()) {
            const auto& session = client.auth().currentSession();
            // The session id is fixed at this point. isCurrent() compares it with the live session
            // later, so this notifier stops acting once another session takes over.
            account = TrafficBanAlertCountries::Account{&client, userId, *companyId,
                session ? sessionIdFromAccessToken(session->accessToken) : std::nullopt};
        }
        auto countries = std::make_unique<TrafficBanAlertCountries>(ref.watch(localPreferenceStoreProvider), account, ref.clock());
        // Without an account nothing is loaded here; the first change loads the device's list
        // through applyChange().
        if (account) {
            TrafficBanAlertCountries* loading = countries.get();
            startOwnedTask(loading, QStringLiteral("trafficBanAlertCountriesLoad"), [loading] { return loading->reload(); });
        }
        return countries;
    }};

const Provider<QSet<QString>> trafficBanAlertCodesProvider{"trafficBanAlertCodes", ProviderScope::account, [](Ref& ref) {
    TrafficBanAlertCountries& countries = ref.watch(trafficBanAlertCountriesProvider);
    // The notifier stays while the set changes, so a change rebuilds only this value.
    const QMetaObject::Connection connection =
        QObject::connect(&countries, &TrafficBanAlertCountries::changed, [ref]() mutable { ref.invalidateSelf(); });
    // Each rebuild connects again, so the old connection has to go or one change would invalidate
    // this value several times.
    ref.onDispose([connection] { QObject::disconnect(connection); });
    // Kept in a variable because codes() returns a new list on each call, and begin() and end()
    // must come from the same one.
    const QStringList codes = countries.codes();
    return QSet<QString>(codes.begin(), codes.end());
}};

QCoro::Task<void> setTrafficBanAlertCountry(ProviderContainer& account, QString code, bool enabled)
{
    // A single read suffices, as nothing here is rebuilt; a failed change is rethrown to the
    // caller.
    TrafficBanAlertCountries& countries = account.read(trafficBanAlertCountriesProvider);
    co_await countries.setCountryEnabled(std::move(code), enabled);
}

} // namespace quorvane
