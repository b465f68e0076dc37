#include "finance/ui/FinanceUiModule.h"

#include "core/shell/AppModules.h"
#include "finance/ui/InvoicingPage.h"

namespace quorvane {

void registerFinanceUiModule(AppModules& modules)
{
    // Built from the signed-in account's container; without one the shell shows its not-found page.
    modules.addPage(QStringLiteral("/finance/invoicing"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new InvoicingPage(context) : nullptr;
    });
}

} // namespace quorvane
