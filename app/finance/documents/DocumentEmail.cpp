/*
 * Works out what a finance document's e-mail holds and whether it fits the Gmail limits, and takes
 * a document from its stored PDF to a sent mail. documentEmailSize does the one calculation that
 * the size text, the warning and the fitting of a selection rely on. The two template functions
 * cut and rejoin the prepared HTML at the same pair of markers. sendFinanceDocumentEmail runs in a
 * fixed order: recipient, PDF bytes, company profile, review dialog, Gmail. Between its waits it
 * calls one abort check, built before the first wait, which throws once the user cancels, the
 * screen goes or the document session changes.
 */
#include "finance/documents/DocumentEmail.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/CommonTexts.h"
#include "documents/api/CompanyDocumentStorage.h"
#include "documents/api/DocumentCache.h"
#include "documents/api/DocumentProviders.h"
#include "finance/api/FinanceProviders.h"
#include "settings/api/EmailHtml.h"
#include "settings/api/GmailSending.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>

namespace quorvane {

namespace {

using Tone = FinanceRowActionSurface::Tone;

// The recipient is appended directly, so the trailing blank in both languages is needed.
constexpr TextPair kEmailSentTo{"Email sent successfully to ", "Имейлът е изпратен успешно до "};
constexpr TextPair kFailedToSendEmail{"Failed to send email. Please check your Gmail connection.",
    "Неуспешно изпращане на имейл. Моля, проверете Gmail връзката."};
// Ties the option offered to the dialog to the answer that comes back: the send looks for this
// same id among the ticked ones.
constexpr auto kDocumentPdfId = "financial-document-pdf";

// Either sign is enough: "scan.PDF" without a MIME type counts, and so does "scan" with
// application/pdf.
bool isPdfOption(const EmailAttachmentOption& option)
{
    return option.mimeType.value_or(QString()).toLower() == u"application/pdf"_qs ||
        option.fileName.toLower().endsWith(u".pdf"_qs);
}

// Walks the request's options rather than the id sets, so an id that matches no option adds
// nothing. Primary and supporting ids are looked up only in their own list.
QList<qint64> selectedSizes(const DocumentEmailRequest& request, const QSet<QString>& primaryIds,
    const QSet<QString>& supportingIds)
{
    QList<qint64> sizes;
    for (const EmailAttachmentOption& option : request.primary)
        if (primaryIds.contains(option.id))
            sizes << option.sizeBytes;
    for (const EmailAttachmentOption& option : request.supporting)
        if (supportingIds.contains(option.id))
            sizes << option.sizeBytes;
    return sizes;
}


} // namespace

bool isReviewEmailAddress(const QString& text)
{
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_qs);
    return pattern.match(text.trimmed()).hasMatch();
}

DocumentEmailSize documentEmailSize(const DocumentEmailRequest& request, const QSet<QString>& primaryIds,
    const QSet<QString>& supportingIds, const QString& body, bool optimise)
{
    const QList<qint64> sizes = selectedSizes(request, primaryIds, supportingIds);
    DocumentEmailSize size;
    size.rawBytes = estimateEmailSizeBytes(sizes, body);
    size.encodedBytes = estimateMimeMessageSize(sizes, body);
    // Either limit alone makes the mail too large, because encoding adds to the size: a selection
    // within the raw limit can still pass the encoded one.
    size.tooLarge = size.rawBytes > kGmailMaxRawBytes || size.encodedBytes > kGmailMaxEncodedBytes;
    const bool supportingPdf = std::any_of(request.supporting.begin(), request.supporting.end(),
        [&](const EmailAttachmentOption& option) { return supportingIds.contains(option.id) && isPdfOption(option); });
    // Optimising does not change the byte counts or tooLarge, which describe the files as they are
    // now. Primary PDFs do not count towards it either: only a ticked supporting PDF sets this
    // flag.
    size.optimisationWillRun = optimise && supportingPdf;
    size.unknownSize = std::any_of(sizes.begin(), sizes.end(), [](qint64 bytes) { return bytes < 1; });
    return size;
}

