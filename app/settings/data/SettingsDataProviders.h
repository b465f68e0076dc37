#pragma once

// The account-scoped providers of the company profile and bank accounts. They are rebuilt (and
// load again) when the signed-in user or company changes, and end with the account.

#include "core/auth/AccountProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FutureProvider.h"
#include "settings/audit/AuditRepository.h"
#include "settings/data/BankAccountRepository.h"
#include "settings/api/CompanyProfileControllers.h"
#include "settings/api/CompanyProfileRepository.h"
#include "settings/data/CompanySettingsFeed.h"
#include "settings/data/InvoiceReminderRepository.h"
#include "settings/data/ProfileImageRepository.h"
#include "settings/data/SettingsSaveStatusNotifier.h"

namespace quorvane {

extern const Provider<CompanyProfileRepository> companyProfileRepositoryProvider;

extern const Provider<CompanyProfileController> companyProfileControllerProvider;

extern const Provider<ProfileImageRepository> profileImageRepositoryProvider;

extern const Provider<BankAccountRepository> bankAccountRepositoryProvider;

extern const Provider<BankAccountsController> bankAccountsControllerProvider;

extern const Provider<AuditRepository> auditRepositoryProvider;

// The company's settings row, followed live; it starts reading when first used.
extern const Provider<CompanySettingsFeed> companySettingsFeedProvider;

extern const Provider<InvoiceReminderRepository> invoiceReminderRepositoryProvider;
// The saves of the reminder settings, one at a time, on the application's client and shared by
// each save with its retries: the save status may run a retry after the account's instances were
// rebuilt (the server checks the company again).
extern const Provider<std::shared_ptr<InvoiceReminderSaves>> invoiceReminderSavesProvider;

extern const FutureProvider<InvoiceReminderSettings> invoiceReminderSettingsProvider;

extern const FutureProvider<QList<InvoiceReminderAttempt>> invoiceReminderAttemptsProvider;

// The one save status of all preference rows (the most recent save owns it).
extern const Provider<SettingsSaveStatusNotifier> settingsSaveStatusNotifierProvider;

} // namespace quorvane
