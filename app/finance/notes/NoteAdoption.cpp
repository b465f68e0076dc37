/*
 * Hands a saved note to its open editor through one shared template, with a thin entry point for
 * each note kind.
 */
#include "finance/notes/NoteAdoption.h"

namespace quorvane {

namespace {

// The member pointer picks the number field, which the two note types name differently.
template <typename Note>
void adoptSaved(NoteEditorAdoption<Note>& editor, const std::optional<Note>& saved, const QString Note::*number)
{
    if (!saved)
        return;
    editor.setStoredNote(*saved);
    // The stored note is set before this check, so a hidden editor has it too.
    if (!editor.isShown())
        return;
    editor.setStatusField(saved->status);
    editor.setNumberText((*saved).*number);
}

} // namespace

void adoptSavedCreditNote(NoteEditorAdoption<CreditNote>& editor, const std::optional<CreditNote>& saved)
{
    adoptSaved(editor, saved, &CreditNote::creditNoteNumber);
}

void adoptSavedDebitNote(NoteEditorAdoption<DebitNote>& editor, const std::optional<DebitNote>& saved)
{
    adoptSaved(editor, saved, &DebitNote::debitNoteNumber);
}

} // namespace quorvane