QString documentEmailSizeText(const DocumentEmailSize& size, Language language)
{
    const QString raw = formatMegabytes(size.rawBytes);
    const QString limit = formatMegabytes(kGmailMaxRawBytes);
    const QString encoded = formatMegabytes(size.encodedBytes);
    if (language == Language::bulgarian)
        return u"Приблизителен размер: %1 MB / %2 MB преди кодиране (%3 MB след кодиране)"_qs.arg(raw, limit, encoded);
    return u"Estimated content: %1 MB / %2 MB before encoding (%3 MB encoded)"_qs.arg(raw, limit, encoded);
}

// A selection that is too large wins over unknown sizes, so one warning shows at a time.
// optimisationWillRun only chooses the wording for a selection that is too large; on its own it
// gives no warning.
QString documentEmailSizeWarning(const DocumentEmailSize& size, Language language)
{
    static constexpr TextPair tooLarge{
        "Too large for one email. Deselect supporting files or choose Fit to limit. The financial document stays attached.",
        "Твърде голям за един имейл. Премахнете допълнителни файлове или изберете „Намали до лимита“. Финансовият документ остава прикачен."};
    static constexpr TextPair willOptimise{
        "This selection is too large as-is. Scan optimization will run before sending; you will review the file sizes before sending.",
        "Избраните файлове са твърде големи в оригинален вид. Сканираните PDF файлове ще бъдат оптимизирани и ще прегледате размерите преди изпращане."};
    static constexpr TextPair unknown{"Some file sizes are unknown. The final size is checked before sending.",
        "Размерът на някои файлове е неизвестен. Окончателният размер се проверява преди изпращане."};
    if (size.tooLarge)
        return (size.optimisationWillRun ? willOptimise : tooLarge).pick(language);
    return size.unknownSize ? unknown.pick(language) : QString();
}

// Works on its own copy of the ticked ids and returns what is left. The result can still be too
// large when the primary files and the body alone pass a limit, so the caller has to measure
// again.
QSet<QString> fitSupportingSelectionToLimit(const DocumentEmailRequest& request, const QSet<QString>& primaryIds,
    QSet<QString> supportingIds, const QString& body)
{
    QList<EmailAttachmentOption> ticked;
    for (const EmailAttachmentOption& option : request.supporting)
        if (supportingIds.contains(option.id))
            ticked << option;
    // Largest first, so few files are dropped; the stable sort keeps the request's order between
    // equal sizes. Files of unknown size (below 1) come last, as removing them would not lower the
    // known total.
    std::stable_sort(ticked.begin(), ticked.end(),
        [](const EmailAttachmentOption& a, const EmailAttachmentOption& b) { return a.sizeBytes > b.sizeBytes; });
    for (const EmailAttachmentOption& option : ticked) {
        // Measured again before each removal, so a selection that already fits loses nothing. With
        // a raw limit of 24 MB, a 1 MB primary file and supporting files of 10, 9 and 8 MB make 28
        // MB; dropping the 10 MB file leaves 18 MB and the loop stops, provided the encoded size
        // fits too.
        if (!documentEmailSize(request, primaryIds, supportingIds, body, false).tooLarge)
            break;
        supportingIds.remove(option.id);
    }
    return supportingIds;
}

QString editableEmailContent(const QString& preparedHtml)
{
    const QString start = QString::fromLatin1(kEmailContentStartMarker);
    const qsizetype from = preparedHtml.indexOf(start);
    // The first end marker: one before the start leaves the mail as it is.
    const qsizetype to = preparedHtml.indexOf(QString::fromLatin1(kEmailContentEndMarker));
    if (from < 0 || to < 0 || to < from)
        return preparedHtml;
    // Takes only what lies between the markers, without the markers themselves. With a start
    // marker of 10 characters at 100 and the end marker at 150, this is mid(110, 40).
    return detailsTablesToParagraphs(preparedHtml.mid(from + start.size(), to - from - start.size()));
}

