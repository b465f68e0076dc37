#include "finance/notes/FinanceNotesModule.h"

#include "core/shell/AppModules.h"
#include "finance/api/FinanceExtensions.h"
#include "finance/api/NoteProviders.h"

namespace quorvane {

void registerFinanceNotesModule(AppModules& modules)
{
    for (ProviderOverride& override : noteSourceOverrides())
        modules.overrideApp(std::move(override));
    modules.extend(financeExtensionsProvider, [](FinanceExtensions& extensions) {
        extensions.financeViews.append([](ProviderContainer& account) { invalidateInvoiceSearches(account); });
    });
}

} // namespace quorvane
