/*
 * Creates a message host over a dialog and, when the dialog finishes, hands the message on screen
 * to the host found from its parent widget.
 */
#include "finance/ui/DialogMessageHost.h"

#include "core/ui/MessageHost.h"

#include <QDialog>
#include <QPointer>

namespace quorvane {

MessageHost* installDialogMessageHost(QDialog* dialog, Clock& clock)
{
    auto* host = new MessageHost(dialog, clock);
    QPointer<MessageHost> shown(host);
    QObject::connect(dialog, &QDialog::finished, host, [dialog, shown] {
        if (!shown || shown->currentText().isEmpty())
            return;
        MessageHost* below = dialog->parentWidget() ? MessageHost::of(dialog->parentWidget()) : nullptr;
        if (below && below != shown)
            below->showMessage(shown->currentText(), shown->currentTone());
        // Dismissed last, as the text and tone are read from it above.
        shown->dismissCurrent();
    });
    return host;
}

} // namespace quorvane
