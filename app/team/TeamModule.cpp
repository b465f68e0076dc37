#include "team/TeamModule.h"

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/shell/AppModules.h"
#include "core/shell/ShellProviders.h"
#include "settings/api/PlatformAdministration.h"
#include "settings/api/SettingsExtensions.h"
#include "team/api/TeamProviders.h"
#include "team/data/MembershipWatch.h"
#include "team/ui/CompanyVerificationView.h"
#include "team/ui/TeamManagementView.h"
#include "team/ui/TeamPages.h"

namespace quorvane {

namespace {

// Follows the account's own membership row: a deletion (the member was removed) reloads the
// membership and goes to "/onboarding"; an insertion reloads the membership.
std::unique_ptr<QObject> followOwnMembership(ProviderContainer& account)
{
    BackendClient& client = account.read(backendClientProvider);
    const std::optional<QString> userId = account.read(accountUserIdProvider);
    if (!userId)
        return nullptr;
    auto watch = std::make_unique<MembershipWatch>(client.realtime(), *userId);
    QObject::connect(watch.get(), &MembershipWatch::membershipChanged, watch.get(), [&account](bool present) {
        account.invalidate(currentCompanyMemberProvider);
        if (!present)
            account.read(appMessengerProvider).goTo(QStringLiteral("/onboarding"));
    });
    return watch;
}

// The platform administrators' check, asked of the backend once per account.
class TeamPlatformAdministration : public PlatformAdministration {
public:
    bool isPlatformAdmin(ProviderContainer& account) const override
    {
        const auto& admin = account.read(isPlatformAdminProvider);
        return admin.hasValue() && admin.value();
    }
    std::unique_ptr<ProviderSubscription> listen(ProviderContainer& account, std::function<void()> changed) const override
    {
        return account.listen(isPlatformAdminProvider, std::move(changed));
    }
};

// The team area's sections of the settings screen.
class TeamSettingsSections final : public SettingsExtensions {
public:
    QWidget* sectionBody(SettingsSection section, ProviderContainer& account, bool compact, QWidget* parent) const override
    {
        if (section == SettingsSection::team) {
            if (compact)
                return new TeamManagementCompactView(account, TeamManagementCompactView::defaultPrompts(), parent);
            return new TeamManagementView(account, TeamManagementView::defaultPrompts(), parent);
        }
        if (section == SettingsSection::companyVerification)
            return new CompanyVerificationView(account, CompanyVerificationView::defaultPrompts(), parent);
        return nullptr;
    }
};

} // namespace

void registerTeamModule(AppModules& modules)
{
    registerTeamPages(modules);
    modules.addAccountFeed(followOwnMembership);
    modules.implement(platformAdministrationPoint, [](Ref&) { return std::make_unique<TeamPlatformAdministration>(); });
    modules.implement(settingsExtensionsPoint, [](Ref&) { return std::make_unique<TeamSettingsSections>(); });
}

} // namespace quorvane
