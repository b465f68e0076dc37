/*
 * Turns a list of invoice and note rows into one combined PDF per document. accountBundleContext
 * ties the signed-in account's repositories, storage and cache to the two functions of a
 * BundleContext; prepareBundle takes one row through re-read, PDF load, related files and joining,
 * and bundleAll runs prepareBundle in groups and turns each end into an outcome. A failure travels
 * as an exception out of prepareBundle and becomes a message in bundleAll. The abort check is
 * called again after the awaits, because the screen or account may have changed while the
 * coroutine was suspended.
 */
#include "finance/documents/DocumentBundleRun.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/NotePdfRenderer.h"
#include "finance/api/NoteProviders.h"
#include "finance/api/NotePdf.h"
#include "finance/notes/NotesRepository.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/lists/FinanceDocumentRows.h"

// Every task is named before it is awaited: GCC 12 destroys the temporaries of an awaited full
// expression twice.

namespace quorvane {

namespace {

// The progress detail in bundleAll spells out this number in both languages, so the two must
// change together.
constexpr int kGroupSize = 3;

// Rethrows the stored exception to choose a text by its type; anything other than the four bundle
// errors, such as the StateError of a missing company profile, gets the general failure text. An
// abort does not reach this point, since bundleAll catches it first.
QString outcomeMessage(std::exception_ptr error, Language language)
{
    try {
        std::rethrow_exception(error);
    } catch (const NoMatchingFilesError&) {
        return TextPair{"No files match the selected types for this document. Nothing was sent for it.",
            "Няма файлове от избраните типове за този документ. За него не е изпратено нищо."}
            .pick(language);
    } catch (const DocumentReloadError&) {
        return TextPair{
            "The document could not be reloaded. It may have been removed or access has changed. This document was not sent.",
            "Документът не може да бъде презареден. Възможно е да е изтрит или достъпът да е променен. Този документ не е изпратен."}
            .pick(language);
    } catch (const DocumentPdfUnavailableError&) {
        return TextPair{"Could not prepare the document PDF. This document was not sent.",
            "PDF файлът на документа не може да бъде подготвен. Този документ не е изпратен."}
            .pick(language);
    } catch (const AttachmentDownloadError& e) {
        return (language == Language::english ? u"Could not download these files: %1. This document was not sent."_qs
                                              : u"Неуспешно изтегляне на файловете: %1. Този документ не е изпратен."_qs)
            .arg(e.fileNames.join(u", "_qs));
    } catch (...) {
        return failureText(std::current_exception());
    }
}

} // namespace

namespace {

// The settings are taken by reference and the coroutine does not copy them, so the caller must
// keep them alive until the task ends; reloadNote does so by holding its own copy. A fetched
// profile is not kept in the settings, so without a preloaded one each note that needs a PDF
// fetches it again.
QCoro::Task<CompanyProfile> profileForRun(ProviderContainer& account, const BundleRunSettings& settings)
{
    if (settings.profile)
        co_return *settings.profile;
    auto fetching = account.read(financeCompanyProfileProvider)();
    const std::optional<CompanyProfile> fetched = co_await std::move(fetching);
    settings.abortCheck();
    if (!fetched)
        throw StateError(u"Company profile not found"_qs);
    co_return *fetched;
}

// A note re-read, its PDF made and stored with it when wanted and missing.
template <typename Note, typename Repository, typename Render, typename Save, typename View>
QCoro::Task<std::optional<ReloadedDocument>> reloadNote(ProviderContainer& account, Repository& repository,
    BundleRunSettings settings, QString id, bool withPdf, Render render, Save save, View view)
{
    auto reading = repository.getById(id);
    std::optional<Note> note = co_await std::move(reading);
    settings.abortCheck();
    if (!note)
        co_return std::nullopt;
    bool regenerated = false;
    // A file reference of only spaces counts as missing. When the PDF is not wanted, a note
    // without one is returned as it is and nothing is rendered or stored.
    if (withPdf && note->fileUrl.value_or(QString()).trimmed().isEmpty()) {
        auto loading = profileForRun(account, settings);
        const CompanyProfile profile = co_await std::move(loading);
        NotePdfRenderInput<Note> input{*note, profile, settings.language, settings.showAmountInWords,
            settings.showPaymentTerms};
        auto rendering = render(account.read(notePdfRendererProvider), input);
        const QByteArray bytes = co_await std::move(rendering);
        settings.abortCheck();
        // The note returned by the save replaces the one read, so the view built below carries
        // what was stored. An abort noticed after this await ends the run but does not undo the
        // save.
        auto saving = save(repository, *note, bytes);
        note = co_await std::move(saving);
        settings.abortCheck();
        regenerated = true;
    }
    co_return ReloadedDocument{view(*note), regenerated};
}

} // namespace

// The context keeps references to the account and storage and bare pointers to the bundler and
// cache, so all of these must outlive every task started from it. The cache may be null; PDFs then
// come straight from storage.
BundleContext accountBundleContext(ProviderContainer& account, DocumentBundler& bundler, CompanyDocumentStorage& storage,
    DocumentCache* cache, std::shared_ptr<InvoiceEmailService> related, BundleRunSettings settings)
{
    BundleContext context;
    context.bundler = &bundler;
    context.related = std::move(related);
    context.abortCheck = settings.abortCheck;
    context.reloadDocument = [&account, settings](Invoice row, bool withPdf) -> QCoro::Task<std::optional<ReloadedDocument>> {
        const QString rowId = row.id.value_or(QString());
        const FinanceDocumentTableType kind = documentKind(row);
        // Row ids of notes carry a prefix that the repositories do not know: 11 characters for a
        // debit note, 12 for a credit note, none for an invoice. A credit note row id of 20
        // characters leaves the last 8; one of 12 or fewer leaves nothing and counts as a failed
        // reload.
        const QString id = rowId.mid(kind == FinanceDocumentTableType::debitNote ? 11
                : kind == FinanceDocumentTableType::creditNote                   ? 12
                                                                                 : 0);
        if (id.isEmpty())
            throw DocumentReloadError();
        if (kind == FinanceDocumentTableType::creditNote) {
            auto reloading = reloadNote<CreditNote>(account, account.read(creditNotesRepositoryProvider), settings, id,
                withPdf,
                [](NotePdfRenderer& r, CreditNotePdfRenderInput in) { return renderCreditNotePdfBytes(r, in); },
                [](CreditNotesRepository& repo, CreditNote n, QByteArray b) { return repo.saveCreditNote(n, b); },
                [](const CreditNote& n) { return creditNoteAsInvoiceView(n); });
            co_return co_await std::move(reloading);
        }
        if (kind == FinanceDocumentTableType::debitNote) {
            auto reloading = reloadNote<DebitNote>(account, account.read(debitNotesRepositoryProvider), settings, id,
                withPdf,
                [](NotePdfRenderer& r, DebitNotePdfRenderInput in) { return renderDebitNotePdfBytes(r, in); },
                [](DebitNotesRepository& repo, DebitNote n, QByteArray b) { return repo.saveDebitNote(n, b); },
                [](const DebitNote& n) { return debitNoteAsInvoiceView(n); });
            co_return co_await std::move(reloading);
        }
        auto reading = account.read(invoiceRepositoryProvider).fetchInvoiceWithLines(id);
        std::optional<Invoice> invoice = co_await std::move(reading);
        settings.abortCheck();
        if (!invoice)
            co_return std::nullopt;
        bool regenerated = false;
        // Same rule as for notes, but the invoice service renders and stores in one call. It
        // receives the abort check too, so that it can test it during its own work.
        if (withPdf && invoice->fileUrl.value_or(QString()).trimmed().isEmpty()) {
            SaveWithPdfOptions options;
            options.profile = settings.profile;
            options.activeCheck = settings.abortCheck;
            auto saving = account.read(invoiceServiceProvider).saveWithPdf(*invoice, settings.language,
                settings.paymentMethod, options);
            invoice = co_await std::move(saving);
            settings.abortCheck();
            regenerated = true;
        }
        co_return ReloadedDocument{*invoice, regenerated};
    };
    // An empty cached entry is treated as a miss and the PDF is loaded again. A cache hit returns
    // without an abort check here; prepareBundle makes one right after the await.
    context.loadDocumentPdf = [&storage, cache, abort = settings.abortCheck](QString reference)
        -> QCoro::Task<std::optional<QByteArray>> {
        // Every kind is kept under "invoice" in the cache, as the stored invoice PDF is.
        if (cache)
            if (std::optional<QByteArray> cached = cache->readDocumentCache(reference, u"invoice"_qs); cached && !cached->isEmpty())
                co_return cached;
        abort();
        auto loading = loadStoredInvoicePdf(storage, cache, reference);
        std::optional<QByteArray> bytes = co_await std::move(loading);
        abort();
        co_return bytes;
    };
    return context;
}

QString bundleFileName(const Invoice& row)
{
    return rowDocumentTypeCode(row) + u'_' + row.invoiceNumber + u"_documents.pdf"_qs;
}

// The context is taken by value on purpose: its functions are coroutine lambdas that reach their
// captures through the stored function object, and the copy in this coroutine's frame keeps that
// object alive across every suspension. The checks throw inside the task, so the caller sees them
// when it awaits.
QCoro::Task<DocumentBundle> prepareBundle(BundleContext context, Invoice row, BulkEmailContentOptions options)
{
    context.abortCheck();
    if (!options.includeDocumentPdf && !options.includeWorkOrderPdfs && !options.includeAttachments)
        throw NoMatchingFilesError();
    if (row.id.value_or(QString()).isEmpty())
        throw DocumentReloadError();
    auto reloading = context.reloadDocument(row, options.includeDocumentPdf);
    const std::optional<ReloadedDocument> reloaded = co_await std::move(reloading);
    context.abortCheck();
    if (!reloaded)
        throw DocumentReloadError();
    // From here on the re-read document is used instead of the row, which may be stale: its file
    // reference, its related files and its number in the file name.
    const Invoice& document = reloaded->document;

    std::optional<QByteArray> pdf;
    if (options.includeDocumentPdf) {
        const QString reference = document.fileUrl.value_or(QString()).trimmed();
        if (reference.isEmpty())
            throw DocumentPdfUnavailableError();
        auto loading = context.loadDocumentPdf(reference);
        pdf = co_await std::move(loading);
        context.abortCheck();
        if (!pdf || pdf->isEmpty())
            throw DocumentPdfUnavailableError();
    }

    QList<InMemoryFile> files;
    // Notes have no related files collected. A note for which only attachments were asked
    // therefore ends with neither PDF nor files and fails below with NoMatchingFilesError.
    if (!isNoteRow(document) && (options.includeAttachments || options.includeWorkOrderPdfs)) {
        auto collecting = collectInvoiceRelatedDocuments(context.related, document, options.includeWorkOrderPdfs,
            options.includeAttachments);
        const QList<RelatedDocumentDescriptor> related = co_await std::move(collecting);
        context.abortCheck();
        auto downloading = downloadRelatedDocuments(context.related, related);
        const RelatedDocumentDownload download = co_await std::move(downloading);
        context.abortCheck();
        // One failed download fails the whole document, with all the failed names listed, so that
        // no incomplete bundle is produced.
        if (!download.failed.isEmpty()) {
            QStringList names;
            for (const RelatedDocumentDescriptor& d : download.failed)
                names.append(d.fileName);
            throw AttachmentDownloadError(names);
        }
        files = download.downloaded;
    }
    // Reached with no PDF only when the PDF was not asked for, since a wanted but missing one has
    // already thrown.
    if (!pdf && files.isEmpty())
        throw NoMatchingFilesError();
    auto combining = context.bundler->combineIntoPdf(files, pdf, bundleFileName(document));
    const CombinedPdfResult combined = co_await std::move(combining);
    context.abortCheck();
    DocumentBundle bundle;
    bundle.document = document;
    bundle.combinedPdf = combined.pdf;
    bundle.documentCount = combined.documents;
    bundle.originals = combined.originals;
    bundle.pdfRegenerated = reloaded->pdfRegenerated;
    bundle.includesDocumentPdf = options.includeDocumentPdf;
    co_return bundle;
}

QCoro::Task<QList<DocumentBundleOutcome>> bundleAll(BundleContext context, QList<Invoice> documents,
    BulkEmailContentOptions options, Language language, std::function<void(BulkEmailProgressUpdate)> progress)
{
    QList<DocumentBundleOutcome> outcomes;
    const int n = int(documents.size());
    int started = 0;
    int completed = 0;
    QString title;
    const QString detail = TextPair{"Combining documents at original quality (3 at a time).",
        "Обединяване на документите с оригинално качество (3 наведнъж)."}
                               .pick(language);
    for (int groupStart = 0; groupStart < n; groupStart += kGroupSize) {
        context.abortCheck();
        // With 7 documents the groups cover indexes 0 to 2, 3 to 5 and 6 alone.
        const int groupEnd = std::min(n, groupStart + kGroupSize);
        // The row is kept beside its task so that a failed document can still be identified.
        struct Running {
            Invoice row;
            QCoro::Task<DocumentBundle> task;
        };
        std::vector<Running> group;
        for (int i = groupStart; i < groupEnd; ++i) {
            ++started;
            title = (language == Language::english ? u"Preparing documents %1-%2 of %3"_qs
                                                   : u"Подготовка на документи %1-%2 от %3"_qs)
                        .arg(started).arg(groupEnd).arg(n);
            if (progress)
                progress({title, detail, completed, documents[i].invoiceNumber});
            // A QCoro task starts running when it is called, so the group's documents progress
            // together while the loop below awaits them one by one. Awaiting in list order is what
            // keeps the outcomes in input order, even when a later document finishes first.
            group.push_back({documents[i], prepareBundle(context, documents[i], options)});
        }
        std::exception_ptr aborted;
        for (Running& r : group) {
            DocumentBundleOutcome outcome{r.row.id.value_or(r.row.invoiceNumber), r.row.invoiceNumber, QString()};
            try {
                DocumentBundle bundle = co_await std::move(r.task);
                // Key and number are read before the bundle is moved into the result. A failed
                // document keeps those of its row, with the number as key when the row has no id.
                outcome.documentKey = bundle.document.id.value_or(bundle.document.invoiceNumber);
                outcome.documentNumber = bundle.document.invoiceNumber;
                outcome.result = std::move(bundle);
            } catch (const BulkEmailAbortedError&) {
                // The rest of the group still finishes before the run ends.
                aborted = std::current_exception();
                continue;
            } catch (...) {
                outcome.result = outcomeMessage(std::current_exception(), language);
            }
            outcomes.append(outcome);
            ++completed;
            if (progress)
                progress({title, detail, completed, outcome.documentNumber});
        }
        // Rethrowing drops the outcomes gathered so far, those of earlier groups included; an
        // aborted run returns no partial list.
        if (aborted)
            std::rethrow_exception(aborted);
    }
    co_return outcomes;
}

} // namespace quorvane
