/*
 * Points the app-wide invoice and note renderer providers at renderers that wrap the builder from
 * invoicePdfBuilderProvider.
 */
#include "finance/pdf/FinancePdfModule.h"

#include "core/shell/AppModules.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NoteProviders.h"
#include "finance/pdf/InvoicePdfProviders.h"
#include "finance/pdf/InvoicePdfRenderers.h"

namespace quorvane {

void registerFinancePdfModule(AppModules& modules)
{
    modules.overrideApp(invoicePdfRendererProvider.overrideWith([](Ref& ref) {
        return std::shared_ptr<InvoicePdfRenderer>(
            std::make_shared<BuilderInvoicePdfRenderer>(ref.watch(invoicePdfBuilderProvider)));
    }));
    // Both overrides watch the same builder provider, so invoices and notes come out of one layout
    // and differ only in their options.
    modules.overrideApp(notePdfRendererProvider.overrideWith([](Ref& ref) -> std::unique_ptr<NotePdfRenderer> {
        return std::make_unique<BuilderNotePdfRenderer>(ref.watch(invoicePdfBuilderProvider));
    }));
}

} // namespace quorvane
