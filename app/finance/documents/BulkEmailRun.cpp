/*
 * Sends the selected finance documents by email as ZIP packages and reports on each document.
 * sendBulkDocumentEmail asks for the options, resolves the documents, bundles their files, packs
 * the bundles and passes the packages one by one to sendEmailPackage, which mails them and marks
 * their documents as sent. One list of results follows the documents through all stages: rows are
 * found by the key from keyOf and change status through withStatus. The abort check runs between
 * the steps, and a shared flag keeps a second run from starting during the first.
 */
#include "finance/documents/BulkEmailRun.h"

#include "core/pdf/PdfProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"
#include "finance/api/NoteProviders.h"
#include "finance/documents/BulkInvoiceActions.h"
#include "finance/documents/DocumentEmail.h"
#include "finance/documents/DocumentPdfActions.h"
#include "finance/documents/InvoiceEmailRun.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/lists/FinanceDocumentSelection.h"
#include "finance/lists/InvoicingProviders.h"
#include "finance/lists/InvoicingScreenModel.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/notes/NotesRepository.h"
#include "settings/api/GmailSending.h"

#include <QDebug>

namespace quorvane {

namespace {

using Tone = FinanceRowActionSurface::Tone;

// One decimal, in units of 1,048,576 bytes: 23,068,672 bytes read as "22.0 MiB".
QString mebibytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1'048'576.0, 'f', 1) + u" MiB"_qs;
}

// The id, or the invoice number for a row without one. Results, packaged documents and status
// errors are matched by this key, so they all have to build it here.
QString keyOf(const Invoice& row)
{
    return row.id.value_or(row.invoiceNumber);
}

QList<EmailAttachment> zipAttachment(const EmailZipPackage& package)
{
    return {{package.attachment.bytes, package.attachment.fileName, package.attachment.mimeType}};
}

// A wait of zero or less returns at once without going to the clock.
QCoro::Task<void> pause(Clock& clock, std::chrono::milliseconds wait)
{
    if (wait.count() <= 0)
        co_return;
    co_await clock.sleep(wait);
}

int countStatus(const QList<BulkEmailDocumentResult>& rows, BulkEmailDocumentStatus status)
{
    return int(std::count_if(rows.begin(), rows.end(), [status](const BulkEmailDocumentResult& r) { return r.status == status; }));
}

} // namespace

QString bulkEmailCountsLine(const BulkEmailProgress& progress, Language language)
{
    if (language == Language::bulgarian)
        return u"Обработени %1 от %2 документа • Изпратени имейли: %3"_qs.arg(progress.processed).arg(progress.total).arg(progress.emailsSent);
    return u"Processed %1 of %2 document(s) • Sent %3 email(s)"_qs.arg(progress.processed).arg(progress.total).arg(progress.emailsSent);
}

// Reads the bundle without changing it and leaves status and message at their defaults.
BulkEmailDocumentResult BulkEmailDocumentResult::fromBundle(const DocumentBundle& bundle)
{
    BulkEmailDocumentResult result;
    result.id = keyOf(bundle.document);
    result.number = bundle.document.invoiceNumber;
    result.pdfGenerated = bundle.pdfRegenerated;
    // Zero stands for no combined PDF, and bulkEmailResultSubtitle then leaves out its PDF parts.
    result.pdfSizeBytes = bundle.combinedPdf ? bundle.combinedPdf->bytes.size() : 0;
    result.includedDocuments = bundle.documentCount;
    for (const InMemoryFile& original : bundle.originals)
        result.separateOriginals << original.fileName;
    return result;
}

// Works on a copy. Without a new message the old one stays, so a message can be replaced here but
// not removed.
BulkEmailDocumentResult BulkEmailDocumentResult::withStatus(BulkEmailDocumentStatus next, std::optional<QString> newMessage) const
{
    BulkEmailDocumentResult copy = *this;
    copy.status = next;
    if (newMessage)
        copy.message = newMessage;
    return copy;
}

QString bulkEmailResultTitle(const BulkEmailDocumentResult& result, Language language)
{
    return TextPair{"Invoice ", "Фактура "}.pick(language) + result.number;
}

