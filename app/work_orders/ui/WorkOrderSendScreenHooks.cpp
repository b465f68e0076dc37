#include "work_orders/ui/WorkOrderSendScreenHooks.h"

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "work_orders/pdf/WorkOrderPdfService.h"

#include <QDialog>
#include <QPointer>

namespace quorvane {

WorkOrderSendHooks workOrderSendScreenHooks(QWidget* screen, ProviderContainer& account)
{
    QPointer<QWidget> guarded(screen);
    ProviderContainer* container = &account;
    auto remembered = std::make_shared<QPointer<MessageHost>>();
    auto progress = std::make_shared<QPointer<QDialog>>();
    WorkOrderSendHooks hooks;
    hooks.rememberMessenger = [guarded, remembered] {
        if (guarded)
            *remembered = MessageHost::of(guarded);
    };
    hooks.showMessage = [guarded, remembered](const QString& text, QColor colour) {
        MessageHost* host = *remembered;
        if (!host && guarded)
            host = MessageHost::of(guarded);
        if (!host)
            return;
        const bool success = colour == QColor(0x4C, 0xAF, 0x50);
        host->showMessage(text, success ? MessageHost::Tone::success : MessageHost::Tone::error, MessageHost::displayTime);
    };
    hooks.openProgressDialog = [guarded, progress](const QString& text, std::function<void()> closed) {
        if (!guarded) {
            closed();
            return;
        }
        QDialog* dialog = showBlockingProgressDialog(guarded, text);
        *progress = dialog;
        QObject::connect(dialog, &QDialog::finished, dialog, [closed] { closed(); });
    };
    hooks.closeProgressDialog = [progress] {
        if (*progress)
            (*progress)->close();
    };
    hooks.pdfService = [container] { return readFuture(*container, workOrderPdfServiceProvider); };
    return hooks;
}

} // namespace quorvane
