#include "finance/notes/FinanceNotesModule.h"

#include "core/shell/AppModules.h"
#include "documents/api/DocumentsExtensions.h"
#include "finance/api/NoteProviders.h"

namespace quorvane {

void registerFinanceNotesModule(AppModules& modules)
{
    for (ProviderOverride& override : noteSourceOverrides())
        modules.overrideApp(std::move(override));
    // Files attached to a work order restart the payment terms of its invoices and notes.
    modules.extend(documentsExtensionsProvider, [](DocumentsExtensions& extensions) {
        extensions.markDocumentsReceived = markWorkOrderDocumentsReceived;
    });
}

} // namespace quorvane
