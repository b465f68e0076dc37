#include "finance/ui/FinanceEditorModule.h"

#include "core/shell/AppModules.h"
#include "finance/ui/InvoiceEditorScreen.h"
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
    });
}

} // namespace quorvane