// A failed document shows only its message. Any other lists its parts: a stored PDF of 1,572,864
// bytes with two documents, once sent, gives "PDF: 1.5 MiB • 2 document(s) included • sent".
QString bulkEmailResultSubtitle(const BulkEmailDocumentResult& result, Language language)
{
    if (result.status == BulkEmailDocumentStatus::failed)
        return result.message.value_or(TextPair{"Failed", "Неуспешни"}.pick(language));
    QStringList parts;
    if (result.pdfSizeBytes > 0) {
        if (result.pdfGenerated)
            parts << TextPair{"PDF generated", "Генериран PDF"}.pick(language);
        parts << u"PDF: "_qs + mebibytes(result.pdfSizeBytes);
    }
    parts << (language == Language::bulgarian ? u"Включени документи: "_qs + QString::number(result.includedDocuments)
                                              : QString::number(result.includedDocuments) + u" document(s) included"_qs);
    if (!result.separateOriginals.isEmpty())
        parts << TextPair{"Original files included separately: ", "Оригинални файлове, включени отделно: "}.pick(language) +
                result.separateOriginals.join(u", "_qs);
    if (result.message)
        parts << *result.message;
    if (result.status == BulkEmailDocumentStatus::sent)
        parts << TextPair{"sent", "изпратено"}.pick(language);
    return parts.join(u" • "_qs);
}

// Mails one package, with at most one retry, and then marks its documents as sent. A
// std::exception does not leave this method: it comes back as the outcome's error, or as a status
// error of the one document it concerns.
QCoro::Task<EmailPackageOutcome> sendEmailPackage(ProviderContainer& account, std::function<void()> abortCheck,
    EmailZipPackage package, GmailService& gmail, QString recipient, std::chrono::milliseconds retryPause)
{
    EmailPackageOutcome outcome;
    outcome.documents = package.documents;
    try {
        bool sent = false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (attempt == 1) {
                // Asked only after a first failed attempt, as the answer describes the last error.
                // A failure that is not worth repeating goes straight to the error below.
                if (!gmail.lastErrorRetryable())
                    break;
                // Never sooner than Gmail asked; a longer wait than is worth holding the run for
                // leaves the failure as it is.
                const std::optional<std::chrono::milliseconds> asked = gmail.lastErrorRetryAfter();
                if (asked && *asked > gmail.longestRetryWait())
                    break;
                // The longer of the two waits is used: with a pause of 2 seconds and 5 asked for
                // it waits 5, and with nothing asked for it waits 2.
                auto waiting = pause(account.clock(), std::max(retryPause, asked.value_or(retryPause)));
                co_await std::move(waiting);
            }
            // Checked before each attempt, since the account may have changed during the pause.
            abortCheck();
            auto sending = gmail.sendEmail(zipAttachment(package), abortCheck, package.htmlBody, package.subject, recipient);
            sent = co_await std::move(sending);
            if (sent)
                break;
        }
        if (!sent) {
            outcome.error = gmail.lastError().value_or(u"Gmail send failed"_qs);
            co_return outcome;
        }
        // Set before the statuses are written: the mail is out, and a status that cannot be saved
        // must not make it look unsent.
        outcome.success = true;
        for (const PackagedDocument& packaged : package.documents) {
            const Invoice& row = packaged.document;
            const bool note = isNoteRow(row);
            // Drafts move to sent, and so do received notes. A document in a later state, such as
            // a paid invoice, keeps it, as does one whose own PDF was not in the package.
            const bool wanted = row.status == InvoiceStatus::draft || (note && row.status == InvoiceStatus::received);
            if (!packaged.includesDocumentPdf || !wanted)
                continue;
            try {
                abortCheck();
                const QString id = originalNoteId(row.id).value_or(QString());
                // Each kind is written through its own repository; whatever is not a credit or
                // debit note is handled as an invoice.
                switch (documentKind(row)) {
                case FinanceDocumentTableType::creditNote: {
                    auto writing = account.read(creditNotesRepositoryProvider).updateStatus(id, DocumentStatus::sent);
                    co_await std::move(writing);
                    break;
                }
                case FinanceDocumentTableType::debitNote: {
                    auto writing = account.read(debitNotesRepositoryProvider).updateStatus(id, DocumentStatus::sent);
                    co_await std::move(writing);
                    break;
                }
                default: {
                    auto writing = account.read(invoiceRepositoryProvider).markSent(id);
                    co_await std::move(writing);
                    break;
                }
                }
            } catch (const std::exception&) {
                // Recorded for this document only, and the loop goes on with the next. The caller
                // shows it as sent, but with its status not saved.
                outcome.statusErrors.insert(keyOf(row), failureText(std::current_exception()));
            }
        }
    } catch (const std::exception& error) {
        outcome.success = false;
        outcome.error = QString::fromUtf8(error.what());
        // An AppError carries its own message, which is preferred to the general text of what().
        if (const auto* app = dynamic_cast<const AppError*>(&error))
            outcome.error = app->message();
    }
    co_return outcome;
}