// The counterpart of editableEmailContent: it finds the markers by the same rule, so the part
// handed out for editing is the part replaced here.
QString mergeMessageIntoMailTemplate(const QString& preparedHtml, const QString& messageHtml)
{
    const QString start = QString::fromLatin1(kEmailContentStartMarker);
    const QString end = QString::fromLatin1(kEmailContentEndMarker);
    const qsizetype from = preparedHtml.indexOf(start);
    const qsizetype to = preparedHtml.indexOf(end);
    // Without the template's content markers the generated page is the whole mail.
    if (from < 0 || to < 0 || to < from)
        return messageHtml;
    // Only the body of the edited page goes in: the template keeps its own head and styles.
    static const QRegularExpression bodyPattern(u"<body[^>]*>([\\s\\S]*?)</body>"_qs, QRegularExpression::CaseInsensitiveOption);
    // The lazy group stops at the first closing body tag. A message that is only a fragment has no
    // body element and is taken whole.
    const QRegularExpressionMatch match = bodyPattern.match(messageHtml);
    QString message = match.hasMatch() ? match.captured(1) : messageHtml;
    // The plain blocks take the template's text style; aligned paragraphs keep their own.
    message.replace(u"<p>"_qs, u"<p style=\"margin:0 0 16px;color:#334155;font-size:15px;line-height:24px;\">"_qs);
    // These replacements match bare tags only, so a heading or list that already carries
    // attributes is left untouched.
    message.replace(u"<h2>"_qs, u"<h2 style=\"margin:28px 0 8px;color:#334155;font-size:16px;line-height:24px;\">"_qs);
    message.replace(u"<ul>"_qs, u"<ul style=\"padding-left:20px;color:#334155;font-size:15px;line-height:24px;\">"_qs);
    message.replace(u"<ol>"_qs, u"<ol style=\"padding-left:20px;color:#334155;font-size:15px;line-height:24px;\">"_qs);
    // The left part ends after the start marker and the right part begins at the end marker, so
    // both survive and the merged mail can be edited and merged again.
    return preparedHtml.left(from + start.size()) + u'\n' + message + u'\n' + preparedHtml.mid(to);
}

QString optimisedAttachmentsReviewText(const AttachmentPreparation& preparation, Language language)
{
    const QString count = QString::number(preparation.compressed.size());
    const QString before = formatMegabytes(preparation.totalBytesBefore);
    const QString after = formatMegabytes(preparation.totalBytesAfter);
    QString text = language == Language::bulgarian
        ? u"Оптимизирани са %1 сканирани PDF файла за този имейл. Допълнителни файлове: %2 MB → %3 MB. Съхранените оригинали не са променени. Фактурата и всички избрани файлове остават отделни приложения. Да се изпратят ли тези копия?"_qs
              .arg(count, before, after)
        : u"%1 scanned PDF(s) optimized for this email. Supporting files: %2 MB → %3 MB. Stored originals are unchanged. The invoice PDF and all selected files remain attached separately. Send these copies?"_qs
              .arg(count, before, after);
    text += u"\n"_qs;
    // The three values go into one arg() call, which substitutes them in a single pass. Chained
    // calls would treat a "%2" inside a file name as a placeholder.
    for (const CompressedAttachment& file : preparation.compressed)
        text += u"\n%1: %2 MB → %3 MB"_qs.arg(file.fileName, formatMegabytes(file.bytesBefore), formatMegabytes(file.bytesAfter));
    return text;
}

QCoro::Task<QByteArray> downloadDocumentForEmail(CompanyDocumentStorage& storage, DocumentCache* cache,
    QString reference, QString kind)
{
    // Read before the download starts. Taken after the wait, it would already be the new session's
    // number, and the cache could not tell that the bytes belong to the earlier one.
    const std::uint64_t generation = storage.session().generation();
    auto downloading = storage.downloadDocument(reference);
    // A failed download throws from here, so nothing is cached for it. The cache is optional: with
    // a null pointer the bytes are only returned.
    QByteArray bytes = co_await std::move(downloading);
    if (cache)
        cache->writeDocumentCache(reference, bytes, generation, kind);
    co_return bytes;
}

