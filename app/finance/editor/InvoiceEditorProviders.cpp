/*
 * Wires templates, categories and work orders into account-scoped providers for the editor.
 * Changes travel through two integer revisions: each controller is given a callback that adds one
 * to its revision, and whoever watches that number follows. The two template futures watch theirs
 * and fetch again, while categories live in their controller, which starts loading as soon as it
 * is built. The work-order search stands apart, keyed by its text and tied to no revision.
 */
#include "finance/editor/InvoiceEditorProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"

namespace quorvane {

const Provider<InvoiceTemplateRepository> invoiceTemplateRepositoryProvider{"invoiceTemplateRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<InvoiceTemplateRepository>(ref.watch(backendClientProvider)); }};

const Provider<int> invoiceTemplatesRevisionProvider{"invoiceTemplatesRevision", ProviderScope::account,
    [](Ref&) { return 0; }};

const FutureProvider<QList<InvoiceTemplate>> invoiceTemplatesProvider{"invoiceTemplates", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<InvoiceTemplate>> {
        // The number itself is not used; watching it is what makes a step from 0 to 1 run this
        // fetch again.
        ref.watch(invoiceTemplatesRevisionProvider);
        InvoiceTemplateRepository& repository = ref.watch(invoiceTemplateRepositoryProvider);
        QCoro::Task<QList<InvoiceTemplate>> fetching = repository.fetchTemplates();
        co_return co_await std::move(fetching);
    },
    Retention::disposeImmediately()};

const FutureProvider<std::optional<InvoiceTemplate>> defaultInvoiceTemplateProvider{"defaultInvoiceTemplate",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<std::optional<InvoiceTemplate>> {
        ref.watch(invoiceTemplatesRevisionProvider);
        InvoiceTemplateRepository& repository = ref.watch(invoiceTemplateRepositoryProvider);
        QCoro::Task<std::optional<InvoiceTemplate>> fetching = repository.fetchDefaultTemplate();
        co_return co_await std::move(fetching);
    },
    Retention::disposeImmediately()};

const Provider<InvoiceTemplatesController> invoiceTemplatesControllerProvider{"invoiceTemplatesController",
    ProviderScope::account, [](Ref& ref) {
        // The callback runs long after this builder has returned, so it keeps the container's
        // address and not `ref`. The container must therefore outlive the controller.
        ProviderContainer* container = &ref.container();
        return std::make_unique<InvoiceTemplatesController>(ref.watch(invoiceTemplateRepositoryProvider),
            [container] {
                // The revision is read, not watched, so the controller's provider does not come to
                // depend on the number it raises.
                container->set(invoiceTemplatesRevisionProvider, container->read(invoiceTemplatesRevisionProvider) + 1);
            });
    }};

const Provider<int> invoiceCategoriesRevisionProvider{"invoiceCategoriesRevision", ProviderScope::account,
    [](Ref&) { return 0; }};

const Provider<InvoiceCategoriesRepository> invoiceCategoriesRepositoryProvider{"invoiceCategoriesRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<InvoiceCategoriesRepository>(ref.watch(backendClientProvider)); }};

const Provider<InvoiceCategoriesController> invoiceCategoriesProvider{"invoiceCategories", ProviderScope::account,
    [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        auto controller = std::make_unique<InvoiceCategoriesController>(ref.watch(invoiceCategoriesRepositoryProvider),
            [container] {
                container->set(invoiceCategoriesRevisionProvider, container->read(invoiceCategoriesRevisionProvider) + 1);
            });
        // The return below moves the owning pointer but not the object, so this address stays good
        // for the loading task.
        InvoiceCategoriesController* raw = controller.get();
        startOwnedTask(ref.ticket(), u"invoiceCategories"_qs, [raw] { return raw->load(); });
        return controller;
    }};

const FutureProviderFamily<QList<Trip>, QString> workOrderPickerSearchProvider{"workOrderPickerSearch",
    ProviderScope::account,
    [](Ref ref, const QString& text) -> QCoro::Task<QList<Trip>> {
        TripsRepository& trips = ref.watch(tripsRepositoryProvider);
        // A text of blanks alone trims to empty and takes the branch for recent orders; " 12 "
        // searches for "12".
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty())
            co_return co_await trips.fetchRecentWorkOrders();
        co_return co_await trips.searchWorkOrdersByNumber(trimmed);
    },
    Retention::disposeImmediately()};

} // namespace quorvane
