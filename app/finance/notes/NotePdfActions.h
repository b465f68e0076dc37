#pragma once

// One run of a note editor's "Save & Generate PDF": the company profile, the details check, the
// note stored (a new note numbered and created first), its PDF rendered and stored with it, the
// lists refreshed, the PDF opened, and the message. Each step reaches the screen and the account
// through NotePdfAccountServices and the screen through NotePdfScreen; the run keeps the note it stored last, which the editor takes
// also after a failure, so that a retry continues with the stored note.

#include "core/models/CompanyRecords.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#include "finance/api/PrintService.h"
#include "finance/logic/CompanyDetailsCheck.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/api/NotePdf.h"
#include "finance/notes/NotesRepository.h"
#include "finance/notes/OriginalInvoiceLookup.h"
#include "finance/api/TripDocumentPaymentTerms.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// What a run needs of the account.
class NotePdfAccountServices {
public:
    virtual ~NotePdfAccountServices() = default;
    virtual QCoro::Task<std::optional<CompanyProfile>> loadProfile() = 0;
    virtual QCoro::Task<NotePdfPreferences> preferences() = 0;
    virtual CreditNotesRepository& credits() = 0;
    virtual DebitNotesRepository& debits() = 0;
    virtual NotePdfRenderer& renderer() = 0;
    // The system's printing; none: printing is not offered.
    virtual PrintService* printService() = 0;
    // The lists and views of notes of `kind` read again after a save.
    virtual void refreshViews(NoteKind kind) = 0;
    // A local file of the stored PDF ("credit-note" or "debit-note"), opened with the system's
    // viewer; fails when it cannot be fetched or opened.
    virtual QCoro::Task<void> openStoredPdf(QString fileUrl, QString cacheKind) = 0;
    // The document session's generation: a change means another account or company.
    virtual quint64 sessionGeneration() = 0;
};

// What a run needs of the screen it runs for; once the screen is gone it shows nothing.
class NotePdfScreen {
public:
    virtual ~NotePdfScreen() = default;
    virtual bool isShown() = 0;
    virtual Language language() = 0;
    // One progress dialog at a time: a new message replaces the shown one.
    virtual void showProgress(QString message) = 0;
    virtual void closeProgress() = 0;
    virtual void showMessage(NoteSnackKind kind, QString message) = 0;
    // Opens the stored PDF; a failure is shown there and not passed on.
    virtual QCoro::Task<void> openStoredPdf(QString fileUrl) = 0;
    // The incomplete-details question: true when the PDF is to be made.
    virtual QCoro::Task<bool> ensureDetails(CompanyProfile profile, DocumentCounterparty counterparty) = 0;
};

struct NotePdfActionServices {
    std::shared_ptr<NotePdfAccountServices> account;
    std::shared_ptr<NotePdfScreen> screen;
};

template <typename Note>
class NotePdfActions {
public:
    explicit NotePdfActions(NotePdfActionServices services) : m_services(std::move(services)) {}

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
    NotesRepository<Note>& repository();
    NotePdfActionServices m_services;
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

} // namespace quorvane