QCoro::Task<std::optional<CompanyProfile>> loadFinanceCompanyProfile(ProviderContainer& account)
{
    const auto& fetch = account.read(financeCompanyProfileProvider);
    // A provider that holds no function counts as having no profile, not as an error.
    if (!fetch)
        co_return std::nullopt;
    auto loading = fetch();
    std::optional<CompanyProfile> profile = co_await std::move(loading);
    co_return profile;
}

// Notes the session generation now and returns a check to be called as often as needed. The check
// keeps a reference to the session, so the account's storage must outlive it.
std::function<void()> documentEmailAbortCheck(ProviderContainer& account, std::function<bool()> mounted,
    std::function<bool()> cancelled)
{
    // The session the account's documents are read in: a new one means another account or company.
    const DocumentSession& session = account.read(companyDocumentStorageProvider).session();
    const std::uint64_t generation = session.generation();
    return [&session, generation, mounted = std::move(mounted), cancelled = std::move(cancelled)] {
        // Asked first, so a cancel ends the flow quietly even if the screen has gone or the
        // session has changed as well. An empty callback skips its test.
        if (cancelled && cancelled())
            throw EmailCancelledError();
        if (mounted && !mounted())
            throw StateError(u"Screen closed"_qs);
        if (session.generation() != generation)
            throw StateError(u"The account changed. Email sending was stopped."_qs);
    };
}

