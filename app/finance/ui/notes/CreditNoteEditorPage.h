#pragma once

// The editor pages of a credit note and of a debit note, over the shared note editor page.

#ifndef Q_MOC_RUN
#include "core/runtime/Clock.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NotePdfActions.h"
#include "finance/notes/OriginalInvoiceLookup.h"
#endif

#include "finance/ui/notes/NoteEditorPage.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quorvane {

class NoteEditorPage;

struct CreditNoteEditorPageParams {
    // None or without id: a new note.
    std::optional<CreditNote> note;
    // Opened on an import that has not been saved yet.
    bool importedAndUnsaved = false;
    std::optional<QByteArray> sourcePdf;
};

class CreditNoteEditorPage final : public NoteEditorPage {
    Q_OBJECT
public:
    // `done` hears the stored note after a successful save (once), or nothing when the page was
    // left otherwise.
    CreditNoteEditorPage(CreditNoteEditorPageParams params, NoteSaveHandler<CreditNote> handler,
        std::function<void(std::optional<CreditNote>)> done, NoteEditorPageServices services, QWidget* parent = nullptr);

    CreditNoteEditorState& creditState() { return static_cast<CreditNoteEditorState&>(state()); }
    const std::optional<QByteArray>& sourcePdf() const { return m_sourcePdf; }
    NoteSaveAction<CreditNote>& saveAction() { return m_saving.action(); }
    // The stored note is handed back, the page closes.
    void finishWith(CreditNote note);

    QCoro::Task<void> save() override;
    QCoro::Task<bool> saveForGuard() override;
    void setPaymentType(PaymentType type) override;

protected:
    QCoro::Task<void> runSaveAndGeneratePdf() override;
    QCoro::Task<void> runPrint() override;

private:
    std::optional<QByteArray> m_sourcePdf;
    NotePageSaving<CreditNote> m_saving;
};

class DebitNoteEditorPage final : public NoteEditorPage {
    Q_OBJECT
public:
    DebitNoteEditorPage(std::optional<DebitNote> note, NoteSaveHandler<DebitNote> handler,
        std::function<void(std::optional<DebitNote>)> done, NoteEditorPageServices services, QWidget* parent = nullptr);

    DebitNoteEditorState& debitState() { return static_cast<DebitNoteEditorState&>(state()); }
    NoteSaveAction<DebitNote>& saveAction() { return m_saving.action(); }
    void finishWith(DebitNote note);
    // Flushes the pending preview redraw and raises the revision at once.
    void refreshPreviewNow();
    // The narrow arrangement has no preview pane.
    bool narrowLayout() const { return !isWide(); }

    QCoro::Task<void> save() override;
    QCoro::Task<bool> saveForGuard() override;
    void setPaymentType(PaymentType type) override;

protected:
    QCoro::Task<void> runSaveAndGeneratePdf() override;
    QCoro::Task<void> runPrint() override;

private:
    NotePageSaving<DebitNote> m_saving;
};

} // namespace quorvane
