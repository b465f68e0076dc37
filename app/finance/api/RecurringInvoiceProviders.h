#pragma once

// What the recurring-invoice screens watch: the account's repository, the schedules, one
// schedule's generated documents, the source-invoice search, and the invoice-list refresh that a
// confirmed delivery runs.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/RecurringInvoiceRepository.h"

#include <functional>
#include <memory>

namespace quorvane {

// One per account: a change of user or company makes a new one and marks the old one disposed,
// so a form still holding it fails with "Account changed".
extern const Provider<std::shared_ptr<RecurringInvoiceRepository>> recurringInvoiceRepositoryProvider;
extern const FutureProvider<QList<RecurringInvoiceSchedule>> recurringSchedulesProvider;
extern const FutureProviderFamily<QList<RecurringInvoiceRun>, QString> recurringRunsProvider;
extern const FutureProviderFamily<QList<SourceInvoiceOption>, QString> sourceInvoiceSearchProvider;
// refreshAfterInvoiceChange with its list reload.
extern const Provider<std::function<QCoro::Task<void>()>> refreshInvoicesActionProvider;

} // namespace quorvane

namespace quorvane {

// The Gmail address the account sends from while it is connected; none otherwise. The settings
// area, which owns the Gmail connection, fills it; until then automatic e-mail cannot be switched on.
extern const Provider<std::function<QCoro::Task<std::optional<QString>>()>> recurringGmailSenderProvider;
// Opens the invoice editor on a generated invoice. The invoicing screen fills it when it opens the
// recurring invoices; until then Open reports a failure.
extern const Provider<std::function<QCoro::Task<void>(Invoice)>> recurringOpenInvoiceEditorProvider;

} // namespace quorvane
