/*
 * Wires the settings repositories, controllers, live feed and save status together as providers.
 * Each builder gets its dependencies through ref.watch, so controllers are built on the watched
 * repositories and the two reminder reads share one repository. Most entries belong to the account
 * scope; the reminder saves and the save status name no scope. The settings feed is the one entry
 * that starts work while it is being built.
 */
#include "settings/data/SettingsDataProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyRepository.h"
#include "core/auth/EncryptionProviders.h"
#include "core/auth/ProfileRepository.h"
#include "core/encryption/FieldEncryption.h"

#include "core/auth/AccountProviders.h"
namespace quorvane {

const Provider<CompanyProfileRepository> companyProfileRepositoryProvider{"companyProfileRepository",
    ProviderScope::account, [](Ref& ref) {
        // The key's value is not used. Watching it ties this repository to the storage scope, so
        // dropping the line would lose that dependency without any compile error.
        ref.watch(storageScopeKeyProvider);
        return std::make_unique<CompanyProfileRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider));
    }};

const Provider<CompanyProfileController> companyProfileControllerProvider{"companyProfileController",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyProfileController>(ref.watch(companyProfileRepositoryProvider)); }};

// Unlike its neighbours it does not watch the storage scope key: its objects are named by user,
// not by company.
const Provider<ProfileImageRepository> profileImageRepositoryProvider{"profileImageRepository",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<ProfileImageRepository>(ref.watch(backendClientProvider), ref.watch(profileRepositoryProvider));
    }};

const Provider<BankAccountRepository> bankAccountRepositoryProvider{"bankAccountRepository",
    ProviderScope::account, [](Ref& ref) {
        ref.watch(storageScopeKeyProvider);
        return std::make_unique<BankAccountRepository>(ref.watch(backendClientProvider), ref.watch(fieldEncryptionProvider));
    }};

const Provider<BankAccountsController> bankAccountsControllerProvider{"bankAccountsController",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<BankAccountsController>(ref.watch(bankAccountRepositoryProvider)); }};

const Provider<AuditRepository> auditRepositoryProvider{"auditRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AuditRepository>(ref.watch(backendClientProvider)); }};

const Provider<CompanySettingsFeed> companySettingsFeedProvider{"companySettingsFeed", ProviderScope::account,
    [](Ref& ref) {
        ref.watch(storageScopeKeyProvider);
        auto feed = std::make_unique<CompanySettingsFeed>(ref.watch(backendClientProvider), ref.watch(companyMembershipRepositoryProvider),
            ref.clock());
        // Taken before the unique_ptr is returned. Moving the pointer out does not move the feed,
        // so this address stays right for the tasks below.
        CompanySettingsFeed* loading = feed.get();
        // The feed is handed over as the task's owner, and the first load begins before any caller
        // has the feed.
        startOwnedTask(loading, QStringLiteral("companySettingsLoad"), [loading] { return loading->reload(); });
        // A refresh reloads the existing feed instead of building another, so objects connected to
        // it keep their connection.
        ref.onRefresh([loading] {
            startOwnedTask(loading, QStringLiteral("companySettingsLoad"), [loading] { return loading->reload(); });
        });
        return feed;
    }};

const Provider<InvoiceReminderRepository> invoiceReminderRepositoryProvider{"invoiceReminderRepository",
    ProviderScope::account, [](Ref& ref) {
        ref.watch(storageScopeKeyProvider);
        return std::make_unique<InvoiceReminderRepository>(ref.watch(backendClientProvider));
    }};

// Held by shared_ptr so that a save or its retry can keep the object alive by its own copy.
const Provider<std::shared_ptr<InvoiceReminderSaves>> invoiceReminderSavesProvider{"invoiceReminderSaves",
    [](Ref& ref) { return std::make_shared<InvoiceReminderSaves>(ref.watch(backendClientProvider)); }};

// The Ref is taken by value because this builder is a coroutine: the copy lives in its frame
// across the wait, where a reference could dangle.
const FutureProvider<InvoiceReminderSettings> invoiceReminderSettingsProvider{"invoiceReminderSettings",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<InvoiceReminderSettings> {
        co_return co_await ref.watch(invoiceReminderRepositoryProvider).fetchSettings();
    }};

const FutureProvider<QList<InvoiceReminderAttempt>> invoiceReminderAttemptsProvider{"invoiceReminderAttempts",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<InvoiceReminderAttempt>> {
        co_return co_await ref.watch(invoiceReminderRepositoryProvider).fetchRecentAttempts();
    }};

// Uses the backend client's clock, so the notifier's reset timer runs on the same time source as
// the client.
const Provider<SettingsSaveStatusNotifier> settingsSaveStatusNotifierProvider{"settingsSaveStatusNotifier",
    [](Ref& ref) { return std::make_unique<SettingsSaveStatusNotifier>(ref.watch(backendClientProvider).clock()); }};

} // namespace quorvane
