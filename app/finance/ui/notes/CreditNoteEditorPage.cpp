/*
 * Builds the credit and the debit note editor on a shared NoteEditorPage. Each page gives the base
 * its own state object, and m_saving carries out the plain save. Printing and saving with a PDF
 * are coroutines written once as templates; the pages pass in callbacks for what differs, namely
 * how a note is built from the fields and how a saved one is adopted. After a successful save both
 * pages go through finishWith, which reports the note and closes.
 */
#include "finance/ui/notes/CreditNoteEditorPage.h"

#include "core/runtime/FailureText.h"
#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/UnsavedChangesGuard.h"
#include "core/util/SofiaTime.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/editor/InvoiceEditorFields.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/ui/CompanyDetailsDialog.h"
#include "finance/ui/DialogMessageHost.h"
#include "finance/ui/DocumentNumberField.h"
#include "finance/ui/InvoiceEditorDialogs.h"
#include "finance/ui/notes/NoteEditorActionBar.h"
#include "finance/ui/notes/NoteEditorPage.h"
#include "finance/ui/notes/NoteEditorSections.h"
#include "finance/ui/notes/NotePdfAttachmentSection.h"
#include "finance/ui/notes/NoteTotalsCard.h"
#include "finance/ui/notes/NoteUnlinkedDialogs.h"

#include <QApplication>
#include <QProgressBar>
#include <QPointer>
#include <QScrollArea>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The editor's Save & Generate PDF over one run of the PDF actions: the checks, the run, the
// stored note taken also after a failure, the error, and the close with the saved note.
template <typename Note, typename Page, typename Adopt>
QCoro::Task<void> runNotePdfSave(Page* page, NoteSaveAction<Note>& action, NotePdfActionServices services,
    bool storedHasId, Adopt adopt)
{
    // The page can be deleted during any wait, so self is tested after each co_await before the
    // page is used again.
    const QPointer<Page> self(page);
    auto checking = action.checkAndBuild();
    // No note comes back when the checks refuse the form; the run then ends here and nothing is
    // stored.
    const std::optional<Note> built = co_await std::move(checking);
    if (!self || !built)
        co_return;
    NotePdfActions<Note> actions(std::move(services));
    std::optional<Note> saved;
    // The error is held back as text, so that the stored note is adopted before the message is
    // shown.
    std::optional<QString> error;
    try {
        auto running = actions.saveAndGenerate(*built, storedHasId);
        saved = co_await std::move(running);
    } catch (...) {
        error = failureText(std::current_exception(), u"unknown error");
    }
    if (!self)
        co_return;
    // Runs on success and on failure alike: if the note was stored and a later step threw, the
    // editor still takes over what was stored.
    adopt(actions.lastSaved());
    if (error) {
        // The page may still exist without being shown; the message is then left out, though the
        // note was adopted.
        if (page->isShown())
            page->showSnack(NoteSnackKind::error, noteSaveErrorText(page->kind(), page->language(), *error));
        co_return;
    }
    if (!saved || !page->isShown())
        co_return;
    // Leaving has to be allowed before the close. This is a wait like the others, so the page is
    // tested once more afterwards.
    auto releasing = page->allowLeaving();
    co_await std::move(releasing);
    if (self && page->isShown())
        page->finishWith(std::move(*saved));
}

// The editor's Print: a stored note only; the copies chosen, each rendered from the editor's
// values; nothing is stored.
template <typename Note, typename Page, typename Build>
QCoro::Task<void> runNotePrint(Page* page, bool stored, NotePdfActionServices services, Build build)
{
    static constexpr TextPair saveFirstCredit{"Please save the credit note before printing.",
        "Моля, запазете кредитното известие преди печат."};
    static constexpr TextPair saveFirstDebit{"Please save the debit note before printing.",
        "Моля, запазете дебитното известие преди печат."};
    static constexpr TextPair errorCredit{"Error printing credit note: ", "Грешка при печат на кредитното известие: "};
    static constexpr TextPair errorDebit{"Error printing debit note: ", "Грешка при печат на дебитното известие: "};
    const bool credit = page->kind() == NoteKind::credit;
    const QPointer<Page> self(page);
    // Checked before the form, so an unsaved note gets this warning rather than messages about its
    // fields.
    if (!stored) {
        page->showSnack(NoteSnackKind::warning, (credit ? saveFirstCredit : saveFirstDebit).pick(page->language()));
        co_return;
    }
    if (!page->validateForm())
        co_return;
    auto asking = showPrintCopiesDialog(page);
    const std::optional<PrintCopiesSelection> choice = co_await std::move(asking);
    // Cancelling the dialog and choosing neither the original nor the copy both end the run with
    // nothing printed.
    if (!self || page->isClosed() || !choice || (!choice->original && !choice->copy))
        co_return;
    // From here on the printing state is set. Every failure is caught below, so an existing page
    // always reaches the setPrinting(false) at the end.
    page->setPrinting(true);
    std::optional<QString> error;
    try {
        NotePdfActions<Note> actions(std::move(services));
        // build() is called only now, after the dialog, so it takes the values the editor holds at
        // this moment. Inside the try, an exception it throws is reported like a printing error.
        auto printing = actions.printCopies(build(), choice->copy, choice->original);
        co_await std::move(printing);
    } catch (...) {
        error = failureText(std::current_exception(), u"unknown error");
    }
    if (!self)
        co_return;
    if (error && page->isShown())
        page->showSnack(NoteSnackKind::error, (credit ? errorCredit : errorDebit).pick(page->language()) + *error);
    page->setPrinting(false);
}

} // namespace

