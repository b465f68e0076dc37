#pragma once

// The note editors over the signed-in account: the real services behind NoteEditorPageServices
// (the original-invoice look-up, the date picker, Save & Generate PDF, print, the stored PDF), the
// save handlers that store through the note repositories and refresh the lists, and the entry
// points of the invoicing screen.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/catalogue/FinanceRecords.h"
#include "finance/ui/notes/CreditNoteEditorPage.h"
#include "finance/ui/notes/NoteEditorPage.h"
#endif

#include <QByteArray>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

class ProviderContainer;
struct PageContext;

// The wide debit page's live preview over the account: the company-details notice for the typed
// counterparty above the PDF of the note as it stands, rendered once per quiet period.
QWidget* makeDebitNotePreviewPane(ProviderContainer& account, DebitNoteEditorState& state, QWidget* parent);

// The page services over `context`'s account, for a page shown over `over`.
NoteEditorPageServices noteEditorPageServices(const PageContext& context, QWidget* over);

// A new credit note (or a copy of `initial`) from the Add menu: the stored note once saved, with
// "Credit Note <number> created successfully".
QCoro::Task<std::optional<CreditNote>> openNewCreditNoteEditor(PageContext context, QWidget* over,
    std::optional<CreditNote> initial = std::nullopt);
QCoro::Task<std::optional<DebitNote>> openNewDebitNoteEditor(PageContext context, QWidget* over,
    std::optional<DebitNote> initial = std::nullopt);
// A stored or imported credit note, read again with its lines when it has an id; the source
// document is stored with a new note, and with a stored one only while it has no PDF yet.
QCoro::Task<std::optional<CreditNote>> openCreditNoteEditor(PageContext context, QWidget* over, CreditNote note,
    std::optional<QByteArray> sourceDocument = std::nullopt);
QCoro::Task<std::optional<DebitNote>> openDebitNoteEditor(PageContext context, QWidget* over, DebitNote note);
// A note row of the invoicing screen: its note opened in its editor.
QCoro::Task<void> openNoteRow(PageContext context, QWidget* over, Invoice row);
// "Select Note Type" and then the editor chosen. The import from a document is not offered here:
// without a document extractor it opens the manual editor.
QCoro::Task<void> showNewNoteDialog(PageContext context, QWidget* over);

} // namespace quorvane
