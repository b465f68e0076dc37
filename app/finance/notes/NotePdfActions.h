#pragma once

// One run of a note editor's "Save & Generate PDF": the company profile, the details check, the
// note stored (a new note numbered and created first), its PDF rendered and stored with it, the
// lists refreshed, the PDF opened, and the message. Each step reaches the screen and the account
// through NotePdfActionServices; the run keeps the note it stored last, which the editor takes
// also after a failure, so that a retry continues with the stored note.

#include "core/models/CompanyRecords.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/PrintService.h"
#include "finance/logic/CompanyDetailsCheck.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NotePdf.h"
#include "finance/notes/NotesRepository.h"
#include "finance/notes/OriginalInvoiceLookup.h"
#include "finance/notes/TripDocumentPaymentTerms.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

template <typename Note>
struct NotePdfActionServices {
    // The loaded company profile, loaded once when there is none; none on failure.
    std::function<QCoro::Task<std::optional<CompanyProfile>>()> loadProfile;
    // The incomplete-details question: true when the PDF is to be made.
    std::function<QCoro::Task<bool>(CompanyProfile profile, DocumentCounterparty counterparty)> ensureDetails;
    std::function<QCoro::Task<NotePdfPreferences>()> preferences;
    NotesRepository<Note>* repository = nullptr;
    NotePdfRenderer* renderer = nullptr;
    // The system's printing; needed by printCopies only.
    PrintService* printService = nullptr;
    std::function<void()> refreshViews;
    // Opens the stored PDF; a failure is shown there and not passed on.
    std::function<QCoro::Task<void>(QString fileUrl)> openStoredPdf;
    std::function<bool()> isShown;
    // One progress dialog at a time: a new message replaces the shown one.
    std::function<void(QString message)> showProgress;
    std::function<void()> closeProgress;
    std::function<void(NoteSnackKind kind, QString message)> showMessage;
    Language language = Language::english;
};

template <typename Note>
class NotePdfActions {
public:
    explicit NotePdfActions(NotePdfActionServices<Note> services) : m_services(std::move(services)) {}

    // The saved note, or none when the run stopped (no profile, details declined, screen gone).
    // `storedHasId`: the editor stands for a stored note.
    QCoro::Task<std::optional<Note>> saveAndGenerate(Note built, bool storedHasId);
    const std::optional<Note>& lastSaved() const { return m_lastSaved; }
    // Renders the chosen copies afresh from `note` and prints each as its own job, the original
    // first; stores nothing. Fails without a choice or a profile; a declined details check prints
    // nothing.
    QCoro::Task<void> printCopies(Note note, bool copy, bool original);

private:
    void progress(const TextPair& message);
    QCoro::Task<std::optional<CompanyProfile>> loadProfile();
    NotePdfActionServices<Note> m_services;
    std::optional<Note> m_lastSaved;
};

extern template class NotePdfActions<CreditNote>;
extern template class NotePdfActions<DebitNote>;
using CreditNotePdfActions = NotePdfActions<CreditNote>;
using DebitNotePdfActions = NotePdfActions<DebitNote>;

// "Credit note saved and PDF generated successfully!"; the debit twin alike.
QString notePdfSuccessText(NoteKind kind, Language language);
// "Credit Note 0000000042 - Original" / "... - Copy"; the debit twin alike.
QString notePrintJobName(NoteKind kind, const QString& number, bool copy);
// "Company profile not found. Please set up your profile first."
QString noteProfileMissingText(Language language);

} // namespace quorvane
