#pragma once

// After a save the open note editor takes the stored note: it becomes the editor's stored note
// (the revision of its next save), and while the editor is shown its status and number fields
// show what was stored.

#include "domain/catalogue/FinanceRecords.h"

#include <optional>

namespace quorvane {

template <typename Note>
class NoteEditorAdoption {
public:
    virtual ~NoteEditorAdoption() = default;
    virtual bool isShown() const = 0;
    virtual void setStoredNote(const Note& note) = 0;
    virtual void setStatusField(DocumentStatus status) = 0;
    virtual void setNumberText(const QString& number) = 0;
};

void adoptSavedCreditNote(NoteEditorAdoption<CreditNote>& editor, const std::optional<CreditNote>& saved);
void adoptSavedDebitNote(NoteEditorAdoption<DebitNote>& editor, const std::optional<DebitNote>& saved);

} // namespace quorvane
