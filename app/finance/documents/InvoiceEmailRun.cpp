/*
 * Sends invoices and credit or debit notes by mail, from reloading the stored record to setting
 * its status afterwards. For an invoice the run obtains the PDF, collects related files, lets the
 * user review the mail, prepares the chosen files and hands all of it to Gmail. Notes share one
 * template that fills a mail description and leaves the dialog and sending to the common document
 * sender. The status is touched only after a mail that carried the PDF, and a failure to store it
 * does not turn the send into a failure. Results are booleans, with messages shown through the
 * surface.
 */
#include "finance/documents/InvoiceEmailRun.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "core/shell/CommonTexts.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/InvoiceService.h"
#include "core/format/DateTimeFormat.h"
#include "core/pdf/PdfProviders.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/NoteProviders.h"
#include "finance/documents/DocumentBundleRun.h"
#include "finance/documents/InvoiceEmail.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/notes/NoteEditorActions.h"
#include "finance/notes/NotesRepository.h"
#include "finance/documents/ScanOptimisation.h"
#include "settings/api/GmailSending.h"
#include "work_orders/api/TripAttachments.h"
#include "work_orders/api/TripsRepositoryReads.h"
#include "work_orders/api/WorkOrderProviders.h"

#include <QDebug>

namespace quorvane {

namespace {

using Tone = FinanceRowActionSurface::Tone;

// The request offers the PDF under this id and the dialog's answer is searched for the same id, so
// both must use this constant.
constexpr auto kInvoicePdfId = "invoice-pdf";
constexpr TextPair kPreparingAttachments{"Preparing email attachments...", "Подготовка на файловете за имейла..."};
constexpr TextPair kSendingEmail{"Sending email...", "Изпращане на имейл..."};
constexpr TextPair kAttachmentsNotPrepared{"The following attachments could not be prepared: %1. The email was not sent.",
    "Следните прикачени файлове не могат да бъдат подготвени: %1. Имейлът не е изпратен."};
constexpr TextPair kStillTooLarge{
    "The selected files are still too large after safe scan optimization. Deselect some supporting files and try again.",
    "Избраните файлове остават твърде големи след безопасната оптимизация. Премахнете някои допълнителни файлове и опитайте отново."};
constexpr TextPair kFailedToSendInvoice{"Failed to send invoice. Please check your Gmail connection.",
    "Неуспешно изпращане на фактура. Моля, проверете Gmail връзката."};

// A waiting dialog of the run, closed once.
class Busy {
public:
    // Keeps a reference to the surface, which must outlive this object.
    explicit Busy(const FinanceRowActionSurface& surface) : m_surface(surface) {}
    // Covers the early returns and exceptions of a run, so a waiting dialog is not left on the
    // screen.
    ~Busy() { close(); }
    // Replaces the text by closing the old dialog and opening a new one. Once the screen is gone,
    // only the closing happens.
    void show(const QString& text)
    {
        close();
        if (m_surface.showBusy && m_surface.mounted())
            m_close = m_surface.showBusy(text);
    }
    void close()
    {
        // The callback is taken out of the member before it is called, so a second close, or one
        // from within the callback, finds nothing to do.
        if (m_close)
            std::exchange(m_close, {})();
    }

private:
    const FinanceRowActionSurface& m_surface;
    std::function<void()> m_close;
};

QList<EmailAttachment> asEmailAttachments(const QList<InMemoryFile>& files)
{
    QList<EmailAttachment> attachments;
    for (const InMemoryFile& file : files)
        attachments.append({file.bytes, file.fileName, file.mimeType});
    return attachments;
}

// A reference of blanks only counts as missing, which makes the callers produce a PDF instead of
// looking for one.
bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

QString invoiceEmailSuccessMessage(Language language, const QString& recipient)
{
    return TextPair{"Invoice sent successfully to ", "Фактурата е изпратена успешно до "}.pick(language) + recipient;
}

// Only a file added to the invoice itself gets the invoice label. Any other source is named after
// its work order, and without a number just the prefix remains.
QString emailAttachmentLabel(const RelatedDocumentDescriptor& descriptor, Language language)
{
    if (descriptor.source == RelatedDocumentSource::invoiceAttachment)
        return TextPair{"Invoice attachment", "Приложение към фактурата"}.pick(language);
    return TextPair{"Work Order ", "Заявка "}.pick(language) + descriptor.workOrderNumber.value_or(QString());
}

// Builds what the review dialog starts from. Only names, sizes and types go in, no file contents;
// the caller keeps the bytes and the candidates and matches the answer to them by key.
DocumentEmailRequest invoiceEmailRequest(const QString& recipient, const QString& companyName, const Invoice& invoice,
    qint64 pdfSize, const QList<RelatedDocumentDescriptor>& candidates, Language language)
{
    DocumentEmailRequest request;
    request.recipient = recipient;
    request.subject = invoiceEmailSubject(companyName, invoice);
    request.htmlBody = buildInvoiceEmailHtml(companyName, invoice);
    request.primary = {{QString::fromLatin1(kInvoicePdfId), invoiceEmailPdfFileName(invoice), financeSharedTexts::invoicePdf.pick(language),
        pdfSize, u"application/pdf"_qs}};
    for (const RelatedDocumentDescriptor& candidate : candidates) {
        request.supporting.append({candidate.key, candidate.label, emailAttachmentLabel(candidate, language),
            candidate.sizeBytes, candidate.mimeType});
        // Each candidate is listed as supporting and also entered in exactly one of the two id
        // sets. A file attached to a work order counts as additional here, although its label
        // names the work order.
        if (candidate.source == RelatedDocumentSource::workOrderPdf)
            request.workOrderDocumentIds.insert(candidate.key);
        else
            request.additionalDocumentIds.insert(candidate.key);
    }
    request.offerScanOptimisation = true;
    return request;
}

namespace {

// The related files over the account's backend: rows through its client, files through its
// document storage, the work orders through their repositories.
class AccountInvoiceEmailService final : public InvoiceEmailService {
public:
    // All four members are references obtained from the account container, so the service must not
    // be used after the container has dropped them.
    explicit AccountInvoiceEmailService(ProviderContainer& account)
        : m_client(account.read(backendClientProvider)), m_trips(account.read(tripsRepositoryProvider)),
          m_attachments(account.read(tripAttachmentsRepositoryProvider)),
          m_storage(account.read(companyDocumentStorageProvider))
    {
    }

