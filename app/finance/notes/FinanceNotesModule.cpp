#include "finance/notes/FinanceNotesModule.h"

#include "core/shell/AppModules.h"
#include "documents/api/DocumentsExtensions.h"
#include "finance/api/NoteProviders.h"

namespace quorvane {

namespace {

class ReceivedWorkOrderDocuments final : public DocumentsExtensions {
public:
    QCoro::Task<std::optional<QString>> markDocumentsReceived(ProviderContainer& account, QString tripId,
        std::optional<QDate> paymentTermStart) const override
    {
        return markWorkOrderDocumentsReceived(account, std::move(tripId), paymentTermStart);
    }
};

} // namespace

void registerFinanceNotesModule(AppModules& modules)
{
    for (ProviderOverride& override : noteSourceOverrides())
        modules.overrideApp(std::move(override));
    // Files attached to a work order restart the payment terms of its invoices and notes.
    modules.implement(documentsExtensionsPoint, [](Ref&) { return std::make_unique<ReceivedWorkOrderDocuments>(); });
}

} // namespace quorvane
