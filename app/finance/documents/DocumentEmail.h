#pragma once

// One finance document e-mailed to its client through the user's Gmail connection: what the
// review dialog is given and answers, the rules it shows (size against the Gmail limits, the
// categories of files, fitting a selection to the limit), and the sending of a document with its
// stored PDF, whatever its kind, so invoices and notes share one path.

#include "core/models/CompanyRecords.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "finance/documents/FinanceDocumentActions.h"
#include "finance/documents/RelatedDocuments.h"
#include "finance/logic/CompanyDetailsCheck.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class CompanyDocumentStorage;
class DocumentCache;

struct EmailAttachmentOption {
    QString id;
    QString fileName;
    QString label;
    // Below 1: unknown.
    qint64 sizeBytes = 0;
    std::optional<QString> mimeType;
    friend bool operator==(const EmailAttachmentOption&, const EmailAttachmentOption&) = default;
};

struct DocumentEmailRequest {
    QString recipient;
    QString subject;
    // The prepared mail, with its content markers.
    QString htmlBody;
    // The document's own files, all ticked at first.
    QList<EmailAttachmentOption> primary;
    QList<EmailAttachmentOption> supporting;
    QSet<QString> initialSupportingIds;
    // The supporting files shown as "Additional documents" and as "Generated work orders".
    QSet<QString> additionalDocumentIds;
    QSet<QString> workOrderDocumentIds;
    // The first category's title; none: "Invoices".
    std::optional<TextPair> primaryCategoryLabel;
    bool offerScanOptimisation = false;
};
using DocumentEmailDraft = DocumentEmailRequest;

struct DocumentEmailResult {
    QString recipient;
    QString subject;
    QString htmlBody;
    QSet<QString> selectedSupportingIds;
    bool optimiseScannedPdfs = false;
    QSet<QString> selectedPrimaryIds;
    friend bool operator==(const DocumentEmailResult&, const DocumentEmailResult&) = default;
};

// --- the review dialog's rules ---

// The dialog's address rule: one "@", a dot in the domain, no blanks.
bool isReviewEmailAddress(const QString& text);

struct DocumentEmailSize {
    qint64 rawBytes = 0;
    qint64 encodedBytes = 0;
    bool tooLarge = false;
    // Optimisation is allowed and a ticked supporting file is a PDF.
    bool optimisationWillRun = false;
    bool unknownSize = false;
};
DocumentEmailSize documentEmailSize(const DocumentEmailRequest& request, const QSet<QString>& primaryIds,
    const QSet<QString>& supportingIds, const QString& body, bool optimise);
// "Estimated content: <raw> MB / 24.0 MB before encoding (<encoded> MB encoded)".
QString documentEmailSizeText(const DocumentEmailSize& size, Language language);
// The warning under the estimate; empty when there is none.
QString documentEmailSizeWarning(const DocumentEmailSize& size, Language language);
// The largest ticked supporting files unticked until the selection fits (primary files stay).
QSet<QString> fitSupportingSelectionToLimit(const DocumentEmailRequest& request, const QSet<QString>& primaryIds,
    QSet<QString> supportingIds, const QString& body);
// The prepared mail with its content between the markers replaced by the edited message; the
// message alone when the mail has no markers.
QString mergeMessageIntoMailTemplate(const QString& preparedHtml, const QString& messageHtml);
// The text between the first start and the first end marker with its details tables as
// paragraphs (the whole mail when a marker is missing or the end comes first).
QString editableEmailContent(const QString& preparedHtml);

// --- optimised attachments ---

struct CompressedAttachment {
    QString fileName;
    qint64 bytesBefore = 0;
    qint64 bytesAfter = 0;
    friend bool operator==(const CompressedAttachment&, const CompressedAttachment&) = default;
};

struct AttachmentPreparation {
    // In the order given.
    QList<InMemoryFile> attachments;
    qint64 totalBytesBefore = 0;
    qint64 totalBytesAfter = 0;
    QList<CompressedAttachment> compressed;
    bool fits = false;
};

// The review's text: the counts and totals, an empty line, one line per optimised file.
QString optimisedAttachmentsReviewText(const AttachmentPreparation& preparation, Language language);

// --- sending ---

// What the e-mail flows need of their screen besides messages and waiting dialogs.
struct DocumentEmailSurface {
    FinanceRowActionSurface screen;
    std::function<QCoro::Task<std::optional<DocumentEmailResult>>(DocumentEmailRequest)> showEmailDialog;
    // The optimised copies shown before sending; true for "Send Email".
    std::function<QCoro::Task<bool>(AttachmentPreparation)> reviewOptimised;
    std::shared_ptr<CompanyDetailsCheckSurface> companyDetails;
    // True once the user pressed Cancel on a waiting dialog: the flow ends quietly at its next check.
    std::function<bool()> cancelled = [] { return false; };
};

// Thrown by a flow's check after the user cancelled it.
class EmailCancelledError : public std::runtime_error {
public:
    EmailCancelledError() : std::runtime_error("Email cancelled") {}
};

inline constexpr TextPair kNoClientEmail{"No email address found for this client", "Не е намерен имейл адрес за този клиент"};
inline constexpr TextPair kPreparingEmailPreview{"Preparing email preview...", "Подготовка на прегледа на имейла..."};

// The stored bytes of a document, cached under (reference, kind) in the session generation the
// download started in; DocumentCacheSessionChanged when the account or company changed meanwhile.
QCoro::Task<QByteArray> downloadDocumentForEmail(CompanyDocumentStorage& storage, DocumentCache* cache,
    QString reference, QString kind);

struct FinanceDocumentEmail {
    std::optional<QString> recipient;
    QString documentNumber;
    // "Credit Note", "Debit Note": the subject, the attachment label and the cache kind.
    QString kind;
    QString htmlBody;
    std::optional<QString> storedPdfReference;
    // "CreditNote": the attachment is "<tag>_<number>.pdf".
    QString fileTag;
    // Makes and stores the PDF when the document has none; answers its reference.
    std::function<QCoro::Task<QString>()> makeStoredPdf;
};

struct FinanceDocumentEmailOutcome {
    bool sent = false;
    // The PDF went with it (the user may untick it).
    bool sentWithPdf = false;
};

// The document's PDF from the cache or storage, the review dialog, and the send through the
// account's Gmail connection, each failure shown on the screen. Never throws.
QCoro::Task<FinanceDocumentEmailOutcome> sendFinanceDocumentEmail(ProviderContainer& account,
    DocumentEmailSurface surface, FinanceDocumentEmail email);

// The account's company profile; none when there is none or nothing provides it.
QCoro::Task<std::optional<CompanyProfile>> loadFinanceCompanyProfile(ProviderContainer& account);

// Throws StateError when the screen went or the account's document session moved on since the
// call, EmailCancelledError once `cancelled` answers true.
std::function<void()> documentEmailAbortCheck(ProviderContainer& account, std::function<bool()> mounted,
    std::function<bool()> cancelled = {});

} // namespace quorvane
