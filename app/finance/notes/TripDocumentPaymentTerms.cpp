/*
 * Restarts the payment terms of a trip's documents: first the invoices, then the debit notes, then
 * the credit notes, with new PDFs on request. restartTripDocumentPaymentTerms runs the stages one
 * after another, and restartNotes is the loop both note types share, given the repository, the
 * result list and the render function of its type. The progress callback runs between the awaited
 * operations. An exception ends the run and is returned inside the result, along with the
 * documents gathered until then.
 */
#include "finance/api/TripDocumentPaymentTerms.h"

#include "core/runtime/FailureText.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/notes/NotesRepository.h"

namespace quorvane {

namespace {

// changed refers to a list in the caller's result, so notes appended before an exception survive
// it. When regenerate is true, preferences must hold a value, because it is dereferenced without a
// check.
template <typename Note, typename Repository>
QCoro::Task<void> restartNotes(Repository& repository, QList<Note>& changed, const QString& tripId,
    std::optional<QDate> start, bool regenerate, std::optional<NotePdfPreferences> preferences,
    TripPaymentTermServices& services, const std::function<void()>& step,
    QCoro::Task<QByteArray> (*render)(NotePdfRenderer&, NotePdfRenderInput<Note>))
{
    const QList<Note> notes = co_await repository.getByTripId(tripId);
    step();
    for (const Note& note : notes) {
        // Without a start date the notes are read but none is restarted.
        if (!start)
            break;
        Note updated = co_await repository.restartPaymentTerm(note, *start);
        step();
        // Only a note that already has a stored file gets a new PDF.
        if (regenerate && !note.fileUrl.value_or(QString()).trimmed().isEmpty()) {
            CompanyProfile profile = co_await services.loadCompanyProfile();
            step();
            NotePdfRenderer& renderer = services.renderer();
            // Rendered from the restarted note, not from the one read at first, so the PDF carries
            // the new term. The profile is moved into the input, which is why it is loaded anew
            // for each note.
            NotePdfRenderInput<Note> input{updated, std::move(profile), preferences->language,
                preferences->showAmountInWords, preferences->showPaymentTerms};
            const QByteArray bytes = co_await render(renderer, std::move(input));
            step();
            updated = co_await repository.refreshPdf(updated, bytes);
            step();
        }
        changed.append(updated);
    }
    if (!notes.isEmpty()) {
        if constexpr (std::is_same_v<Note, DebitNote>)
            services.debitNotesChanged();
        else
            services.creditNotesChanged();
    }
}

} // namespace

QCoro::Task<TripPaymentTermRestart> restartTripDocumentPaymentTerms(TripPaymentTermServices& services, QString tripId,
    std::optional<QDate> start, bool regeneratePdfs, std::function<void()> progress)
{
    const auto step = [&progress] {
        if (progress)
            progress();
    };
    TripPaymentTermRestart result;
    bool touchedDebit = false;
    bool touchedCredit = false;
    try {
        step();
        std::optional<NotePdfPreferences> preferences;
        if (regeneratePdfs) {
            preferences = co_await services.loadPdfPreferences();
            step();
        }
        const QList<Invoice> invoices = co_await services.invoices().fetchInvoicesForTrip(tripId);
        step();
        for (const Invoice& invoice : invoices) {
            if (std::optional<Invoice> updated = co_await services.markReceivedAndRefresh(invoice, start, progress, regeneratePdfs))
                result.invoices.append(*updated);
        }
        // Each flag is true only while its stage runs. If the credit stage fails after two notes,
        // touchedDebit is already false and only the credit lists are told below; restartNotes has
        // given the debit notice itself.
        touchedDebit = true;
        co_await restartNotes<DebitNote>(services.debitNotes(), result.debitNotes, tripId, start, regeneratePdfs, preferences,
            services, step, &renderDebitNotePdfBytes);
        touchedDebit = false;
        touchedCredit = true;
        co_await restartNotes<CreditNote>(services.creditNotes(), result.creditNotes, tripId, start, regeneratePdfs,
            preferences, services, step, &renderCreditNotePdfBytes);
        touchedCredit = false;
    } catch (...) {
        // Keeps the exception itself beside its text, so the caller can tell kinds of failure
        // apart or rethrow it.
        result.failure = std::current_exception();
        result.failureMessage = failureText(result.failure);
    }
    // Notes changed before a failure are stored: their lists must show it.
    if (touchedDebit && !result.debitNotes.isEmpty())
        services.debitNotesChanged();
    if (touchedCredit && !result.creditNotes.isEmpty())
        services.creditNotesChanged();
    co_return result;
}

} // namespace quorvane
