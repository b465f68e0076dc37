#include "work_orders/ui/WorkOrderPdfScreenHooks.h"

#include "core/runtime/FutureProvider.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/SystemOpener.h"
#include "documents/api/DocumentProviders.h"
#include "documents/api/WorkOrderPdfStorage.h"

#include <QDialog>
#include <QPointer>

namespace quorvane {

SaveWithPdfHooks workOrderPdfScreenHooks(QWidget* screen, ProviderContainer& account, SystemOpener& opener, Language language)
{
    QPointer<QWidget> guarded(screen);
    ProviderContainer* container = &account;
    SystemOpener* systemOpener = &opener;
    auto progress = std::make_shared<QPointer<QDialog>>();
    SaveWithPdfHooks hooks;
    hooks.pdfService = [container] { return readFuture(*container, workOrderPdfServiceProvider); };
    hooks.openPdf = [guarded, container, systemOpener, language](QString reference) -> QCoro::Task<bool> {
        StoredPdfOpening opening;
        opening.mounted = [guarded] { return !guarded.isNull(); };
        opening.openFile = [systemOpener, language](const QString& path) -> std::optional<QString> {
            const SystemOpener::Result result = systemOpener->openFile(path);
            if (result.success)
                return std::nullopt;
            return result.messageIn(language);
        };
        opening.showError = [guarded](const QString& text) { showErrorSnackMessage(guarded, text); };
        opening.bulgarian = language == Language::bulgarian;
        co_return co_await openStoredWorkOrderPdf(container->read(companyDocumentStorageProvider), reference, container->clock(),
            opening);
    };
    hooks.showProgress = [guarded, progress](const QString& text) {
        if (guarded)
            *progress = showBlockingProgressDialog(guarded, text);
    };
    hooks.closeProgress = [progress] {
        if (*progress)
            (*progress)->close();
    };
    return hooks;
}

} // namespace quorvane
