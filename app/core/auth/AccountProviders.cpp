/*
 * Wires the account's repositories, controllers and derived values together. Repositories are
 * built on the backend client and controllers on their repositories. The plain values, such as the
 * current profile or the company name, are taken from a controller's state and published again
 * only when they differ. The company id then feeds the company controller and the storage key, so
 * a change of profile travels from the profile controller through that id to both.
 */
#include "core/auth/AccountProviders.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthController.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyController.h"
#include "core/auth/CompanyRepository.h"
#include "core/auth/ProfileController.h"
#include "core/auth/ProfileRepository.h"
#include "core/backend/BackendClient.h"
#include "core/util/PreferenceKeys.h"

namespace quorvane {

const Provider<ProfileRepository> profileRepositoryProvider{"profileRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<ProfileRepository>(ref.watch(backendClientProvider)); }};

const Provider<ProfileController> profileControllerProvider{"profileController", ProviderScope::account,
    [](Ref& ref) {
    auto controller = std::make_unique<ProfileController>(ref.watch(profileRepositoryProvider));
    AuthController& auth = ref.watch(authControllerProvider);
    // The profile controller follows the sign-in state through this connection. It is cut on
    // disposal, so an ended instance gets no more calls from the sign-in controller.
    const auto connection = QObject::connect(&auth, &AuthController::stateChanged, controller.get(),
        &ProfileController::onAuthenticationChanged);
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return controller;
}};

const Provider<std::optional<UserProfile>> currentProfileProvider{"currentProfile", ProviderScope::account,
    [](Ref& ref) {
    ProfileController& controller = ref.watch(profileControllerProvider);
    // Takes the controller as a parameter instead of capturing it, since publishOnChange calls it
    // again with its source at each signal.
    const auto value = [](ProfileController& c) { return c.profile(); };
    detail::publishOnChange<std::optional<UserProfile>>(ref, controller, &ProfileController::stateChanged, value);
    return value(controller);
}};

const Provider<std::optional<QString>> signedInUserIdProvider{"signedInUserId", [](Ref& ref) {
    AuthController& controller = ref.watch(authControllerProvider);
    // State changes that leave the id the same publish nothing, so dependents are not disturbed by
    // them.
    const auto value = [](AuthController& c) { return authenticatedUserId(c.state()); };
    detail::publishOnChange<std::optional<QString>>(ref, controller, &AuthController::stateChanged, value);
    return value(controller);
}};

const Provider<std::optional<QString>> profileCompanyIdProvider{"profileCompanyId", ProviderScope::account,
    [](Ref& ref) {
    ProfileController& controller = ref.watch(profileControllerProvider);
    // Only a loaded profile names the company: while the profile loads again (an edit, a reload)
    // or fails to, the company stays the one last named, and so does everything made for it.
    auto named = std::make_shared<std::optional<QString>>();
    // The lambda is copied into publishOnChange, and the shared pointer lets all copies use one
    // memory. If a profile names c1 and then reloads, the result stays c1 while no profile is
    // there. A loaded profile without a company does overwrite it with none.
    const auto value = [named](ProfileController& c) -> std::optional<QString> {
        if (const auto profile = c.profile())
            *named = profile->companyId;
        return *named;
    };
    detail::publishOnChange<std::optional<QString>>(ref, controller, &ProfileController::stateChanged, value);
    return value(controller);
}};

const Provider<CompanyRepository> companyRepositoryProvider{"companyRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyRepository>(ref.watch(backendClientProvider)); }};

const Provider<CompanyController> companyControllerProvider{"companyController", ProviderScope::account,
    [](Ref& ref) {
    auto controller = std::make_unique<CompanyController>(ref.watch(companyRepositoryProvider));
    // A profile that names its company only later (one made from its VAT number after the
    // sign-in) has it read then; a load that runs, or the company already shown, stays.
    Ref self = ref;
    ref.listen(profileCompanyIdProvider, [self, shown = controller.get()]() mutable {
        // An ended instance must not touch the controller, and a load already under way is not
        // started a second time.
        if (!self.isCurrent() || std::holds_alternative<CompanyStateLoading>(shown->state()))
            return;
        const std::optional<QString> named = self.read(profileCompanyIdProvider);
        const std::optional<Company> company = shown->company();
        // Reloads when a company is named and either none is shown or another one is: shown c1 and
        // named c2 reloads, c1 and c1 does not. When no company is named, the shown one stays.
        if (named && (!company || company->id != *named))
            shown->reload();
    });
    return controller;
}};

const Provider<std::optional<QString>> currentCompanyNameProvider{"currentCompanyName", ProviderScope::account,
    [](Ref& ref) {
    CompanyController& controller = ref.watch(companyControllerProvider);
    // Yields none while no company is loaded, so a reload that clears the company also clears the
    // name.
    const auto value = [](CompanyController& c) -> std::optional<QString> {
        const auto company = c.company();
        return company ? std::optional<QString>(company->name) : std::nullopt;
    };
    detail::publishOnChange<std::optional<QString>>(ref, controller, &CompanyController::stateChanged, value);
    return value(controller);
}};

const Provider<CompanyMembershipRepository> companyMembershipRepositoryProvider{"companyMembershipRepository",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<CompanyMembershipRepository>(ref.watch(backendClientProvider)); }};

const FutureProvider<std::optional<QString>> verifiedAccountScopeKeyProvider{"verifiedAccountScopeKey",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<std::optional<QString>> {
        // All three values are taken before the first suspension, so the check works on one
        // consistent set of client, user and profile.
        BackendClient& client = ref.watch(backendClientProvider);
        const std::optional<QString> userId = ref.watch(accountUserIdProvider);
        const std::optional<UserProfile> profile = ref.watch(currentProfileProvider);
        co_return co_await loadVerifiedAccountScopeKey(client, userId, profile);
    }};

// Computed at once from the profile's company and the user, with no membership query here, whereas
// the verified key has to wait for the backend.
const Provider<QString> storageScopeKeyProvider{"storageScopeKey", ProviderScope::account, [](Ref& ref) {
    return storageScopeKey(ref.watch(profileCompanyIdProvider), ref.watch(accountUserIdProvider));
}};

} // namespace quorvane
