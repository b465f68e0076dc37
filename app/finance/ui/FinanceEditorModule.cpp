#include "finance/ui/FinanceEditorModule.h"

#include "core/shell/AppModules.h"
#include "finance/api/FinanceProviders.h"
#include "finance/ui/InvoiceEditorScreen.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrdersExtensions.h"

namespace quorvane {

void registerFinanceEditorModule(AppModules& modules)
{
    // Pushed by openInvoiceEditor with what to open; a bare visit opens a new outgoing invoice.
    modules.addPage(QString::fromLatin1(invoiceEditorRoute), [](const PageContext& context, const RouterState& state) -> QWidget* {
        InvoiceEditorRouteInputs inputs;
        if (const auto* given = std::any_cast<InvoiceEditorRouteInputs>(&state.extra))
            inputs = *given;
        return createInvoiceEditorPage(context, std::move(inputs));
    });
    modules.extend(workOrdersExtensionsProvider, [](WorkOrdersExtensions& extensions) {
        extensions.openInvoiceEditor = [](const PageContext& context, const Trip& workOrder) {
            openInvoiceEditor(context, std::nullopt, PaymentType::debit, {workOrder});
        };
        // The customer invoices that hold each work order, read again after any invoice change.
        extensions.invoiceNumbersByWorkOrder = [](ProviderContainer& account) -> QCoro::Task<QHash<QString, QString>> {
            QCoro::Task<QHash<QString, QString>> reading = readFuture(account, invoiceNumbersByTripProvider);
            co_return co_await std::move(reading);
        };
    });
}

} // namespace quorvane
