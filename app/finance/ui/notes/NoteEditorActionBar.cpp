/*
 * Builds the button row of a note editor and turns presses into signals. The bar carries out
 * nothing itself: its owner acts on the signals and passes its state back through setBusy().
 */
#include "finance/ui/notes/NoteEditorActionBar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QPushButton>

namespace quorvane {

NoteEditorActionBar::NoteEditorActionBar(bool withEmail, QWidget* parent) : EditorActionRow(parent)
{
    setObjectName(QStringLiteral("noteEditorActionBar"));
    // Without e-mail m_email stays null, which setBusy() allows for.
    if (withEmail)
        m_email = addAction("noteEmailButton", commonTexts::email, materialIcon::email, false, [this] { emit emailRequested(); });
    m_print = addAction("notePrintButton", financeSharedTexts::print, materialIcon::print, false, [this] { emit printRequested(); });
    m_save = addAction("noteSaveButton", commonTexts::save, materialIcon::save, false, [this] { emit saveRequested(); });
    m_savePdf = addAction("noteSavePdfButton", financeSharedTexts::savePdf, materialIcon::pictureAsPdf, true,
        [this] { emit saveAndGeneratePdfRequested(); });
    applyCompact(false);
}

void NoteEditorActionBar::setBusy(bool busy, bool printBusy)
{
    for (QPushButton* button : {m_email.data(), m_save.data(), m_savePdf.data()}) {
        if (button)
            button->setEnabled(!busy);
    }
    // With printBusy alone, Print is disabled while Save and Save & Generate PDF stay usable.
    if (m_print)
        m_print->setEnabled(!busy && !printBusy);
}

} // namespace quorvane
