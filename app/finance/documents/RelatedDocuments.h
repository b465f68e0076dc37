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
#include <memory>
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

// Where the related files of invoices come from.
class InvoiceEmailService {
public:
    virtual ~InvoiceEmailService() = default;
    virtual QCoro::Task<QList<InvoiceCustomAttachment>> loadInvoiceAttachments(QString invoiceId) = 0;
    virtual QCoro::Task<std::optional<Trip>> fetchTrip(QString tripId) = 0;
    virtual QCoro::Task<QList<TripCustomAttachment>> loadTripAttachments(QString tripId) = 0;
    // The stored file's bytes; fails when it cannot be read.
    virtual QCoro::Task<QByteArray> download(QString reference) = 0;
    virtual QCoro::Task<QUrl> createSignedUrl(QString reference) = 0;
    // The clock a failed download waits on before it is tried again; none: at once.
    virtual Clock* retryClock() = 0;
};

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

QCoro::Task<QList<RelatedDocumentDescriptor>> collectInvoiceAttachments(std::shared_ptr<InvoiceEmailService> service, Invoice invoice);
QCoro::Task<QList<RelatedDocumentDescriptor>> collectWorkOrderDocuments(std::shared_ptr<InvoiceEmailService> service, Invoice invoice,
    bool includeAttachments, bool includeWorkOrderPdfs);
// The invoice's attachments first, then per linked work order its PDF and its attachments.
QCoro::Task<QList<RelatedDocumentDescriptor>> collectInvoiceRelatedDocuments(std::shared_ptr<InvoiceEmailService> service,
    Invoice invoice, bool includeWorkOrderPdfs = true, bool includeAttachments = true);

// The reference a descriptor is read by: its bucket and path when both are known, else its
// reference text.
QString descriptorReference(const RelatedDocumentDescriptor& descriptor);

// Up to 3 attempts, 200 ms and 400 ms apart; an empty file ends at once. None when it failed.
QCoro::Task<std::optional<InMemoryFile>> downloadRelatedDocument(std::shared_ptr<InvoiceEmailService> service,
    RelatedDocumentDescriptor descriptor);
// 4 at a time; both lists keep the input order. Never fails.
QCoro::Task<RelatedDocumentDownload> downloadRelatedDocuments(std::shared_ptr<InvoiceEmailService> service,
    QList<RelatedDocumentDescriptor> descriptors);

// The stored invoice PDF, from the account's document cache (kind "invoice") when it holds it,
// else downloaded and cached under the session generation it started in. None on any failure.
QCoro::Task<std::optional<QByteArray>> loadStoredInvoicePdf(CompanyDocumentStorage& storage, DocumentCache* cache,
    QString reference);

} // namespace quorvane