    QCoro::Task<QList<InvoiceCustomAttachment>> loadInvoiceAttachments(QString invoiceId) override
    {
        return loadInvoiceCustomAttachments(m_client, std::move(invoiceId));
    }
    QCoro::Task<std::optional<Trip>> fetchTrip(QString tripId) override { return fetchTripFrom(m_trips, std::move(tripId)); }
    QCoro::Task<QList<TripCustomAttachment>> loadTripAttachments(QString tripId) override
    {
        return m_attachments.fetchTripCustomAttachments(std::move(tripId));
    }
    QCoro::Task<QByteArray> download(QString reference) override { return m_storage.downloadDocument(std::move(reference)); }
    QCoro::Task<QUrl> createSignedUrl(QString reference) override { return m_storage.createSignedUrl(std::move(reference)); }
    // The clock is the client's own, so retries run on the same time source as the backend calls.
    Clock* retryClock() override { return &m_client.clock(); }

private:
    BackendClient& m_client;
    TripsRepository& m_trips;
    TripAttachmentsRepository& m_attachments;
    CompanyDocumentStorage& m_storage;
};

} // namespace

std::shared_ptr<InvoiceEmailService> accountInvoiceEmailService(ProviderContainer& account)
{
    return std::make_shared<AccountInvoiceEmailService>(account);
}

// Starts from the defaults of InvoicePdfService and lays the stored preferences over them. An
// unset payment method or language keeps the default of the struct, and the two unset display
// switches count as on.
InvoicePdfService accountInvoicePdfService(ProviderContainer& account)
{
    InvoicePdfService service;
    service.renderer = account.read(invoicePdfRendererProvider);
    const InvoiceServicePreferences& preferences = account.read(invoiceServicePreferencesProvider);
    service.paymentMethod = preferences.paymentMethod().value_or(service.paymentMethod);
    service.showAmountInWords = preferences.showAmountInWords().value_or(true);
    service.showPaymentTerms = preferences.showPaymentTerms().value_or(true);
    service.documentLanguage = preferences.invoiceLanguage().value_or(service.documentLanguage);
    return service;
}

// True only when the mail went out. False covers a cancelled run, which is silent, as well as
// failures that were shown to the user. Every standard exception ends in one of the two handlers
// at the bottom.
QCoro::Task<bool> emailInvoice(ProviderContainer& account, DocumentEmailSurface surface, Invoice invoice)
{
    const FinanceRowActionSurface& screen = surface.screen;
    const Language language = screen.language;
    // The check returns nothing, so it can stop the run only by throwing. It is repeated after the
    // longer waits and also handed to the Gmail service.
    const std::function<void()> abortCheck = documentEmailAbortCheck(account, screen.mounted, surface.cancelled);
    // Read before the first await, so the later cache write carries the session in which the run
    // began, even if the account changed in between.
    const std::uint64_t generation = account.read(companyDocumentStorageProvider).session().generation();
    Busy busy(screen);
    try {
        InvoiceRepository& repository = account.read(invoiceRepositoryProvider);
        // The row passed in may be older than the stored invoice, so everything below uses
        // `current`: recipient, amounts, PDF reference and status.
        auto reloading = reloadInvoiceForEmail(repository, invoice);
        const Invoice current = co_await std::move(reloading);
        const QString recipient = current.clientEmail.value_or(QString()).trimmed();
        if (recipient.isEmpty()) {
            showFinanceMessage(screen, kNoClientEmail.pick(language), Tone::warning);
            co_return false;
        }
        auto loadingProfile = loadFinanceCompanyProfile(account);
        const std::optional<CompanyProfile> profile = co_await std::move(loadingProfile);
        // Decides between the two ways to a PDF. A stored one is sent as it is, so the company
        // details are checked only when a new one has to be rendered.
        const bool needsRenderedPdf = isBlank(current.fileUrl);
        abortCheck();
        if (needsRenderedPdf && profile) {
            auto checking = ensureCompanyDetailsComplete(profile, surface.companyDetails, {documentCounterparty(current)});
            // Asked before the waiting dialog opens, as the check may need the user. A refusal
            // ends the run without a further message.
            if (!co_await std::move(checking))
                co_return false;
        }
        abortCheck();
        busy.show(kPreparingEmailPreview.pick(language));

        QByteArray pdf;
        if (needsRenderedPdf) {
            auto rendering = renderInvoicePdfForEmail(accountInvoicePdfService(account), current, profile);
            pdf = co_await std::move(rendering);
        } else {
            const QString reference = current.fileUrl->trimmed();
            DocumentCache& cache = account.read(documentCacheProvider);
            // The cache is tried first. Empty cached bytes are treated like a miss and lead to a
            // download.
            if (std::optional<QByteArray> cached = cache.readDocumentCache(reference, u"invoice"_qs))
                pdf = *cached;
            if (pdf.isEmpty()) {
                auto loading = loadStoredInvoicePdf(account.read(companyDocumentStorageProvider), nullptr, reference);
                const std::optional<QByteArray> downloaded = co_await std::move(loading);
                // Only a download with content is written to the cache, so a failed one is tried
                // again next time.
                if (downloaded && !downloaded->isEmpty()) {
                    pdf = *downloaded;
                    cache.writeDocumentCache(reference, pdf, generation, u"invoice"_qs);
                }
            }
        }
        // One check for all sources: an empty rendering, an empty download and a missing file end
        // here, before the user is asked to review anything.
        if (pdf.isEmpty()) {
            busy.close();
            showFinanceMessage(screen, commonTexts::failedToDownloadPdf.pick(language), Tone::error);
            co_return false;
        }

        const QString companyName =
            profile && !profile->companyName.trimmed().isEmpty() ? profile->companyName : u"Our Company"_qs;
        // The same service instance collects the candidates and later downloads the chosen ones.
        const std::shared_ptr<InvoiceEmailService> related = accountInvoiceEmailService(account);
        auto collecting = collectInvoiceRelatedDocuments(related, current);
        const QList<RelatedDocumentDescriptor> candidates = co_await std::move(collecting);
        // The review dialog must not open underneath the waiting one.
        busy.close();
        if (!screen.mounted())
            co_return false;
        auto reviewing = surface.showEmailDialog(invoiceEmailRequest(recipient, companyName, current, pdf.size(), candidates, language));
        // No result means that the dialog was dismissed. Recipient, subject and body are taken
        // from the result from here on, because the user may have edited them.
        const std::optional<DocumentEmailResult> result = co_await std::move(reviewing);
        if (!result || !screen.mounted())
            co_return false;

        busy.show(kPreparingAttachments.pick(language));
        // This choice has three effects: whether the PDF goes to the preparation step, which Gmail
        // call is used, and whether a draft may become sent.
        const bool withPdf = result->selectedPrimaryIds.contains(QString::fromLatin1(kInvoicePdfId));
        // Walks the candidates and not the returned ids, which keeps the original order and
        // ignores an id that was not offered.
        QList<RelatedDocumentDescriptor> chosen;
        for (const RelatedDocumentDescriptor& candidate : candidates)
            if (result->selectedSupportingIds.contains(candidate.key))
                chosen.append(candidate);
        abortCheck();
        auto downloading = downloadRelatedDocuments(related, chosen);
        const RelatedDocumentDownload download = co_await std::move(downloading);
        // A single failed file stops the mail. With three files chosen and one failing, nothing is
        // sent and the message names that one, so the user can deselect it or try again.
        if (!download.failed.isEmpty()) {
            busy.close();
            QStringList names;
            for (const RelatedDocumentDescriptor& failed : download.failed)
                names << failed.label;
            showFinanceMessage(screen, kAttachmentsNotPrepared.pick(language).arg(names.join(u", "_qs)), Tone::error);
            co_return false;
        }
        QList<InMemoryFile> files = download.downloaded;
        if (result->optimiseScannedPdfs) {
            // The invoice PDF is handed over only when it will be in the mail; otherwise empty
            // bytes take its place.
            auto preparing = prepareEmailAttachments(files, result->htmlBody, withPdf ? pdf : QByteArray());
            const AttachmentPreparation preparation = co_await std::move(preparing);
            if (!preparation.fits) {
                busy.close();
                showFinanceMessage(screen, kStillTooLarge.pick(language), Tone::error);
                co_return false;
            }
            files = preparation.attachments;
            // The user is asked only when a file was really changed. Without a compressed file the
            // first waiting dialog simply stays open during the send.
            if (!preparation.compressed.isEmpty()) {
                busy.close();
                if (!screen.mounted())
                    co_return false;
                auto asking = surface.reviewOptimised(preparation);
                const bool accepted = co_await std::move(asking);
                // Declining the compressed files cancels the mail as a whole; the originals are
                // not sent instead.
                if (!accepted || !screen.mounted())
                    co_return false;
                busy.show(kSendingEmail.pick(language));
            }
        }

        // Last check before the mail leaves. Past the send, only the screen is consulted, not the
        // cancel state of a mail that went out.
        abortCheck();
        GmailService& gmail = account.read(gmailServiceProvider);
        bool sent = false;
        if (withPdf) {
            auto sending = gmail.sendEmailWithPdf(abortCheck, result->htmlBody, pdf, invoiceEmailPdfFileName(current),
                result->subject, result->recipient, asEmailAttachments(files));
            sent = co_await std::move(sending);
        } else {
            auto sending = gmail.sendEmail(asEmailAttachments(files), abortCheck, result->htmlBody, result->subject, result->recipient);
            sent = co_await std::move(sending);
        }
        busy.close();
        // An unsent mail after a cancel is what the user wanted, so it ends without the error
        // message below.
        if (!sent && surface.cancelled())
            co_return false;
        if (!sent) {
            // The reason given by the Gmail service is preferred, and the general text is used
            // only when there is none.
            showFinanceMessage(screen, gmail.lastError().value_or(kFailedToSendInvoice.pick(language)), Tone::error);
            co_return false;
        }
        // The mail went out: the status follows the account, not the screen, and only a draft
        // moves (the write itself checks that it still is one).
        std::optional<QString> statusError;
        // A mail with supporting files only leaves a draft as it is, since the invoice itself was
        // not sent. The id is checked because it is optional and is dereferenced in the next step.
        if (withPdf && current.status == InvoiceStatus::draft && current.id && !current.id->isEmpty()) {
            // Has its own try block: in the outer handler this error would be shown as a failed
            // send although the mail had gone out, and the user might send it twice.
            try {
                auto marking = repository.markSent(*current.id);
                co_await std::move(marking);
                invalidateFinanceViews(account);
            } catch (const std::exception&) {
                statusError = failureText(std::current_exception());
            }
        }
        // The mail went out: a status that could not be stored is only logged, the send is still a success.
        if (statusError)
            qWarning().noquote() << u"Invoice %1 was emailed, but its sent status could not be saved: %2"_qs.arg(
                current.invoiceNumber, *statusError);
        showFinanceMessage(screen, invoiceEmailSuccessMessage(language, result->recipient), Tone::success);
        co_return true;
    } catch (const EmailCancelledError&) {
        // The waiting dialog is closed here by the destructor of `busy`, and no message follows.
        co_return false;
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Invoice e-mail failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
    }
    // Reached only from the handler above; every other path has returned by now.
    busy.close();
    showFinanceMessage(screen, kFailedToSendInvoice.pick(language), Tone::error);
    co_return false;
}

namespace {

// Serves both note types through the members they have in common. The number and the due date
// differ between the types and are therefore passed in by the caller.
template <typename Note>
NoteEmailContent noteEmailContent(const Note& note, NoteKind kind, const QString& companyName, const QString& number,
    std::optional<QString> dueDateText)
{
    NoteEmailContent content;
    content.kind = kind;
    content.clientName = note.clientName;
    content.companyName = companyName;
    content.currency = note.currency;
    content.issueDateText = formatDateOrDash(note.issueDate.toDateTime().date());
    content.dueDateText = std::move(dueDateText);
    content.number = number;
    content.originalInvoiceNumber = note.originalInvoiceNumber;
    content.reason = note.reason;
    // As on invoices, an override takes precedence over the computed total.
    content.totalText = noteEmailTotalText(note.totalAmountOverride.value_or(note.totalAmount()));
    return content;
}

// Works on the note read by id; `row` is only needed to make a missing PDF. `detailsChecked` tells
// that the caller has already been through the company details check, so that the user is not
// asked twice.
template <typename Note, typename Repository>
QCoro::Task<bool> emailStoredNote(ProviderContainer& account, DocumentEmailSurface surface, Repository& repository,
    Invoice row, QString id, NoteKind kind, bool detailsChecked = false)
{
    const FinanceRowActionSurface& screen = surface.screen;
    const Language language = screen.language;
    const bool credit = kind == NoteKind::credit;
    try {
        auto reading = repository.getById(id);
        const std::optional<Note> note = co_await std::move(reading);
        // The throw goes to the handler at the end of this function, so the user sees the general
        // failure text and the log gets the exception type.
        if (!note)
            throw StateError(u"Note not found"_qs);
        auto loadingProfile = loadFinanceCompanyProfile(account);
        const std::optional<CompanyProfile> profile = co_await std::move(loadingProfile);
        const bool hasPdf = !isBlank(note->fileUrl);
        if (!hasPdf && profile && !detailsChecked) {
            auto checking = ensureCompanyDetailsComplete(profile, surface.companyDetails, {documentCounterparty(*note)});
            if (!co_await std::move(checking))
                co_return false;
        }
        const QString companyName =
            profile && !profile->companyName.trimmed().isEmpty() ? profile->companyName : u"Our Company"_qs;
        std::optional<QString> dueText;
        QString number;
        // The branch is chosen at compile time because the members differ: the due date of a
        // credit note is optional and may leave `dueText` empty, while a debit note always has
        // one.
        if constexpr (std::is_same_v<Note, CreditNote>) {
            number = note->creditNoteNumber;
            if (note->dueDate)
                dueText = formatDateOrDash(note->dueDate->toDateTime().date());
        } else {
            number = note->debitNoteNumber;
            dueText = formatDateOrDash(note->dueDate.toDateTime().date());
        }
        FinanceDocumentEmail email;
        email.recipient = note->clientEmail;
        email.documentNumber = number;
        email.kind = credit ? u"Credit Note"_qs : u"Debit Note"_qs;
        email.htmlBody = buildNoteEmailHtml(noteEmailContent(*note, kind, companyName, number, dueText));
        email.storedPdfReference = note->fileUrl;
        email.fileTag = credit ? u"CreditNote"_qs : u"DebitNote"_qs;
        // With a stored PDF the callback stays unset and the reference alone is used.
        if (!hasPdf) {
            // Made and stored as the bulk run makes a missing note PDF.
            email.makeStoredPdf = [&account, row, profile]() -> QCoro::Task<QString> {
                // The captures of a coroutine lambda live in the closure and not in the coroutine
                // frame, so the closure must exist until its task is done. `email` stays alive
                // across the await of the send below. The bundler is a local of this coroutine and
                // outlives the context built on it.
                DocumentBundler bundler(account.read(pdfResourcesProvider));
                BundleRunSettings settings;
                // The settings of invoice PDFs apply to notes as well, so both kinds of document
                // follow the same preferences.
                const InvoicePdfService pdf = accountInvoicePdfService(account);
                settings.language = pdf.documentLanguage;
                settings.paymentMethod = pdf.paymentMethod;
                settings.showAmountInWords = pdf.showAmountInWords;
                settings.showPaymentTerms = pdf.showPaymentTerms;
                settings.profile = profile;
                const BundleContext context = accountBundleContext(account, bundler,
                    account.read(companyDocumentStorageProvider), &account.read(documentCacheProvider), {}, settings);
                auto reloading = context.reloadDocument(row, true);
                const std::optional<ReloadedDocument> reloaded = co_await std::move(reloading);
                // A reload that yields no document, or one still without a file reference, is an
                // error here, because the mail would have no PDF to attach.
                if (!reloaded || isBlank(reloaded->document.fileUrl))
                    throw StateError(u"Note PDF could not be stored"_qs);
                const QString reference = *reloaded->document.fileUrl;
                co_return reference;
            };
        }
        auto sending = sendFinanceDocumentEmail(account, surface, email);
        const FinanceDocumentEmailOutcome outcome = co_await std::move(sending);
        // The false is passed on without a message from this function; the text at the bottom is
        // for exceptions only.
        if (!outcome.sent)
            co_return false;
        // Draft and received are the two states that move to sent, and only if the PDF was in the
        // mail. A note in any other state keeps it when it is mailed again.
        if (outcome.sentWithPdf && (note->status == DocumentStatus::draft || note->status == DocumentStatus::received)) {
            std::optional<QString> statusError;
            // Caught separately, so a failed write neither reaches the outer handler nor changes
            // the true result.
            try {
                auto writing = repository.updateStatus(id, DocumentStatus::sent);
                co_await std::move(writing);
            } catch (const std::exception&) {
                statusError = failureText(std::current_exception());
            }
            // The lists are invalidated after a failed write too, which makes them show what is
            // really stored.
            account.invalidate(creditNoteListProvider);
            account.invalidate(debitNoteListProvider);
            invalidateFinanceViews(account);
            // The mail went out and the sender said so: a status that could not be stored is only logged.
            if (statusError)
                qWarning().noquote() << u"%1 %2 was emailed, but its sent status could not be saved: %3"_qs.arg(
                    credit ? u"Credit note"_qs : u"Debit note"_qs, number, *statusError);
        }
        co_return true;
    } catch (const std::exception& error) {
        qWarning().noquote() << u"Note e-mail failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
    }
    showFinanceMessage(screen,
        TextPair{"Failed to send email. Please check your Gmail connection.",
            "Неуспешно изпращане на имейл. Моля, проверете Gmail връзката."}
            .pick(language),
        Tone::error);
    co_return false;
}

} // namespace

// Any row that is not a credit note is handled as a debit note, so callers must pass note rows
// only and send invoices through emailInvoice.
QCoro::Task<bool> emailNoteRow(ProviderContainer& account, DocumentEmailSurface surface, Invoice row)
{
    // The row shows a note in the form of an invoice, so the id of the note itself has to be
    // recovered before the repository can find it.
    const QString id = originalNoteId(row.id).value_or(QString());
    if (documentKind(row) == FinanceDocumentTableType::creditNote) {
        auto sending = emailStoredNote<CreditNote>(account, std::move(surface), account.read(creditNotesRepositoryProvider),
            row, id, NoteKind::credit);
        const bool sent = co_await std::move(sending);
        co_return sent;
    }
    auto sending = emailStoredNote<DebitNote>(account, std::move(surface), account.read(debitNotesRepositoryProvider), row,
        id, NoteKind::debit);
    const bool sent = co_await std::move(sending);
    co_return sent;
}

// `store` may be empty for a caller that only sends stored notes; a send that asks for saving then
// throws.
template <typename Note>
NoteEmailActions<Note>::NoteEmailActions(ProviderContainer& account, DocumentEmailSurface surface,
    std::function<QCoro::Task<Note>(Note)> store)
    : m_account(account), m_surface(std::move(surface)), m_store(std::move(store))
{
}

// Optionally saves the note, sends it by id and reads it back. Errors up to and including the save
// are thrown to the caller, while a failed send is reported by emailStoredNote and returned as
// false.
template <typename Note>
QCoro::Task<bool> NoteEmailActions<Note>::send(Note note, bool saveFirst, std::optional<QByteArray> sourcePdf)
{
    constexpr bool credit = std::is_same_v<Note, CreditNote>;
    // Bytes of a source PDF belong to edits that are about to be saved, so passing them without
    // the save is refused before anything is read.
    if (sourcePdf && !saveFirst)
        throw ArgumentError(u"Source PDF bytes require saving current edits."_qs);
    bool detailsChecked = false;
    if (saveFirst) {
        if (!m_store)
            throw StateError(u"Nothing stores the note"_qs);
        // Source bytes or an existing reference mean that no PDF has to be made, and then neither
        // the profile nor its details are required for saving.
        const bool needsPdf = !sourcePdf && isBlank(note.fileUrl);
        auto loadingProfile = loadFinanceCompanyProfile(m_account);
        const std::optional<CompanyProfile> profile = co_await std::move(loadingProfile);
        if (needsPdf && !profile)
            throw StateError(u"Company profile not found"_qs);
        if (needsPdf) {
            // Comes before the save, so a user who backs out here leaves the stored note
            // unchanged.
            auto checking = ensureCompanyDetailsComplete(profile, m_surface.companyDetails, {documentCounterparty(note)});
            if (!co_await std::move(checking))
                co_return false;
            // Remembered for emailStoredNote, which would otherwise run the same check again for a
            // note still without a PDF.
            detailsChecked = true;
        }
        // The status is stored as the editor has it: saving before sending moves nothing.
        auto storing = m_store(std::move(note));
        // Replaced by the stored version, because the old value was moved away and a new note has
        // its id only after the save.
        note = co_await std::move(storing);
        // Set before the send, so the saved state is available to the editor even if the mail
        // fails.
        m_lastStored = note;
    }
    // Applies to both ways: an unsaved note sent without saving first, and a store that returned
    // no id.
    if (!note.id || note.id->isEmpty())
        throw StateError(u"Note not found"_qs);
    const QString id = *note.id;
    bool sent = false;
    if constexpr (credit) {
        // The shared template expects an invoice row for making a PDF, so the note is converted to
        // that form. The surface is copied, which leaves m_surface usable for another send.
        auto sending = emailStoredNote<CreditNote>(m_account, m_surface, m_account.read(creditNotesRepositoryProvider),
            creditNoteAsInvoiceView(note), id, NoteKind::credit, detailsChecked);
        sent = co_await std::move(sending);
    } else {
        auto sending = emailStoredNote<DebitNote>(m_account, m_surface, m_account.read(debitNotesRepositoryProvider),
            debitNoteAsInvoiceView(note), id, NoteKind::debit, detailsChecked);
        sent = co_await std::move(sending);
    }
    // The send may have stored a made PDF and the sent status: the editor takes the note as it is now.
    try {
        // Runs after an unsuccessful send as well, since the PDF may have been made and stored
        // before the mail failed. A note that is no longer found leaves m_lastStored as it was.
        if constexpr (credit) {
            auto reading = m_account.read(creditNotesRepositoryProvider).getById(id);
            if (std::optional<CreditNote> fresh = co_await std::move(reading))
                m_lastStored = std::move(*fresh);
        } else {
            auto reading = m_account.read(debitNotesRepositoryProvider).getById(id);
            if (std::optional<DebitNote> fresh = co_await std::move(reading))
                m_lastStored = std::move(*fresh);
        }
    } catch (const std::exception&) {
        // The editor keeps the note stored before the send; its next save is checked by revision.
    }
    // The result is that of the send alone; a failed re-read does not change it.
    co_return sent;
}

// The member definitions are in this source file, so other files can link only against the two
// types instantiated here. A further note type needs its own line.
template class NoteEmailActions<CreditNote>;
template class NoteEmailActions<DebitNote>;

} // namespace quorvane
