#pragma once

// What the note editors' actions share: the note built from the editor's fields, the checks
// before anything is stored (the direction of an unlinked note, an original invoice that does not
// exist), the guarded hand-off to the save handler, and the mail body of a note. The dialogs and
// the leave guard belong to the screen and come in through NoteSaveScreen.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NotesRepository.h"
#include "finance/notes/OriginalInvoiceLookup.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Trimmed, "," read as ".": none when empty or not a number.
std::optional<double> noteDecimalFromText(const QString& text);

CreditNote buildCreditNoteFromEditor(const std::optional<QString>& storedFileUrl, const std::optional<QString>& storedId,
    const std::optional<Instant>& storedUpdatedAt, const NoteEditorFields& fields);
DebitNote buildDebitNoteFromEditor(const std::optional<DebitNote>& stored, const NoteEditorFields& fields);

// What the screen of a note editor offers the save actions.
class NoteSaveScreen {
public:
    virtual ~NoteSaveScreen() = default;
    virtual bool isShown() const = 0;
    virtual Language language() const = 0;
    virtual bool validateForm() = 0;
    // "Classify unlinked note": none on Cancel or dismissal.
    virtual QCoro::Task<std::optional<PaymentType>> classifyUnlinkedNote() = 0;
    // "Original invoice not found": true only for "Save unlinked".
    virtual QCoro::Task<bool> confirmSaveUnlinked(QString number, QString kind) = 0;
    // The leave guard lets the closing pass (and the frame is awaited), or questions it again.
    virtual QCoro::Task<void> allowLeaving() = 0;
    virtual void stopAllowingLeaving() = 0;
    virtual void showSnack(NoteSnackKind kind, const QString& text) = 0;
    virtual void redraw() {}
};

// The direction of the note to save: a linked credit note without one is a purchase document,
// a linked debit note keeps its own; an unlinked note is classified by the user (none stops).
QCoro::Task<std::optional<PaymentType>> resolveNotePaymentType(NoteKind kind, QString originalInvoiceNumber,
    std::optional<PaymentType> paymentType, NoteSaveScreen& screen);
// An empty number passes, as does an invoice that exists (a failed look-up counts as none); else
// only "Save unlinked" passes, or the screen being gone.
QCoro::Task<bool> confirmOriginalInvoiceLink(QString originalInvoiceNumber, NoteKind kind, OriginalInvoiceLookup& lookup,
    NoteSaveScreen& screen);

// "Error saving credit note: " + the error's text, in the screen's language.
QString noteSaveErrorText(NoteKind kind, Language language, const QString& error);

// The handler the editor was opened with stores the note and answers the stored note (with its
// id and drawn number), which the editor hands back to its opener.
template <typename Note>
using NoteSaveHandler = std::function<QCoro::Task<Note>(Note)>;

// One editor's Save: the checks, the hand-off and the close with the stored note.
template <typename Note>
class NoteSaveAction {
public:
    NoteSaveAction(NoteEditorState& state, NoteSaveScreen& screen, OriginalInvoiceLookup& lookup,
        NoteSaveHandler<Note> handler, std::function<void(Note)> closeWith)
        : m_state(state), m_screen(screen), m_lookup(lookup), m_handler(std::move(handler)),
          m_closeWith(std::move(closeWith))
    {
    }

    // The pre-save checks and the build: none when any check stopped.
    QCoro::Task<std::optional<Note>> checkAndBuild();
    // Fails with StateError while a hand-off runs.
    QCoro::Task<Note> submitNote(Note note);
    QCoro::Task<void> save();
    // The guard's save choice: true only when the note reached the handler.
    QCoro::Task<bool> saveForGuard();

    bool handedOver() const { return m_handedOver; }

private:
    NoteEditorState& m_state;
    NoteSaveScreen& m_screen;
    OriginalInvoiceLookup& m_lookup;
    NoteSaveHandler<Note> m_handler;
    std::function<void(Note)> m_closeWith;
    bool m_handedOver = false;
};

extern template class NoteSaveAction<CreditNote>;
extern template class NoteSaveAction<DebitNote>;

// The notes box stands for both the reason and the notes: left as loaded, both stay as stored;
// otherwise the reason is the trimmed text ("See note details" when empty) and the notes the
// trimmed text (none when empty).
QString noteReasonFromEditor(const NoteEditorFields& fields);
std::optional<QString> noteNotesFromEditor(const NoteEditorFields& fields);

// How a note from its editor is stored (the notes' mutation controllers create through it): a
// stored note is written under its revision; a new one gets its number prepared (a taken number of
// this month's form is drawn again) and is created with its lines and, for a credit note, its PDF.
// Answers the note as stored.
QCoro::Task<CreditNote> storeCreditNoteFromEditor(CreditNotesRepository& repository, CreditNote note,
    qint64 lastUsedNumber = 0, InvoiceNumberingMode mode = InvoiceNumberingMode::monthly,
    std::optional<QByteArray> pdf = std::nullopt);
QCoro::Task<DebitNote> storeDebitNoteFromEditor(DebitNotesRepository& repository, DebitNote note,
    qint64 lastUsedNumber = 0, InvoiceNumberingMode mode = InvoiceNumberingMode::monthly);

struct NoteEmailContent {
    NoteKind kind = NoteKind::credit;
    QString clientName;
    QString companyName;
    QString currency;
    QString issueDateText;
    std::optional<QString> dueDateText;
    QString number;
    std::optional<QString> originalInvoiceNumber;
    QString reason;
    QString totalText;
};

// The total as the mail shows it: two decimals, half away from zero.
QString noteEmailTotalText(double total);
// The English mail body of a note, every text escaped.
QString buildNoteEmailHtml(const NoteEmailContent& content);

} // namespace quorvane