// The base class is initialised before the members, so params.sourcePdf is copied into the state
// first and moved into m_sourcePdf only afterwards. The base also learns whether the note already
// has an id, and which file it has.
CreditNoteEditorPage::CreditNoteEditorPage(CreditNoteEditorPageParams params, NoteSaveHandler<CreditNote> handler,
    std::function<void(std::optional<CreditNote>)> done, NoteEditorPageServices services, QWidget* parent)
    : NoteEditorPage(NoteKind::credit,
          std::make_unique<CreditNoteEditorState>(CreditNoteEditorState::Opening{.note = params.note,
              .importedAndUnsaved = params.importedAndUnsaved,
              .sourcePdf = params.sourcePdf,
              .now = services.clock->now()}),
          params.note && params.note->id, params.note ? params.note->fileUrl : std::nullopt, services, parent),
      m_sourcePdf(std::move(params.sourcePdf)), m_saving(std::move(done))
{
    // Written as this->services() because the constructor's parameter of the same name hides the
    // method. The callback given here is how a finished save reaches finishWith.
    m_saving.setUp(state(), *this, *this->services().lookup, std::move(handler),
        [this](CreditNote note) { finishWith(std::move(note)); });
    // Comes last, when the state exists and m_saving is set up.
    start();
}

void CreditNoteEditorPage::finishWith(CreditNote note)
{
    // The result is reported before the page closes.
    m_saving.tell(std::move(note));
    closeAfterSave();
}

QCoro::Task<void> CreditNoteEditorPage::save()
{
    return m_saving.save();
}

QCoro::Task<bool> CreditNoteEditorPage::saveForGuard()
{
    return m_saving.saveForGuard();
}

void CreditNoteEditorPage::setPaymentType(PaymentType type)
{
    creditState().setPaymentType(type);
}

QCoro::Task<void> CreditNoteEditorPage::runPrint()
{
    const std::optional<CreditNote>& stored = creditState().storedNote();
    // A note without an id counts as not stored, and runNotePrint then only warns.
    auto running = runNotePrint<CreditNote>(this, stored && stored->id, pdfActionServices(), [this] {
        // The stored note is read again when the copies are built, not when printing was asked
        // for, so one adopted in between is used. It is dereferenced without a test, since
        // runNotePrint gets this far only with a stored note.
        const std::optional<CreditNote>& s = creditState().storedNote();
        return buildCreditNoteFromEditor(s->fileUrl, s->id, s->updatedAt, fields());
    });
    co_await std::move(running);
}

QCoro::Task<void> CreditNoteEditorPage::runSaveAndGeneratePdf()
{
    // Taken before the run starts; it tells the PDF actions whether the note had an id up to then.
    const bool storedHasId = creditState().storedNote() && creditState().storedNote()->id;
    auto running = runNotePdfSave<CreditNote>(this, m_saving.action(), pdfActionServices(), storedHasId,
        [this](const std::optional<CreditNote>& note) {
            // The state takes the note first, and redraw() then shows the page from it.
            adoptSavedCreditNote(creditState(), note);
            redraw();
        });
    co_await std::move(running);
}

// The note is passed on without a move, because several arguments of the base constructor read it.
// The debit state is given the clock itself as well as the current time.
DebitNoteEditorPage::DebitNoteEditorPage(std::optional<DebitNote> note, NoteSaveHandler<DebitNote> handler,
    std::function<void(std::optional<DebitNote>)> done, NoteEditorPageServices services, QWidget* parent)
    : NoteEditorPage(NoteKind::debit,
          std::make_unique<DebitNoteEditorState>(note, *services.clock, services.clock->now()),
          note && note->id, note ? note->fileUrl : std::nullopt, services, parent),
      m_saving(std::move(done))
{
    m_saving.setUp(state(), *this, *this->services().lookup, std::move(handler),
        [this](DebitNote saved) { finishWith(std::move(saved)); });
    start();
}

void DebitNoteEditorPage::finishWith(DebitNote note)
{
    m_saving.tell(std::move(note));
    closeAfterSave();
}

void DebitNoteEditorPage::refreshPreviewNow()
{
    // A refresh asked for after the page has closed does nothing.
    if (isClosed())
        return;
    debitState().refreshPreviewNow();
}

QCoro::Task<void> DebitNoteEditorPage::save()
{
    return m_saving.save();
}

QCoro::Task<bool> DebitNoteEditorPage::saveForGuard()
{
    return m_saving.saveForGuard();
}

void DebitNoteEditorPage::setPaymentType(PaymentType type)
{
    // The debit state takes the payment type by its name, where the credit state takes the enum
    // value.
    debitState().setPaymentType(enumName(type));
}

QCoro::Task<void> DebitNoteEditorPage::runPrint()
{
    const std::optional<DebitNote>& stored = debitState().storedNote();
    // The stored note goes to the builder whole here, while the credit page passes its file, id
    // and update time one by one.
    auto running = runNotePrint<DebitNote>(this, stored && stored->id, pdfActionServices(),
        [this] { return buildDebitNoteFromEditor(debitState().storedNote(), fields()); });
    co_await std::move(running);
}

QCoro::Task<void> DebitNoteEditorPage::runSaveAndGeneratePdf()
{
    const bool storedHasId = debitState().storedNote() && debitState().storedNote()->id;
    auto running = runNotePdfSave<DebitNote>(this, m_saving.action(), pdfActionServices(), storedHasId,
        [this](const std::optional<DebitNote>& note) {
            adoptSavedDebitNote(debitState(), note);
            redraw();
        });
    co_await std::move(running);
}

} // namespace quorvane
