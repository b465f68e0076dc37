/*
 * Defines the account-scoped providers behind recurring invoices: one repository, three queries
 * over it and three stored functions that callers invoke later. Each query watches the repository
 * provider, so a replaced repository makes schedules, runs and source-invoice searches load anew.
 * The stored functions work differently: the factory only prepares them, and their work starts
 * when somebody calls them.
 */
#include "finance/api/RecurringInvoiceProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "documents/api/DocumentProviders.h"
#include "core/runtime/AppErrors.h"
#include "finance/api/FinanceDocumentsExtensions.h"
#include "finance/api/FinanceProviders.h"

namespace quorvane {

const Provider<std::shared_ptr<RecurringInvoiceRepository>> recurringInvoiceRepositoryProvider{
    "recurringInvoiceRepository", ProviderScope::account, [](Ref& ref) {
        // The value is not used; watching the key ties the repository to the current storage
        // scope, so a change of scope builds a new one.
        ref.watch(storageScopeKeyProvider);
        auto repository = std::make_shared<RecurringInvoiceRepository>(ref.watch(backendClientProvider),
            ref.watch(encryptionServiceProvider), ref.watch(fieldEncryptionProvider),
            ref.watch(companyDocumentStorageProvider));
        // Weak, so the dispose callback does not itself keep the repository alive; if the last
        // holder has let go, there is nothing left to dispose.
        std::weak_ptr<RecurringInvoiceRepository> weak = repository;
        ref.onDispose([weak] {
            if (const auto held = weak.lock())
                held->dispose();
        });
        return std::make_unique<std::shared_ptr<RecurringInvoiceRepository>>(std::move(repository));
    }};

const FutureProvider<QList<RecurringInvoiceSchedule>> recurringSchedulesProvider{"recurringSchedules",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<RecurringInvoiceSchedule>> {
        // This local shared_ptr lives in the coroutine's frame, so the repository outlasts the
        // co_await even if its provider is disposed meanwhile. The two queries below need their
        // copies for the same reason.
        const std::shared_ptr<RecurringInvoiceRepository> repository = ref.watch(recurringInvoiceRepositoryProvider);
        co_return co_await repository->listSchedules();
    }};

const FutureProviderFamily<QList<RecurringInvoiceRun>, QString> recurringRunsProvider{"recurringRuns",
    ProviderScope::account, [](Ref ref, const QString& scheduleId) -> QCoro::Task<QList<RecurringInvoiceRun>> {
        const std::shared_ptr<RecurringInvoiceRepository> repository = ref.watch(recurringInvoiceRepositoryProvider);
        co_return co_await repository->fetchRuns(scheduleId);
    }};

const FutureProviderFamily<QList<SourceInvoiceOption>, QString> sourceInvoiceSearchProvider{"sourceInvoiceSearch",
    ProviderScope::account, [](Ref ref, const QString& text) -> QCoro::Task<QList<SourceInvoiceOption>> {
        const std::shared_ptr<RecurringInvoiceRepository> repository = ref.watch(recurringInvoiceRepositoryProvider);
        co_return co_await repository->searchSourceInvoices(text);
    }};

const Provider<std::function<QCoro::Task<void>()>> refreshInvoicesActionProvider{"refreshInvoicesAction",
    ProviderScope::account, [](Ref& ref) {
        // Captured as a pointer because the function runs after this factory has returned; the
        // container must still exist when it is called.
        ProviderContainer* container = &ref.container();
        return std::make_unique<std::function<QCoro::Task<void>()>>([container]() -> QCoro::Task<void> {
            co_await refreshAfterInvoiceChange(*container, std::nullopt, std::nullopt, true);
        });
    }};

const Provider<std::function<QCoro::Task<std::optional<QString>>()>> recurringGmailSenderProvider{"recurringGmailSender",
    ProviderScope::account, [](Ref& ref) {
        ProviderContainer* account = &ref.container();
        const std::shared_ptr<FinanceDocumentsExtensions> settings = ref.watch(financeDocumentsExtensionsPoint);
        return std::make_unique<std::function<QCoro::Task<std::optional<QString>>()>>(
            [account, settings]() -> QCoro::Task<std::optional<QString>> {
                // Without a settings extension the answer is no sender rather than an error. The
                // captured shared_ptr otherwise keeps the extension alive as long as this function
                // exists.
                if (!settings)
                    co_return std::nullopt;
                QCoro::Task<std::optional<QString>> reading = settings->gmailSender(*account);
                co_return co_await std::move(reading);
            });
    }};

const Provider<std::function<QCoro::Task<void>(Invoice)>> recurringOpenInvoiceEditorProvider{"recurringOpenInvoiceEditor",
    ProviderScope::account, [](Ref&) {
        return std::make_unique<std::function<QCoro::Task<void>(Invoice)>>([](Invoice) -> QCoro::Task<void> {
            throw StateError(QStringLiteral("Invoice unavailable"));
            // Not reached, but its presence makes the lambda a coroutine, so the StateError
            // surfaces when the task is awaited and not from the call itself.
            co_return;
        });
    }};

} // namespace quorvane
