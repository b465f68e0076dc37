#include "finance/ui/notes/NoteEditorActionBar.h"

#include "core/runtime/TextPair.h"

#include <QPushButton>

namespace quorvane {

namespace {

namespace noteBarTexts {
constexpr TextPair email{"Email", "Имейл"};
constexpr TextPair print{"Print", "Принтирай"};
constexpr TextPair save{"Save", "Запази"};
constexpr TextPair savePdf{"Save & Generate PDF", "Запази и генерирай PDF"};
} // namespace noteBarTexts

constexpr char16_t noteEmailIcon = 0xe0be;
constexpr char16_t notePrintIcon = 0xe8ad;
constexpr char16_t noteSaveIcon = 0xe161;
constexpr char16_t notePdfIcon = 0xe415;

} // namespace

NoteEditorActionBar::NoteEditorActionBar(bool withEmail, QWidget* parent) : EditorActionRow(parent)
{
    setObjectName(QStringLiteral("noteEditorActionBar"));
    if (withEmail)
        m_email = addAction("noteEmailButton", noteBarTexts::email, noteEmailIcon, false, [this] { emit emailRequested(); });
    m_print = addAction("notePrintButton", noteBarTexts::print, notePrintIcon, false, [this] { emit printRequested(); });
    m_save = addAction("noteSaveButton", noteBarTexts::save, noteSaveIcon, false, [this] { emit saveRequested(); });
    m_savePdf = addAction("noteSavePdfButton", noteBarTexts::savePdf, notePdfIcon, true,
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
