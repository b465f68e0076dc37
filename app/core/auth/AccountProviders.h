#pragma once

// The providers of the signed-in account's context: profile, company, membership and the
// verified account scope. All but signedInUserIdProvider live in the account's container
// (AccountSession), so they end with the account.

#include "core/runtime/FutureProvider.h"

namespace quorvane {

class CompanyController;
class CompanyMembershipRepository;
class CompanyRepository;
class ProfileController;
class ProfileRepository;
struct UserProfile;

namespace detail {
// Publishes `value(source)` as the instance's value whenever `source` signals a change and the
// value differs from the last one published.
template<typename T, typename Source, typename Signal, typename Value>
void publishOnChange(Ref& ref, Source& source, Signal signal, Value value)
{
    auto last = std::make_shared<T>(value(source));
    Ref self = ref;
    const auto connection = QObject::connect(&source, signal, [self, last, &source, value]() mutable {
        if (!self.isCurrent())
            return;
        T next = value(source);
        if (next == *last)
            return;
        *last = next;
        self.setSelf(std::move(next));
    });
    ref.onDispose([connection] { QObject::disconnect(connection); });
}
} // namespace detail

extern const Provider<ProfileRepository> profileRepositoryProvider;

extern const Provider<ProfileController> profileControllerProvider;

// The profile of a success state, else none.
extern const Provider<std::optional<UserProfile>> currentProfileProvider;

// The signed-in user's id while the state is authenticated; it changes only when the user does.
extern const Provider<std::optional<QString>> signedInUserIdProvider;

// The company of the current profile; it changes only when a loaded profile names another one
// (none while the first load runs).
extern const Provider<std::optional<QString>> profileCompanyIdProvider;

extern const Provider<CompanyRepository> companyRepositoryProvider;

extern const Provider<CompanyController> companyControllerProvider;

// The company's name once loaded; it changes only when the name does.
extern const Provider<std::optional<QString>> currentCompanyNameProvider;

extern const Provider<CompanyMembershipRepository> companyMembershipRepositoryProvider;

// The verified account scope key of the signed-in user, or none.
extern const FutureProvider<std::optional<QString>> verifiedAccountScopeKeyProvider;

// "company_<company>.user_<user>" of the account's user and the profile's company; it changes
// exactly when the company does (the user is the account's for its whole life).
extern const Provider<QString> storageScopeKeyProvider;

} // namespace quorvane
