#include "settings/SettingsModule.h"

#include "core/shell/AppModules.h"
#include "core/shell/ShellExtensions.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "settings/data/CompanyProfileRepository.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/prefs/LocalPreference.h"
#include "settings/prefs/PreferenceProviders.h"
#include "settings/gmail/GmailProviders.h"
#include "settings/ui/PictureViews.h"
#include "work_orders/api/WorkOrderDocumentsExtensions.h"
#include "settings/ui/SettingsScreen.h"

namespace quorvane {

void registerSettingsModule(AppModules& modules)
{
    for (SettingsSection section : {SettingsSection::overview, SettingsSection::personal, SettingsSection::company,
             SettingsSection::billing, SettingsSection::team, SettingsSection::general, SettingsSection::invoicing,
             SettingsSection::operations, SettingsSection::audit, SettingsSection::companyVerification}) {
        // The settings screen sits inside the signed-in navigation, as the area screens do.
        modules.addPage(settingsLocation(section), [section](const PageContext& context, const RouterState& state) -> QWidget* {
            std::optional<QString> entityType;
            std::optional<QString> entityId;
            // The audit trail alone is opened on one record.
            if (section == SettingsSection::audit) {
                entityType = state.query(QStringLiteral("entityType"));
                entityId = state.query(QStringLiteral("entityId"));
            }
            return new SettingsScreen(context, section, state.query(QStringLiteral("anchor")), entityType, entityId);
        }, AppModules::PageFrame::navigation);
    }
    // The work-order documents print the company profile and follow the work-order language.
    modules.extend(workOrderDocumentsExtensionsProvider, [](WorkOrderDocumentsExtensions& extensions) {
        extensions.fetchCompanyProfile = [](ProviderContainer& account) {
            return account.read(companyProfileRepositoryProvider).fetchProfile();
        };
        extensions.workOrderLanguage = [](ProviderContainer& account) {
            return account.read(workOrderLanguageControllerProvider).value();
        };
    });
    // Invoices and notes print the user's bank accounts.
    modules.extend(financeDocumentsExtensionsProvider, [](FinanceDocumentsExtensions& extensions) {
        extensions.fetchBankAccounts = [](ProviderContainer& account) {
            return account.read(bankAccountRepositoryProvider).getBankAccounts();
        };
        extensions.gmailSender = [](ProviderContainer& account) -> QCoro::Task<std::optional<QString>> {
            GmailConnectionController& controller = account.read(gmailConnectionControllerProvider);
            if (controller.state().isLoading) {
                QCoro::Task<void> loading = controller.load();
                co_await std::move(loading);
            }
            const GmailConnectionState& state = controller.state();
            if (state.connection && state.connection->isConnected)
                co_return state.connection->email;
            co_return std::nullopt;
        };
    });
    modules.extend(shellExtensionsProvider, [](ShellExtensions& extensions) {
        extensions.profileAvatar = [](ProviderContainer& account, int size, QWidget* parent) -> QWidget* {
            return newProfileAvatar(account, size, parent);
        };
    });
}

} // namespace quorvane