QCoro::Task<FinanceDocumentEmailOutcome> sendFinanceDocumentEmail(ProviderContainer& account,
    DocumentEmailSurface surface, FinanceDocumentEmail email)
{
    const FinanceRowActionSurface& screen = surface.screen;
    const Language language = screen.language;
    FinanceDocumentEmailOutcome outcome;
    // A missing address and one made only of blanks end the same way, before any dialog opens or
    // PDF is made.
    const QString recipient = email.recipient.value_or(QString()).trimmed();
    if (recipient.isEmpty()) {
        showFinanceMessage(screen, kNoClientEmail.pick(language), Tone::warning);
        co_return outcome;
    }
    // Built before the first wait, so its generation is the one the whole flow is held to. Built
    // later, it would accept an account switch that had already happened.
    const std::function<void()> abortCheck = documentEmailAbortCheck(account, screen.mounted, surface.cancelled);
    try {
        FinanceBusyStep preparing(screen, kPreparingEmailPreview.pick(language));
        std::optional<QString> reference = email.storedPdfReference;
        // Runs whenever it is set, and its answer replaces storedPdfReference. A caller that wants
        // the stored PDF used must leave it empty.
        if (email.makeStoredPdf) {
            auto making = email.makeStoredPdf();
            reference = co_await std::move(making);
        }
        abortCheck();
        // "Credit Note" becomes "credit-note", the kind openCreditNotePdf uses, so a PDF opened
        // from the screen can be found in the cache here and the other way round.
        QString kind = email.kind.toLower();
        kind.replace(u' ', u'-');
        QByteArray pdf;
        if (reference && !reference->trimmed().isEmpty()) {
            DocumentCache* cache = &account.read(documentCacheProvider);
            if (std::optional<QByteArray> cached = cache->readDocumentCache(*reference, kind))
                pdf = *cached;
            // An empty cache entry is treated like a miss and downloaded again.
            if (pdf.isEmpty()) {
                try {
                    auto downloading = downloadDocumentForEmail(account.read(companyDocumentStorageProvider), cache,
                        *reference, kind);
                    pdf = co_await std::move(downloading);
                } catch (const DocumentCacheSessionChanged&) {
                    // Let through ahead of the general handler: a changed session has to end the
                    // flow, not pass for a failed download.
                    throw;
                } catch (const std::exception& error) {
                    qWarning().noquote() << u"Document download for e-mail failed (%1)."_qs.arg(
                        QString::fromLatin1(typeid(error).name()));
                    pdf.clear();
                }
            }
        }
        // One exit for several causes: no reference, a blank one, a failed download or an empty
        // file. The waiting dialog is closed before the message appears.
        if (pdf.isEmpty()) {
            preparing.close();
            showFinanceMessage(screen, commonTexts::failedToDownloadPdf.pick(language), Tone::error);
            co_return outcome;
        }
        auto loadingProfile = loadFinanceCompanyProfile(account);
        const std::optional<CompanyProfile> profile = co_await std::move(loadingProfile);
        // Loading the profile was another wait, and a session change during it could pair one
        // company's name with another's PDF.
        abortCheck();
        const QString companyName =
            profile && !profile->companyName.trimmed().isEmpty() ? profile->companyName : u"Our Company"_qs;
        // With kind "Credit Note", number "12", tag "CreditNote" and no company name, the subject
        // is "Credit Note 12 from Our Company" and the file "CreditNote_12.pdf".
        const QString subject = email.kind + u' ' + email.documentNumber + u" from "_qs + companyName;
        const QString fileName = email.fileTag + u'_' + email.documentNumber + u".pdf"_qs;

        DocumentEmailRequest request;
        request.recipient = recipient;
        request.subject = subject;
        request.htmlBody = email.htmlBody;
        request.primary = {{QString::fromLatin1(kDocumentPdfId), fileName, email.kind, pdf.size(), u"application/pdf"_qs}};
        request.primaryCategoryLabel = commonTexts::documents;
        preparing.close();
        if (!screen.mounted())
            co_return outcome;
        auto reviewing = surface.showEmailDialog(request);
        const std::optional<DocumentEmailResult> result = co_await std::move(reviewing);
        // No answer from the dialog, or a screen that has gone, leaves sent false and shows no
        // message.
        if (!result || !screen.mounted())
            co_return outcome;

        FinanceBusyStep sending(screen, commonTexts::sendingWithPdf.pick(language));
        // The dialog may have been open for a long time, so the session is checked again before
        // anything reaches Gmail.
        abortCheck();
        const bool withPdf = result->selectedPrimaryIds.contains(QString::fromLatin1(kDocumentPdfId));
        GmailService& gmail = account.read(gmailServiceProvider);
        bool sent = false;
        if (withPdf) {
            // Recipient, subject and body come from the dialog's answer, since the user may have
            // edited them; the PDF and its name are the ones prepared above.
            auto sendingMail = gmail.sendEmailWithPdf(abortCheck, result->htmlBody, pdf, fileName, result->subject,
                result->recipient);
            sent = co_await std::move(sendingMail);
        } else {
            auto sendingMail = gmail.sendEmail({}, abortCheck, result->htmlBody, result->subject, result->recipient);
            sent = co_await std::move(sendingMail);
        }
        sending.close();
        // An unsent mail after a cancel is what the user asked for, so no failure is shown.
        if (!sent && surface.cancelled())
            co_return outcome;
        if (!sent) {
            showFinanceMessage(screen, kFailedToSendEmail.pick(language), Tone::error);
            co_return outcome;
        }
        outcome.sent = true;
        outcome.sentWithPdf = withPdf;
        showFinanceMessage(screen, kEmailSentTo.pick(language) + result->recipient, Tone::success);
    } catch (const EmailCancelledError&) {
    } catch (const std::exception& error) {
        // Errors other than a cancel, those of the abort check among them, show the general
        // failure text. The log gets only the exception's type, not its message.
        qWarning().noquote() << u"Document e-mail failed (%1)."_qs.arg(QString::fromLatin1(typeid(error).name()));
        showFinanceMessage(screen, kFailedToSendEmail.pick(language), Tone::error);
    }
    co_return outcome;
}

} // namespace quorvane
