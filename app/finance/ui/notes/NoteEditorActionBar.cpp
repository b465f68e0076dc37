#include "finance/ui/notes/NoteEditorActionBar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/CommonTexts.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QPushButton>

namespace quorvane {

namespace {

constexpr char16_t noteEmailIcon = 0xe0be;
constexpr char16_t notePrintIcon = 0xe8ad;
constexpr char16_t noteSaveIcon = 0xe161;
constexpr char16_t notePdfIcon = 0xe415;

} // namespace

NoteEditorActionBar::NoteEditorActionBar(bool withEmail, QWidget* parent) : EditorActionRow(parent)
{
    setObjectName(QStringLiteral("noteEditorActionBar"));
    if (withEmail)
        m_email = addAction("noteEmailButton", commonTexts::email, noteEmailIcon, false, [this] { emit emailRequested(); });
    m_print = addAction("notePrintButton", financeSharedTexts::print, notePrintIcon, false, [this] { emit printRequested(); });
    m_save = addAction("noteSaveButton", commonTexts::save, noteSaveIcon, false, [this] { emit saveRequested(); });
    m_savePdf = addAction("noteSavePdfButton", financeSharedTexts::savePdf, notePdfIcon, true,
        [this] { emit saveAndGeneratePdfRequested(); });
    applyCompact(false);
}

void NoteEditorActionBar::setBusy(bool busy, bool printBusy)
{
    for (QPushButton* button : {m_email.data(), m_save.data(), m_savePdf.data()}) {
        if (button)
            button->setEnabled(!busy);
    }
    if (m_print)
        m_print->setEnabled(!busy && !printBusy);
}

} // namespace quorvane
