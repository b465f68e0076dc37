#pragma once

// Files added to a stored invoice: put into the company's invoice bucket side by side, then one
// row each in the invoice's attachment list. A batch lands whole or not at all.

#include "documents/api/AttachmentFiles.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;
class CompanyDocumentStorage;

// "custom_<invoice id, other characters as _>_<uuid>.<extension>", under the company's folder.
QString invoiceAttachmentObjectName(const QString& invoiceId, const QString& fileName);
// The lower-cased text after the last "." (the whole name lower-cased without one).
QString invoiceAttachmentFileType(const QString& fileName);

// A file added beside an invoice, as its row is written (the three times are the insert's).
struct NewInvoiceAttachment {
    QString invoiceId;
    QString fileUrl;
    QString fileName;
    QString fileType;
    qint64 fileSize = 0;
    std::optional<QString> label;
};

// The stored objects of the invoice bucket and the rows of `invoice_custom_attachments`, over one
// backend client. Every operation but the insert reports its failure in its answer.
class InvoiceCustomAttachmentService {
public:
    InvoiceCustomAttachmentService(CompanyDocumentStorage& storage, BackendClient& client, const Clock& clock)
        : m_storage(storage), m_client(client), m_clock(clock)
    {
    }

    // The stored object's reference; none for empty bytes (nothing is sent) or a failed upload.
    QCoro::Task<std::optional<QString>> uploadObject(QByteArray bytes, QString fileName, QString invoiceId);
    // All rows in one request, read back as stored; none sent for an empty list.
    QCoro::Task<QList<InvoiceCustomAttachment>> insertRecords(QList<NewInvoiceAttachment> records);
    QCoro::Task<bool> deleteRecord(QString id);
    // Logs "Document deletion failed (<type>)." on a failure.
    QCoro::Task<bool> deleteObject(QString reference);
    // Removes the rows, all at once, then the objects, all at once; their answers are not read.
    QCoro::Task<void> rollback(QStringList rowIds, QStringList references);

private:
    CompanyDocumentStorage& m_storage;
    BackendClient& m_client;
    const Clock& m_clock;
};

// The account's service, over its backend client and company document storage.
extern const Provider<InvoiceCustomAttachmentService> invoiceCustomAttachmentServiceProvider;

// Uploads every file at once and records them in order; "Failed to upload <name> to storage"
// (the first such file), "Failed to save attachment records" when fewer rows come back. On any
// failure the rows and objects already stored are removed again and the first error passed on.
QCoro::Task<QList<InvoiceCustomAttachment>> uploadInvoiceCustomAttachments(InvoiceCustomAttachmentService& service,
    QList<PickedAttachmentFile> files, QString invoiceId, std::optional<QString> label);

} // namespace quorvane
