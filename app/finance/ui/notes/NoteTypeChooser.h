#pragma once

// "Select Note Type": a debit note, or a credit note imported from a document or typed in. The
// credit question runs over the first dialog and its Cancel leaves the first open; the first
// dialog is closed before the answer is handed back, so the editor opened next stands alone.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceEnums.h"
#endif

#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct NoteTypeChoice {
    NoteType type = NoteType::debit;
    // Only for a credit note.
    CreditNoteCreationType creation = CreditNoteCreationType::manual;
    friend bool operator==(const NoteTypeChoice&, const NoteTypeChoice&) = default;
};

QCoro::Task<std::optional<NoteTypeChoice>> showNoteTypeChooser(QWidget* context);

} // namespace quorvane
