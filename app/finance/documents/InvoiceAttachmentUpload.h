#pragma once

// Files added to a stored invoice: put into the company's invoice bucket side by side, then one
// row each in the invoice's attachment list. A batch lands whole or not at all.

#include "documents/api/AttachmentFiles.h"
#include "domain/catalogue/FinanceRecords.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class CompanyDocumentStorage;

// "custom_<invoice id, other characters as _>_<uuid>.<extension>", under the company's folder.
QString invoiceAttachmentObjectName(const QString& invoiceId, const QString& fileName);
// The lower-cased text after the last "." (the whole name lower-cased without one).
QString invoiceAttachmentFileType(const QString& fileName);

// Uploads every file at once and records them in order; "Failed to upload <name> to storage"
// (the first such file), "Failed to save attachment records" when fewer rows come back. On any
// failure the rows and objects already stored are removed again and the first error passed on.
QCoro::Task<QList<InvoiceCustomAttachment>> uploadInvoiceCustomAttachments(CompanyDocumentStorage& storage,
    BackendClient& client, QList<PickedAttachmentFile> files, QString invoiceId, std::optional<QString> label);

} // namespace quorvane
