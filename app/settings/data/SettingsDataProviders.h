#pragma once

// The account-scoped providers of the company profile and bank accounts. They are rebuilt (and
// load again) when the signed-in user or company changes, and end with the account.

#include "core/data/DataProviders.h"
#include "core/auth/AccountProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "settings/data/BankAccountRepository.h"
#include "settings/data/CompanySettingsFeed.h"
#include "settings/data/InvoiceReminderRepository.h"
#include "settings/data/ProfileImageRepository.h"
#include "core/runtime/FutureProvider.h"
#include "settings/data/CompanyProfileControllers.h"
#include "settings/data/CompanyProfileRepository.h"
#include "settings/audit/AuditRepository.h"
#include "settings/shell/SettingsSaveStatusNotifier.h"
#include "core/backend/BackendClient.h"

namespace quorvane {

inline const Provider<CompanyProfileRepository> companyProfileRepositoryProvider{"companyProfileRepository",
    ProviderScope::account, [](Ref& ref) {
        ref.watch(storageScopeKeyProvider);
        return std::make_unique<CompanyProfileRepository>(ref.watch(backendClientProvider));
    }};

inline const Provider<CompanyProfileController> companyProfileControllerProvider{"companyProfileController",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CompanyProfileController>(ref.watch(companyProfileRepositoryProvider)); }};

inline const Provider<ProfileImageRepository> profileImageRepositoryProvider{"profileImageRepository",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<ProfileImageRepository>(ref.watch(backendClientProvider), ref.watch(profileRepositoryProvider));
    }};

inline const Provider<BankAccountRepository> bankAccountRepositoryProvider{"bankAccountRepository",
    ProviderScope::account, [](Ref& ref) {
        ref.watch(storageScopeKeyProvider);
        return std::make_unique<BankAccountRepository>(ref.watch(backendClientProvider));
    }};

inline const Provider<BankAccountsController> bankAccountsControllerProvider{"bankAccountsController",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<BankAccountsController>(ref.watch(bankAccountRepositoryProvider)); }};

inline const Provider<AuditRepository> auditRepositoryProvider{"auditRepository", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<AuditRepository>(ref.watch(backendClientProvider)); }};

// The company's settings row, followed live; it starts reading when first used.
inline const Provider<CompanySettingsFeed> companySettingsFeedProvider{"companySettingsFeed", ProviderScope::account,
    [](Ref& ref) {
        ref.watch(storageScopeKeyProvider);
        auto feed = std::make_unique<CompanySettingsFeed>(ref.watch(backendClientProvider), ref.watch(companyMembershipRepositoryProvider));
        CompanySettingsFeed* loading = feed.get();
        startOwnedTask(loading, QStringLiteral("companySettingsLoad"), [loading] { return loading->reload(); });
        return feed;
    }};

inline const Provider<InvoiceReminderRepository> invoiceReminderRepositoryProvider{"invoiceReminderRepository",
    ProviderScope::account, [](Ref& ref) {
        ref.watch(storageScopeKeyProvider);
        return std::make_unique<InvoiceReminderRepository>(ref.watch(backendClientProvider));
    }};

inline const FutureProvider<InvoiceReminderSettings> invoiceReminderSettingsProvider{"invoiceReminderSettings",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<InvoiceReminderSettings> {
        co_return co_await ref.watch(invoiceReminderRepositoryProvider).fetchSettings();
    }};

inline const FutureProvider<QList<InvoiceReminderAttempt>> invoiceReminderAttemptsProvider{"invoiceReminderAttempts",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<InvoiceReminderAttempt>> {
        co_return co_await ref.watch(invoiceReminderRepositoryProvider).fetchRecentAttempts();
    }};

// The one save status of all preference rows (the most recent save owns it).
inline const Provider<SettingsSaveStatusNotifier> settingsSaveStatusNotifierProvider{"settingsSaveStatusNotifier",
    [](Ref& ref) { return std::make_unique<SettingsSaveStatusNotifier>(ref.watch(backendClientProvider).clock()); }};

} // namespace quorvane
