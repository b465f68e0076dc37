#pragma once

// The files that travel with an invoice (its own attachments, the PDFs of the work orders it bills
// and the files attached to those), their names and types, their download into memory, and the
// size rules of one e-mail.

#include "core/runtime/Clock.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FinanceRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyDocumentStorage;
class DocumentCache;

using RelatedDocumentSource = InvoiceEmailAttachmentSource;

struct InMemoryFile {
    QByteArray bytes;
    QString fileName;
    QString mimeType;
    friend bool operator==(const InMemoryFile&, const InMemoryFile&) = default;
};

struct RelatedDocumentDescriptor {
    // Unique within one invoice: "invoice-attachment:<id>", "work-order-pdf:<id>",
    // "work-order-attachment:<id>".
    QString key;
    QString reference;
    QString fileName;
    QString label;
    QString mimeType;
    RelatedDocumentSource source = RelatedDocumentSource::invoiceAttachment;
    qint64 sizeBytes = 0;
    std::optional<QString> workOrderNumber;
    std::optional<QString> storageBucket;
    std::optional<QString> storagePath;
    friend bool operator==(const RelatedDocumentDescriptor&, const RelatedDocumentDescriptor&) = default;
};

struct RelatedDocumentDownload {
    QList<InMemoryFile> downloaded;
    QList<RelatedDocumentDescriptor> failed;
};

// Where the related files of invoices come from. Each source may be missing: a missing reader
// gives nothing, a missing download fails every file with "Authenticated document access is
// unavailable".
struct InvoiceEmailService {
    std::function<QCoro::Task<QList<InvoiceCustomAttachment>>(QString invoiceId)> loadInvoiceAttachments;
    std::function<QCoro::Task<std::optional<Trip>>(QString tripId)> fetchTrip;
    std::function<QCoro::Task<QList<TripCustomAttachment>>(QString tripId)> loadTripAttachments;
    std::function<QCoro::Task<QByteArray>(QString reference)> download;
    std::function<QCoro::Task<QUrl>(QString reference)> createSignedUrl;
    Clock* clock = nullptr;
};

// The service over the account's backend: rows through `client`, files through `storage`.
InvoiceEmailService invoiceEmailServiceOver(BackendClient& client, CompanyDocumentStorage* storage,
    std::function<QCoro::Task<std::optional<Trip>>(QString)> fetchTrip,
    std::function<QCoro::Task<QList<TripCustomAttachment>>(QString)> loadTripAttachments);

QString mimeTypeForFileType(const QString& fileType);
QString safeWorkOrderNumber(const QString& number);
QString workOrderAttachmentFileName(const QString& workOrderNumber, const QString& fileName);

// The encoded size of a mail: the body and every positive attachment in base64 (attachments with
// line breaks every 76 characters and 512 bytes of part headers), plus 8192 for the headers.
qint64 estimateMimeMessageSize(const QList<qint64>& attachmentSizes, const QString& htmlBody);
inline constexpr qint64 kEmailRawSizeLimit = 24'000'000;
inline constexpr qint64 kEmailEncodedSizeLimit = 36'700'160;
bool emailFitsGmailLimits(qint64 mainDocumentSize, const QString& htmlBody, const QList<InMemoryFile>& attachments);

// Newest upload first; empty on any failure.
QCoro::Task<QList<InvoiceCustomAttachment>> loadInvoiceCustomAttachments(BackendClient& client, QString invoiceId);

QCoro::Task<QList<RelatedDocumentDescriptor>> collectInvoiceAttachments(InvoiceEmailService service, Invoice invoice);
QCoro::Task<QList<RelatedDocumentDescriptor>> collectWorkOrderDocuments(InvoiceEmailService service, Invoice invoice,
    bool includeAttachments, bool includeWorkOrderPdfs);
// The invoice's attachments first, then per linked work order its PDF and its attachments.
QCoro::Task<QList<RelatedDocumentDescriptor>> collectInvoiceRelatedDocuments(InvoiceEmailService service,
    Invoice invoice, bool includeWorkOrderPdfs = true, bool includeAttachments = true);

// The reference a descriptor is read by: its bucket and path when both are known, else its
// reference text.
QString descriptorReference(const RelatedDocumentDescriptor& descriptor);

// Up to 3 attempts, 200 ms and 400 ms apart; an empty file ends at once. None when it failed.
QCoro::Task<std::optional<InMemoryFile>> downloadRelatedDocument(InvoiceEmailService service,
    RelatedDocumentDescriptor descriptor);
// 4 at a time; both lists keep the input order. Never fails.
QCoro::Task<RelatedDocumentDownload> downloadRelatedDocuments(InvoiceEmailService service,
    QList<RelatedDocumentDescriptor> descriptors);
QCoro::Task<QUrl> signedUrlForDescriptor(InvoiceEmailService service, RelatedDocumentDescriptor descriptor);

// The stored invoice PDF, from the account's document cache (kind "invoice") when it holds it,
// else downloaded and cached under the session generation it started in. None on any failure.
QCoro::Task<std::optional<QByteArray>> loadStoredInvoicePdf(CompanyDocumentStorage& storage, DocumentCache* cache,
    QString reference);

} // namespace quorvane