// Runs the whole bulk mailing for the selection, or for the given rows when nothing is selected.
// It catches standard exceptions itself and shows them as a message, so the caller learns of a
// failure only through the screen.
QCoro::Task<void> sendBulkDocumentEmail(ProviderContainer& account, BulkEmailSurface surface, QList<Invoice> rows,
    std::shared_ptr<bool> running)
{
    // A missing flag or one already set ends the call before anything is shown.
    if (!running || *running)
        co_return;
    *running = true;
    // Clears the flag on every way out, early returns and exceptions included. It shares ownership
    // of the flag, which therefore still exists when the run outlives the screen that started it.
    struct Release {
        std::shared_ptr<bool> flag;
        ~Release() { *flag = false; }
    } release{running};
    const FinanceRowActionSurface& screen = surface.screen;
    const Language language = screen.language;
    const std::function<void()> sessionCheck = documentEmailAbortCheck(account, screen.mounted);
    // Gives the session's StateError a type of its own, so the handlers at the end can tell an
    // account change from an ordinary failure.
    const std::function<void()> abortCheck = [sessionCheck] {
        try {
            sessionCheck();
        } catch (const StateError&) {
            throw BulkEmailAbortedError();
        }
    };
    BulkEmailProgressHandle progress;
    bool progressShown = false;
    // Can be called repeatedly, as the normal end and both handlers do; the handle is closed only
    // the first time.
    const auto closeProgress = [&] {
        if (progressShown) {
            progressShown = false;
            progress.close();
        }
    };
    FinanceDocumentSelection& selection = account.read(financeDocumentSelectionProvider);
    try {
        abortCheck();
        // A selection takes precedence over the rows: with 3 selected among 12 rows the dialog
        // speaks of 3, with none selected of 12.
        const int count = selection.ids().isEmpty() ? int(rows.size()) : int(selection.ids().size());
        auto asking = surface.showOptions(count);
        const std::optional<BulkEmailOptionsAnswer> answer = co_await std::move(asking);
        // Cancelling the dialog or leaving the screen ends the run without a message and leaves
        // the selection as it was.
        if (!answer || !screen.mounted())
            co_return;
        abortCheck();
        auto resolving = resolveSelectedFinanceDocuments(account, rows, true);
        const QList<Invoice> documents = co_await std::move(resolving);
        if (!screen.mounted())
            co_return;
        abortCheck();
        if (documents.isEmpty()) {
            showFinanceMessage(screen, TextPair{"No selected documents found to email", "Няма избрани документи за изпращане по имейл"}.pick(language),
                Tone::floating);
            co_return;
        }
        auto loadingProfile = loadFinanceCompanyProfile(account);
        const std::optional<CompanyProfile> profile = co_await std::move(loadingProfile);
        abortCheck();
        // Company details matter only where a PDF still has to be made, which is the case for
        // documents without a stored file. If all have one, the run goes on even without a
        // profile.
        if (answer->options.includeDocumentPdf) {
            QList<DocumentCounterparty> needingPdf;
            for (const Invoice& document : documents)
                if (!document.fileUrl || document.fileUrl->trimmed().isEmpty())
                    needingPdf << documentCounterparty(document);
            if (!needingPdf.isEmpty()) {
                if (!profile)
                    throw AppError(financeSharedTexts::companyProfileNotFound.pick(language));
                auto checking = ensureCompanyDetailsComplete(profile, surface.companyDetails, needingPdf);
                if (!co_await std::move(checking))
                    co_return;
            }
        }
        abortCheck();

        const int total = int(documents.size());
        BulkEmailProgress current{TextPair{"Starting bulk email", "Стартиране на масовото изпращане"}.pick(language),
            (language == Language::bulgarian ? u"Подготовка на %1 документ(а)..."_qs : u"Preparing %1 document(s)..."_qs).arg(total),
            total, 0, 0, std::nullopt};
        // Without a progress callback a default handle takes its place, so the code below can use
        // it without asking.
        progress = surface.showProgress ? surface.showProgress() : BulkEmailProgressHandle{};
        progressShown = true;
        // Drops a state equal to the one shown last, so repeated reports do not redraw anything.
        const auto publish = [&](BulkEmailProgress next) {
            if (next == current)
                return;
            current = std::move(next);
            progress.update(current);
        };
        // Sent directly, because publish would drop it as equal to current.
        progress.update(current);

        const InvoicePdfService pdf = accountInvoicePdfService(account);
        BundleRunSettings settings;
        settings.language = pdf.documentLanguage;
        settings.paymentMethod = pdf.paymentMethod;
        settings.showAmountInWords = pdf.showAmountInWords;
        settings.showPaymentTerms = pdf.showPaymentTerms;
        settings.profile = profile;
        settings.abortCheck = abortCheck;
        DocumentBundler bundler(account.read(pdfResourcesProvider));
        BundleContext context = accountBundleContext(account, bundler, account.read(companyDocumentStorageProvider),
            &account.read(documentCacheProvider), accountInvoiceEmailService(account), settings);
        context.abortCheck = abortCheck;
        GmailService& gmail = account.read(gmailServiceProvider);
        abortCheck();
        const QString senderName =
            profile && !profile->companyName.trimmed().isEmpty() ? profile->companyName : u"Our Company"_qs;

        // Each report starts from a copy of current, so the total and the number of mails carry
        // over and only the named fields change.
        auto bundling = bundleAll(context, documents, answer->options, language, [&](BulkEmailProgressUpdate update) {
            BulkEmailProgress next = current;
            next.phase = update.title;
            next.message = update.detail;
            next.processed = update.completed;
            next.currentDocument = update.currentDocument.isEmpty() ? std::nullopt : std::optional(update.currentDocument);
            publish(next);
        });
        QList<DocumentBundleOutcome> outcomes = co_await std::move(bundling);
        abortCheck();

        QList<BulkEmailDocumentResult> results;
        QList<DocumentBundle> bundles;
        for (DocumentBundleOutcome& outcome : outcomes) {
            if (DocumentBundle* bundle = std::get_if<DocumentBundle>(&outcome.result)) {
                // Has to come before the move on the next line, which empties the bundle.
                results << BulkEmailDocumentResult::fromBundle(*bundle);
                bundles << std::move(*bundle);
            } else {
                // A document that could not be bundled keeps its place in the results as failed,
                // and the others go on.
                BulkEmailDocumentResult failed;
                failed.id = outcome.documentKey;
                failed.number = outcome.documentNumber;
                failed.status = BulkEmailDocumentStatus::failed;
                failed.message = std::get<QString>(outcome.result);
                results << failed;
            }
        }
        outcomes.clear();
        // Returns a pointer into results, which must not grow while one is in use, as an append
        // could move the rows. Null means that no row has the key.
        const auto rowOf = [&results](const QString& key) -> BulkEmailDocumentResult* {
            for (BulkEmailDocumentResult& row : results)
                if (row.id == key)
                    return &row;
            return nullptr;
        };

        BulkEmailProgress zipping = current;
        zipping.phase = TextPair{"Creating ZIP files", "Създаване на ZIP архиви"}.pick(language);
        zipping.message = TextPair{"Grouping complete document packages into ZIP files below the 22 MiB encoded email limit.",
            "Групиране на пълните комплекти документи в ZIP архиви под ограничението от 22 MiB за кодирания имейл."}
                              .pick(language);
        zipping.processed = total;
        zipping.currentDocument.reset();
        publish(zipping);
        BulkEmailOverview overview;
        overview.documents = total;
        // Counted now because the bundles are moved into the packing below.
        for (const DocumentBundle& bundle : bundles) {
            overview.preparedPdfs += bundle.combinedPdf ? 1 : 0;
            overview.pdfsGenerated += bundle.pdfRegenerated ? 1 : 0;
        }
        auto packing = buildInvoiceEmailZips(senderName, std::move(bundles), surface.packageLimitBytes);
        EmailZipPackagingResult packaged = co_await std::move(packing);
        bundles.clear();
        abortCheck();
        overview.zipFiles = int(packaged.packages.size());
        // A document too large for one mail is failed as a whole, since its files are not split
        // over several. The size shown is the estimate after encoding, which is larger than the
        // files themselves.
        for (const OversizedEmailDocument& oversized : packaged.oversized)
            if (BulkEmailDocumentResult* row = rowOf(keyOf(oversized.document.document)))
                *row = row->withStatus(BulkEmailDocumentStatus::failed,
                    (language == Language::bulgarian
                            ? u"ZIP комплектът на документа е %1, над ограничението от 22 MiB за кодирания имейл. Всички файлове трябва да останат заедно."_qs
                            : u"The document ZIP package is %1, above the 22 MiB encoded email limit. All files must stay together."_qs)
                        .arg(mebibytes(oversized.estimatedEncodedBytes)));

        // Counts mails, not documents: a package with three documents adds one.
        int sentCount = 0;
        bool stopped = false;
        for (const EmailZipPackage& package : packaged.packages) {
            abortCheck();
            // Stop takes effect between mails: one under way is not cut off.
            if (progress.stopRequested()) {
                // Documents in the packages left over keep the status prepared, by which they are
                // found after the loop.
                stopped = true;
                break;
            }
            BulkEmailProgress sending = current;
            sending.phase = (language == Language::bulgarian ? u"Изпращане на имейл %1 от %2"_qs : u"Sending email %1 of %2"_qs)
                                .arg(package.packageNumber)
                                .arg(package.packageCount);
            sending.message = (language == Language::bulgarian
                    ? u"Изпращане на %1 документа в ZIP от %2 (%3 кодиран имейл)."_qs
                    : u"Sending %1 document(s) in a %2 ZIP (%3 encoded email)."_qs)
                                  .arg(package.documents.size())
                                  .arg(mebibytes(package.attachment.bytes.size()), mebibytes(package.estimatedEncodedBytes));
            sending.emailsSent = sentCount;
            publish(sending);
            auto mailing = sendEmailPackage(account, abortCheck, package, gmail, answer->recipient, surface.retryPause);
            const EmailPackageOutcome outcome = co_await std::move(mailing);
            // All documents of a package share the fate of its mail.
            for (const PackagedDocument& document : outcome.documents) {
                const QString key = keyOf(document.document);
                BulkEmailDocumentResult* row = rowOf(key);
                if (!row)
                    continue;
                // After a success there is no error, so the row keeps its earlier message unless
                // its status could not be saved. After a failure each document of the package
                // shows the mail's error.
                std::optional<QString> message = outcome.error;
                if (outcome.statusErrors.contains(key))
                    message = kEmailSentButStatusNotSaved.pick(language) + outcome.statusErrors.value(key);
                *row = row->withStatus(outcome.success ? BulkEmailDocumentStatus::sent : BulkEmailDocumentStatus::failed, message);
            }
            if (outcome.success)
                ++sentCount;
            BulkEmailProgress counted = current;
            counted.emailsSent = sentCount;
            publish(counted);
            // An account change during the mail ends the run here, with what went out kept.
            abortCheck();
        }
        // The progress view is closed before the last check, so it is gone whether that check
        // passes or throws.
        closeProgress();
        abortCheck();

        // What did not go out stays selected, so the user can see and send it again.
        QSet<QString> unsent;
        if (stopped)
            for (BulkEmailDocumentResult& row : results)
                if (row.status == BulkEmailDocumentStatus::prepared) {
                    // Only rows still prepared are changed, so those sent or already failed, such
                    // as oversized ones, keep their own status and message.
                    row = row.withStatus(BulkEmailDocumentStatus::failed, kBulkEmailStopped.pick(language));
                    unsent.insert(row.id);
                }
        selection.setSelection(unsent);
        // The note lists are reloaded only if a note was among the documents; the general finance
        // views are refreshed in either case.
        if (std::any_of(documents.begin(), documents.end(), [](const Invoice& d) { return isNoteRow(d); })) {
            account.invalidate(creditNoteListProvider);
            account.invalidate(debitNoteListProvider);
        }
        invalidateFinanceViews(account);

        // Counted after the stopped rows were marked, so these are among the failed. If one mail
        // took 3 of 5 documents before a stop, this gives 3 sent, 2 failed and 1 email.
        overview.sentDocuments = countStatus(results, BulkEmailDocumentStatus::sent);
        overview.failed = countStatus(results, BulkEmailDocumentStatus::failed);
        overview.emailsSent = sentCount;
        overview.results = results;
        if (screen.mounted() && surface.showOverview)
            surface.showOverview(overview);
    } catch (const BulkEmailAbortedError&) {
        // The selection is left as it was and no overview appears. Mails already sent and statuses
        // already written stay.
        closeProgress();
        showFinanceMessage(screen, kBulkEmailAccountChanged.pick(language), Tone::error);
    } catch (const std::exception&) {
        // Reached by any other failure, for instance a missing company profile. The text is taken
        // from the current exception, which is available only inside the handler.
        closeProgress();
        showFinanceMessage(screen,
            TextPair{"Failed to send emails: ", "Грешка при изпращане на имейли: "}.pick(language) +
                failureText(std::current_exception()),
            Tone::error);
    }
}

} // namespace quorvane
